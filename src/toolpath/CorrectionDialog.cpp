/*
 * Runs the modal dialog in which the user assigns tool slots and strategies to the correction rows
 * and sets the clearing values. One window record holds a working copy of the settings and the
 * tool table, and the main loop edits one focused field per pass, then turns the returned key code
 * into a focus step, a click, a cancel or an acceptance. Accepting runs the row check, which can
 * refuse and send the user back to the first row. Changes to slots, tools or the method are
 * followed by a refresh of the width limit. The entry at the end loads the stored settings, runs
 * the dialog, and stores and hands out the values only after an acceptance.
 */
#include "toolpath/CorrectionDialog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "toolpath/CorrectionSetMenus.h"
#include "toolpath/PathParamsDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/NumberFormat.h"
#include "ui/PopupLists.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kMsgCorrectionTitle = 507, kMsgNoFirstTool = 510, kMsgWidthOrder = 511, kMsgCorrContinueAnyway = 15,
              kMsgCornerRow = 1553, kMsgLastRowA = 1554, kMsgTipOffset1 = 3126, kMsgTipOffset2 = 3127,
              kMsgWidthLimited = 3128, kMsgParametersButton = 1456, kMsgToolsButton = 1867;
// The first row names a slot whose tool has no depth or no size; the button
// that loads and saves correction sets.
constexpr i16 kMsgFirstToolUnusable = 31060, kMsgSetsButton = 31061;

// Window: text column 0, row 3, 63 columns and 26 rows.
constexpr i32 kCorrWinColumn = 0, kCorrWinRow = 3, kCorrWinColumns = 63, kCorrWinRows = 26;
// Character rows from the window's top and columns from its left edge.
constexpr i32 kCorrHeadRow = 2, kCorrFirstRow = 3, kCorrSettingsRow = 14, kCorrHelpRow = 21;
// Columns are text cells of 8 pixels. The name ends at cell 40, pixel 320 from the window's left
// edge, which leaves 16 pixels before the profile panel at 336.
constexpr i32 kCorrNumberColumn = 4, kCorrSlotColumn = 7, kCorrStrategyColumn = 11, kCorrNameColumn = 20,
              kCorrValueColumn = 7;
constexpr i32 kCorrStrategyWidth = 8, kCorrMethodWidth = 18, kCorrNameWidth = 20, kCorrHelpWidth = 60;

// Fields: 3r+1 slot, 3r+2 strategy of row r; then the settings and buttons.
constexpr int kFieldMethod = 31, kFieldWidth = 32, kFieldGround = 33, kFieldDirection = 34, kFieldToolTable = 35,
              kFieldParameters = 36, kFieldAngle = 37, kFieldToolBlocks = 38, kFieldSets = 39, kFieldTip = 40;
// The settings in the order of the focus, which is also their order on screen.
constexpr std::array<int, 6> kCorrSettingFields = {kFieldMethod, kFieldAngle, kFieldWidth,
                                                   kFieldGround, kFieldDirection, kFieldTip};

constexpr const char* kCorrRowPicture[kCorrectionRows] = {"WerkzeugF0", "WerkzeugF0", "WerkzeugF1", "WerkzeugF2",
                                                          "WerkzeugF2", "WerkzeugF3", "WerkzeugF4", "WerkzeugF5",
                                                          "WerkzeugF5", "WerkzeugF6"};
constexpr const char* kCorrSettingPicture[6] = {"AbraeumVerf",  "AbraeumWinkel", "AbrauemBreit",
                                                "SpiegelGrund", "AKorRichtung",  "_SPITZENOFFSET"};

struct TCorrLetterText {
    char letter;
    i16 text;
};
// The order is the order of the popup list. EditLetters offers only the leading entries, so a
// letter that is shown but not offered, here 'A', has to stay at the end.
constexpr std::array<TCorrLetterText, 7> kCorrMethodTexts = {
    {{'Z', 1545}, {'Y', 1477}, {'C', 1546}, {'D', 1548}, {'B', 1533}, {'K', 1547}, {'A', 1544}}};
