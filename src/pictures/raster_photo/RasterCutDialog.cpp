/*
 * Runs the two menu dialogs that let the user set the values of a raster or dither cut, then
 * stores them and starts the cut. RasterCutCommand checks the working relief, loads the record,
 * copies it into a RasterDialogState and hands that state to one of the dialogs. A dialog loops:
 * it draws the information window and a freshly built menu, waits for a choice, lets a stepper
 * change one value and derives the dependent values again. The state is the sole carrier between
 * the steps, so a cancel simply drops it. Tip width, raster step and density depend on one
 * another, and the coupling functions must run after a change to bring them back into agreement.
 */
#include "pictures/raster_photo/RasterCutDialog.h"

#include <cmath>
#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "pictures/raster_photo/RasterCut.h"
#include "relief/ReliefGrid.h"
#include "shell/HelpWindow.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kRasterPictureWidth = 86, kRasterPictureHeight = 113, kDitherPictureHeight = 121;
constexpr i16 kRasterInfoWidth = 280, kRasterInfoRows = 13;
constexpr i32 kRasterInfoFill = 0xDCDCDC;
constexpr f64 kRasterDegree = 3.14159265358979323846 / 180.0;

std::string RcMsg(i16 n, i16 length) { return MessageText(n, i16(-length)); }

// Entries count from 1, like the case labels in the dialogs, while the list's arrays count from 0.
// Moving an entry means changing its number here and its case there together.
void RcEntry(TMenuList& list, int n, const std::string& caption, const char* keyword, i16 state) {
    list.Captions[std::size_t(n - 1)] = caption;
    list.Keywords[std::size_t(n - 1)] = keyword;
    list.States[std::size_t(n - 1)] = state;
}

// A stepper on a value: changed only when left with OK.
void RcStep(const std::string& caption, f32& value, f32 minimum, f32 maximum, f32 step) {
    f32 v = value;
    u8 result = 0;
    StepperDialog(caption, 0, v, minimum, maximum, step, result);
    // Result 3 alone discards the copy. Another result, the initial 0 included, stores it.
    if (result != 3) value = v;
}

// CurrentCommand is not put back afterwards and keeps the number of the dialog whose help was
// shown.
void RcHelp(i16 command) {
    CurrentCommand = command;
    ShowHelpNumber(command);
}

// A method without an entry or without a text gives an empty name, and the menu caption then ends
// after its label.
std::string RcMethodName(i16 method) {
    const TRasterMethodInfo* m = RasterMethodInfo(method);
    if (m == nullptr || m->nameText == 0) return std::string();
    return RcMsg(i16(m->nameText), m->nameLength) + m->nameSuffix;
}

// Extent is the grid count times the grid step: 400 columns at dx 0.25 give 100 mm. The header
// starts zeroed, so fields that are not filled in count as size 0.
void RcPictureSize(RasterDialogState& s) {
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    s.pictureWidth = f32(h.columns) * h.dx;
    s.pictureHeight = f32(h.rows) * h.dy;
}

void RcMenuPlace(TMenuList& list, i16 title, const std::string& picture, i16 pictureHeight) {
    InitMenuList(list);
    list.X = ViewRight;
    list.Y = i16(ViewTop + kRasterMenuDown);
    list.Title = RcMsg(title, 39);
    // A picture file below 50 bytes is not attached, so a failed extraction costs the menu its
    // picture but does not stop the dialog.
    if (FileSizeOf(picture) >= 50) SetMenuListPicture(picture, kRasterPictureWidth, pictureHeight, list);
}

// Both dialogs use this one work file: extracted before the loop, used by each menu built in it
// and erased after it.
std::string RcPicture() { return WorkDir + "_BildDat1.gif"; }

// Runs the menu once; the chosen entry, 0 for the cancel (the close
// button or the right button), below 0 when the menu is shown again. Esc
// does not leave the dialog: the list ends on it as on the right button but
// sets CamError, which tells the two apart.
i16 RcRunMenu(TMenuList& list) {
    // CamError is cleared for the duration of the menu so that a 1 found afterwards must come from
    // this run and not from an earlier Esc. The earlier value is put back before returning, which
    // also keeps the menu's own Esc from reaching later code as an abort.
    const i32 pending = CamError;
    CamError = 0;
    RunMenuListEx(list, 21, -1, 0, 2);
    const bool esc = list.Result == 0 && CamError == 1;
    CamError = pending;
    // -2 matches neither the cancel test, the OK test nor a case in the dialogs, so their loop
    // goes round and shows the menu again.
    return esc ? i16(-2) : list.Result;
}

}  // namespace

