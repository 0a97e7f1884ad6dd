/*
 * Replaces stretches of a polyline by arcs as far as a tolerance allows. FitArcs passes the
 * records one by one to a Fitter, which gathers points into a run and lengthens it as long as a
 * single circle fits; when the next point spoils the fit, the run is written in the form the flags
 * ask for, such as an arc, a centre record or a new polyline. In feed mode the points stay and the
 * radius found sets only the feed. Finish has to follow the last record, because the open run is
 * still held back.
 */
#include "drawing/ArcFitting.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/MathConstants.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

constexpr f32 kNoZ = -99999.0f;
constexpr f32 kUnfedDefault = 99.999f;

struct TArcFittingPt {
    double x, y;
};

TArcFittingPt ArcFittingPointOf(const TVectorRecord& r) { return {r.x, r.y}; }
double ArcFittingDist(TArcFittingPt a, TArcFittingPt b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct TArcFittingCircle {
    double cx = 0, cy = 0, r = 0;
};

// The circle through a, b, c; false when they are collinear or coincide.
bool CircleThrough(TArcFittingPt a, TArcFittingPt b, TArcFittingPt c, TArcFittingCircle& k) {
    // Four times the signed area of the triangle, so 0 when the points lie on one line. For (0,0),
    // (1,1), (2,0) it is -4, which gives centre (1,0) and radius 1. Nearly straight points pass
    // with a huge radius.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (d == 0) return false;
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    k.cx = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    k.cy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    k.r = std::hypot(a.x - k.cx, a.y - k.cy);
    return true;
}

// The arc test's circle: the middle point is shifted by 0.001 until one
// exists.
TArcFittingCircle TestCircle(TArcFittingPt a, TArcFittingPt b, TArcFittingPt c) {
    TArcFittingCircle k;
    for (int i = 0; i < 64 && !CircleThrough(a, b, c, k); ++i) {
        b.x += 0.001;
        b.y += 0.001;
    }
    return k;
}

// Between calls the first point of run_ is already in out_ and the later ones aren't; breaking
// this rule doubles or loses points. The output vector and the feed table are held by reference
// and have to outlive the object.
class Fitter {
public:
    Fitter(std::vector<TVectorRecord>& out, u8 flags, f32 maxRadius, f32 tolerance, f32 maxSweep,
           const TArcFeedSettings& feed)
        : out_(out), flags_(flags), mode_(flags & kArcModeMask), maxRadius_(maxRadius), tol_(tolerance),
          maxSweep_(maxSweep > 0 ? double(maxSweep) : kTwoPi), feed_(feed) {
        defaultFeed_ = feed_.feedRecords ? feed_.maxFeed : kUnfedDefault;
        feedInEffect_ = defaultFeed_;
        lastFeed_ = MakeRecord(156, defaultFeed_, 0, 0);
        run_.reserve(kArcRunMax);
    }

    void Add(const TVectorRecord& r) {
        switch (r.kind) {
            case 10:
                if (z_ == kNoZ && !run_.empty()) {
                    Append(r);
                } else {
                    StartWith(r);
                    z_ = kNoZ;
                }
                break;
            case 12:
                // Heights have to be equal to continue, so an arc stays level. With heights -1,
                // -1, -2 the third point closes the run and is reached by a straight move.
                if (r.value == z_ && !run_.empty()) {
                    Append(r);
                } else {
                    StartWith(r);
                    z_ = r.value;
                }
                break;
            // Written as kind 10 but with its height remembered, so that kind 12 points of the
            // same height can continue from it, while a kind 10 point starts a new run.
            case 18: {
                TVectorRecord p = r;
                p.kind = 10;
                StartWith(p);
                z_ = r.value;
                break;
            }
            case 11:
                Flush();
                Copy(r);
                run_.push_back(r);
                z_ = kNoZ;
                break;
            default:
                // Not a point: the next point opens a run of its own, so no
                // run reaches across a header, feed or arc record.
                Flush();
                if (r.kind == 156) {
                    lastFeed_ = r;
                    feedInEffect_ = r.x;  // the copied record sets it
                }
                Copy(r);
                z_ = kNoZ;
                break;
        }
    }

    void Finish() { Flush(); }

private:
    // Flushes the run, writes r and starts a new run with it.
    void StartWith(const TVectorRecord& r) {
        Flush();
        WritePoint(r);
        run_.push_back(r);
    }

    void Append(const TVectorRecord& r) {
        run_.push_back(r);
        const std::size_t n = run_.size();
        const bool corners = (flags_ & kArcBisectorMiddle) == 0;
        // Three points without an arc mean a straight piece: the middle one is written and the
        // first dropped, so the window moves on by one and again starts with a written point.
        if (n == 3) {
            if ((corners && IsArcCorner(run_[0], run_[1], run_[2])) || !ArcTest()) {
                WritePoint(run_[1]);
                run_.erase(run_.begin());
                chord_ = 0;
            }
        } else if (n > 3) {
            if (n >= std::size_t(kArcRunMax) || (corners && IsArcCorner(run_[n - 3], run_[n - 2], run_[n - 1])) ||
                !ArcTest()) {
                // The newest point spoiled the fit or filled the run, so the rest is emitted
                // without it. If A to D fit and E doesn't, A to D go out and the new run is D, E,
                // with D already written by Emit.
                const TVectorRecord last = run_[n - 1];
                run_.pop_back();
                Emit();
                const TVectorRecord before = run_.back();
                run_.clear();
                run_.push_back(before);
                run_.push_back(last);
            }
        }
    }

    void Flush() {
        Emit();
        run_.clear();
    }

    // The middle point of the run: on the chord's perpendicular bisector
    // under flag 64 when the polyline meets it, else the point n div 2.
    TArcFittingPt Middle() const {
        const std::size_t n = run_.size();
        if (flags_ & kArcBisectorMiddle) {
            const TArcFittingPt a = ArcFittingPointOf(run_[0]), b = ArcFittingPointOf(run_[n - 1]);
            const double ux = b.x - a.x, uy = b.y - a.y;
            if (ux != 0 || uy != 0) {
                const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
                auto side = [&](const TVectorRecord& p) { return (p.x - mx) * ux + (p.y - my) * uy; };
                double s0 = side(run_[0]);
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    const double s1 = side(run_[i + 1]);
                    if (s0 == 0) return ArcFittingPointOf(run_[i]);
                    if ((s0 < 0) != (s1 < 0) || s1 == 0) {
                        // Linear interpolation for where the edge crosses the bisector: side
                        // values -3 and 1 give t = 0.75. s0 isn't 0 here and s1 is 0 or of the
                        // other sign, so the divisor can't be 0.
                        const double t = s0 / (s0 - s1);
                        return {run_[i].x + t * (double(run_[i + 1].x) - run_[i].x),
                                run_[i].y + t * (double(run_[i + 1].y) - run_[i].y)};
                    }
                    s0 = s1;
                }
            }
        }
        return ArcFittingPointOf(run_[n / 2]);
    }

    bool ArcTest() {
        const std::size_t n = run_.size();
        // Measured to the last point but one, not to the newest. On a circle it grows up to half a
        // turn and then shrinks, so a run closes soon after the half circle and a full circle
        // comes out as several arcs.
        const double c = ArcFittingDist(ArcFittingPointOf(run_[n - 2]), ArcFittingPointOf(run_[0]));
        if (c < chord_) return false;  // the run turns back towards its start
        chord_ = c;
        const TArcFittingCircle k = TestCircle(ArcFittingPointOf(run_[0]), Middle(), ArcFittingPointOf(run_[n - 1]));
        auto off = [&](double x, double y) { return std::fabs(std::hypot(x - k.cx, y - k.cy) - k.r); };
        // Three points largely define their own circle, so this test starts at four. The negated
        // comparison makes a NaN count as a failure.
        if (n >= 4) {
            for (std::size_t i = 1; i < n; ++i)
                if (!(off(run_[i].x, run_[i].y) < tol_)) return false;
        }
        // The radius and its divisor as floats. Nearly collinear points give
        // radii beyond any float: narrowed only once bounded (a NaN stays
        // one, and so does every midpoint's distance from its circle).
        const double mid = double(tol_) * f32(ArcDeviationDivisor(f32(std::min(k.r, 1e30))));
        // Points on the circle aren't enough, as the corners of a square lie on one too. With side
        // 10 the radius is 7.07, but the middle of an edge is 5 from the centre and so 2.07 off,
        // far beyond a limit such as 0.02.
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const double x = (double(run_[i].x) + run_[i + 1].x) / 2, y = (double(run_[i].y) + run_[i + 1].y) / 2;
            if (!(off(x, y) < mid)) return false;
        }
        return true;
    }

    // Emits the run: its first point is already written.
    void Emit() {
        const std::size_t n = run_.size();
        chord_ = 0;
        if (n <= 1) return;
        if (n == 2) {
            WritePoint(run_[1]);
            return;
        }
        TArcFittingPt a = ArcFittingPointOf(run_[0]), m = Middle(), b = ArcFittingPointOf(run_[n - 1]);
        if (m.y == a.y) m.y += 0.0001;
        if (b.y == m.y) b.y += 0.0001;
        TArcFittingCircle k;
        double sweep = 0, start = 0;
        // In this branch and the next the sweep stays 0, so the run is treated as straight below;
        // the radius put in matters only to FeedRun.
        if (!CircleThrough(a, m, b, k)) {
            k.r = 9999.99;
        } else if (k.r > 19999.999) {
            k.r = 19999.99;
        } else {
            start = std::atan2(double(run_[0].y) - k.cy, double(run_[0].x) - k.cx);
            const double end = std::atan2(double(run_[n - 1].y) - k.cy, double(run_[n - 1].x) - k.cx);
            if (std::fabs(end - start) >= 0.00002) {
                const bool ccw = (m.x - a.x) * (b.y - m.y) - (m.y - a.y) * (b.x - m.x) > 0;
                // Counter-clockwise from 170 to -170 degrees gives -340 + 360 = 20; from 10 to 100
                // gives 450, which the next lines bring back to 90.
                sweep = ccw ? end - start + kTwoPi : end - start - kTwoPi;
                if (sweep > kTwoPi) sweep -= kTwoPi;
                if (sweep < -kTwoPi) sweep += kTwoPi;
            }
        }
        if (flags_ & kArcFeedMode) {
            FeedRun(k.r);
            return;
        }
        if (k.r < 0.2) {
            WriteInner();
        } else if (std::fabs(sweep) <= std::numbers::pi / 180 || k.r >= maxRadius_) {
            for (std::size_t i = 1; i + 1 < n; ++i)
                if (ArcFittingDist(ArcFittingPointOf(run_[i]), lastPoint_) > 0.05) WritePoint(run_[i]);
        } else {
            switch (mode_) {
                case kArcModeArc: ArcRecord(k, start, sweep); break;
                case kArcModeCentre: CentreRecords(k, start, sweep); break;
                case kArcModeCentreSweep: Put(MakeRecord(19, f32(k.cx), f32(k.cy), f32(sweep))); break;
                case kArcModePolyline: Flattened(k, start, sweep); break;
                default: break;  // a straight line to the end point
            }
        }
        WritePoint(run_[n - 1]);
    }

    void WriteInner() {
        for (std::size_t i = 1; i + 1 < run_.size(); ++i) WritePoint(run_[i]);
    }

    void ArcRecord(const TArcFittingCircle& k, double start, double sweep) {
        if (!ArcEndCheck(k.cx, k.cy, k.r, start, sweep, run_.back().x, run_.back().y)) {
            WriteInner();  // given up: the points stay, never a bare chord
            return;
        }
        Put(MakeRecord(13, f32(k.r), f32(start), f32(sweep)));
    }

    void CentreRecords(const TArcFittingCircle& k, double start, double sweep) {
        const f32 dir = sweep > 0 ? 1.0f : 0.0f;
        const TVectorRecord centre = MakeRecord(19, f32(k.cx), f32(k.cy), dir);
        const TVectorRecord& last = run_.back();
        const i64 pieces = std::fabs(sweep) > maxSweep_ ? i64(std::ceil(std::fabs(sweep) / maxSweep_)) : 1;
        for (i64 j = 1; j <= pieces; ++j) {
            Put(centre);
            if (j == pieces) break;
            const double a = start + double(j) * sweep / double(pieces);
            WritePoint(MakeRecord(last.kind, f32(k.cx + k.r * std::cos(a)), f32(k.cy + k.r * std::sin(a)),
                                  last.value));
        }
    }

    void Flattened(const TArcFittingCircle& k, double start, double sweep) {
        TVectorRecord pts[kCurveRecordsMax];
        i16 count = 0;
        const TVectorRecord& first = run_[0];
        ArcToRecords(pts, count, first.x, first.y, first.value, f32(k.r), f32(k.r), f32(start), f32(sweep));
        const u8 kind = first.kind == 12 ? 12 : 10;
        for (i16 i = 0; i + 1 < count; ++i) {
            pts[i].kind = kind;
            WritePoint(pts[i]);
        }
    }

    // Feed mode: the run's points at the feed its radius calls for.
    void FeedRun(double r) {
        // At 50 percent of a maxFeed of 40 the feed is 20, but a path feed of 15 lowers it to 15.
        // The points go out through Put, because WritePoint would set the path's feed again.
        f32 f = f32(ArcFeedPercent(feed_, f32(r))) / 100.0f * feed_.maxFeed;
        if (f > lastFeed_.x) f = lastFeed_.x;
        if (f != feedInEffect_) {
            if (feed_.feedRecords) Put(MakeRecord(156, f, lastFeed_.y, lastFeed_.value));
            feedInEffect_ = f;
        }
        // The last point too: it opens the next run, which takes it as
        // written.
        for (std::size_t i = 1; i < run_.size(); ++i) Put(run_[i]);
    }

    // A point record, after settling the feed on the path's own.
    void WritePoint(const TVectorRecord& r) {
        // A path feed above maxFeed gives way to the default. After a slowed arc the result
        // differs from the feed in effect, and the comparison below brings the feed back before
        // the point.
        const f32 f = lastFeed_.x <= feed_.maxFeed ? f32(lastFeed_.x) : defaultFeed_;
        if (f != feedInEffect_) {
            if (feed_.feedRecords) Put(MakeRecord(156, f, lastFeed_.y, lastFeed_.value));
            feedInEffect_ = f;
        }
        Put(r);
    }

    void Copy(const TVectorRecord& r) {
        if (r.kind == 11)
            WritePoint(r);
        else
            Put(r);
    }

    void Put(const TVectorRecord& r) {
        out_.push_back(r);
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) lastPoint_ = ArcFittingPointOf(r);
    }

    std::vector<TVectorRecord>& out_;
    std::vector<TVectorRecord> run_;
    const u8 flags_, mode_;
    const f32 maxRadius_, tol_;
    const double maxSweep_;
    const TArcFeedSettings& feed_;
    f32 z_ = kNoZ;
    double chord_ = 0;
    f32 defaultFeed_, feedInEffect_;
    TVectorRecord lastFeed_;
    TArcFittingPt lastPoint_{0, 0};
};

}  // namespace

