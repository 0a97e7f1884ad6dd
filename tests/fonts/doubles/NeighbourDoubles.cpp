#include "fonts/doubles/NeighbourDoubles.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>

#include "fonts/NeighbourServices.h"
#include "toolpath/ToolTable.h"

namespace quor {

// ---- parameter store and defaults ----
namespace {
std::map<int, std::vector<u8>> gParams;
}

u8 CurrentLayer = 0;
TExtent2D LayoutLimits{};
u8 LayoutOptions[18] = {};

void ReadParamRecord(int n, void* buffer, int count) {
    std::vector<u8>& r = gParams[n];
    if (int(r.size()) < count) r.resize(std::size_t(count), 0);
    std::memcpy(buffer, r.data(), std::size_t(count));
}

void WriteParamRecord(int n, const void* buffer, int count) {
    std::vector<u8>& r = gParams[n];
    if (int(r.size()) < count) r.resize(std::size_t(count), 0);
    std::memcpy(r.data(), buffer, std::size_t(count));
}

void ResetTextParams() {
    u8 buf[160] = {};
    auto f = [&buf](int at, f32 v) { std::memcpy(buf + at, &v, 4); };
    const char* font = "G1500010.QZE";
    buf[8] = 12;
    std::memcpy(buf + 9, font, 12);
    buf[21] = 'K';
    f(22, 10.0f);
    buf[26] = 'V';
    f(27, 1.0f);
    f(31, 1.0f);
    f(39, 2.5f);
    buf[43] = 90;
    buf[52] = 'P';
    f(53, 15.0f);
    WriteParamRecord(38, buf, 160);
}

void InitToolRecord(TToolRecord& t, i16 colour) {
    u8 keep[4];
    std::memcpy(keep, t.reserved134, 4);
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    std::memcpy(t.reserved134, keep, 4);
    t.version = 53;
    t.Off = 1.0f;
    t.SnR = 2.0f;
    t.VXY = 2.0f;
    t.EVZ = 1.0f;
    t.colour = colour;
}

i16 LayerColor(int n) { return i16(n % 50 % 14 + 1); }

f32 ToolWidthAtDepth(TToolRecord& tool) { return tool.FrS; }

i16 RgbToDosColor(u32 rgb) {
    for (int c = 1; c <= 14; ++c)
        if (ToolColorToRgb(c) == rgb) return i16(c);
    return 0;
}

// ---- curve flattening ----
u8 CurveSteps = 10;

void ArcToRecords(TVectorRecord* out, int& count, f32 startX, f32 startY, f32 z, f32 rx, f32 ry,
                  f32 startAngle, f32 sweep) {
    count = 0;
    double h = std::fabs(rx) + std::fabs(ry);
    double l = h / 8.0 * 26.0;
    double g = l > 80.0 ? (h > 500 ? 159.0 : 80.0) : std::max(l, 12.0 / 3.14159265358979323846);
    double m = sweep * g;
    if (m < 0) {
        g = -g;
        m = -m;
    }
    double cx = startX - rx * std::cos(startAngle), cy = startY - ry * std::sin(startAngle);
    auto put = [&](double a) {
        if (count >= 1000) return;
        out[count++] = MakeRecord(10, f32(std::cos(a) * rx + cx), f32(std::sin(a) * ry + cy), z);
    };
    if (m > 2) {
        long k = std::lround(m) - 1;
        for (long i = 1; i <= k; ++i) put(startAngle + double(i) / g);
    } else if (m > 1.5) {
        put(startAngle + sweep / 2.0);
    }
    put(double(startAngle) + sweep);
}

void CubicBezierToRecords(const TVectorRecord& p0, const TVectorRecord& p1, const TVectorRecord& p2,
                          const TVectorRecord& p3, int n, TVectorRecord* out, int& count) {
    count = 0;
    for (int k = 1; k <= n && count < 1000; ++k) {
        double t = double(k) / n, u = 1 - t;
        double a = u * u * u, b = 3 * t * u * u, c = 3 * t * t * u, d = t * t * t;
        out[count++] = MakeRecord(10, f32(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                                  f32(a * p0.y + b * p1.y + c * p2.y + d * p3.y));
    }
}

void PushGlyphPoint(TGlyphCurveBuilder& b, const TVectorRecord& point) {
    if (b.listCount < 1) b.listCount = 1;
    if (b.listCount > 10) return;
    b.list[b.listCount++] = MakeRecord(10, point.x, point.y);
}

namespace {

double Basis(const std::vector<double>& U, int i, int k, double t) {
    if (k == 1) return (U[i] <= t && t < U[i + 1]) ? 1.0 : 0.0;
    double r = 0;
    double d1 = U[i + k - 1] - U[i], d2 = U[i + k] - U[i + 1];
    if (d1 != 0) r += (t - U[i]) / d1 * Basis(U, i, k - 1, t);
    if (d2 != 0) r += (U[i + k] - t) / d2 * Basis(U, i + 1, k - 1, t);
    return r;
}

// B-spline of order k over k + 2 points, knots 0 (k), 1, 2, 3 (k).
void Spline(const std::vector<TVectorRecord>& p, int k, double first, int count, TGlyphCurveBuilder& b) {
    std::vector<double> U;
    for (int i = 0; i < k; ++i) U.push_back(0);
    U.push_back(1);
    U.push_back(2);
    for (int i = 0; i < k; ++i) U.push_back(3);
    double s = 1.0 / CurveSteps;
    for (int j = 0; j < count && b.outputCount < 1000; ++j) {
        double t = first + j * s;
        double x = 0, y = 0;
        if (t >= 3 - 1e-9) {
            x = p.back().x;
            y = p.back().y;
        } else {
            for (int i = 0; i < int(p.size()); ++i) {
                double w = Basis(U, i, k, t);
                x += w * p[std::size_t(i)].x;
                y += w * p[std::size_t(i)].y;
            }
        }
        b.output[b.outputCount++] = MakeRecord(10, f32(x), f32(y));
    }
}

}  // namespace

void AddCurvePoint(TGlyphCurveBuilder& b, const TVectorRecord& current, const TVectorRecord& end) {
    if (b.listCount < 1) b.listCount = 1;
    int n = b.listCount - 1;
    b.outputCount = 0;
    TVectorRecord e = MakeRecord(10, end.x, end.y);
    if (n == 0) {
        b.output[b.outputCount++] = e;
    } else if (n == 1) {
        const TVectorRecord& c = b.list[1];
        for (int k = 1; k <= CurveSteps; ++k) {
            double t = double(k) / CurveSteps, u = 1 - t;
            b.output[b.outputCount++] = MakeRecord(10, f32(u * u * current.x + 2 * t * u * c.x + t * t * e.x),
                                                   f32(u * u * current.y + 2 * t * u * c.y + t * t * e.y));
        }
    } else if (n == 2) {
        Spline({current, b.list[1], b.list[2], e, e}, 3, 1.0 / CurveSteps, CurveSteps, b);
        Spline({current, current, b.list[1], b.list[2], e}, 3, 2 + 1.0 / CurveSteps, CurveSteps, b);
    } else if (n <= 8) {
        std::vector<TVectorRecord> p{current};
        for (int i = 1; i <= n; ++i) p.push_back(b.list[i]);
        p.push_back(e);
        Spline(p, n, 1.0 / CurveSteps, 3 * CurveSteps, b);
    }
    b.listCount = 1;
}

// ---- the view pen ----
void ViewMoveTo(f32 x, f32 y) { test::ViewCalls.push_back({'M', x, y}); }
void ViewLineTo(f32 x, f32 y) { test::ViewCalls.push_back({'L', x, y}); }
void DrawPointMark(int, f32 x, f32 y) { test::ViewCalls.push_back({'P', x, y}); }

namespace test {

std::vector<ViewCall> ViewCalls;

void ResetNeighbourDoubles() {
    gParams.clear();
    ResetTextParams();
    TToolTable t;
    for (int n = 0; n < kToolSlots; ++n) {
        std::memset(static_cast<void*>(&t.slots[n]), 0, sizeof(TToolRecord));
        InitToolRecord(t.slots[n], LayerColor(n));
    }
    WriteParamRecord(kToolTableRecord, &t, kToolTableSize);
    CurrentLayer = 0;
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    std::memset(LayoutOptions, 0, sizeof LayoutOptions);
    CurveSteps = 10;
    ViewCalls.clear();
}

}  // namespace test
}  // namespace quor
