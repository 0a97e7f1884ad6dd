// Helpers of the relief milling tests: a cutter in a tool slot, and the Z
// span of the feed moves rs274 reports for a program.
#pragma once

#include <algorithm>
#include <string>

#include "../nc/DinIsoJob.h"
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
