/*
 * Turns two temperature curves into a COP curve. CopGraphOf walks the flow samples once, asks
 * TOutdoorLookup for the outdoor value at each time and hands both to CopAtPoint, which
 * interpolates in HeatPumpTable and extends it in straight lines past its edges. Both curves must
 * be sorted by rising x, because the lookup never steps back. CopMeanText prints the average from
 * the sum and count gathered on the way.
 */
#include "utilities/HeatPumpCop.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/files/MessageTexts.h"

namespace quor {

const f32 HeatPumpTable[kHeatPumpRows * kHeatPumpColumns] = {
    9.82f, 9.92f, 10.0f, 10.1f, 10.1f, 4.41f, 4.67f, 4.96f, 5.5f,  5.87f,  // -20
    10.9f, 10.9f, 11.0f, 11.1f, 11.2f, 4.9f,  4.91f, 5.32f, 5.96f, 6.32f,  // -15
    11.7f, 11.8f, 11.9f, 12.1f, 12.1f, 5.1f,  5.22f, 5.63f, 6.41f, 6.83f,  // -7
    11.8f, 11.8f, 12.0f, 12.2f, 12.2f, 4.83f, 4.97f, 5.41f, 6.22f, 6.64f,  // -2
    11.8f, 11.8f, 11.9f, 12.1f, 12.2f, 4.5f,  4.66f, 5.09f, 5.87f, 6.29f,  // 2
    14.0f, 14.0f, 14.0f, 14.0f, 14.0f, 4.07f, 4.23f, 4.66f, 5.42f, 5.65f,  // 7
    14.0f, 14.0f, 14.0f, 14.0f, 14.0f, 3.72f, 3.91f, 4.34f, 5.09f, 5.47f,  // 12
    14.0f, 14.0f, 14.0f, 14.0f, 14.0f, 3.55f, 3.73f, 4.16f, 4.96f, 5.27f,  // 15
};

namespace {

constexpr u16 kMsgCopMean = 11408;
constexpr f64 kLowestFlow = 36.0;

// These support points must keep the order of the table's rows and flow columns, since an index
// found here addresses HeatPumpTable directly.
constexpr f64 kOutdoorTemps[kHeatPumpRows] = {-20, -15, -7, -2, 2, 7, 12, 15};
constexpr f64 kFlowTemps[5] = {45, 55, 65, 75, 80};

// The row pair (lower, upper) of an outdoor temperature.
int UpperRowOf(f64 t) {
    // A value on a support point belongs to the pair that ends there: 7 gives row 5, not 6. Values
    // outside the table fall to the first or last pair.
    if (t > 12) return 7;
    if (t > 7) return 6;
    if (t > 2) return 5;
    if (t > -2) return 4;
    if (t > -7) return 3;
    if (t > -15) return 2;
    return 1;
}

// The column pair (lower, upper) of a flow temperature of 36 or more.
int UpperColumnOf(f64 f) {
    if (f < 55) return 1;
    if (f < 65) return 2;
    if (f < 75) return 3;
    return 4;
}

}  // namespace

// Between the two points u is negative or 0 and this interpolates; a positive u extends the line.
f64 Extrapolate(f64 u, f64 d, f64 hi, f64 lo) { return hi + (hi - lo) / d * u; }

TCopPoint CopAtPoint(f64 flow, f64 outdoor) {
    TCopPoint p;
    // Written as a negation so that a NaN flow is refused too.
    if (!(flow >= kLowestFlow)) return p;
    const int up = UpperRowOf(outdoor), lo = up - 1;
    const f64 du = kOutdoorTemps[up] - kOutdoorTemps[lo], uu = outdoor - kOutdoorTemps[up];
    f64 row[kHeatPumpColumns];
    // First along the outdoor temperature for all ten columns, then along the flow: flow 45 at
    // outdoor 7 has uu = 0 and u = -10, giving 14.0 / 4.07 = COP 3.44.
    for (int c = 0; c < kHeatPumpColumns; ++c)
        row[c] = Extrapolate(uu, du, HeatPumpTable[up * kHeatPumpColumns + c],
                             HeatPumpTable[lo * kHeatPumpColumns + c]);
    const int cu = UpperColumnOf(flow), cl = cu - 1;
    const f64 d = kFlowTemps[cu] - kFlowTemps[cl], u = flow - kFlowTemps[cu];
    const f64 heat = Extrapolate(u, d, row[cu], row[cl]);
    p.input = Extrapolate(u, d, row[5 + cu], row[5 + cl]);
    // Far outside the table the input reaches 0 or below: no point there.
    if (p.input > 0) p.cop = heat / p.input;
    if (!std::isfinite(p.cop)) p.cop = 0;
    return p;
}

std::optional<f32> TOutdoorLookup::At(f32 x) {
    if (count_ <= 0 || records_ == nullptr) return std::nullopt;
    while (index_ + 1 < count_ && records_[index_ + 1].x <= x) ++index_;
    const f32 outdoor = records_[index_].y;
    return outdoor;
}

TCopGraph CopGraphOf(const TVectorRecord* outdoor, i32 outdoorCount, const TVectorRecord* flow, i32 flowCount) {
    TCopGraph g;
    TOutdoorLookup lookup(outdoor, outdoorCount);
    // Kind 11 opens a contour and 10 continues it. A sample without a COP sets 11 again, so the
    // curve breaks at the gap.
    u8 kind = 11;
    for (i32 k = 0; k < flowCount; ++k) {
        const TVectorRecord& r = flow[k];
        const std::optional<f32> t = lookup.At(r.x);
        const TCopPoint p = t ? CopAtPoint(r.y, *t) : TCopPoint{};
        if (p.cop > 0) {
            g.records.push_back(MakeRecord(kind, r.x, f32(p.cop * 10.0), 0.0f));
            kind = 10;
            g.sum += p.cop;
            ++g.count;
        } else {
            kind = 11;
        }
    }
    return g;
}

std::string CopMeanText(const TCopGraph& graph) {
    std::string text = MessageText(i16(kMsgCopMean), -kMessageTextLength) + " ";
    // Without points the text stands alone, and nothing is divided by a zero count.
    if (graph.count > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%6.3f", graph.sum / f64(graph.count));
        text += buf;
    }
    return text;
}

}  // namespace quor
