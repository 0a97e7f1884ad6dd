/*
 * Lets the user place, size, preview and store one ellipse form. A new or a stored form is loaded
 * into a TEllipseForm and handed to ReliefToolEllipse, whose loop fills the side menu, lets a
 * stepper or the dialog change the values and redraws the marker and outline after each entry.
 * Previews overwrite the working relief, so the undo copy is taken before the loop and put back
 * before anything is computed for good. On apply the height is fitted first, then the contour and
 * its "ELLIPS" line are written, and last the objects file is updated.
 */
#include "relief_forms/EllipseFormMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kEfMarkerColour = 12, kEfOutlineColour = 12, kEfAppliedColour = 13;
constexpr i16 kEfStateNormal = 257, kEfStateApply = 33, kEfStepperRow = 6;
constexpr i16 kEfDialogWidth = 8, kEfDialogDecimals = 3;
// All five dialog fields accept -10000 to 10000, Q and R included; EllipseTakeDialog then raises Q
// and R to |h| + 0.001 where they are smaller.
constexpr f32 kEfDialogLimit = 10000.0f;

std::string EfLayerCopy() { return WorkDir + kReliefLayerFile; }

TQ2RRecord EfPoint(const TEllipseForm& f) { return TQ2RRecord{10, f.xc, f.yc}; }
// The z of this record is the form height as the menus show it, so a cap with h = -2 gives z = 2.
TVectorRecord EfCentre(const TEllipseForm& f) { return MakeRecord(10, f.xc, f.yc, -f.h); }

void EfDrawMarkerAndOutline(const TEllipseForm& f) {
    DrawNumberedMarker(EfPoint(f), kEfMarkerColour, 0, -f.h);
    DrawEllipseOutline(f.h, f.r, f.q, EfCentre(f));
}

// The form the open stepper changes and which of its values it is.
TEllipseForm* EfStepping = nullptr;
// The stepper's callback receives only the value, so form and entry are passed to it through these
// two variables. They refer to the caller's form and hold only while EfStepper has the dialog
// open.
i16 EfSteppingEntry = 0;

// Runs for every change of the stepper, so each rule starts from the result of the one before.
// With Q 10 and R 6, a pair value of 12 gives 12 and 8, and a following 13 gives 13 and 9, which
// keeps the difference.
void EfApplyStep(TEllipseForm& f, i16 entry, f32 value) {
    switch (entry) {
    case kEllipseEntryZ: EllipseStepZ(f, value); break;
    case kEllipseEntryQ: EllipseStepQ(f, value); break;
    case kEllipseEntryR: EllipseStepR(f, value); break;
    case kEllipseEntryQR: EllipseStepQR(f, value); break;
    default: break;
    }
}

void EfStepperPreview(f32 value) {
    if (EfStepping == nullptr) return;
    EfApplyStep(*EfStepping, EfSteppingEntry, value);
    DrawEllipseOutline(EfStepping->h, EfStepping->r, EfStepping->q, EfCentre(*EfStepping));
}

// The pair entry falls to the Q caption because its stepper shows and changes Q, with R following.
i16 EfCaptionOf(i16 entry) {
    switch (entry) {
    case kEllipseEntryZ: return kMsgEllipseZ;
    case kEllipseEntryR: return kMsgEllipseR;
    default: return kMsgEllipseQ;
    }
}

