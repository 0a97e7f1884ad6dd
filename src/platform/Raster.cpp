#include "platform/Raster.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <type_traits>

namespace quor::gfx {

namespace {

template <int R>
inline u32 RopT(u32 d, u32 p) {
    constexpr u32 n = u32(R - 1);
    u32 r = 0;
    if constexpr ((n & 1) != 0) r |= ~p & ~d;
    if constexpr ((n & 2) != 0) r |= ~p & d;
    if constexpr ((n & 4) != 0) r |= p & ~d;
    if constexpr ((n & 8) != 0) r |= p & d;
    return r & 0xFFFFFFu;
}

// Calls f with the raster operation as a compile-time constant, so that the
// inner loops carry no switch. Unknown codes draw as copy.
template <class F>
inline void WithRop(i32 rop, F&& f) {
    switch (rop) {
    case 1: f(std::integral_constant<int, 1>{}); break;
    case 2: f(std::integral_constant<int, 2>{}); break;
    case 3: f(std::integral_constant<int, 3>{}); break;
    case 4: f(std::integral_constant<int, 4>{}); break;
    case 5: f(std::integral_constant<int, 5>{}); break;
    case 6: f(std::integral_constant<int, 6>{}); break;
    case 7: f(std::integral_constant<int, 7>{}); break;
    case 8: f(std::integral_constant<int, 8>{}); break;
    case 9: f(std::integral_constant<int, 9>{}); break;
    case 10: f(std::integral_constant<int, 10>{}); break;
    case 11: break;  // leaves the destination as it is
    case 12: f(std::integral_constant<int, 12>{}); break;
    case 14: f(std::integral_constant<int, 14>{}); break;
    case 15: f(std::integral_constant<int, 15>{}); break;
    case 16: f(std::integral_constant<int, 16>{}); break;
    default: f(std::integral_constant<int, 13>{}); break;
    }
}

// Our dash lengths (pixels on, off, on, off ...), one table for all pens.
struct Dashes {
    i32 n;
    i32 len[6];
    i32 period;
};
const Dashes kDash = {2, {18, 6}, 24};
const Dashes kDot = {2, {3, 3}, 6};
const Dashes kDashDot = {4, {9, 6, 3, 6}, 24};
const Dashes kDashDotDot = {6, {9, 3, 3, 3, 3, 3}, 24};

const Dashes* DashesOf(i32 style) {
    switch (style) {
    case kPenDash: return &kDash;
    case kPenDot: return &kDot;
    case kPenDashDot: return &kDashDot;
    case kPenDashDotDot: return &kDashDotDot;
    default: return nullptr;
    }
}

inline bool DashOn(const Dashes* d, i32 phase) {
    i32 p = phase % d->period;
    for (i32 k = 0; k < d->n; ++k) {
        if (p < d->len[k]) return (k & 1) == 0;
        p -= d->len[k];
    }
    return false;
}

inline bool HatchOn(i32 hatch, i32 x, i32 y) {
    if (hatch == kHatchDiagCross) return ((x + y) & 7) == 0 || ((x - y) & 7) == 0;
    return ((x + y) & 7) == 0;
}

void FillSpanBrush(Context& c, i32 y, i32 x1, i32 x2) {
    if (x1 > x2) return;
    Image& img = *c.target;
    if (c.brush.kind == BrushKind::Hollow) return;
    if (c.brush.kind == BrushKind::Solid) {
        SpanRop(img, y, x1, x2, c.brush.color, c.rop);
        return;
    }
    u32 fg = c.brush.color, bg = c.bkColor;
    bool opaque = c.bkOpaque;
    i32 hatch = c.brush.hatch;
    WithRop(c.rop, [&](auto R) {
        constexpr int r = decltype(R)::value;
        u32* row = img.Row(y);
        for (i32 x = x1; x <= x2; ++x) {
            if (HatchOn(hatch, x, y)) row[x] = RopT<r>(row[x], fg);
            else if (opaque) row[x] = RopT<r>(row[x], bg);
        }
    });
    ++img.version;
}

// Draws the device line from (x1, y1) towards (x2, y2) without its last pixel,
// with the context's pen. Only the pixels inside the clip box are visited, so
// far-away coordinates cost nothing.
void LineDev(Context& c, i64 x1, i64 y1, i64 x2, i64 y2) {
    i32 l, t, r, b;
    if (c.pen.style == kPenNull) return;
    i64 dx = x2 - x1, dy = y2 - y1;
    i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    i64 n = std::max(adx, ady);
    if (n == 0) return;
    i32 phase0 = c.phase;
    c.phase = i32((i64(c.phase) + n) % 1000000007);
    if (!ClipBox(c, l, t, r, b)) return;
    bool xMajor = adx >= ady;
    i64 m1 = xMajor ? x1 : y1, n1 = xMajor ? y1 : x1;
    i64 sm = (xMajor ? dx : dy) < 0 ? -1 : 1;
    i64 sn = (xMajor ? dy : dx) < 0 ? -1 : 1;
    i64 amaj = n, amin = xMajor ? ady : adx;
    i32 w = std::clamp(c.pen.width, 1, 3);
    i32 lo = (w - 1) / 2, hi = w / 2;
    i64 majLo = xMajor ? l : t, majHi = xMajor ? r : b;
    i64 minLo = (xMajor ? t : l) - hi, minHi = (xMajor ? b : r) + lo;
    // Step range from the major axis.
    i64 i0, i1;
    if (sm > 0) { i0 = majLo - m1; i1 = majHi - m1; }
    else { i0 = m1 - majHi; i1 = m1 - majLo; }
    i0 = std::max<i64>(i0, 0);
    i1 = std::min<i64>(i1, n - 1);
    // Narrow it by the minor axis (with a margin; pixels are checked anyway).
    if (amin > 0) {
        i64 a = sn > 0 ? minLo - n1 : n1 - minHi;  // minor offset range [a, bnd]
        i64 bnd = sn > 0 ? minHi - n1 : n1 - minLo;
        if (bnd < 0) return;
        using W = __int128;
        i64 ia = a <= 0 ? 0 : i64((W(2) * a - 1) * amaj / (W(2) * amin)) - 1;
        W ibw = (W(2) * bnd + 1) * amaj / (W(2) * amin) + 1;
        i64 ib = ibw > W(n) ? n : i64(ibw);
        i0 = std::max(i0, ia);
        i1 = std::min(i1, ib);
    } else if (n1 < minLo || n1 > minHi) {
        return;
    }
    if (i0 > i1) return;
    // minor(i) = n1 + sn * floor((2 i amin + amaj) / (2 amaj)), kept incrementally.
    __int128 num = __int128(2) * i0 * amin + amaj;
    i64 q = i64(num / (2 * amaj)), rem = i64(num % (2 * amaj));
    const Dashes* dash = DashesOf(c.pen.style);
    Image& img = *c.target;
    u32 fg = c.pen.color, bg = c.bkColor;
    bool opaque = c.bkOpaque;
    WithRop(c.rop, [&](auto R) {
        constexpr int rr = decltype(R)::value;
        if (xMajor && amin == 0 && !dash) {
            // A solid horizontal line: the same pixels, row by row in one go.
            const i64 xa = sm > 0 ? m1 + i0 : m1 - i1;
            const std::size_t cnt = std::size_t(i1 - i0 + 1);
            for (i64 y = std::max<i64>(n1 - lo, t), yb = std::min<i64>(n1 + hi, b); y <= yb; ++y) {
                u32* row = img.Row(i32(y)) + xa;
                if constexpr (rr == kRopCopyPen) {
                    std::fill(row, row + cnt, fg & 0xFFFFFFu);
                } else {
                    for (std::size_t k = 0; k < cnt; ++k) row[k] = RopT<rr>(row[k], fg);
                }
            }
            return;
        }
        i64 qq = q, rm = rem;
        for (i64 i = i0; i <= i1; ++i) {
            i64 mj = m1 + sm * i, mn = n1 + sn * qq;
            u32 col = fg;
            bool draw = true;
            if (dash && !DashOn(dash, i32((phase0 + i) % 1000000007))) {
                draw = opaque;
                col = bg;
            }
            if (draw) {
                if (xMajor) {
                    i64 ya = std::max<i64>(mn - lo, t), yb = std::min<i64>(mn + hi, b);
                    for (i64 y = ya; y <= yb; ++y) {
                        u32& p = img.Row(i32(y))[mj];
                        p = RopT<rr>(p, col);
                    }
                } else {
                    i64 xa = std::max<i64>(mn - lo, l), xb = std::min<i64>(mn + hi, r);
                    u32* row = img.Row(i32(mj));
                    for (i64 x = xa; x <= xb; ++x) row[x] = RopT<rr>(row[x], col);
                }
            }
            rm += 2 * amin;
            if (rm >= 2 * amaj) { rm -= 2 * amaj; ++qq; }
        }
    });
    ++img.version;
}

void PenPixelDev(Context& c, i64 x, i64 y) {
    i32 l, t, r, b;
    if (c.pen.style == kPenNull || !ClipBox(c, l, t, r, b)) return;
    if (x < l || x > r || y < t || y > b) return;
    u32& p = c.target->Row(i32(y))[x];
    p = ApplyRop(c.rop, p, c.pen.color);
    ++c.target->version;
}

}  // namespace

bool ClipBox(const Context& c, i32& l, i32& t, i32& r, i32& b) {
    if (!c.target) return false;
    l = 0; t = 0; r = c.target->w - 1; b = c.target->h - 1;
    if (c.clipSet) {
        l = std::max(l, c.clipL); t = std::max(t, c.clipT);
        r = std::min(r, c.clipR); b = std::min(b, c.clipB);
    }
    return l <= r && t <= b;
}

u32 ApplyRop(i32 rop, u32 dst, u32 pen) {
    u32 out = dst;
    WithRop(rop, [&](auto R) { out = RopT<decltype(R)::value>(dst, pen); });
    return out;
}

void SpanRop(Image& img, i32 y, i32 x1, i32 x2, u32 color, i32 rop) {
    if (x1 > x2) return;
    u32* row = img.Row(y);
    WithRop(rop, [&](auto R) {
        constexpr int r = decltype(R)::value;
        if constexpr (r == kRopCopyPen) {
            std::fill(row + x1, row + x2 + 1, color & 0xFFFFFFu);
        } else {
            for (i32 x = x1; x <= x2; ++x) row[x] = RopT<r>(row[x], color);
        }
    });
    ++img.version;
}

void SetPixel(Context& c, i32 x, i32 y, u32 color) {
    if (c.sink) {
        if (c.rop != kRopNop) c.sink->Pixel(c, x, y, color);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b)) return;
    i64 dx = i64(x) + c.orgX, dy = i64(y) + c.orgY;
    if (dx < l || dx > r || dy < t || dy > b) return;
    u32& p = c.target->Row(i32(dy))[dx];
    p = ApplyRop(c.rop, p, color);
    ++c.target->version;
}

