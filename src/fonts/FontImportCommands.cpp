/*
 * Puts both font imports in front of the user and turns the choice into a loaded .QZE font. For
 * outline fonts, ImportTrueTypeFont runs a modal form: FormShow resets the captions, FormActivate
 * fills the entry list, and Run handles input until modalResult is set. The chosen display text
 * and info text then go through RunTrueTypeImportSteps, where ConvertTrueTypeFont writes the file
 * and leaves its name in the shared TargetFont for the overview and kerning steps. ImportType1Font
 * works from a picked file instead and reports through the caller's font record. Both paths
 * rebuild the font catalogue after a successful conversion.
 */
#include "fonts/FontImportCommands.h"

#include <algorithm>
#include <string>
#include <utility>

#include "drawing/FontCatalogue.h"
#include "fonts/GlyphExchange.h"
#include "fonts/ByteFile.h"
#include "fonts/FontReworkCommands.h"
#include "fonts/KerningCommands.h"
#include "fonts/QzeFont.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Cp1252.h"
#include "platform/PascalFile.h"
#include "platform/TextRender.h"
#include "shell/PictureStore.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"
#include "ui/PromptStrip.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i32 kWinFontsWidth = 640, kWinFontsHeight = 400, kWinFontsRowHeight = 24;
constexpr i32 kWinFontsColour = 15790320;
// The literal is split after each escape because a hex escape takes in every hex digit that
// follows: "\xC4abc" would be read as one oversized character. The bytes are code page text, which
// Paint decodes before drawing.
constexpr const char* kWinFontsSample = "ABC\xC4" "abc\xF6" "123\xFC";
// Counted in character cells of 8 pixels, so the field is 240 pixels wide.
constexpr i16 kWinFontsEditWidth = 30;

std::string WfText(u16 n) { return MessageText(i16(n), -39); }

}  // namespace

// Whole cells of 8 x 16 pixels: left 104 is column 13, top 80 is row 5. Run divides the field's
// rectangle by 8 and 16 to get its cell, so a left edge off this grid would part the field from
// its painted frame.
TfWinFonts::TfWinFonts() { Layout(8 * 13, 16 * 5); }

// Makes the separately named labels addressable by row, 1 to 10. Rows outside that range are
// clamped to the nearest label, so 0 gives Label001 and 11 gives Label010; callers that must
// reject such rows have to test them first.
TWinFontsControl& TfWinFonts::FamilyLabel(int row) {
    TWinFontsControl* labels[10] = {&Label001, &Label002, &Label003, &Label004, &Label005, &Label006, &Label007, &Label008, &Label009, &Label010};
    return *labels[std::clamp(row, 1, 10) - 1];
}
TWinFontsControl& TfWinFonts::StyleLabel(int row) {
    TWinFontsControl* labels[10] = {&Label101, &Label102, &Label103, &Label104, &Label105, &Label106, &Label107, &Label108, &Label109, &Label110};
    return *labels[std::clamp(row, 1, 10) - 1];
}
TWinFontsControl& TfWinFonts::SampleLabel(int row) {
    TWinFontsControl* labels[10] = {&Label201, &Label202, &Label203, &Label204, &Label205, &Label206, &Label207, &Label208, &Label209, &Label210};
    return *labels[std::clamp(row, 1, 10) - 1];
}

