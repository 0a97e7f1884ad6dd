/*
 * Turns a spiral pattern's parameters into a relief layer by stamping a profile along a generated
 * spiral path. RunSpiralPattern copies the profile file to a work file and loads its points, then
 * SpiralToLayer generates the path, resamples the profile and stamps it. Each stage returns early
 * when its input is unusable, before any stamping begins. The remaining functions supply defaults,
 * read and write the stored object, and save the centre as a small contour.
 */
#include "relief_tools/SpiralPattern.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProfileStamper.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/PatternLines.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/WeaveTool.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

// Only the centre is computed: the middle of the layout limits, so limits of 0..200 by 0..100 give
// (100, 50). All else keeps the struct's initial values.
TSpiralPatternParams SpiralDefaults() {
    TSpiralPatternParams p;
    p.centre = MakeRecord(10, (LayoutLimits.min.x + LayoutLimits.max.x) / 2,
                          (LayoutLimits.min.y + LayoutLimits.max.y) / 2);
    return p;
}

void ReadRSCHNEObject(i32 n, TSpiralPatternParams& p) {
    ReadRschneProps(n, p.profile, p.centre, p.startRadius, p.endRadius, p.pitch, p.startAngle, p.angleStep, p.startZ,
                    p.endZ, p.endCircles, p.baseHeight, p.mode);
    p.centre.kind = 10;
    p.centre.value = 0;
    // Any letter other than E, J or K becomes N, so later code meets only these four.
    if (p.endCircles != 'E' && p.endCircles != 'J' && p.endCircles != 'K') p.endCircles = 'N';
}

bool WriteRSCHNEObject(const std::string& file, const TSpiralPatternParams& p) {
    return WriteRschneProps(file, p.profile, p.centre, p.mode, p.baseHeight, p.endCircles, p.endZ, p.startZ,
                            p.angleStep, p.startAngle, p.pitch, p.endRadius, p.startRadius);
}

// The height change divided by the number of turns, without sign. Radii 10 and 40 at pitch 5 make
// 6 turns, so a climb from 0 to 3 gives 0.5 per turn. Equal radii or a zero pitch would divide by
// zero or give no finite result, and return 0 instead.
f64 SpiralRisePerTurn(const TSpiralPatternParams& p) {
    const f64 turns = std::fabs(f64(p.startRadius) - p.endRadius) / std::fabs(f64(p.pitch));
    if (!(turns > 0) || !std::isfinite(turns)) return 0;
    const f64 rise = std::fabs(f64(p.endZ) - p.startZ) / turns;
    return std::isfinite(rise) ? rise : 0;
}

bool SpiralPathRecords(const TSpiralPatternParams& p, std::vector<TVectorRecord>& records, i32& count) {
    count = 0;
    const f64 toRad = kPi / 180.0;
    // GenerateSpiral reports failure as true, so the result is inverted below. It takes radians,
    // while the parameters hold degrees, and expects the centre's y before its x.
    const bool failed = GenerateSpiral(records, count, p.endCircles, p.endZ, p.startZ, f32(SpiralRisePerTurn(p)),
                                       p.pitch, f32(p.angleStep * toRad), f32(p.startAngle * toRad), p.endRadius,
                                       p.startRadius, p.centre.y, p.centre.x);
    if (failed) count = 0;
    return !failed && count > 0;
}

void SpiralToLayer(const TSpiralPatternParams& p, const TProfilePoint* points, i32 pointCount, TReliefRaster& layer,
                   i32&) {
    std::vector<TVectorRecord> records;
    i32 count = 0;
    if (!SpiralPathRecords(p, records, count)) return;
    if (count >= kSpiralPointsMax) {
        // The spiral was cut short: nothing of it is merged.
        ReportBandTooLarge();
        return;
    }
    auto curve = std::make_unique<TProfileCurve>();
    ResampleProfile(points, pointCount, *curve, 1.0f, 1.0f);
    // Written as negated comparisons so that a NaN length or step is refused along with zero and
    // negative ones.
    if (!(curve->length > 0) || !(curve->step > 0)) return;
    StampToolAlongRecords(records.data(), count, layer, *curve, 0, 0, 1, std::isfinite(p.baseHeight) ? p.baseHeight : 0,
                          0.0f);
}

void RunSpiralPattern(const TSpiralPatternParams& p, TReliefRaster& layer, i32& rowIndex) {
    // A file of at most one byte is treated like a missing one.
    if (p.profile.empty() || FileSizeOf(p.profile) <= 1) {
        ReportMissingFile(p.profile);
        return;
    }
    if (!TransferVectorFile(p.profile, kProfileWorkFile, kTransferReplace, -1)) return;
    std::vector<TProfilePoint> points(std::size_t(kProfilePointsMax) + 1);
    i32 count = 0;
    LoadProfilePoints(kProfileWorkFile, points.data(), count);
    // A single point spans no profile, so at least two are needed.
    if (count < 2) return;
    SpiralToLayer(p, points.data(), count, layer, rowIndex);
}

void ResolveSpiralProfile(std::string& name) { ResolveBandProfile(name); }

// Replaces the selection file with two records at the same centre. With keepTag, the first old
// record's value is carried over, so it must be read before the write. If the file is unreadable
// or empty, the tag is 0.
bool WriteSpiralCentreContour(const TVectorRecord& centre, bool keepTag) {
    std::vector<TVectorRecord> old;
    f32 tag = 0;
    if (keepTag && ReadRecordFile(kObjectSelectionFile, old) && !old.empty()) tag = old.front().value;
    const TVectorRecord records[2] = {MakeRecord(11, centre.x, centre.y, tag), MakeRecord(10, centre.x, centre.y, 0)};
    return WriteRecordFile(kObjectSelectionFile, records, 2);
}

}  // namespace quor
