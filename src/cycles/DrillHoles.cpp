/*
 * Builds lists of hole positions for circles, rows, grids, work-area points and contours, and
 * writes such a list to a layer file as one path block. WriteDrillHoles reads record 35, fetches
 * the tool, saves the undo state and fixes one finishing radius for the whole list. WriteHoleBlock
 * then opens the block, runs DrillOneHole for each position and closes it. Milled holes pass
 * through the shared work file kHoleFile, and errors are collected through the global CamError.
 * The pattern checks are separate from the list builders, so they have to run first.
 */
#include "cycles/DrillHoles.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "cycles/LayerPathBlocks.h"
#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/PathEnds.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

using TRecord35 = std::array<u8, kCycleSettingsSize>;

// Copies bytes instead of casting the pointer, because fields such as those at 39, 43 and 47 are
// not aligned. The offset is not checked: offset plus field size must stay within the record.
template <typename T>
T DrillHolesAt(const TRecord35& r, int offset) {
    T v;
    std::memcpy(&v, r.data() + offset, sizeof v);
    return v;
}
template <typename T>
void DrillHolesPut(TRecord35& r, int offset, T v) {
    std::memcpy(r.data() + offset, &v, sizeof v);
}

TQ2RRecord Hole(f64 x, f64 y) {
    TQ2RRecord h{};
    h.kind = 10;
    h.x = f32(x);
    h.y = f32(y);
    return h;
}

// Largest extent a row or grid may span, mm.
constexpr f64 kPatternSpan = 10000.0;

TPatternCheck CheckCounts(i32 columns, i32 rows, f32 dx, f32 dy) {
    // Tested first, so a zero count cancels quietly even when the other values would be refused.
    if (columns <= 0 || rows <= 0) return TPatternCheck::Cancelled;
    if (columns == 1 && rows == 1) return TPatternCheck::Refused;
    // Coincident holes: a column step of 0 with several columns, a row
    // step of 0 with several rows.
    if ((dx == 0.0f && columns > 1) || (dy == 0.0f && rows > 1)) return TPatternCheck::Refused;
    // The span is count times step, one step more than the distance between the outer holes: 100
    // columns at 100 mm make 10000 and are refused.
    if (std::fabs(f64(dx) * columns) >= kPatternSpan || std::fabs(f64(dy) * rows) >= kPatternSpan)
        return TPatternCheck::Refused;
    // Multiplied as i64, since 65536 x 65536 would overflow an i32.
    if (i64(columns) * rows > kDrillHoleMax) return TPatternCheck::Refused;
    return TPatternCheck::Ok;
}

}  // namespace

// Every field is overwritten from the record, so the defaults in TDrillSettings do not show
// through here.
TDrillSettings ReadDrillSettings() {
    TRecord35 r{};
    ReadParamRecord(kCycleSettingsRecord, r.data(), kCycleSettingsSize);
    TDrillSettings s;
    s.holeDiameter = DrillHolesAt<f32>(r, 12);
    s.tool = DrillHolesAt<i16>(r, 20);
    s.layer = DrillHolesAt<i16>(r, 22);
    s.endFeedPercent = DrillHolesAt<f32>(r, 24);
    s.endFeedLength = DrillHolesAt<f32>(r, 28);
    s.plungeAngle = DrillHolesAt<f32>(r, 32);
    s.choice36 = DrillHolesAt<u8>(r, 36);
    s.firstFeedPercent = DrillHolesAt<f32>(r, 39);
    s.drillType = DrillHolesAt<i16>(r, 43);
    s.value45 = DrillHolesAt<i16>(r, 45);
    s.angle47 = DrillHolesAt<f32>(r, 47);
    s.value51 = DrillHolesAt<f32>(r, 51);
    s.value55 = DrillHolesAt<f32>(r, 55);
    s.singleFirstFeed = DrillHolesAt<f32>(r, 59);
    s.singleRetractFeed = DrillHolesAt<f32>(r, 63);
    return s;
}

