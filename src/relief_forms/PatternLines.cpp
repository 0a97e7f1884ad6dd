/*
 * Writes lattice and brick wall lines as vector records to a scratch file, computes spiral points
 * in memory, and sweeps the scratch file with a prepared profile into a relief layer. Both file
 * generators replace the box by the bounds of its turned rectangle, estimate the record count,
 * stream axis-parallel lines through a buffered writer and finally turn the file back onto the
 * real box. Failures meet in CamError, which must be 0 on entry: a value already set makes a
 * generator return false without the final turn. The profile's work copy has to be written before
 * the sweep.
 */
#include "relief_forms/PatternLines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/PascalFile.h"
#include "relief/ContourFill.h"
#include "relief/HeightProfiles.h"
#include "relief/ProfileSweep.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/ReliefFormFrame.h"

namespace quor {

namespace {

constexpr f64 kPlPi = std::numbers::pi;

// The buffered writer of a generator: a record is appended at the buffer's
// count, a full buffer (more than 5000) is written first; the first failed
// write ends everything.
class PlWriter {
public:
    // A file that does not open counts as a failed write, so the generators need no check of their
    // own: Add does nothing and PlStop ends their loops.
    explicit PlWriter(const std::string& file) {
        buffer_.reserve(std::size_t(kPatternBufferRecords));
        GuardedRewrite(file_, file, i32(sizeof(TVectorRecord)));
        failed_ = !file_.IsOpen();
    }
    ~PlWriter() {
        if (file_.IsOpen()) GuardedClose(file_);
    }
    PlWriter(const PlWriter&) = delete;
    PlWriter& operator=(const PlWriter&) = delete;