// This list and the one in RasterStateToParams must name the same fields. A field missing here
// would start at its default in the dialog, and one missing there would lose the user's change.
void RasterStateFromParams(const TRasterPhotoParams& p, RasterDialogState& s) {
    s.TipWidth = p.TipWidth;
    s.FlankAngle = p.FlankAngle;
    s.ToolOffset = p.ToolOffset;
    s.MaxDepth = p.MaxDepth;
    s.RasterDensity = p.RasterDensity;
    s.RasterMethod = p.RasterMethod;
    s.DepthCorrection = p.DepthCorrection;
    s.DitherScatter = p.DitherScatter;
    s.DitherDensity = p.DitherDensity;
    s.DitherBrightness = p.DitherBrightness;
    s.Gradation = p.Gradation;
    s.InvertPicture = p.InvertPicture;
}

void RasterStateToParams(const RasterDialogState& s, TRasterPhotoParams& p) {
    p.TipWidth = s.TipWidth;
    p.FlankAngle = s.FlankAngle;
    p.ToolOffset = s.ToolOffset;
    p.MaxDepth = s.MaxDepth;
    p.RasterDensity = s.RasterDensity;
    p.RasterMethod = s.RasterMethod;
    p.DepthCorrection = s.DepthCorrection;
    p.DitherScatter = s.DitherScatter;
    p.DitherDensity = s.DitherDensity;
    p.DitherBrightness = s.DitherBrightness;
    p.Gradation = s.Gradation;
    p.InvertPicture = s.InvertPicture;
}

// With density 4 and a tip of 0.1 mm the step is 2 * 2 * 0.1 = 0.4 mm. For a fixed density the
// step grows in proportion to the tip.
f32 RasterStepOf(const RasterDialogState& s) { return f32(2.0 * std::sqrt(f64(s.RasterDensity)) * s.TipWidth); }

f32 RasterDepthOf(const RasterDialogState& s, f32 step) {
    return f32((f64(step) - s.TipWidth) / SafeTan(f64(s.FlankAngle) * kRasterDegree));
}

f32 DitherCutWidthOf(const RasterDialogState& s) {
    const f64 a = f64(s.FlankAngle) * kRasterDegree;
    // Depth over cosine is the length of the flank, and its sine part is the sideways reach on one
    // side. Tip 0.1, depth 1 and 45 degrees give 0.1 + 2 * 1 = 2.1 mm. The angle must stay below
    // 90 degrees, where the cosine reaches 0; the stepper ends at 85.
    return f32(f64(s.TipWidth) + 2.0 * (f64(s.MaxDepth) / std::cos(a) * std::sin(a)));
}

namespace {
// The inverse of RasterStepOf: step 0.4 and tip 0.1 give q = 2 and density 4. The tip must not be
// 0.
f32 RcDensityFor(f32 step, f32 tip) {
    const f64 q = f64(step) / tip / 2.0;
    return f32(q * q);
}
}  // namespace

void CoupleTipWidth(RasterDialogState& s, f32& step) {
    s.RasterDensity = RcDensityFor(step, s.TipWidth);
    if (s.RasterDensity > kRasterDensityCap) {
        step = f32(2.0 * std::sqrt(f64(kRasterDensityCap)) * s.TipWidth);
        s.RasterDensity = RcDensityFor(step, s.TipWidth);
    }
    // Deriving the step from the stored density keeps the displayed step equal to what
    // RasterStepOf gives when the dialog is opened again.
    step = RasterStepOf(s);
}

// The counterpart of CoupleTipWidth: here the step is the fresh input, so the tip yields at the
// cap. Step 5 with tip 0.01 raises the tip to 2.5 / 176.07, about 0.0142 mm. Even the stepper's
// largest step, 50, needs a tip of only about 0.142, which lies within the tip stepper's range.
void CoupleRasterStep(RasterDialogState& s, f32& step) {
    s.RasterDensity = RcDensityFor(step, s.TipWidth);
    if (s.RasterDensity > kRasterDensityCap) {
        s.TipWidth = f32(f64(step) / 2.0 / std::sqrt(f64(kRasterDensityCap)));
        s.RasterDensity = RcDensityFor(step, s.TipWidth);
    }
    step = RasterStepOf(s);
}

