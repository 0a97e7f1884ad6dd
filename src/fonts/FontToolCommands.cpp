/*
 * Converts a font into a new one by running a tool over its glyphs: ConvertFontByTool shows the
 * dialog, copies the source file to the target, loads that copy and replaces its glyphs one by
 * one. TFontToolWindow edits the caller's TFontToolParams through a reference, its Run loop moving
 * between fields by the code that Edit returns. For a glyph, FontToolDecodeGlyph writes the glyph
 * file, ConvertGlyphByTool turns it into the result file and ReplaceGlyph stores that in the
 * target. The loaded font, font.name and CamError are shared state, so the target must be loaded
 * before the loop starts.
 */
#include "fonts/FontToolCommands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "drawing/TrackDisplayCommands.h"
#include "drawing/VectorCopies.h"
#include "fonts/ByteFile.h"
#include "fonts/GlyphDecode.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/SharedVectorBuffer.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/PictureStore.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/PopupLists.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr const char* kFontToolGlyph = "VekAR3.TMP";
constexpr const char* kFontToolResult = "VekAR2.TMP";
constexpr const char* kFontToolPathFile = "VekAR11.TMP";
constexpr i32 kFontToolFirstCode = 32, kFontToolLastCode = 255;
constexpr i16 kFontToolPathColour = 14;
constexpr i32 kFontToolPaceMs = 1000;
constexpr i32 kFontToolWaitStepMs = 20;

// The window: 320 pixels wide from y 48 to 287; one text row per field.
constexpr i16 kFontToolLeft = 0, kFontToolTop = 48, kFontToolRight = 319, kFontToolBottom = 287;
// Labels are cut and padded to 22 - 2 = 20 cells, columns 1 to 20, which leaves column 21 free
// before the value in columns 22 to 37.
constexpr i16 kFontToolLabelColumn = 1, kFontToolValueColumn = 22, kFontToolValueWidth = 16;
constexpr i16 kFontToolFirstRow = 5, kFontToolLastRow = 16;
constexpr int kFontToolFields = 7;
// Row of field 1..7 and of the section heads.
constexpr i16 kFontToolFieldRows[kFontToolFields + 1] = {0, 7, 9, 10, 12, 13, 15, 16};
constexpr i16 kFontToolSourceRow = 6;

std::string FontToolFixed3(f32 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", f64(v));
    return buf;
}

