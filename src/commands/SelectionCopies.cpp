#include "commands/SelectionCopies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/base/MathConstants.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

// a then b.
TAffine2D Then(const TAffine2D& a, const TAffine2D& b) {
    return TAffine2D{b.a * a.a + b.b * a.d, b.a * a.b + b.b * a.e, b.a * a.c + b.b * a.f + b.c,
                     b.d * a.a + b.e * a.d, b.d * a.b + b.e * a.e, b.d * a.c + b.e * a.f + b.f};
}

bool SelectionCopiesReadWholeFile(const std::string& name, std::vector<TVectorRecord>& out) {
    TFile f;
    Assign(f, name);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return false;
    out.resize(std::size_t(FileSize(f)));
    bool ok = true;
    for (std::size_t at = 0; at < out.size();) {
        const u16 want = u16(std::min<std::size_t>(kRecordBlock, out.size() - at));
        u16 got = 0;
        BlockRead(f, out.data() + at, want, got);
        if (got != want) {
            ok = false;
            break;
        }
        at += want;
    }
    Close(f);
    return ok;
}

bool SelectionCopiesWriteBlocks(TFile& f, const std::vector<TVectorRecord>& r) {
    for (std::size_t at = 0; at < r.size();) {
        const u16 want = u16(std::min<std::size_t>(kRecordBlock, r.size() - at));
        u16 put = 0;
        BlockWrite(f, r.data() + at, want, put);
        if (put != want) return false;
        at += want;
    }
    return true;
}

std::string SelectionCopiesFixed(f64 v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

}  // namespace

f64 PolarStartAngle(f64 dx, f64 dy) {
    if (dx == 0) return dy > 0 ? 90.0 : -90.0;
    f64 a = std::atan(dy / dx) / kDegToRad;
    if (dx > 0 && dy <= 0) a += 360.0;
    else if (dx < 0) a += 180.0;
    return a;
}

f64 PolarStep(i32 count, f64 total) { return count >= 2 ? total / count : 0.0; }

void ComputePolarGeometry(TPolarGeometry& g) {
    const f64 dx = g.mx - g.cx, dy = g.my - g.cy;
    g.radius = std::hypot(dx, dy);
    g.startAngle = PolarStartAngle(dx, dy);
    g.step = PolarStep(g.count, g.total);
}

TAffine2D PolarCopyMap(const TPolarGeometry& g, i32 k) {
    const f64 a = (g.startAngle + (k - 1) * g.step) * kDegToRad;
    const f64 nx = g.cx + g.radius * std::cos(a), ny = g.cy + g.radius * std::sin(a);
    TAffine2D m;
    if (g.rotate) m = AffineRotateAbout((k - 1) * g.step, g.mx, g.my);
    return Then(m, AffineMove(nx - g.mx, ny - g.my));
}

bool ArrayLayoutAccepted(f64 stepX, f64 stepY, i32 columns, i32 rows) {
    if (stepX == 0 && stepY == 0) return false;
    if (columns <= 1 && rows <= 1) return false;
    return std::fabs(stepX * columns) < 10000 && std::fabs(stepY * rows) < 10000;
}

std::vector<std::pair<f64, f64>> ArrayOffsets(u8 mode, f64 stepX, f64 stepY, i32 columns, i32 rows) {
    std::vector<std::pair<f64, f64>> v;
    if (mode == kArrayRow) {
        for (i32 i = 0; i < columns; ++i) v.emplace_back(i * stepX, i * stepY);
        return v;
    }
    for (i32 j = 0; j < rows; ++j)
        for (i32 n = 0; n < columns; ++n) {
            const i32 i = j % 2 == 0 ? n : columns - 1 - n;
            v.emplace_back(i * stepX, j * stepY);
        }
    return v;
}

bool ArrayFitsDisk(i64 records, i64 copies, i64 freeBytes) {
    return records * copies * i64(sizeof(TVectorRecord)) < freeBytes;
}

f64 DragAngle(f64 dx, f64 dy) {
    if (dx == 0) return dy > 0 ? 90.0 : (dy < 0 ? -90.0 : 0.0);
    f64 a = std::atan(dy / dx) / kDegToRad;
    if (dx < 0) a += 180.0;
    return a;
}

TDragValues DragValuesAt(u8 mode, const TDragFrame& f, f64 ex, f64 ey) {
    TDragValues v;
    const f64 dx = ex - f.rx, dy = ey - f.ry;
    switch (mode) {
    case kDragMove: v.dx = dx; v.dy = dy; break;
    case kDragMoveX: v.dx = dx; break;
    case kDragMoveY: v.dy = dy; break;
    case kDragScale:
    case kDragScaleX:
    case kDragScaleY:
        if (mode != kDragScaleY) v.sx = f.w != 0 ? dx / f.w : 1;
        if (mode != kDragScaleX) v.sy = f.h != 0 ? dy / f.h : 1;
        if (mode == kDragScale) {
            const f64 m = std::min(std::fabs(v.sx), std::fabs(v.sy));
            v.sx = std::copysign(m, v.sx);
            v.sy = std::copysign(m, v.sy);
        }
        break;
    case kDragShear: v.k = f.height != 0 ? dx / f.height : 0; break;
    case kDragRotate: v.degrees = DragAngle(dx, dy); break;
    default: break;
    }
    return v;
}

