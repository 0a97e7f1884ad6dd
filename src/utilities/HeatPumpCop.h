// The heat pump's coefficient of performance (COP) over time: for every
// flow-temperature sample (layer 9) the outdoor temperature at that time
// (layer 5) chooses heating output and electrical input from the pump's
// performance table; COP x 10 is drawn into layer 33 and the mean shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// 8 rows (outdoor -20, -15, -7, -2, 2, 7, 12, 15 degrees) of 10 values: the
// heating output and then the electrical input in kW at the flow
// temperatures 45, 55, 65, 75 and 80 degrees.
constexpr int kHeatPumpRows = 8, kHeatPumpColumns = 10;
extern const f32 HeatPumpTable[kHeatPumpRows * kHeatPumpColumns];

// hi + (hi - lo) / d * u: u the distance from the upper support point, d
// the distance between the two.
f64 Extrapolate(f64 u, f64 d, f64 hi, f64 lo);

struct TCopPoint {
    f64 input = 0;  // electrical input, kW
    f64 cop = 0;    // 0: no point
};
// Both 0 below a flow of 36 degrees; COP 0 also where the table, followed
// far outside its range, gives no positive input.
TCopPoint CopAtPoint(f64 flow, f64 outdoor);

// The outdoor temperature at increasing times, walking forward through the
// records once. Before the first record its value; none without records.
class TOutdoorLookup {
public:
    TOutdoorLookup(const TVectorRecord* records, i32 count) : records_(records), count_(count) {}
    std::optional<f32> At(f32 x);

private:
    const TVectorRecord* records_;
    i32 count_;
    i32 index_ = 0;
};

struct TCopGraph {
    std::vector<TVectorRecord> records;  // layer 33
    f64 sum = 0;
    i32 count = 0;
};
TCopGraph CopGraphOf(const TVectorRecord* outdoor, i32 outdoorCount, const TVectorRecord* flow, i32 flowCount);
// The mean's line: the text and, when any point was drawn, the mean.
std::string CopMeanText(const TCopGraph& graph);

}  // namespace quor
