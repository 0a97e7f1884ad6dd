/*
 * Puts the twisted band behind a side menu and stores it as an object, using the shared relief
 * tool runner. The menu works on a flat list of f32 numbers; BandParamsOf and BandToolValues
 * convert it to band parameters, which the object reader and writer copy to and from the stored
 * properties. Starting a new band first rewrites the selection's point records, so that the later
 * computation reads them as path points. GenerateTwistedBand computes the same layer from plain
 * arguments, without opening the menu.
 */
#include "relief_tools/TwistedBandMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "drawing/Selection.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefToolMenus.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/ReliefObjectTable.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ReliefObjectProps.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// The order is that of the list built in BandToolValues; the two must change together.
enum : i32 { kTbmForm, kTbmFactorX, kTbmFactorY, kTbmTwist, kTbmResolution, kTbmBase, kTbmTarget, kTbmCount };
constexpr i16 kTbmStepperRow = 6, kTbmBaseRow = 12;
constexpr i16 kTbmPointsOnly = kContourPoint;

// A missing number reads as 0, not as the band's default. A resolution of 0 is raised to 0.01 when
// the band is built.
f32 TbmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// The first write through here brings the list to full length, so a reference given to an input
// dialog is not invalidated by a later call.
f32& TbmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kTbmCount)) v.numbers.resize(std::size_t(kTbmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}

void TbmDefaults(TReliefToolValues& v) { BandToolValues(TTwistedBandParams{}, v); }

bool TbmWrite(const std::string& file, const TReliefToolValues& v) { return WriteDREHBAObject(file, v); }

// The row index stays unnamed because the band rasterises a whole face file and keeps no row
// position.
void TbmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32&) {
    TwistedBandIntoLayer(BandParamsOf(v), layer);
}

// Every point record of the selection becomes a draw record with z 0.
void TbmPointsToDrawRecords() {
    std::vector<TVectorRecord> records;
    if (!ReadRecordFile(kObjectSelectionFile, records)) return;
    bool changed = false;
    // The file is rewritten only if a record really changed.
    for (TVectorRecord& r : records)
        if (r.kind == 12) {
            // The z is cleared along with the kind, since TwistStations takes a record's value as
            // the height of the path at that point.
            r.kind = 10;
            r.value = 0.0f;
            changed = true;
        }
    if (changed) WriteRecordFile(kObjectSelectionFile, records.data(), i32(records.size()));
}

// A new band's points become path points; a selection of points only is
// refused.
bool TbmBegin(TReliefToolValues&, u8 flag) {
    // Only a new band converts its points; a re-edit (flag 0) leaves the stored contour's records
    // as they are.
    if (flag != 0) {
        TbmPointsToDrawRecords();
        DrawSelectionRed();
    }
    // Scanned after the conversion, so the flags describe the file the build will read. The test
    // is for equality: points mixed with other kinds pass.
    if (ScanContourKinds(kObjectSelectionFile, 0).flags == kTbmPointsOnly) {
        ShowError(MessageText(1289, -39));
        return false;
    }
    return true;
}

// ---- Entries -------------------------------------------------------------------
std::string TbmShowForm(const TReliefToolValues& v) {
    // The form number is kept as f32; without the cast to an integer, std::to_string would show 4
    // as 4.000000.
    return MessageText(kMsgBandForm, -29) + " :" + std::to_string(i32(TbmGet(v, kTbmForm)));
}
std::string TbmShowTwist(const TReliefToolValues& v) {
    return MessageText(kMsgBandTwist, -29) + " :" + FormatReal(0, 1, TbmGet(v, kTbmTwist));
}
std::string TbmShowResolution(const TReliefToolValues& v) {
    return MessageText(kMsgBandResolution, -29) + FormatReal(0, 3, TbmGet(v, kTbmResolution));
}
std::string TbmShowBase(const TReliefToolValues& v) {
    return MessageText(kMsgBandBase, -29) + " :" + FormatReal(0, 3, TbmGet(v, kTbmBase));
}
std::string TbmShowTarget(const TReliefToolValues& v) {
    return MessageText(kMsgBandTarget, -29) + ":" + FormatReal(0, 3, TbmGet(v, kTbmTarget));
}

