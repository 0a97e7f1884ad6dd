/*
 * Projects flat paths onto a relief with a tilt record in front of each point, and reworks such
 * tilted paths for small contours, for distortion and for the machine. The core takes the source
 * records one by one, samples height and slope, buffers points in a run while their tilt stays the
 * same, and appends them to the result in blocks. Depth counts downwards, so lifting the tool
 * means a smaller value. A tilt record holds the Y-slope angle in x and the X-slope angle in y, in
 * radians; after conversion for a tilting machine x is 0, y holds B, and value holds C or the
 * mould's turn.
 */
#include "projection/MultiAxisPaths.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "platform/PascalFile.h"
#include "projection/ProjectionServices.h"
#include "projection/ReliefSampler.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefRasters.h"
#include "toolpath/PathOutput.h"

namespace quor {

namespace {

// The five-point smoothing of the slope samples.
constexpr f64 kMaxSmoothWeights[5] = {0.213, 0.7, 1.0, 0.7, 0.213};
// The sum of the weights above, 0.213 + 0.7 + 1.0 + 0.7 + 0.213. It has to change with them, or
// smoothed slopes would come out scaled.
constexpr f64 kMaxSmoothSum = 2.826;

// A buffered output point. The tilts stand Y first, as in the tilt record, and the brace lists
// that build entries depend on this order. Equality is exact, without a tolerance.
struct TMaxRunEntry {
    i16 kind = 0;
    f64 x = 0, y = 0, z = 0;
    f64 yTilt = 0, xTilt = 0;
    bool operator==(const TMaxRunEntry& o) const {
        return kind == o.kind && x == o.x && y == o.y && z == o.z && yTilt == o.yTilt && xTilt == o.xTilt;
    }
};

struct TMaxPoint {
    f64 x = 0, y = 0, z = 0;
};

// One core run.
class TMultiAxisCore {
public:
    // Keeps references to the relief and its header, so the raster has to outlive the core.
    TMultiAxisCore(const TReliefRaster& relief, bool zSign, bool smoothing, f64 retract, const TMultiAxisParams& p,
                   const TMultiAxisHooks& hooks)
        : relief_(relief), h_(relief.header), smooth_(smoothing), retract_(retract), p_(p), hooks_(hooks) {
        rule_ = ReliefDepthRuleOf(h_, zSign);
        if (zSign) rule_.z0 = std::min<f64>(rule_.z0, 0.0);  // z0' = -z0, not below 0
        // Half a step, but at least one cell. Slopes are sampled 3 r1 to either side: step 2 on
        // cells of 0.1 gives r1 = 1 and samples 3 away, while a tiny step still spans three cells
        // each way.
        r1_ = std::max(p.stepX / 2, f64(h_.dx));
        r2_ = std::max(p.stepY / 2, f64(h_.dy));
    }

