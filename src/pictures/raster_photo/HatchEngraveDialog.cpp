/*
 * Runs the settings menu of the hatch engraving and draws the information panel beside it.
 * HatchEngraveDialog works on a copy of the stored raster-photo settings: each pass draws the
 * panel, builds the menu from the copy, runs it and hands the chosen entry to the handler for the
 * variant. The builder and the handlers agree on entry numbers only by position, so a new or moved
 * entry must be changed in both. The copy is stored on OK alone, and HatchEngraveRun later loads
 * its settings from that store. Panel, PanelOpen and Shown are shared by the panel's open and
 * close functions.
 */
#include "pictures/raster_photo/HatchEngraveDialog.h"

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "relief/ReliefGrid.h"
#include "shell/HelpWindow.h"
#include "toolpath/ToolDialog.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kHatchCommand = 1790, kHatchClampCommand = 1791;
constexpr i16 kHelpPictureWidth = 86, kHelpPictureHeight = 113;
constexpr i16 kHatchPanelWidth = 280, kPanelRows = 13;
constexpr i32 kPanelFill = 0xDCDCDC;  // RGB 220, 220, 220

// What the dialog edits and shows.
struct THatchDialogState {
    TRasterPhotoParams p{};
    TToolRecord tool{};
    TReliefHeader header{};
    // Height range of the working relief, read once per dialog; the panel derives line spacing and
    // level count from it.
    f32 depthRange = 0;
};
THatchDialogState* Shown = nullptr;  // the dialog's state while its panel can be drawn
TScreenWindow Panel;
// Set by HatchInfoPanel and cleared by CloseHatchInfoPanel, so closing twice or without an open
// panel does nothing.
bool PanelOpen = false;

std::string Msg(i16 n, i16 length) { return MessageText(n, i16(-length)); }
std::string HatchYesNo(bool yes) { return MessageText(i16(yes ? kMsgYes : kMsgNo), -10); }

void Entry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state) {
    SetRasterMenuEntry(list, n, caption, keyword, state);
}

f32 Step(const std::string& caption, f32 value, f32 minimum, f32 maximum, f32 step) {
    return StepRasterValue(caption, value, minimum, maximum, step);
}

// The stored value is a fraction while the stepper works in percent: 0.05 is offered as 5, and a
// chosen 6 comes back as 0.06. The limits are given in percent too.
f32 StepPercent(const std::string& caption, f32 fraction, f32 minimum, f32 maximum) {
    return Step(caption, fraction * 100.0f, minimum, maximum, 1.0f) / 100.0f;
}

void ShowHelp(i16 command) {
    CurrentCommand = command;
    ShowHelpNumber(command);
}

// Acts on a chosen entry of variant 0; true when the menu ends (OK).
bool ActVariantZero(THatchDialogState& s, i16 entry) {
    TRasterPhotoParams& p = s.p;
    switch (entry) {
        case 1: {
            i16 slot = p.ToolSlot;
            if (EditToolTable(slot, 199, 0)) p.ToolSlot = slot;
            // The tool is read again even when the table was left without a choice, so the panel's
            // spacing follows the slot now set. The result of CheckHatchTool does not undo the
            // choice; HatchEngraveRun checks again and stops there if it fails.
            if (p.ToolSlot >= 0 && p.ToolSlot <= 199) {
                HatchToolFor(s.tool, p.ToolSlot);
                CheckHatchTool(s.tool);
            }
            return false;
        }
        case 2: p.WidthPercent = Step(Msg(kMsgHatchWidthPercent, 19), p.WidthPercent, 10, 500, 10); return false;
        case 3: p.LineAngle = Step(Msg(kMsgHatchLineAngle, 29), p.LineAngle, -90, 90, 5); return false;
        case 4: {
            const i16 m = HatchMethodMenu(0, kHatchMethodMenuDown);
            // Closing the method menu gives -1, which must not reach the settings because the
            // method serves as an index into the method table.
            if (m >= 0) p.HatchMethod = m;
            return false;
        }
        case 5: p.ZStep = Step(Msg(kMsgHatchZStepCaption, 19), p.ZStep, 0.1f, 10.0f, 0.2f); return false;
        case 6:
            p.Gradation = Step(Msg(kMsgHatchGradation, 16) + " " + Msg(kMsgHalfRangeStepper, 39), p.Gradation, -0.5f, 0.5f,
                               0.05f);
            return false;
        case 7: p.InvertPicture ^= 1; return false;
        case 8: ShowHelp(kHatchCommand); return false;
        default: return entry == 9;
    }
}