void MoveTo(Context& c, i32 x, i32 y) {
    c.curX = x;
    c.curY = y;
    c.phase = 0;
}

void LineTo(Context& c, i32 x, i32 y) {
    if (c.sink) {
        if (c.rop != kRopNop && c.pen.style != kPenNull) c.sink->Line(c, c.curX, c.curY, x, y);
        c.curX = x;
        c.curY = y;
        return;
    }
    LineDev(c, i64(c.curX) + c.orgX, i64(c.curY) + c.orgY, i64(x) + c.orgX, i64(y) + c.orgY);
    c.curX = x;
    c.curY = y;
}

void Polyline(Context& c, const Point* pts, i32 n) {
    if (c.sink) {
        if (pts && c.rop != kRopNop && c.pen.style != kPenNull)
            for (i32 k = 1; k < n; ++k) c.sink->Line(c, pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
        return;
    }
    if (!pts || n < 2) return;
    i32 saveX = c.curX, saveY = c.curY;
    c.phase = 0;
    for (i32 k = 1; k < n; ++k)
        LineDev(c, i64(pts[k - 1].x) + c.orgX, i64(pts[k - 1].y) + c.orgY, i64(pts[k].x) + c.orgX,
                i64(pts[k].y) + c.orgY);
    c.curX = saveX;
    c.curY = saveY;
}

void FillRect(Context& c, i32 x1, i32 y1, i32 x2, i32 y2) {
    if (c.sink) {
        if (c.rop != kRopNop && c.brush.kind != BrushKind::Hollow) c.sink->Rect(c, x1, y1, x2, y2, false);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b)) return;
    i64 a = i64(std::min(x1, x2)) + c.orgX, z = i64(std::max(x1, x2)) + c.orgX;
    i64 top = i64(std::min(y1, y2)) + c.orgY, bot = i64(std::max(y1, y2)) + c.orgY;
    a = std::max<i64>(a, l); z = std::min<i64>(z, r);
    top = std::max<i64>(top, t); bot = std::min<i64>(bot, b);
    if (a > z) return;
    for (i64 y = top; y <= bot; ++y) FillSpanBrush(c, i32(y), i32(a), i32(z));
}