constexpr std::array<TCorrLetterText, 4> kCorrStrategyTexts = {{{'2', 1540}, {'3', 1541}, {'A', 1543}, {'E', 1542}}};
constexpr std::array<TCorrLetterText, 2> kCorrTwoStrategyTexts = {{{'2', 1540}, {'E', 1542}}};
constexpr std::array<TCorrLetterText, 2> kCorrGroundTexts = {{{'S', 1539}, {'G', 1538}}};
constexpr std::array<TCorrLetterText, 2> kCorrDirectionTexts = {{{'E', 1551}, {'V', 1552}}};

// Gives the text for a letter, cut or padded to exactly width characters so that drawing it
// overwrites a longer earlier text. A letter missing from the table is shown as itself; width must
// be at least 1.
template <std::size_t N>
std::string CorrLetterText(const std::array<TCorrLetterText, N>& table, char c, std::size_t width) {
    for (const TCorrLetterText& t : table)
        if (t.letter == c) {
            std::string s = MessageText(t.text, -kMessageTextLength);
            s.resize(width, ' ');
            return s;
        }
    return std::string(1, c) + std::string(width - 1, ' ');
}

std::string CorrText(i16 n) { return MessageText(n, -kMessageTextLength); }

// Handed to ValidateCorrectionRows as a callback, so the check can ask the user without knowing
// about the screen. The answer counts as no unless the question sets it.
bool CorrAskWidthOrder() {
    bool yes = false;
    AskTwoLines(CorrText(kMsgWidthOrder), CorrText(kMsgCorrContinueAnyway), yes);
    return yes;
}

// The help lines of a field (up to four).
std::array<i16, 4> CorrHelpTexts(int field) {
    // Row fields come in threes: field 7 gives 6 % 3 = 0 and is the slot of the third row, field 8
    // gives 1 and is its strategy.
    if (field <= 30) return (field - 1) % 3 == 0 ? std::array<i16, 4>{1523, 1524, 0, 0}
                                                 : std::array<i16, 4>{1525, 1526, 1527, 1528};
    switch (field) {
    case kFieldMethod: return {1532, 1530, 1531, 0};
    case kFieldWidth: return {3119, 3120, 0, 0};
    case kFieldGround: return {1534, 1535, 0, 0};
    case kFieldDirection: return {1536, 1537, 0, 0};
    case kFieldAngle: return {3121, 3122, 0, 0};
    case kFieldTip: return {3123, 3124, 3125, 0};
    default: return {0, 0, 0, 0};
    }
}

TButtonRec CorrRect(i32 l, i32 t, i32 r, i32 b) { return TButtonRec{1, i16(l), i16(t), i16(r), i16(b)}; }

// Computes pixel boxes and text rows from the window's corner. At left 0 and top 48 the right edge
// is 503 and the bottom 463, the first tool row is text row 6, the settings start at row 17 and
// the help at row 24. The divisions by 8 and 16 round down, so text and pixel parts line up only
// for a corner on the cell grid.
TCorrectionDialogLayout CorrLayoutAt(i32 left, i32 top) {
    TCorrectionDialogLayout l;
    l.left = left;
    l.top = top;
    l.right = left + 8 * kCorrWinColumns - 1;
    l.bottom = top + 16 * kCorrWinRows - 1;
    const i32 col = left / 8, row = top / 16;
    l.slotColumn = col + kCorrSlotColumn;
    l.strategyColumn = col + kCorrStrategyColumn;
    l.valueColumn = col + kCorrValueColumn;
    l.firstRow = row + kCorrFirstRow;
    l.settingsRow = row + kCorrSettingsRow;
    l.helpRow = row + kCorrHelpRow;
    l.cancel = CorrRect(i16(l.right - 26), i16(top + 4), i16(l.right - 6), i16(top + 22));
    l.ok = CorrRect(i16(l.right - 48), i16(top + 4), i16(l.right - 28), i16(top + 22));
    l.profile = CorrRect(i16(left + 336), i16(16 * l.firstRow), i16(l.right - 8),
                           i16(16 * (l.firstRow + kCorrectionRows) - 4));
    const i32 bx = left + 248, bw = 232;
    auto button = [&](int k) {
        // Buttons are two text rows apart and 28 pixels high: with the settings at row 17 they
        // start at 272, 304 and 336, leaving 4 pixels between them.
        const i32 y = 16 * (l.settingsRow + 2 * k);
        return CorrRect(i16(bx), i16(y), i16(bx + bw), i16(y + 28));
    };
    l.parameters = button(0);
    l.toolBlocks = button(1);
    l.correctionSets = button(2);
    return l;
}

