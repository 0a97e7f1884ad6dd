/*
 * Runs the modal table in which the clamping entries of the machine setup are viewed, edited,
 * taught by jogging or measured by probing. The table works directly on the caller's setup and
 * keeps a copy taken at the start; leaving with Esc puts that copy back, while the other exits
 * write the setup out. One field is edited at a time, and the result code of that edit, or the
 * click that ended it, decides whether the field changes, the entry changes, the probing menu
 * opens or the table closes. The menu commands write their measured values into the same entry,
 * and an axis without a measurement keeps its old value. Drawing and click tests take their
 * geometry from the same frame and rectangle functions, so a change of layout there moves both
 * together.
 */
#include "machine/ClampingTableDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/ViewCursor.h"
#include "machine/JogPositionDialog.h"
#include "machine/MachineJob.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "machine/MachineWindow.h"
#include "machine/ProbeCycleDialog.h"
#include "machine/ProbeLimitsRecord.h"
#include "machine/ToolChangeCommand.h"
#include "machine/ZrkDriver.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/HelpPictures.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

std::string ClampText(i16 n) { return MessageText(n, -kMessageTextLength); }

constexpr i32 kClampingWidth = 360, kClampingHeight = 271, kClampingArrow = 17;
// Upper limit for X, Y and Z typed into the table; EditField accepts 0 up to this value.
constexpr f32 kClampingValueMax = 9999.999f;
constexpr int kClampingNameWidth = 39;

// Formats a coordinate for its value box of 8 cells: 12.5 becomes "12.500" with two leading
// blanks. A value that is not finite shows as 0.000, and the clamp bounds the length of the text
// when the setup holds an absurd number.
std::string ClampingNumber(f32 v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%8.3f", std::isfinite(v) ? std::clamp(v, -99999.999f, 99999.999f) : 0.0f);
    return buf;
}

// The table's working state for one visit.
struct TClampingRun {
    // A reference, so each accepted edit is in the caller's setup at once; undoing a visit
    // therefore needs the copy held by ClampingDeviceTable.
    TMachineSetup& setup;
    TClampingFrame f;
    TScreenWindow window;
    int entry = 1;
    int field = kClampingFirstField;

    // Entries are numbered from 1 while the array starts at 0. There is no check here: whatever
    // changes the entry must keep it within 1..kClampingEntries, as Step and the number field do.
    TClampingEntry& E() { return setup.ClampingEntries[entry - 1]; }

    // Repaints the values of the current entry over the old ones without clearing first. That
    // works because the texts are padded to a fixed width, so a shorter value covers a longer one.
    void ShowEntry() {
        char no[8];
        std::snprintf(no, sizeof no, "%2d", entry);
        CellText(f.valueColumn, f.firstRow, no, kWhite, kBlack, false);
        CellText(f.valueColumn, f.firstRow + 1, ClampingNumber(E().X), kWhite, kBlack, false);
        CellText(f.valueColumn, f.firstRow + 2, ClampingNumber(E().Y), kWhite, kBlack, false);
        CellText(f.valueColumn, f.firstRow + 3, ClampingNumber(E().Z), kWhite, kBlack, false);
        CellText(f.valueColumn, f.firstRow + 4, YesNoText(E().FlagA), kWhite, kBlack, false);
        CellText(f.valueColumn, f.firstRow + 5, YesNoText(E().FlagB), kWhite, kBlack, false);
        CellText(f.labelColumn, f.firstRow + 6, ClampingNameCell(E()), kWhite, kBlack, false);
    }

    void DrawArrows() {
        // Same order as the steps in Click: one back, five back, five on, one on. Both lists must
        // be changed together.
        static const char* const kArrowCaptions[4] = {"\x18", "\x18\x18", "\x19\x19", "\x19"};
        for (int k = 0; k < 4; ++k) {
            const TClampingRect r = ClampingArrowRect(f, k);
            DrawPlainButton(r.left, r.top, r.right, kArrowCaptions[k], r.bottom);
        }
    }