    void Add(u8 kind, f64 x, f64 y, f64 z) {
        if (failed_) return;
        // Counts records over the whole file, not the buffer. Both flags are set, so that PlFinish
        // can tell this case (kPatternTooLarge) from a disk failure (kPatternWriteFailed).
        if (++total_ > kPatternRecordsMax) {
            failed_ = tooMany_ = true;
            return;
        }
        // The flush comes before the append, once 5001 records are held, so the buffer does not
        // outgrow its reserve. A failed flush loses the new record too.
        if (i32(buffer_.size()) > kPatternBufferRecords - 1) Flush();
        if (!failed_) buffer_.push_back(MakeRecord(kind, f32(x), f32(y), f32(z)));
    }
    // Writes what is buffered; true when everything so far was written.
    bool Flush() {
        if (!failed_ && !buffer_.empty()) {
            i32 done = 0;
            GuardedBlockWrite(file_, buffer_.data(), i32(buffer_.size()), done);
            // A short write is a failure even when no error is raised, as on a full disk.
            failed_ = done != i32(buffer_.size());
        }
        buffer_.clear();
        return !failed_;
    }
    bool Failed() const { return failed_; }
    bool TooMany() const { return tooMany_; }
    // Ends the file: the rest written and the file closed.
    bool Finish() {
        Flush();
        if (file_.IsOpen()) GuardedClose(file_);
        // Tested after the close, because closing can itself raise the error.
        if (ReliefIoState != 0) failed_ = true;
        return !failed_;
    }

private:
    TFile file_;
    std::vector<TVectorRecord> buffer_;
    bool failed_ = false, tooMany_ = false;
    i64 total_ = 0;
};

struct PlPoint {
    u8 kind;
    f64 x, y, z;
};

// The smoothing queue of one strand: up to three pending points, the
// curves computed in the plane of the strand's running coordinate and
// height (the other coordinate is constant along the strand).
class PlStrand {
public:
    PlStrand(PlWriter& out, bool smooth) : out_(out), smooth_(smooth) {}
    void Plain(const PlPoint& p) {
        if (!smooth_) return Emit(p);
        Queue(p);
    }
    // Adds the point where a ramp arrives at a node. The midpoint m between the last queued point
    // and p ends the current curve and starts the next, so neighbouring curves meet there. With
    // pitch 10, width 4 and nodes at 0, 10 and 20, the points 8 and 12 are queued after midpoint
    // 5; Join(18) makes midpoint 15 and emits the cubic 5, 8, 12, 15. At heights 1, 2, 2, 1 its
    // middle lies at x 10 with height 1.75, so smoothing flattens the crest a little.
    void Join(const PlPoint& p) {
        if (!smooth_) return Emit(p);
        PlPoint m = p;
        if (n_ > 0) {
            const PlPoint& last = q_[std::size_t(n_ - 1)];
            m = {12, (last.x + p.x) / 2, (last.y + p.y) / 2, (last.z + p.z) / 2};
        }
        m.kind = 12;
        if (n_ == 1) {
            Emit(q_[0]);
            // The strand's first stretch is emitted as straight lines, here and in the next
            // branch, because the kind 11 record that starts the strand must be written as it is;
            // Curve emits only kind 12.
            Emit(m);
        } else if (n_ == 2 && q_[0].kind == 11) {
            Emit(q_[0]);
            Emit(q_[1]);
            Emit(m);
        } else if (n_ == 2) {
            Curve({q_[0], q_[1], m}, 3);
        } else if (n_ == 3) {
            Curve({q_[0], q_[1], q_[2], m}, 4);
        }
        n_ = 0;
        // m is already written at this point and is queued only as the first control point of the
        // next curve.
        Queue(m);
        Queue(p);
    }
    // The strand ends: one queued point appended, of two the second.
    void End() {
        // Without smoothing each point went out at once. With two queued points the first is the
        // midpoint Join has already emitted, so only the second is new.
        if (smooth_) {
            if (n_ == 1) Emit(q_[0]);
            else if (n_ == 2) Emit(q_[1]);
        }
        n_ = 0;
    }

private:
    void Emit(const PlPoint& p) { out_.Add(p.kind, p.x, p.y, p.z); }
    void Queue(const PlPoint& p) {
        // Three places are enough as long as at most one Plain follows each Join, as in the
        // lattice loops; a fourth point would be dropped.
        if (n_ < 3) q_[std::size_t(n_++)] = p;
    }
    // The Bezier curve of 3 or 4 control points at t = k / 10, k = 1..10.
    void Curve(std::array<PlPoint, 4> c, int order) {
        // Starts at t = 0.1, not 0, since the first control point is already in the file as the
        // end of the previous piece.
        for (int k = 1; k <= 10; ++k) {
            const f64 t = k / 10.0, u = 1 - t;
            f64 w[4] = {u * u, 2 * u * t, t * t, 0};
            if (order == 4) {
                w[0] = u * u * u;
                w[1] = 3 * u * u * t;
                w[2] = 3 * u * t * t;
                w[3] = t * t * t;
            }
            PlPoint p{12, 0, 0, 0};
            for (int i = 0; i < order; ++i) {
                p.x += w[i] * c[std::size_t(i)].x;
                p.y += w[i] * c[std::size_t(i)].y;
                p.z += w[i] * c[std::size_t(i)].z;
            }
            Emit(p);
        }
    }