// The dialog's window record: lives while the dialog is open.
struct CorrectionWindow {
    TScreenWindow win;
    TCorrectionDialogLayout lay;
    TCorrectionWork work;
    bool twoStrategies = false;
    // lastRow remembers the row focused last, so the profile stays on its tool while a setting is
    // edited. profileSlot is the slot the panel was drawn for; -2 matches neither an empty row nor
    // a slot number.
    int field = 1, lastRow = 0, profileSlot = -2;
    bool stay = false;  // the field stays after a step key

    TCorrectionSettings& S() { return work.settings; }
    static int RowOf(int f) { return (f - 1) / 3; }
    static bool IsSlot(int f) { return f <= 30 && (f - 1) % 3 == 0; }
    static bool IsStrategy(int f) { return f <= 30 && (f - 1) % 3 == 1; }
    bool Filled(int r) const { return work.settings.rows[r].slot >= 0; }

    // Decides where the focus may go. Besides the filled rows, the empty row directly after a
    // filled one can be entered, so the list grows from the top: with rows 0 and 1 filled, the
    // slot of row 2 is open, but its strategy and row 3 are not. The first slot is open even when
    // nothing is filled.
    bool Enterable(int f) const {
        if (f > 30) return true;
        const int r = RowOf(f);
        if (IsSlot(f)) return r == 0 || Filled(r) || Filled(r - 1);
        return IsStrategy(f) && Filled(r);
    }

    // The focus sequence: slot and strategy row by row, then the settings. Two entries per row
    // plus the six settings have to fit the 26 places, so a change to either count needs a new
    // size here.
    static std::array<int, 26> Order() {
        std::array<int, 26> o{};
        std::size_t n = 0;
        for (int r = 0; r < kCorrectionRows; ++r) {
            o[n++] = 3 * r + 1;
            o[n++] = 3 * r + 2;
        }
        for (int f : kCorrSettingFields) o[n++] = f;
        return o;
    }
    static int OrderIndex(int f) {
        const auto o = Order();
        for (std::size_t k = 0; k < o.size(); ++k)
            if (o[k] == f) return int(k);
        // A field outside the sequence counts as the first one.
        return 0;
    }
    int Next(int f) const {
        const auto o = Order();
        for (int k = OrderIndex(f) + 1; k < int(o.size()); ++k)
            if (Enterable(o[std::size_t(k)])) return o[std::size_t(k)];
        // With nothing enterable ahead the focus stays put; it does not wrap round to the start.
        return f;
    }
    int Back(int f) const {
        const auto o = Order();
        for (int k = OrderIndex(f) - 1; k >= 0; --k)
            if (Enterable(o[std::size_t(k)])) return o[std::size_t(k)];
        return f;
    }

    // Turns the key code of a finished field into the next focus: 2 and 5 go forward, 4 back, 6
    // down a row and 7 up a row. Other codes leave the focus alone.
    void Step(TFieldResult code) {
        switch (code) {
        case 2:
        case 5: field = Next(field); break;
        case 4: field = Back(field); break;
        case 6:
            // Going down lands on the slot of the next row, even from a strategy. If that row is
            // closed, Next looks further: with rows 0 and 1 filled, going down from field 7 skips
            // to the method.
            if (field <= 30 && RowOf(field) < kCorrectionRows - 1 && Enterable(3 * (RowOf(field) + 1) + 1))
                field = 3 * (RowOf(field) + 1) + 1;
            else field = Next(field);
            break;
        case 7:
            // Going up from the settings aims at the slot of the last row, field 28. If that is
            // closed, Back finds the last open one, which is field 7 when only rows 0 and 1 are
            // filled.
            if (field <= 30) field = 3 * std::max(RowOf(field) - 1, 0) + 1;
            else if (field == kFieldMethod) field = Enterable(28) ? 28 : Back(field);
            else field = Back(field);
            break;
        default: break;
        }
        if (field <= 30) lastRow = RowOf(field);
    }

    i32 SettingRow(int f) const { return CorrectionSettingRow(lay, f); }
    i32 RowLine(int r) const { return lay.firstRow + r; }