    void Open() {
        HideMouseCursor();
        window = TScreenWindow{};
        window.left = i16(f.left);
        window.right = i16(f.right);
        window.top = i16(f.top);
        window.bottom = i16(f.bottom);
        // 271 / 16 gives 16 whole rows, and one more covers the remaining 15 pixels: 17 rows.
        window.rows = i16(kClampingHeight / 16 + 1);
        window.rowSized = 1;
        OpenScreenWindow(window);
        FillGradientRect(f.left, f.top, f.right, f.bottom);
        DrawRaisedFrame(f.left, f.top, f.right, f.bottom);
        TButtonRec ok{}, close{};
        DrawOkCancelBar(f.left + 2, f.top + 2, f.right - 2, close, ok, ClampText(kMsgClampingTitle), f.top + 26);
        const std::string archive = ProgramDir + kProgramPictureArchive;
        DrawArchivePictureAt(archive, "_Spannmittel.BMP", f.left + 8, 1.0, f.top + 32, 80, 100);
        DrawArchivePictureAt(archive, "_TEKVOLG.GIF", f.right - 145, 1.0, f.top + 47, 50, 120);
        static constexpr i16 kLabels[6] = {kMsgClampingEntryNo, kMsgClampingX, kMsgClampingY,
                                           kMsgClampingZ, kMsgClampingFlagA, kMsgClampingFlagB};
        for (int row = 0; row < 6; ++row) {
            CellText(f.labelColumn, f.firstRow + row, ClampText(kLabels[row]), kFace, kBlack, false);
            // The entry number is printed with 2 characters and the coordinates with 8, which sets
            // these box widths.
            DrawCellBox(f.valueColumn, f.firstRow + row, row == 0 ? 2 : 8);
        }
        DrawCellBox(f.labelColumn, f.firstRow + 6, kClampingNameWidth);
        CellText(f.labelColumn, f.firstRow + 7, ClampText(kMsgProbeStartHint), kFace, kBlack, false);
        DrawArrows();
        ShowEntry();
    }

    // Moves to another entry, with the sound when an end stops the move. The number is also kept
    // in the setup, so the table opens at this entry next time unless the visit ends with Esc.
    void Step(int delta) {
        const TClampingStep s = StepClampingEntry(entry, delta);
        if (s.sound) ErrorSound();
        entry = s.entry;
        setup.CurrentClampingEntry = u8(entry);
        ShowEntry();
    }

    // Edits the current field and returns the code that ended the input, which Loop interprets.
    // Field 7 is the entry number, 8 to 10 are X, Y and Z, 11 and 12 the two flags, and the
    // remaining one is the name. The value is checked again after the input, and one that fails
    // the check leaves the stored value alone.
    u8 EditField() {
        TFieldResult result = 0;
        const i16 row = i16(f.firstRow + field - kClampingFirstField);
        const i16 col = i16(f.valueColumn);
        switch (field) {
        case 7: {
            i16 n = i16(entry);
            InputIntField(n, 20, 1, 2, col, row, result);
            if (n >= 1 && n <= kClampingEntries && n != entry) {
                entry = n;
                setup.CurrentClampingEntry = u8(entry);
            }
            break;
        }
        case 8: case 9: case 10: {
            TClampingEntry& e = E();
            f32 v = field == 8 ? e.X : field == 9 ? e.Y : e.Z;
            InputRealField(v, col, row, kClampingValueMax, 0.0f, 3, result);
            // The finite test comes first so that a NaN or infinity cannot reach the setup. An
            // input of 12000 is dropped as well, and the ShowEntry at the end brings the old
            // number back on the screen.
            if (std::isfinite(v) && v >= 0.0f && v <= kClampingValueMax) {
                if (field == 8) e.X = v;
                else if (field == 9) e.Y = v;
                else e.Z = v;
            }
            break;
        }
        case 11: case 12: {
            TChoiceOptions options{};
            options[0] = TChoiceOption{'J', YesNoText('J')};
            options[1] = TChoiceOption{'N', YesNoText('N')};
            char flag = field == 11 ? E().FlagA : E().FlagB;
            // A flag byte that is neither J nor N is offered as N, so visiting the field can turn
            // such a byte into a real N.
            if (flag != 'J') flag = 'N';
            EditChoiceField(flag, options, col, row, result);
            if (flag == 'J' || flag == 'N') (field == 11 ? E().FlagA : E().FlagB) = flag;
            break;
        }
        default: {
            ShortStr name(E().Name.View());
            EditTextField(i16(f.labelColumn), row, i16(kClampingNameWidth), 0, name, kWhite, kBlack, result);
            // The edit runs on a copy, and the result is cut to what the record's name can hold.
            E().Name = name.View().substr(0, std::size_t(E().Name.Capacity()));
            break;
        }
        }
        // Needed for every kind of field: a new entry number makes all other rows out of date, and
        // a refused input must disappear from its box.
        ShowEntry();
        return result;
    }

