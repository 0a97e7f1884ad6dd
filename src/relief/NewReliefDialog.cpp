/*
 * Creates a new flat relief over the layout limits, with its grid taken from a full dialog, a
 * quick dialog or given steps. The input becomes a TNewReliefPlan with rows, columns, steps, fill
 * and height range, and DefineNewRelief turns the plan into the working relief. NewReliefCommand
 * picks the dialog from the stored settings and saves the depth afterwards. Cancelled or refused
 * input reaches the caller as CamError 1, in the quick dialog by way of its result 3. The object
 * layer is read from the store when a dialog opens and written back by SwitchCurrentLayer.
 */
#include "relief/NewReliefDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefFileCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefInfoPanel.h"
#include "shell/HelpTips.h"
#include "shell/MainLoop.h"
#include "ui/ButtonBox.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// The part of parameter record 3 that is read and written back here; the object layer is an i16 at
// byte 88 of it.
constexpr i16 kNrelRecord3Bytes = 126, kNrelLayerOffset = 88;
// The quick dialog's fields: resolution, depth and the relief object layer.
constexpr i16 kMsgQuickResolution = 32126, kMsgQuickDepth = 32127, kMsgQuickObjectLayer = 32128;

// A stored depth that is not finite or lies below 0.1, the smallest the dialogs accept, is
// replaced by 50.
f32 NrelDepthOf(const u8* settings) {
    f32 d = 0;
    std::memcpy(&d, settings, 4);
    return std::isfinite(d) && d >= 0.1f ? d : 50.0f;
}

void NrelLoadLayer() { ReliefObjectLayer = StoredReliefObjectLayer(); }

// NrelCreate narrows both counts to u16, so 65536 rows would turn into 0. A plan built from free
// steps has to pass here first; PlanQuickRelief limits its counts itself.
bool NrelFits(const TNewReliefPlan& p) {
    return p.rows >= 1 && p.rows <= 65535 && p.columns >= 1 && p.columns <= kReliefMaxColumns;
}

void NrelCreate(const TNewReliefPlan& p, f32 x0, f32 y0) {
    DefineNewRelief(u16(p.rows), u16(p.columns), p.fill, p.zmax, p.dx, p.dy, p.dz, x0, y0, p.z0);
}

}  // namespace

// 1.23456 becomes 1234.56, then 1235, then 1.235.
f32 RoundTo3Decimals(f32 x) { return f32(Round(f64(x) * 1000.0)) / 1000.0f; }

void SetParamField(std::span<TParamField> fields, i32 index, const std::string& label, f32 value, f32 max, f32 min,
                   char kind, u8 width, u8 decimals) {
    // Fields count from 1, as in the dialog; an index outside the span is ignored.
    if (index < 1 || std::size_t(index) > fields.size()) return;
    TParamField& f = fields[std::size_t(index - 1)];
    f.Label = std::string_view(label).substr(0, 39);
    f.Value = value;
    f.Max = max;
    f.Min = min;
    f.Kind = kind;
    f.Width = width;
    f.Decimals = decimals;
}

// Aims at 1500 steps in x and 840 in y and takes the coarser of the two, so that neither count is
// exceeded. A drawing of 300 by 84 gives 0.2 and 0.1, hence 0.2, which makes 1500 by 420 steps.
f32 DefaultReliefStep(f32 lx, f32 ly) {
    f32 sx = lx / 1500.0f, sy = ly / 840.0f;
    sx = lx / f32(Round(lx / sx));
    sy = ly / f32(Round(ly / sy));
    return sx > sy ? sx : sy;
}

// Takes the steps as given and adds one grid line to the cells: 10 long at step 0.5 gives 21. If
// the size is not a multiple of the step, the grid ends short of it, so NewReliefDialog matches
// the two beforehand.
TNewReliefPlan PlanNewRelief(f32 lx, f32 ly, f32 sx, f32 sy, f32 depth, f32 startHeight, bool midHeight) {
    TNewReliefPlan p;
    p.dz = HeightStepForRange(midHeight ? depth : 1.5f * depth);
    p.rows = Trunc(ly / sy) + 1;
    p.columns = Trunc(lx / sx) + 1;
    p.dx = sx;
    p.dy = sy;
    if (midHeight) {
        // Heights count from the middle here. With depth 10 and dz 0.25, n is 20, fill -21, zmax
        // 20 and z0 lies 5 above startHeight, so the flat relief starts one height step below
        // startHeight. The clamps keep the values within i16.
        const i32 n = Trunc(depth / 2.0f / p.dz);
        p.fill = i16(std::clamp(-n - 1, -32766, 0));
        p.zmax = i16(std::clamp(n, 0, 32767));
        p.z0 = startHeight + depth / 2.0f;
    } else {
        p.fill = 0;
        // Depth 10 at dz 0.25 gives zmax 40, counted up from startHeight.
        p.zmax = i16(std::clamp(Trunc(depth / p.dz), 0, 32767));
        p.z0 = startHeight;
    }
    return p;
}

