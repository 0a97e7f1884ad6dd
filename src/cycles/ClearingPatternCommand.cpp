#include "cycles/ClearingPatternCommand.h"

#include <array>
#include <string>
#include <vector>

#include "cycles/ClearingSpirals.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "shell/DialogFields.h"
#include "shell/MainLoop.h"
#include "toolpath/PathOutput.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr TCommandCode kClearingCode = 855;
constexpr i16 kMsgLayerNotEmpty = 15, kMsgAddPattern = 1253;
constexpr i16 kMsgClearingPatternMenuTitle = 1418;
constexpr i16 kMsgCentreX = 206, kMsgCentreY = 207, kMsgStartRadius = 208, kMsgEndRadius = 209, kMsgPitch = 210;
constexpr i16 kMsgRadialSpacing = 1274, kMsgAngleStep = 212, kMsgClosing = 216;
constexpr i16 kMsgSpiralTitle = 1410, kMsgCirclesTitle = 1411, kMsgRadialTitle = 1412;
constexpr i16 kMsgWindowTitle = 236, kMsgClearingPatternDirection = 237, kMsgClearingPatternMargin = 238,
              kMsgStep = 239, kMsgBorder = 240;
constexpr i16 kMsgRectSpiralWindowTitle = 2477, kMsgCornerRadius = 2478, kMsgNoSpiral = 29005;
constexpr i16 kMsgDirectionHint = 603, kMsgDirectionMenu = 1413;
constexpr i16 kFrameFlashColour = 13;
constexpr i32 kClearingPatternFlashMs = 150;

struct TMenuEntry {
    i16 caption;
    i16 length;
    const char* keyword;
};
constexpr TMenuEntry kMenu[kClearingMenuEntries] = {
    {1419, 20, "AbrSpirale"}, {1420, 20, "AbrKreise"},  {1421, 20, "AbrRadial"}, {1422, 20, "AbrRecht"},
    {2479, 20, "ReSpirRund"}, {2606, 29, "ReSpirRund"}, {103, 19, "RECHTEMD"},
};

// The letters of the line window, their labels, menu captions and icons.
struct TDirection {
    char letter;
    i16 label;
    i16 caption;
    const char* keyword;
};
constexpr TDirection kDirections[6] = {
    {'H', 274, 1414, "AbrRecht"},   {'V', 275, 1415, "AbrVertik"},  {'S', 276, 1416, "AbrRePos"},
    {'R', 277, 1417, "AbrReNeg"},   {'U', 2474, 2475, "ABRNEGAUSS"}, {'T', 2473, 2476, "ABRPOSINN"},
};

std::string ClearingPatternCut(i16 n, i32 len) { return MsgCut(n, len); }

std::string DirectionLabel(char letter) {
    for (const TDirection& d : kDirections)
        if (d.letter == letter) return ClearingPatternCut(d.label, 8);
    return std::string(8, ' ');
}

std::string YesNoLabel(char letter) {
    if (letter == 'J') return "   " + ClearingPatternCut(kMsgYes, 5);
    if (letter == 'N') return "   " + ClearingPatternCut(kMsgNo, 5);
    return std::string(8, ' ');
}

const TDirection& DirectionOf(char letter) {
    for (const TDirection& d : kDirections)
        if (d.letter == letter) return d;
    return kDirections[0];
}

// The letters of each settings window: in the menu's order.
std::string WindowLetters(int entry) {
    if (entry == 5) return "SRUT";
    if (entry == 6) return "UT";
    return "HVSRUT";
}

char ClearingDirectionMenu(char current, const std::string& letters) {
    TMenuList list;
    InitMenuList(list);
    list.X = 400;
    list.Y = 0;
    list.Title = ClearingPatternCut(kMsgDirectionMenu, kMessageTextLength);
    const int n = int(letters.size());
    for (int k = 0; k < n; ++k) {
        const TDirection& d = DirectionOf(letters[std::size_t(k)]);
        list.Captions[std::size_t(k)] = ClearingPatternCut(d.caption, 20) + " [" + d.letter + "]";
        list.Keywords[std::size_t(k)] = d.keyword;
        if (d.letter == current) list.Result = i16(k + 1);
    }
    RunMenuList(list);
    return list.Result >= 1 && list.Result <= n ? letters[std::size_t(list.Result - 1)] : current;
}