f64 ArcDeviationDivisor(f64 r) {
    // Despite the name, ArcTest multiplies the tolerance by the result, so larger radii get more
    // room. The radius is cut to a whole number first: 4.9 gives 1.2 and 5.0 gives 1.5. A NaN
    // fails the first test and gets 8.
    const f64 t = std::trunc(r);
    if (!(t < 5000)) return 8.0;
    if (t < 5) return 1.2;
    if (t < 50) return 1.5;
    if (t < 250) return 2.0;
    if (t < 1000) return 4.0;
    return 6.0;
}

bool IsArcCorner(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
    const double l1 = ArcFittingDist(ArcFittingPointOf(a), ArcFittingPointOf(b)),
                 l2 = ArcFittingDist(ArcFittingPointOf(b), ArcFittingPointOf(c));
    if (l1 == 0 || l2 == 0) return false;
    if (std::max(l1, l2) / std::min(l1, l2) > 10) return true;
    const double sx = (double(b.x) - a.x) / l1 + (double(c.x) - b.x) / l2;
    const double sy = (double(b.y) - a.y) / l1 + (double(c.y) - b.y) / l2;
    // The squared length of the two unit directions added is 2 + 2 cos(turn), and the limit equals
    // a turn of 50 degrees. A right angle gives 2 and is a corner; 45 degrees gives 3.41 and
    // isn't.
    return sx * sx + sy * sy < 3.2855752;
}