    void DrawRow(int r) {
        const int slot = work.settings.rows[r].slot;
        const i32 y = RowLine(r);
        const i32 col = lay.left / 8;
        DrawNamedBitmap(lay.left + 8, 16 * y, 16, 16, kCorrRowPicture[r], kSrcCopy);
        CellText(col + kCorrNumberColumn, y, IntToText(r + 1, 2), kFace, kBlack, false);
        CellText(lay.slotColumn, y, slot >= 0 ? IntToText(slot, 3) : "   ", kWhite, kBlack, false);
        // The range test guards the index into the tool slots. A row without a usable slot gets
        // blanks of the same width, which erase the strategy and name drawn before.
        if (slot >= 0 && slot < kToolSlots) {
            CellText(lay.strategyColumn, y, CorrLetterText(kCorrStrategyTexts, work.settings.rows[r].strategy,
                                                       kCorrStrategyWidth), kWhite, kBlack, false);
            std::string name(work.tools.slots[slot].Nam.View());
            name.resize(kCorrNameWidth, ' ');
            CellText(col + kCorrNameColumn, y, name, kFace, kBlack, false);
        } else {
            CellText(lay.strategyColumn, y, std::string(kCorrStrategyWidth, ' '), kGrey, kGrey, false);
            CellText(col + kCorrNameColumn, y, std::string(kCorrNameWidth, ' '), kFace, kFace, false);
        }
    }

    std::string SettingText(int f) {
        switch (f) {
        case kFieldMethod: return CorrLetterText(kCorrMethodTexts, S().method, kCorrMethodWidth);
        case kFieldAngle: return FormatReal(8, 3, S().clearingAngle);
        case kFieldWidth: return FormatReal(8, 3, S().clearingWidth);
        case kFieldGround: return CorrLetterText(kCorrGroundTexts, S().groundMode, 8);
        case kFieldDirection: return CorrLetterText(kCorrDirectionTexts, S().direction, 8);
        default: return FormatReal(8, 3, S().tipOffset);
        }
    }
    // Affects the colours only; a greyed setting can still be focused and edited. The angle is
    // live for 'Z', 'Y' and 'B', the width for 'B' alone.
    bool Greyed(int f) {
        if (f == kFieldAngle) return S().method == 'A' || S().method == 'C' || S().method == 'D' || S().method == 'K';
        if (f == kFieldWidth) return S().method != 'B';
        return false;
    }
    void DrawSettings() {
        for (std::size_t k = 0; k < kCorrSettingFields.size(); ++k) {
            const int f = kCorrSettingFields[k];
            DrawNamedBitmap(lay.left + 8, 16 * SettingRow(f), 32, 16, kCorrSettingPicture[k], kSrcCopy);
            if (Greyed(f)) CellText(lay.valueColumn, SettingRow(f), SettingText(f), kFace, 8, false);
            else CellText(lay.valueColumn, SettingRow(f), SettingText(f), kWhite, kBlack, false);
        }
    }

    void DrawProfile() {
        const int slot = work.settings.rows[lastRow].slot;
        // Noted before drawing, so the main loop can tell when the focused row has come to hold
        // another slot and redraws the panel only then.
        profileSlot = slot;
        const TButtonRec& b = lay.profile;
        if (slot >= 0 && slot < kToolSlots) DrawToolProfile(b.left, b.top, b.right, 0, work.tools.slots[slot], b.bottom);
        else DrawStyledButton(b.left, b.top, b.right, 3, "", b.bottom);
    }

    void DrawHelp() {
        const auto texts = CorrHelpTexts(field);
        for (int k = 0; k < 4; ++k) {
            std::string line = texts[std::size_t(k)] != 0 ? CorrText(texts[std::size_t(k)]) : std::string();
            // Four padded lines are drawn whatever the field, so a shorter help text leaves
            // nothing of the previous one behind.
            line.resize(kCorrHelpWidth, ' ');
            CellText(lay.left / 8 + 1, lay.helpRow + k, line, kFace, kBlack, false);
        }
    }