// Acts on a chosen entry of variants 1 and 2; true when the menu ends (OK).
bool ActClampVariant(THatchDialogState& s, i16 variant, i16 entry) {
    TRasterPhotoParams& p = s.p;
    // Variant 1 has the extra feed entry at 6, which moves help to 7 and OK to 8; otherwise help
    // is 6 and OK is 7. Help is tested before the switch because its number depends on the
    // variant.
    const i16 help = variant == 1 ? 7 : 6;
    if (entry == help) {
        ShowHelp(kHatchClampCommand);
        return false;
    }
    switch (entry) {
        case 1: p.WidthPercent = Step(Msg(kMsgHatchWidthPercent, 19), p.WidthPercent, 10, 500, 10); return false;
        case 2: p.LineAngle = Step(Msg(kMsgHatchLineAngle, 29), p.LineAngle, -90, 90, 5); return false;
        case 3: p.LowerCutoff = StepPercent(Msg(kMsgHatchLowerCutoff, 29), p.LowerCutoff, 0, 20); return false;
        case 4: p.UpperCutoff = StepPercent(Msg(kMsgHatchUpperCutoff, 29), p.UpperCutoff, 80, 100); return false;
        case 5: p.InvertPicture ^= 1; return false;
        case 6:
            // Variant 2 does not get here with entry 6, as that is its help entry and was handled
            // above.
            if (variant == 1) p.HatchFeed = Step(Msg(kMsgHatchFeed, 20), p.HatchFeed, 0.1f, 10.0f, 0.2f);
            return false;
        default: return entry == help + 1;
    }
}

// The label starts 8 pixels from the left edge and the value is right-aligned to end at 272, which
// leaves the same 8 pixels in a panel 280 wide.
void PanelRow(i32 y, const std::string& label, const std::string& value) {
    TextOutSmall(Panel.left + 8, y, label);
    TextOutSmall(Panel.left + 272 - TextWidthSmall(value), y, value);
}

}  // namespace

// Entries count from 1 and the arrays from 0, so n must be at least 1.
void SetRasterMenuEntry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state) {
    list.Captions[std::size_t(n - 1)] = caption;
    list.Keywords[std::size_t(n - 1)] = keyword;
    list.States[std::size_t(n - 1)] = state;
}

f32 StepRasterValue(const std::string& caption, f32 value, f32 minimum, f32 maximum, f32 step) {
    f32 v = value;
    u8 result = 0;
    StepperDialog(caption, 0, v, minimum, maximum, step, result);
    // Result 3 discards whatever the stepper left in v and keeps the old value.
    return result != 3 ? v : value;
}

