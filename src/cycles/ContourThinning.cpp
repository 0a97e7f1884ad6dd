// Sections: the two thinning rules and the ends of a contour; the final
// thinning; the pre-pass of oversize contours; the copy.
#include "cycles/ContourThinning.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kBlockRecords = 1000;
constexpr i32 kScratchRun = 500;
constexpr i32 kPrepassMaxRecords = 10000;
constexpr f32 kMinTolerance = 0.0001f;
constexpr f64 kMinStepMm = 0.005;

// A contour point in scaled units; the value travels unchanged.
struct ThinPoint {
    f64 x, y;
    f32 value;
};

using Points = std::vector<ThinPoint>;

// --- the rules ----------------------------------------------------------------

// Twice the area of the triangle p, a, b.
f64 TwiceArea(const ThinPoint& p, const ThinPoint& a, const ThinPoint& b) {
    return std::fabs((p.x - a.x) * (p.y - b.y) - (p.x - b.x) * (p.y - a.y));
}

// The area rule on a stream of points r0..rn: r_i is kept when the triangle
// of the last kept point, r_i and r_(i+1) is larger than the tolerance;
// otherwise the middle of the dropped run is tried, as far back as the
// current block reaches. r0 and rn are always kept.
class AreaRule {
public:
    AreaRule(f64 tolerance, Points& out) : t_(tolerance), out_(out) {}

    // p is the next point; startsBlock begins a new block with it.
    void Push(const ThinPoint& p, bool startsBlock) {
        const i64 idx = count_++;
        if (idx == 0) {
            Keep(p, 0);
        } else if (idx >= 2) {
            const i64 i = idx - 1;
            const ThinPoint& ri = block_.back();
            if (TwiceArea(anchor_, ri, p) > t_) {
                Keep(ri, i);
            } else if (i - kept_ > 2) {
                const i64 j = i - (i - kept_) / 2;
                if (j >= blockStart_) {
                    const ThinPoint rj = block_[std::size_t(j - blockStart_)];
                    if (TwiceArea(anchor_, rj, p) > t_) Keep(rj, j);
                }
            }
        }
        if (startsBlock) {
            block_.clear();
            blockStart_ = idx;
        }
        block_.push_back(p);
    }

    void Finish() {
        if (count_ >= 2) out_.push_back(block_.back());
    }

private:
    void Keep(const ThinPoint& p, i64 index) {
        out_.push_back(p);
        anchor_ = p;
        kept_ = index;
    }

    f64 t_;
    Points& out_;
    Points block_;  // points of the current block, the first at blockStart_
    i64 blockStart_ = 0;
    i64 count_ = 0;
    i64 kept_ = 0;
    ThinPoint anchor_{};
};

void ApplyAreaRule(const Points& in, f64 tolerance, Points& out) {
    out.clear();
    AreaRule rule(tolerance, out);
    for (const ThinPoint& p : in) rule.Push(p, false);
    rule.Finish();
}

// The line rule: a point is written when a later one leaves the line from P
// through the direction point D by more than the tolerance (measured across
// the line's major axis); points within the minimum step s of D are passed
// over. The last point seen is not written: the end of the contour follows.
// With everySeen, a passed-over point also becomes the last seen.
void ApplyLineRule(const Points& k, f64 tolerance, f64 s, bool everySeen, Points& out) {
    out.clear();
    if (k.empty()) return;
    out.push_back(k[0]);
    if (k.size() < 2) return;
    ThinPoint p = k[0], d = k[1], b = k[1];
    f64 dx = d.x - p.x, dy = d.y - p.y;
    for (std::size_t j = 2; j < k.size(); ++j) {
        const ThinPoint& q = k[j];
        if (std::fabs(q.x - d.x) <= s && std::fabs(q.y - d.y) <= s) {
            if (everySeen) b = q;
            continue;
        }
        if (dx == 0.0 && dy == 0.0) {
            // D repeats P and gives no direction: the next distinct point does.
            d = q;
            dx = d.x - p.x;
            dy = d.y - p.y;
            b = q;
            continue;
        }
        const f64 e = std::fabs(dx) > std::fabs(dy) ? std::fabs(q.y - (p.y + dy * (q.x - p.x) / dx))
                                                     : std::fabs(q.x - (p.x + dx * (q.y - p.y) / dy));
        if (e > tolerance) {
            out.push_back(b);
            p = d;
            d = q;
            dx = d.x - p.x;
            dy = d.y - p.y;
        }
        b = q;
    }
}