void WriteDrillSettings(const TDrillSettings& s) {
    TRecord35 r{};
    // The record is written back whole, so it is read first; otherwise bytes that belong to no
    // field here, such as 16 to 19 and 37 to 38, would be zeroed.
    ReadParamRecord(kCycleSettingsRecord, r.data(), kCycleSettingsSize);
    DrillHolesPut(r, 12, s.holeDiameter);
    DrillHolesPut(r, 20, s.tool);
    DrillHolesPut(r, 22, s.layer);
    DrillHolesPut(r, 24, s.endFeedPercent);
    DrillHolesPut(r, 28, s.endFeedLength);
    DrillHolesPut(r, 32, s.plungeAngle);
    DrillHolesPut(r, 36, s.choice36);
    DrillHolesPut(r, 39, s.firstFeedPercent);
    DrillHolesPut(r, 43, s.drillType);
    DrillHolesPut(r, 45, s.value45);
    DrillHolesPut(r, 47, s.angle47);
    DrillHolesPut(r, 51, s.value51);
    DrillHolesPut(r, 55, s.value55);
    DrillHolesPut(r, 59, s.singleFirstFeed);
    DrillHolesPut(r, 63, s.singleRetractFeed);
    WriteParamRecord(kCycleSettingsRecord, r.data(), kCycleSettingsSize);
}

TDrillValues DrillValuesForTool(const TToolRecord& t, f32 radius, f32 plungeAngle) {
    TDrillValues v;
    v.radius = radius;
    v.tipWidth = t.FrS;
    v.depth = t.FEt < 0.001f ? 0.001f : f32(t.FEt);
    // Needs v.depth already set: FEt 2 with Smx 0 gives a peck depth of 2, and both at 0 give
    // 0.001.
    v.peckDepth = t.Smx < 0.01f ? v.depth : f32(t.Smx);
    v.retract = t.BrZ;
    v.percentage = t.Sof;
    v.plungeAngle = plungeAngle;
    v.feed = t.VXY;
    v.offset = t.Off;
    return v;
}

// Leaves a share of the tip width for the finishing circle: a 2.0, width 0.5 and 20 percent give
// 1.9. A negative result becomes 0.
f32 RoughingRadius(f32 a, f32 tipWidth, f32 percentage) {
    const f32 u = a - tipWidth * percentage / 100.0f;
    return u < 0.0f ? 0.0f : u;
}

bool DrillOneHole(const std::string& layerFile, i16 colour, const TToolRecord& tool, f32 x, f32 y, f32 finishRadius,
                  const TDrillValues& v, u8 drillType, f32 firstFeedPercent) {
    if (finishRadius <= 0.001f) {
        TPeckParams p;
        p.type = drillType;
        p.x = x;
        p.y = y;
        p.startDepth = 0.0f;
        p.finalDepth = v.depth;
        p.depthStep = v.peckDepth;
        p.retract = v.retract;
        return PeckDrillingForTool(layerFile, tool, p, firstFeedPercent);
    }
    TPocketParams p;
    p.x = x;
    p.y = y;
    p.passRadius = RoughingRadius(finishRadius, v.tipWidth, v.percentage);
    p.boundaryRadius = finishRadius;
    p.startDepth = 0.0f;
    // Roughing stops short by the finishing share: depth 2 at 20 percent is roughed to 1.6, and
    // the boundary circle goes to 2.
    p.passEndDepth = (1.0f - v.percentage / 100.0f) * v.depth;
    p.boundaryDepth = v.depth;
    p.depthStep = v.peckDepth;
    p.rampAngle = v.plungeAngle;
    p.retract = v.retract;
    p.firstFeedPercent = firstFeedPercent;
    p.peckType = drillType;
    // Emptied for each hole, so the feed reduction and the transfer below act on this hole's path
    // alone. If milling fails, nothing of the hole is transferred.
    CreateEmptyFile(kHoleFile);
    if (!MillCircularPocket(kHoleFile, 'L', colour, tool, p)) return false;
    ReduceFeedAtPathEnd(kHoleFile, v.tipWidth, v.feed, v.depth, v.offset);
    return TransferVectorFile(kHoleFile, layerFile, kTransferDraw, colour);
}

f32 FinishingRadius(f32 radius, f32 tipWidth) {
    const f32 a = radius - tipWidth;
    // A slightly negative result is returned as it is, and DrillOneHole peck-drills it like 0. The
    // message does not stop the job: the hole is still drilled at its centre.
    if (a >= -0.001f) return a;
    ShowInfo(MessageText(i16(kMsgToolWiderThanHole), -kMessageTextLength));
    return 0.0f;
}