void Rectangle(Context& c, i32 x1, i32 y1, i32 x2, i32 y2) {
    if (c.sink) {
        if (c.rop != kRopNop) c.sink->Rect(c, x1, y1, x2, y2, c.pen.style != kPenNull);
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    bool pen = c.pen.style != kPenNull;
    if (!pen) {
        FillRect(c, x1, y1, x2, y2);
        return;
    }
    if (x2 - x1 >= 2 && y2 - y1 >= 2) FillRect(c, x1 + 1, y1 + 1, x2 - 1, y2 - 1);
    i64 X1 = i64(x1) + c.orgX, Y1 = i64(y1) + c.orgY, X2 = i64(x2) + c.orgX, Y2 = i64(y2) + c.orgY;
    c.phase = 0;
    if (X1 == X2 && Y1 == Y2) {
        PenPixelDev(c, X1, Y1);
    } else if (X1 == X2) {
        LineDev(c, X1, Y1, X1, Y2 + 1);
    } else if (Y1 == Y2) {
        LineDev(c, X1, Y1, X2 + 1, Y1);
    } else {
        // Each border pixel exactly once, so XOR outlines stay exact.
        LineDev(c, X1, Y1, X2, Y1);
        LineDev(c, X2, Y1, X2, Y2);
        LineDev(c, X2, Y2, X1, Y2);
        LineDev(c, X1, Y2, X1, Y1);
    }
}

namespace {

// Row spans of the ellipse in [l, r) x [t, b) (device), pixel centres inside.
void EllipseSpans(i64 l, i64 t, i64 r, i64 b, std::vector<i64>& L, std::vector<i64>& R) {
    double w = double(r - l), h = double(b - t);
    double cx = double(l) + w / 2.0, cy = double(t) + h / 2.0, a = w / 2.0, bb = h / 2.0;
    std::size_t rows = std::size_t(b - t);
    L.resize(rows);
    R.resize(rows);
    for (std::size_t k = 0; k < rows; ++k) {
        double yc = double(t) + double(k) + 0.5;
        double dy = (yc - cy) / bb;
        double s = 1.0 - dy * dy;
        double xh = s > 0 ? a * std::sqrt(s) : 0.0;
        i64 lo = i64(std::ceil(cx - xh - 0.5)), hi = i64(std::floor(cx + xh - 0.5));
        if (lo > hi) {
            lo = i64(std::floor(cx - 0.5));
            hi = i64(std::ceil(cx - 0.5));
        }
        L[k] = lo;
        R[k] = hi;
    }
}

}  // namespace

void Ellipse(Context& c, i32 l, i32 t, i32 r, i32 b) {
    if (c.sink) {
        if (c.rop != kRopNop) c.sink->Ellipse(c, l, t, r, b);
        return;
    }
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (r - l < 1 || b - t < 1) return;
    i32 cl, ct, cr, cb;
    if (!ClipBox(c, cl, ct, cr, cb)) return;
    i64 L0 = i64(l) + c.orgX, T0 = i64(t) + c.orgY, R0 = i64(r) + c.orgX, B0 = i64(b) + c.orgY;
    if (R0 - L0 > 65536 || B0 - T0 > 65536) return;  // beyond any screen
    bool pen = c.pen.style != kPenNull;
    i32 w = pen ? std::clamp(c.pen.width, 1, 3) : 1;
    // A wide pen grows the outline around the box: (w - 1) / 2 outwards on
    // the left and top, w / 2 on the right and bottom.
    i64 lo = (w - 1) / 2, hi = w / 2;
    L0 -= lo; T0 -= lo; R0 += hi; B0 += hi;
    std::vector<i64> Ls, Rs, IL, IR;
    EllipseSpans(L0, T0, R0, B0, Ls, Rs);
    bool inner = w > 1 && R0 - L0 > 2 * w && B0 - T0 > 2 * w;
    if (inner) EllipseSpans(L0 + w, T0 + w, R0 - w, B0 - w, IL, IR);
    i64 rows = B0 - T0;
    for (i64 k = 0; k < rows; ++k) {
        i64 y = T0 + k;
        if (y < ct || y > cb) continue;
        i64 a = Ls[std::size_t(k)], z = Rs[std::size_t(k)];
        if (!pen) {
            i64 fa = std::max<i64>(a, cl), fz = std::min<i64>(z, cr);
            if (fa <= fz) FillSpanBrush(c, i32(y), i32(fa), i32(fz));
            continue;
        }
        // Interior: with a one-pixel pen, inside this row's span and the
        // spans of both neighbours; with a wide pen, the inner ellipse.
        i64 ia = 1, iz = 0;
        if (w == 1) {
            if (k > 0 && k < rows - 1) {
                ia = std::max({a + 1, Ls[std::size_t(k - 1)], Ls[std::size_t(k + 1)]});
                iz = std::min({z - 1, Rs[std::size_t(k - 1)], Rs[std::size_t(k + 1)]});
            }
        } else if (inner && k >= w && k < rows - w) {
            ia = IL[std::size_t(k - w)];
            iz = IR[std::size_t(k - w)];
        }
        auto penSpan = [&](i64 p, i64 q) {
            p = std::max<i64>(p, cl);
            q = std::min<i64>(q, cr);
            if (p <= q) SpanRop(*c.target, i32(y), i32(p), i32(q), c.pen.color, c.rop);
        };
        if (ia > iz) {
            penSpan(a, z);
        } else {
            penSpan(a, ia - 1);
            penSpan(iz + 1, z);
            i64 fa = std::max<i64>(ia, cl), fz = std::min<i64>(iz, cr);
            if (fa <= fz) FillSpanBrush(c, i32(y), i32(fa), i32(fz));
        }
    }
}

void Polygon(Context& c, const Point* pts, i32 n) {
    if (c.sink) {
        if (pts && n >= 2 && c.rop != kRopNop) c.sink->Polygon(c, pts, n);
        return;
    }
    if (!pts || n < 2) return;
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b)) return;
    if (c.brush.kind != BrushKind::Hollow && n >= 3) {
        double ymin = 1e300, ymax = -1e300;
        for (i32 k = 0; k < n; ++k) {
            ymin = std::min(ymin, double(pts[k].y) + c.orgY);
            ymax = std::max(ymax, double(pts[k].y) + c.orgY);
        }
        i64 y0 = std::max<i64>(t, i64(std::ceil(ymin - 0.5)));
        i64 y1 = std::min<i64>(b, i64(std::floor(ymax - 0.5)));
        std::vector<double> xs;
        for (i64 y = y0; y <= y1; ++y) {
            double yc = double(y) + 0.5;
            xs.clear();
            for (i32 k = 0; k < n; ++k) {
                const Point& p = pts[k];
                const Point& q = pts[(k + 1) % n];
                double py = double(p.y) + c.orgY, qy = double(q.y) + c.orgY;
                if (py == qy) continue;
                if ((yc >= py && yc < qy) || (yc >= qy && yc < py)) {
                    double px = double(p.x) + c.orgX, qx = double(q.x) + c.orgX;
                    xs.push_back(px + (yc - py) * (qx - px) / (qy - py));
                }
            }
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
                double xa = std::max(xs[k], double(l) - 1.0), xb = std::min(xs[k + 1], double(r) + 2.0);
                i64 a = i64(std::ceil(xa - 0.5)), z = i64(std::ceil(xb - 0.5)) - 1;
                a = std::max<i64>(a, l);
                z = std::min<i64>(z, r);
                if (a <= z) FillSpanBrush(c, i32(y), i32(a), i32(z));
            }
        }
    }
    c.phase = 0;
    for (i32 k = 0; k < n; ++k) {
        const Point& p = pts[k];
        const Point& q = pts[(k + 1) % n];
        LineDev(c, i64(p.x) + c.orgX, i64(p.y) + c.orgY, i64(q.x) + c.orgX, i64(q.y) + c.orgY);
    }
}

