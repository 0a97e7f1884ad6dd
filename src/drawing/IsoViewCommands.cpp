#include "drawing/IsoViewCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/base/MathConstants.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerColors.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "ui/NumberFields.h"

namespace quor {

namespace {

constexpr i16 kIsoBoxColour = 11, kIsoOriginColour = 14, kIsoFileBoxColour = 13, kIsoLabelColour = 12;
constexpr f64 kIsoFileTurn = 0.3490659;                     // 20 degrees
constexpr f64 kIsoFileCosTilt = 0.5, kIsoFileSinTilt = 0.8660254;  // 60 degrees
constexpr i32 kIsoFileBlock = 5000;
constexpr f32 kIsoMinBoxSize = 1.0f;

// Corner k of the box: bit 2 the top, k & 3 counter-clockwise from (min x,
// min y).
void IsoBoxCorner(const TExtent3D& box, int k, f32& x, f32& y, f32& z) {
    const int c = k & 3;
    x = (c == 1 || c == 2) ? box.max.x : box.min.x;
    y = (c >= 2) ? box.max.y : box.min.y;
    z = (k & 4) ? box.max.value : box.min.value;
}

void IsoEdge(const TQ2RRecord& a, const TQ2RRecord& b) {
    ViewMoveTo(a.x, a.y);
    ViewLineTo(b.x, b.y);
}

// The twelve edges of projected corners.
void IsoDrawBoxEdges(const TQ2RRecord* c, i16 colour) {
    SetDrawMode(kRopCopy, colour);
    for (int k = 0; k < 4; ++k) {
        IsoEdge(c[k], c[(k + 1) & 3]);
        IsoEdge(c[4 + k], c[4 + ((k + 1) & 3)]);
        IsoEdge(c[k], c[4 + k]);
    }
}

TExtent2D IsoBounds(const TQ2RRecord* c) {
    f32 x0 = c[0].x, y0 = c[0].y, x1 = x0, y1 = y0;
    for (int k = 1; k < 8; ++k) {
        const f32 x = c[k].x, y = c[k].y;
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    return MakeBox(x0, y0, x1, y1);
}

void IsoMarkOrigin(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(x, y, sx, sy);
    if (std::abs(sx) <= 32766 && std::abs(sy) <= 32766) DrawCrossMark(i16(sx), i16(sy), kIsoOriginColour);
}

void IsoFlush(TIsoPen& pen) {
    if (pen.count > 0 && pen.file.IsOpen()) {
        i32 done = 0;
        BlockWrL(pen.file, pen.buffer.data(), pen.count, done);
    }
    pen.count = 0;
}

void IsoRecord(TIsoPen& pen, u8 kind, f32 x, f32 y) {
    if (!pen.recording) return;
    if (pen.count > kIsoRecordBlock - 1) IsoFlush(pen);
    if (pen.buffer.size() < std::size_t(kIsoRecordBlock)) pen.buffer.resize(std::size_t(kIsoRecordBlock));
    pen.buffer[std::size_t(pen.count++)] = TVectorRecord{kind, x, y, 0};
}

// The fixed file view's projection about the box's middle.
void IsoFileProject(const TVectorRecord& centre, f32 x, f32 y, f32 z, f32& sx, f32& sy) {
    RotateAbout(x, y, centre, kIsoFileTurn);
    sx = x;
    sy = f32(f64(y) * kIsoFileCosTilt - f64(z) * kIsoFileSinTilt);
}

}  // namespace

i32 PaletteColourCount() { return PaletteEntryCount; }

TExtent2D IsoFitToView(TExtent2D r) {
    // An empty box (a single point or a vertical line) would give the zoom
    // nothing to show: at least 1 mm each way, around its middle.
    auto atLeast = [](f32 lo, f32 hi, f32& outLo, f32& outHi) {
        outLo = lo;
        outHi = hi;
        if (hi - lo < kIsoMinBoxSize) {
            const f32 mid = (lo + hi) / 2;
            outLo = mid - kIsoMinBoxSize / 2;
            outHi = mid + kIsoMinBoxSize / 2;
        }
    };
    f32 x0, x1, y0, y1;
    atLeast(r.min.x, r.max.x, x0, x1);
    atLeast(r.min.y, r.max.y, y0, y1);
    r = MakeBox(x0, y0, x1, y1);
    const f64 viewW = std::max(ViewRight - ViewLeft, 1), viewH = std::max(ViewBottom - ViewTop, 1);
    const f64 w = f64(r.max.x) - r.min.x, h = f64(r.max.y) - r.min.y;
    if (w / h > viewW / viewH) {
        const f64 grow = (w * viewH / viewW - h) / 2;
        r.min.y = f32(r.min.y - grow);
        r.max.y = f32(r.max.y + grow);
    } else {
        const f64 grow = (h * viewW / viewH - w) / 2;
        r.min.x = f32(r.min.x - grow);
        r.max.x = f32(r.max.x + grow);
    }
    return r;
}

void IsoProject(const TIsoPen& pen, f32 x, f32 y, f32 z, f32& sx, f32& sy) {
    RotateAbout(x, y, pen.centre, pen.turn);
    sx = x;
    sy = f32(f64(y) * pen.cosTilt - f64(z) * pen.sinTilt);
}

void IsoBegin(const TExtent3D& box, TIsoPen& pen, f32 turnDegrees, f32 tiltDegrees, char penMode, bool fitView,
              bool record) {
    if (pen.file.IsOpen()) Close(pen.file);
    pen.recording = record ? 1 : 0;
    pen.count = 0;
    if (record) {
        Assign(pen.file, WorkDir + kIsoRecordFile);
        Rewrite(pen.file, i32(sizeof(TVectorRecord)));
        if (!pen.file.IsOpen()) pen.recording = 0;
    }
    const bool darkOnLight = ViewBackColor == 257 || ViewBackColor == 260 || ViewBackColor == 261;
    pen.belowColour = darkOnLight ? 8 : 7;
    pen.aboveColour = darkOnLight ? 7 : 8;
    pen.strokeColour = 7;
    pen.centre = TVectorRecord{0, (box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, kIsoNoReference};
    pen.lastZ = 0;
    pen.penDown = penMode == 'J' ? 1 : 0;
    pen.turn = f64(turnDegrees) * kPi / 180;
    pen.tilt = f64(tiltDegrees) * kPi / 180;
    pen.cosTilt = std::cos(pen.tilt);
    pen.sinTilt = std::sin(pen.tilt);
    pen.boxShown = 1;
    for (int k = 0; k < 8; ++k) {
        f32 x, y, z;
        IsoBoxCorner(box, k, x, y, z);
        f32 sx, sy;
        IsoProject(pen, x, y, z, sx, sy);
        pen.corners[k] = TQ2RRecord{10, sx, sy};
    }
    if (fitView && !pen.recording) ZoomToBox(IsoFitToView(IsoBounds(pen.corners)));
    IsoDrawBoxEdges(pen.corners, kIsoBoxColour);
    f32 ox, oy;
    IsoProject(pen, 0, 0, 0, ox, oy);
    IsoMarkOrigin(ox, oy);
}

void IsoMoveTo(TIsoPen& pen, f32 x, f32 y, f32 z) {
    pen.lastZ = z;
    f32 sx, sy;
    IsoProject(pen, x, y, z, sx, sy);
    ViewMoveTo(sx, sy);
    IsoRecord(pen, 11, sx, sy);
}

void IsoPenTo(TIsoPen& pen, f32 x, f32 y, f32 z) {
    pen.lastZ = z;
    f32 sx, sy;
    IsoProject(pen, x, y, z, sx, sy);
    if (pen.penDown) {
        SetDrawMode(kRopCopy, pen.strokeColour);
        ViewLineTo(sx, sy);
        IsoRecord(pen, 10, sx, sy);
    } else {
        ViewMoveTo(sx, sy);
        IsoRecord(pen, 11, sx, sy);
    }
}

void IsoLineToShaded(TIsoPen& pen, f32 x, f32 y, f32 z) {
    const bool above = pen.lastZ > pen.centre.value || z > pen.centre.value;
    pen.lastZ = z;
    f32 sx, sy;
    IsoProject(pen, x, y, z, sx, sy);
    SetDrawMode(kRopCopy, above ? pen.aboveColour : pen.belowColour);
    ViewLineTo(sx, sy);
    IsoRecord(pen, 10, sx, sy);
}

void IsoFinish(TIsoPen& pen) {
    if (pen.recording) {
        IsoFlush(pen);
        if (pen.file.IsOpen()) Close(pen.file);
        pen.recording = 0;
    }
    if (pen.boxShown) {
        const TQ2RRecord* c = pen.corners;
        SetDrawMode(kRopCopy, kIsoBoxColour);
        ViewMoveTo(c[3].x, c[3].y);
        ViewLineTo(c[0].x, c[0].y);
        ViewLineTo(c[1].x, c[1].y);
        ViewLineTo(c[2].x, c[2].y);
        IsoEdge(c[0], c[4]);
        IsoEdge(c[1], c[5]);
    }
}

std::vector<i32> IsoGradientIndices(const TIsoGradientSegment& s) {
    const i32 top = std::max(PaletteColourCount(), 0);
    auto index = [&](f32 z) {
        const f64 steps = (f64(z) - s.base) * s.scale;
        // Far outside the range the index is clamped anyway.
        const f64 i = f64(top) - std::round(std::clamp(steps, -1e9, 1e9));
        return i32(std::clamp(i, 0.0, f64(top)));
    };
    const i32 from = index(s.startZ), to = index(s.endZ);
    const i32 n = std::abs(to - from) + 1;
    const i32 step = to >= from ? 1 : -1;
    std::vector<i32> out(static_cast<std::size_t>(n));
    for (i32 k = 0; k < n; ++k) out[std::size_t(k)] = from + k * step;
    return out;
}

void IsoGradientLine(TIsoGradientSegment& s) {
    const std::vector<i32> colours = IsoGradientIndices(s);
    const f64 n = f64(colours.size());
    const f32 x0 = s.startX, y0 = s.startY, z0 = s.startZ;
    for (std::size_t k = 0; k < colours.size(); ++k) {
        const f64 t = f64(k + 1) / n;
        const f32 x = f32(x0 + (s.endX - x0) * t), y = f32(y0 + (s.endY - y0) * t);
        SetDrawMode(kRopCopy, i16(colours[k]));
        ViewMoveTo(s.startX, s.startY);
        ViewLineTo(x, y);
        s.startX = x;
        s.startY = y;
        s.startZ = f32(z0 + (s.endZ - z0) * t);
    }
    s.startX = s.endX;
    s.startY = s.endY;
    s.startZ = s.endZ;
}

void IsoFilePreview(const std::string& fileName, const TExtent3D& box, bool& aborted) {
    aborted = false;
    const TVectorRecord centre{0, (box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2, 0};
    TQ2RRecord c[8];
    for (int k = 0; k < 8; ++k) {
        f32 x, y, z;
        IsoBoxCorner(box, k, x, y, z);
        f32 sx, sy;
        IsoFileProject(centre, x, y, z, sx, sy);
        c[k] = TQ2RRecord{10, sx, sy};
    }
    ZoomToBox(IsoFitToView(IsoBounds(c)));
    IsoDrawBoxEdges(c, kIsoFileBoxColour);

    TFile f;
    Assign(f, fileName);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (f.IsOpen()) {
        std::vector<TVectorRecord> block(static_cast<std::size_t>(kIsoFileBlock));
        SetDrawMode(kRopCopy, LayerColor(0));
        bool pending = false;
        TVectorRecord move{};
        for (;;) {
            i32 got = 0;
            BlockRdL(f, block.data(), kIsoFileBlock, got);
            for (i32 k = 0; k < got; ++k) {
                const TVectorRecord& r = block[std::size_t(k)];
                if (r.kind == 11) {
                    move = r;
                    pending = true;
                    continue;
                }
                if (r.kind != 10 && r.kind != 12) continue;
                f32 sx, sy;
                IsoFileProject(centre, r.x, r.y, r.value, sx, sy);
                if (pending) {
                    const bool same = move.x == r.x && move.y == r.y && move.value == r.value;
                    if (same) {
                        ViewMoveTo(sx, sy);
                    } else {
                        f32 mx, my;
                        IsoFileProject(centre, move.x, move.y, move.value, mx, my);
                        ViewMoveTo(mx, my);
                        ViewLineTo(sx, sy);
                    }
                    pending = false;
                } else {
                    ViewLineTo(sx, sy);
                }
            }
            if (EscPressed()) {
                aborted = true;
                break;
            }
            if (got < kIsoFileBlock) break;
        }
        Close(f);
    }
    // The front edges over the paths, the corner labels and the origin.
    SetDrawMode(kRopCopy, kIsoFileBoxColour);
    ViewMoveTo(c[3].x, c[3].y);
    ViewLineTo(c[0].x, c[0].y);
    ViewLineTo(c[1].x, c[1].y);
    IsoEdge(c[0], c[4]);
    SetDrawMode(kRopCopy, kIsoLabelColour);
    SetBkOpaque(false);
    i32 sx = 0, sy = 0;
    WorldToScreen32(c[7].x, c[7].y, sx, sy);
    TextOutSmall(sx + 1, sy - 8, "lu");
    WorldToScreen32(c[2].x, c[2].y, sx, sy);
    TextOutSmall(sx + 1, sy, "ro");
    f32 ox, oy;
    IsoFileProject(centre, 0, 0, 0, ox, oy);
    IsoMarkOrigin(ox, oy);
}

namespace {

// Turned about the origin: in the XY plane by a, then in the YZ plane by b.
void IsoTurnXYThenYZ(f32& x, f32& y, f32& z, f64 a, f64 b) {
    const f64 x1 = x * std::cos(a) - y * std::sin(a), y1 = x * std::sin(a) + y * std::cos(a);
    const f64 y2 = y1 * std::cos(b) - z * std::sin(b), z2 = y1 * std::sin(b) + z * std::cos(b);
    x = f32(x1);
    y = f32(y2);
    z = f32(z2);
}

}  // namespace

void IsoBoxPreview(const TExtent3D& box, f64 angleA, f64 angleB) {
    TQ2RRecord c[8];
    for (int k = 0; k < 8; ++k) {
        f32 x, y, z;
        IsoBoxCorner(box, k, x, y, z);
        IsoTurnXYThenYZ(x, y, z, angleA, angleB);
        c[k] = TQ2RRecord{10, x, y};
    }
    ZoomToBox(IsoFitToView(IsoBounds(c)));
    IsoDrawBoxEdges(c, kIsoBoxColour);
    f32 ox = 0, oy = 0, oz = 0;
    IsoTurnXYThenYZ(ox, oy, oz, angleA, angleB);
    IsoMarkOrigin(ox, oy);
}

}  // namespace quor