std::string FontToolCut(const std::string& s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The entries of the pop-up fields 4..7, by field.
std::vector<std::string> FontToolChoices(int field) {
    // The order here is the index that Choice returns and SetChoice takes, so an entry added or
    // moved must change in the three places together. The default serves field 7; fields 1 to 3 do
    // not get here.
    switch (field) {
    case 4: return {MessageText(kMsgFontToolSharp, 16), MessageText(kMsgFontToolRound, 16)};
    case 5:
        return {MessageText(kMsgFontToolStrategyC, 16), MessageText(kMsgFontToolStrategyD, 16),
                MessageText(kMsgFontToolStrategyE, 16)};
    case 6: return {MessageText(kMsgFontToolNoPaths, 16), MessageText(kMsgFontToolShowPaths, 16)};
    default:
        return {MessageText(kMsgFontToolNoPace, 16), MessageText(kMsgFontToolPaceSecond, 16),
                MessageText(kMsgFontToolPaceKey, 16)};
    }
}

int FontToolStrategyIndex(char s) { return s == 'C' ? 0 : s == 'D' ? 1 : 2; }

// The window over the dialog record.
struct TFontToolWindow {
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    // Edits reach the caller's record at once, even if the dialog is cancelled later;
    // ConvertFontByTool therefore stores the record only after kFontToolOk.
    TFontToolParams& p;
    std::string source;

    TFontToolWindow(TFontToolParams& params, const std::string& sourceName) : p(params), source(sourceName) {}

    // Value indexes the choice list with this number unchecked, so a record value out of range is
    // mapped to a real entry: a pace of 7 shows entry 0.
    int Choice(int field) const {
        switch (field) {
        case 4: return p.cornerChoice == 1 ? 1 : 0;
        case 5: return FontToolStrategyIndex(p.strategy);
        case 6: return p.pathDisplay == 1 ? 1 : 0;
        default: return p.pace >= 0 && p.pace <= 2 ? p.pace : 0;
        }
    }
    void SetChoice(int field, int k) {
        switch (field) {
        case 4: p.cornerChoice = u8(k == 1 ? 1 : 0); break;
        case 5: p.strategy = k == 0 ? 'C' : k == 1 ? 'D' : 'E'; break;
        case 6: p.pathDisplay = u8(k == 1 ? 1 : 0); break;
        default: p.pace = i16(k >= 0 && k <= 2 ? k : 0); break;
        }
    }
    std::string Value(int field) const {
        switch (field) {
        case 1: return FontToolCut(p.target.Str(), kFontToolValueWidth);
        case 2: return FontToolFixed3(p.width);
        case 3: return FontToolFixed3(p.tipWidth);
        default: {
            const std::vector<std::string> c = FontToolChoices(field);
            return c[std::size_t(Choice(field))];
        }
        }
    }
    void Label(i16 row, const std::string& text, bool head) {
        std::string t = FontToolCut(text, std::size_t(kFontToolValueColumn - 2));
        t.resize(std::size_t(kFontToolValueColumn - 2), ' ');
        CellText(kFontToolLabelColumn, row, t, kFace, kBlack, head);
    }
    void DrawField(int field) {
        std::string v = Value(field);
        v.resize(std::size_t(kFontToolValueWidth), ' ');
        CellText(kFontToolValueColumn, kFontToolFieldRows[field], v, kWhite, kBlack, false);
    }
    void DrawAll() {
        Label(5, MessageText(kMsgFontToolFonts, 20), true);
        Label(kFontToolSourceRow, MessageText(kMsgFontToolSource, 20), false);
        std::string name = FontToolCut(ExtractNameOf(source), kFontToolValueWidth);
        name.resize(std::size_t(kFontToolValueWidth), ' ');
        CellText(kFontToolValueColumn, kFontToolSourceRow, name, kFace, kBlack, false);
        Label(7, MessageText(kMsgFontToolTarget, 20), false);
        Label(8, MessageText(kMsgFontToolTool, 20), true);
        Label(9, MessageText(kMsgFontToolWidth, 20), false);
        Label(10, MessageText(kMsgFontToolTip, 20), false);
        Label(11, MessageText(kMsgFontToolShape, 20), true);
        Label(12, MessageText(kMsgFontToolCorners, 20), false);
        Label(13, MessageText(kMsgFontToolStrategy, 20), false);
        Label(14, MessageText(kMsgFontToolDrawing, -19) + ":", true);
        Label(15, MessageText(kMsgFontToolPaths, 20), false);
        Label(16, MessageText(kMsgFontToolPace, 20), false);
        for (int f = 1; f <= kFontToolFields; ++f) DrawField(f);
    }
    static std::string ExtractNameOf(const std::string& path) {
        std::string extension;
        FileNamePart(path, 'E', extension);
        return FileNameNoExt(path) + extension;
    }
    void Open() {
        w.left = kFontToolLeft;
        w.top = kFontToolTop;
        w.right = kFontToolRight;
        w.bottom = kFontToolBottom;
        w.rows = RowsForHeight(w.bottom - w.top + 1);
        HideMouseCursor();
        OpenScreenWindow(w);
        // ok and cancel are handed over here and later go to HitTestDialog, so Run has to call
        // Open before its loop.
        DrawDialogFrame(w, MessageText(kMsgFontToolTitle, 29), true, cancel, ok);
        DrawAll();
    }
    // Field 1: the new font's file; one outside the current folder only
    // after a yes.
    TFieldResult EditTarget() {
        // The result is 5 on each path, so Run moves on to field 2 even when no file was picked or
        // the other folder was declined; p.target then keeps its old name.
        std::string name;
        SelectFileHook(FullPathName(""), ".QZE", 0, 1, name);
        if (name.empty()) return 5;
        if (Cp1252Folder(FileDirOf(name)) != Cp1252Folder(FileDirOf(FullPathName(ExtractNameOf(name))))) {
            if (!AskQuestion(MessageText(kMsgFontToolOtherFolder, 39) + "\r\n" +
                             MessageText(kMsgFontToolContinue, 39)))
                return 5;
        }
        p.target = name;
        return 5;
    }
    static std::string Cp1252Folder(const std::string& folder) {
        std::string s = folder;
        // Folds a to z only, so C:\Fonts and C:\FONTS compare equal, while bytes outside that
        // range must match exactly.
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return s;
    }
    // The tool choice behind a width field (middle button, exit code 9).
    void ChooseTool(int field) {
        auto table = std::make_unique<TToolTable>();
        ReadParamRecord(kToolTableRecord, table.get(), i32(sizeof(TToolTable)));
        i16 index = 0;
        const bool taken = ChooseToolFrom(MessageText(kMsgFontToolToolTable, 39), *table, index, kToolSlots - 1, 0);
        WriteParamRecord(kToolTableRecord, table.get(), i32(sizeof(TToolTable)));
        // index is checked before it is used on slots. A tool that yields no width leaves the
        // field as it was, too.
        if (!taken || index < 0 || index >= kToolSlots) return;
        f32 v = 0;
        if (!FontToolWidthOfTool(table->slots[index], field == 2, v)) return;
        if (field == 2) p.width = std::min(std::max(v, kFontToolWidthMin), kFontToolWidthMax);
        else p.tipWidth = std::min(std::max(v, 0.0f), kFontToolTipMax);
    }
    TFieldResult EditChoice(int field) {
        TPopupList list;
        list.Column = kFontToolValueColumn;
        list.Row = kFontToolFieldRows[field];
        list.Width = kFontToolValueWidth;
        const std::vector<std::string> c = FontToolChoices(field);
        for (std::size_t k = 0; k < c.size(); ++k) list.Entries[k] = FontToolCut(c[k], 20);
        list.Selected = i16(Choice(field) + 1);
        RunPopupList(list, false);
        if (list.Selected >= 1 && std::size_t(list.Selected) <= c.size()) SetChoice(field, list.Selected - 1);
        // A list result of 1 becomes 5, the code on which Run goes to the next field; other
        // results pass through to Run unchanged.
        return list.Result == 1 ? TFieldResult(5) : TFieldResult(list.Result);
    }
    TFieldResult Edit(int field) {
        TFieldResult res = 0;
        const i16 row = kFontToolFieldRows[field];
        switch (field) {
        case 1: res = EditTarget(); break;
        case 2:
            InputRealField(p.width, kFontToolValueColumn, row, kFontToolWidthMax, kFontToolWidthMin, 3, res);
            // Code 9 opens the tool table. Run has no branch for 9, so the same field is then
            // edited again, now with the tool's value.
            if (res == 9) ChooseTool(2);
            break;
        case 3:
            InputRealField(p.tipWidth, kFontToolValueColumn, row, kFontToolTipMax, 0.0f, 3, res);
            if (res == 9) ChooseTool(3);
            break;
        default: res = EditChoice(field); break;
        }
        DrawAll();
        return res;
    }
    // OK stands when the new font does not exist, is empty, or may be
    // overwritten.
    bool MayWrite() const {
        // A declined question leaves the result in Run at 0, so the dialog goes on with the same
        // field instead of closing.
        const std::string target = p.target.Str();
        if (bytefile::Size(target) <= 0) return true;
        return AskQuestion(ExtractNameOf(target) + "\r\n" + MessageText(kMsgFontToolExists, 39) + "\r\n" +
                           MessageText(kMsgFontToolOverwrite, 39));
    }
    int FieldOfRow(i16 row) const {
        // Starts at 1 because entry 0 of the table is a filler. The heads and the source row (5,
        // 6, 8, 11 and 14) give 0 and so pick no field.
        for (int f = 1; f <= kFontToolFields; ++f)
            if (kFontToolFieldRows[f] == row) return f;
        return 0;
    }
    // Loops until a result is set, so kFontToolOk and kFontToolCancelled have to be non-zero. Of
    // the codes a field returns, 8 accepts, 3 cancels, 2 and 5 go forward and 4 goes back,
    // stopping at fields 7 and 1; other codes edit the same field again.
    u8 Run() {
        Open();
        int field = 2;
        u8 result = 0;
        while (result == 0) {
            // Noted before Edit, so that a button code already set when the field opens is not
            // taken for a new click; code 2 then just steps to the next field.
            const bool clicked = ButtonCode != 0;
            const TFieldResult res = Edit(field);
            if (res == 8) {
                if (MayWrite()) result = kFontToolOk;
            } else if (res == 3) {
                result = kFontToolCancelled;
            } else if (res == 2 && ButtonCode == 2 && !clicked) {
                i16 picked = kFontToolFieldRows[field], r = 0;
                HitTestDialog(w.left, 16 * kFontToolFirstRow, w.right, 16 * (kFontToolLastRow + 1), kFontToolFirstRow,
                              kFontToolLastRow, ok, cancel, picked, r);
                // Without this wait a button still held could act on the field that opens next.
                WaitMouseRelease();
                if (r == 8) {
                    if (MayWrite()) result = kFontToolOk;
                } else if (r == 3) {
                    result = kFontToolCancelled;
                } else if (const int f = FieldOfRow(picked); f != 0) {
                    field = f;
                }
            } else if (res == 2 || res == 5) {
                if (field < kFontToolFields) ++field;
            } else if (res == 4) {
                if (field > 1) --field;
            }
        }
        CloseScreenWindow(w);
        return result;
    }
};

// Decodes glyph code of the loaded font into the glyph file at the origin,
// scale 1, drawn into the view.
void FontToolDecodeGlyph(int code) {
    const SharedVectorBufferScope vectorBuffer;
    i32 ch = 0;
    OpenChannel(kFontToolGlyph, 2, ch, 2);
    TGlyphPlacement place{};
    place.channel = u16(ch);
    place.code = u16(code);
    place.scale = 1;
    place.widthFactor = 1;
    place.drawFlag = 1;
    if (ch != 0) {
        DecodeGlyph(place);
        CloseChannel(ch);
    }
}

// The pace-2 wait: true when the user asked to stop (a key, then a
// confirmed Esc).
bool FontToolWaitForNext() {
    TextOutPlain(8, 21, MessageText(kMsgFontToolNextKey, 39));
    BeepBySetting();
    // A button still down from before has to be let go first, or it would end the wait at once.
    WaitMouseRelease();
    for (;;) {
        if (KeyPressed()) return EscPressed();
        if (MouseButtons() != 0) {
            WaitMouseRelease();
            return false;
        }
        Delay(kFontToolWaitStepMs);
    }
}

}  // namespace

