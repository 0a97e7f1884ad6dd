/*
 * Reworks glyph outlines stored as files of vector records and rescales the kerning matrix of a
 * rebuilt font. Most functions read a whole glyph into memory with FrReadRecords, change the
 * records and write them back. CorrectGlyphFileDirection builds on the others: JudgeGlyphContours
 * samples the contours to points and tests each against a scan line, then the wrong ones are
 * turned, either record by record or, if they hold arcs or smoothed curves, by flattening and
 * refitting in ReverseGlyph. Record kind 11 starts a contour, and the other kinds continue from
 * the current point.
 */
#include "fonts/FontRework.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cycles/ContourDirection.h"
#include "drawing/CornerSmoothing.h"
#include "drawing/VectorFlattening.h"
#include "fonts/ByteFile.h"
#include "fonts/CharSets.h"
#include "fonts/GlyphMetrics.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/settings/ParamStore.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

constexpr int kFrReadBlock = 5000;
constexpr int kFrArcPointsMax = 1000;
constexpr double kFrClosedSlack = 0.05;     // first and last point of a closed contour
constexpr double kFrVertexSlack = 0.00001;  // a vertex this close to the scan line moves it
// Twice the slack, so a single lift always clears the vertex that caused it.
constexpr double kFrVertexLift = 0.00002;
constexpr double kFrLeftSlack = 0.0005;     // crossings counted left of the contour's own
constexpr int kFrLiftRounds = 10000;
constexpr f32 kFrMinimumTolerance = 0.005f;
// Start value for the extent search: a glyph whose smallest x is not below 100 counts as empty.
constexpr f32 kFrMeasureStart = 100;

std::vector<TVectorRecord> FrReadRecords(const std::string& file) {
    std::vector<TVectorRecord> all;
    const i64 size = bytefile::Size(file);
    if (size < i64(sizeof(TVectorRecord))) return all;
    const i64 count = size / i64(sizeof(TVectorRecord));
    all.resize(std::size_t(count));
    for (i64 done = 0; done < count;) {
        const int n = int(std::min<i64>(kFrReadBlock, count - done));
        const int want = n * int(sizeof(TVectorRecord));
        const int got = bytefile::ReadAt(file, done * i64(sizeof(TVectorRecord)), &all[std::size_t(done)], want);
        // A short read ends the loop and keeps the whole records that did arrive, so the caller
        // gets a shortened glyph and no error.
        if (got != want) {
            all.resize(std::size_t(done + std::max(got, 0) / int(sizeof(TVectorRecord))));
            break;
        }
        done += n;
    }
    return all;
}

bool FrWriteRecords(const std::string& file, const std::vector<TVectorRecord>& records) {
    return bytefile::Create(file, records.data(), int(records.size() * sizeof(TVectorRecord)));
}

bool FrFinite(const TVectorRecord& r) { return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value); }

// The arc-fitting tolerance of the font setting (parameter record 0, byte 27).
f32 FrFontTolerance() {
    // The float fills bytes 27..30, the last four of the buffer, and is copied out because that
    // offset is not aligned. A value that is no number, or is not above 0.005, is replaced by
    // 0.005.
    u8 settings[31] = {};
    ReadParamRecord(0, settings, i32(sizeof settings));
    f32 t = 0;
    std::memcpy(&t, settings + 27, 4);
    return std::isfinite(t) && t > kFrMinimumTolerance ? t : kFrMinimumTolerance;
}

// ---- flattened contours for the direction check ----

struct TFrPoint {
    double x = 0, y = 0;
};

// first and last are record indices into the glyph, both inclusive; points are the sampled outline
// and may be fewer than the contour has when a limit was hit.
struct TFrContour {
    int first = 0, last = 0;
    std::vector<TFrPoint> points;
};

// Turns the records of one glyph into point lists, one per kind 11 record. It follows the current
// point (cx_, cy_) and keeps control points until the record that ends their curve. The glyph is
// held by reference and must outlive the sampler; Run moves the result out, so it serves for one
// call.
class TFrSampler {
public:
    explicit TFrSampler(const std::vector<TVectorRecord>& glyph) : glyph_(glyph) {}