// The settings window of the lines and rectangular spirals (entry 4), the
// rounded spiral (5) and the proportional spiral (6).
enum class TLineRow { Direction, Margin, Step, Border, Radius };
struct TLineWindow {
    static constexpr i16 kWidth = 400, kHeight = 159, kFirstRow = 2, kValueColumn = 40;
    static constexpr i16 kFace = 260, kBlack = 274, kWhite = 261;
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    TClearingSettings& s;
    int entry;
    std::vector<TLineRow> rows;
    i16 lastRow = 5;

    TLineWindow(TClearingSettings& settings, int menuEntry) : s(settings), entry(menuEntry) {
        if (entry == 5) rows = {TLineRow::Direction, TLineRow::Margin, TLineRow::Step, TLineRow::Radius};
        else if (entry == 6) rows = {TLineRow::Direction, TLineRow::Step};
        else rows = {TLineRow::Direction, TLineRow::Margin, TLineRow::Step, TLineRow::Border};
        lastRow = i16(kFirstRow + i16(rows.size()) - 1);
        // A letter the window does not offer becomes its first one.
        if (entry == 5 && WindowLetters(5).find(s.direction) == std::string::npos) s.direction = 'R';
        if (entry == 6 && WindowLetters(6).find(s.direction) == std::string::npos) s.direction = 'U';
    }
    TLineRow RowKind(i16 row) const { return rows[std::size_t(row - kFirstRow)]; }
    f32 Limit() const { return entry == 4 ? 400.0f : 200.0f; }

    std::string Value(i16 row) const {
        switch (RowKind(row)) {
            case TLineRow::Direction: return DirectionLabel(s.direction);
            case TLineRow::Margin: return Fixed3Text(s.margin);
            case TLineRow::Step: return Fixed3Text(s.step);
            case TLineRow::Radius: return Fixed3Text(s.cornerRadius);
            default: return YesNoLabel(s.border);
        }
    }
    static std::string Fixed3Text(f32 v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%8.3f", f64(v));
        return buf;
    }
    void DrawRow(i16 row) {
        i16 text = kMsgStep;
        switch (RowKind(row)) {
            case TLineRow::Direction: text = kMsgClearingPatternDirection; break;
            case TLineRow::Margin: text = kMsgClearingPatternMargin; break;
            case TLineRow::Step: text = kMsgStep; break;
            case TLineRow::Border: text = kMsgBorder; break;
            case TLineRow::Radius: text = kMsgCornerRadius; break;
        }
        std::string label = ClearingPatternCut(text, kMessageTextLength);
        label.resize(std::size_t(kValueColumn - 2), ' ');
        CellText(1, row, label, kFace, kBlack, false);
        CellText(kValueColumn, row, Value(row), kWhite, kBlack, false);
    }
    void Open() {
        w.left = 0;
        w.top = 0;
        w.right = kWidth - 1;
        w.bottom = kHeight - 1;
        w.rows = RowsForHeight(kHeight + 1);
        HideMouseCursor();
        OpenScreenWindow(w);
        DrawDialogFrame(w, ClearingPatternCut(entry == 4 ? kMsgWindowTitle : kMsgRectSpiralWindowTitle, kMessageTextLength),
                        true, cancel, ok);
        for (i16 r = kFirstRow; r <= lastRow; ++r) DrawRow(r);
    }
    // One field; the key or click result.
    TFieldResult Edit(i16 row) {
        TFieldResult res = 0;
        switch (RowKind(row)) {
            case TLineRow::Direction: {
                CellText(1, 7, ClearingPatternCut(kMsgDirectionHint, 19), kFace, kBlack, false);
                const std::string letters = WindowLetters(entry);
                // The choice runs in the window's letter order of the line field.
                const std::string order = entry == 5 ? "RSTU" : letters;
                TChoiceOptions options{};
                for (std::size_t k = 0; k < order.size(); ++k) options[k] = {order[k], DirectionLabel(order[k])};
                EditChoiceField(s.direction, options, kValueColumn, row, res);
                if (res == 9) {
                    s.direction = ClearingDirectionMenu(s.direction, letters);
                    res = 0;
                }
                CellText(1, 7, std::string(19, ' '), kFace, kFace, false);
                break;
            }
            case TLineRow::Margin: {
                f32 v = s.margin;
                InputRealField3(v, kValueColumn, row, Limit(), 0.0f, res);
                s.margin = v;
                break;
            }
            case TLineRow::Step: {
                f32 v = s.step;
                InputRealField3(v, kValueColumn, row, Limit(), 0.01f, res);
                s.step = v;
                break;
            }
            case TLineRow::Radius: {
                f32 v = s.cornerRadius;
                InputRealField3(v, kValueColumn, row, 200.0f, 0.01f, res);
                s.cornerRadius = v;
                break;
            }
            default: {
                TChoiceOptions options{};
                options[0] = {'J', YesNoLabel('J')};
                options[1] = {'N', YesNoLabel('N')};
                EditChoiceField(s.border, options, kValueColumn, row, res);
                break;
            }
        }
        DrawRow(row);
        return res;
    }
    // 8 confirmed, 3 cancelled.
    i16 Run() {
        Open();
        i16 row = kFirstRow;
        i16 result = 0;
        while (result == 0) {
            const bool clicked = ButtonCode != 0;
            const TFieldResult res = Edit(row);
            if (res == 3 || res == 8) {
                result = res;
            } else if (res == 2 && ButtonCode == 2 && !clicked) {
                // A click: a row, OK or Abbruch.
                i16 picked = row, r = 0;
                HitTestDialog(w.left, 16 * kFirstRow, w.right, 16 * (lastRow + 1), kFirstRow, lastRow, ok, cancel,
                              picked, r);
                WaitMouseRelease();
                if (r == 3 || r == 8) result = r;
                else row = picked;
            } else if (res == 2 || res == 5) {
                if (row < lastRow) ++row;
            } else if (res == 4) {
                if (row > kFirstRow) --row;
            }
        }
        CloseScreenWindow(w);
        return result;
    }
};

