/*
 * Engraves the stamp contours with one conical tool at increasing depths and collects the paths in
 * WLayer0.TMP. DeepCutRun clamps the settings, prepares the contours once, lists the depths and
 * passes them in order to DeepCutLevel, which derives the tool for its depth, builds the path in
 * scratch layer files and appends them. The steps share CamError, and a value above zero ends the
 * run. The other functions copy the settings to and from the path record and keep Z step, count,
 * height and angle consistent for the dialog.
 */
#include "pictures/stamp/DeepCut.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/stamp/StampPaths.h"
#include "pictures/stamp/StampSource.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/DepthPath.h"
#include "toolpath/ToolTable.h"
#include "toolpath/WorkLayerFiles.h"

namespace quor {

namespace {

constexpr f32 kDeepCutCornerLimit = 0.6283f;
constexpr i16 kDeepCutDrawColour = 12;
constexpr const char* kDeepLevelFile = "WLayer1.TMP";
constexpr const char* kDeepOutlineFile = "VekAR8.TMP";

// NaN and infinity are caught first because std::clamp would hand a NaN straight back.
// ClampDeepCutSettings passes the default as fallback, the DeepCutTake functions the value held so
// far.
f32 DeepClampF(f32 v, f32 lo, f32 hi, f32 fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

std::string DeepLayer(int n) { return WLayerTmpName(n); }

// Moves the records of the level file into WLayer0.TMP: as they are with
// ramps off (line records become points at the depth), else with ramps.
void DeepAppendLevel(const std::string& file, f32 previous, f32 depth, f32 ramp) {
    AppendLevelWithRamps(file, DeepLayer(0), previous, depth, ramp);
}

// One level: contour path at W + U, clearing when due, appended.
void DeepCutLevel(const TDeepCutSettings& s, const TPathParams& settings, const TToolRecord& tool,
                  const TExtent2D& extent, const std::string& frame, f32 previous, f32 depth, bool last) {
    TStampTool tools[kStampTools];
    // Only row 1 gets a tool; the other rows stay empty correction rows, so the clearing sees a
    // single tool.
    for (TStampTool& t : tools) t = EmptyCorrectionToolRow();
    tools[1] = DeepCutLevelTool(tool, s.slot, depth, s.angle, s.tipOffset);
    TStampTool& entry = tools[1];
    const f32 W = entry.effectiveWidth;
    const f32 C = W + s.extraTip;
    // The tolerance is a little wider than the path distance C. With C = 2 and a tip offset of 1
    // it is min(2.5, max(2.01, 2.1)) = 2.1.
    const f32 L = ToleranceFor(s.tipOffset / 2.0f, C);
    const u8 side = settings.GL;

    RadiusCorrectFile(kStampContours, side, L, f32(settings.A3 * kDegToRad), kDeepCutCornerLimit);
    if (CamError > 0) return;
    const std::string levelFile = DeepLayer(1);
    CreateEmptyFile(levelFile);
    // A flank angle above 1 degree gets its path from BuildDepthPath. A steeper tool gets a plain
    // outline at distance C, built in a file of its own and copied to the level file only on
    // success.
    if (tool.FWi > 1.0f) {
        BuildDepthPath(levelFile, side, entry, L, s.extraTip);
    } else {
        BuildPathRetry(kStampContours, kDeepOutlineFile, side, L, C, tool.colour, 1);
        if (CamError <= 0) CopyFileBlocks(kDeepOutlineFile, levelFile, false);
    }
    if (CamError > 0) return;

    // Clearing runs on the last level, or on each one when levels is 1, and not at all for the
    // method kClearNone.
    const bool clear = s.method != kClearNone && (last || s.levels == 1);
    const std::string clearing = DeepLayer(kStampClearingLayer);
    CreateEmptyFile(clearing);
    if (clear) {
        // The entry refers to tools[1], so this widens the tip for the clearing call. It has to
        // come after BuildDepthPath, which works with the tip width that DeepCutLevelTool
        // computed.
        entry.FrS = s.tipOffset;
        TPathParams copy = settings;
        copy.flag28 = 0;
        ClearStampArea(tools, copy, extent, LayoutLimits, frame, s.raised, s.method,
                       tool.colour, 0.0f, L, C, L, 1);
        if (CamError > 0) return;
    }
    // The clearing is appended ahead of the contour path, so within a level the area is cleared
    // before its outline is cut.
    if (clear) DeepAppendLevel(clearing, previous, depth, s.rampAngle);
    DeepAppendLevel(levelFile, previous, depth, s.rampAngle);
    CreateEmptyFile(clearing);
    CreateEmptyFile(levelFile);
}

}  // namespace

TDeepCutSettings DeepCutSettingsOf(const TPathParams& r) {
    TDeepCutSettings s;
    s.slot = r.value75;
    s.height = r.value77;
    s.angle = r.value81;
    s.zStep = r.value85;
    s.count = r.value89;
    s.tipOffset = r.value91;
    s.extraTip = r.value95;
    s.rampAngle = r.value99;
    s.method = char(r.byte103);
    s.levels = r.byte104;
    s.leading = r.byte105;
    s.raised = r.char106;
    return s;
}

// Writes the deep-cut fields alone; the rest of the record keeps what the caller put there, so a
// record meant for storing must have been read first.
void PutDeepCutSettings(TPathParams& r, const TDeepCutSettings& s) {
    r.value75 = s.slot;
    r.value77 = s.height;
    r.value81 = s.angle;
    r.value85 = s.zStep;
    r.value89 = s.count;
    r.value91 = s.tipOffset;
    r.value95 = s.extraTip;
    r.value99 = s.rampAngle;
    r.byte103 = u8(s.method);
    r.byte104 = s.levels;
    r.byte105 = s.leading;
    r.char106 = s.raised;
}

void ClampDeepCutSettings(TDeepCutSettings& s) {
    const TDeepCutSettings d;
    if (s.slot < 0 || s.slot >= kToolSlots) s.slot = d.slot;
    s.height = DeepClampF(s.height, 0.001f, 999.999f, d.height);
    s.angle = DeepClampF(s.angle, 0.0f, 79.999f, d.angle);
    s.zStep = DeepClampF(s.zStep, 0.01f, 99.999f, d.zStep);
    s.count = std::clamp<i16>(s.count, 2, 99);
    s.tipOffset = DeepClampF(s.tipOffset, 0.01f, 1e6f, d.tipOffset);
    // The lower bound needs the tip offset already clamped above. A tip offset of 1 allows -0.99
    // at the least, which keeps the sum of both at 0.01 or more.
    s.extraTip = DeepClampF(s.extraTip, -(s.tipOffset - 0.01f), 99.999f, d.extraTip);
    s.rampAngle = DeepClampF(s.rampAngle, 10.0f, 90.0f, d.rampAngle);
    if (s.method != 'Z' && s.method != 'Y' && s.method != 'C' && s.method != 'D' && s.method != 'K')
        s.method = d.method;
    if (s.levels != 1 && s.levels != 2) s.levels = d.levels;
    if (s.leading != 1 && s.leading != 2) s.leading = d.leading;
    if (s.raised != 'E' && s.raised != 'V') s.raised = d.raised;
}

// Height 10 with step 3 gives 3, 6, 9, 10. A rest below 0.001 ends the list, so rounding in a step
// such as 3.3333 adds no sliver level. The test D <= P stops a step too small to change the float.
// Unusable input gives an empty list.
std::vector<f32> DeepCutLevels(f32 height, f32 zStep) {
    std::vector<f32> out;
    if (!(height > 0.0f) || !(zStep > 0.0f) || !std::isfinite(height) || !std::isfinite(zStep)) return out;
    f32 P = 0.0f;
    for (;;) {
        const f32 D = std::min(P + zStep, height);
        const bool last = height - D < 0.001f || D <= P;
        out.push_back(D);
        P = D;
        if (last || i32(out.size()) >= kDeepCutMaxLevels) break;
    }
    return out;
}

// The 0.001 applies to the quotient, not to the depth: height 10 and step 3 give 3.333 and so 4
// levels, step 2.5 gives exactly 4.
i32 DeepCutCountForStep(f32 height, f32 zStep) {
    if (!(zStep > 0.0f)) return 0;
    const f64 x = f64(height) / f64(zStep);
    const f64 t = std::trunc(x);
    return i32(t) + (x - t > 0.001 ? 1 : 0);
}

// Entering the same step again makes it lead but leaves the count alone.
void DeepCutTakeZStep(TDeepCutSettings& s, f32 zStep) {
    const bool changed = zStep != s.zStep;
    s.zStep = DeepClampF(zStep, 0.01f, 99.999f, s.zStep);
    s.leading = 1;
    if (changed) s.count = i16(std::clamp(DeepCutCountForStep(s.height, s.zStep), 1, 32767));
}

// For height 10 a new count of 3 sets the step to 3.333. A value that is not finite changes
// nothing, not even which value leads.
void DeepCutTakeCount(TDeepCutSettings& s, f32 count) {
    if (!std::isfinite(count)) return;
    const i16 n = i16(std::clamp<f32>(std::round(count), 2.0f, 99.0f));
    const bool changed = n != s.count;
    s.count = n;
    s.leading = 2;
    if (changed) s.zStep = s.height / f32(n);
}

// From 4 levels of 2.5, a height of 20 gives step 5 when the count leads, or 8 levels when the
// step leads.
void DeepCutTakeHeight(TDeepCutSettings& s, f32 height, f32 angle) {
    s.height = DeepClampF(height, 0.001f, 999.999f, s.height);
    s.angle = DeepClampF(angle, 0.0f, 79.999f, s.angle);
    if (s.leading == 2) s.zStep = s.height / f32(std::max<i16>(s.count, 1));
    else s.count = i16(std::clamp(DeepCutCountForStep(s.height, s.zStep), 1, 32767));
}

// The checks run in this order and the first failure wins. The negated comparison also catches a
// tip offset that is NaN.
u16 DeepCutRefusal(TDeepCutSettings& s, const TToolRecord& tool) {
    if (s.angle < tool.FWi) return kMsgDeepCutAngle;
    if (!(s.tipOffset >= 0.01f)) {
        s.tipOffset = 0.01f;
        return kMsgDeepCutTipOffset;
    }
    if (ToolMissingFieldsOf(tool, 30) != 0) return kMsgDeepCutToolIncomplete;
    return 0;
}

f32 ToleranceFor(f32 a, f32 g) { return std::min(g + a, std::max(g + 0.01f, 1.05f * g)); }

f32 DeepCutTipOffset(const TToolRecord& tool) {
    if (tool.FrK > 0.0f) return tool.FrS + f32(std::cos(f64(tool.FWi) * kDegToRad)) * tool.FrK;
    return tool.FrS;
}

// With depth 10, alpha 30 degrees, R = 1 and T = 1, reach is 9.5, W is 0.577 x 9.5 + 1 = 6.485 and
// the tip width 6.485 - 5.774 = 0.711. The depth cancels out of the tip width, so it is the same
// on each level.
TStampTool DeepCutLevelTool(const TToolRecord& tool, i16 slot, f32 depth, f32 alpha, f32 tipOffset) {
    const f64 a = f64(alpha) * kDegToRad;
    const f64 tn = SafeTan(a);
    const f64 R = tool.FrK;
    const f64 reach = R > 0.0 ? f64(depth) - (1.0 - std::sin(a)) * R : f64(depth);
    const f64 W = tn * reach + f64(tipOffset);
    TStampTool e = EmptyCorrectionToolRow();
    e.slot = slot;
    e.colour = tool.colour;
    e.FEt = depth;
    e.value46 = tool.Off;
    e.FrS = R > 0.0 ? f32(std::max(0.0, W - tn * f64(depth))) : tool.FrS;
    e.FWi = tool.FWi;
    e.FrK = tool.FrK;
    e.effectiveWidth = f32(W);
    e.strategy = '3';
    return e;
}

void DeepCutRun(const TPathParams& record, const TExtent2D& extent, const std::string& frame) {
    CamError = 0;
    if (!StampSourcePresent()) {
        ShowErrorNumber(kMsgStampNoSource);
        CamError = ceNoData;
        return;
    }
    TDeepCutSettings s = DeepCutSettingsOf(record);
    ClampDeepCutSettings(s);
    TToolRecord tool;
    GetTool(tool, s.slot);
    // G is the path distance at full height, without the corner radius reduction. The source is
    // prepared once with the tolerance for this widest case; angle 10, height 10 and tip offset 1
    // give G = 2.763 and L = 2.901.
    const f32 G = f32(SafeTan(f64(s.angle) * kDegToRad)) * s.height + s.tipOffset + s.extraTip;
    const f32 L = ToleranceFor(s.tipOffset / 2.0f, G);
    KernelInfoLine(0, {}, 0, 0);
    WriteSingleToolHeader(s.slot);
    PrepareStampSource(L, record.PN, record.DC, record.GL, s.raised == 'V');
    if (CamError > 0) return;
    if (record.SI > 1) RefineContours(kStampContours, record.GL ^ 1, record.SI, -1);

    // Carries the depth of the level before, so ramps start where that level ended; the first one
    // starts at 0.
    f32 previous = 0.0f;
    const std::vector<f32> levels = DeepCutLevels(s.height, s.zStep);
    for (std::size_t i = 0; i < levels.size() && CamError <= 0; ++i) {
        const bool last = i + 1 == levels.size();
        DeepCutLevel(s, record, tool, extent, frame, previous, levels[i], last);
        previous = levels[i];
    }
    if (CamError > 0) ReportCamError();
}

}  // namespace quor