// Four tip widths correspond to density 4, so this is a lower bound on the density. Tip 0.1 with
// step 0.25 becomes step 0.4. The loops do not apply the bound, so a smaller step can stand in the
// menu until the dialog is left.
void CloseRasterStep(RasterDialogState& s, f32& step) {
    if (4.0f * s.TipWidth > step) step = 4.0f * s.TipWidth;
    s.RasterDensity = RcDensityFor(step, s.TipWidth);
}

i64 RasterInfoCount(f32 size, f32 pitch) {
    const f64 n = f64(size) / f64(pitch);
    // The test written as !(pitch > 0) also catches a pitch that is not a number. The upper bound
    // keeps the conversion to i64 defined.
    if (!(pitch > 0) || !std::isfinite(n) || n < 0 || n > 1e15) return 0;
    // The fraction is cut off, not rounded: size 100 with pitch 0.4 gives 249, because 0.4 as f32
    // lies slightly above 0.4.
    return i64(n);
}

// ---- Information window ----------------------------------------------------------

void RasterInfoWindow(i16 title, RasterDialogState& s) {
    // A window still open must be closed before s.info is overwritten, since CloseScreenWindow
    // needs the record it was opened with.
    CloseRasterInfoWindow(s);
    s.info = TScreenWindow{};
    s.info.left = i16(ScreenWidth - kRasterInfoWidth);
    s.info.right = ScreenWidth;
    s.info.top = 0;
    s.info.rows = kRasterInfoRows;
    // 13 rows of 16 pixels put the bottom edge at 207, just enough for the last help line, which
    // starts at 192.
    s.info.bottom = i16(kRasterInfoRows * 16 - 1);
    OpenScreenWindow(s.info);
    s.infoOpen = true;
    DrawPlainButton(s.info.left, s.info.top, s.info.right, RcMsg(title, 39), s.info.bottom);
}

void CloseRasterInfoWindow(RasterDialogState& s) {
    // The flag makes a second close harmless; the dialogs and the command rely on this and close
    // without asking.
    if (!s.infoOpen) return;
    CloseScreenWindow(s.info);
    s.infoOpen = false;
}

void DrawRasterInfo(i16 line1, i16 line2, i16 line3, bool countLine, i16 line4, f32 pitch, f32 depth,
                    const RasterDialogState& s) {
    if (!s.infoOpen) return;
    const i32 left = s.info.left, top = s.info.top;
    // The fill starts 32 pixels down so that the title strip drawn by RasterInfoWindow survives.
    GdiFillRect(left + 4, top + 32, s.info.right - 4, s.info.bottom - 4, kRasterInfoFill);
    SetBkOpaque(false);
    SetDrawColor(0);
    auto row = [&](i32 y, const std::string& label, const std::string& value) {
        TextOutSmall(left + 8, top + y, label);
        // Values end at a common right edge 272 pixels in, 8 short of the window's width, so their
        // digits line up.
        TextOutSmall(left + 272 - TextWidthSmall(value), top + y, value);
    };
    // The pitch is the raster step for the raster cut and the cut width for the dither cut, so the
    // two counts mean cells in one and cut widths side by side in the other.
    const i64 nx = RasterInfoCount(s.pictureWidth, pitch), ny = RasterInfoCount(s.pictureHeight, pitch);
    row(32, RcMsg(kMsgRasterSize, 16) + " X [mm]:", FormatReal(8, 3, s.pictureWidth));
    row(48, RcMsg(kMsgRasterSize, 16) + " Y [mm]:", FormatReal(8, 3, s.pictureHeight));
    row(64, RcMsg(kMsgRasterDepth, 39), FormatReal(8, 3, depth));
    row(80, RcMsg(kMsgRasterColumns, 20) + " X:", std::to_string(nx));
    row(96, RcMsg(kMsgRasterRows, 20) + " Y:", std::to_string(ny));
    if (countLine) row(112, RcMsg(kMsgRasterCells, 29), std::to_string(nx * ny));
    // A number of 0 leaves its line blank without moving the others up.
    const i16 lines[4] = {line1, line2, line3, line4};
    for (int k = 0; k < 4; ++k)
        if (lines[k] > 0) TextOutSmall(left + 8, top + 144 + 16 * k, RcMsg(lines[k], 39));
}