    std::vector<TFrContour> Run() {
        for (std::size_t i = 0; i < glyph_.size(); ++i) Take(int(i), glyph_[i]);
        // Each contour ends right before the next start and the last one at the end of the glyph,
        // so the ranges follow one another without holes. CorrectGlyphFileDirection relies on this
        // when it copies them.
        if (!out_.empty()) out_.back().last = int(glyph_.size()) - 1;
        return std::move(out_);
    }

private:
    void Add(double x, double y) {
        if (out_.empty() || full_) return;
        TFrContour& c = out_.back();
        // The start point is stored only when another point follows, so a lone move-to leaves a
        // contour without points.
        if (pending_) {
            pending_ = false;
            Push(c, mx_, my_);
        }
        Push(c, x, y);
    }
    void Push(TFrContour& c, double x, double y) {
        // The check reads the first block of the flattened glyph only.
        if (++seen_ > kDirectionRecordsMax) {
            full_ = true;
            return;
        }
        if (int(c.points.size()) < kDirectionPointsMax) c.points.push_back({x, y});
    }
    void Polyline(const TVectorRecord* pts, int n) {
        for (int k = 0; k < n; ++k) {
            const f32 x = pts[k].x, y = pts[k].y;
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            Add(x, y);
            cx_ = x;
            cy_ = y;
        }
    }
    void Arc(const TVectorRecord& r) {
        const double radius = r.x, start = r.y, sweep = r.value;
        // An arc record holds radius, start angle and sweep, and its centre follows from the
        // current point. From (5, 0) with radius 2, start 0 and sweep pi the centre is (3, 0) and
        // the arc ends at (1, 0).
        const double mx = cx_ - radius * std::cos(start), my = cy_ - radius * std::sin(start);
        const double span = std::fabs(sweep) * kDirectionArcSteps;
        const int n = int(std::clamp<double>(std::round(span), 2.0, kFrArcPointsMax));
        // Starts at 1 because the arc's first point is the current point, which the contour
        // already has.
        for (int k = 1; k <= n; ++k) {
            const double a = start + sweep * double(k) / n;
            Add(mx + radius * std::cos(a), my + radius * std::sin(a));
        }
        cx_ = mx + radius * std::cos(start + sweep);
        cy_ = my + radius * std::sin(start + sweep);
    }
    void Take(int index, const TVectorRecord& r) {
        // Skipped before the switch, so a damaged record neither moves the current point nor opens
        // a contour.
        if (!FrFinite(r)) return;
        switch (r.kind) {
        case 11:
            if (!out_.empty()) out_.back().last = index - 1;
            if (seen_ >= kDirectionRecordsMax) full_ = true;
            out_.push_back(TFrContour{index, index, {}});
            cx_ = mx_ = r.x;
            cy_ = my_ = r.y;
            pending_ = true;
            smooth_.clear();
            smoothOpen_ = false;
            break;
        case 10:
        case 12:
            Add(r.x, r.y);
            cx_ = r.x;
            cy_ = r.y;
            break;
        case 13: Arc(r); break;
        case 14: b1_ = r; break;
        case 15: b2_ = r; break;
        case 16: {
            i16 n = 0;
            // The two control points were kept by the preceding kinds 14 and 15; this record
            // brings the end point.
            CubicBezierToRecords(MakeRecord(10, f32(cx_), f32(cy_)), b1_, b2_, r, kDirectionCurveSteps, scratch_.data(), n);
            Polyline(scratch_.data(), std::min<int>(n, kCurveRecordsMax));
            break;
        }
        case 17:
            // Kind 17 both opens and closes a smoothed curve, with kind 18 points in between. The
            // list begins with the current point and the opening record.
            if (!smoothOpen_) {
                smooth_.assign({MakeRecord(10, f32(cx_), f32(cy_)), r});
                smoothOpen_ = true;
            } else {
                smooth_.push_back(r);
                std::vector<TVectorRecord> pts;
                // Five entries mean at least two inner points, enough for smoothing. With four,
                // the single inner point is used as it is; with three there is none and nothing is
                // added.
                if (smooth_.size() >= 5) pts = SmoothCurveRecords(smooth_, kDirectionCurveSteps);
                else if (smooth_.size() == 4) pts.push_back(smooth_[2]);
                Polyline(pts.data(), int(pts.size()));
                smooth_.clear();
                smoothOpen_ = false;
            }
            break;
        case 18:
            if (smoothOpen_ && smooth_.size() < std::size_t(kFrArcPointsMax)) smooth_.push_back(r);
            break;
        case 25: PushGlyphPoint(builder_, r); break;
        case 26:
            AddCurvePoint(builder_, MakeRecord(10, f32(cx_), f32(cy_)), r);
            Polyline(builder_.out, std::min<int>(builder_.outCount, kCurveRecordsMax));
            break;
        default: break;
        }
    }