    // A left click: the frame buttons, the arrows, a value box, or outside.
    u8 Click(i32 x, i32 y) {
        // Returns 0 when the click was dealt with inside the table or hit nothing; Loop then edits
        // the current field, which may be the one just clicked. Answering no to the abort question
        // also gives 0.
        WaitButtonsReleased();
        if (ClampingOkRect(f).Has(x, y)) return kClampingResultOk;
        if (ClampingCloseRect(f).Has(x, y)) return AskQuestion(ClampText(kMsgProbeAbortQuestion)) ? kClampingResultEsc : 0;
        static constexpr int kArrowSteps[4] = {-1, -5, 5, 1};
        for (int k = 0; k < 4; ++k)
            if (ClampingArrowRect(f, k).Has(x, y)) {
                Step(kArrowSteps[k]);
                return 0;
            }
        for (int row = 0; row <= 6; ++row)
            if (ClampingValueRect(f, row).Has(x, y)) {
                // Rows 0 to 6 follow the field order, so row 2, the Y box, selects the field two
                // after the first.
                field = kClampingFirstField + row;
                return 0;
            }
        if (x < f.left || x > f.right || y < f.top || y > f.bottom) return kClampingResultOutside;
        return 0;
    }

    // Edits field after field until an exit code comes up. Mouse events are looked at before the
    // result code of the field, because a click also ends the input and its position then decides
    // what happens.
    u8 Loop() {
        u8 result = 0;
        WaitButtonsReleased();
        for (;;) {
            // Without a backend no input could end the loop, so the visit ends like Esc and its
            // changes are dropped.
            if (!ActiveBackend()) return kClampingResultEsc;
            result = EditField();
            if ((ButtonCode & 4) != 0) {
                WaitButtonsReleased();
                if (AskQuestion(ClampText(kMsgProbeAbortQuestion))) return kClampingResultEsc;
                continue;
            }
            if (TextFieldEndedByClick || ButtonCode == 1 || ButtonCode == 2) {
                i16 mx = 0, my = 0;
                ReadMouse(mx, my);
                // Cleared before the click is handled; otherwise the next pass would take the same
                // click for a new one.
                TextFieldEndedByClick = false;
                result = Click(mx, my);
                if (result == kClampingResultOk || result == kClampingResultEsc || result == kClampingResultOutside)
                    return result;
                continue;
            }
            switch (result) {
            case kClampingResultEsc: return result;
            case kClampingResultOk: return result;
            case 6: Step(+1); break;
            case 7: Step(-1); break;
            case kClampingResultProbe: {
                u8 tableResult = 0;
                ProbingMenu(setup, entry, tableResult);
                ShowEntry();
                // A machine error while teaching asks for the table to close. Passing it on as Esc
                // also restores the setup from before the visit.
                if (tableResult == kClampingResultEsc) return kClampingResultEsc;
                break;
            }
            default: field = NextClampingField(field, result); break;
            }
        }
    }
};

// The cycle runs for an entry with its start test first.
void RunCycleKind(TMachineSetup& setup, TProbeCycleKind kind, f32& cx, f32& cy) {
    switch (kind) {
    case TProbeCycleKind::Rectangle: RectangleEdgeProbe(setup, cx, cy); break;
    case TProbeCycleKind::RectangleSpecial: RectangleEdgeProbeSpecial(setup, cx, cy); break;
    case TProbeCycleKind::CircleOutside: CircleOutsideProbe(setup, cx, cy); break;
    case TProbeCycleKind::CircleInside: CircleInsideProbe(setup, cx, cy); break;
    }
}

}  // namespace

// ---- Entry logic ------------------------------------------------------------

TClampingStep StepClampingEntry(int entry, int delta) {
    // An entry from outside the table is first pulled to the nearest end, so the result is valid
    // for any input.
    entry = std::clamp(entry, 1, kClampingEntries);
    // The five-steps jump stops at the ends with the sound from the first
    // and the last six entries.
    if (delta == -5 && entry <= 6) return {1, true};
    // A jump that would land exactly on an end also sounds: from entry 6 five back gives 1 with
    // the sound, from 7 it gives 2 without.
    if (delta == 5 && entry >= kClampingEntries - 5) return {kClampingEntries, true};
    // Single steps sound only when they would leave the table: 2 to 1 is silent, while one back
    // from 1 stays at 1 with the sound.
    const int to = entry + delta;
    if (to < 1) return {1, true};
    if (to > kClampingEntries) return {kClampingEntries, true};
    return {to, false};
}