bool ArcEndCheck(double cx, double cy, double r, double start, double& sweep, double lastX, double lastY) {
    const double sign = sweep < 0 ? -1 : 1;
    const double qa = start + sweep - sign * 0.0034907;
    // A fixed point on the circle, 0.2 degrees before the planned end. The arc's end may be no
    // farther from it than the path's last point plus 0.002; otherwise the sweep is shortened step
    // by step.
    const TArcFittingPt q{cx + r * std::cos(qa), cy + r * std::sin(qa)};
    const double w = ArcFittingDist({lastX, lastY}, q) + 0.002;
    for (int shrinks = 0;; ++shrinks) {
        const double e = start + sweep;
        if (!(ArcFittingDist({cx + r * std::cos(e), cy + r * std::sin(e)}, q) > w)) return true;
        if (shrinks == 15) return false;
        // Very short sweeps shrink by a tenth, because steps of 0.1 degree could turn their sign.
        // The sweep is the caller's variable and stays shortened even when the check gives up
        // after 15 steps.
        if (std::fabs(sweep) <= 0.2 * std::numbers::pi / 180)
            sweep *= 0.9;
        else
            sweep -= sign * 0.0017453;
    }
}

i32 ArcFeedPercent(const TArcFeedSettings& s, f32 r) {
    double p;
    if (r <= s.radius[0]) {
        p = s.percent[0];
    } else if (r > s.radius[kArcFeedSteps - 1]) {
        p = s.percent[kArcFeedSteps - 1];
    } else {
        // The search ends at the last threshold at the latest, as larger radii were handled above,
        // and r0 < r <= r1 keeps the divisor above 0. Between radii 2 and 4 with 40 and 60
        // percent, radius 3 gives 50.
        int i = 1;
        while (r > s.radius[i]) ++i;
        const double r0 = s.radius[i - 1], r1 = s.radius[i];
        p = s.percent[i - 1] + (double(s.percent[i]) - s.percent[i - 1]) * (r - r0) / (r1 - r0);
    }
    return Round(f32(p));
}