// The picker changes its arguments only on OK, so writing all three back after a cancel changes
// nothing.
void TbmEditForm(TReliefToolValues& v, i32) {
    i16 form = i16(TbmGet(v, kTbmForm));
    f32 fx = TbmGet(v, kTbmFactorX), fy = TbmGet(v, kTbmFactorY);
    ChooseBandForm(form, fx, fy);
    TbmNum(v, kTbmForm) = f32(form);
    TbmNum(v, kTbmFactorX) = fx;
    TbmNum(v, kTbmFactorY) = fy;
}
void TbmStepper(TReliefToolValues& v, i32 k, i16 title, f32 lo, f32 hi, f32 step) {
    f32 value = TbmGet(v, k);
    u8 result = 0;
    StepperDialog(MessageText(title, -39), kTbmStepperRow, value, lo, hi, step, result);
    // Result 3 keeps the old value. The finite test has to stand before the clamp, which would let
    // a value that is not a number through.
    if (result != 3 && std::isfinite(value)) TbmNum(v, k) = std::clamp(value, lo, hi);
}
// An entry of 0 becomes 0.01, so the menu sets neither an untwisted band nor one turning the other
// way; the build itself accepts both.
void TbmEditTwist(TReliefToolValues& v, i32) { TbmStepper(v, kTbmTwist, kMsgBandTwistStepper, 0.01f, 360.0f, 1.0f); }
void TbmEditResolution(TReliefToolValues& v, i32) {
    TbmStepper(v, kTbmResolution, kMsgBandResolution, kBandResolutionMin, kBandResolutionMax, 0.1f);
}
// Edited in place through the reference, without a range here; SanitizeBandParams replaces a value
// that is not finite when the object is read or built.
void TbmEditBase(TReliefToolValues& v, i32) {
    InputReliefHeight(kTbmBaseRow, MessageText(kMsgBandBase, -39), TbmNum(v, kTbmBase));
}
void TbmEditTarget(TReliefToolValues& v, i32) {
    // The lower limit 0 switches scaling off, because heights are scaled only for a target above
    // 0.009.
    TbmStepper(v, kTbmTarget, kMsgBandTargetStepper, 0.0f, 1000.0f, 0.1f);
}

const TReliefParamEntry kTbmEntries[] = {
    {.caption = 0, .icon = "Stern", .number = -1, .shown = TbmShowForm, .edit = TbmEditForm},
    {.caption = 0, .icon = "_MUSTDREHWI", .number = -1, .shown = TbmShowTwist, .edit = TbmEditTwist},
    {.caption = 0, .icon = "_DrehAufl", .number = -1, .shown = TbmShowResolution, .edit = TbmEditResolution},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = TbmShowBase, .edit = TbmEditBase},
    {.caption = 0, .icon = "1_VTRSKALZ32", .number = -1, .shown = TbmShowTarget, .edit = TbmEditTarget},
};

// The members after begin keep the descriptor's own defaults. No step is needed before a re-apply,
// as the band refers to no profile file whose name would have to be resolved.
const TReliefToolDescriptor kTbmTool = {
    .op = ptDrehba,
    .command = kTwistedBandHint,
    .title = kMsgBandTitle,
    .applyIcon = "_DrehBand",
    // Anything but points only: TbmBegin refuses those after the points
    // became path points.
    .requiredKinds = 0,
    .kindsMode = 0,
    .kindsMessage = 1289,
    .kindsAsInfo = false,
    .menuRowOffset = 32,
    .entries = kTbmEntries,
    // SKAL offered.
    .combineExtras = 128,
    .previewMode = kPreviewWithChosenMode,
    .defaults = TbmDefaults,
    .read = ReadDREHBAObject,
    .write = TbmWrite,
    .computeLayer = TbmCompute,
    .prepareReapply = nullptr,
    .begin = TbmBegin,
};

}  // namespace

TTwistedBandParams BandParamsOf(const TReliefToolValues& v) {
    TTwistedBandParams p;
    // Clamped before narrowing, because converting an out-of-range float to a 16-bit integer is
    // undefined: 70000 becomes 255. The range is wider than the picker's 0 to 17, so a stored
    // number beyond it is not silently changed to another form.
    p.formNumber = i16(std::clamp(TbmGet(v, kTbmForm), -1.0f, 255.0f));
    p.factorX = TbmGet(v, kTbmFactorX);
    p.factorY = TbmGet(v, kTbmFactorY);
    p.twistAngle = TbmGet(v, kTbmTwist);
    p.resolution = TbmGet(v, kTbmResolution);
    p.baseHeight = TbmGet(v, kTbmBase);
    p.mode = v.mode;
    p.targetHeight = TbmGet(v, kTbmTarget);
    return p;
}

void BandToolValues(const TTwistedBandParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {f32(p.formNumber), p.factorX, p.factorY, p.twistAngle, p.resolution, p.baseHeight, p.targetHeight};
    // The band has no text values; clearing drops any left in the list by an earlier use.
    v.texts.clear();
}

void ReadDREHBAObject(i32 n, TReliefToolValues& v) {
    TTwistedBandProps s;
    ReadDrehbaProps(n, s);
    TTwistedBandParams p;
    p.formNumber = s.form;
    p.factorX = s.factorX;
    p.factorY = s.factorY;
    p.twistAngle = s.twistAngle;
    p.resolution = s.resolution;
    p.baseHeight = s.baseHeight;
    p.mode = s.mode;
    p.targetHeight = s.targetHeight;
    // Cleaned before the values reach the list, so the menu captions already show the replacements
    // and not the raw stored numbers.
    SanitizeBandParams(p);
    BandToolValues(p, v);
}