    void DrawAll() {
        // The layout is taken from the window record each time, because dragging the window moves
        // it and clicks are tested against these same boxes.
        lay = CorrLayoutAt(win.left, win.top);
        DrawStyledButton(win.left, win.top, win.right, 3, "", win.bottom);
        DrawCaptionBar(win.left, win.top, win.right - 52, CorrText(kMsgCorrectionTitle), 1, win.top + 25);
        PlaceCancelButton(lay.cancel.left, lay.cancel.top, lay.cancel);
        PlaceOkButton(lay.ok.left, lay.ok.top, lay.ok);
        const i32 head = 16 * (win.top / 16 + kCorrHeadRow);
        DrawNamedBitmap(8 * lay.slotColumn, head, 16, 16, "Werkzeug", kSrcCopy);
        DrawNamedBitmap(8 * lay.strategyColumn, head, 32, 16, "AKorrVerfa", kSrcCopy);
        DrawNamedBitmap(lay.left + 8 * kCorrNameColumn, head, 16, 16, "TexEdit", kSrcCopy);
        for (int r = 0; r < kCorrectionRows; ++r) DrawRow(r);
        DrawSettings();
        DrawProfile();
        DrawButton(CorrText(kMsgParametersButton), "Parameter", lay.parameters, 0, kBlack, 0);
        DrawButton(CorrText(kMsgToolsButton), "Werkzeug", lay.toolBlocks, 0, kBlack, 0);
        DrawButton(CorrText(kMsgSetsButton), "Stempel", lay.correctionSets, 0, kBlack, 0);
        DrawHelp();
    }

    // Replaces the working copy of the tool table with the stored record. Callers do this after a
    // tool dialog and before RefreshWidthLimit, which works on the copy.
    void ReloadTools() { ReadParamRecord(kToolTableRecord, &work.tools, kToolTableSize); }

    // Field 35: the tool table from the row's slot; the row takes the slot
    // that was current there.
    void ToolTableAt(int r) {
        // An empty row has slot -1 and opens the table at slot 0 instead.
        i16 index = i16(std::max<int>(work.settings.rows[r].slot, 0));
        EditToolTable(index, kToolSlots - 1, 0);
        ReloadTools();
        if (index >= 0 && index < kToolSlots) work.settings.rows[r].slot = index;
        RefreshWidthLimit(S(), work.tools);
        DrawAll();
    }

    // Edits the slot of row r and keeps asking until the text is acceptable. Besides a number, "-"
    // and "." step the slot down and up by one, and a text with "/" empties the row. A blank text
    // keeps the slot as it was.
    TFieldResult EditSlot(int r) {
        TCorrectionRowSetting& row = work.settings.rows[r];
        const i16 y = i16(RowLine(r));
        for (;;) {
            ShortStr t(row.slot >= 0 ? std::to_string(row.slot) : std::string());
            TFieldResult res = 0;
            EditTextField(i16(lay.slotColumn), y, 3, 2, t, kBlack, kWhite, res);
            // Leaving with code 3 or on a redraw request discards the typed text and shows the
            // stored slot again.
            if (res == 3 || RedrawRequest) {
                DrawRow(r);
                return res;
            }
            std::string s(t.View());
            // For a text of blanks only, the first erase removes everything; the second then
            // starts at npos + 1, which is 0, and is harmless on the empty string.
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            int slot = row.slot;
            if (s == "-") {
                // Stepping down from slot 0 gives -1, which empties the row. Because stay is set,
                // the main loop opens the same field again, so the key can be repeated.
                slot = std::max(row.slot - 1, -1);
                stay = true;
            } else if (s == ".") {
                slot = std::min(row.slot + 1, kToolSlots - 1);
                stay = true;
            } else if (s.find('/') != std::string::npos) {
                slot = -1;
                stay = true;
                // The focus is moved here to the row above, and stay keeps Step from moving it a
                // second time. The first row keeps the focus.
                if (r > 0) field = 3 * (r - 1) + 1;
            } else if (!s.empty()) {
                int v = 0;
                const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                // The whole text must be a number, so "12a" is refused although 12 was read. -1 is
                // let through as the value of an empty row.
                if (ec != std::errc() || end != s.data() + s.size() || v < -1 || v >= kToolSlots) {
                    BeepBySetting();
                    continue;
                }
                slot = v;
            }
            if (slot != row.slot) {
                row.slot = i16(slot);
                RefreshWidthLimit(S(), work.tools);
            }
            DrawRow(r);
            if (r + 1 < kCorrectionRows) DrawRow(r + 1);
            return res;
        }
    }

