// Helpers of the relief milling tests: a cutter in a tool slot, and the Z
// span of the feed moves rs274 reports for a program.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../nc/DinIsoJob.h"
#include "../nc/Record14.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefLayerMilling.h"
#include "relief_workspace/ReliefMilling.h"
#include "support/ArcTolerance.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/ToolTable.h"

namespace quor::test {

// Slot n holds the relief start tool with the flat radius FrS, the corner
// radius FrK, an upright flank and the shaft as wide as the cutter.
inline void PutMillTool(i16 slot, f32 frs, f32 frk) {
    EnsureReliefStartTool(slot);
    TToolRecord t{};
    GetTool(t, slot);
    t.FrS = frs;
    t.FrK = frk;
    t.FWi = 0;
    t.SnR = std::max(frs + frk, 0.5f);
    PutTool(t, slot);
}

// The same with a station (the output's tool check passes).
inline void PutStationedMillTool(i16 slot, f32 frs, f32 frk) {
    PutMillTool(slot, frs, frk);
    TToolRecord t{};
    GetTool(t, slot);
    t.WSt = 1;
    PutTool(t, slot);
}

// DIN/ISO output in dialect 0 with line numbers, no arcs fitted.
inline void UseDinIsoDialect0() {
    TDinIsoSettings s = StoredRecord14();
    s.CurrentDialect = 0;
    s.NumberingMode = 1;
    StoreRecord14(s);
    SetArcTolerance(0.0f);
}

// The two tools of the scripted milling runs, each at its own station so
// that the program changes the tool: a 3 mm flat cutter in slot 1 roughs
// (stage 1: strategy B, 50 % step-over, two layers), stage 2 is off, and a
// 1 mm ball in slot 2 finishes (stage 3: the strategy letter and path
// angle given, 25 % step-over); DIN/ISO output in dialect 0.
constexpr f32 kTwoToolBallRadius = 1.0f;
inline void StoreTwoToolMilling(char finishLetter, f32 finishAngle) {
    PutMillTool(1, 3.0f, 0.0f);
    PutMillTool(2, 0.0f, kTwoToolBallRadius);
    for (u16 slot : {1, 2}) {
        TToolRecord t{};
        GetTool(t, slot);
        t.WSt = slot;
        PutTool(t, slot);
    }
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = 1;
    st.stage[0].letter = 'B';
    st.stage[0].stepPercent = 50;
    st.stage[0].layers = 2;
    st.stage[1].tool = -1;
    st.stage[2].tool = 2;
    st.stage[2].letter = finishLetter;
    st.stage[2].stepPercent = 25;
    st.stage[2].pathAngle = finishAngle;
    st.stage[1].switch27 = 0;
    st.stage[2].switch27 = 0;
    SaveReliefStages(st);
    UseDinIsoDialect0();
}

// Layer roughing with the tool in the slot: 10 layers by lines, 50 %
// step-over, 0.5 mm allowance, the outline added, no ramps between the
// layers (a slope of 90 degrees), full resolution.
inline void StoreLayerRoughing(i16 slot) {
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = slot;
    st.stage[0].layers = 10;
    st.stage[0].stepPercent = 50;
    st.stage[0].allowance = 0.5f;
    st.stage[0].clearingMode = 'N';
    st.stage[0].addOutline = 'J';
    st.stage[0].pathAngle = 0.0f;
    SaveReliefStages(st);
    SaveLayerOptions(90.0f, 1);
}

// A hemisphere of the radius (mm) in the middle of a square grid of size
// cells a side (0.1 mm), heights in steps of 0.01 mm, the ground at 0; the
// first row first.
inline std::vector<i16> HemisphereHeights(i32 size, f64 radius) {
    std::vector<i16> v;
    const i32 mid = size / 2;
    for (i32 j = 0; j < size; ++j)
        for (i32 k = 0; k < size; ++k) {
            const f64 x = (k - mid) * 0.1, y = (j - mid) * 0.1, r2 = radius * radius - x * x - y * y;
            v.push_back(i16(r2 > 0 ? std::lround(std::sqrt(r2) / 0.01) : 0));
        }
    return v;
}

// How deep the exact heights let the tip of an upright cutter (flat
// radius frs, corner radius frk) sink below a flat floor between four of
// its grid points (dx by dy apart): the finishing follows the exact heights
// down there.
inline f64 FloorSink(f32 frs, f32 frk, f32 dx, f32 dy) {
    return f64(ToolProfileHeight(f32(std::hypot(f64(dx), f64(dy)) / 2), frs, 0.0f, frk, frs + frk));
}

// A copy of a value: the fields of the packed stage record are read into
// a temporary before a check binds them to a reference.
template <typename T>
T Val(T value) {
    return value;
}

struct TFeedSpan {
    int feeds = 0;
    double lo = 1e9, hi = -1e9;
};

inline TFeedSpan FeedSpan(const std::string& calls) {
    TFeedSpan s;
    for (const TCanonMove& mv : CanonMoves(calls))
        if (mv.kind == 'F') {
            s.lo = std::min(s.lo, mv.to.z);
            s.hi = std::max(s.hi, mv.to.z);
            ++s.feeds;
        }
    return s;
}

}  // namespace quor::test
