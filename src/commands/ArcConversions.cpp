// Sections: merging arcs into circles; arcs into Bezier pieces.
#include "commands/ArcConversions.h"

#include <cmath>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kMergeBlock = 1000;
constexpr i32 kMergeRunMax = 8;
constexpr f64 kArcEndSnap = 0.001;
constexpr f32 kFullSweep = 6.2831855f;

bool ArcPointKind(u8 k) { return k == 10 || k == 11 || k == 12; }

// Tests a run and replaces it by the full circle when it passes.
void MergeRun(std::vector<TVectorRecord>& run, f64 tol) {
    const i32 n = i32(run.size());
    if (n < 2 || n > kMergeRunMax) return;
    if (!SameRecordPoint(run.front(), run.back())) return;
    f64 radiusSum = 0, cx = 0, cy = 0;
    i32 arcs = 0, startIndex = -1;
    f32 startAngle = 0, sweepSign = 1;
    const TVectorRecord* lastPoint = nullptr;
    for (i32 i = 0; i < n; ++i) {
        const TVectorRecord& r = run[std::size_t(i)];
        if (ArcPointKind(r.kind)) {
            lastPoint = &r;
            continue;
        }
        if (r.kind != 13) continue;
        if (!lastPoint || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.value)) return;
        const f32 sign = r.value < 0 ? -1.0f : 1.0f;
        if (arcs == 0) {
            startIndex = i - 1;
            startAngle = r.y;
            sweepSign = sign;
        } else if (sign != sweepSign) {
            return;
        }
        radiusSum += r.x;
        cx += lastPoint->x - f64(r.x) * std::cos(f64(r.y));
        cy += lastPoint->y - f64(r.x) * std::sin(f64(r.y));
        ++arcs;
    }
    if (arcs < 2 || startIndex < 0) return;
    const f64 mx = cx / arcs, my = cy / arcs, radius = radiusSum / arcs;
    for (i32 i = 1; i < n; ++i) {
        const TVectorRecord& r = run[std::size_t(i)];
        const TVectorRecord& prev = run[std::size_t(i - 1)];
        if ((r.kind == 10 || r.kind == 12) && ArcPointKind(prev.kind)) {
            const f64 d = std::hypot(prev.x - mx, prev.y - my);
            const f64 dr = std::hypot(r.x - mx, r.y - my);
            const f64 dm = std::hypot((f64(prev.x) + r.x) / 2 - mx, (f64(prev.y) + r.y) / 2 - my);
            if (std::fabs(dr - d) > tol || std::fabs(dm - d) > tol) return;
        } else if (r.kind == 13) {
            // The arc's own centre, from the point before it.
            const TVectorRecord* p = nullptr;
            for (i32 j = i - 1; j >= 0 && !p; --j)
                if (ArcPointKind(run[std::size_t(j)].kind)) p = &run[std::size_t(j)];
            const f64 ax = p->x - f64(r.x) * std::cos(f64(r.y)), ay = p->y - f64(r.x) * std::sin(f64(r.y));
            if (std::hypot(ax - mx, ay - my) > tol || radius - r.x > tol) return;
        }
    }
    const TVectorRecord start = run[std::size_t(startIndex)];
    const f32 linkValue = run.front().kind == 11 ? run.front().value : 0.0f;
    run.clear();
    run.push_back(MakeRecord(11, start.x, start.y, linkValue));
    run.push_back(MakeRecord(13, f32(radius), startAngle, sweepSign * kFullSweep));
    run.push_back(MakeRecord(10, start.x, start.y, 0.0f));
}

// ---- Bezier pieces -------------------------------------------------------------------

// Bernstein weights of the cubic at t = 1 / 2.93.
constexpr f64 kB0 = 0.28580450228568241318, kB1 = 0.44425570303473950232, kB2 = 0.23018430209053860225,
              kB3 = 0.039755492589039482248, kBDet = 0.14437831674998231914;
constexpr f64 kQ1At = 1.0 / 2.93, kQ2At = 1.93 / 2.93;

struct TBezierOut {
    std::vector<TVectorRecord>& out;
    f64 x = 0, y = 0;  // the last point written
    bool hasPoint = false;

    void Put(const TVectorRecord& r) {
        out.push_back(r);
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 16) {
            x = r.x;
            y = r.y;
            hasPoint = true;
        }
    }
};