// ---- Raster cut ----------------------------------------------------------------------

void BuildRasterCutMenu(TMenuList& list, const RasterDialogState& s, f32 step, const std::string& picture) {
    RcMenuPlace(list, kMsgRasterCutTitle, picture, kRasterPictureHeight);
    RcEntry(list, 1, RcMsg(kMsgRasterTipWidth, 29) + FormatReal(0, 3, s.TipWidth), "_SPEZSPITZVERS", 1);
    RcEntry(list, 2, RcMsg(kMsgRasterFlankAngle, 29) + FormatReal(0, 3, s.FlankAngle), "WERKZFWI", 1);
    RcEntry(list, 3, RcMsg(kMsgRasterOffset, 29) + " [mm]:" + FormatReal(0, 3, s.ToolOffset), "WERKZOFF", 1);
    RcEntry(list, 4, RcMsg(kMsgRasterMethod, 16) + ":" + RcMethodName(s.RasterMethod), "_RASTVERFAHREN", 1);
    RcEntry(list, 5, RcMsg(kMsgRasterStep, 29) + FormatReal(0, 3, step), "_BOHRMATRIX", 1);
    RcEntry(list, 6, RcMsg(kMsgRasterDepthCorrection, 29) + ":" + FormatReal(0, 3, s.DepthCorrection),
            "RelRechtIntp", 1);
    RcEntry(list, 7, RcMsg(kMsgRasterHelp, 29), "HILFE_W", 2);
    RcEntry(list, 8, RcMsg(kMsgRasterOk, 20), "OK", 33);
}

// Edits s in place. The step and depth are locals, because the record holds the density and not
// the step; they are derived again whenever a value they depend on changes.
void RasterCutDialog(RasterDialogState& s) {
    HideMouseCursor();
    CursorMode = 4;
    // Both dialogs share the record's method field, so a dither method left there by the other
    // command is brought back into this dialog's range.
    if (s.RasterMethod > 4) s.RasterMethod = 4;
    RcPictureSize(s);
    f32 step = RasterStepOf(s);
    f32 depth = RasterDepthOf(s, step);
    s.result = kRasterDialogRunning;
    const std::string picture = RcPicture();
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kRasterCutPicture, picture);
    for (;;) {
        // Window and menu are made anew in each round because their texts carry the current
        // values.
        RasterInfoWindow(kMsgRasterCutTitle, s);
        DrawRasterInfo(kMsgRasterHelpLines[0], kMsgRasterHelpLines[1], kMsgRasterHelpLines[2], true,
                       kMsgRasterHelpLines[3], step, depth, s);
        TMenuList list;
        BuildRasterCutMenu(list, s, step, picture);
        const i16 chosen = RcRunMenu(list);
        CloseRasterInfoWindow(s);
        if (chosen == 0) {
            s.result = kRasterDialogCancelled;
            break;
        }
        // OK leaves s.result at kRasterDialogRunning. RasterCutCommand takes everything but
        // kRasterDialogCancelled as accepted.
        if (chosen >= 8) break;
        switch (chosen) {
            case 1:
                RcStep(RcMsg(kMsgRasterTipLabel, 29), s.TipWidth, 0.01f, 1.0f, 0.05f);
                // The coupling may shrink the step, so the depth has to be computed after it.
                CoupleTipWidth(s, step);
                depth = RasterDepthOf(s, step);
                break;
            case 2:
                RcStep(RcMsg(kMsgRasterFlankLabel, 29), s.FlankAngle, 1.0f, 85.0f, 5.0f);
                depth = RasterDepthOf(s, step);
                break;
            case 3: RcStep(RcMsg(kMsgRasterOffset, 29), s.ToolOffset, 0.0f, 100.0f, 0.1f); break;
            // Steps through 1, 2, 3, 4 and back to 1. A method below 1 also lands on 1.
            case 4: s.RasterMethod = i16(s.RasterMethod >= 1 && s.RasterMethod < 4 ? s.RasterMethod + 1 : 1); break;
            case 5:
                RcStep(RcMsg(kMsgRasterStep, 29), step, 0.1f, 50.0f, 0.05f);
                CoupleRasterStep(s, step);
                depth = RasterDepthOf(s, step);
                break;
            case 6: RcStep(RcMsg(kMsgRasterDepthCorrection, 29), s.DepthCorrection, -50.0f, 50.0f, 1.0f); break;
            case 7: RcHelp(kRasterCutCommand); break;
            default: break;
        }
    }
    EraseIfExists(picture);
    // This runs after a cancel too, which does no harm because the command then does not store the
    // state.
    CloseRasterStep(s, step);
}