void BuildHatchEngraveMenu(TMenuList& list, i16 variant, const TRasterPhotoParams& p, const std::string& picture) {
    InitMenuList(list);
    list.X = 0;
    list.Y = kHatchMenuDown;
    list.Title = Msg(kMsgHatchEngraveTitle, 19);
    // An absent or too short picture file leaves the menu without a picture; the entries work the
    // same.
    if (FileSizeOf(picture) >= 50) SetMenuListPicture(picture, kHelpPictureWidth, kHelpPictureHeight, list);
    const std::string width = Msg(kMsgHatchWidthPercent, 39) + " [10..500%]:  " + FormatReal(0, 3, p.WidthPercent);
    const std::string angle = Msg(kMsgHatchLineAngle, 39) + " [-90..+90\xB0]:  " + FormatReal(0, 2, p.LineAngle);
    if (variant == 0) {
        Entry(list, 1, Msg(kMsgHatchEngraveTool, 39) + ":  " + PadLeft(std::to_string(p.ToolSlot), 3), "Werkzeug", 1);
        Entry(list, 2, width, "_FORMABSTX", 1);
        Entry(list, 3, angle, "DreheWagger", 1);
        Entry(list, 4, Msg(kMsgHatchMethod, 39) + ":  " + Msg(i16(HatchMethodInfo(p.HatchMethod).caption), 39),
              "_KREUZSCHRAFFUR", 1);
        Entry(list, 5, Msg(kMsgHatchZStep, 39) + ":  " + FormatReal(0, 3, p.ZStep), "RelLLevel", 1);
        Entry(list, 6,
              Msg(kMsgHatchGradation, 39) + " " + Msg(kMsgHalfRangeList, 39) + ":  " + FormatReal(0, 2, p.Gradation),
              "RelDZGraf", 1);
        Entry(list, 7, Msg(kMsgHatchInvert, 39) + ":  " + HatchYesNo(p.InvertPicture != 0), "_GRAFINVERS", 1);
        Entry(list, 8, Msg(kMsgHatchHelp, 39), "HILFE_W", 2);
        Entry(list, 9, Msg(kMsgHatchOk, 39), "OK", 33);
        return;
    }
    Entry(list, 1, width, "_FORMABSTX", 1);
    Entry(list, 2, angle, "DreheWagger", 1);
    Entry(list, 3, Msg(kMsgHatchLowerCutoff, 39) + " [0..20%]: " + FormatReal(0, 1, p.LowerCutoff * 100.0f),
          "RelDZGraf", 1);
    Entry(list, 4, Msg(kMsgHatchUpperCutoff, 39) + " [80..100%]: " + FormatReal(0, 1, p.UpperCutoff * 100.0f),
          "RelDZGraf", 1);
    Entry(list, 5, Msg(kMsgHatchInvert, 39) + ":  " + HatchYesNo(p.InvertPicture == 0), "_GRAFINVERS", 1);
    // The running number closes the gap when the feed entry is left out: feed 6, help 7, OK 8 for
    // variant 1, but help 6, OK 7 for variant 2. ActClampVariant relies on this numbering.
    int n = 6;
    if (variant == 1) Entry(list, n++, Msg(kMsgHatchFeed, 39) + ":  " + FormatReal(0, 1, p.HatchFeed), "_FSVORSCHUB", 1);
    Entry(list, n++, Msg(kMsgHatchHelp, 39), "HILFE_W", 2);
    Entry(list, n, Msg(kMsgHatchOk, 39), "OK", 33);
}

void BuildHatchMethodMenu(TMenuList& list, i16 x, i16 y) {
    InitMenuList(list);
    list.X = x;
    list.Y = y;
    // Table index k becomes entry k + 1; HatchMethodMenu takes the 1 off again, so entry 3 gives
    // method 2.
    for (int k = 0; k < 10; ++k) {
        const THatchMethodInfo& m = kHatchMethods[k];
        Entry(list, k + 1, Msg(i16(m.caption), 39), m.keyword, 129);
    }
}

i16 HatchMethodMenu(i16 x, i16 y) {
    TMenuList list;
    BuildHatchMethodMenu(list, x, y);
    RunMenuListEx(list, 22, 1, 0, 4);
    // A menu closed without a choice has result 0 and returns -1.
    return i16(list.Result - 1);
}