    PlWriter& out_;
    bool smooth_;
    std::array<PlPoint, 4> q_{};
    int n_ = 0;
};

// Whether a pattern of about this many records may be made; a larger one
// (or a box that is no number) is refused at once with error 12.
bool PlAffordable(f64 records) {
    if (records <= f64(kPatternRecordsMax)) return true;
    CamError = kPatternTooLarge;
    return false;
}

// Esc once a strand or a row: CamError 1 when confirmed.
bool PlStop(const PlWriter& out) {
    // A failed writer stops the loops without setting CamError; PlFinish chooses the code later.
    if (out.Failed()) return true;
    if (ReliefEscPressed()) {
        CamError = 1;
        return true;
    }
    return false;
}

// The end of a generator: the rest written, the points turned; CamError 50
// after a failed write.
bool PlFinish(PlWriter& out, const std::string& file, const TExtent2D& box, f64 angleDegrees) {
    // Read before the file is finished: a pattern broken off by Esc is closed but not turned, and
    // its code is not overwritten below.
    const bool stopped = CamError != 0;
    bool whole = out.Finish();
    if (whole && !stopped && angleDegrees != 0) {
        // RotatedBoundingBox and the lattice's widening both keep the box's centre, so this is
        // also the centre of the original box. The box was turned by minus the angle, the points
        // now turn by plus the angle.
        const TQ2RRecord centre{10, f32((f64(box.min.x) + box.max.x) / 2), f32((f64(box.min.y) + box.max.y) / 2)};
        whole = RotateFileRecords(file, centre, angleDegrees * kPlPi / 180.0);
    }
    if (!whole && CamError == 0) CamError = out.TooMany() ? kPatternTooLarge : kPatternWriteFailed;
    return whole && CamError == 0;
}

}  // namespace

void RotatePatternPoint(f64& x, f64& y, f64 cx, f64 cy, f64 angle) {
    const f64 dx = x - cx, dy = y - cy;
    const f64 r = std::sqrt(dx * dx + dy * dy);
    f64 a = 0;
    // Avoids the division by zero. For the centre itself the direction is arbitrary, but r is 0
    // and the point stays where it is.
    if (dx == 0) a = dy > 0 ? kPlPi / 2 : -kPlPi / 2;
    else a = std::atan(dy / dx) + (dx < 0 ? kPlPi : 0.0);
    a += angle;
    x = cx + r * std::cos(a);
    y = cy + r * std::sin(a);
}

// Lines drawn parallel to the axes across this larger box still cover the original rectangle after
// they are turned by the angle. A 10 by 4 box at 90 degrees becomes 4 by 10 about the same centre.
void RotatedBoundingBox(TExtent2D& extent, f64 angleDegrees) {
    const f64 x1 = extent.min.x, y1 = extent.min.y, x2 = extent.max.x, y2 = extent.max.y;
    const f64 cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, a = -angleDegrees * kPlPi / 180.0;
    const f64 corners[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    f64 lx = 0, ly = 0, hx = 0, hy = 0;
    for (int k = 0; k < 4; ++k) {
        f64 x = corners[k][0], y = corners[k][1];
        RotatePatternPoint(x, y, cx, cy, a);
        if (k == 0 || x < lx) lx = x;
        if (k == 0 || x > hx) hx = x;
        if (k == 0 || y < ly) ly = y;
        if (k == 0 || y > hy) hy = y;
    }
    extent.min = TQ2RRecord{1, f32(lx), f32(ly)};
    extent.max = TQ2RRecord{5, f32(hx), f32(hy)};
}

bool RotateFileRecords(const std::string& file, const TQ2RRecord& centre, f64 angle) {
    constexpr i32 kBlock = 5000;
    TFile f;
    GuardedReset(f, file, i32(sizeof(TVectorRecord)), 2);
    if (!f.IsOpen()) return false;
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kBlock));
    bool whole = true;
    for (i64 at = 0;; at += kBlock) {
        sys::Seek(f, at);
        i32 got = 0;
        GuardedBlockRead(f, block.data(), kBlock, got);
        if (ReliefIoState != 0) {
            whole = false;
            break;
        }
        if (got <= 0) break;
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord& r = block[std::size_t(k)];
            if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
            f64 x = r.x, y = r.y;
            RotatePatternPoint(x, y, centre.x, centre.y, angle);
            r.x = f32(x);
            r.y = f32(y);
        }
        // Reading moved the position past the block, so it must go back before the turned records
        // can replace the old ones.
        sys::Seek(f, at);
        i32 put = 0;
        GuardedBlockWrite(f, block.data(), got, put);
        if (put != got) {
            whole = false;
            break;
        }
        // A short block is the last one. A file of exactly 5000 records takes one more round,
        // which reads 0 and ends above.
        if (got < kBlock) break;
    }
    GuardedClose(f);
    return whole && ReliefIoState == 0;
}