// Codes 2 and 5 go one field on and 4 goes one back. The ends hold instead of wrapping round, and
// other codes keep the field.
int NextClampingField(int field, u8 result) {
    if (result == 2 || result == 5) return std::min(field + 1, kClampingLastField);
    if (result == 4) return std::max(field - 1, kClampingFirstField);
    return field;
}

// Pads the name to exactly 39 characters, or cuts it there. A name of 5 letters gets 34 blanks,
// which wipe a longer name shown before it.
std::string ClampingNameCell(const TClampingEntry& e) {
    std::string s = e.Name.Str();
    s.resize(std::size_t(kClampingNameWidth), ' ');
    return s;
}

// ---- Window -----------------------------------------------------------------

TClampingFrame ClampingFrame() {
    // Centres the frame across the screen and snaps it to the 8 x 16 character cells, since texts
    // are placed by cell and frames by pixel. On 1920 x 1080 the left edge is 780 rounded down to
    // 776 and the top 528 - 160 = 368, which gives label column 99, value column 130 and first row
    // 31. On a small screen the corner stops at 0.
    TClampingFrame f;
    f.left = std::max<i32>(0, (ScreenWidth / 2 - kClampingWidth / 2) / 8 * 8);
    f.top = std::max<i32>(0, (ScreenHeight / 2) / 16 * 16 - 160);
    f.right = f.left + kClampingWidth;
    f.bottom = f.top + kClampingHeight;
    f.labelColumn = f.left / 8 + 2;
    f.valueColumn = f.labelColumn + 31;
    f.firstRow = f.top / 16 + 8;
    return f;
}

// Splits the height below the title bar into four equal buttons: 271 - 4 - 32 = 235 pixels give 58
// each, and the 3 left over stay free at the bottom. With the top at 368, button 1 covers 458 to
// 515. An index outside 0..3 is taken to the nearest button.
TClampingRect ClampingArrowRect(const TClampingFrame& f, int k) {
    const i32 top = f.top + 32, span = (f.bottom - 4) - top, h = span / 4;
    const i32 t = top + h * std::clamp(k, 0, 3);
    return {f.right - 4 - kClampingArrow, t, f.right - 4, t + h - 1};
}

// Converts cells to pixels for the click test. Columns count from 1, hence the 8 pixels taken off:
// value column 130 starts at 1032. The area is 80 pixels wide, a little more than the 8 cells
// drawn. Row 6 is the name, which begins at the label column instead.
TClampingRect ClampingValueRect(const TClampingFrame& f, int row) {
    const i32 y = (f.firstRow + row) * 16;
    if (row == 6) return {f.labelColumn * 8 - 8, y, (f.labelColumn + kClampingNameWidth) * 8, y + 15};
    const i32 x = f.valueColumn * 8 - 8;
    return {x, y, x + 79, y + 15};
}

TClampingRect ClampingOkRect(const TClampingFrame& f) { return {f.right - 50, f.top + 6, f.right - 28, f.top + 28}; }
TClampingRect ClampingCloseRect(const TClampingFrame& f) { return {f.right - 28, f.top + 6, f.right - 6, f.top + 28}; }

u8 ClampingDeviceTable(TMachineSetup& setup) {
    // Taken before the entry number is written below, so Esc brings back the former current entry
    // too, along with the flags, start points and switches changed from the probing menu.
    const TMachineSetup copy = setup;
    TClampingRun run{setup, ClampingFrame(), TScreenWindow{}};
    run.entry = ClampingEntryNumber(setup);
    setup.CurrentClampingEntry = u8(run.entry);
    run.Open();
    const u8 result = run.Loop();
    HideMouseCursor();
    CloseScreenWindow(run.window);
    WaitButtonsReleased();
    // Esc alone discards. A click outside the frame ends the table as OK does, and the setup is
    // written.
    if (result == kClampingResultEsc) setup = copy;
    else WriteMachineSetup(setup);
    return result;
}

void ClampingTableAction(TMachineWindow& window, i16) { ClampingDeviceTable(window.setup); }

// ---- Probing menu and its commands ---------------------------------------------