void Blit(Context& c, i32 x, i32 y, const Image& src, i32 sx, i32 sy, i32 w, i32 h, i32 rop) {
    if (c.sink) {
        if (rop != kRopNop) c.sink->Picture(c, x, y, src, sx, sy, w, h);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b) || w <= 0 || h <= 0) return;
    i64 dx0 = i64(x) + c.orgX, dy0 = i64(y) + c.orgY;
    Image& dst = *c.target;
    // Destination columns whose source column lies inside src; the others
    // take the source pixel 0.
    const i64 inA = dx0 - sx, inB = dx0 - sx + src.w - 1;
    WithRop(rop, [&](auto R) {
        constexpr int rr = decltype(R)::value;
        for (i32 j = 0; j < h; ++j) {
            i64 dy = dy0 + j;
            if (dy < t || dy > b) continue;
            i64 syy = i64(sy) + j;
            u32* row = dst.Row(i32(dy));
            i64 xa = std::max<i64>(dx0, l), xb = std::min<i64>(dx0 + w - 1, r);
            if (xa > xb) continue;
            if (syy < 0 || syy >= src.h) {
                for (i64 dx = xa; dx <= xb; ++dx) row[dx] = RopT<rr>(row[dx], 0u);
                continue;
            }
            const u32* srow = src.px.data() + std::size_t(syy) * std::size_t(src.w);
            const i64 ia = std::max(xa, inA), ib = std::min(xb, inB);
            for (i64 dx = xa; dx <= std::min(xb, ia - 1); ++dx) row[dx] = RopT<rr>(row[dx], 0u);
            if (ia <= ib) {
                u32* d = row + ia;
                const u32* sp = srow + (sx + (ia - dx0));
                const std::size_t n = std::size_t(ib - ia + 1);
                for (std::size_t k = 0; k < n; ++k) d[k] = RopT<rr>(d[k], sp[k]);
            }
            for (i64 dx = std::max(xa, ib + 1); dx <= xb; ++dx) row[dx] = RopT<rr>(row[dx], 0u);
        }
    });
    ++dst.version;
}