void EfStepper(TEllipseForm& f, i16 entry) {
    const bool isZ = entry == kEllipseEntryZ;
    f32 value = isZ ? -f.h : entry == kEllipseEntryR ? f.r : f.q;
    const f32 held = value;
    // Z may be negative because its sign chooses between cap and dish; Q and R start at 0.001, as
    // they must stay above zero.
    const f32 low = isZ ? -kEllipseMaxZ : kEllipseMinAxis, high = isZ ? kEllipseMaxZ : kEllipseMaxAxis;
    u8 result = 0;
    EfStepping = &f;
    EfSteppingEntry = entry;
    StepperDialog(MessageText(EfCaptionOf(entry), -29), kEfStepperRow, value, low, high, StepForMagnitude(value),
                  result, EfStepperPreview);
    EfStepping = nullptr;
    if (result == 3) {
        // Cancelled: Z goes back, Q or R take the stepper's value, the pair
        // stays as it is.
        if (isZ) f.h = -held;
        else if (entry == kEllipseEntryQ) f.q = value;
        else if (entry == kEllipseEntryR) f.r = value;
        return;
    }
    // The final value as it stands (typed text comes without the rules).
    switch (entry) {
    case kEllipseEntryZ: f.h = -value; break;
    case kEllipseEntryQ: f.q = value; break;
    case kEllipseEntryR: f.r = value; break;
    default: {
        // After a live step Q already equals the value, so g is about 0 and the pair stays put. A
        // typed value moves both: Q 10, R 6 and a typed 15 give 15 and 11, while a typed 3 gives Q
        // 3 and R 0.001, the lower bound.
        const f32 g = value - f.q;
        f.q = std::max(kEllipseMinAxis, f.q + g);
        f.r = std::max(kEllipseMinAxis, f.r + g);
        break;
    }
    }
}

// The field order X, Y, Z, Q, R has to agree with the arguments of EllipseTakeDialog. Z goes in as
// -h and is turned back there. A cancelled dialog (result 3) leaves the form untouched.
void EfDialog(TEllipseForm& f) {
    std::array<TParamField, kParamOutputRecord> fields{};
    const std::string centre = MessageText(kMsgEllipseCentre, -29);
    SetParamField(fields[0], centre + " X", f.xc, 'S', -kEfDialogLimit, kEfDialogLimit, kEfDialogWidth,
                  kEfDialogDecimals);
    SetParamField(fields[1], centre + " Y", f.yc, 'S', -kEfDialogLimit, kEfDialogLimit, kEfDialogWidth,
                  kEfDialogDecimals);
    SetParamField(fields[2], MessageText(kMsgEllipseZ, -29), -f.h, 'S', -kEfDialogLimit, kEfDialogLimit,
                  kEfDialogWidth, kEfDialogDecimals);
    SetParamField(fields[3], MessageText(kMsgEllipseQ, -29), f.q, 'S', -kEfDialogLimit, kEfDialogLimit,
                  kEfDialogWidth, kEfDialogDecimals);
    SetParamField(fields[4], MessageText(kMsgEllipseR, -29), f.r, 'S', -kEfDialogLimit, kEfDialogLimit,
                  kEfDialogWidth, kEfDialogDecimals);
    if (ParamDialogNoDim(MessageText(kMsgEllipseParameters, -39), fields, 5, "", 0, 0, 0) == 3) return;
    EllipseTakeDialog(f, fields[0].Value, fields[1].Value, fields[2].Value, fields[3].Value, fields[4].Value);
}

void EfFillMenu(TMenuList& menu, const TEllipseForm& f, u8 isNew) {
    const std::string q = MessageText(kMsgEllipseQ, -29);
    std::string modeCaption, modeIcon;
    CombineModeCaption(f.mode, modeCaption);
    CombineModeIcon(f.mode, modeIcon);
    // The position in this table is the entry number less 1, so the order must follow the
    // kEllipseEntry constants.
    const std::array<std::pair<std::string, std::string>, 9> entries = {{
        {MessageText(kMsgEllipseCentre, -29), "1_VTRPEINXY32"},
        {MessageText(kMsgEllipseZ, -29) + ":" + FormatReal(0, 3, -f.h), "1_VTRSKALZ32"},
        {q + ":" + FormatReal(0, 3, f.q), "ProjER"},
        {MessageText(kMsgEllipseR, -29) + ":" + FormatReal(0, 3, f.r), "ProjER"},
        {q + "+Y", "ProjER"},
        {MessageText(kMsgEllipseParameters, -29), "Parameter"},
        {MessageText(kMsgToolCombineMode, -29) + ":" + modeCaption, modeIcon},
        {MessageText(kMsgToolPreview, -29), "1_VTRANSICHT32"},
        {MessageText(isNew ? kMsgToolApplyNew : kMsgToolApplyAgain, -29), "1_VTRELLIPSE32"},
    }};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        menu.Captions[k] = entries[k].first;
        menu.Keywords[k] = entries[k].second;
        menu.States[k] = kEfStateNormal;
    }
    menu.States[std::size_t(kEllipseEntryApply - 1)] = kEfStateApply;
    menu.Title = MessageText(kMsgEllipseTitle, -39);
}

}  // namespace