    const std::vector<TVectorRecord>& glyph_;
    std::vector<TFrContour> out_;
    int seen_ = 0;
    bool full_ = false;
    bool pending_ = false;
    double cx_ = 0, cy_ = 0, mx_ = 0, my_ = 0;
    TVectorRecord b1_{}, b2_{};
    std::vector<TVectorRecord> smooth_;
    bool smoothOpen_ = false;
    TGlyphCurveBuilder builder_{};
    std::vector<TVectorRecord> scratch_ = std::vector<TVectorRecord>(kCurveRecordsMax + 1);
};

bool FrVertexNear(const std::vector<TFrContour>& all, double y0) {
    for (const TFrContour& c : all)
        for (const TFrPoint& p : c.points)
            if (std::fabs(p.y - y0) < kFrVertexSlack) return true;
    return false;
}

// x of the crossing of segment p-q with the line y = y0 strictly inside.
bool FrCrossing(const TFrPoint& p, const TFrPoint& q, double y0, double& x) {
    // Horizontal segments are passed over, which also avoids the division by zero. Hits exactly on
    // an end point do not count, and this is why FrJudge moves its line away from vertices.
    if (p.y == q.y) return false;
    const double t = (y0 - p.y) / (q.y - p.y);
    if (!(t > 0.0 && t < 1.0)) return false;
    x = p.x + t * (q.x - p.x);
    return true;
}

bool FrClosed(const std::vector<TFrPoint>& p) {
    return p.size() > 2 && std::fabs(p.front().x - p.back().x) <= kFrClosedSlack &&
           std::fabs(p.front().y - p.back().y) <= kFrClosedSlack;
}

// True when judged; wrong says whether it runs the wrong way.
bool FrJudge(const std::vector<TFrContour>& all, const TFrContour& c, bool& wrong) {
    const std::vector<TFrPoint>& p = c.points;
    // A closed triangle already has four points, since the first is repeated at the end; fewer
    // bound no area.
    if (p.size() <= 3 || !FrClosed(p)) return false;
    double lo = p[0].y, hi = p[0].y;
    for (const TFrPoint& q : p) {
        lo = std::min(lo, q.y);
        hi = std::max(hi, q.y);
    }
    double y0 = (lo + hi) / 2;
    // Vertices of all contours matter here, because the others are counted on the same line. The
    // line rises by at most 10000 * 0.00002 = 0.2 units.
    for (int round = 0; round < kFrLiftRounds && FrVertexNear(all, y0); ++round) y0 += kFrVertexLift;
    double best = 0;
    bool found = false, downward = false;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        double x = 0;
        if (!FrCrossing(p[i], p[i + 1], y0, x)) continue;
        if (!found || x < best) {
            best = x;
            downward = p[i].y > p[i + 1].y;
            found = true;
        }
    }
    if (!found) return false;
    // Only closed contours bound an area: an open stroke left of the
    // contour (the bar of a "%") says nothing about its nesting.
    int count = 0;
    for (const TFrContour& o : all) {
        if (!FrClosed(o.points)) continue;
        for (std::size_t i = 0; i + 1 < o.points.size(); ++i) {
            double x = 0;
            // The slack keeps the contour's own crossing, or one lying on top of it, out of the
            // count.
            if (FrCrossing(o.points[i], o.points[i + 1], y0, x) && x < best - kFrLeftSlack) ++count;
        }
    }
    const bool outer = count % 2 == 0;
    wrong = downward != outer;
    return true;
}

}  // namespace