bool FontToolWidthOfTool(const TToolRecord& tool, bool lineWidth, f32& value) {
    // The negated tests also turn away NaN. FrS may be zero as long as FWi is positive; without
    // lineWidth the value is then 0.
    if (!(tool.FEt > 0) || (!(tool.FrS > 0) && !(tool.FWi > 0))) return false;
    // FWi is taken in degrees. With FrS 0.2, FWi 45 and FEt 1 the line width is 0.2 + tan(45) * 1
    // = 1.2, and the other value is 0.2.
    const f64 v = lineWidth ? f64(tool.FrS) + std::tan(f64(tool.FWi) * 3.14159265358979 / 180.0) * f64(tool.FEt)
                            : f64(tool.FrS);
    if (!std::isfinite(v)) return false;
    value = f32(v);
    return true;
}

std::string FontToolReport(int converted, const std::string& failures, bool aborted) {
    std::string s = std::to_string(converted) + " " + MessageText(kMsgFontToolConverted, -39) + "\r\n";
    s += MessageText(kMsgFontToolFailedList, -39) + " ";
    // kFontToolFailureShown counts characters, commas included, not glyphs; a longer list is cut
    // there and ends in two dots.
    if (failures.empty()) s += MessageText(kMsgFontToolNone, -39);
    else if (failures.size() > kFontToolFailureShown) s += failures.substr(0, kFontToolFailureShown) + "..";
    else s += failures;
    s += "\r\n";
    if (aborted) s += MessageText(kMsgFontToolAborted, -39);
    else s += MessageText(kMsgFontToolFinished, -39) + "\r\n" + MessageText(kMsgFontToolCheck, -39);
    return s;
}