void DrawEllipseOutline(f32 h, f32 r, f32 q, const TVectorRecord& centre) {
    // Written as !(q > 0) so that a NaN is refused too. A height of 0 has no base ellipse to draw.
    if (!(q > 0) || !(r > 0) || h == 0 || !std::isfinite(h) || !std::isfinite(q) || !std::isfinite(r)) return;
    // The base is scaled from the circle in y: h = -0.1 and R = 10 give rb = sqrt(100 - 98.01) =
    // 1.411, and with Q = 20 the half-width in x is a = 2.821.
    const f64 rb = EllipseBaseRadius(h, r), a = rb * q / r;
    const f64 xc = centre.x, yc = centre.y;
    // At least one vertex a radian: a form smaller than a pixel still
    // draws a closed figure.
    const f64 n = std::clamp(rb * f64(ViewScaleX) / 5.0, 1.0, 28.0);
    // n is the number of vertices per radian, about one for every 5 pixels of arc. n = 1 gives 6 -
    // 1 = 5 vertices and n = 28 gives 176 - 1 = 175; the repeated first point closes the remaining
    // gap.
    const i32 count = i32(std::lround(2 * std::numbers::pi * n)) - 1;
    std::vector<gfx::Point> points;
    points.reserve(std::size_t(count + 1));
    for (i32 k = 0; k < count; ++k) {
        const f64 t = k / n;
        i32 sx = 0, sy = 0;
        WorldToScreen32(f32(xc + std::cos(t) * a), f32(yc + std::sin(t) * rb), sx, sy);
        points.push_back({sx, sy});
    }
    if (points.empty()) return;
    points.push_back(points.front());
    SetRop(kRopCopy);
    SetDrawColor(kEfOutlineColour);
    GdiPolyline(i32(points.size()), points.data());
    // The dash-dot cross from 20 pixels off the centre to the view's edges.
    i32 cx = 0, cy = 0;
    WorldToScreen32(centre.x, centre.y, cx, cy);
    SetLineStyle(4, 0xF18F, 1);
    GdiLine(cx + 20, cy, ViewRight, cy);
    GdiLine(cx - 20, cy, ViewLeft, cy);
    GdiLine(cx, cy - 20, cx, ViewTop);
    GdiLine(cx, cy + 20, cx, ViewBottom);
    // Back to a solid line, so that later drawing does not take over the dash-dot pattern.
    SetLineStyle(0, 0xFFFF, 1);
}

