#include "toolpath/EngravingCorners.h"

#include <cmath>
#include <memory>

#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/geometry/Geometry2D.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionPrep.h"

namespace quor {

namespace {

constexpr i32 kCornerBlock = 5000;
constexpr f64 kSharpenMinTurn = 0.6283185;  // 36 degrees

// The output of SharpenDepthCorners: records buffered and written in
// blocks of 5000, drawn as they are added.
struct CornerOutput {
    TFile file;
    std::vector<TVectorRecord> buffer;
    bool failed = false;
};

void FlushCornerRecords(CornerOutput& out) {
    if (out.buffer.empty() || out.failed) return;
    i32 done = 0;
    BlockWrL(out.file, out.buffer.data(), i32(out.buffer.size()), done);
    if (done != i32(out.buffer.size())) out.failed = true;
    out.buffer.clear();
}

void AppendCornerRecord(CornerOutput& out, u8 kind, f64 x, f64 y, f32 value) {
    if (i32(out.buffer.size()) >= kCornerBlock) FlushCornerRecords(out);
    out.buffer.push_back(TVectorRecord{kind, f32(x), f32(y), value});
    if (kind == 11) CorrMoveTo(x, y);
    else if (kind == 10 || kind == 12) CorrLineTo(x, y);
}

// The last three points of the current contour, with the contour's first
// two points for the corner at its start.
struct CornerWindow {
    TVectorRecord p[3];
    int count = 0;
    bool lastWritten = false;  // the newest point is already in the output
    TVectorRecord first{}, second{};
    int known = 0;  // how many of first and second are known
    void Clear() {
        count = 0;
        known = 0;
        lastWritten = false;
    }
    void Push(const TVectorRecord& r, bool written) {
        if (count == 3) {
            p[0] = p[1];
            p[1] = p[2];
            count = 2;
        }
        p[count++] = r;
        lastWritten = written;
        if (known == 0) first = r;
        else if (known == 1) second = r;
        if (known < 2) ++known;
    }
};

struct SharpenState {
    u8 side = 0;
    f64 tanAngle = 0;
    CornerOutput out;
    CornerWindow win;
};

// The corner at b: b is written, and when the path turns toward the
// cutting side by more than 36 degrees at a depth of 0.01 or more, the
// excursion to the surface point where the two cut edges meet and back.
void SharpenDepthCorner(SharpenState& st, const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c) {
    AppendCornerRecord(st.out, b.kind, b.x, b.y, b.value);
    f64 t = AngleDifference(AngleOfVector(f64(c.x) - b.x, f64(c.y) - b.y), AngleOfVector(f64(b.x) - a.x, f64(b.y) - a.y));
    f64 s = -1;
    if (st.side != 0) {
        t = -t;
        s = 1;
    }
    if (t <= kSharpenMinTurn || b.value < 0.01f) return;
    auto w = [&](f32 z) { return s * st.tanAngle * f64(z); };
    f32 nax = 0, nay = 0, nbx = 0, nby = 0, ncx = 0, ncy = 0, mbx = 0, mby = 0;
    SegmentNormal(nax, nay, a.x, a.y, b.x, b.y, w(a.value));
    SegmentNormal(nbx, nby, a.x, a.y, b.x, b.y, w(b.value));
    SegmentNormal(mbx, mby, b.x, b.y, c.x, c.y, w(b.value));
    SegmentNormal(ncx, ncy, b.x, b.y, c.x, c.y, w(c.value));
    f64 x = 0, y = 0;
    if (!IntersectPointLines(f64(a.x) + nax, f64(a.y) + nay, f64(b.x) + nbx, f64(b.y) + nby, f64(b.x) + mbx,
                             f64(b.y) + mby, f64(c.x) + ncx, f64(c.y) + ncy, x, y))
        return;
    AppendCornerRecord(st.out, 12, x, y, 0.0f);
    AppendCornerRecord(st.out, 12, b.x, b.y, b.value);
}

void SharpenWindowCorner(SharpenState& st) {
    if (st.win.count == 3) SharpenDepthCorner(st, st.win.p[0], st.win.p[1], st.win.p[2]);
}

// The end of a contour: a closed one gets its start corner (last segment,
// first segment) treated; the last point is written in any case.
void SharpenContourStartCorner(SharpenState& st) {
    CornerWindow& w = st.win;
    if (w.count >= 2 && !w.lastWritten) {
        const TVectorRecord& a = w.p[w.count - 2];
        const TVectorRecord& b = w.p[w.count - 1];
        if (w.known == 2 && SameRecordPoint(b, w.first) && !SameRecordPoint(w.second, b)) {
            SharpenDepthCorner(st, a, b, w.second);
        } else {
            AppendCornerRecord(st.out, b.kind, b.x, b.y, b.value);
        }
    } else if (w.count == 1 && !w.lastWritten) {
        AppendCornerRecord(st.out, w.p[0].kind, w.p[0].x, w.p[0].y, w.p[0].value);
    }
    w.Clear();
}

}  // namespace

bool IntersectPointLines(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3, f64 x4, f64 y4, f64& x, f64& y) {
    const f64 dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const f64 det = dx1 * dy2 - dy1 * dx2;
    const f64 scale = std::hypot(dx1, dy1) * std::hypot(dx2, dy2);
    if (scale == 0 || std::fabs(det) <= 1e-9 * scale) return false;
    const f64 u = ((x3 - x1) * dy2 - (y3 - y1) * dx2) / det;
    x = x1 + u * dx1;
    y = y1 + u * dy1;
    return true;
}

void SharpenDepthCorners(const std::string& input, const std::string& output, u8 side, const TCorrectionToolRow& row) {
    auto st = std::make_unique<SharpenState>();
    Assign(st->out.file, output);
    Reset(st->out.file, 13, 2);
    if (!st->out.file.IsOpen()) return;
    TFile in;
    Assign(in, input);
    Reset(in, 13, 0);
    if (!in.IsOpen()) {
        Close(st->out.file);
        return;
    }
    if (!(row.FEt >= 0.01f) || !(row.FWi >= 1.0f) || !(row.effectiveWidth >= 0.01f)) {
        CamError = kCamErrorSharpenTool;
        Close(in);
        Close(st->out.file);
        return;
    }
    Seek(st->out.file, FileSize(st->out.file));
    st->side = side;
    st->tanAngle = SafeTan(f64(row.FWi) * kPi / 180.0);
    st->out.buffer.reserve(kCornerBlock);
    CorrSetDrawMode(kDrawModeCopy, row.colour);
    std::vector<TVectorRecord> block(kCornerBlock);
    const i32 total = FileSize(in);
    for (i32 at = 0; at < total && !st->out.failed;) {
        i32 got = 0;
        BlockRdL(in, block.data(), std::min(kCornerBlock, total - at), got);
        if (got <= 0) break;
        at += got;
        for (i32 k = 0; k < got; ++k) {
            TVectorRecord r = block[std::size_t(k)];
            if (r.kind == 10) r.value = row.FEt;
            if (r.kind == 10 || r.kind == 12) {
                // The first point of a contour without a move-to is written at once.
                const bool startsContour = st->win.count == 0;
                if (startsContour) AppendCornerRecord(st->out, r.kind, r.x, r.y, r.value);
                st->win.Push(r, startsContour);
                SharpenWindowCorner(*st);
            } else if (r.kind == 11) {
                SharpenContourStartCorner(*st);
                AppendCornerRecord(st->out, r.kind, r.x, r.y, r.value);
                r.value = row.FEt;
                st->win.Push(r, true);
            } else {
                SharpenContourStartCorner(*st);
                AppendCornerRecord(st->out, r.kind, r.x, r.y, r.value);
            }
        }
    }
    SharpenContourStartCorner(*st);
    FlushCornerRecords(st->out);
    Close(in);
    Close(st->out.file);
}

f32 CornerMeasure(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& c, u8 turn) {
    const f64 cross = (f64(b.x) - a.x) * (f64(c.y) - a.y) - (f64(b.y) - a.y) * (f64(c.x) - a.x);
    const bool wanted = turn == 1 ? cross >= 0 : cross < 0;
    if (!wanted) return 4.0f;
    const f64 l1 = std::hypot(f64(b.x) - a.x, f64(b.y) - a.y), l2 = std::hypot(f64(c.x) - b.x, f64(c.y) - b.y);
    if (l1 == 0 || l2 == 0) return 0.0f;
    const f64 sx = (f64(b.x) - a.x) / l1 + (f64(c.x) - b.x) / l2, sy = (f64(b.y) - a.y) / l1 + (f64(c.y) - b.y) / l2;
    return f32(sx * sx + sy * sy);
}

void RotateContourStart(const std::vector<TVectorRecord>& contour, std::size_t k, std::vector<TVectorRecord>& out) {
    const std::size_t n = contour.size();
    TVectorRecord start = contour[k];
    start.kind = 11;
    out.push_back(start);
    for (std::size_t i = k + 1; i < n; ++i) out.push_back(contour[i]);
    for (std::size_t i = 1; i <= k; ++i) {
        TVectorRecord r = contour[i];
        if (i == k) r.kind = 10;
        out.push_back(r);
    }
}

void StartAtSharpestCorner(const std::vector<TVectorRecord>& contour, u8 turn, std::vector<TVectorRecord>& out) {
    const std::size_t n = contour.size();
    std::size_t best = 0;
    f32 bestM = 4.0f;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const TVectorRecord& a = contour[i == 0 ? n - 2 : i - 1];
        const f32 m = CornerMeasure(a, contour[i], contour[i + 1], turn);
        if (m < bestM) {
            bestM = m;
            best = i;
        }
    }
    RotateContourStart(contour, best, out);
}

