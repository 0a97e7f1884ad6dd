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

i16 RgbToDosColor(u32 rgb) {
    const u32 table[15] = {0x000000, 0x800000, 0x008000, 0x808000, 0xFFFFFFFF, 0x800080, 0x000080, 0xC0C0C0,
                           0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
    for (int c = 0; c < 15; ++c)
        if (table[c] == rgb) return i16(c);
    return 15;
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
    ViewCalls.clear();
}

}  // namespace test
}  // namespace quor