void TfWinFonts::Layout(i32 left, i32 top) {
    window.left = i16(left);
    window.top = i16(top);
    window.right = i16(left + kWinFontsWidth);
    window.bottom = i16(top + kWinFontsHeight);
    window.rows = i16(kWinFontsHeight / 16 + 1);
    window.rowSized = 1;
    const i32 panelTop = top + 32;
    Panel1.rect = ButtonRec(1, left, panelTop, left + kWinFontsWidth, panelTop + 8 + 24 + 10 * kWinFontsRowHeight);
    Label000.rect = ButtonRec(1, left + 8, panelTop, left + 228, panelTop + 20);
    Label100.rect = ButtonRec(1, left + 232, panelTop, left + 272, panelTop + 20);
    Label200.rect = ButtonRec(1, left + 280, panelTop, left + 600, panelTop + 20);
    for (int k = 1; k <= 10; ++k) {
        // Rows stand 24 pixels apart but their rectangles are 22 high, which leaves a narrow gap
        // between neighbouring rows.
        const i32 y = panelTop + 24 + (k - 1) * kWinFontsRowHeight;
        FamilyLabel(k).rect = ButtonRec(1, left + 8, y, left + 228, y + kWinFontsRowHeight - 2);
        StyleLabel(k).rect = ButtonRec(1, left + 232, y, left + 272, y + kWinFontsRowHeight - 2);
        SampleLabel(k).rect = ButtonRec(1, left + 280, y, left + 600, y + kWinFontsRowHeight - 2);
    }
    ScrollBar1.rect = ButtonRec(1, left + 608, panelTop + 24, left + 632, panelTop + 24 + 10 * kWinFontsRowHeight);
    // Rounded down to a multiple of 16 because the text field is placed by character row. With top
    // 80, panelTop is 112 and the sum 112 + 24 + 240 + 24 = 400, which is row 25 exactly. The
    // extra 24 keeps the field below the list even when rounding takes off 15.
    const i32 editTop = (panelTop + 24 + 10 * kWinFontsRowHeight + 24) / 16 * 16;
    Edit1.rect = ButtonRec(1, left + 80, editTop, left + 80 + 8 * kWinFontsEditWidth, editTop + 16);
    Label_Ausw0.rect = ButtonRec(1, left + 8, editTop + 28, left + 76, editTop + 44);
    Label_Ausw1.rect = ButtonRec(1, left + 80, editTop + 28, left + 440, editTop + 44);
    ButtonOK.rect = ButtonRec(1, left + 460, editTop + 22, left + 540, editTop + 48);
    ButtonEsc.rect = ButtonRec(1, left + 548, editTop + 22, left + 628, editTop + 48);
}

// Must run before FormActivate, since it blanks the rows that ShowRows fills. Rows beyond a short
// list keep the empty caption set here, and LabelClick relies on that to ignore them.
void TfWinFonts::FormShow() {
    colour = kWinFontsColour;
    Label000.caption = WfText(kMsgImportColFamily);
    Label100.caption = WfText(kMsgImportColStyle);
    Label200.caption = WfText(kMsgImportColSample);
    Label_Ausw0.caption = WfText(kMsgImportChoice);
    ButtonOK.caption = "OK";
    ButtonEsc.caption = "Esc";
    for (int k = 1; k <= 10; ++k) {
        FamilyLabel(k).caption.clear();
        StyleLabel(k).caption.clear();
        SampleLabel(k).caption = kWinFontsSample;
        SampleLabel(k).fontFile.clear();
        rowInfo[std::size_t(k - 1)].clear();
    }
}

void TfWinFonts::FormActivate() {
    std::vector<std::string> families, styles;
    EnumerateTrueTypeFonts(families, styles);
    FormActivate(BuildFontEntries(families, styles));
}

// Takes over the list and shows its first page with OK disabled. An empty list sets modalResult to
// 2, which makes Run return before it opens the window.
void TfWinFonts::FormActivate(std::vector<TFontListEntry> list) {
    ButtonOK.enabled = false;
    Edit1.caption.clear();
    entries = std::move(list);
    if (entries.empty()) {
        ShowError(WfText(kMsgImportNoFonts));
        modalResult = 2;  // only the form closes; the program goes on
        return;
    }
    ScrollBar1.enabled = entries.size() >= 10;
    // The largest first index that still fills ten rows: 25 entries give 15, showing entries 15 to
    // 24. Exactly ten entries give an enabled bar with max 0.
    ScrollBar1.max = ScrollBar1.enabled ? int(entries.size()) - 10 : 0;
    ScrollBar1.position = 0;
    ShowRows(0);
}

void TfWinFonts::ShowRows(int first) {
    for (int k = 1; k <= 10; ++k) {
        const int i = first + k - 1;
        // A row without an entry keeps its former content; it is not cleared here.
        if (i < 0 || i >= int(entries.size())) continue;
        const TFontListEntry& e = entries[std::size_t(i)];
        const std::size_t tab = e.display.find('\t');
        const std::string family = e.display.substr(0, tab);
        // The style code is two characters with a significant blank, "N " or "B ", and the
        // comparisons below depend on it. A display text without a tab gives an empty style, shown
        // as neither bold nor italic.
        const std::string style = tab == std::string::npos ? std::string() : e.display.substr(tab + 1, 2);
        FamilyLabel(k).caption = family;
        TWinFontsControl& s = StyleLabel(k);
        s.caption = style;
        s.bold = style == "B " || style == "BI";
        s.italic = style == "NI" || style == "BI";
        TWinFontsControl& sample = SampleLabel(k);
        sample.bold = s.bold;
        sample.italic = s.italic;
        // The info text begins with a tab, so field 0 is empty, 1 to 3 are character set, em size
        // and cell height, 4 is the file and 5 the face index.
        sample.fontFile = ImportInfoField(e.info, 4);
        rowInfo[std::size_t(k - 1)] = e.info;
    }
}