TMenuList ProbingMenuList(const TMachineSetup& setup, i16 mouseX, i16 mouseY) {
    // Static because the list keeps a pointer to these lines after the function has returned. Each
    // call fills the first five again, and the others stay empty.
    static std::array<ShortString<39>, 11> help{};
    for (int k = 0; k < 5; ++k) help[std::size_t(k)] = ClampText(i16(kMsgProbingHelpFirst + k)).substr(0, 39);
    TMenuList list;
    InitMenuList(list);
    list.X = mouseX;
    list.Y = i16(std::max(0, mouseY - 32));
    list.Title = ClampText(kMsgProbingMenuTitle);
    list.PictureName = "_Taster1_B.BMP";
    list.PictureWidth = 221;
    list.PictureHeight = 60;
    list.TextLines = help.data();
    static constexpr i16 kCaptions[6] = {kMsgProbingTeach, kMsgProbeMenuRectangle, kMsgProbeSpecialTitle,
                                         kMsgProbeMenuCircle, kMsgProbeInsideTitle, kMsgProbingZLevel};
    static const char* const kIcons[7] = {"_SpannmPosit", "_REckKantenM", "_RechtSpezMess", "_KrsKantenM",
                                          "_KrsInnKante", "_ZLevelTast", "_TasterAutom"};
    for (int k = 0; k < 6; ++k) {
        list.Captions[std::size_t(k)] = ClampText(kCaptions[k]);
        list.States[std::size_t(k)] = 1;
    }
    // The seventh line is a switch: its caption and state show the present setting, so the list
    // has to be built anew after each change.
    const bool autoOn = setup.AutoProbing == 'J';
    list.Captions[6] = ClampText(autoOn ? kMsgProbingAutoOn : kMsgProbingAutoOff);
    list.States[6] = autoOn ? 49 : 33;
    for (int k = 0; k < 7; ++k) list.Keywords[std::size_t(k)] = kIcons[k];
    return list;
}

// Offers the ways to measure an entry. Machines other than the Zrk type have no probe cycles here
// and go straight to teaching. Only teaching can set tableResult; the cycles leave it as the
// caller passed it.
void ProbingMenu(TMachineSetup& setup, int entry, u8& tableResult) {
    entry = std::clamp(entry, 1, kClampingEntries);
    if (EffectiveMachineType(setup) != kMachineZrk) {
        TeachClampingPosition(setup, entry, tableResult);
        return;
    }
    for (;;) {
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        TMenuList list = ProbingMenuList(setup, mx, my);
        const bool autoOn = setup.AutoProbing == 'J';
        RunMenuList(list);
        switch (list.Result) {
        case 1: TeachClampingPosition(setup, entry, tableResult); return;
        case 2: ProbeCycleForEntry(setup, TProbeCycleKind::Rectangle, entry); return;
        case 3: ProbeCycleForEntry(setup, TProbeCycleKind::RectangleSpecial, entry); return;
        case 4: ProbeCycleForEntry(setup, TProbeCycleKind::CircleOutside, entry); return;
        case 5: ProbeCycleForEntry(setup, TProbeCycleKind::CircleInside, entry); return;
        case 6: ZLevelProbeForEntry(setup, entry); return;
        // The one command that stays in the menu: the next pass rebuilds the list with the new
        // caption. The change is in the setup and is saved or undone with the table.
        case 7: setup.AutoProbing = autoOn ? 'N' : 'J'; continue;
        default: return;
        }
    }
}