    // Lets the user pick one of the first offered letters of a table from a popup list and returns
    // a key code that Step understands.
    template <std::size_t N>
    TFieldResult EditLetters(char& letter, const std::array<TCorrLetterText, N>& table, std::size_t offered,
                             i32 column, i32 row, i16 width) {
        TPopupList list;
        list.Column = i16(column);
        list.Row = i16(row);
        list.Width = width;
        list.Selected = 1;
        for (std::size_t k = 0; k < offered; ++k) {
            list.Entries[k] = CorrLetterText(table, table[k].letter, std::size_t(width));
            if (table[k].letter == letter) list.Selected = i16(k + 1);
        }
        // A letter the list does not offer stays until another is chosen.
        const i16 before = list.Selected;
        RunPopupList(list, true);
        // Method 'A' is not among the six offered, so the list opens on 'Z'. Leaving without
        // moving keeps 'A', whereas result 1 confirms the highlighted 'Z'.
        if (list.Selected >= 1 && std::size_t(list.Selected) <= offered && (list.Selected != before || list.Result == 1))
            letter = table[std::size_t(list.Selected - 1)].letter;
        // Step ignores code 1, so a confirmed choice is passed on as 5, which moves the focus
        // forward.
        return list.Result == 1 ? 5 : list.Result;
    }

    TFieldResult EditStrategy(int r) {
        TCorrectionRowSetting& row = work.settings.rows[r];
        const TFieldResult res = twoStrategies ? EditLetters(row.strategy, kCorrTwoStrategyTexts, 2, lay.strategyColumn, RowLine(r),
                                                             kCorrStrategyWidth)
                                               : EditLetters(row.strategy, kCorrStrategyTexts, 4, lay.strategyColumn,
                                                             RowLine(r), kCorrStrategyWidth);
        DrawRow(r);
        return res;
    }

    // Runs the editor of the focused field and returns its key code to the main loop. stay is
    // cleared first, since only a step key in a slot field may set it for this pass.
    TFieldResult EditCurrent() {
        stay = false;
        if (field <= 30) return IsSlot(field) ? EditSlot(RowOf(field)) : EditStrategy(RowOf(field));
        TFieldResult res = 0;
        const i16 col = i16(lay.valueColumn), row = i16(SettingRow(field));
        switch (field) {
        case kFieldMethod:
            res = EditLetters(S().method, kCorrMethodTexts, 6, col, row, kCorrMethodWidth);
            // The limit is refreshed even if the same method was picked again, as the list does
            // not tell whether the letter changed.
            RefreshWidthLimit(S(), work.tools);
            break;
        case kFieldGround: res = EditLetters(S().groundMode, kCorrGroundTexts, 2, col, row, 8); break;
        case kFieldDirection: res = EditLetters(S().direction, kCorrDirectionTexts, 2, col, row, 8); break;
        case kFieldWidth: InputRealField3(S().clearingWidth, col, row, 100.0f, 0.0f, res); break;
        case kFieldAngle: InputRealField3(S().clearingAngle, col, row, 360.0f, -360.0f, res); break;
        default: {
            const int slot = work.settings.rows[0].slot;
            // The tip offset may go down to minus the FrS of the first row's tool: with FrS 1.5
            // the range is -1.5 to 10. Without a usable slot the lower end is -10.
            const f32 low = slot >= 0 && slot < kToolSlots ? -work.tools.slots[slot].FrS : -10.0f;
            InputRealField3(S().tipOffset, col, row, 10.0f, low, res);
            break;
        }
        }
        // All settings are drawn again, not just the edited one, because a new method can change
        // which of them are greyed.
        DrawSettings();
        return res;
    }