bool WithinStep(const ThinPoint& a, const ThinPoint& b, f64 s) {
    return std::fabs(a.x - b.x) <= s && std::fabs(a.y - b.y) <= s;
}

// A closed contour ends exactly on its start: a copy of the start is added,
// or replaces a last point that lies within s of it.
void CloseOnStart(Points& out, const ThinPoint& start, f64 s) {
    ThinPoint& last = out.back();
    if (last.x == start.x && last.y == start.y) return;
    if (WithinStep(last, start, s)) last = start;
    else out.push_back(start);
}

// An open contour keeps its own last point and gets no closing segment.
void EndOnLast(Points& out, const ThinPoint& end) {
    const ThinPoint& last = out.back();
    if (last.x != end.x || last.y != end.y) out.push_back(end);
}

// --- the copy -------------------------------------------------------------------

class ThinnedCopy {
public:
    ThinnedCopy(const std::string& source, f32 tolerance, f32 scale, i16 colour, AsideFile& out)
        : source_(source), t_(tolerance), f_(scale), s_(kMinStepMm / f64(scale)), colour_(colour), out_(out) {
        contour_.reserve(std::size_t(kThinContourSlots) + 1);
        work_.reserve(std::size_t(kThinContourSlots) + 1);
        scratch_ = SameFileName(source, kThinScratch) || SameFileName(out.Target(), kThinScratch)
                       ? kThinScratchOther
                       : kThinScratch;
    }

    // Reads the source in blocks and processes its contours.
    void Run(WorkFile& src, i64 total);

private:
    ThinPoint Scaled(const TVectorRecord& r) const { return {f64(r.x) / f_, f64(r.y) / f_, r.value}; }
    void Process();
    void FinalThinning();
    void Prepass();
    bool PrepassRound(f32 t, WorkFile& scratch);
    void Write();

    const std::string& source_;
    f32 t_;
    f32 f_;
    f64 s_;
    i16 colour_;
    AsideFile& out_;
    std::string scratch_;

    Points contour_;  // slot 0 the move-to, then the line-to records
    Points work_;
    i64 startIndex_ = 0;   // file index of the contour's move-to
    bool oversize_ = false;
    ThinPoint lastSource_{};  // the contour's true last point in the source
};

void ThinnedCopy::Run(WorkFile& src, i64 total) {
    if (total <= 2) return;
    std::vector<TVectorRecord> block(kBlockRecords);
    bool haveStart = false, inContour = false;
    i64 index = 0;
    ThinPoint start{};
    for (;;) {
        const i32 got = src.BlockRead(block.data(), kBlockRecords);
        if (got <= 0) break;
        for (i32 k = 0; k < got; ++k, ++index) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind != 10 && r.kind != 11) continue;
            if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
            const ThinPoint p = Scaled(r);
            if (r.kind == 11) {
                if (inContour) Process();
                inContour = false;
                start = p;
                startIndex_ = index;
                haveStart = true;
                continue;
            }
            if (!inContour) {
                if (!haveStart) {
                    // Line-to records before any move-to: the first is the start.
                    start = p;
                    startIndex_ = index;
                    haveStart = true;
                    continue;
                }
                inContour = true;
                oversize_ = false;
                contour_.assign(1, start);
            }
            if (i32(contour_.size()) <= kThinContourSlots) contour_.push_back(p);
            else oversize_ = true;
            lastSource_ = p;
        }
        if (got < kBlockRecords) break;
    }
    if (inContour) Process();
}