void FontToolConversionDialog(TFontToolParams& p, const std::string& source) {
    TFontToolWindow window(p, source);
    p.result = window.Run();
}

void ConvertFontByTool(TFontEditFont& font) {
    if (font.name.Empty()) {
        ShowErrorNumber(kMsgFontEdNoTargetFont);
        return;
    }
    // A copy is needed because font.name is set to the target further down.
    const std::string source = font.name.Str();
    TFontToolParams p;
    p.target = ProposedToolFontName(source);
    LoadFontToolParams(p);
    FontToolConversionDialog(p, source);
    if (p.result != kFontToolOk) return;
    // Done before storing, so the stored record holds the strategy really used: a tip below the
    // least line width forces E.
    if (p.tipWidth < kFontToolWidthMin) p.strategy = 'E';
    StoreFontToolParams(p);

    const std::string target = p.target.Str();
    // MayWrite lets the user agree to overwrite an existing file, and that file could be the
    // source itself. The check has to come before the copy, which would otherwise read and write
    // the same file.
    if (SameFontFile(target, source)) {
        ShowError(TFontToolWindow::ExtractNameOf(target) + "\r\n" + MessageText(kMsgFontToolExists, 39));
        return;
    }
    // The copy gives the target the whole font, so a glyph that is not converted keeps its source
    // form.
    if (!CopyOrAppendFile(source, target, false)) return;
    const TPathParams local = FontToolPathParams(p.cornerChoice);
    const f32 tolerance = FontToolArcTolerance();
    ShowGlyphView(font);
    // The editor stays on the new font from here on, also after an abort.
    font.name = target;
    LoadFont(target);

    int converted = 0;
    std::string failures;
    bool aborted = false;
    ProgressBegin(kFontToolLastCode - kFontToolFirstCode + 1);
    for (int c = kFontToolFirstCode; c <= kFontToolLastCode && !aborted; ++c) {
        if (!GlyphPresent(c)) continue;
        font.current = u16(c);
        ProgressShow(c - kFontToolFirstCode + 1);
        DrawViewBackground();
        DrawGlyphGuides(font);
        FontToolDecodeGlyph(c);
        // Results other than converted, failed and Esc leave the glyph as copied and enter neither
        // the count nor the list.
        const u8 r = ConvertGlyphByTool(kFontToolGlyph, kFontToolResult, p, local, tolerance);
        if (r == kFontToolConverted) {
            ++converted;
            ReplaceGlyph(kFontToolResult, c);
            if (p.pathDisplay == 1) DrawPathWithToolWidth(kFontToolPathFile, kFontToolPathColour, true, 0.5f * p.tipWidth);
        } else if (r == kFontToolFailed) {
            if (!failures.empty()) failures += ",";
            failures += char(c);
        }
        // An error set while converting one glyph must not carry over to the next.
        CamError = 0;
        // The limit applies to the length of the text: n failed glyphs make 2n - 1 characters, so
        // five give 9.
        if (failures.size() > kFontToolFailureLimit || r == kFontToolEsc) aborted = true;
        if (!aborted && p.pace == 1) Delay(kFontToolPaceMs);
        if (!aborted && p.pace == 2) aborted = FontToolWaitForNext();
        if (!aborted && EscPressed()) aborted = true;
    }
    ShowGlyphView(font);
    ShowInfo(FontToolReport(converted, failures, aborted));
}

}  // namespace quor
