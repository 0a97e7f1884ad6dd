/*
 * Turns the stone points of a layer file into circles or drill cycles, and tells whether records
 * hold stones alone. Both conversions work in place: they read the stones into memory, empty the
 * file, append the new records and then refresh the layer's entry in LayerRecordCounts. The stones
 * must be read before the file is emptied, as it is their only source here. The hole functions
 * share one set of drill values and leave the cycles themselves to DrillOneHole and
 * WriteHoleBlock.
 */
#include "cycles/StoneHoles.h"

#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "toolpath/CamFiles.h"
#include "toolpath/PathOutput.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// Stones of a layer file: its move-to points in file order.
THoleList StonePointsOf(const std::vector<TVectorRecord>& recs) {
    // A stone is stored as a move-to and line-to records on the same point, so taking kind 11
    // alone yields it once.
    THoleList out;
    for (const TVectorRecord& r : recs)
        if (r.kind == 11) {
            TQ2RRecord h{};
            h.kind = 10;
            h.x = r.x;
            h.y = r.y;
            out.push_back(h);
        }
    return out;
}

TDrillValues StoneDrillValues(const TToolRecord& tool, f32 toolWidth) {
    const TDrillSettings s = ReadDrillSettings();
    TDrillValues v = DrillValuesForTool(tool, 0.0f, s.plungeAngle);
    // The caller's width replaces the one set by DrillValuesForTool, so the cycle agrees with the
    // finishing radius computed from that same width.
    v.tipWidth = toolWidth;
    return v;
}

}  // namespace

bool RecordsHoldOnlyStones(const TVectorRecord* records, i32 count) {
    f32 sx = 0.0f, sy = 0.0f;
    bool open = false;
    for (i32 i = 0; i < count; ++i) {
        const TVectorRecord& r = records[i];
        if (r.kind == 11) {
            sx = r.x;
            sy = r.y;
            open = true;
        } else if (r.kind == 10 && open) {
            // Compared with the move-to, not with the previous record, so small offsets cannot add
            // up along a chain.
            if (std::fabs(f64(r.x) - sx) > 0.001 || std::fabs(f64(r.y) - sy) > 0.001) return false;
        } else {
            return false;
        }
    }
    // An empty list passes, and so does a move-to with no line-to after it.
    return true;
}

bool FileHoldsOnlyPoints(const std::string& fileName) {
    const std::vector<TVectorRecord> recs = ReadWholeFile(fileName);
    return RecordsHoldOnlyStones(recs.data(), i32(recs.size()));
}

std::vector<TVectorRecord> StoneCircleTemplate(f32 diameter) {
    const f32 r = diameter / 2.0f;
    // Slot 0 is kept free for the move-to; the arc is written from slot 1 on, and its count n then
    // cuts the buffer to size.
    std::vector<TVectorRecord> out(std::size_t(kCurveRecordsMax) + 1);
    i16 n = 0;
    ArcToRecordsB(out.data() + 1, n, r, 0.0f, 0.0f, r, r, 0.0f, f32(2.0 * 3.14159265358979323846));
    out.resize(std::size_t(n) + 1);
    out[0] = MakeRecord(11, r, 0.0f, 0.0f);
    for (std::size_t k = 1; k < out.size(); ++k) out[k].value = 0.0f;
    return out;
}

bool StonesToCircles(i16 layer, f32 diameter, const TStoneStep& step) {
    const std::string file = LayerTmpName(layer);
    const std::vector<TVectorRecord> recs = ReadWholeFile(file);
    const THoleList stones = StonePointsOf(recs);
    const std::vector<TVectorRecord> tmpl = StoneCircleTemplate(diameter);
    CreateEmptyFile(file);
    std::vector<TVectorRecord> circle(tmpl.size());
    bool ok = true;
    for (std::size_t i = 0; ok && i < stones.size(); ++i) {
        // A stop leaves ok true; the file then holds the circles of the stones before it.
        if (step && !step()) break;
        for (std::size_t k = 0; k < tmpl.size(); ++k) {
            circle[k] = tmpl[k];
            // With diameter 3, a stone at (10, 5) gets its move-to at (11.5, 5).
            circle[k].x = tmpl[k].x + stones[i].x;
            circle[k].y = tmpl[k].y + stones[i].y;
        }
        ok = AppendRecordsToFile(file, circle.data(), i32(circle.size()));
    }
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = FileRecordCount(file);
    return ok;
}

bool StoneHoleCycle(f32 x, f32 y, f32 finishRadius, f32 toolWidth, const TToolRecord& tool, i16 layer) {
    const TDrillSettings s = ReadDrillSettings();
    return DrillOneHole(LayerTmpName(layer), LayerColor(layer), tool, x, y, finishRadius,
                        StoneDrillValues(tool, toolWidth), 1, s.firstFeedPercent);
}

bool StoneHoleBlock(const THoleList& holes, i16 layer, const TToolRecord& tool, f32 toolWidth, f32 finishRadius,
                    const TStoneStep& step) {
    const TDrillSettings s = ReadDrillSettings();
    return WriteHoleBlock(holes, layer, tool, StoneDrillValues(tool, toolWidth), finishRadius, 1, s.firstFeedPercent,
                          step);
}

bool StonesToHoleCyclesWithTool(i16 layer, const TToolRecord& tool, f32 toolWidth, f32 diameter,
                                const TStoneStep& step) {
    const std::string file = LayerTmpName(layer);
    const THoleList stones = StonePointsOf(ReadWholeFile(file));
    TToolRecord t = tool;
    // Only the local copy is raised to the least depth; the caller's tool stays as it was.
    if (t.FEt < 0.001f) t.FEt = 0.001f;
    const f32 c = FinishingRadius(diameter / 2.0f, toolWidth);
    CreateEmptyFile(file);
    const bool ok = StoneHoleBlock(stones, layer, t, toolWidth, c, step);
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = FileRecordCount(file);
    return ok;
}

bool StonesToHoleCycles(i16 layer, i16 slot, f32 diameter, const TStoneStep& step) {
    TToolRecord t{};
    GetTool(t, slot);
    const f32 w = ToolWidthAtDepth(t);
    return StonesToHoleCyclesWithTool(layer, t, w, diameter, step);
}

}  // namespace quor