bool WriteHoleBlock(std::span<const TQ2RRecord> holes, i16 layer, const TToolRecord& tool,
                    const TDrillValues& v, f32 finishRadius, u8 drillType, f32 firstFeedPercent,
                    const std::function<bool()>& beforeHole) {
    const std::string layerFile = LayerTmpName(layer);
    const i16 colour = LayerColor(layer);
    const i32 errorBefore = CamError;
    // Cleared so that an error found at the end belongs to this block; the earlier error is put
    // back if no new one arose.
    CamError = 0;
    TPathHeader header{};
    i32 start = 0, end = 0;
    OpenLayerPathBlockForTool(layer, tool, start, end, header);
    bool ok = start >= 0;
    for (std::size_t i = 0; ok && i < holes.size(); ++i) {
        // A stop requested here leaves ok true, so a block ended early still counts as written.
        if (beforeHole && !beforeHole()) break;
        ok = DrillOneHole(layerFile, colour, tool, holes[i].x, holes[i].y, finishRadius, v, drillType, firstFeedPercent);
    }
    // Runs after a failed or stopped loop too, and before CamError is tested, so that errors from
    // closing count.
    CloseLayerPathBlock(layer, start, end, header);
    ok = ok && CamError == 0;
    if (CamError == 0) CamError = errorBefore;
    return ok;
}

bool WriteDrillHoles(std::span<const TQ2RRecord> holes, i16 layer, i16 tool, const TDrillValues& v) {
    const TDrillSettings s = ReadDrillSettings();
    // The header's tool gives the feeds as well: a caller drilling with
    // another tool than record 35's gets that tool's values.
    TToolRecord t{};
    GetTool(t, tool);
    // Must come before the block is opened, so that undo returns to the layer without these holes.
    SaveUndoLayer(u8(layer));
    const f32 a = FinishingRadius(v.radius, v.tipWidth);
    return WriteHoleBlock(holes, layer, t, v, a, u8(s.drillType), s.firstFeedPercent, {});
}

THoleList CircleHoles(f32 x0, f32 y0, f32 diameter, f32 startAngle, f32 count) {
    const i32 n = Round(count);
    THoleList list;
    // Also guards the division by n below.
    if (n < 1) return list;
    // The step is a full turn over n, so the last hole stops one step before the first. Diameter
    // 10, start 90 and count 4 around the origin give (0,5), (-5,0), (0,-5), (5,0).
    const f64 r = diameter / 2.0, step = 2.0 * M_PI / n, a0 = startAngle * M_PI / 180.0;
    list.reserve(std::size_t(n));
    for (i32 i = 0; i < n; ++i) list.push_back(Hole(x0 + r * std::cos(a0 + i * step), y0 + r * std::sin(a0 + i * step)));
    return list;
}

// For a row the rows argument is ignored, and dx 0 with dy 2 is accepted.
TPatternCheck CheckRowGrid(bool grid, i32 columns, i32 rows, f32 dx, f32 dy) {
    if (!grid) {
        // A row steps both ways at once: its holes coincide only when both
        // steps are 0.
        if (columns <= 0) return TPatternCheck::Cancelled;
        if (columns == 1 || (dx == 0.0f && dy == 0.0f)) return TPatternCheck::Refused;
        if (std::fabs(f64(dx) * columns) >= kPatternSpan || std::fabs(f64(dy)) >= kPatternSpan)
            return TPatternCheck::Refused;
        return columns > kDrillHoleMax ? TPatternCheck::Refused : TPatternCheck::Ok;
    }
    return CheckCounts(columns, rows, dx, dy);
}

THoleList RowGridHoles(bool grid, f32 x0, f32 y0, i32 columns, i32 rows, f32 dx, f32 dy) {
    THoleList list;
    if (!grid) {
        for (i32 i = 0; i < columns; ++i) list.push_back(Hole(x0 + f64(i) * dx, y0 + f64(i) * dy));
        return list;
    }
    // Needs counts that passed CheckRowGrid: a negative one would turn into a huge size here.
    list.reserve(std::size_t(columns) * std::size_t(rows));
    for (i32 j = 0; j < rows; ++j)
        for (i32 k = 0; k < columns; ++k) {
            // Odd rows run backwards, so each row starts at the column where the last one ended:
            // three columns give 0, 1, 2, then 2, 1, 0.
            const i32 i = j % 2 == 0 ? k : columns - 1 - k;
            list.push_back(Hole(x0 + f64(i) * dx, y0 + f64(j) * dy));
        }
    return list;
}