void ReadArcFeedSettings(TArcFeedSettings& s) { ReadParamRecord(kArcFeedRecord, &s, i32(sizeof s)); }

void FitArcs(const TVectorRecord* in, i32 count, std::vector<TVectorRecord>& out, u8 flags, f32 maxRadius,
             f32 tolerance, f32 maxSweep, const TArcFeedSettings& feed) {
    out.clear();
    out.reserve(std::size_t((flags & kArcModeMask) == kArcModePolyline ? 2 * i64(count) + 100000 : count));
    const bool progress = (flags & kArcNoProgress) == 0;
    if (progress) KernelProgressBeginPart(count);
    CamError = 0;
    Fitter fitter(out, flags, maxRadius, tolerance, maxSweep, feed);
    for (i32 i = 0; i < count; ++i) {
        if (i % kArcPollEvery == 0) {
            if (progress) KernelProgressShow(i);
            if (KernelEscPressed()) {
                // The loop stops but Finish still runs, so out holds the path up to this point;
                // CamError tells the caller that it is incomplete.
                CamError = 1;
                break;
            }
        }
        fitter.Add(in[i]);
    }
    fitter.Finish();
}

void FitArcsToFile(const std::string& source, const std::string& target, u8 flags, f32 maxRadius, f32 tolerance,
                   f32 maxSweep) {
    CamError = 0;
    TRecordBuffer in;
    LoadVectorFile(source, in);
    if (in.count < 1) {
        FreeRecordBuffer(in);
        return;
    }
    TArcFeedSettings feed;
    ReadArcFeedSettings(feed);
    std::vector<TVectorRecord> out;
    FitArcs(in.records, in.count, out, flags, maxRadius, tolerance, maxSweep, feed);
    FreeRecordBuffer(in);
    // Kept over the save, which may set CamError itself: a stopped run is saved as far as it got
    // and still reported.
    const i32 stopped = CamError;
    i32 written = 0;
    SaveVectorFile(target, RecordBufferOver(out), written);
    if (stopped > 0) CamError = stopped;
}

}  // namespace quor