// Values are stored as they stand in the list; cleaning happens when the object is read back or
// the band is built.
bool WriteDREHBAObject(const std::string& file, const TReliefToolValues& v) {
    const TTwistedBandParams p = BandParamsOf(v);
    TTwistedBandProps s;
    s.form = p.formNumber;
    s.factorX = p.factorX;
    s.factorY = p.factorY;
    s.twistAngle = p.twistAngle;
    s.resolution = p.resolution;
    s.baseHeight = p.baseHeight;
    s.mode = p.mode;
    s.targetHeight = p.targetHeight;
    return WriteDrehbaProps(file, s);
}

std::string BandFormPicture(i32 form) {
    char buf[16];
    // Pictures are numbered five above the form, except form 0: form 1 gives FUP006.GIF, form 17
    // FUP022.GIF and form 0 FUP041.GIF. The clamp keeps the number to three digits, so the name
    // fits the buffer.
    std::snprintf(buf, sizeof buf, "FUP%03d.GIF", form == 0 ? 41 : std::clamp(form + 5, 0, 999));
    return buf;
}

void ChooseBandForm(i16& formNumber, f32& factorX, f32& factorY) {
    // The picker works on copies, with the form brought into the selectable range. An out-of-range
    // number is therefore replaced only if the choice is confirmed.
    i32 n = std::clamp<i32>(formNumber, 0, kBandLastForm);
    f32 fx = factorX, fy = factorY;
    TScreenWindow w = OpenFormPictureWindow(47, 157);
    TMenuList menu;
    InitSideMenu(menu);
    menu.Y = i16(ViewTop + 160);
    menu.Title = MessageText(kMsgBandPicker, -39);
    for (;;) {
        DrawFormPicture(w, BandFormPicture(n), 25, 4);
        // Built anew on each pass, because the captions carry the current factors and form number.
        const struct {
            std::string caption;
            const char* icon;
        } items[] = {
            {MessageText(kMsgBandNext, -39), "_PLUSNAECHSTE"},
            {MessageText(kMsgBandPrevious, -39), "_MINUSLETZTE"},
            {MessageText(kMsgBandFactorX, -39) + " :" + FormatReal(0, 3, fx), "_ELLIPSENVARX"},
            {MessageText(kMsgBandFactorY, -39) + " :" + FormatReal(0, 3, fy), "_ELLIPSENVARY"},
            {MessageText(kMsgBandOk, -39) + ":#" + std::to_string(n), "OK"},
        };
        for (std::size_t k = 0; k < std::size(items); ++k) {
            menu.Captions[k] = items[k].caption;
            menu.Keywords[k] = items[k].icon;
            menu.States[k] = kEntryNormal;
        }
        menu.Result = 1;
        RunSideMenu(menu);
        const i16 r = menu.Result;
        u8 result = 0;
        // Stepping stops at the first and last form instead of wrapping round.
        if (r == kBandPickNext) n = std::min(n + 1, i32(kBandLastForm));
        else if (r == kBandPickPrevious) n = std::max(n - 1, 0);
        else if (r == kBandPickFactorX || r == kBandPickFactorY) {
            // The reference picks which factor this pass edits; the stepper gets a separate copy,
            // so a cancelled entry leaves the factor alone.
            f32& f = r == kBandPickFactorX ? fx : fy;
            f32 value = f;
            StepperDialog(MessageText(r == kBandPickFactorX ? kMsgBandFactorX : kMsgBandFactorY, -39), kTbmStepperRow,
                          value, 0.01f, 100.0f, 0.1f, result);
            if (result != 3 && std::isfinite(value)) f = std::clamp(value, 0.01f, 100.0f);
        } else {
            break;
        }
    }
    // A result that is neither a step nor a factor ends the loop, but only OK hands the copies
    // back. The window is closed either way.
    if (menu.Result == kBandPickOk) {
        formNumber = i16(n);
        factorX = fx;
        factorY = fy;
    }
    CloseScreenWindow(w);
}

void GenerateTwistedBand(i16 formNumber, TCombineMode mode, u8, f32 factorX, f32 factorY, f32 twist, f32 resolution,
                         f32 baseHeight, f32 targetHeight) {
    TTwistedBandParams p;
    p.formNumber = formNumber;
    p.mode = mode;
    p.factorX = factorX;
    p.factorY = factorY;
    // The twist arrives here in radians per mm, while the parameters hold degrees: about 0.314
    // becomes 18. The build converts it back.
    p.twistAngle = f32(f64(twist) * 180.0 / std::numbers::pi);
    p.resolution = resolution;
    p.baseHeight = baseHeight;
    p.targetHeight = targetHeight;
    TReliefToolValues v;
    BandToolValues(p, v);
    // Computes through the same descriptor as the menu but skips TbmBegin, so the selection's
    // points are not converted on this way.
    ComputeReliefToolLayer(kTbmTool, v, mode, 0);
}

const TReliefToolDescriptor& TwistedBandTool() { return kTbmTool; }
void ReliefToolTwistedBand(u8 flag) { RunReliefTool(kTbmTool, flag); }
void ReapplyTwistedBandObject(i32 n) { ReapplyReliefTool(kTbmTool, n); }

}  // namespace quor