// Fits the steps to the size, so the grid ends exactly on the limits: 100 long at r 0.3 gives 333
// cells of about 0.3003 and 334 columns. dx and dy can therefore differ slightly from r and from
// each other.
TNewReliefPlan PlanQuickRelief(f32 lx, f32 ly, f32 r, f32 depth, f32 startHeight) {
    TNewReliefPlan p;
    p.dz = HeightStepForRange(1.5f * depth);
    const i32 ny = std::clamp(Round(ly / r), 1, kQuickReliefMaxSteps);
    const i32 nx = std::clamp(Round(lx / r), 1, kQuickReliefMaxSteps);
    p.dx = lx / f32(nx);
    p.dy = ly / f32(ny);
    p.rows = ny + 1;
    p.columns = nx + 1;
    p.fill = 0;
    p.zmax = i16(std::clamp(Trunc(depth / p.dz), 0, 32767));
    p.z0 = startHeight;
    return p;
}

// The fill value is used twice, in the header beside zmax and as the height the flat relief is
// laid at.
void DefineNewRelief(u16 rows, u16 columns, i16 fill, i16 zmax, f32 dx, f32 dy, f32 dz, f32 x0, f32 y0, f32 z0) {
    DeleteRoTmrFiles();
    TReliefHeader h{};
    InitReliefHeader(h, rows, columns, fill, zmax, dx, dy, dz, x0, y0, z0, "DEFREL");
    CreateFlatRelief(h, fill);
}

void NewReliefOverDrawing(f32 startHeight, f32 depth, f32 xStep, f32 yStep) {
    const f32 lx = LayoutLimits.max.x - LayoutLimits.min.x, ly = LayoutLimits.max.y - LayoutLimits.min.y;
    TNewReliefPlan p;
    p.rows = Trunc(ly / yStep) + 1;
    p.columns = Trunc(lx / xStep) + 1;
    p.dz = HeightStepForRange(1.5f * depth);
    p.zmax = i16(std::clamp(Trunc(depth / p.dz), 0, 32767));
    p.dx = xStep;
    p.dy = yStep;
    p.z0 = startHeight;
    // The negated comparisons refuse NaN steps too. A refusal leaves the working relief alone, as
    // nothing has been deleted yet.
    if (!(xStep > 0) || !(yStep > 0) || !NrelFits(p)) {
        CamError = 1;
        return;
    }
    NrelCreate(p, LayoutLimits.min.x, LayoutLimits.min.y);
}

// Number, stored setting, visibility and file name of the object layer have to change together,
// which is why the dialogs switch through here. A number above LayerCount is cut to it, and
// choosing the current layer again does nothing.
void SwitchCurrentLayer(u16 n, bool redraw) {
    n = u16(std::min<i32>(n, LayerCount));
    if (n == ReliefObjectLayer) return;
    const u16 old = std::min<u16>(ReliefObjectLayer, u16(kMaxLayers - 1));
    // The record count of the layer being left is taken from its file while that layer is still
    // the current one.
    LayerRecordCounts[old] = FileRecordCount(LayerTmpName(old));
    ReliefObjectLayer = n;
    u8 record[kNrelRecord3Bytes] = {};
    // Read first, so that writing the record back changes only the two layer bytes.
    ReadParamRecord(3, record, kNrelRecord3Bytes);
    const i16 v = i16(n);
    std::memcpy(record + kNrelLayerOffset, &v, 2);
    WriteParamRecord(3, record, kNrelRecord3Bytes);
    ReliefObjectLayerVisible = LayerVisible[n];
    ReliefObjectLayerFile = LayerTmpName(n);
    if (redraw) Redraw("", kModeReliefSet);
}

