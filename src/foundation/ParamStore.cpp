/*
 * Keeps the program's parameters as one block of bytes, divided into numbered records of fixed
 * size, and carries the settings from it into globals. NewParamBlock must create the block before
 * WriteParamRecord or ApplyParamsToGlobals has any effect. Records are reached by adding up the
 * sizes before them, so the size table is the file layout. PlanParamLoad only decides which file
 * to load, from the sizes found; it reads nothing itself. ApplyParamsToGlobals brings most values
 * into their permitted range, since the bytes come from a file.
 */
#include "foundation/ParamStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "foundation/LayerFiles.h"

namespace quor {

u8* ParamBlock = nullptr;
TParamSource ParamLoadSource = TParamSource::Defaults;
std::string ParamSetAsideName;
TStartupSettings StartupSettings;
TExtent2D LayoutLimits{};
u8 LayoutOptions[18] = {};

namespace {

// Sizes of records -1 to 83, in block order.
constexpr i32 kRecordSizes[] = {
    152,                                      // -1
    165, 443, 846, 126, 197, 2862, 12, 107,   // 0-7
    31, 256, 256, 256, 256, 256,              // 8-13
    8553, 28000, 60, 49, 217, 51, 256, 560,   // 14-21
    4075, 28, 34, 87, 256, 369, 287, 23,      // 22-29
    22, 7, 119, 206, 256, 88, 12, 4002,       // 30-37
    160, 256, 512, 512, 117, 81, 443, 420,    // 38-45
    262, 11, 21, 256, 256, 256, 517, 261,     // 46-53
    10, 8, 204, 42, 127, 25, 20, 256,         // 54-61
    15, 17, 2560, 470, 26, 256, 162, 3,       // 62-69
    160, 6, 4, 256, 350, 1659, 18, 586,       // 70-77
    10, 150, 3825, 4, 36, 274,                // 78-83
};
// Record numbers start at -1, so record n stands at index n + 1 and 83 is the last, at index 84.
static_assert(std::size(kRecordSizes) == 85);

constexpr i32 SumSizes() {
    i32 s = 0;
    for (i32 v : kRecordSizes) s += v;
    return s;
}
// Changing a record size without kParamBlockSize stops the build here. Two sizes swapped would
// pass, although the offsets between them would shift.
static_assert(SumSizes() == kParamBlockSize);

}  // namespace

// Frees the block before it, so pointers into the old one become invalid. The new block is filled
// with zeros.
void NewParamBlock() {
    delete[] ParamBlock;
    ParamBlock = new u8[kParamBlockSize]();
}

i32 ParamRecordSize(TParamRecord n) {
    if (n < kFirstParamRecord || n > kLastParamRecord) return 0;
    return kRecordSizes[n + 1];
}

// Record 1 starts at 152 + 165 = 317, the sizes of records -1 and 0. A number past the last gives
// the block's end, which leaves ClippedCount nothing to copy.
i32 ParamRecordOffset(TParamRecord n) {
    if (n <= kFirstParamRecord) return 0;
    if (n > kLastParamRecord) return kParamBlockSize;
    i32 off = 0;
    for (int i = kFirstParamRecord; i < n; ++i) off += kRecordSizes[i + 1];
    return off;
}

namespace {

// The byte range [off, off + count) clipped to the block.
i32 ClippedCount(TParamRecord n, i32 count) {
    if (count <= 0) return 0;
    i32 off = ParamRecordOffset(n);
    // The limit is the end of the block, not of the record: 300 bytes asked of record 83 become
    // its 274, but a count too long for an earlier record runs on into the next ones.
    return std::min(count, kParamBlockSize - off);
}

}  // namespace

// Without a block the caller gets zeros. Bytes beyond the clipped count stay as they were in the
// buffer.
void ReadParamRecord(TParamRecord n, void* buffer, i32 count) {
    i32 c = ClippedCount(n, count);
    if (c <= 0) return;
    if (!ParamBlock) {
        std::memset(buffer, 0, std::size_t(c));
        return;
    }
    std::memmove(buffer, ParamBlock + ParamRecordOffset(n), std::size_t(c));
}

void WriteParamRecord(TParamRecord n, const void* buffer, i32 count) {
    i32 c = ClippedCount(n, count);
    if (c <= 0 || !ParamBlock) return;
    std::memmove(ParamBlock + ParamRecordOffset(n), buffer, std::size_t(c));
}

u8 GetOutputMode() {
    u8 r[3];
    ReadParamRecord(69, r, 3);
    return r[0];
}

// Reads the whole record first so that its other two bytes are written back unchanged.
void SetOutputMode(u8 value) {
    u8 r[3];
    ReadParamRecord(69, r, 3);
    r[0] = value;
    WriteParamRecord(69, r, 3);
}

// A negative size means the file is missing, so an empty main file counts as present and is set
// aside. Only the exact block length is accepted as usable.
TParamLoadPlan PlanParamLoad(const TParamFilesFound& found) {
    TParamLoadPlan plan;
    if (found.mainSize == kParamBlockSize) {
        plan.source = TParamSource::Main;
        return plan;
    }
    plan.setMainAside = found.mainSize >= 0;
    // A backup of full length beside a missing QUOR.PAR: the last save was
    // cut off between its two renames, so the backup is the newest data.
    if (found.mainSize < 0 && found.backupSize == kParamBlockSize)
        plan.source = TParamSource::Backup;
    else if (found.previousSize == kParamBlockSize)
        plan.source = TParamSource::Previous;
    else
        plan.source = TParamSource::Defaults;
    return plan;
}

namespace {

// Copies through bytes because the offsets in a record need not be aligned for T. Nothing is
// clipped here, so n and off must keep the value inside the block.
template <typename T>
T ReadAt(TParamRecord n, i32 off) {
    T v{};
    u8 buf[sizeof(T)];
    if (!ParamBlock) return v;
    std::memcpy(buf, ParamBlock + ParamRecordOffset(n) + off, sizeof(T));
    std::memcpy(&v, buf, sizeof(T));
    return v;
}

// A float setting outside [lo, hi] or not a number takes the fallback.
f32 FloatIn(f32 v, f32 lo, f32 hi, f32 fallback) {
    // NaN fails both comparisons, so it needs the isfinite test. A value out of range is replaced,
    // not clamped: a grid step of 150 becomes 10, not 100.
    if (!std::isfinite(v) || v < lo || v > hi) return fallback;
    return v;
}

template <typename T>
T IntIn(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

f32 CoordIn(f32 v, f32 fallback) { return FloatIn(v, -1.0e6f, 1.0e6f, fallback); }

}  // namespace

// Without a block the globals keep their present values.
void ApplyParamsToGlobals() {
    if (!ParamBlock) return;
    TStartupSettings& s = StartupSettings;
    // Grid steps: the view settings allow 0..100 mm and use at least 0.0001.
    s.GridStepX = FloatIn(ReadAt<f32>(3, 0), 0.0f, 100.0f, 10.0f);
    s.GridStepY = FloatIn(ReadAt<f32>(3, 4), 0.0f, 100.0f, 10.0f);
    if (s.GridStepX < 0.0001f) s.GridStepX = 0.0001f;
    if (s.GridStepY < 0.0001f) s.GridStepY = 0.0001f;
    s.GridShown = 0;
    s.ArcMinStepsPerRad = 12.0 / 3.14159265358979323846;
    s.ArcMaxStepsPerRad = 80.0;
    s.ArcPrecision = IntIn<i16>(ReadAt<u8>(3, 8), 3, 80);
    s.CurveSteps = IntIn<u8>(ReadAt<u8>(3, 9), 2, 80);
    // Clears bits 4 and 5 and keeps the rest, so 0xFF becomes 0xCF.
    s.ViewOptions = u8(ReadAt<u8>(3, 10) & ~0x30);
    s.ShadeContrast = ReadAt<i16>(3, 11);
    s.SoundMode = IntIn<u8>(ReadAt<u8>(3, 13), 1, 3);
    s.DataCheck1 = ReadAt<u8>(3, 82);
    s.DataCheck2 = ReadAt<u8>(3, 83);
    s.SelectionGrips = ReadAt<u8>(3, 84);

    // The 18 bytes from offset 14 are copied whole, so the kind bytes arrive as stored and just
    // the four coordinates are checked afterwards.
    std::memcpy(&LayoutLimits, ParamBlock + ParamRecordOffset(3) + 14, sizeof(LayoutLimits));
    LayoutLimits.min.x = CoordIn(LayoutLimits.min.x, 0.0f);
    LayoutLimits.min.y = CoordIn(LayoutLimits.min.y, 0.0f);
    LayoutLimits.max.x = CoordIn(LayoutLimits.max.x, 100.0f);
    LayoutLimits.max.y = CoordIn(LayoutLimits.max.y, 100.0f);
    std::memcpy(LayoutOptions, ParamBlock + ParamRecordOffset(3) + 32, sizeof(LayoutOptions));

    // The settings allow 16..51 layers; the layer tables hold 51.
    LayerCount = u8(IntIn<int>(ReadAt<u8>(3, 60), 16, kMaxLayers) - 1);
    // LayerCount is the highest layer index, one less than the stored number: 16 gives 15. A
    // current layer of 20 would then lie outside and falls back to 0.
    if (CurrentLayer > LayerCount) CurrentLayer = 0;

    s.CursorRadius = FloatIn(ReadAt<f32>(3, 53), 0.0f, 99.99f, 0.0f);
    s.SnapSquare = IntIn<i16>(ReadAt<u8>(3, 57), 0, 50);
    // Uses LayerCount as the upper bound, so it must come after the assignment above.
    s.SnapLayer = IntIn<i16>(ReadAt<i16>(3, 58), -1, i16(LayerCount));
    s.DisplayMode = IntIn<u8>(ReadAt<u8>(3, 63), 1, 3);
    s.ReliefDisplay = ReadAt<u8>(3, 81);
    s.AuxLayerNumber = IntIn<u16>(ReadAt<u16>(3, 88), 0, u16(kMaxLayers - 1));
    s.DotMode = IntIn<u8>(ReadAt<u8>(3, 102), 0, 2);
    s.HelpLineSnap = ReadAt<u8>(1, 440) != 0 && ReadAt<u8>(1, 441) != 0;
    s.FastPathLimit = IntIn<i32>(ReadAt<i32>(0, 105), 500, 2147483647);
    s.PolylineMax = IntIn<i32>(ReadAt<i32>(0, 109), 50, 8000);
    s.LanguageNumber = ReadAt<u16>(0, 163);
    std::memcpy(s.DinIsoSetting, ParamBlock + ParamRecordOffset(14) + 8, 4);
}

// Also runs at program end, where it releases the block. LayerCount and CurrentLayer are not reset
// here.
void InitParamStore() {
    delete[] ParamBlock;
    ParamBlock = nullptr;
    ParamLoadSource = TParamSource::Defaults;
    ParamSetAsideName.clear();
    StartupSettings = TStartupSettings{};
    LayoutLimits = TExtent2D{};
    std::memset(LayoutOptions, 0, sizeof(LayoutOptions));
}

}  // namespace quor