bool GenerateLatticeStrands(const std::string& file, TExtent2D box, u8 smoothing, f32 width, f32 strandHeight,
                            f32 angle, f32 pitch) {
    f64 p = pitch, w = width;
    const f64 zh = strandHeight;
    // The negated comparisons here and below also catch a value that is not a number, which
    // becomes the minimum.
    if (!(p >= 0.1)) p = 0.1;
    if (!(w >= 0)) w = 0;
    box.min.x = f32(box.min.x - w);
    box.min.y = f32(box.min.y - w);
    box.max.x = f32(box.max.x + w);
    box.max.y = f32(box.max.y + w);
    if (angle != 0) RotatedBoundingBox(box, angle);
    // Limited only after the box has grown, so the margin uses the full width given. A strand
    // wider than the pitch would overlap its neighbour.
    if (w > p) w = p;
    const f64 xmin = box.min.x, xmax = box.max.x, ymin = box.min.y, ymax = box.max.y;
    const bool smooth = smoothing != 0;
    // Each node lies on two strands. Unsmoothed it takes two points on each, hence 4; smoothed a
    // curve of 10 on each, with 22 leaving a little over. A grown box of 100 by 100 at pitch 10
    // counts 13 * 13 * 4 = 676.
    if (!PlAffordable(((xmax - xmin) / p + 3) * ((ymax - ymin) / p + 3) * (smooth ? 22 : 4))) return false;
    PlWriter out(file);
    // The weave: at each node one strand is up and the other at 0, alternating like a chessboard.
    // At node (1, 1) the horizontal strand is up, at (2, 1) the vertical one. Both loops must
    // number the nodes alike, or the strands would collide.
    auto height = [&](i64 i, i64 j, bool horizontal) {
        const bool even = (i + j) % 2 == 0;
        return (horizontal ? even : !even) ? zh : 0.0;
    };
    // Horizontal strands, node rows j = 1, 2, ...
    for (i64 j = 1; !PlStop(out); ++j) {
        const f64 y = ymax - f64(j) * p;
        if (!(y > ymin)) break;
        PlStrand s(out, smooth);
        s.Plain({11, xmin + w / 2, y, 0});
        // A smoothed curve is emitted only when the next node's Join arrives, so the loop runs one
        // pitch further to complete the curve over the last node in the box.
        const f64 xEnd = smooth ? xmax + p : xmax + w / 2;
        for (i64 i = 0;; ++i) {
            const f64 x = xmin + f64(i) * p;
            if (!(x <= xEnd) || out.Failed()) break;
            const f64 z = height(i, j, true);
            if (w > 0) {
                // Two points of equal height keep the strand level across the one it crosses. With
                // pitch 10 and width 4, node 2 gives x 18 and 22, and the ramp from node 1 runs
                // from 12 to 18. Node 0 has no ramp leading to it.
                if (i > 0) s.Join({12, x - w / 2, y, z});
                if (x + w / 2 < xmax) s.Plain({12, x + w / 2, y, z});
            } else {
                s.Join({12, x, y, z});
            }
        }
        s.End();
    }
    // Vertical strands, node columns i = 1, 2, ...
    for (i64 i = 1; CamError == 0 && !PlStop(out); ++i) {
        const f64 x = xmin + f64(i) * p;
        if (!(x < xmax)) break;
        PlStrand s(out, smooth);
        s.Plain({11, x, ymax - w / 2, 0});
        const f64 yEnd = smooth ? ymin - p : ymin - w / 2;
        for (i64 j = 0;; ++j) {
            const f64 y = ymax - f64(j) * p;
            if (!(y >= yEnd) || out.Failed()) break;
            const f64 z = height(i, j, false);
            if (w > 0) {
                if (j > 0) s.Join({12, x, y + w / 2, z});
                if (y - w / 2 > ymin) s.Plain({12, x, y - w / 2, z});
            } else {
                s.Join({12, x, y, z});
            }
        }
        s.End();
    }
    return PlFinish(out, file, box, angle);
}