TPatternCheck CheckStaggeredGrid(i32 columns, i32 rows, f32 dx, f32 dy) {
    const TPatternCheck c = CheckCounts(columns, rows, dx, dy);
    if (c != TPatternCheck::Ok) return c;
    // StaggeredGridHoles divides by dx, while CheckCounts lets a negative dx through, and also 0
    // with a single column.
    return dx <= 0.0f ? TPatternCheck::Refused : TPatternCheck::Ok;
}

THoleList StaggeredGridHoles(f32 x0, f32 y0, i32 columns, i32 rows, f32 dx, f32 dy, f32 shiftPercent, i32 xOrder,
                             i32 yOrder) {
    THoleList list;
    if (dx <= 0.0f || columns < 1 || rows < 1) return list;
    const f64 s = shiftPercent / 100.0 * dx;
    // Every row fills this fixed window, so the shift does not push rows sideways out of the grid.
    // With x0 0, four columns, dx 10 and 50 percent the window is -1 to 31: row 0 gives 0, 10, 20,
    // 30, row 1 gives 5, 15, 25, and row 2, with base 10, starts at m = -1 and gives 0 to 30
    // again. The 1e-9 below keeps a hole that lies exactly on a limit.
    const f64 xa = x0 - 0.1 * dx, xe = x0 + (columns - 1) * f64(dx) + 0.1 * dx;
    for (i32 k = 0; k < rows; ++k) {
        const f64 y = yOrder == 1 ? y0 + f64(rows - 1 - k) * dy : y0 + f64(k) * dy;
        const f64 base = x0 + k * s;
        // Whole steps m with base + m·dx inside the range.
        const f64 mFirst = std::ceil((xa - base) / dx - 1e-9), mLast = std::floor((xe - base) / dx + 1e-9);
        const bool leftToRight = xOrder == 1 || (xOrder == 3 && k % 2 == 0);
        // Counts from 0 so that one loop serves both directions; the size test caps the whole
        // list, not the row.
        for (f64 m = 0; mFirst + m <= mLast && i64(list.size()) < kDrillHoleMax; m += 1.0) {
            const f64 step = leftToRight ? mFirst + m : mLast - m;
            list.push_back(Hole(base + step * dx, y));
        }
    }
    return list;
}

THoleList LayoutCentreHole(const TExtent2D& limits) {
    const f64 x0 = limits.min.x, y0 = limits.min.y, x1 = limits.max.x, y1 = limits.max.y;
    return {Hole((x0 + x1) / 2.0, (y0 + y1) / 2.0)};
}

THoleList LayoutCornerHoles(const TExtent2D& limits, f32 ex, f32 ey, bool edges) {
    const f64 x0 = f64(limits.min.x) + ex, y0 = f64(limits.min.y) + ey;
    const f64 x1 = f64(limits.max.x) - ex, y1 = f64(limits.max.y) - ey;
    const f64 xm = (f64(limits.min.x) + limits.max.x) / 2.0, ym = (f64(limits.min.y) + limits.max.y) / 2.0;
    if (!edges) return {Hole(x0, y0), Hole(x1, y0), Hole(x1, y1), Hole(x0, y1)};
    return {Hole(x0, y0), Hole(xm, y0), Hole(x1, y0), Hole(x1, ym), Hole(x1, y1), Hole(xm, y1), Hole(x0, y1), Hole(x0, ym)};
}

THoleList ContourHoles(std::span<const TVectorRecord> records, bool vertices, bool& capped) {
    THoleList list;
    capped = false;
    f32 rx = 0.0f, ry = 0.0f;
    for (const TVectorRecord& r : records) {
        const u8 kind = r.kind;
        const f32 x = r.x, y = r.y;
        bool take = false;
        if (kind == 11) {
            take = true;
            rx = x;
            ry = y;
        } else if (vertices && (kind == 10 || kind == 12)) {
            // Measured from the contour's start, not from the previous vertex, so a closing vertex
            // that returns to the start is not drilled twice: a closed square gives four holes.
            take = std::hypot(f64(x) - rx, f64(y) - ry) > 0.1;
        }
        if (!take) continue;
        // Tested only once a further point qualifies, so exactly kDrillCollectMax points leave
        // capped false.
        if (i32(list.size()) >= kDrillCollectMax) {
            capped = true;
            break;
        }
        list.push_back(Hole(x, y));
    }
    return list;
}

}  // namespace quor