    // The buttons and boxes a left click reaches: 3 cancel, 8 OK, else 0.
    u8 Click(i32 x, i32 y) {
        // Cancel and OK lie inside the caption strip, so they must be tested before the drag
        // below; otherwise a click on them would start moving the window.
        if (PointInRect(lay.cancel, x, y)) return kCorrectionCancelled;
        if (PointInRect(lay.ok, x, y)) return kCorrectionAccepted;
        if (y >= win.top && y < win.top + 23 && x >= win.left && x <= win.right) {
            DragScreenWindow(win);
            DrawAll();
            return 0;
        }
        // Passed to both menus so that they can have the dialog repainted while they are open.
        auto redraw = [this] { DrawAll(); };
        if (PointInRect(lay.profile, x, y)) {
            ToolTableAt(lastRow);
        } else if (PointInRect(lay.parameters, x, y)) {
            EditPathParameters(0, 0);
            DrawAll();
        } else if (PointInRect(lay.toolBlocks, x, y)) {
            ToolBlockMenu(work, redraw);
            ReloadTools();
            RefreshWidthLimit(S(), work.tools);
            DrawAll();
        } else if (PointInRect(lay.correctionSets, x, y)) {
            // The rows may be different ones after a true result, and the old field may be closed
            // now. Field 1 can be entered in any case.
            if (CorrectionSetMenu(work, redraw)) field = 1;
            DrawAll();
        } else {
            // Fields are hit by text cell: with the window in its starting place, a click at x 60,
            // y 100 is cell 7, row 6, the slot of the first row. A closed field leaves the focus
            // where it was.
            const i32 cx = x / 8, cy = y / 16;
            for (int r = 0; r < kCorrectionRows; ++r) {
                if (cy != RowLine(r)) continue;
                if (cx >= lay.slotColumn && cx < lay.slotColumn + 3 && Enterable(3 * r + 1)) field = 3 * r + 1;
                if (cx >= lay.strategyColumn && cx < lay.strategyColumn + kCorrStrategyWidth && Enterable(3 * r + 2))
                    field = 3 * r + 2;
            }
            for (int f : kCorrSettingFields) {
                // The click width equals the drawn width of the value, so this has to follow if
                // SettingText changes its widths.
                const i32 w = f == kFieldMethod ? kCorrMethodWidth : 8;
                if (cy == SettingRow(f) && cx >= lay.valueColumn && cx < lay.valueColumn + w) field = f;
            }
            if (field <= 30) lastRow = RowOf(field);
        }
        return 0;
    }

    // OK: the rows are checked; a refusal keeps the dialog on field 1.
    bool Accept(TCorrectionRows& rows) {
        // The check gets the output rows to fill, and asks through CorrAskWidthOrder while it
        // runs.
        const TRowsCheck check = ValidateCorrectionRows(S(), work.tools, rows, CorrAskWidthOrder);
        switch (check.finding) {
        case TRowsFinding::Accepted:
            // A limited width is only reported; the rows are accepted all the same.
            if (check.widthLimited) ShowInfo(CorrText(kMsgWidthLimited));
            return true;
        case TRowsFinding::NoFirstTool: {
            // A slot typed in the first row whose tool cannot cut is not "no
            // tool": the user is told which slot to complete.
            const int slot = S().rows[0].slot;
            if (slot >= 0) ShowError(CorrText(kMsgFirstToolUnusable) + " " + std::to_string(slot));
            else ShowError(CorrText(kMsgNoFirstTool));
            break;
        }
        // No message here, as this finding has its own question in CorrAskWidthOrder.
        case TRowsFinding::WidthOrder: break;
        case TRowsFinding::CornerRow: ShowInfo(CorrText(kMsgCornerRow)); break;
        case TRowsFinding::LastRowA: ShowInfo(CorrText(kMsgLastRowA)); break;
        case TRowsFinding::TipOffset:
            // The settings are drawn again first, so the values beside the message are the current
            // ones.
            DrawSettings();
            ShowInfo(CorrText(kMsgTipOffset1) + "\r\n" + CorrText(kMsgTipOffset2));
            break;
        }
        field = 1;
        lastRow = 0;
        return false;
    }
};

}  // namespace

TCorrectionDialogLayout CorrectionDialogLayout() { return CorrLayoutAt(8 * kCorrWinColumn, 16 * kCorrWinRow); }

// Gives the text row of a setting by its place in the focus order: kFieldWidth is third, so it
// lies two rows below the first. An unknown field gets the first row. Drawing, editing and clicks
// share this function and therefore agree.
i32 CorrectionSettingRow(const TCorrectionDialogLayout& lay, int field) {
    for (std::size_t k = 0; k < kCorrSettingFields.size(); ++k)
        if (kCorrSettingFields[k] == field) return lay.settingsRow + i32(k);
    return lay.settingsRow;
}