void TfWinFonts::LabelClick(int row) {
    if (row < 1 || row > 10 || FamilyLabel(row).caption.empty()) return;
    // Rebuilds the family, tab, style form of a display text, so a clicked row and a searched
    // entry reach the import in the same shape.
    Label_Ausw1.caption = FamilyLabel(row).caption + "\t" + StyleLabel(row).caption;
    selectedInfo = rowInfo[std::size_t(row - 1)];
    ButtonOK.enabled = !Label_Ausw1.caption.empty();
}

// Selects the first entry that starts with the typed text and scrolls to it. Without a match the
// earlier choice stays valid and OK keeps its state.
void TfWinFonts::Edit1Change() {
    const int hit = FindFontEntry(entries, Edit1.caption);
    if (hit < 0) return;
    Label_Ausw1.caption = entries[std::size_t(hit)].display;
    selectedInfo = entries[std::size_t(hit)].info;
    ButtonOK.enabled = true;
    const int count = int(entries.size());
    // The hit goes to the top row unless that would leave blank rows at the end. With 25 entries
    // and hit 20, first becomes 15 and the hit appears in row 6.
    int first = hit;
    if (count < 10) first = 0;
    else if (hit > count - 10) first = count - 10;
    ScrollBar1.position = first;
    ShowRows(first);
}

void TfWinFonts::ScrollBar1Change() {
    // Callers add their step to the position unchecked, so the limits are applied here before the
    // rows are filled.
    ScrollBar1.position = std::clamp(ScrollBar1.position, ScrollBar1.min, ScrollBar1.max);
    ShowRows(ScrollBar1.position);
}

void TfWinFonts::ButtonOKClick() {
    if (!ButtonOK.enabled) return;
    if (!Label_Ausw1.caption.empty()) selectedDisplay = Label_Ausw1.caption;
    modalResult = 1;
}

void TfWinFonts::ButtonEscClick() {
    selectedDisplay.clear();
    selectedInfo.clear();
    modalResult = 2;
}

// Redraws the whole form from the current captions and states. The handlers only change those
// fields; Run calls this after each pass to make the changes visible.
void TfWinFonts::Paint() {
    const i32 l = window.left, t = window.top, r = window.right, b = window.bottom;
    GdiFillRect(l, t, r, b, colour);
    SetDrawColor(0);
    GdiFrameRect(l, t, r, b);
    GdiFillRect(l + 1, t + 1, r - 1, t + 24, ColorCodeToRgb(274));
    SetBkOpaque(false);
    SetDrawColor(15);
    TextOutSmall(l + 8, t + 4, WfText(kMsgImportTitle));
    SetDrawColor(0);
    for (TWinFontsControl* c : {&Label000, &Label100, &Label200}) TextOutSmall(c->rect.left, c->rect.top + 2, c->caption);
    for (int k = 1; k <= 10; ++k) {
        const TWinFontsControl& f = FamilyLabel(k);
        const TWinFontsControl& s = StyleLabel(k);
        const TWinFontsControl& sample = SampleLabel(k);
        GdiFillRect(f.rect.left, f.rect.top, sample.rect.right, f.rect.bottom, ColorCodeToRgb(261));
        SetDrawColor(0);
        TextOutSmall(f.rect.left + 2, f.rect.top + 3, f.caption);
        TextOutSmall(s.rect.left + 2, s.rect.top + 3, s.caption);
        if (!f.caption.empty() && !sample.fontFile.empty()) {
            text::FontKey key;
            key.face = "file:" + sample.fontFile;
            key.height = 18;
            key.width = 8;
            text::DrawText(MainDrawContext(), key, sample.rect.left + 2, sample.rect.top + 2, text::kLeft, text::kTop,
                           DecodeCp1252(sample.caption));
        }
    }
    // The scroll bar: the track, the thumb at the position.
    const TButtonRec& sb = ScrollBar1.rect;
    GdiFillRect(sb.left, sb.top, sb.right, sb.bottom, ColorCodeToRgb(ScrollBar1.enabled ? 8 : 7));
    // The test for max also prevents a division by zero with exactly ten entries, where the bar is
    // enabled but cannot move.
    if (ScrollBar1.enabled && ScrollBar1.max > 0) {
        // The thumb is 20 pixels high, so it travels the track height less 20: 240 gives 220.
        // Position 5 of 15 puts it 220 * 5 / 15 = 73 pixels below the top.
        const i32 span = sb.bottom - sb.top - 20;
        const i32 y = sb.top + span * ScrollBar1.position / ScrollBar1.max;
        GdiFillRect(sb.left + 2, y, sb.right - 2, y + 20, ColorCodeToRgb(274));
    }
    SetDrawColor(0);
    TextOutSmall(l + 8, Edit1.rect.top + 2, WfText(kMsgImportSearch));
    // The field itself draws its text.
    GdiFillRect(Edit1.rect.left - 2, Edit1.rect.top + 2, Edit1.rect.right + 1, Edit1.rect.top + 17, ColorCodeToRgb(261));
    SetDrawColor(0);
    TextOutSmall(Label_Ausw0.rect.left, Label_Ausw0.rect.top, Label_Ausw0.caption);
    // Only this copy loses its tab; the caption must keep it because RunTrueTypeImportSteps splits
    // the text there.
    std::string choice = Label_Ausw1.caption;
    std::replace(choice.begin(), choice.end(), '\t', ' ');
    TextOutSmall(Label_Ausw1.rect.left, Label_Ausw1.rect.top, choice);
    for (TWinFontsControl* bt : {&ButtonOK, &ButtonEsc}) {
        GdiFillRect(bt->rect.left, bt->rect.top, bt->rect.right, bt->rect.bottom, ColorCodeToRgb(bt->enabled ? 7 : 8));
        SetDrawColor(0);
        GdiFrameRect(bt->rect.left, bt->rect.top, bt->rect.right, bt->rect.bottom);
        TextOutSmall(bt->rect.left + 24, bt->rect.top + 5, bt->caption);
    }
    CopyPenMode();
}