bool GenerateWallJoints(const std::string& file, TExtent2D box, f32 angle, f32 rowHeight, f32 brickLength) {
    f64 d = rowHeight, e = brickLength;
    if (!(d >= 0.1)) d = 0.1;
    if (!(e >= 0.1)) e = 0.1;
    if (angle != 0) RotatedBoundingBox(box, angle);
    const f64 xmin = box.min.x, xmax = box.max.x, ymin = box.min.y, ymax = box.max.y;
    // Rows times records per row: two for the long joint and two for each vertical joint, with
    // some to spare.
    if (!PlAffordable(((ymax - ymin) / d + 2) * (2 * (xmax - xmin) / e + 6))) return false;
    PlWriter out(file);
    for (i64 row = 0; !PlStop(out); ++row) {
        const f64 y = ymax - f64(row) * d;
        if (row > 0 && !(y >= ymin)) break;
        out.Add(11, xmin, y, 0);
        out.Add(10, xmax, y, 0);
        const f64 offset = row % 2 == 1 ? e / 2 : 0.0;
        for (i64 k = 0;; ++k) {
            const f64 x = xmin + offset + f64(k) * e;
            // The first joint of a row is drawn even when the half-brick offset puts it beyond the
            // box. With length 20, even rows have joints at 0, 20, 40 and odd rows at 10, 30, 50
            // from the left edge.
            if ((k > 0 && !(x <= xmax)) || out.Failed()) break;
            out.Add(11, x, y, 0);
            out.Add(10, x, y - d, 0);
        }
    }
    return PlFinish(out, file, box, angle);
}

bool GenerateSpiral(std::vector<TVectorRecord>& records, i32& count, char endMode, f32 z1, f32 z0, f32 risePerTurn,
                    f32 radiusPerTurn, f32 angleStep, f32 startAngle, f32 r1, f32 r0, f32 yc, f32 xc) {
    // Cleared first, so each early return leaves an empty spiral whatever the list held before.
    count = 0;
    const f64 dr = std::fabs(f64(radiusPerTurn)), dz = std::fabs(f64(risePerTurn)), da = angleStep;
    const f64 rs = std::max(0.0, f64(r0)), re = std::max(0.0, f64(r1));
    if (!std::isfinite(dr) || !std::isfinite(dz) || !std::isfinite(da) || !std::isfinite(rs) || !std::isfinite(re) ||
        !std::isfinite(z0) || !std::isfinite(z1) || !std::isfinite(startAngle) || !std::isfinite(xc) ||
        !std::isfinite(yc))
        return true;
    // Equal radii make sense only as a helix, which needs a rise and a radius that is not
    // negligible.
    if (rs == re && (!(dz > 0) || rs <= 0.009)) return true;
    // This bounds a turn to fewer than 4000 steps.
    if (std::fabs(da) <= kPlPi / 2000) return true;
    if (dr <= 0.009 && dz <= 0.009) return true;
    const u8 kind = dz > 0 ? 12 : 10;
    const bool outwards = !(re < rs);
    // The signs of both per-turn values are dropped: the radii decide inwards or outwards, and the
    // sign of the angle step decides the sense of rotation. At 10 degrees a step and 3.6 a turn,
    // the radius changes by 0.1.
    const f64 radiusStep = std::fabs(da) * dr / (2 * kPlPi) * (outwards ? 1 : -1);
    const f64 zStep = std::fabs(da) * dz / (2 * kPlPi);
    f64 a = startAngle, r = rs, z = z0;
    u8 lastKind = 0;
    f64 lx = 0, ly = 0, lz = 0;
    auto put = [&](u8 k, f64 rr, f64 zz) {
        if (count >= kSpiralPointsMax) return;
        const f64 x = xc + rr * std::cos(a), y = yc + rr * std::sin(a);
        // A point of a new kind other than 10 is kept even on the same spot, so the first kind 12
        // after the kind 11 start is not lost.
        if (count > 0 && (k == lastKind || k == 10)) {
            const f64 ex = x - lx, ey = y - ly, ez = zz - lz;
            if (std::sqrt(ex * ex + ey * ey + ez * ez) <= 0.001) return;
        }
        // The list grows by doubling and may be longer than the spiral; only the first count
        // records are valid.
        if (std::size_t(count) >= records.size()) records.resize(std::max<std::size_t>(1024, records.size() * 2));
        records[std::size_t(count++)] = MakeRecord(k, f32(x), f32(y), f32(zz));
        lastKind = k;
        lx = x;
        ly = y;
        lz = zz;
    };
    auto advanceAngle = [&] {
        a += da;
        if (a > 2 * kPlPi) a -= 2 * kPlPi;
        if (a < 0) a += 2 * kPlPi;
    };
    auto circle = [&] {
        if (r < 0.1) return;
        // Whole steps up to one turn, beginning one step after the present angle. A step of 0.5
        // gives 12 points, ending at 6.0 of 6.283.
        for (f64 walked = std::fabs(da); walked <= 2 * kPlPi && count < kSpiralPointsMax; walked += std::fabs(da)) {
            advanceAngle();
            put(kind, r, z);
        }
    };
    if (z0 != 0) put(12, r, z);
    else put(11, r, 0);
    // 'E' adds a circle at the smaller radius, 'J' at the larger and 'K' at both; the direction
    // decides which of them is the start.
    const bool before = endMode == 'K' || (endMode == 'E' && outwards) || (endMode == 'J' && !outwards);
    const bool after = endMode == 'K' || (endMode == 'E' && !outwards) || (endMode == 'J' && outwards);
    if (before) circle();
    r += radiusStep;
    // Points closer than 0.001 are dropped: the steps are bounded too.
    for (i64 steps = 0; z <= z1 && (outwards ? r <= re : r >= re) && count < kSpiralPointsMax &&
                        steps < 4 * i64(kSpiralPointsMax);
         ++steps) {
        advanceAngle();
        put(kind, r, z);
        r += radiusStep;
        z += zStep;
    }
    if (after) circle();
    return false;
}

