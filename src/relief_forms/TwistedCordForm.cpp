/*
 * Builds a cord in a relief layer from two rasters: the user's cross profile stamped along the
 * contours, and short slanted strokes stamped into a second raster whose untouched cells decide
 * where the first one is erased. ComputeCord opens and closes the layer around FillCordLayer,
 * which loads contours and profile, takes its measures from CordSizes, stamps the ridge, lays a
 * stroke at each centre from CordBeads and merges with CombineCordLayers. Errors travel through
 * the shared CamError; one found after a stamping step leaves before the merge.
 */
#include "relief_forms/TwistedCordForm.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "foundation/base/CamState.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileStamper.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"
#include "toolpath/LineTypes.h"

namespace quor {

namespace {

constexpr i32 kKdBeadShape = 6;
// Floor for the derived sizes: a share of 100 makes L - L share / 100 zero and a negative gap
// makes the gap term negative, yet lengths and spacing must stay positive.
constexpr f64 kKdMinSize = 0.01;

bool KdFinite(f64 a, f64 b, f64 c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The dash pattern of drawn pieces and gaps of half the spacing each.
TLineType KdPattern(f64 spacing) {
    TLineType t{};
    t.count = 2;
    t.dashes[0] = f32(spacing / 2);
    t.dashes[1] = -f32(spacing / 2);
    t.length = f32(spacing);
    return t;
}

f64 KdDistance(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(f64(a.x) - f64(b.x), f64(a.y) - f64(b.y));
}

}  // namespace

TCordSizes CordSizes(f64 length, f64 share, f64 gap) {
    // With length 10, share 30 and gap 50 this gives half-length 7, bead size 3, gap term 3 and
    // spacing 6 + 3 = 9. With gap -25 the term would be -1.5, is raised to 0.01, and the spacing
    // becomes 6.01.
    TCordSizes s;
    s.halfLength = std::max(length - length * share / 100, kKdMinSize);
    s.beadSize = std::max(share * length / 100, kKdMinSize);
    s.gapTerm = std::max(gap / 100 * share * length / 50, kKdMinSize);
    s.spacing = std::max(share * length / 50 + s.gapTerm, length / 10);
    return s;
}

f64 CordPieceCount(const std::vector<TVectorRecord>& records, f64 spacing) {
    f64 length = 0, contours = 0;
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Record 0 opens a contour whatever its kind. A start adds no length, so the jump from one
        // contour to the next is not counted.
        if (records[k].kind == 11 || k == 0) ++contours;
        else length += KdDistance(records[k - 1], records[k]);
    }
    // A spacing that is zero, negative or not a number yields HUGE_VAL, which fails the callers'
    // test against kCordBeadsMax.
    return spacing > 0 ? length / spacing + contours : HUGE_VAL;
}

std::vector<TCordBead> CordBeads(const std::vector<TVectorRecord>& records, f64 spacing, f64 angleDegrees) {
    std::vector<TCordBead> beads;
    if (records.empty() || !(spacing > 0) || !std::isfinite(spacing) || !std::isfinite(angleDegrees)) return beads;
    // The negated comparison also refuses a count that is not a number. It must come before
    // DashContours, as it bounds how many pieces are made.
    if (!(CordPieceCount(records, spacing) <= kCordBeadsMax)) return beads;
    std::vector<TVectorRecord> pieces;
    DashContours(records.data(), i64(records.size()), pieces, false, KdPattern(spacing));
    // A cord running along +x with a bead angle of 30 gets the axis 0 + 90 + 30 = 120 degrees,
    // held in radians.
    const f64 turn = std::numbers::pi / 2 + angleDegrees * std::numbers::pi / 180;
    // The bead at output point k: its direction from the previous point, or
    // the one before it when the previous one lies too close.
    auto place = [&](std::size_t k) {
        const TVectorRecord& p = pieces[k];
        f64 dx = 0, dy = 0;
        if (k >= 1) {
            std::size_t from = k - 1;
            // With spacing 6, a previous point nearer than 0.3 is passed over, since so short a
            // step gives a poor direction.
            if (KdDistance(pieces[from], p) < spacing / 20 && k >= 2) from = k - 2;
            dx = f64(p.x) - pieces[from].x;
            dy = f64(p.y) - pieces[from].y;
        }
        // Keeps the division below defined for a vertical step; the sign of dy then gives nearly
        // +pi/2 or -pi/2. At k = 0 both differences are zero and the direction is 0.
        if (std::fabs(dx) < 0.0001) dx = 0.0001;
        f64 direction = std::atan(dy / dx);
        // atan covers just the right half plane, so a step towards -x needs the extra half turn.
        if (dx < 0) direction += std::numbers::pi;
        beads.push_back({p.x, p.y, direction + turn});
    };
    // A piece ends where the next point starts a new one (kind 11). The final piece has no
    // successor and is handled after the loop.
    for (std::size_t k = 0; k + 1 < pieces.size(); ++k)
        if (pieces[k].kind != 11 && pieces[k + 1].kind == 11) place(k);
    if (!pieces.empty()) {
        const TVectorRecord& last = pieces.back();
        const f64 fromX = beads.empty() ? pieces.front().x : beads.back().x;
        const f64 fromY = beads.empty() ? pieces.front().y : beads.back().y;
        if (std::hypot(f64(last.x) - fromX, f64(last.y) - fromY) >= 0.9 * spacing) place(pieces.size() - 1);
    }
    return beads;
}

void CombineCordLayers(TReliefRaster& ridge, const TReliefRaster& beads) {
    // The common area guards against rasters of different size; ridge cells beyond it keep their
    // values.
    const i32 rows = std::min(ridge.Rows(), beads.Rows());
    const i32 columns = std::min(ridge.Columns(), beads.Columns());
    for (i32 i = 0; i < rows; ++i) {
        i16* r = ridge.Row(i);
        const i16* b = beads.Row(i);
        for (i32 j = 0; j < columns; ++j) {
            if (r[j] < kFormLowestValue) continue;
            if (b[j] < kFormLowestValue) {
                r[j] = kFormUnsetValue;
                continue;
            }
            // Added in 32 bits because two i16 heights can overflow: 30000 + 10000 is held at
            // 32767. The lower clamp keeps a deep sum from dropping into the range that means
            // unset.
            const i32 sum = i32(r[j]) + i32(b[j]);
            r[j] = i16(std::clamp<i32>(sum, kFormLowestValue, kFormHighestValue));
        }
    }
}

void FillCordLayer(const std::string& profile, f32 baseHeight, f32 share, f32 gap, f32 angle, TReliefRaster& layer,
                   i32& rowIndex) {
    (void)rowIndex;
    if (profile.empty() || !layer.rowTable || !KdFinite(share, gap, angle) || !std::isfinite(baseHeight)) return;
    std::vector<TVectorRecord> records;
    TExtent2D extent{};
    i32 count = 0;
    LoadSelectionWithExtent(records, extent, count);
    // Cuts the vector to the reported count, since the code below goes by records.size().
    records.resize(std::size_t(std::clamp<i32>(count, 0, i32(records.size()))));
    if (records.empty()) return;
    auto points = std::make_unique<TProfilePoint[]>(kProfileSampleCount + 1);
    i32 pointCount = 0;
    LoadProfilePoints(profile, points.get(), pointCount);
    auto cross = std::make_unique<TProfileCurve>();
    ResampleProfile(points.get(), pointCount, *cross, 1.0f, 1.0f);
    const f64 length = cross->length;
    // A cross profile without length gives an empty ridge: nothing to cut
    // into beads.
    if (pointCount < 1 || !(length > 0) || !std::isfinite(length)) return;
    const TCordSizes s = CordSizes(length, share, gap);
    // Tested here as well as in CordBeads: there the result would be an empty list, and merging an
    // empty bead raster would erase the whole ridge.
    if (!(CordPieceCount(records, s.spacing) <= kCordBeadsMax)) {
        CamError = kCordTooMany;
        return;
    }
    StampToolAlongRecords(records.data(), i32(records.size()), layer, *cross, 0, 0, 1, baseHeight, 0);
    if (CamError != 0) return;
    // The bead's own cross-section is made in the size beadSize and read from kProfileEditorFile
    // into a second curve, so the user's profile in cross stays as it is.
    StandardProfileToWork2(kKdBeadShape, f32(s.beadSize), 0.0f);
    auto bead = std::make_unique<TProfileCurve>();
    LoadProfileCurve(kProfileEditorFile, bead->samples, bead->length, bead->step, bead->endHeight);
    TReliefRaster beads;
    beads.header = layer.header;
    if (!AllocLayerRows(beads)) {
        CamError = 1;
        return;
    }
    // Cells that no stroke touches must read as unset, because CombineCordLayers opens the gaps by
    // that value.
    FillLayer(beads, kReliefUnset);
    const std::vector<TCordBead> list = CordBeads(records, s.spacing, angle);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const TCordBead& b = list[k];
        // The key is polled at every 256th bead (k = 255, 511 and so on) to keep the loop fast.
        // The bead in hand is still stamped before the CamError test below leaves.
        if ((k & 255) == 255 && ReliefEscPressed()) CamError = 1;
        // The stroke reaches halfLength to both sides of the centre: with half-length 7 and an
        // axis of 90 degrees, a bead at (0, 0) runs from (0, -7) to (0, 7).
        const f64 c = std::cos(b.axis) * s.halfLength, n = std::sin(b.axis) * s.halfLength;
        const TVectorRecord from = MakeRecord(10, f32(b.x - c), f32(b.y - n), 0.0f);
        const TVectorRecord to = MakeRecord(10, f32(b.x + c), f32(b.y + n), 0.0f);
        StampToolAtPoint(from, 0, 0, beads, *bead, 0, 0);
        StampToolAlongSegment(from, to, beads, *bead, 0, 0, 0, 0, 1);
        if (CamError != 0) return;
    }
    CombineCordLayers(layer, beads);
}

void ComputeCord(const std::string& profile, TCombineMode mode, u8 progress, f32 baseHeight, f32 share, f32 gap,
                 f32 angle) {
    (void)progress;
    if (profile.empty()) return;
    TReliefRaster layer;
    i32 rowIndex = 0;
    OpenLayer(layer, rowIndex);
    // A failed OpenLayer skips the filling, but CloseLayer is still called.
    if (CamError == 0) FillCordLayer(profile, baseHeight, share, gap, angle, layer, rowIndex);
    CloseLayer(layer, 0, mode);
}

}  // namespace quor