// ---- reversing ----

u8 ReversedGlyphKind(u8 k, u8 next) {
    switch (k) {
    case 10:
    case 16:
    case 26:
        switch (next) {
        case 0:
        case 11: return 11;
        case 10:
        case 26: return 10;
        case 25: return 26;
        case 14: return 16;
        default: return k;
        }
    case 11:
        switch (next) {
        case 10:
        case 26: return 10;
        case 14: return 16;
        case 25: return 26;
        default: return 11;
        }
    case 14: return next == 15 ? 15 : 14;
    case 15: return next == 16 ? 14 : 15;
    case 25: return 25;
    case 13:
    case 17:
    case 18: return 255;
    default: return 0;
    }
}

bool ReverseGlyphRecords(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out) {
    std::vector<TVectorRecord> reversed;
    reversed.reserve(in.size());
    for (std::size_t i = in.size(); i-- > 0;) {
        // Looks at the original kinds, not the converted ones. Contours come out in reverse order
        // too, because the whole list is walked from its end.
        const u8 next = i + 1 < in.size() ? in[i + 1].kind : 0;
        const u8 kind = ReversedGlyphKind(in[i].kind, next);
        if (kind == 255) return false;
        if (kind == 0) continue;
        TVectorRecord r = in[i];
        r.kind = kind;
        reversed.push_back(r);
    }
    // Assigned only on success, so out keeps its old content when an arc or smoothed curve is met.
    out = std::move(reversed);
    return true;
}

void ReverseGlyph(const std::string& file) {
    std::vector<TVectorRecord> out;
    if (ReverseGlyphRecords(FrReadRecords(file), out)) {
        // The new records go under a second name first, and PlaceBeside is told whether that write
        // succeeded.
        PlaceBeside(file, FrWriteRecords(sys::BesideName(file), out));
        return;
    }
    std::string backup;
    BackupFileName(file, backup);
    // Arcs and smoothed curves: flattened, reversed and fitted again.
    if (!FlattenCurves(file, backup, 12, 0)) return;
    ReverseContours(backup, 12);
    ReduceAndFitArcs(backup, file, 0, 5000.0f, FrFontTolerance(), f32(kTwoPi));
    EraseIfExists(backup);
}

// ---- direction ----

std::vector<TGlyphContourVerdict> JudgeGlyphContours(const std::vector<TVectorRecord>& glyph) {
    const std::vector<TFrContour> all = TFrSampler(glyph).Run();
    std::vector<TGlyphContourVerdict> verdicts;
    for (std::size_t k = 0; k < all.size(); ++k) {
        TGlyphContourVerdict v;
        v.first = all[k].first;
        v.last = all[k].last;
        // Contours beyond the limit get a verdict that is not judged and not wrong, so they are
        // later copied unchanged. They still count towards the nesting of the others.
        if (int(k) < kDirectionContoursMax) v.judged = FrJudge(all, all[k], v.wrong);
        if (!v.judged) v.wrong = false;
        verdicts.push_back(v);
    }
    return verdicts;
}