// ---- Dither cut ------------------------------------------------------------------------

void BuildDitherCutMenu(TMenuList& list, const RasterDialogState& s, const std::string& picture) {
    RcMenuPlace(list, i16(kMsgRasterMethodDither), picture, kDitherPictureHeight);
    RcEntry(list, 1, RcMsg(kMsgRasterTipWidth, 29) + FormatReal(0, 3, s.TipWidth), "_SPEZSPITZVERS", 1);
    RcEntry(list, 2, RcMsg(kMsgRasterFlankAngle, 29) + FormatReal(0, 3, s.FlankAngle), "WERKZFWI", 1);
    RcEntry(list, 3, RcMsg(kMsgRasterOffset, 29) + " [mm]:" + FormatReal(0, 3, s.ToolOffset), "WERKZOFF", 1);
    RcEntry(list, 4, RcMsg(kMsgRasterMaxDepth, 29) + " [mm]:" + FormatReal(0, 3, s.MaxDepth), "WerkzFEt", 1);
    const std::string range = " " + RcMsg(kMsgHalfRangeList, 39) + ":  ";
    RcEntry(list, 5, RcMsg(kMsgRasterDensity, 20) + range + FormatReal(0, 2, s.DitherDensity), "_DITHERDICHTE", 1);
    RcEntry(list, 6, RcMsg(kMsgRasterScatter, 16) + " [0..1]:  " + FormatReal(0, 2, s.DitherScatter),
            "_DITHERSTREU", 1);
    RcEntry(list, 7, RcMsg(kMsgRasterBrightness, 10) + range + FormatReal(0, 2, s.DitherBrightness), "_DIHERHELL", 1);
    RcEntry(list, 8, RcMsg(kMsgRasterGradation, 16) + range + FormatReal(0, 2, s.Gradation), "RelDZGraf", 1);
    RcEntry(list, 9, RcMsg(kMsgRasterInvert, 16) + ":  " + RcMsg(s.InvertPicture != 0 ? kMsgYes : kMsgNo, 5),
            "_GRAFINVERS", 1);
    RcEntry(list, 10, RcMsg(kMsgRasterMethod, 16) + ":  " + RcMethodName(s.RasterMethod), "_DITHERVERF", 1);
    RcEntry(list, 11, RcMsg(kMsgRasterHelp, 29), "HILFE_W", 2);
    RcEntry(list, 12, RcMsg(kMsgRasterOk, 20), "OK", 33);
}

namespace {

// The help lines of the dither entries 1..4 while their stepper runs.
constexpr i16 kDitherEntryLines[4][3] = {{3493, 3494, 3495}, {3496, 3514, 3515}, {3499, 3500, 3501}, {3516, 3517, 3518}};

}  // namespace