// The modal loop: each pass edits the search text, applies a change, then acts on the mouse or on
// the key code that ended the field. It ends when a handler sets modalResult, and does nothing if
// FormActivate has already set it.
void TfWinFonts::Run() {
    if (modalResult != 0) return;
    OpenScreenWindow(window);
    Paint();
    ShortStr typed;
    while (modalResult == 0) {
        typed = Edit1.caption;
        TFieldResult r = 0;
        EditTextField(i16(Edit1.rect.left / 8), i16(Edit1.rect.top / 16), kWinFontsEditWidth, 0, typed, 261, 0, r);
        const bool changed = typed.Str() != Edit1.caption;
        Edit1.caption = typed.Str();
        // The search comes before the click is evaluated, so typing a name and then clicking OK
        // takes the entry just found.
        if (changed) Edit1Change();
        if (ButtonCode == 2) {
            const i32 x = MouseX, y = MouseY;
            if (PointInRect(ButtonOK.rect, x, y)) ButtonOKClick();
            else if (PointInRect(ButtonEsc.rect, x, y)) ButtonEscClick();
            else if (PointInRect(ScrollBar1.rect, x, y) && ScrollBar1.enabled) {
                // A click in the upper half of the bar goes back ten entries, one in the lower
                // half goes on ten, wherever the thumb stands.
                const i32 mid = (ScrollBar1.rect.top + ScrollBar1.rect.bottom) / 2;
                ScrollBar1.position += y < mid ? -10 : 10;
                ScrollBar1Change();
            } else {
                for (int k = 1; k <= 10; ++k)
                    if (PointInRect(FamilyLabel(k).rect, x, y) || PointInRect(StyleLabel(k).rect, x, y)) LabelClick(k);
            }
            // Waits so that one press is not handled again on the next pass.
            WaitMouseRelease();
        } else if (r == 2) {
            if (!changed) ButtonOKClick();  // Enter searches a changed text, else takes the choice
        } else if (r == 3 && RedrawRequest == 0) {
            // Code 3 cancels only when no redraw is requested; otherwise the request is cleared
            // below and the form is painted again.
            ButtonEscClick();
        } else if (r == 4 || r == 5 || r == 6 || r == 7) {
            // Codes 4 and 5 move by one entry, 6 and 7 by a page of ten.
            ScrollBar1.position += r == 4 ? -1 : r == 5 ? 1 : r == 6 ? 10 : -10;
            ScrollBar1Change();
        }
        RedrawRequest = 0;
        if (modalResult == 0) Paint();
    }
    CloseScreenWindow(window);
}