void FlashFrame() {
    SetDrawMode(kRopCopy, kFrameFlashColour);
    ViewDrawBox(LayoutLimits);
    Delay(kClearingPatternFlashMs);
    SetDrawMode(kRopCopy, LayerColor(CurrentLayer));
    ViewDrawBox(LayoutLimits);
    Delay(kClearingPatternFlashMs);
    CopyPenMode();
    WaitMouseRelease();
}

}  // namespace

void BuildClearingPatternMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = ClearingPatternCut(kMsgClearingPatternMenuTitle, kMessageTextLength);
    for (int k = 0; k < kClearingMenuEntries; ++k) {
        list.Captions[std::size_t(k)] = ClearingPatternCut(kMenu[k].caption, kMenu[k].length);
        list.Keywords[std::size_t(k)] = kMenu[k].keyword;
    }
    list.Result = 1;
}

bool CircularPatternDialog(TCircularPattern pattern, TClearingSettings& s) {
    DialogFields f;
    const int cx = f.Real(kMsgCentreX, s.centreX, -9999.999f, 9999.999f);
    const int cy = f.Real(kMsgCentreY, s.centreY, -9999.999f, 9999.999f);
    const int r0 = f.Real(kMsgStartRadius, s.startRadius, 0.0f, 9999.999f);
    const int r1 = f.Real(kMsgEndRadius, s.endRadius, 0.0f, 9999.999f);
    const int pt = f.Real(pattern == TCircularPattern::Radial ? kMsgRadialSpacing : kMsgPitch, s.pitch, 0.0f, 9999.999f);
    int an = -1, cl = -1;
    if (pattern != TCircularPattern::Radial) an = f.Real(kMsgAngleStep, s.angleStep, -10.0f, 10.0f);
    if (pattern == TCircularPattern::Spiral) cl = f.Check(kMsgClosing, s.closing == 'J');
    const i16 title = pattern == TCircularPattern::Spiral    ? kMsgSpiralTitle
                      : pattern == TCircularPattern::Circles ? kMsgCirclesTitle
                                                             : kMsgRadialTitle;
    const char* help = pattern == TCircularPattern::Spiral    ? "Spirale"
                       : pattern == TCircularPattern::Circles ? "Kreise"
                                                              : "Radiale";
    if (ParamDialogHelp(ClearingPatternCut(title, 20), f.All(), f.Count(), help, 125, 64) == 3) return false;
    s.centreX = f.Value(cx);
    s.centreY = f.Value(cy);
    s.startRadius = f.Value(r0);
    s.endRadius = f.Value(r1);
    s.pitch = f.Value(pt);
    if (an >= 0) s.angleStep = f.Value(an);
    if (cl >= 0) s.closing = f.Ticked(cl) ? 'J' : 'N';
    WriteClearingSettings(s);
    return true;
}