void BlitRop3(Context& c, i32 x, i32 y, const Image& src, i32 sx, i32 sy, i32 w, i32 h, u32 rop3) {
    if (c.sink) {
        c.sink->Picture(c, x, y, src, sx, sy, w, h);
        return;
    }
    u32 idx = (rop3 >> 16) & 0xFF;
    if (idx == 0xCC) {  // plain copy
        Blit(c, x, y, src, sx, sy, w, h, kRopCopyPen);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b) || w <= 0 || h <= 0) return;
    u32 pat = c.brush.kind == BrushKind::Solid ? c.brush.color : 0;
    i64 dx0 = i64(x) + c.orgX, dy0 = i64(y) + c.orgY;
    for (i32 j = 0; j < h; ++j) {
        i64 dy = dy0 + j, syy = i64(sy) + j;
        if (dy < t || dy > b) continue;
        u32* row = c.target->Row(i32(dy));
        i64 xa = std::max<i64>(dx0, l), xb = std::min<i64>(dx0 + w - 1, r);
        for (i64 dx = xa; dx <= xb; ++dx) {
            i64 sxx = i64(sx) + (dx - dx0);
            u32 s = (sxx >= 0 && syy >= 0 && sxx < src.w && syy < src.h)
                        ? src.px[std::size_t(syy) * std::size_t(src.w) + std::size_t(sxx)] : 0;
            u32 d = row[dx], out = 0;
            for (u32 k = 0; k < 8; ++k) {
                if (!((idx >> k) & 1)) continue;
                u32 m = ((k & 4) ? pat : ~pat) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
                out |= m;
            }
            row[dx] = out & 0xFFFFFF;
        }
    }
    ++c.target->version;
}