void ReliefToolEllipse(TEllipseForm form, u8 isNew) {
    TEllipseForm& f = form;
    // A layer of an earlier run is no layer of this object.
    EraseIfExists(EfLayerCopy());
    EfDrawMarkerAndOutline(f);
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 32);
    // Without the undo copy a preview could not be taken back.
    const bool undoTaken = !SaveUndoRelief();
    i16 r = 0;
    for (;;) {
        // Filled again on each pass because the captions carry the current values and mode.
        EfFillMenu(menu, f, isNew);
        menu.Result = 1;
        RunSideMenu(menu);
        r = menu.Result;
        if (r == 0 || r == kEllipseEntryApply) break;
        if (r < 0 || r > kEllipseEntryApply) continue;
        switch (r) {
        case kEllipseEntryCentre: {
            // The point is edited on a copy and only x and y are taken back; the z of the record
            // stays derived from h.
            TVectorRecord c = EfCentre(f);
            EditMarkerPoint(c, 0, -2);
            f.xc = c.x;
            f.yc = c.y;
            break;
        }
        case kEllipseEntryZ:
        case kEllipseEntryQ:
        case kEllipseEntryR:
        case kEllipseEntryQR: EfStepper(f, r); break;
        case kEllipseEntryDialog: EfDialog(f); break;
        case kEllipseEntryMode: CombineModeMenu(0, f.mode); break;
        case kEllipseEntryPreview:
            if (CombineModeInactive(f.mode)) ShowInfo(MessageText(kMsgToolInactivePreview, -39));
            if (undoTaken) {
                // The preview shows the form alone: on a zeroed relief and with cmCopy instead of
                // the chosen mode. The real relief returns from the undo copy after the loop.
                ZeroWorkRelief();
                ComputeEllipseForm(cmCopy, f.r, f.q, f.h, f.yc, f.xc);
            } else {
                ShowError(MessageText(kMsgReliefWriteFailed, -39));
            }
            break;
        default: break;
        }
        DrawMarker(0);
        RedrawDefault();
        EfDrawMarkerAndOutline(f);
    }
    DrawMarker(0);
    FreeMarkerList();
    // Must come before the compute below, or a new form would be merged into the preview instead
    // of the user's relief.
    if (undoTaken) RestoreUndoRelief();
    // The previews' layer is never this object's: a new object computes its
    // own, a re-edit leaves its object to the next rebuild.
    EraseIfExists(EfLayerCopy());
    bool stored = false;
    if (r != 0 && undoTaken) {
        // May change h: with Q 10, R 5 and |h| 5 the message is shown and |h| becomes 4.999.
        const i32 fit = FitEllipseHeight(f);
        if (fit & kEllipseFitMessage) ShowError(MessageText(kMsgEllipseTooHigh, -39));
        if (fit & kEllipseFitStop) {
            ClearSelection();
            return;
        }
        if (isNew) {
            // The arguments run R, Q, h, then yc before xc. All are f32, so a swapped pair would
            // still compile.
            ComputeEllipseForm(f.mode, f.r, f.q, f.h, f.yc, f.xc);
            RedrawDefault();
        }
        // A new object's contour carries no tag yet: the writer gives it
        // the next number.
        std::vector<TVectorRecord> old;
        f32 tag = 0;
        // The tag has to be read before the selection file is overwritten below;
        // ReplaceTaggedRecords needs it to find the object's old records.
        if (!isNew && ReadRecordFile(kObjectSelectionFile, old) && !old.empty()) tag = old.front().value;
        const std::vector<TVectorRecord> contour = EllipseFormContour(f.xc, f.yc, tag);
        // Esc during the compute sets CamError, and then nothing is stored. The "ELLIPS" line is
        // written only after the contour has been.
        if (CamError == 0 && WriteRecordFile(kObjectSelectionFile, contour.data(), i32(contour.size())) &&
            WriteEllipsProps(kObjectSelectionFile, f.mode, f.r, f.q, f.h)) {
            stored = true;
            if (isNew) TransferVectorFile(kObjectSelectionFile, ReliefObjectsFile(), kTransferDraw, kEfAppliedColour);
            else ReplaceTaggedRecords(ReliefObjectsFile(), kObjectSelectionFile, tag);
        }
        // The layer of a new form is kept only together with its stored object.
        if (!stored) EraseIfExists(EfLayerCopy());
    }
    if (!isNew && !stored) DrawSelection();
    ClearSelection();
}

void NewEllipseForm() {
    if (!CheckReliefPresent()) return;
    TEllipseForm f;
    f.xc = (LayoutLimits.min.x + LayoutLimits.max.x) / 2;
    f.yc = (LayoutLimits.min.y + LayoutLimits.max.y) / 2;
    ReliefToolEllipse(f, 1);
    WarnHeightRangeLimit();
}

void EditEllipseForm() {
    const TContourKinds kinds = ScanContourKinds(kObjectSelectionFile, 0);
    // The flags must equal the point kind exactly, so a selection that mixes in other contours is
    // refused, as is a point with no object number.
    if (kinds.flags != kContourPoint || kinds.link < 1) return;
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records) || records.empty()) return;
    TEllipseForm f = ReadEllipseObject(kinds.link);
    // The centre is taken from the contour and not from the object's line, which holds only h, Q,
    // R and the mode.
    f.xc = records.front().x;
    f.yc = records.front().y;
    ReliefToolEllipse(f, 0);
}

void EllipseFormTool(u8 flag) {
    if (flag != 0) NewEllipseForm();
    else EditEllipseForm();
}

}  // namespace quor