bool LinePatternWindow(TClearingSettings& s, int entry) {
    TClearingSettings edited = s;
    TLineWindow window(edited, entry);
    if (window.Run() != 8) return false;
    s = edited;
    WriteClearingSettings(s);
    return true;
}

void ClearingPatternCommand() {
    const std::string layerFile = LayerTmpName(CurrentLayer);
    CreateFileIfMissing(layerFile);
    MergeSelectionInto(layerFile);
    CountCurrentLayerRecords();
    if (FileRecordCount(layerFile) > 0) {
        bool yes = true;
        AskTwoLines(ClearingPatternCut(kMsgLayerNotEmpty, kMessageTextLength),
                    ClearingPatternCut(kMsgAddPattern, kMessageTextLength), yes);
        if (!yes) return;
    }
    TMenuList list;
    BuildClearingPatternMenu(list);
    RunMenuList(list);
    const int entry = list.Result;
    if (entry < 1 || entry > kClearingMenuEntries) return;
    TClearingSettings s = ReadClearingSettings();
    const i16 colour = LayerColor(CurrentLayer);
    switch (entry) {
        case 1:
        case 2:
        case 3: {
            const TCircularPattern pattern = TCircularPattern(entry - 1);
            if (!CircularPatternDialog(pattern, s) || CircularPatternRefused(pattern, s)) return;
            SaveUndoState(kUndoCurrentLayer);
            AppendCircularPattern(pattern, layerFile, colour, s);
            break;
        }
        case 4:
            if (!LinePatternWindow(s, 4) || LinePatternRecords(LayoutLimits, s.direction, s.margin, s.step, s.border).empty())
                return;
            SaveUndoState(kUndoCurrentLayer);
            AppendLinePattern(layerFile, colour, LayoutLimits, s);
            break;
        case 5:
        case 6: {
            if (!LinePatternWindow(s, entry)) return;
            // A step or a work area that gives no spiral writes nothing and
            // keeps the undo store as it was.
            const bool any = entry == 5 ? !RoundedRectSpiralRecords(LayoutLimits, s.direction, s.cornerRadius,
                                                                      s.margin, s.step)
                                                    .empty()
                                        : !SmoothSpiralRecords(LayoutLimits, s.direction, s.step).empty();
            if (!any) {
                ShowInfo(ClearingPatternCut(kMsgNoSpiral, 79));
                return;
            }
            SaveUndoState(kUndoCurrentLayer);
            if (entry == 5)
                ClearingSpiralRounded(layerFile, colour, LayoutLimits, s.direction, s.cornerRadius, s.margin, s.step);
            else
                ClearingSpiralSmooth(layerFile, colour, LayoutLimits, s.direction, s.step);
            break;
        }
        default:
            AppendStoredRectangle();
            return;
    }
    CountCurrentLayerRecords();
}

void AppendStoredRectangle() {
    const std::string layerFile = LayerTmpName(CurrentLayer);
    CreateFileIfMissing(layerFile);
    SaveUndoState(kUndoCurrentLayer);
    const std::vector<TVectorRecord> frame = FrameRecords(LayoutLimits);
    AppendRecordsToFile(layerFile, frame.data(), i32(frame.size()));
    CountCurrentLayerRecords();
    FlashFrame();
}

}  // namespace quor