void BlitKeyed(Context& c, i32 x, i32 y, const Image& src, u32 key) {
    if (c.sink) {
        c.sink->Picture(c, x, y, src, 0, 0, src.w, src.h);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b)) return;
    i64 dx0 = i64(x) + c.orgX, dy0 = i64(y) + c.orgY;
    for (i32 j = 0; j < src.h; ++j) {
        i64 dy = dy0 + j;
        if (dy < t || dy > b) continue;
        u32* row = c.target->Row(i32(dy));
        const u32* s = src.Row(j);
        for (i32 i = 0; i < src.w; ++i) {
            i64 dx = dx0 + i;
            if (dx < l || dx > r || (s[i] & 0xFFFFFF) == (key & 0xFFFFFF)) continue;
            row[dx] = s[i] & 0xFFFFFF;
        }
    }
    ++c.target->version;
}

void BlendConst(Context& c, i32 x, i32 y, const Image& src, i32 alpha) {
    if (c.sink) {
        c.sink->Picture(c, x, y, src, 0, 0, src.w, src.h);
        return;
    }
    i32 l, t, r, b;
    if (!ClipBox(c, l, t, r, b)) return;
    u32 a = u32(std::clamp(alpha, 0, 255)), na = 255 - a;
    i64 dx0 = i64(x) + c.orgX, dy0 = i64(y) + c.orgY;
    // Each channel is (s a + d (255 - a) + 127) / 255, rounded down. The sum
    // stays below 65536, where (v + 1 + (v >> 8)) >> 8 is that quotient, so
    // red and blue are worked side by side in the two halves of one word.
    for (i32 j = 0; j < src.h; ++j) {
        i64 dy = dy0 + j;
        if (dy < t || dy > b) continue;
        u32* row = c.target->Row(i32(dy));
        const u32* s = src.Row(j);
        i64 xa = std::max<i64>(dx0, l), xb = std::min<i64>(dx0 + src.w - 1, r);
        if (xa > xb) continue;
        u32* d = row + xa;
        const u32* sr = s + (xa - dx0);
        const std::size_t n = std::size_t(xb - xa + 1);
        for (std::size_t k = 0; k < n; ++k) {
            const u32 sp = sr[k], dp = d[k];
            const u32 rb = (sp & 0xFF00FFu) * a + (dp & 0xFF00FFu) * na + 0x7F007Fu;
            const u32 g = ((sp >> 8) & 0xFFu) * a + ((dp >> 8) & 0xFFu) * na + 127u;
            d[k] = (((rb + 0x10001u + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu) | (((g + 1u + (g >> 8)) >> 8) << 8);
        }
    }
    ++c.target->version;
}

void CopyOutInto(Image& out, const Image& src, i32 x, i32 y, i32 w, i32 h) {
    out.w = std::max(w, 0);
    out.h = std::max(h, 0);
    // Sized (a picture used before keeps its storage), then each row is
    // written whole: what lies outside src reads as 0.
    out.px.resize(std::size_t(out.w) * std::size_t(out.h));
    // The columns of src the rectangle covers.
    const i64 ia = std::clamp<i64>(-i64(x), 0, out.w), ib = std::clamp<i64>(i64(src.w) - x, ia, out.w);
    const std::size_t rowBytes = std::size_t(out.w) * sizeof(u32);
    for (i32 j = 0; j < out.h && out.w > 0; ++j) {
        u32* orow = out.Row(j);
        const i64 sy = i64(y) + j;
        if (sy < 0 || sy >= src.h || ia == ib) {
            std::memset(orow, 0, rowBytes);
            continue;
        }
        const u32* srow = src.Row(i32(sy));
        std::memset(orow, 0, std::size_t(ia) * sizeof(u32));
        std::memcpy(orow + ia, srow + (x + ia), std::size_t(ib - ia) * sizeof(u32));
        std::memset(orow + ib, 0, std::size_t(out.w - ib) * sizeof(u32));
    }
    ++out.version;
}

Image CopyOut(const Image& src, i32 x, i32 y, i32 w, i32 h) {
    Image out;
    CopyOutInto(out, src, x, y, w, h);
    return out;
}

}  // namespace quor::gfx