bool DragValuesTyped(u8 mode, bool absolute, const TDragFrame& f, const f64* n, i32 count, TDragValues& v) {
    v = TDragValues{};
    if (mode == kDragMove) {
        if (count != 2) return false;
        v.dx = absolute ? n[0] - f.rx : n[0];
        v.dy = absolute ? n[1] - f.ry : n[1];
        return true;
    }
    if (count != 1) return false;
    switch (mode) {
    case kDragScale: v.sx = v.sy = n[0] / 100; break;
    case kDragScaleX: v.sx = n[0] / 100; break;
    case kDragScaleY: v.sy = n[0] / 100; break;
    case kDragShear: {
        const f64 a = -n[0] * kDegToRad;
        v.k = std::cos(a) == 0 ? 0 : std::tan(a);
        break;
    }
    case kDragRotate: v.degrees = n[0]; break;
    case kDragMoveX: v.dx = absolute ? n[0] - f.rx : n[0]; break;
    case kDragMoveY: v.dy = absolute ? n[0] - f.ry : n[0]; break;
    default: return false;
    }
    return true;
}

TAffine2D DragMap(u8 mode, const TDragFrame& f, const TDragValues& v) {
    switch (mode) {
    case kDragMove:
    case kDragMoveX:
    case kDragMoveY: return AffineMove(v.dx, v.dy);
    case kDragScale:
    case kDragScaleX:
    case kDragScaleY: return AffineScaleAbout(v.sx, v.sy, f.rx, f.ry);
    case kDragShear: return AffineTilt(-v.k, 0, f.rx, f.ry);
    case kDragRotate: return AffineRotateAbout(v.degrees, f.rx, f.ry);
    default: return TAffine2D{};
    }
}

std::string FormatDistanceReadout(const TQ2RRecord& from, const TQ2RRecord& to) {
    const f64 dx = f64(to.x) - from.x, dy = f64(to.y) - from.y;
    return "dx=" + SelectionCopiesFixed(dx, 4) + "  dy=" + SelectionCopiesFixed(dy, 4) +
           "  R=" + SelectionCopiesFixed(std::hypot(dx, dy), 4) + "  Wi=" + SelectionCopiesFixed(dx == 0 && dy == 0 ? 90.0 : DragAngle(dx, dy), 4);
}

i16 LastOpStatus() { return CorrIoState; }
void ClearLastOpStatus() { CorrIoState = 0; }

i32 AppendMappedCopies(const std::string& source, const std::string& target, i32 copies, const TCopyMap& map,
                       const std::function<void(const TVectorRecord&)>& draw, const std::function<bool()>& abort) {
    std::vector<TVectorRecord> src;
    if (!SelectionCopiesReadWholeFile(source, src)) return -1;
    TFile out;
    Assign(out, target);
    if (FileExistsStr(target)) {
        Reset(out, i32(sizeof(TVectorRecord)), 2);
        if (!out.IsOpen()) return -1;
        Seek(out, FileSize(out));
    } else {
        Rewrite(out, i32(sizeof(TVectorRecord)));
        if (!out.IsOpen()) return -1;
    }
    i32 done = 0;
    std::vector<TVectorRecord> copy;
    for (i32 k = 1; k <= copies; ++k) {
        const TAffine2D m = map(k);
        copy = src;
        for (TVectorRecord& r : copy) {
            ApplyAffine(m, r);
            if (draw && RecordHoldsPoint(r)) draw(r);
        }
        if (!SelectionCopiesWriteBlocks(out, copy)) {
            Close(out);
            return -1;
        }
        ++done;
        if (k < copies && abort && abort()) break;
    }
    Close(out);
    return done;
}

bool AppendVectorFile(const std::string& source, const std::string& target) {
    return AppendMappedCopies(source, target, 1, [](i32) { return TAffine2D{}; }, nullptr, nullptr) == 1;
}

bool ReadVectorRecords(const std::string& name, std::vector<TVectorRecord>& out) {
    return SelectionCopiesReadWholeFile(name, out);
}

bool WriteVectorRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
    TFile f;
    Assign(f, name);
    Rewrite(f, i32(sizeof(TVectorRecord)));
    if (!f.IsOpen()) return false;
    const bool ok = SelectionCopiesWriteBlocks(f, records);
    Close(f);
    return ok;
}

bool MapVectorFile(const std::string& file, const TAffine2D& map) {
    std::vector<TVectorRecord> r;
    if (!SelectionCopiesReadWholeFile(file, r)) return false;
    for (TVectorRecord& x : r) ApplyAffine(map, x);
    return WriteVectorRecords(file, r);
}

}  // namespace quor