// One piece from (x0, y0) over the sweep s from angle a about the centre,
// ending at (x3, y3).
void BezierPiece(TBezierOut& o, f64 cx, f64 cy, f64 r, f64 a, f64 s, f64 x3, f64 y3) {
    const f64 x0 = o.x, y0 = o.y;
    const f64 q1x = cx + r * std::cos(a + s * kQ1At), q1y = cy + r * std::sin(a + s * kQ1At);
    const f64 q2x = cx + r * std::cos(a + s * kQ2At), q2y = cy + r * std::sin(a + s * kQ2At);
    const f64 c2x = (kB1 * q2x - kB2 * q1x + (kB2 * kB0 - kB1 * kB3) * x0 + (kB2 * kB3 - kB1 * kB0) * x3) / kBDet;
    const f64 c2y = (kB1 * q2y - kB2 * q1y + (kB2 * kB0 - kB1 * kB3) * y0 + (kB2 * kB3 - kB1 * kB0) * y3) / kBDet;
    const f64 c1x = (q1x - kB0 * x0 - kB2 * c2x - kB3 * x3) / kB1;
    const f64 c1y = (q1y - kB0 * y0 - kB2 * c2y - kB3 * y3) / kB1;
    o.Put(MakeRecord(14, f32(c1x), f32(c1y)));
    o.Put(MakeRecord(15, f32(c2x), f32(c2y)));
    o.Put(MakeRecord(16, f32(x3), f32(y3)));
}

// Converts the arc; true when the following line record was taken in.
bool ConvertArc(TBezierOut& o, const TVectorRecord& arc, const TVectorRecord* next) {
    const f64 r = arc.x, a = arc.y, w = arc.value;
    if (!o.hasPoint || !std::isfinite(r) || !std::isfinite(a) || !std::isfinite(w)) {
        o.Put(arc);  // no start point or no numbers: nothing to convert
        return false;
    }
    const f64 cx = o.x - r * std::cos(a), cy = o.y - r * std::sin(a);
    const f64 ex = cx + r * std::cos(a + w), ey = cy + r * std::sin(a + w);
    const bool takeLine = next && next->kind == 10 && std::hypot(next->x - ex, next->y - ey) <= kArcEndSnap;
    const f64 x3 = takeLine ? f64(next->x) : ex, y3 = takeLine ? f64(next->y) : ey;
    if (std::fabs(r * w) <= kBezierShortArc) {
        o.Put(MakeRecord(10, f32(cx + r * std::cos(a + w / 2)), f32(cy + r * std::sin(a + w / 2))));
        o.Put(MakeRecord(10, f32(x3), f32(y3)));
        return takeLine;
    }
    const i32 pieces = std::fabs(w) <= kBezierPieceSweep ? 1 : i32(std::trunc(std::fabs(w) / kBezierPieceSweep)) + 1;
    const f64 s = w / pieces;
    for (i32 k = 0; k < pieces; ++k) {
        const f64 from = a + k * s;
        if (k + 1 == pieces) BezierPiece(o, cx, cy, r, from, s, x3, y3);
        else BezierPiece(o, cx, cy, r, from, s, cx + r * std::cos(from + s), cy + r * std::sin(from + s));
    }
    return takeLine;
}

}  // namespace

std::vector<TVectorRecord> MergeArcsToCircleRecords(const std::vector<TVectorRecord>& records, f32 tolerance) {
    std::vector<TVectorRecord> out, buf;
    out.reserve(records.size());
    auto flush = [&](bool test) {
        if (test) MergeRun(buf, tolerance);
        out.insert(out.end(), buf.begin(), buf.end());
        buf.clear();
    };
    for (const TVectorRecord& r : records) {
        if (r.kind != 10 && r.kind != 12 && r.kind != 13) flush(true);
        buf.push_back(r);
        if (i32(buf.size()) >= kMergeBlock) flush(false);
    }
    flush(true);
    return out;
}

bool MergeArcsToCircles(const std::string& fileName, f32 tolerance) {
    if (FileRecordCount(fileName) < 4) return true;
    std::string backup;
    BackupFileName(fileName, backup);
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return false;
    CopyFileBlocks(fileName, backup, false);
    const std::vector<TVectorRecord> merged = MergeArcsToCircleRecords(records, tolerance);
    return WriteRecordsAside(fileName, 13, merged.data(), i64(merged.size()), false);
}

std::vector<TVectorRecord> ArcsToBezierRecords(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> out;
    out.reserve(records.size() + records.size() / 2);
    TBezierOut o{out};
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& r = records[i];
        if (r.kind == 13) {
            const TVectorRecord* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
            if (ConvertArc(o, r, next)) ++i;
        } else if (r.kind != 0) {
            o.Put(r);
        }
    }
    return out;
}

bool ArcsToBezierCurves(const std::string& fileName) {
    std::vector<TVectorRecord> records;
    if (!ReadWholeFile(fileName, records)) return false;
    if (records.empty()) return true;
    const std::vector<TVectorRecord> out = ArcsToBezierRecords(records);
    return WriteRecordsAside(fileName, 13, out.data(), i64(out.size()), false);
}

}  // namespace quor