// Lets the user jog to the clamping position and stores it in the entry. Returns false, with the
// entry unchanged, on a bad measuring station, a machine error or a cancelled input. A machine
// error also tells the table to close.
bool TeachClampingPosition(TMachineSetup& setup, int entry, u8& tableResult) {
    entry = std::clamp(entry, 1, kClampingEntries);
    TClampingEntry& e = setup.ClampingEntries[entry - 1];
    const u8 type = EffectiveMachineType(setup);
    // The tool length added to the jogged height belongs to the measuring
    // station; a station outside the table would read other setup bytes.
    const bool addsLength = type <= 7;
    if (addsLength && (setup.MeasureStation < 1 || setup.MeasureStation > 99)) {
        ShowError(ClampText(kMsgClampingBadStation));
        return false;
    }
    if (type == kMachineKuhlmann) setup.KuhlStopAtClose = 'N';
    static const TMachineJob kNoJob{};
    CheckProbeInSpindle(kNoJob, setup, false);
    if (type == kMachineKuhlmann) setup.KuhlStopAtClose = 'J';
    if (MachineErrorState != 0) {
        tableResult = kClampingResultEsc;
        return false;
    }
    f32 x = e.X, y = e.Y, z = 0.0f, a = 0.0f;
    // Cleared first so that a value above the next test comes from this input, and cleared again
    // after a cancel so that it does not reach later code.
    CamError = 0;
    MachinePositionInput(ClampText(kMsgClampingTeachCaption), "", 23, kJogModeProbe, x, y, z, a, setup, nullptr, 0, false);
    if (CamError != 0) {
        CamError = 0;
        return false;
    }
    // A height of 0 means none was taken: Z then keeps its old value while X and Y are still
    // stored. With a height of 42.5 and a station length of 30, Z becomes 72.5.
    if (z > 0.0f) {
        if (addsLength) e.Z = z + setup.Stations[setup.MeasureStation - 1].Length;
        else if (type == kMachineGravograph || type == kMachineRoland3D) e.Z = z;
    }
    e.X = x;
    e.Y = y;
    return true;
}

// A start point counts as unset when both coordinates are exactly 0; 0 / 25 is a set point. The
// two rectangle cycles share one array, of which the special one uses the first three points.
bool CycleHasUnsetStart(const TMachineSetup& s, TProbeCycleKind kind) {
    auto unset = [](f32 x, f32 y) { return x == 0.0f && y == 0.0f; };
    switch (kind) {
    case TProbeCycleKind::Rectangle:
        for (int k = 0; k < 4; ++k)
            if (unset(s.RectStart[k].X, s.RectStart[k].Y)) return true;
        return false;
    case TProbeCycleKind::RectangleSpecial:
        for (int k = 0; k < 3; ++k)
            if (unset(s.RectStart[k].X, s.RectStart[k].Y)) return true;
        return false;
    case TProbeCycleKind::CircleOutside:
        for (int k = 0; k < 3; ++k)
            if (unset(s.CircleStart[k].X, s.CircleStart[k].Y)) return true;
        return false;
    case TProbeCycleKind::CircleInside: return unset(s.InnerStart.X, s.InnerStart.Y);
    }
    return false;
}

// Gives all start points of the cycle the same position, including those already set. The counts
// must match CycleHasUnsetStart, or a point left out would bring the question up again. The
// special rectangle leaves the fourth point alone.
void SetCycleStarts(TMachineSetup& s, TProbeCycleKind kind, f32 x, f32 y) {
    switch (kind) {
    case TProbeCycleKind::Rectangle:
    case TProbeCycleKind::RectangleSpecial:
        for (int k = 0; k < (kind == TProbeCycleKind::Rectangle ? 4 : 3); ++k) {
            s.RectStart[k].X = x;
            s.RectStart[k].Y = y;
        }
        break;
    case TProbeCycleKind::CircleOutside:
        for (int k = 0; k < 3; ++k) {
            s.CircleStart[k].X = x;
            s.CircleStart[k].Y = y;
        }
        break;
    case TProbeCycleKind::CircleInside:
        s.InnerStart.X = x;
        s.InnerStart.Y = y;
        break;
    }
}

void ProbeCycleForEntry(TMachineSetup& setup, TProbeCycleKind kind, int entry) {
    entry = std::clamp(entry, 1, kClampingEntries);
    TClampingEntry& e = setup.ClampingEntries[entry - 1];
    if (CycleHasUnsetStart(setup, kind)) {
        const std::string q = ClampText(kMsgUnsetStartFirst) + "\r\n" + ClampText(kMsgUnsetStartFirst + 1) + "\r\n" +
                              ClampText(kMsgUnsetStartFirst + 2);
        // Yes starts the cycle from the entry's own position; no leaves the start points as they
        // are, and the cycle runs all the same.
        if (AskQuestion(q)) SetCycleStarts(setup, kind, e.X, e.Y);
    }
    // Both begin as not measured and are tested one by one, so a cycle that finds only one axis
    // changes only that one.
    f32 cx = NotMeasured, cy = NotMeasured;
    RunCycleKind(setup, kind, cx, cy);
    if (IsMeasured(cx)) e.X = cx;
    if (IsMeasured(cy)) e.Y = cy;
}