    i16 Run(const std::string& source, const std::string& result, f64 depth);

private:
    // The raw value at a relative point of a cell; smoothing replaces the
    // two columns of each row by their five-point means.
    f64 RowValue(i32 fileRow, i32 c) const {
        const i16* row = relief_.Row(fileRow);
        if (!smooth_) return row[c];
        const i32 cols = i32(h_.columns);
        f64 sum = 0;
        // Columns beyond the edge repeat the border value: at column 0 the first three weights all
        // fall on column 0.
        for (int k = -2; k <= 2; ++k) sum += kMaxSmoothWeights[k + 2] * row[std::clamp(c + k, 0, cols - 1)];
        return sum / kMaxSmoothSum;
    }
    // The value at column c + fx, y index j + fy (no inside test).
    f64 ValueAt(i32 c, f64 fx, i32 j, f64 fy) const {
        // File rows run against y: with 100 rows, y index 0 lies on file row 99 and its upper
        // neighbour on row 98.
        const i32 lower = i32(h_.rows) - 1 - j, upper = lower - 1;
        const f64 l = RowValue(lower, c) + fx * (RowValue(lower, c + 1) - RowValue(lower, c));
        const f64 u = RowValue(upper, c) + fx * (RowValue(upper, c + 1) - RowValue(upper, c));
        return l + fy * (u - l);
    }
    // The value at relative x', y' with the column and y index clamped
    // into the usable grid.
    f64 ClampedValue(f64 xr, f64 yr) const {
        const f64 u = xr / h_.dx, w = yr / h_.dy;
        i32 c = i32(std::floor(u)), j = i32(std::floor(w));
        f64 fx = u - c, fy = w - j;
        // The last usable cell is one short of the last column and row, because ValueAt also reads
        // c + 1 and j + 1. Beyond it the fraction becomes 1, which yields the border value itself.
        const i32 lastC = i32(h_.columns) - 2, lastJ = i32(h_.rows) - 2;
        if (c < 0) c = 0, fx = 0;
        if (c > lastC) c = lastC, fx = 1;
        if (j < 0) j = 0, fy = 0;
        if (j > lastJ) j = lastJ, fy = 1;
        return ValueAt(c, fx, j, fy);
    }
    // The lower bound is applied last and so wins if the two bounds cross.
    f64 Limit(f64 t, f64 hi, f64 lo) const {
        if (t > hi) t = hi;
        if (t < lo) t = lo;
        return t;
    }
    // Keeps the previous tilt while the change stays within the band, and otherwise trails the new
    // tilt by the band's width. With a band of 0.02 and a previous 0.10, a tilt of 0.11 gives 0.10
    // and 0.15 gives 0.13.
    f64 DeadBand(f64 t, f64 previous) const {
        const f64 d = t - previous, w = p_.deadBand;
        if (d > w) return t - w;
        if (d < -w) return t + w;
        return previous;
    }
    // Height and tilts at a world point: outside the grid the height is 0
    // and the tilts stay.
    void TiltsAt(f64 x, f64 y);
    // A point at depth below the surface point (x, y, g) with the current tilts.
    void PutDepthPoint(i16 kind, bool final, f64 g, f64 depth, f64 x, f64 y) {
        // Direction 1 goes down along the tilted axis, otherwise straight down. At depth 2 and an
        // X tilt of 30 degrees, direction 1 shifts x by -1 and adds 1.73 to the height; the other
        // adds 2 and leaves x alone.
        if (p_.depthDirection == 1)
            PutRunPoint({kind, x - depth * std::sin(xTilt_), y - depth * std::sin(yTilt_),
                          g + depth * std::cos(xTilt_) * std::cos(yTilt_), yTilt_, xTilt_},
                         final);
        else
            PutRunPoint({kind, x, y, g + depth, yTilt_, xTilt_}, final);
    }
    // The opposite way to direction 1 above, up along the axis from the surface point: a retract
    // of 10 at an X tilt of 30 degrees gives x + 5 and g - 8.66. It follows the axis for either
    // depth direction.
    TMaxPoint Retract(f64 x, f64 y, f64 g) const {
        return {x + retract_ * std::sin(xTilt_), y + retract_ * std::sin(yTilt_),
                g - retract_ * std::cos(xTilt_) * std::cos(yTilt_)};
    }
    void PutRunPoint(const TMaxRunEntry& e, bool final);
    void Flush(bool final);
    void WriteEntry(const TMaxRunEntry& e) {
        // The tilt goes first, because readers such as DistortRecords and TStandingMould apply a
        // tilt record to the points after it.
        Out(TiltRecord(e.yTilt, e.xTilt));
        Out(MakeRecord(e.kind, f32(e.x), f32(e.y), f32(e.z)));
    }
    void Out(const TVectorRecord& r) {
        out_.push_back(r);
        if (i32(out_.size()) >= kMultiAxisBlock) FlushOut();
    }
    void FlushOut() {
        if (!out_.empty()) ok_ = AppendRecordsToFile(result_, out_.data(), i32(out_.size())) && ok_;
        out_.clear();
    }
    void CloseContour();
    void DepthRecord(TVectorRecord& r);