// Runs in a fixed order: offer values, read them back, match steps and size, check the plan, and
// only then switch the layer and create the relief. Every early return therefore leaves the layer,
// the limits and the working relief unchanged.
bool NewReliefDialog(f32& depth, u8 mode, bool midHeight, f32 startHeight, i16 stepKind, f32 givenXStep,
                     f32 givenYStep, i16& value1, i16& value2) {
    NrelLoadLayer();
    const f32 x0 = LayoutLimits.min.x, y0 = LayoutLimits.min.y;
    f32 lx = LayoutLimits.max.x - x0, ly = LayoutLimits.max.y - y0;
    f32 sx = DefaultReliefStep(lx, ly), sy = sx;
    if (stepKind == 1) sx = sy = sx / 4.0f;
    if (stepKind == 2) sx = givenXStep, sy = givenYStep;
    // Kept to tell later whether the user typed other steps than the ones offered.
    const f32 offered = sx;
    std::array<TParamField, kParamOutputRecord> f{};
    const f32 values[8] = {x0, y0, startHeight, lx, ly, depth, sx, sy};
    const f32 mins[8] = {-9999.999f, -9999.999f, -9999.999f, 1.0f, 1.0f, 0.1f, 0.001f, 0.001f};
    for (i32 i = 0; i < 8; ++i) {
        // Each start value is brought into its field's range; one that is not finite becomes the
        // minimum.
        const f32 v = std::isfinite(values[i]) ? std::clamp(values[i], mins[i], 9999.999f) : mins[i];
        SetParamField(f, i + 1, MessageText(i16(kMsgNewReliefFirstField + i), -39), v, 9999.999f, mins[i], 'S', 8, 3);
    }
    i32 count = 8;
    if (mode == 1) {
        SetParamField(f, 9, MessageText(kMsgNewReliefLayer, -39), f32(ReliefObjectLayer), f32(LayerCount), 0, 'I', 8, 0);
        count = 9;
    } else if (mode == 2) {
        SetParamField(f, 9, MessageText(kMsgNewReliefValue1, -39), f32(value1), 1000, 0, 'I', 8, 0);
        SetParamField(f, 10, MessageText(kMsgNewReliefValue2, -39), f32(value2), 1000, 0, 'I', 8, 0);
        count = 10;
    }
    // Result 3 is the cancel; depth still has the caller's value then.
    if (ParamDialogHelp(MessageText(kMsgNewReliefTitle, -39), f, count, "", 0, 0) == 3) {
        CamError = 1;
        return false;
    }
    const f32 nx0 = f[0].Value, ny0 = f[1].Value, start = f[2].Value;
    lx = f[3].Value;
    ly = f[4].Value;
    depth = f[5].Value;
    sx = f[6].Value;
    sy = f[7].Value;
    if (mode == 2) {
        value1 = i16(Round(f[8].Value));
        value2 = i16(Round(f[9].Value));
    }
    // The steps that divide the size evenly: 100 at step 0.3 is 333 cells, so ax is about 0.3003.
    const f32 ax = lx / f32(Round(lx / sx)), ay = ly / f32(Round(ly / sy));
    const i32 rows = Trunc(ly / sy) + 1, columns = Trunc(lx / sx) + 1;
    // Steps left as offered are evened out without a question.
    bool adjusted = sx == offered && sy == offered;
    if (!adjusted)
        adjusted = RoundTo3Decimals(f32(rows) * sx) == RoundTo3Decimals(f32(rows) * ax) &&
                   RoundTo3Decimals(f32(columns) * sy) == RoundTo3Decimals(f32(columns) * ay);
    if (adjusted) {
        sx = ax;
        sy = ay;
    } else {
        const std::string text = MessageText(kMsgNewReliefStepQuestion1, -39) + "\r\n" +
                                 MessageText(kMsgNewReliefStepQuestion2, -39) + " X=" +
                                 std::to_string(Round(lx / sx)) + " * Y=" + std::to_string(Round(ly / sy)) + "\r\n" +
                                 MessageText(kMsgNewReliefStepQuestion3, -39);
        i16 answer = 0;
        ButtonMessageBox(MessageText(kMsgNewReliefTitle, -39), text, MessageText(kMsgNewReliefTakeSteps, -16), "OK",
                         MessageText(kMsgNewReliefKeepSteps, -16), "OK", MessageText(kMsgCancel, -16), "Abbruch", 1, 2,
                         answer);
        // Answer 1 keeps the size and alters the steps. Answer 2 keeps the steps and alters the
        // size, so 100 at step 0.3 shrinks to 99.9. Anything else cancels.
        if (answer == 1) {
            sx = ax;
            sy = ay;
        } else if (answer == 2) {
            lx = f32(Round(lx / sx)) * sx;
            ly = f32(Round(ly / sy)) * sy;
        } else {
            CamError = 1;
            return false;
        }
    }
    const TNewReliefPlan plan = PlanNewRelief(lx, ly, sx, sy, depth, start, midHeight);
    if (!NrelFits(plan)) {
        ShowErrorNumber(u16(kMsgNewReliefTooLarge));
        CamError = 1;
        return false;
    }
    // No redraw yet, because the view is redrawn once below with the new limits.
    if (mode == 1) SwitchCurrentLayer(u16(std::clamp(Round(f[8].Value), 0, i32(LayerCount))), false);
    NrelCreate(plan, nx0, ny0);
    // The limits follow the new relief, so the next dialog offers its position and size.
    LayoutLimits.min.x = nx0;
    LayoutLimits.min.y = ny0;
    LayoutLimits.max.x = nx0 + lx;
    LayoutLimits.max.y = ny0 + ly;
    RedrawView("", LayoutLimits, kModeReliefSet);
    return true;
}