// Has the same loop as RasterCutDialog but no coupling: RasterDensity stays as loaded. As the tip
// width is a field of both dialogs, a new tip here also changes the step that RasterStepOf
// derives: density 4 with the tip going from 0.1 to 0.2 turns step 0.4 into 0.8.
void DitherCutDialog(RasterDialogState& s) {
    HideMouseCursor();
    CursorMode = 4;
    // A method from the raster cut starts on the middle one of the three dither methods.
    if (s.RasterMethod < kRasterMethodDither3 || s.RasterMethod > kRasterMethodDither5)
        s.RasterMethod = kRasterMethodDither4;
    RcPictureSize(s);
    f32 width = DitherCutWidthOf(s);
    s.result = kRasterDialogRunning;
    const std::string picture = RcPicture();
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kDitherCutPicture, picture);
    for (;;) {
        RasterInfoWindow(i16(kMsgRasterMethodDither), s);
        DrawRasterInfo(kMsgDitherHelpLines[0], kMsgDitherHelpLines[1], kMsgDitherHelpLines[2], false,
                       kMsgDitherHelpLines[3], width, s.MaxDepth, s);
        TMenuList list;
        BuildDitherCutMenu(list, s, picture);
        const i16 chosen = RcRunMenu(list);
        CloseRasterInfoWindow(s);
        if (chosen == 0) {
            s.result = kRasterDialogCancelled;
            break;
        }
        if (chosen >= 12) break;
        // The first four entries get the window back while their stepper runs, with help lines of
        // their own. The width and depth in it are those from before the change.
        if (chosen >= 1 && chosen <= 4) {
            const i16* lines = kDitherEntryLines[chosen - 1];
            RasterInfoWindow(i16(kMsgRasterMethodDither), s);
            DrawRasterInfo(lines[0], lines[1], lines[2], false, 0, width, s.MaxDepth, s);
        }
        const std::string half = " " + RcMsg(kMsgHalfRangeStepper, 39);
        switch (chosen) {
            case 1: RcStep(RcMsg(kMsgRasterTipLabel, 29), s.TipWidth, 0.01f, 1.0f, 0.05f); break;
            case 2: RcStep(RcMsg(kMsgRasterFlankLabel, 29), s.FlankAngle, 1.0f, 85.0f, 5.0f); break;
            case 3: RcStep(RcMsg(kMsgRasterOffset, 29), s.ToolOffset, 0.0f, 100.0f, 0.1f); break;
            case 4: RcStep(RcMsg(kMsgRasterMaxDepth, 29), s.MaxDepth, 0.0f, 10.0f, 0.05f); break;
            case 5: RcStep(RcMsg(kMsgRasterDensity, 20) + half, s.DitherDensity, -0.5f, 0.5f, 0.05f); break;
            case 6: RcStep(RcMsg(kMsgRasterScatter, 16) + " [0..1]", s.DitherScatter, 0.0f, 1.0f, 0.05f); break;
            case 7: RcStep(RcMsg(kMsgRasterBrightness, 10) + half, s.DitherBrightness, -0.5f, 0.5f, 0.05f); break;
            case 8: RcStep(RcMsg(kMsgRasterGradation, 16) + half, s.Gradation, -0.5f, 0.5f, 0.05f); break;
            case 9: s.InvertPicture = s.InvertPicture != 0 ? 0 : 1; break;
            case 10:
                // The step by 1 relies on the three dither methods having consecutive numbers; the
                // last wraps to the first.
                s.RasterMethod = i16(s.RasterMethod >= kRasterMethodDither3 && s.RasterMethod < kRasterMethodDither5
                                         ? s.RasterMethod + 1
                                         : kRasterMethodDither3);
                break;
            case 11: RcHelp(kDitherCutCommand); break;
            default: break;
        }
        // Closes the window opened for entries 1 to 4 and does nothing for the others.
        CloseRasterInfoWindow(s);
        // Tip, flank angle and depth are the inputs of the cut width; the remaining entries leave
        // it as it is.
        if (chosen == 1 || chosen == 2 || chosen == 4) width = DitherCutWidthOf(s);
    }
    EraseIfExists(picture);
}

// ---- The command -------------------------------------------------------------------------

bool RasterCutCommand(u8 mode) {
    std::string work;
    WorkReliefName(work);
    // Checked before the redraw and the loading, so a refusal leaves view and record as they were.
    if (!ReliefFileUsable(work)) {
        ShowErrorNumber(kMsgRasterNoData);
        return false;
    }
    RedrawDefault();
    // The loader holds every field within its dialog's limits: a damaged
    // record opens the dialog with limit values, never a division by 0.
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    RasterDialogState s;
    RasterStateFromParams(p, s);
    if (mode == kRasterCutMode) RasterCutDialog(s);
    else DitherCutDialog(s);
    CloseRasterInfoWindow(s);
    if (s.result == kRasterDialogCancelled) return false;
    // Writes into the same p that was loaded, so the record's fields outside the dialogs reach the
    // store and the run as they were loaded.
    RasterStateToParams(s, p);
    // Stored ahead of the run, so the settings are kept even when the run refuses or is stopped
    // with Esc.
    StoreRasterPhotoParams(p);
    RasterCutRun(WLayerTmpName(0), p);
    // True means that the dialog was accepted. RasterCutRun returns nothing, so its refusals do
    // not show here.
    return true;
}

}  // namespace quor