// Returns true only when the file was rewritten; with no wrong contour it is left alone.
bool CorrectGlyphFileDirection(const std::string& file) {
    const std::vector<TVectorRecord> glyph = FrReadRecords(file);
    const std::vector<TGlyphContourVerdict> verdicts = JudgeGlyphContours(glyph);
    if (std::none_of(verdicts.begin(), verdicts.end(), [](const TGlyphContourVerdict& v) { return v.wrong; }))
        return false;
    // Records ahead of the first contour belong to no verdict and are carried over here.
    std::vector<TVectorRecord> out(glyph.begin(), glyph.begin() + (verdicts.empty() ? 0 : verdicts[0].first));
    std::string scratch;
    ChangeExtension(file, ".REV", scratch);
    for (const TGlyphContourVerdict& v : verdicts) {
        std::vector<TVectorRecord> part(glyph.begin() + v.first, glyph.begin() + v.last + 1);
        if (v.wrong) {
            std::vector<TVectorRecord> turned;
            // Each contour is turned on its own, which keeps the contours in their order and
            // leaves the correct ones as they were.
            if (ReverseGlyphRecords(part, turned)) {
                part = std::move(turned);
            } else {
                // This contour alone through the flatten-reverse-refit road.
                FrWriteRecords(scratch, part);
                ReverseGlyph(scratch);
                part = FrReadRecords(scratch);
                EraseIfExists(scratch);
            }
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    return FrWriteRecords(file, out);
}

// ---- scaling and measuring ----

bool GlyphPointKind(u8 kind) {
    switch (kind) {
    case 10: case 11: case 14: case 15: case 16: case 17: case 18: case 25: case 26: return true;
    default: return false;
    }
}

void ScaleGlyphFile(const std::string& file, f32 factor, f32 offset) {
    std::vector<TVectorRecord> all = FrReadRecords(file);
    for (TVectorRecord& r : all) {
        if (GlyphPointKind(r.kind)) {
            r.x = r.x * factor;
            // The offset is added before scaling: y = 3 with offset 1 and factor 2 becomes 8.
            r.y = factor * (r.y + offset);
        } else if (r.kind == 13) {
            // Only the radius grows; the angles of an arc do not depend on the scale.
            r.x = r.x * factor;
        }
    }
    FrWriteRecords(file, all);
}

TGlyphXRange MeasureGlyphX(const std::string& file) {
    TGlyphXRange range;
    if (FileSizeOf(file) < i64(2 * sizeof(TVectorRecord))) return range;
    // Arcs and curves are sampled coarsely for the measurement.
    const i16 arcs = ArcPrecision;
    const u8 curves = CurveSteps;
    ArcPrecision = 5;
    CurveSteps = 5;
    const TExtent2D e = GlyphFileExtent(file);
    ArcPrecision = arcs;
    CurveSteps = curves;
    // The extent is packed: copies, never references.
    const f32 lo = e.min.x, hi = e.max.x;
    // With lo = 1.5 and hi = 7 the minimum is 1.5 and the width 5.5. For an empty glyph the
    // minimum is set to 0, so a later shift by it changes nothing.
    f32 minimum = std::min(kFrMeasureStart, lo);
    const f32 maximum = std::max(-kFrMeasureStart, hi);
    range.empty = !(minimum < kFrMeasureStart);
    if (range.empty) minimum = 0;
    range.minimum = minimum;
    range.width = std::max(0.0f, maximum - minimum);
    return range;
}

// Shifts the glyph so that its leftmost point lies at x = 0 and returns the range from before the
// shift, which a caller needs to know how far it moved. A file with fewer than two records is
// replaced by an empty one.
TGlyphXRange NormaliseGlyphFile(const std::string& file) {
    if (FileSizeOf(file) < i64(2 * sizeof(TVectorRecord))) {
        CreateEmptyFile(file);
        return TGlyphXRange{};
    }
    const TGlyphXRange range = MeasureGlyphX(file);
    std::vector<TVectorRecord> all = FrReadRecords(file);
    for (TVectorRecord& r : all)
        if (GlyphPointKind(r.kind)) r.x = r.x - range.minimum;
    FrWriteRecords(file, all);
    return range;
}

f32 ClampedAdvance(double units) {
    // A value that is no number gives 0 rather than reaching the clamp, which cannot order it.
    if (!std::isfinite(units)) return 0;
    return f32(std::clamp(units, 0.0, 655.35));
}

// ---- the kerning matrix of a rebuilt font ----

bool ReadKerningMatrixOf(const std::string& font, const TQzeHeader& header, std::vector<u8>& matrix) {
    // The matrix lies right behind the header and the glyph data, so its place depends on the
    // header passed in, which must belong to this font file. A file too short for it leaves the
    // matrix argument untouched.
    const i64 end = GlyphDataSize(header);
    if (end < 0 || bytefile::Size(font) < kQzeHeaderSize + end + kKernMatrixSize) return false;
    matrix.assign(kKernMatrixSize, 0);
    return bytefile::ReadAt(font, kQzeHeaderSize + end, matrix.data(), kKernMatrixSize) == kKernMatrixSize;
}

void ScaleKerningMatrix(std::vector<u8>& matrix, f32 factor) {
    // Entry 0 is left as it is; scaling begins with entry 1.
    for (std::size_t i = 1; i < matrix.size(); ++i) {
        // The bytes are signed: 200 stands for -56, which factor 0.5 turns into -28. Results are
        // held to -127..127, so 100 * 1.5 ends at 127.
        const double v = double(i8(matrix[i])) * factor;
        const i64 n = std::isfinite(v) ? std::clamp<i64>(Round64(v), -127, 127) : 0;
        matrix[i] = u8(i8(n));
    }
}

// ---- appending with rounded arcs ----

void RoundArcValues(f32& radius, f32& start, f32& sweep) {
    radius = f32(double(Round64(double(radius) * 100.0)) / 100.0);
    // Angles are cut to hundredths of a degree, with 0.001 added first so that a value just short
    // of a step is not lost: 89.9995 becomes 90 and not 89.99. The sweep is cut without its sign,
    // so both directions come out alike.
    const double startDeg = std::trunc((double(start) / kDegToRad + 0.001) * 100.0) / 100.0;
    const double sweepDeg = std::trunc((std::fabs(double(sweep)) / kDegToRad + 0.001) * 100.0) / 100.0;
    start = f32(startDeg * kDegToRad);
    sweep = f32((sweep < 0 ? -sweepDeg : sweepDeg) * kDegToRad);
}

// Expects each arc to be followed by a kind 10 record with its exact end point. The arc is written
// with rounded values, and the line-to stays only where rounding leaves a visible gap.
void AppendRoundedArcs(const std::string& source, const std::string& dest) {
    const std::vector<TVectorRecord> in = FrReadRecords(source);
    std::vector<TVectorRecord> out;
    out.reserve(in.size());
    TVectorRecord previous = MakeRecord(0, 0, 0);
    f32 lastX = 0, lastY = 0, startX = 0, startY = 0;
    bool haveStart = false;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const TVectorRecord& r = in[i];
        switch (r.kind) {
        case 13: break;  // held back until its line-to
        case 10:
            if (previous.kind == 13) {
                f32 radius = previous.x, start = previous.y, sweep = previous.value;
                RoundArcValues(radius, start, sweep);
                out.push_back(MakeRecord(13, radius, start, sweep));
                f32 ex = 0, ey = 0;
                // lastX and lastY still hold the point before the arc, because the arc record
                // itself does not move them.
                ArcPointFromStart(ex, ey, lastX, lastY, radius, start, sweep);
                if (std::hypot(double(r.x) - ex, double(r.y) - ey) > 0.01) out.push_back(r);
                const bool contourEnds = i + 1 >= in.size() || in[i + 1].kind == 11;
                const double gap = std::hypot(double(ex) - startX, double(ey) - startY);
                // When the arc ends its contour and misses the start by less than 0.02, a short
                // line closes the contour exactly; a gap of 0 needs none.
                if (haveStart && contourEnds && gap < 0.02 && gap > 0) out.push_back(MakeRecord(10, startX, startY));
            } else {
                out.push_back(r);
            }
            lastX = r.x;
            lastY = r.y;
            break;
        case 11:
            out.push_back(r);
            lastX = startX = r.x;
            lastY = startY = r.y;
            haveStart = true;
            break;
        case 12:
            out.push_back(r);
            lastX = r.x;
            lastY = r.y;
            break;
        default: out.push_back(r); break;
        }
        previous = r;
    }
    if (!bytefile::Exists(dest)) bytefile::Create(dest, nullptr, 0);
    const i64 size = std::max<i64>(bytefile::Size(dest), 0);
    // Appending begins on a record boundary, so an incomplete record at the end of the file is
    // overwritten and cannot shift the new ones.
    const i64 at = size - size % i64(sizeof(TVectorRecord));
    if (!out.empty()) bytefile::WriteAt(dest, at, out.data(), int(out.size() * sizeof(TVectorRecord)));
}

}  // namespace quor