    const TReliefRaster& relief_;
    const TReliefHeader& h_;
    TReliefDepthRule rule_;
    bool smooth_;
    f64 retract_;
    TMultiAxisParams p_;
    TMultiAxisHooks hooks_;
    f64 r1_ = 0, r2_ = 0;
    std::string result_;
    std::vector<TVectorRecord> out_;
    std::vector<TMaxRunEntry> run_;
    // The last entry as it was put, before Flush spreads any tilts over the run; repeats are
    // recognised against it.
    TMaxRunEntry last_{};
    bool hasLast_ = false;
    // The previous source record, with its depth filled in. It is the start point of the next
    // line, and kind 11 at the beginning means that no contour has been worked yet.
    TVectorRecord prev_ = MakeRecord(11, -10, -10, -10);
    // Height and tilts of the latest sample. CloseContour retracts from them without sampling
    // again.
    f64 g_ = 0, xTilt_ = 0, yTilt_ = 0;
    // Tilts of the last entry put; the dead band and the test for a change in DepthRecord measure
    // against them.
    f64 writtenX_ = 0, writtenY_ = 0;
    // newContour_ asks for an entry before the next point; closed_ keeps CloseContour from
    // retracting twice.
    bool newContour_ = true, closed_ = true;
    f64 depth_ = 0;
    bool ok_ = true;
};

void TMultiAxisCore::TiltsAt(f64 x, f64 y) {
    TReliefCellPos pos;
    f64 v = 0;
    if (relief_.Rows() == 0 || !LocateReliefCell(h_, x, y, pos) ||
        !BilinearReliefValue(relief_.Row(pos.fileRow), relief_.Row(pos.fileRow - 1), pos, v)) {
        g_ = 0;
        return;
    }
    g_ = ReliefDepthOfValue(rule_, v);
    const f64 xr = x - h_.x0, yr = y - h_.y0, dz = h_.dz;
    // Along X: the samples 3 r1 either side, held inside the columns.
    f64 xl = xr - 3 * r1_, xh = xr + 3 * r1_;
    // Near an edge the window becomes one-sided, and the division below uses the shortened
    // distance.
    if (xl < 0) xl = 0;
    const f64 lastX = (f64(h_.columns) - 1) * h_.dx;
    if (xh / h_.dx >= f64(h_.columns) - 1) xh = lastX;
    // A surface whose value falls towards +x gives a positive tilt. With dz = 0.01, raw values
    // 1000 and 400 and samples 6 apart, the quotient is 1 and the tilt 45 degrees before the added
    // angle.
    f64 tx = std::atan(dz * (ClampedValue(xl, yr) - ClampedValue(xh, yr)) / (xh - xl)) + p_.xAdd;
    tx = DeadBand(Limit(tx, p_.xMax, p_.xMin), writtenX_);
    // Along Y: the samples 3 r2 either side, at y index 1 .. rows - 2.
    f64 yl = yr - 3 * r2_, yh = yr + 3 * r2_;
    // On a grid of three rows both samples land on index 1; the test for yh != yl below then takes
    // the slope as 0 instead of dividing by zero.
    if (std::floor(yl / h_.dy) <= 0) yl = h_.dy;
    if (std::floor(yh / h_.dy) >= f64(h_.rows) - 1) yh = (f64(h_.rows) - 2) * h_.dy;
    // The same sense as along X: a surface rising towards +y leans the
    // tool's foot towards +y, so that the axis stands on the normal.
    f64 ty = yh != yl ? std::atan(dz * (ClampedValue(xr, yl) - ClampedValue(xr, yh)) / (yh - yl)) : 0.0;
    // The added angle comes before the limits, so it cannot push the tilt past them; the dead band
    // comes last.
    ty += p_.yAdd;
    ty = DeadBand(Limit(ty, p_.yMax, p_.yMin), writtenY_);
    xTilt_ = tx;
    yTilt_ = ty;
}

// The run collects entries of equal tilt. The first entry with another tilt ends it, and Flush
// spreads the change over the points before it. An exact repeat of the last entry is dropped at
// once, even when it is marked final. The written tilts are taken here, before the spreading, so
// the dead band compares with the tilt as put, not as interpolated.
void TMultiAxisCore::PutRunPoint(const TMaxRunEntry& e, bool final) {
    if (hasLast_ && e == last_) return;
    if (i32(run_.size()) >= kMultiAxisRunEntries) Flush(false);
    run_.push_back(e);
    last_ = e;
    hasLast_ = true;
    writtenX_ = e.xTilt;
    writtenY_ = e.yTilt;
    if (final) Flush(true);
    else if (e.xTilt != run_.front().xTilt || e.yTilt != run_.front().yTilt) Flush(false);
}

void TMultiAxisCore::Flush(bool final) {
    // Without a dead band nothing is carried over to the next run.
    if (p_.deadBand == 0) final = true;
    const std::size_t n = run_.size();
    if (n == 0) return;
    if (n == 1) {
        if (final) {
            WriteEntry(run_[0]);
            run_.clear();
        }
        return;
    }
    if (n == 2) {
        WriteEntry(run_[0]);
        if (final) {
            WriteEntry(run_[1]);
            run_.clear();
        } else {
            run_.erase(run_.begin());
        }
        return;
    }
    const TMaxRunEntry first = run_.front(), lastE = run_.back();
    const std::size_t upto = final ? n - 1 : n - 2;
    for (std::size_t i = 1; i <= upto; ++i) {
        const f64 t = f64(i) / f64(n - 1);
        run_[i].xTilt = first.xTilt + t * (lastE.xTilt - first.xTilt);
        run_[i].yTilt = first.yTilt + t * (lastE.yTilt - first.yTilt);
    }
    const std::size_t written = final ? n : n - 1;
    for (std::size_t i = 0; i < written; ++i) WriteEntry(run_[i]);
    if (final) run_.clear();
    else run_.erase(run_.begin(), run_.begin() + std::ptrdiff_t(n - 1));
}

// Lifts the tool along its axis from the last point and then moves to height 0 with the tilts at
// 0. The lift is put as final first: that empties the run, so the upright move cannot be
// interpolated into the tilts of the path.
void TMultiAxisCore::CloseContour() {
    if (closed_ || (prev_.kind != 10 && prev_.kind != 12)) return;
    const TMaxPoint rp = Retract(prev_.x, prev_.y, g_);
    PutRunPoint({12, rp.x, rp.y, rp.z, yTilt_, xTilt_}, true);
    PutRunPoint({11, rp.x, rp.y, 0, 0, 0}, true);
    xTilt_ = yTilt_ = 0;
    closed_ = true;
}

// A line-to (depth already set) or a point with depth.
void TMultiAxisCore::DepthRecord(TVectorRecord& r) {
    // The entry is delayed until the first point after a move, so moves that lead to no work leave
    // nothing in the result. It goes to height 0 above the retract point, down to that point with
    // the tilt set, and then along the axis to the surface.
    if (newContour_) {
        const f64 mx = prev_.x, my = prev_.y;
        TiltsAt(mx, my);
        const TMaxPoint rp = Retract(mx, my, g_);
        PutRunPoint({11, rp.x, rp.y, 0, 0, 0}, true);
        PutRunPoint({12, rp.x, rp.y, rp.z, yTilt_, xTilt_}, true);
        PutRunPoint({12, mx, my, g_, yTilt_, xTilt_}, true);
        // A line-to brings one depth for its whole length, so the start point sinks to it as well,
        // and so does a depth point on the very spot of the move. In other cases the line starts
        // from the move's own value.
        if (r.kind == 10 || (f64(r.x) == mx && f64(r.y) == my)) {
            prev_.value = r.value;
            PutDepthPoint(12, true, g_, r.value, mx, my);
        }
        if (hooks_.moveTo) hooks_.moveTo(f32(mx), f32(my));
        newContour_ = false;
        closed_ = false;
    }
    const f64 ax = prev_.x, ay = prev_.y, az = prev_.value;
    const f64 dx = f64(r.x) - ax, dy = f64(r.y) - ay, dz = f64(r.value) - az;
    const f64 adx = std::fabs(dx), ady = std::fabs(dy);
    if (adx == 0 && ady == 0 && dz == 0) return;
    i32 n = 0;
    // The direction with the longer way decides, by its own step. The quotient is cut to a whole
    // number, so pieces may exceed the step: a way of 7 at step 2 gives 3 pieces of 2.33.
    if (adx > ady) n = adx <= p_.stepX ? 1 : i32(adx / p_.stepX);
    else n = ady <= p_.stepY ? 1 : i32(ady / p_.stepY);
    if (n < 2) {
        TiltsAt(r.x, r.y);
        PutDepthPoint(12, true, g_, r.value, r.x, r.y);
    } else {
        f64 lastG = g_;
        bool held = false;
        f64 hx = 0, hy = 0, hz = 0, hg = 0, htx = 0, hty = 0;
        for (i32 i = 1; i <= n; ++i) {
            const f64 t = f64(i) / f64(n);
            const f64 x = ax + t * dx, y = ay + t * dy, z = az + t * dz;
            TiltsAt(x, y);
            // Points where neither height nor tilt changes are held back instead of put, so a line
            // over a flat area becomes a single long piece.
            const bool changed = g_ != lastG || xTilt_ != writtenX_ || yTilt_ != writtenY_;
            if (i == n || changed) {
                // The held point goes out first, with its own tilts, to mark where the unchanged
                // piece ended. Otherwise the change would stretch back over the whole flat piece.
                // The current tilts are put back for the point that follows.
                if (held && changed) {
                    const f64 keepX = xTilt_, keepY = yTilt_;
                    xTilt_ = htx;
                    yTilt_ = hty;
                    PutDepthPoint(12, false, hg, hz, hx, hy);
                    xTilt_ = keepX;
                    yTilt_ = keepY;
                }
                held = false;
                PutDepthPoint(12, false, g_, z, x, y);
                lastG = g_;
            } else {
                held = true;
                hx = x, hy = y, hz = z, hg = g_, htx = xTilt_, hty = yTilt_;
            }
        }
    }
    if (hooks_.lineTo) hooks_.lineTo(r.x, r.y);
}

// Copies records the projection does not handle and replaces the line and depth points by tilted
// ones. The run is flushed before a record is copied, which keeps the order of the source. Results
// are appended, so a caller that wants a fresh file has to empty it beforehand.
i16 TMultiAxisCore::Run(const std::string& source, const std::string& result, f64 depth) {
    result_ = result;
    depth_ = depth;
    CreateFileIfMissing(result);
    std::vector<TVectorRecord> recs;
    i16 stop = kMultiAxisRunDone;
    if (ReadVectorRecords(source, recs)) {
        std::size_t k = 0;
        while (k < recs.size() && stop == kMultiAxisRunDone) {
            // The blocks exist for the Esc query after each of them; the whole source is already
            // in memory.
            const std::size_t end = std::min(recs.size(), k + std::size_t(kMultiAxisBlock));
            for (; k < end && stop == kMultiAxisRunDone; ++k) {
                TVectorRecord r = recs[k];
                switch (r.kind) {
                    case 9:
                        CloseContour();
                        Flush(true);
                        Out(r);
                        break;
                    case 10:
                        // A line-to takes the current depth, which a record of kind 156 can change
                        // on the way.
                        r.value = f32(depth_);
                        DepthRecord(r);
                        break;
                    case 12:
                        DepthRecord(r);
                        break;
                    case 11:
                        // Closing comes before newContour_ is set, because the retract still needs
                        // the previous point, its height and its tilts.
                        CloseContour();
                        newContour_ = true;
                        Flush(true);
                        break;
                    case kTiltRecordKind:
                        // A tilt record in the source means that it is a multi-axis result
                        // already; projecting it again is refused.
                        stop = kMultiAxisSourceTilted;
                        break;
                    case 155:
                        r.x = kMultiAxisBodyCode;
                        Flush(true);
                        Out(r);
                        break;
                    case 156:
                        depth_ = r.y;
                        Flush(true);
                        Out(r);
                        break;
                    default:
                        Flush(true);
                        Out(r);
                        break;
                }
                prev_ = r;
            }
            if (stop == kMultiAxisRunDone && hooks_.escape && hooks_.escape()) stop = kMultiAxisRunStopped;
        }
    }
    // Finishes a contour that no further move or end record has closed.
    Flush(true);
    CloseContour();
    FlushOut();
    // Blocks may have been appended by now, so a stopped run empties the file rather than leaving
    // half a path.
    if (stop != kMultiAxisRunDone) CreateEmptyFile(result);
    return stop;
}

// The index of the next move after index a, or none.
std::size_t MaxNextMove(const std::vector<TVectorRecord>& recs, std::size_t a) {
    for (std::size_t k = a + 1; k < recs.size(); ++k)
        if (recs[k].kind == 11) return k;
    return recs.size();
}

// (a, b) turned about the origin by angle.
void DistortTurn(f64& a, f64& b, f64 angle) {
    // Turns (0, 1) into (-sin, cos), the direction in which PutDepthPoint sinks for the same tilt.
    // Adding an angle to a tilt and turning the points by it therefore agree.
    const f64 c = std::cos(angle), s = std::sin(angle);
    const f64 na = a * c - b * s, nb = a * s + b * c;
    a = na;
    b = nb;
}

}  // namespace

TVectorRecord TiltRecord(f64 ySlopeTilt, f64 xSlopeTilt, f64 value) {
    return MakeRecord(kTiltRecordKind, f32(ySlopeTilt), f32(xSlopeTilt), f32(value));
}

TMultiAxisParams MultiAxisParamsOf(const TProjectionSettings& s) {
    TMultiAxisParams p;
    p.stepX = s.stepX;
    p.stepY = s.stepY;
    p.xMax = s.xSlopeMax;
    p.xMin = s.xSlopeMin;
    p.yMax = s.ySlopeMax;
    p.yMin = s.ySlopeMin;
    p.xAdd = s.xSlopeAdd;
    p.yAdd = s.ySlopeAdd;
    p.deadBand = s.tiltChange;
    // Values other than 2 count as direction 1.
    p.depthDirection = s.depthDirection == 2 ? 2 : 1;
    // Written as a negated comparison so that NaN gets the default too; the steps are divisors in
    // DepthRecord and must stay above 0.
    if (!(p.stepX > 0)) p.stepX = kProjStepDefault;
    if (!(p.stepY > 0)) p.stepY = kProjStepDefault;
    if (!(p.deadBand >= 0)) p.deadBand = 0;
    return p;
}

i16 ProjectMultiAxisRaster(const std::string& source, const std::string& result, const TReliefRaster& relief,
                           bool zSign, bool smoothing, f64 depth, f64 retract, const TMultiAxisParams& p,
                           const TMultiAxisHooks& hooks) {
    // Interpolation needs two rows and two columns, and the core reads i16 rows, so a float relief
    // is left out. The return is the same as for a finished run, with nothing written to the
    // result.
    if (relief.Rows() < 2 || relief.Columns() < 2 || relief.IsFloat()) return kMultiAxisRunDone;
    TMultiAxisCore core(relief, zSign, smoothing, retract, p, hooks);
    return core.Run(source, result, depth);
}

i16 ProjectMultiAxisFile(const std::string& source, const std::string& result, const std::string& reliefFile,
                         bool zSign, bool smoothing, f64 depth, f64 retract, const TMultiAxisParams& p,
                         const TMultiAxisHooks& hooks) {
    if (CheckReliefFile(reliefFile) != TReliefCheck::Ok) return kMultiAxisRunDone;
    TReliefRaster relief;
    LoadReliefRecord(reliefFile, relief);
    return ProjectMultiAxisRaster(source, result, relief, zSign, smoothing, depth, retract, p, hooks);
}

// Every layer's result is emptied first, also where no source exists, so no old result remains
// beside new ones. A tilted source does not end the loop. The returned code is that of the last
// source run, so earlier tilted ones show up in tiltedSources alone.
i16 ProjectMultiAxisLayers(TMultiAxisLayersRun& run) {
    i16 stop = kMultiAxisRunDone;
    run.layersRun = 0;
    run.tiltedSources = 0;
    for (int n = 0; n <= kLastProjectionLayer; ++n) {
        const std::string result = PLayerTmpName(n);
        CreateEmptyFile(result);
        if (sys::FileExists(WLayerTmpName(n))) {
            stop = ProjectMultiAxisFile(WLayerTmpName(n), result, run.relief, run.zSign, true, run.depth,
                                        run.retract, run.params, run.hooks);
            ++run.layersRun;
            if (stop == kMultiAxisSourceTilted) ++run.tiltedSources;
        }
        ConstantTiltForSmallContours(result, run.extentLimit, run.spreadLimit);
        if (stop == kMultiAxisRunStopped) break;
    }
    // A confirmed Esc ends the run as a whole: no layer keeps a result of it.
    if (stop == kMultiAxisRunStopped)
        for (int n = 0; n <= kLastProjectionLayer; ++n) CreateEmptyFile(PLayerTmpName(n));
    return stop;
}

// Gives a small contour one common tilt, the middle of its smallest and largest angles, if its
// extent and its spread of tilts both stay within the limits. Tilts of 0.10 and 0.14 both become
// 0.12. The extent is measured per axis and the spread limit is given in degrees.
void ConstantTiltRecords(std::vector<TVectorRecord>& recs, f64 extentLimit, f64 spreadLimit) {
    if (extentLimit < 0.05 && spreadLimit < 0.05) return;
    const f64 spread = spreadLimit * kDegToRad;
    for (std::size_t a = 0; a < recs.size(); ++a) {
        if (recs[a].kind != 11) continue;
        const std::size_t next = MaxNextMove(recs, a);
        // A contour needs a following move as its end; the closing move written by CloseContour
        // serves as that.
        if (next >= recs.size() || next < a + 2) continue;
        // Stops before the tilt record that belongs to the next move. The tilt in front of the
        // move at a is left out as well, so the moves keep their own tilts.
        const std::size_t p = next - 2;
        f64 x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
        f64 ax0 = kPi, ax1 = -kPi, ay0 = kPi, ay1 = -kPi;
        bool points = false, tilts = false;
        for (std::size_t k = a; k <= p; ++k) {
            const TVectorRecord& r = recs[k];
            if (r.kind == 11 || r.kind == 12) {
                x0 = std::min<f64>(x0, r.x), x1 = std::max<f64>(x1, r.x);
                y0 = std::min<f64>(y0, r.y), y1 = std::max<f64>(y1, r.y);
                points = true;
            } else if (r.kind == kTiltRecordKind) {
                ax0 = std::min<f64>(ax0, r.x), ax1 = std::max<f64>(ax1, r.x);
                ay0 = std::min<f64>(ay0, r.y), ay1 = std::max<f64>(ay1, r.y);
                tilts = true;
            }
        }
        if (!points || !tilts || ax1 - ax0 > spread || ay1 - ay0 > spread || x1 - x0 > extentLimit ||
            y1 - y0 > extentLimit)
            continue;
        const f32 mx = f32((ax0 + ax1) / 2), my = f32((ay0 + ay1) / 2);
        for (std::size_t k = a; k <= p; ++k)
            if (recs[k].kind == kTiltRecordKind) {
                recs[k].x = mx;
                recs[k].y = my;
            }
    }
}

void ConstantTiltForSmallContours(const std::string& file, f64 extentLimit, f64 spreadLimit) {
    if (FileSizeOf(file) < 79 || (extentLimit < 0.05 && spreadLimit < 0.05)) return;
    std::vector<TVectorRecord> recs;
    if (!ReadVectorRecords(file, recs)) return;
    ConstantTiltRecords(recs, extentLimit, spreadLimit);
    // The tilts are changed in place, so the number and order of the records stay the same.
    WriteVectorRecords(file, recs);
}

// Old moves are dropped, and a new one is made above the first turned point of the contour, at
// height 0 with the tilts at 0. Several moves in a row thus become one, and a move with no point
// after it disappears.
std::vector<TVectorRecord> DistortRecords(const std::vector<TVectorRecord>& in, f64 ax, f64 ay) {
    std::vector<TVectorRecord> out;
    out.reserve(in.size() + 16);
    TVectorRecord tilt = TiltRecord(0, 0);
    bool newContour = false;
    for (TVectorRecord r : in) {
        switch (r.kind) {
            case kTiltRecordKind:
                // Crosswise on purpose: x of a tilt record is the Y-slope angle and belongs to ay,
                // y is the X-slope angle and belongs to ax.
                r.x = f32(f64(r.x) + ay);
                r.y = f32(f64(r.y) + ax);
                tilt = r;
                break;
            case 11:
            case 27:
                newContour = true;
                break;
            case 10:
            case 12: {
                f64 x = r.x, y = r.y, z = r.value;
                // The second turn works on the z the first has already changed, so exchanging the
                // two lines would give other points.
                DistortTurn(x, z, ax);
                DistortTurn(y, z, ay);
                r.x = f32(x), r.y = f32(y), r.value = f32(z);
                if (newContour) {
                    out.push_back(TiltRecord(0, 0));
                    out.push_back(MakeRecord(11, r.x, r.y, 0));
                    newContour = false;
                }
                // The remembered tilt is repeated for every point, because the upright one written
                // for the new move must not apply to the work.
                out.push_back(tilt);
                out.push_back(r);
                break;
            }
            default:
                out.push_back(r);
                break;
        }
    }
    return out;
}

// Takes the tilt of the first point after a move, once for the source's centre and once for the
// probe point, and returns second minus first: Y tilts 0.02 and 0.05 give ay = 0.03. ax and ay
// stay untouched when one of the two is missing.
bool ProbeAngles(const std::vector<TVectorRecord>& probe, f64& ax, f64& ay) {
    TVectorRecord slot[2]{};
    bool have[2] = {false, false};
    bool armed = false;
    // Reads pairs of tilt and point counted from the first record, so a single record in between
    // would shift the pairing.
    for (std::size_t k = 0; k + 1 < probe.size(); k += 2) {
        const TVectorRecord& a = probe[k];
        const TVectorRecord& b = probe[k + 1];
        if (a.kind != kTiltRecordKind) continue;
        if (b.kind == 11) {
            armed = true;
        } else if (armed) {
            // The second slot is overwritten by further contours, so the last one counts.
            const int i = have[0] ? 1 : 0;
            slot[i] = a;
            have[i] = true;
            armed = false;
        }
    }
    if (!have[0] || !have[1]) return false;
    ay = f64(slot[1].x) - f64(slot[0].x);
    ax = f64(slot[1].y) - f64(slot[0].y);
    return true;
}

TMultiAxisMachineParams MachineParamsOf(const TProjectionSettings& s) {
    TMultiAxisMachineParams m;
    m.kind = s.machineKind;
    m.turn = s.mouldTurn;
    m.distance = s.mouldDistance;
    m.travel = s.travelHeight;
    m.bMax = s.bMax;
    m.bMin = s.bMin;
    m.cMax = s.cMax;
    m.cMin = s.cMin;
    // The side follows the stored mouldSide, not the machine kind.
    m.right = s.mouldSide == 2;
    return m;
}

namespace {

f64 ConvertLimit(f64 v, f64 lo, f64 hi) { return v > hi ? hi : (v < lo ? lo : v); }

// The standing mould's conversion, record by record.
class TStandingMould {
public:
    TStandingMould(const TMultiAxisMachineParams& m, std::vector<TVectorRecord>& out) : m_(m), out_(out) {
        // The right side maps (x, y, z) to (-z, x, -y), the left side to (z, -x, -y). Both use B =
        // sign * (a + pi/2) and park at sign * distance, so a single sign mirrors the whole
        // machine.
        const f64 sign = m.right ? 1.0 : -1.0;
        xFactor_ = -sign;
        yFactor_ = sign;
        bFactor_ = sign;
        bOffset_ = sign * kPi / 2;
        parkX_ = sign * m.distance;
    }
    f64 ParkX() const { return parkX_; }
    // Compares the lowest travel move with the highest work point, with z counting downwards.
    // Moves at -20 and work up to -5 pass; work reaching -25 is reported, since the moves would
    // then run below it.
    bool Collision() const { return anyMove_ && anyWork_ && deepestMove_ >= shallowestWork_; }