// Depth is a copy, so what the user enters does not get back to the caller; the offered steps are
// a quarter of the default.
bool AskNewReliefGrid(f32 depth, f32 zMinimum) {
    CamError = 0;
    i16 value1 = 0, value2 = 0;
    return NewReliefDialog(depth, 0, true, zMinimum, 1, 0, 0, value1, value2);
}

u8 QuickNewReliefDialog(u8* settings, bool quarter, f32 startHeight) {
    NrelLoadLayer();
    TScreenWindow tip{};
    const bool tipShown = HelpTipsEnabled() && ShowHelpTip(kNewReliefHelpTip, tip, true);
    const f32 lx = LayoutLimits.max.x - LayoutLimits.min.x, ly = LayoutLimits.max.y - LayoutLimits.min.y;
    f32 r = DefaultReliefStep(lx, ly);
    if (quarter) r /= 4.0f;
    // The finest resolution the field accepts, so that PlanQuickRelief does not have to cut the
    // step count.
    const f32 smallest = std::max(lx / f32(kQuickReliefMaxSteps), ly / f32(kQuickReliefMaxSteps));
    f32 depth = NrelDepthOf(settings);
    const f32 rBefore = r, depthBefore = depth;
    // Captures by reference, so each call uses the resolution and depth read from the dialog last.
    auto create = [&] {
        NrelCreate(PlanQuickRelief(lx, ly, r, depth, startHeight), LayoutLimits.min.x, LayoutLimits.min.y);
        DrawReliefInfoPanel();
    };
    u8 result = 0;
    std::array<TParamField, kParamOutputRecord> f{};
    do {
        f = {};
        SetParamField(f, 1, MessageText(kMsgQuickResolution, -39), std::clamp(r, smallest, 9999.999f), 9999.999f,
                      smallest, 'S', 8, 3);
        SetParamField(f, 2, MessageText(kMsgQuickDepth, -39), depth, 9999.999f, 0.1f, 'S', 8, 3);
        SetParamField(f, 3, MessageText(kMsgQuickObjectLayer, -39), f32(ReliefObjectLayer), f32(LayerCount), 0, 'I', 8,
                      0);
        result = ParamDialogNoDim(MessageText(kMsgNewReliefTitle, -39), f, 3, "", 0, 0, 1);
        r = f[0].Value;
        depth = f[1].Value;
        if (result == 9) {
            // Result 9 keeps the dialog going, and the output record tells what was asked: 3 picks
            // the object layer, which the next round shows in field 3, and anything else creates
            // the relief with the current values.
            if (Round(ParamOutput(f).Min) == 3) {
                i16 layer = i16(ReliefObjectLayer);
                if (PickLayerHook(layer)) SwitchCurrentLayer(u16(std::clamp<i32>(layer, 0, LayerCount)), false);
                if (GetMessageBoxHooks().waitMouseRelease) GetMessageBoxHooks().waitMouseRelease();
            } else {
                create();
            }
        }
    } while (result == 9);
    if (tipShown) CloseHelpTip(tip);
    if (result == 3) {
        // Cancelled: the working relief the user had stays as it was.
        r = rBefore;
        depth = depthBefore;
        return result;
    }
    SwitchCurrentLayer(u16(std::clamp(Round(f[2].Value), 0, i32(LayerCount))), false);
    // Changes only the caller's copy of the settings; NewReliefCommand writes the record to the
    // store.
    std::memcpy(settings, &depth, 4);
    create();
    return result;
}

void NewReliefCommand() {
    CamError = 0;
    std::array<u8, kReliefSettingsBytes> s{};
    ReadParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
    if (s[kReliefSettingsShortDialog] != 0) {
        if (QuickNewReliefDialog(s.data(), false, 0.0f) == 3) {
            CamError = 1;
        } else {
            RedrawView("", LayoutLimits, kModeReliefSet);
        }
    } else {
        f32 depth = NrelDepthOf(s.data());
        i16 v1 = 0, v2 = 0;
        NewReliefDialog(depth, 1, false, 0.0f, 0, 0, 0, v1, v2);
        // After a cancel this puts back the depth that was offered, so a stored value that was
        // unusable is replaced by 50 even then.
        std::memcpy(s.data(), &depth, 4);
    }
    WriteParamRecord(kReliefSettingsRecord, s.data(), kReliefSettingsBytes);
}

}  // namespace quor