void HatchInfoPanel() {
    if (Shown == nullptr) return;
    const THatchDialogState& s = *Shown;
    Panel = TScreenWindow{};
    Panel.left = i16(ScreenWidth - kHatchPanelWidth);
    Panel.right = ScreenWidth;
    Panel.top = 0;
    Panel.rows = kPanelRows;
    // Rows are 16 pixels high and the bottom is inclusive: 13 rows give 13 * 16 - 1 = 207.
    Panel.bottom = i16(kPanelRows * 16 - 1);
    OpenScreenWindow(Panel);
    PanelOpen = true;
    DrawStyledButton(Panel.left, Panel.top, Panel.right, 4, Msg(kMsgHatchEngraveTitle, 39), Panel.bottom);
    GdiFillRect(Panel.left + 4, Panel.top + 32, Panel.right - 4, Panel.bottom - 4, kPanelFill);
    SetBkOpaque(false);
    SetDrawColor(0);
    // Extent is the grid count times the grid step, so 400 columns at 0.1 mm show as 40 mm.
    const f32 x = f32(s.header.columns) * s.header.dx, y = f32(s.header.rows) * s.header.dy;
    // Computed from the edited copy, so a new width percentage or tool shows before anything is
    // stored. The line count below uses the same spacing.
    const f32 spacing = HatchLineSpacing(s.tool, s.p.WidthPercent, s.depthRange);
    const i32 top = Panel.top;
    PanelRow(top + 32, Msg(kMsgHatchSize, 30) + " X [mm]:", FormatReal(0, 3, x));
    PanelRow(top + 48, Msg(kMsgHatchSize, 30) + " Y [mm]:", FormatReal(0, 3, y));
    PanelRow(top + 64, Msg(kMsgHatchDepth, 39), FormatReal(0, 3, s.depthRange));
    PanelRow(top + 80, Msg(kMsgHatchLineSpacing, 30) + " [mm]:", FormatReal(0, 3, spacing));
    PanelRow(top + 96, Msg(kMsgHatchLineCount, 39),
             std::to_string(HatchLineCount(x, y, s.p.LineAngle, spacing, s.p.HatchMethod)));
    PanelRow(top + 112, Msg(kMsgHatchLevels, 30) + ":", std::to_string(HatchLevelCount(s.depthRange, s.p.ZStep)));
    SetDrawColor(1);
    TextOutSmall(Panel.left + 8, top + 160, Msg(kMsgHatchPanelNote, 39));
    SetDrawColor(0);
}

void CloseHatchInfoPanel() {
    if (!PanelOpen) return;
    CloseScreenWindow(Panel);
    PanelOpen = false;
}

void HatchEngraveDialog(i16 variant, u8& result) {
    HideMouseCursor();
    CursorMode = 4;
    result = kHatchDialogOpen;
    THatchDialogState s;
    LoadRasterPhotoParams(s.p);
    if (variant == 0) {
        // A stored slot beyond the table's last, 199, falls back to slot 0 before the tool is
        // read.
        if (s.p.ToolSlot > 199) s.p.ToolSlot = 0;
        HatchToolFor(s.tool, s.p.ToolSlot);
    } else {
        // These variants offer no entry for tool, depth step or method, so the values are set
        // here. They belong to the copy and are stored with it on OK, replacing the stored slot
        // and depth step, and for variant 1 the method as well.
        s.p.ToolSlot = kHatchToolSlot;
        s.p.ZStep = 10.0f;
        s.tool = BuiltInHatchTool();
        // HatchEngraveRun sets the same value for variant 2, which keeps the panel's tool in step
        // with the run's in this field.
        if (variant == 2) s.tool.FWi = 10.0f;
        if (variant == 1) s.p.HatchMethod = 2;
    }
    ReadWorkReliefHeader(s.header);
    s.depthRange = ReliefHeightRange(s.header);
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kHatchHelpPicture, picture);
    // Points at a local of this function, so it has to be cleared before returning; HatchInfoPanel
    // draws nothing while it is null.
    Shown = &s;
    // Every result but the close (0) and OK shows the menu again.
    for (;;) {
        // Drawn anew on each pass so that the figures follow the last change, and closed again
        // before the entry opens its own stepper or menu.
        HatchInfoPanel();
        TMenuList list;
        BuildHatchEngraveMenu(list, variant, s.p, picture);
        RunMenuListEx(list, 21, -1, 0, 2);
        CloseHatchInfoPanel();
        const i16 chosen = list.Result;
        if (chosen == 0) {
            // Leaving here drops the changes made to the copy, since nothing has been stored yet.
            result = kHatchDialogCancelled;
            break;
        }
        const bool ok = variant == 0 ? ActVariantZero(s, chosen) : ActClampVariant(s, variant, chosen);
        if (ok) {
            StoreRasterPhotoParams(s.p);
            result = kHatchDialogConfirmed;
            break;
        }
    }
    Shown = nullptr;
    // The help picture was extracted only for this dialog and is removed after OK and close alike.
    EraseIfExists(picture);
}

}  // namespace quor