void StartAtLongestSegmentMiddle(const std::vector<TVectorRecord>& contour, std::vector<TVectorRecord>& out) {
    const std::size_t n = contour.size();
    std::size_t b = 0;
    f32 longest = -1;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const f32 d = RecordDistance(contour[i], contour[i + 1]);
        if (d > longest) {
            longest = d;
            b = i;
        }
    }
    std::vector<TVectorRecord> grown(contour.begin(), contour.begin() + std::ptrdiff_t(b + 1));
    TVectorRecord mid = contour[b + 1];
    mid.x = f32((f64(contour[b].x) + contour[b + 1].x) / 2);
    mid.y = f32((f64(contour[b].y) + contour[b + 1].y) / 2);
    grown.push_back(mid);
    grown.insert(grown.end(), contour.begin() + std::ptrdiff_t(b + 1), contour.end());
    RotateContourStart(grown, b + 1, out);
}

void ChooseContourStarts(const std::string& file, u8 turn, i16 mode, i16 colour) {
    if (mode != 2 && mode != 3) return;
    TRecordBuffer b;
    LoadVectorFile(file, b);
    if (b.count <= 0 || !b.records) {
        FreeRecordBuffer(b);
        return;
    }
    std::vector<TVectorRecord> out, contour;
    out.reserve(std::size_t(b.count) * 2);
    auto process = [&] {
        const bool closed = contour.size() > 3 && contour.front().kind == 11 && SameRecordPoint(contour.front(), contour.back());
        if (!closed) {
            out.insert(out.end(), contour.begin(), contour.end());
        } else if (mode == 2) {
            StartAtSharpestCorner(contour, turn, out);
        } else {
            StartAtLongestSegmentMiddle(contour, out);
        }
        contour.clear();
    };
    for (i32 k = 0; k < b.count; ++k) {
        if (b.records[k].kind == 11 && !contour.empty()) process();
        contour.push_back(b.records[k]);
    }
    process();
    FreeRecordBuffer(b);
    if (colour >= 0) {
        CorrSetDrawMode(kDrawModeCopy, colour);
        for (const TVectorRecord& r : out) {
            if (r.kind == 11) CorrMoveTo(r.x, r.y);
            else if (r.kind == 10 || r.kind == 12) CorrLineTo(r.x, r.y);
        }
    }
    TRecordBuffer o;
    AllocRecordBufferN(o, i32(out.size()));
    for (std::size_t k = 0; k < out.size(); ++k) o.records[k] = out[k];
    i32 written = 0;
    SaveVectorFile(file, o, written);
    FreeRecordBuffer(o);
}

}  // namespace quor