void ThinnedCopy::Process() {
    if (contour_.size() <= 3) return;  // two line-to records or fewer
    if (oversize_) Prepass();
    FinalThinning();
    if (contour_.size() >= 4) Write();
}

// Area rule, line rule and the end of the contour, repeated with a growing
// tolerance until the contour fits the record limit.
void ThinnedCopy::FinalThinning() {
    const bool closed = WithinStep(lastSource_, contour_[0], s_);
    f32 t = t_;
    for (;;) {
        ApplyAreaRule(contour_, t, work_);
        ApplyLineRule(work_, t, s_, false, contour_);
        if (closed) CloseOnStart(contour_, work_[0], s_);
        else EndOnLast(contour_, work_.back());
        const i64 excess = i64(contour_.size()) - kThinnedContourMax;
        if (excess <= 0) return;
        GrowThinningTolerance(t, excess > 500 ? 2.0f : 1.5f);
    }
}

void ThinnedCopy::Write() {
    std::vector<TVectorRecord> recs(contour_.size());
    for (std::size_t i = 0; i < contour_.size(); ++i) {
        const ThinPoint& p = contour_[i];
        recs[i] = MakeRecord(i == 0 ? 11 : 10, f32(p.x * f_), f32(p.y * f_), p.value);
    }
    out_.Write(recs.data(), i32(recs.size()));
    if (colour_ <= 0) return;
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) CorrMoveTo(r.x, r.y);
        else CorrLineTo(r.x, r.y);
    }
}

// --- the pre-pass -----------------------------------------------------------------

// A contour longer than the buffer: the area rule streams it from the source
// into the scratch file, with a tolerance that grows until fewer than 10000
// points are left; the line rule then fills the contour buffer from there.
void ThinnedCopy::Prepass() {
    f32 t = t_;
    WorkFile scratch(scratch_, 13, CorrIoFamily::Guarded);
    while (!PrepassRound(t, scratch)) GrowThinningTolerance(t, 2.0f);
    if (!scratch.Reset()) {
        EraseQuietly(scratch);
        return;
    }
    std::vector<TVectorRecord> recs(std::size_t(scratch.Size()));
    const i32 got = scratch.BlockRead(recs.data(), i32(recs.size()));
    recs.resize(std::size_t(std::max(got, 0)));
    EraseQuietly(scratch);
    if (recs.empty()) return;
    work_.clear();
    for (const TVectorRecord& r : recs) work_.push_back(Scaled(r));
    ApplyLineRule(work_, t, s_, true, contour_);
    // An open contour keeps its last point: the final thinning needs it.
    if (!WithinStep(lastSource_, contour_[0], s_)) EndOnLast(contour_, work_.back());
}

// One pass of the area rule over the contour in the source; false when it
// kept 10000 points or more (the scratch file is then removed).
bool ThinnedCopy::PrepassRound(f32 t, WorkFile& scratch) {
    if (!scratch.Rewrite()) return true;
    WorkFile src(source_, 13, CorrIoFamily::Guarded);
    Points kept;
    std::vector<TVectorRecord> run;
    i64 written = 0;
    auto flush = [&](bool all) {
        if (kept.size() < std::size_t(kScratchRun) && !(all && !kept.empty())) return;
        run.clear();
        for (const ThinPoint& p : kept) run.push_back(MakeRecord(10, f32(p.x * f_), f32(p.y * f_), p.value));
        if (written == 0) run[0].kind = 11;
        written += scratch.BlockWrite(run.data(), i32(run.size()));
        kept.clear();
    };
    AreaRule rule(t, kept);
    if (src.Reset() && src.Seek(startIndex_)) {
        std::vector<TVectorRecord> block(kBlockRecords);
        bool first = true, done = false;
        while (!done) {
            const i32 got = src.BlockRead(block.data(), kBlockRecords);
            bool startsBlock = true;
            for (i32 k = 0; k < got && !done; ++k) {
                const TVectorRecord& r = block[std::size_t(k)];
                if (!std::isfinite(r.x) || !std::isfinite(r.y)) continue;
                if (!first && r.kind == 11) {
                    done = true;
                } else if (first || r.kind == 10) {
                    rule.Push(Scaled(r), startsBlock);
                    startsBlock = false;
                    first = false;
                }
            }
            flush(false);
            if (got < kBlockRecords) break;
        }
    }
    src.Close();
    rule.Finish();
    flush(true);
    if (written < kPrepassMaxRecords) return true;
    EraseQuietly(scratch);
    return false;
}