// Copies the choice out of the form and restores the dimmed background before the import starts,
// because the import steps write to the screen themselves. A cancelled form leaves display empty
// and nothing is imported.
void ImportTrueTypeFont() {
    DimBackground(80);
    std::string display, info;
    {
        TfWinFonts form;
        form.FormShow();
        form.FormActivate();
        form.Run();
        if (form.modalResult == 1) {
            display = form.selectedDisplay;
            info = form.selectedInfo;
        }
    }
    RestoreBackground();
    if (!display.empty()) RunTrueTypeImportSteps(display, info);
}

namespace {

void WfStep(const std::string& previous, const std::string& current) {
    ShowInfoLine(0, previous, 261, 274);
    ShowInfoLine(1, current, 261, 12);
}

}  // namespace

void RunTrueTypeImportSteps(const std::string& display, const std::string& info) {
    const std::size_t tab = display.find('\t');
    const std::string family = display.substr(0, tab);
    std::string style = tab == std::string::npos ? "N " : display.substr(tab + 1, 2);
    // Pads a one-character code, so "N" becomes "N " and matches the two-character comparisons.
    if (style.size() < 2) style += ' ';
    // The suffix keeps the styles of one family in separate files: "Abc", tab, "BI" gives family
    // "Abc" with suffix "K", while the normal style has none.
    const std::string suffix = style == "NI" ? "I" : style == "B " ? "B" : style == "BI" ? "K" : "";
    const bool bold = style == "B " || style == "BI", italic = style == "NI" || style == "BI";
    const std::string quoted = "\"" + family + "\"";
    const std::string step1 = WfText(kMsgImportStep1) + " " + quoted;
    WfStep("", step1);
    // The flags fill the empty field 0 in front of the info text's leading tab. A false result
    // also covers a file name the user did not confirm; the later steps are then skipped, as they
    // need TargetFont.
    if (!ConvertTrueTypeFont(family, family + suffix, StyleFlags(style) + info, bold, italic)) {
        WfStep(step1, WfText(kMsgImportNotImported) + quoted);
        return;
    }
    const std::string step2 = WfText(kMsgImportStep2) + " " + quoted;
    WfStep(step1, step2);
    FontOverview(TargetFont);
    const std::string step3 = WfText(kMsgImportStep3) + " " + quoted;
    WfStep(WfText(kMsgImportStep2Shown) + " " + quoted, step3);
    ComputeImportKerning(TargetFont);
    WfStep(step3, WfText(kMsgImportStep4) + " " + quoted);
    BuildFontCatalogue(true);
    ShowInfo(WfText(kMsgImportCompleted) + "\r\n" + WfText(kMsgImportCompleted2));
}

// Reads, scales, names, writes and loads one face. TargetFont.name is emptied first and set only
// after the file is written, so on failure it stays empty.
bool ConvertTrueTypeFont(const std::string& family, const std::string& familyWithSuffix, const std::string& info, bool bold,
                         bool italic) {
    CamError = 0;
    TargetFont.name = "";
    TargetFont.state = 1;
    const std::string file = ImportInfoField(info, 4);
    outline::Face face;
    std::string error;
    // An empty file field is caught before Open is tried. A missing index field becomes 0 through
    // atoi.
    if (file.empty() || !face.Open(file, std::atoi(ImportInfoField(info, 5).c_str()), error)) {
        ShowError(WfText(kMsgImportUnreadable) + "\r\n" + family + " " + error);
        return false;
    }
    TTFParRec p;
    p.family = family;
    p.info = info;
    p.bold = bold ? 1 : 0;
    p.italic = italic ? 1 : 0;
    p.face = &face;
    TImportGlyphSet set;
    ReadFaceGlyphs(p, set);
    // Brings the cap height to 10: an 'F' reaching 1400 gives a factor of about 0.00714.
    // ImportCapHeight returns 1000 for heights below 10, so the divisor cannot be zero.
    ScaleImportGlyphs(set, 10.0 / ImportCapHeight(set));
    // Recovers the suffix by cutting off the family's length; the minimum keeps substr from
    // throwing when the second text is shorter.
    const std::string suffix = familyWithSuffix.substr(std::min(family.size(), familyWithSuffix.size()));
    const std::string name = ConfirmNewFontFile(ImportFontFileName(family, suffix));
    if (name.empty()) return false;
    SwapImportUmlauts(set);
    // Needs scaled glyphs, since its limit of y >= -0.1 is meant for cap height 10, and must
    // precede ImportedFontImage, which derives the advances from the largest x.
    ShiftImportLeftEdges(set);
    if (!WriteFontFile(name, ImportedFontImage(set, family))) return false;
    if (set.leftOut > 0) ShowInfoLine(2, WfText(kMsgImportLeftOut) + " " + std::to_string(set.leftOut), 261, 12);
    TargetFont.name = name;
    FreeFontCache();  // the file may replace the font held in memory
    LoadFont(name);
    return true;
}