    void Record(TVectorRecord r) {
        switch (r.kind) {
            case kTiltRecordKind:
                a_ = r.x;
                // Limited here already, so the turn of the points below uses the same C angle that
                // is put out.
                b_ = ConvertLimit(r.y, m_.cMin, m_.cMax);
                break;
            case 10:
            case 12: {
                f64 x = r.x, z = r.value;
                // The plane x-z turned by the X-slope tilt.
                const f64 c = std::cos(-b_), s = std::sin(-b_);
                // Turning by -b_ takes the X-slope tilt out of the point, since the C axis takes
                // it over.
                const f64 nx = x * c - z * s, nz = x * s + z * c;
                p_ = {r.kind, nx, f64(r.y), nz};
                hasP_ = true;
                if (pending_) {
                    // The move waits for its first point and is put above that point, at least at
                    // the travel height: a move at 0 with a travel height of 20 goes to -20.
                    TPoint mv{11, p_.x, p_.y, std::min(moveZ_, -m_.travel)};
                    Emit(mv, moveA_, moveB_);
                    // The same place a second time with the new tilts, so the swivel happens at
                    // travel height and not on the way into the work.
                    Emit(mv, a_, b_);
                    pending_ = false;
                }
                Emit(p_, a_, b_);
                lastA_ = a_;
                lastB_ = b_;
                break;
            }
            case 11:
            case 27:
                // Parks before the first move, and again before the first move after each end
                // record.
                if (park_) {
                    Park();
                    park_ = false;
                }
                pending_ = true;
                moveZ_ = r.value;
                moveA_ = a_;
                moveB_ = b_;
                break;
            case 9:
                // No point yet: nothing to retract from, only the park move.
                if (hasP_) Emit({11, p_.x, p_.y, -m_.travel}, lastA_, lastB_);
                // The retract above uses the tilts of the last point, because a_ and b_ may
                // already hold those of a later tilt record.
                Park();
                pending_ = false;
                hasP_ = false;
                out_.push_back(r);
                park_ = true;
                break;
            default:
                out_.push_back(r);
                break;
        }
    }

private:
    struct TPoint {
        i16 kind;
        f64 x, y, z;
    };
    void Tilt(f64 a, f64 b) {
        // On the right side a tilt of -0.2 gives B = 1.571 - 0.2 = 1.371, then limited to the
        // machine's range.
        const f64 bAngle = ConvertLimit(bFactor_ * a + bOffset_, m_.bMin, m_.bMax);
        out_.push_back(TiltRecord(0, bAngle, b));
    }
    void Emit(const TPoint& p, f64 a, f64 b) {
        Tilt(a, b);
        out_.push_back(MakeRecord(p.kind, f32(xFactor_ * p.z), f32(yFactor_ * p.x), f32(-p.y)));
        if (p.kind == 11) {
            // Judged in the mould's z before the axes are exchanged. Park writes its move directly
            // and so does not count here.
            deepestMove_ = anyMove_ ? std::max(deepestMove_, p.z) : p.z;
            anyMove_ = true;
        } else {
            shallowestWork_ = anyWork_ ? std::min(shallowestWork_, p.z) : p.z;
            anyWork_ = true;
        }
    }
    // The park point in machine coordinates, the tool upright.
    void Park() {
        Tilt(0, 0);
        out_.push_back(MakeRecord(11, f32(parkX_), 0, 0));
    }