// Runs the dialog on a copy of the settings until it is accepted or cancelled. The result is
// preset to cancelled, which is also what the caller gets when there is no backend to draw on.
void CorrectionDialog(TCorrectionSettings& settings, TCorrectionRows& rows, bool twoStrategies, u8& result) {
    result = kCorrectionCancelled;
    if (!ActiveBackend()) return;
    auto d = std::make_unique<CorrectionWindow>();
    d->work.settings = settings;
    d->ReloadTools();
    d->twoStrategies = twoStrategies;
    // With two strategies only '2' and 'E' can be chosen, so rows holding '3' or 'A' are turned
    // into '2' before anything is drawn.
    if (twoStrategies)
        for (TCorrectionRowSetting& r : d->work.settings.rows)
            if (r.strategy == '3' || r.strategy == 'A') r.strategy = '2';
    DimBackground(80);
    d->win.left = i16(8 * kCorrWinColumn);
    d->win.top = i16(16 * kCorrWinRow);
    d->win.right = i16(d->win.left + 8 * kCorrWinColumns - 1);
    d->win.bottom = i16(d->win.top + 16 * kCorrWinRows - 1);
    d->win.rows = kCorrWinRows + 1;
    d->win.rowSized = 1;
    HideMouseCursor();
    // Opened after the background is dimmed and closed before it is restored, so the two are
    // undone in reverse order.
    OpenScreenWindow(d->win);
    d->DrawAll();

    bool redrawLater = false;
    u8 end = 0;
    // One pass edits one field. Both end codes are nonzero, so end stays 0 while the dialog goes
    // on, including after a refused OK.
    while (end == 0) {
        if (d->work.settings.rows[d->lastRow].slot != d->profileSlot) d->DrawProfile();
        d->DrawHelp();
        const TFieldResult code = d->EditCurrent();
        // The request is cleared so that the editors do not leave at once again, and the dialog
        // repaints itself. It is raised again after closing, because the program around the dialog
        // still has to redraw its own part.
        if (RedrawRequest) {
            RedrawRequest = 0;
            redrawLater = true;
            d->DrawAll();
            continue;
        }
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        u8 chosen = 0;
        // Code 2 also comes as a plain forward step; only together with ButtonCode 2 is it a
        // click. Waiting for the release keeps the same press from acting on the next field.
        if (code == 2 && ButtonCode == 2) {
            chosen = d->Click(mx, my);
            WaitMouseRelease();
        } else if (code == 3) {
            chosen = kCorrectionCancelled;
        } else if (code == 8) {
            chosen = kCorrectionAccepted;
        } else if (code == 9 && d->field <= 30) {
            // Code 9 opens the tool table for the focused row. On a setting it falls through to
            // Step, which ignores it.
            d->ToolTableAt(CorrectionWindow::RowOf(d->field));
        } else if (!d->stay) {
            d->Step(code);
        }
        if (chosen == kCorrectionCancelled) end = kCorrectionCancelled;
        else if (chosen == kCorrectionAccepted && d->Accept(rows)) end = kCorrectionAccepted;
        // Clicks, the set menu and "/" change the field without going through Step, so the
        // remembered row is brought into line here.
        if (d->field <= 30) d->lastRow = CorrectionWindow::RowOf(d->field);
    }
    WaitMouseRelease();
    // The edited settings are copied back after a cancel too, so the caller must look at result
    // before using them.
    settings = d->work.settings;
    result = end;
    HideMouseCursor();
    CloseScreenWindow(d->win);
    RestoreBackground();
    if (redrawLater) RedrawRequest = 1;
}

// Loads the stored settings, runs the dialog and returns true only when it was accepted. On false
// the settings are not stored and the scalar outputs keep their old values.
bool EditCorrectionSettings(TCorrectionRows& rows, f32& angle, f32& widthLimit, f32& clearingWidth, f32& tipOffset,
                            char& method, char& groundMode, char& direction, bool twoStrategies) {
    TCorrectionSettings s = ReadCorrectionSettings();
    u8 result = kCorrectionCancelled;
    CorrectionDialog(s, rows, twoStrategies, result);
    if (result != kCorrectionAccepted) return false;
    WriteCorrectionSettings(s);
    // The angle is edited and stored in degrees but handed out in radians: 45 becomes about
    // 0.7854.
    angle = s.clearingAngle * f32(3.14159265358979323846 / 180.0);
    widthLimit = s.widthLimit;
    clearingWidth = s.clearingWidth;
    tipOffset = s.tipOffset;
    method = s.method;
    groundMode = s.groundMode;
    direction = s.direction;
    return true;
}

}  // namespace quor