void ZLevelProbeForEntry(TMachineSetup& setup, int entry) {
    entry = std::clamp(entry, 1, kClampingEntries);
    TClampingEntry& e = setup.ClampingEntries[entry - 1];
    // The dialog starts at the height the surface lies at for the tool in
    // the spindle (the entry's Z less its length), 0 when that is not above 0.
    const f32 start = std::max(0.0f, e.Z - CurrentToolLength(setup));
    f32 z = 0.0f;
    // The maximum turns a NaN into 0 but lets infinity through, which is caught here. With Z 72.5
    // and a tool of 30 the search starts at 42.5; with Z 20 it starts at 0.
    ZLevelProbe(setup, z, e.X, e.Y, std::isfinite(start) ? start : 0.0f);
    if (z > 0.0f) e.Z = z;
}

// Asks for the start point and probe length, then probes downwards once. zOut stays 0 on every way
// out without a contact, which the caller reads as "keep the old Z". Without the Zrk machine or
// with automatic probing off, it only shows the instructions for measuring by hand.
void ZLevelProbe(TMachineSetup& setup, f32& zOut, f32 startX, f32 startY, f32 startHeight) {
    zOut = 0.0f;
    if (EffectiveMachineType(setup) != kMachineZrk || setup.AutoProbing != 'J') {
        ShowInfo(ClampText(kMsgZLevelManualHead) + "\r\n" + ClampText(kMsgZLevelManualFirst) + "\r\n" +
                 ClampText(kMsgZLevelManualFirst + 1) + "\r\n" + ClampText(kMsgZLevelManualFirst + 2));
        WaitButtonsReleased();
        return;
    }
    TProbeLimits limits = ReadProbeLimits();
    for (;;) {
        std::array<TParamField, kParamOutputRecord> fields{};
        SetParamField(fields[0], ClampText(kMsgProbeLabelFirst), startX, 'R', -9999.999f, 9999.999f, 8, 3);
        SetParamField(fields[1], ClampText(kMsgProbeLabelFirst + 1), startY, 'R', -9999.999f, 9999.999f, 8, 3);
        SetParamField(fields[2], ClampText(kMsgProbeLabelFirst + 2), startHeight, 'R', -9999.999f, 9999.999f, 8, 3);
        SetParamField(fields[3], ClampText(kMsgZLevelProbeLength), limits.FollowValue, 'R', 0.0f, 999.0f, 8, 3);
        const u8 r = ParamDialogEx(ClampText(kMsgZLevelTitle), fields, 4, "_Taster1_B.BMP", 221, 60, 1);
        if (r == 3) break;
        // A value outside its range is ignored and the former one stays. The values are taken over
        // before the button is looked at, so they are still there when the dialog returns from the
        // input test.
        auto finite = [](f32 v, f32 lo, f32 hi) { return std::isfinite(v) && v >= lo && v <= hi; };
        if (finite(fields[0].Value, -9999.999f, 9999.999f)) startX = fields[0].Value;
        if (finite(fields[1].Value, -9999.999f, 9999.999f)) startY = fields[1].Value;
        if (finite(fields[2].Value, -9999.999f, 9999.999f)) startHeight = fields[2].Value;
        if (finite(fields[3].Value, 0.0f, 999.0f)) limits.FollowValue = fields[3].Value;
        if (r == 9) {
            ZrkInputTest(setup);
            continue;
        }
        WriteProbeLimits(limits);
        WriteMachineSetup(setup);
        f32 x = startX, y = startY, depth = startHeight;
        // Only a real contact counts: a run that passed its travel, lost
        // the controller or was cancelled hands back its start point.
        if (ZrkProbingRun(1, 0, setup, startX, startY, startHeight, 0.0f, 999.0f, x, y, depth) && depth > 0.0f)
            zOut = depth + limits.FollowValue;
        else {
            // A run ended by escape is no failure, so its error code is cleared and does not
            // linger after the dialog.
            if (ZrkLastProbeOutcome() == TZrkProbeOutcome::Escaped) CamError = 0;
            // A search that reached the end of its path touched nothing: said
            // as the probe's own error, not only in the prompt strip.
            if (ZrkLastProbeOutcome() == TZrkProbeOutcome::LimitPassed && MachineErrorState == 0)
                MachineErrorState = kMachineErrorProbe;
            ReportMachineError();
        }
        break;
    }
    WaitButtonsReleased();
}

}  // namespace quor