f64 ExtentSize(WorkFile& src) {
    f64 x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    std::vector<TVectorRecord> block(kBlockRecords);
    for (;;) {
        const i32 got = src.BlockRead(block.data(), kBlockRecords);
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind < 10 || r.kind > 12 || !std::isfinite(r.x) || !std::isfinite(r.y)) continue;
            x0 = std::min(x0, f64(r.x));
            x1 = std::max(x1, f64(r.x));
            y0 = std::min(y0, f64(r.y));
            y1 = std::max(y1, f64(r.y));
        }
        if (got < kBlockRecords) break;
    }
    src.Seek(0);
    if (x1 < x0) return 0.0;
    return std::max(x1 - x0, y1 - y0);
}

bool NeedsExtent(f32 mode) {
    if (mode == -5.0f || !std::isfinite(mode)) return false;
    const i32 level = Round(mode);
    return level >= -4 && level <= -1;
}

// Mode -6 draws the whole copy: a move at each move-to, a line to every
// other point record.
void DrawFile(const std::string& name, i16 colour) {
    WorkFile f(name, 13, CorrIoFamily::Guarded);
    if (!f.Reset()) return;
    CorrSetDrawMode(kDrawModeCopy, colour);
    std::vector<TVectorRecord> block(kBlockRecords);
    for (;;) {
        const i32 got = f.BlockRead(block.data(), kBlockRecords);
        for (i32 k = 0; k < got; ++k) {
            const TVectorRecord& r = block[std::size_t(k)];
            if (r.kind == 11 || r.kind == 27 || r.kind == 28) CorrMoveTo(r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) CorrLineTo(r.x, r.y);
        }
        if (got < kBlockRecords) break;
    }
    f.Close();
}

}  // namespace

f32 ThinningScale(f32 mode, f32 multiplier, f64 extentSize) {
    if (mode == -5.0f) return 1.0f;
    f32 f = 1.0f;
    if (NeedsExtent(mode)) {
        static constexpr f64 kPointsPerSide[] = {500.0, 200.0, 100.0, 50.0};  // modes -4 .. -1
        const f32 g = f32(extentSize / kPointsPerSide[Round(mode) + 4]);
        if (std::isfinite(g) && g > 0.0f) f = g;
    }
    if (multiplier > 1.0f && std::isfinite(f * multiplier)) f = f * multiplier;
    return f;
}

void CopyThinnedVectorFile(const std::string& source, const std::string& dest, i16 colour, f32 tolerance, f32 mode,
                           f32 multiplier, f32 reserved) {
    (void)reserved;
    if (!FileExistsStr(source)) return;
    CorrIoState = 0;
    if (mode == -6.0f) {
        CopyFileBlocks(source, dest, false);
        if (colour > 0) DrawFile(dest, colour);
        return;
    }
    WorkFile src(source, 13, CorrIoFamily::Guarded);
    if (!src.Reset()) return;
    const i64 total = src.Size();
    const f32 scale = ThinningScale(mode, multiplier, NeedsExtent(mode) ? ExtentSize(src) : 0.0);
    if (!(tolerance >= kMinTolerance)) tolerance = kMinTolerance;
    if (colour > 0) CorrSetDrawMode(kDrawModeCopy, colour);
    AsideFile out(dest, 13);
    if (!out.Open()) return;
    ThinnedCopy copy(source, tolerance, scale, colour, out);
    copy.Run(src, total);
    src.Close();
    out.Commit();
}

}  // namespace quor