std::string PatternStandardFile() { return WorkDir + kStandardProfileFile; }

std::string PatternProfileFromStore(const std::string& stored, const char* standardName) {
    if (stored == "leer") return std::string();
    // rfind from position 0 matches only a prefix, so a path with "#Rad" further in remains an
    // ordinary file name.
    if (stored != kStandardProfileFile && stored.rfind("#Rad", 0) != 0) return stored;
    std::string name = standardName;
    ResolveStandardProfile(name, 255, CurveSegmentCount);
    return name;
}

std::string PatternProfileToStore(const std::string& name) {
    return name == PatternStandardFile() ? std::string(kStandardProfileFile) : name;
}

bool PreparePatternProfile(const std::string& name, const char* standardName) {
    std::string file = name;
    // The standard file is generated anew for this tool, so what it held before does not matter.
    if (file == PatternStandardFile()) {
        file = standardName;
        ResolveStandardProfile(file, 255, CurveSegmentCount);
    }
    if (file.empty() || !ReliefFileExists(file)) {
        // Reports the name the caller passed, not the resolved one. An empty name, which "leer"
        // yields, ends here too.
        ReportMissingFile(name);
        CamError = 1;
        return false;
    }
    // The profile's points (header records dropped) as the work copy.
    std::vector<TProfilePoint> points(std::size_t(kProfilePointsMax) + 1);
    i32 count = 0;
    LoadProfilePoints(file, points.data(), count);
    std::vector<TVectorRecord> work;
    for (i32 k = 0; k < count && k < i32(points.size()); ++k) {
        const TProfilePoint& q = points[std::size_t(k)];
        work.push_back(MakeRecord(q.kind == 16 ? 10 : q.kind, q.x, q.y));
    }
    WriteRecordFile(kProfileWorkFile, work.data(), i32(work.size()));
    return true;
}

void SweepPatternIntoContours(TReliefRaster& layer, i32& rowIndex, std::vector<TVectorRecord>& contours,
                              i32 count, const TExtent2D& extent, u8 ends, f32 zb) {
    if (CamError != 0) return;
    SweepProfileContours(kPatternLinesFile, ends, 1, zb, 0, rowIndex, layer, extent);
    // A sweep that was broken off is left as it is, without clearing the cells outside the
    // contours.
    if (CamError != 0) return;
    FillContours(layer, rowIndex, contours, count, extent, kFormUnsetValue, 0);
}

}  // namespace quor