    const TMultiAxisMachineParams& m_;
    std::vector<TVectorRecord>& out_;
    f64 xFactor_ = 1, yFactor_ = -1, bFactor_ = -1, bOffset_ = 0, parkX_ = 0;
    f64 a_ = 0, b_ = 0, lastA_ = 0, lastB_ = 0, moveA_ = 0, moveB_ = 0, moveZ_ = 0;
    TPoint p_{12, 0, 0, 0};
    bool hasP_ = false, pending_ = false, park_ = true;
    bool anyMove_ = false, anyWork_ = false;
    f64 deepestMove_ = 0, shallowestWork_ = 0;
};

}  // namespace

// A kind outside the range returns at once with nothing converted, and the caller has to test
// valid. Entries of set mark which DIN/ISO values the caller stores.
TMultiAxisConversion ConvertMultiAxis(const std::vector<TVectorRecord>& in, const TMultiAxisMachineParams& m) {
    TMultiAxisConversion c;
    if (m.kind < kMachineXyz || m.kind > kMachineXyzbcRight) return c;
    c.valid = true;
    // The standing mould writes a move twice, hence the larger reserve.
    c.out.reserve(in.size() * (m.kind >= kMachineXyzbcLeft ? 2 : 1) + 16);
    if (m.kind == kMachineXyz) {
        for (const TVectorRecord& r : in)
            if (r.kind != kTiltRecordKind) c.out.push_back(r);
        return c;
    }
    if (m.kind == kMachineXyzb) {
        for (int k = 0; k < 4; ++k) c.set[k] = true;
        c.set[4] = true;
        c.din[4] = f32(m.travel);
        const f64 cs = std::cos(m.turn), sn = std::sin(m.turn);
        for (TVectorRecord r : in) {
            // Comes first, so that kind 27 is turned and lifted below like an ordinary move.
            if (r.kind == 27) r.kind = 11;
            if (r.kind == 10 || r.kind == 11 || r.kind == 12) {
                const f64 x = r.x, y = r.y;
                r.x = f32(x * cs - y * sn);
                r.y = f32(x * sn + y * cs);
                if (r.kind == 11) r.value = f32(std::min(f64(r.value), -m.travel));
            } else if (r.kind == 156) {
                // The path's retract height: the DIN/ISO output lifts to it
                // between contours, so it is the travel height at least.
                r.value = f32(std::max(f64(r.value), m.travel));
            } else if (r.kind == kTiltRecordKind) {
                // One B axis has to stand for both tilts, so they are projected onto the turned
                // direction. At turn 0 B is the X-slope tilt, at 90 degrees it is the Y-slope tilt
                // with its sign reversed; the root loses the sign, which the sum gives back.
                const f64 sa = -sn * r.x, cb = cs * r.y;
                f64 b = std::sqrt(sa * sa + cb * cb);
                if (sa + cb < 0) b = -b;
                r = TiltRecord(0, ConvertLimit(b, m.bMin, m.bMax), m.turn);
            }
            c.out.push_back(r);
        }
        return c;
    }
    TStandingMould mould(m, c.out);
    c.set[0] = c.set[1] = c.set[2] = c.set[3] = true;
    c.din[0] = c.din[2] = f32(mould.ParkX());
    // The collision can be judged only after the last record, since a late point may be the
    // highest.
    for (const TVectorRecord& r : in) mould.Record(r);
    c.collision = mould.Collision();
    return c;
}

}  // namespace quor
