#include "toolpath/DepthPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/CorrFiles.h"

namespace quor {

namespace {

constexpr i32 kErrShortWrite = 50;
constexpr i32 kErrToolTooNarrow = 51;
constexpr i32 kDepthReadBlock = 5000;
constexpr f32 kMinRoom = 0.001f;
constexpr f64 kSameInput = 0.002;
constexpr f64 kSameMove = 0.009;
constexpr f32 kDepthPathFullDepthRatio = 0.99f;
constexpr const char* kDepthPathExtracted = "VekAR2.TMP";

// The writer of one run.
struct DepthWriter {
    WorkFile* out = nullptr;
    std::vector<TVectorRecord> buffer;
    TVectorRecord last{};  // the last record written (kind, x, y)
    bool haveLast = false;
    i16 colour = -1;
    f32 depth = 0.0f;
    f32 factor = 1.0f;
    bool clip = false;
    // Clip stage: the last record it saw and the above flag.
    u8 clipKind = 11;
    f32 clipDepth = 0.0f;
    f32 clipX = 0.0f, clipY = 0.0f;
    bool above = false;
};

DepthWriter gWriter;

bool Differs(f64 ax, f64 ay, f64 bx, f64 by, f64 tol) { return std::fabs(ax - bx) > tol || std::fabs(ay - by) > tol; }

}  // namespace

void FlushDepthRecords() {
    DepthWriter& w = gWriter;
    if (w.buffer.empty()) return;
    const i32 n = i32(w.buffer.size());
    const i32 done = w.out ? w.out->BlockWrite(w.buffer.data(), n) : 0;
    if (done < n) CamError = kErrShortWrite;
    w.buffer.clear();
}

void AppendDepthRecord(u8 kind, f32 depth, f32 x, f32 y) {
    DepthWriter& w = gWriter;
    if (kind == 11 && w.haveLast && w.last.kind == 11 && !Differs(x, y, w.last.x, w.last.y, kSameMove)) return;
    if (i32(w.buffer.size()) >= kDepthRecordBuffer) FlushDepthRecords();
    // Never a depth beyond the surface or the full depth.
    const f32 top = w.depth > 0.0f ? w.depth : 0.0f;
    f32 z = depth == depth ? std::clamp(depth, 0.0f, top) : 0.0f;
    if (kind == 11) z = 0.0f;
    const TVectorRecord r = MakeRecord(kind, x, y, z);
    w.buffer.push_back(r);
    w.last = r;
    w.haveLast = true;
    if (w.colour >= 0) {
        if (kind == 11) CorrMoveTo(x, y);
        else CorrLineTo(x, y);
    }
}

void ClipDepthRecord(u8 kind, f32 depth, f32 x, f32 y) {
    DepthWriter& w = gWriter;
    if (!w.clip) {
        AppendDepthRecord(kind, depth, x, y);
        return;
    }
    const f32 level = w.depth - kDepthClipBand;
    const f32 f = w.clipDepth;
    const f32 z = depth;
    // The point between the last one and this where the depth is the level.
    auto atLevel = [&](f32& px, f32& py) {
        const f64 t = z != f ? std::clamp(f64(level - f) / f64(z - f), 0.0, 1.0) : 0.0;
        px = f32(w.clipX + t * (f64(x) - w.clipX));
        py = f32(w.clipY + t * (f64(y) - w.clipY));
    };
    auto below = [&] {
        if (w.above) AppendDepthRecord(11, 0.0f, w.clipX, w.clipY);
        w.above = false;
        AppendDepthRecord(12, z, x, y);
    };
    if (kind == 11) {
        w.above = true;
    } else if (!(z > f)) {
        if (z >= level) {
            w.above = true;
        } else if (f <= level) {
            below();
        } else {
            f32 px, py;
            atLevel(px, py);
            AppendDepthRecord(11, 0.0f, px, py);
            AppendDepthRecord(12, level, px, py);
            AppendDepthRecord(12, z, x, y);
            w.above = false;
        }
    } else {
        if (f >= level) {
            w.above = true;
        } else if (z <= level) {
            below();
        } else if (Differs(x, y, w.clipX, w.clipY, kSameInput)) {
            if (w.above) AppendDepthRecord(11, 0.0f, w.clipX, w.clipY);
            w.above = false;
            f32 px, py;
            atLevel(px, py);
            AppendDepthRecord(12, level, px, py);
        }
    }
    w.clipKind = kind;
    w.clipDepth = z;
    w.clipX = x;
    w.clipY = y;
}

void WriteDepthPath(const std::string& input, const std::string& destination, u8 clip, f32 k, f32 D, i16 colour) {
    if (!(k > 0.0f) || !std::isfinite(k)) {
        CamError = kErrToolTooNarrow;
        return;
    }
    WorkFile in(input, 13, CorrIoFamily::Checked);
    WorkFile out(destination, 13, CorrIoFamily::Checked);
    if (!in.Reset()) return;
    if (!out.Reset()) return;
    out.Seek(out.Size());
    gWriter = DepthWriter{};
    DepthWriter& w = gWriter;
    w.out = &out;
    w.colour = colour;
    w.depth = std::isfinite(D) && D > 0.0f ? D : 0.0f;
    w.factor = k;
    w.clip = clip != 0;
    if (colour >= 0) CorrSetDrawMode(kDrawModeCopy, colour);

    struct Prev {
        u8 kind = 11;
        f64 x = 0, y = 0, v = 0;
    } q;
    bool haveQ = false;
    bool pending = true;
    f64 lastX = 0, lastY = 0;
    const f64 D64 = w.depth;
    // The point between q and p where the depth is 0.
    auto zeroPoint = [&](f64 px, f64 py, f64 v, f64& xx, f64& yy) {
        const f64 t = q.v != v ? q.v / (q.v - v) : 0.0;
        xx = q.x + t * (px - q.x);
        yy = q.y + t * (py - q.y);
    };
    auto write = [&](u8 kind, f64 x, f64 y, f64 z) { ClipDepthRecord(kind, f32(z), f32(x), f32(y)); };
    std::vector<TVectorRecord> block(kDepthReadBlock);
    for (;;) {
        const i32 n = in.BlockRead(block.data(), kDepthReadBlock);
        for (i32 i = 0; i < n && CamError <= 0; ++i) {
            const TVectorRecord& p = block[std::size_t(i)];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.value)) continue;
            if (haveQ && p.kind == q.kind && !Differs(p.x, p.y, q.x, q.y, kSameInput)) continue;
            haveQ = true;
            // 0 where the room is the tip width plus the allowance, 1 at the
            // full width (and no more).
            const f64 v = std::min((f64(p.value) - 1.0) * k + 1.0, 1.0);
            if (p.kind == 10 && v <= 0.0) {
                if (q.v > 0.0) {
                    if (pending) {
                        write(11, q.x, q.y, 0.0);
                        write(12, q.x, q.y, q.v * D64);
                        pending = false;
                    }
                    f64 xx, yy;
                    zeroPoint(p.x, p.y, v, xx, yy);
                    write(12, xx, yy, 0.0);
                    lastX = xx;
                    lastY = yy;
                }
            } else if (p.kind != 10) {
                pending = true;
            } else {
                u8 kind = 12;
                if (q.v >= 0.0) {
                    // A pending move opens the stretch where it starts.
                    if (pending) {
                        write(11, q.x, q.y, 0.0);
                        write(12, q.x, q.y, q.v * D64);
                        pending = false;
                        lastX = q.x;
                        lastY = q.y;
                    }
                    kind = (v <= kDepthPathFullDepthRatio || q.v <= kDepthPathFullDepthRatio) ? 12 : 10;
                } else {
                    f64 xx, yy;
                    zeroPoint(p.x, p.y, v, xx, yy);
                    if (pending || Differs(xx, yy, lastX, lastY, kSameInput)) {
                        write(11, xx, yy, 0.0);
                        write(12, xx, yy, 0.0);
                        pending = false;
                    }
                }
                write(kind, p.x, p.y, v * D64);
                lastX = p.x;
                lastY = p.y;
            }
            q.kind = p.kind;
            q.x = p.x;
            q.y = p.y;
            q.v = v;
        }
        if (n < kDepthReadBlock || CamError > 0) break;
    }
    if (!gWriter.buffer.empty()) FlushDepthRecords();
    gWriter.out = nullptr;
    in.Close();
    out.Close();
}

void BuildDepthPath(const std::string& destination, u8 side, const TCorrectionToolRow& row, f32 c, f32 b) {
    const f32 R = row.effectiveWidth + b;
    const f32 tip = row.FrS + b;
    // No room between the tip and the effective width: the depth would be
    // infinite or upside down.
    if (!(R > tip + kMinRoom) || !std::isfinite(R)) {
        CamError = kErrToolTooNarrow;
        return;
    }
    if (row.colour >= 0) CorrSetDrawMode(kDrawModeCopy, row.colour);
    // Where the full width does not fit the path rises along the centre, so
    // only contours that cannot hold the tip give none.
    RadiusCorrectToFile("", kDepthPathExtracted, side, c, R, 0.0f, 0, -1, 1, tip);
    if (CamError > 0) return;
    WriteDepthPath(kDepthPathExtracted, destination, row.strategy == 'A' ? 1 : 0, R / (R - tip), row.FEt, row.colour);
}

void InitDepthPath() { gWriter = DepthWriter{}; }

}  // namespace quor