// True when the file does not exist or the user agrees to replace it. Agreement erases the old
// file at once, before anything new is written.
bool MayReplaceFontFile(const std::string& file) {
    if (!bytefile::Exists(file)) return true;
    if (!AskQuestion(file + "\r\n" + MessageText(2244, 39) + "\r\n" + MessageText(122, 39))) return false;
    EraseIfExists(file);
    return true;
}

namespace {

std::string T1Cell(u16 n, const std::string& path) {
    std::string label = MessageText(i16(n), 39);
    label.resize(21, ' ');
    // Keeps the end of a long path, where the file name is: of 40 characters the last 29 are
    // shown.
    return label + (path.size() > 28 ? path.substr(path.size() - 29) : path);
}

}  // namespace

void ImportType1Font(TFontEditFont& font) {
    std::string chosen;
    SelectFileHook(FontImportFolder(), ".PFB", 12, 0, chosen);
    if (chosen.empty()) return;
    StoreFontImportFolder(chosen);
    std::string base = chosen;
    const std::size_t slash = base.find_last_of("\\/:");
    const std::size_t dot = base.rfind('.');
    // Removes the extension only if the dot comes after the last separator, so a dot in a folder
    // name, as in "a.b\FONT", is left alone.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    std::string mainFont, secondFont;
    Type1FontNames(chosen, mainFont, secondFont);
    const std::string mapping = "ZUORD.ASC";
    TScreenWindow w;
    w.rows = 10;
    OpenDefaultWindow(w);
    CellText(2, 1, MessageText(i16(kMsgImportType1Title), 39), kFace, kBlack, false);
    CellText(2, 2, T1Cell(kMsgImportType1Source, base), kFace, kBlack, false);
    CellText(2, 3, T1Cell(kMsgImportType1Main, mainFont), kFace, kBlack, false);
    CellText(2, 4, T1Cell(kMsgImportType1Second, secondFont), kFace, kBlack, false);
    CellText(2, 5, T1Cell(kMsgImportType1Mapping, mapping), kFace, kBlack, false);
    int result = 0;
    std::string error;
    TType1Font kept;
    // Both targets are settled before the conversion writes; refusing the first skips the second
    // question.
    if (!MayReplaceFontFile(mainFont) || !MayReplaceFontFile(secondFont)) {
        CloseScreenWindow(w);
        return;
    }
    // A missing mapping file gets code 1 without starting the conversion, and leads to the
    // file-not-found message below.
    if (!bytefile::Exists(mapping)) result = 1;
    else result = ConvertType1Font(base, mainFont, secondFont, mapping, error, &kept);
    bool answer = false;
    if (result == 1) {
        AskTwoLines(MessageText(i16(kMsgImportFileNotFound), 39), mapping, answer);
    } else if (result != 0) {
        AskTwoLines(MessageText(i16(kMsgImportFontFailed), 39), std::to_string(result) + (error.empty() ? "" : " " + error), answer);
    }
    CloseScreenWindow(w);
    if (result != 0) {
        // After a failure neither target may remain, as a partly written font could otherwise be
        // taken for a finished one.
        EraseIfExists(mainFont);
        EraseIfExists(secondFont);
        return;
    }
    // Adds glyphs without a place in the table, glyphs with too many records and codes outside
    // 0..255.
    const int leftOut = kept.leftOut + kept.tooLarge + kept.skippedCodes;
    FreeFontCache();
    font.name = mainFont;
    font.state = 1;
    NormaliseFont(1, font);
    BuildFontCatalogue(true);
    // Freed again after normalising and cataloguing, so that LoadFont does not reuse a font held
    // from those steps.
    FreeFontCache();
    LoadFont(mainFont);
    if (leftOut > 0) ShowInfoLine(1, MessageText(i16(kMsgImportLeftOut), 39) + " " + std::to_string(leftOut), 261, 12);
}

}  // namespace quor
