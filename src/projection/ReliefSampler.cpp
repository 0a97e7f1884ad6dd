/*
 * Turns a point in world coordinates into a relief depth or height. The point is located in the
 * grid, the four cells around it are blended, and the raw value goes through the depth rule.
 * ReliefDepthAt does this over a relief in memory; the row cache does it over an open file of
 * which it keeps two neighbouring rows, so it must be opened first. Heights for unrolling take a
 * separate way that clamps to the edge instead of reporting a point as outside.
 */
#include "projection/ReliefSampler.h"

#include <algorithm>
#include <cmath>

#include "foundation/files/GuardedFiles.h"
#include "relief/ReliefGuardedIo.h"

namespace quor {

TReliefDepthRule ReliefDepthRuleOf(const TReliefHeader& header, bool zSign) {
    TReliefDepthRule r;
    r.zmax = header.zmax;
    r.dz = header.dz;
    r.z0 = header.z0;
    r.zSign = zSign;
    return r;
}

bool LocateReliefCell(const TReliefHeader& header, f64 x, f64 y, TReliefCellPos& pos) {
    const f64 u = (x - f64(header.x0)) / f64(header.dx);
    const f64 w = (y - f64(header.y0)) / f64(header.dy);
    // A number that is none fails both tests.
    if (!(u >= 0.0 && u < f64(header.columns) - 1.0) || !(w >= 0.0 && w < f64(header.rows) - 1.0)) return false;
    // With x0 = 0, dx = 0.5 and 5 columns, x = 1.3 is u = 2.6, so column 2 and fx 0.6, while x =
    // 2.0 on the last column is already outside. That keeps column + 1 and fileRow - 1 within the
    // grid.
    pos.column = i32(std::floor(u));
    pos.yIndex = i32(std::floor(w));
    pos.fileRow = i32(header.rows) - 1 - pos.yIndex;
    pos.fx = u - pos.column;
    pos.fy = w - pos.yIndex;
    return true;
}

void StartReliefDepthSampler(TReliefDepthSampler& s, const TReliefRaster& raster, bool zSign) {
    // Only the address is kept, so the raster has to outlive the sampler.
    s.raster = &raster;
    s.rule = ReliefDepthRuleOf(raster.header, zSign);
    s.maxDepth = 0;
    s.unsetPoints = 0;
}

f64 ReliefDepthAt(TReliefDepthSampler& s, f64 x, f64 y) {
    TReliefCellPos p;
    if (s.raster->Rows() == 0 || !LocateReliefCell(s.raster->header, x, y, p)) return 0.0;
    f64 v = 0;
    if (!BilinearReliefValue(s.raster->Row(p.fileRow), s.raster->Row(p.fileRow - 1), p, v)) {
        ++s.unsetPoints;
        return 0.0;
    }
    const f64 d = ReliefDepthOfValue(s.rule, v);
    if (d > s.maxDepth) s.maxDepth = d;
    return d;
}

// ---- The row cache ---------------------------------------------------------------

bool TReliefRowCache::Open(std::string_view name, const TReliefHeader& header, bool zSign) {
    Close();
    header_ = header;
    rule_ = ReliefDepthRuleOf(header, zSign);
    upper_.assign(std::size_t(header.columns), 0);
    lower_.assign(std::size_t(header.columns), 0);
    // Located file rows start at 1, so -1 is neighbour to none of them and the first lookup reads
    // both rows.
    cachedLower_ = -1;
    unset_ = 0;
    rowsRead_ = 0;
    GuardedReset(file_, name, 2, 0);
    return file_.IsOpen();
}

void TReliefRowCache::Close() {
    if (file_.IsOpen()) GuardedClose(file_);
}

void TReliefRowCache::ReadRow(i32 fileRow, std::vector<i16>& into) {
    Seek(file_, kReliefHeaderRecords + i64(header_.columns) * fileRow);
    i32 done = 0;
    GuardedBlockRead(file_, into.data(), i32(header_.columns), done);
    // A row the file does not hold whole counts as unset.
    std::fill(into.begin() + std::max(done, 0), into.end(), kReliefUnset);
    ++rowsRead_;
}

TReliefHit TReliefRowCache::ValueAt(f64 x, f64 y, f64& v) {
    TReliefCellPos p;
    if (!file_.IsOpen() || !LocateReliefCell(header_, x, y, p)) return TReliefHit::Outside;
    const i32 r = p.fileRow;
    // With rows 7 and 6 cached, row 6 swaps the buffers and reads row 5 into upper_, and row 8
    // swaps them and reads row 8 into lower_; a longer jump reads both.
    if (r != cachedLower_) {
        if (r == cachedLower_ - 1) {
            // One row up: the upper row becomes the lower one.
            lower_.swap(upper_);
            ReadRow(r - 1, upper_);
        } else if (r == cachedLower_ + 1) {
            upper_.swap(lower_);
            ReadRow(r, lower_);
        } else {
            ReadRow(r, lower_);
            ReadRow(r - 1, upper_);
        }
        cachedLower_ = r;
    }
    if (!BilinearReliefValue(lower_.data(), upper_.data(), p, v)) {
        ++unset_;
        return TReliefHit::Unset;
    }
    return TReliefHit::Inside;
}

f64 TReliefRowCache::DepthAt(f64 x, f64 y) {
    f64 v = 0;
    if (ValueAt(x, y, v) != TReliefHit::Inside) return 0.0;
    return ReliefDepthOfValue(rule_, v);
}

// ---- Heights for unrolling -----------------------------------------------------------

namespace {
// The cell index and fraction along one axis, clamped into the grid.
void UnrollClampedAxis(f64 u, i32 count, i32& i, f64& f) {
    if (count < 2) {
        i = 0;
        f = 0;
        return;
    }
    if (!(u > 0.0)) u = 0.0;
    if (u > f64(count - 1)) u = f64(count - 1);
    // The index stops at count - 2 so that a next cell exists: with count 5, u = 7 is cut to 4 and
    // gives cell 3 with fraction 1, the value of the edge itself.
    i = std::min(i32(std::floor(u)), count - 2);
    f = u - i;
}
}  // namespace

bool ReliefUnrollHeight(const TReliefRaster& raster, f64 x, f64 y, f64& height) {
    const TReliefHeader& h = raster.header;
    if (raster.Rows() == 0) return false;
    i32 c = 0, j = 0;
    f64 fx = 0, fy = 0;
    UnrollClampedAxis((x - f64(h.x0)) / f64(h.dx), raster.Columns(), c, fx);
    UnrollClampedAxis((y - f64(h.y0)) / f64(h.dy), raster.Rows(), j, fy);
    const i32 c1 = std::min(c + 1, raster.Columns() - 1);
    // With a single row both indices are 0, and since fy is then 0 as well, the row stands for
    // itself.
    const i32 lower = raster.Rows() - 1 - j, upper = std::max(lower - 1, 0);
    const i16 a = raster.Row(lower)[c], b = raster.Row(lower)[c1];
    const i16 e = raster.Row(upper)[c], f = raster.Row(upper)[c1];
    if (a < kReliefUnsetBelow || b < kReliefUnsetBelow || e < kReliefUnsetBelow || f < kReliefUnsetBelow) return false;
    const f64 l = a + fx * (f64(b) - a);
    const f64 u = e + fx * (f64(f) - e);
    height = (l + fy * (u - l)) * f64(h.dz);
    return true;
}

}  // namespace quor
