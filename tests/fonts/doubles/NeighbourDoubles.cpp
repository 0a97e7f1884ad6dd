#include "fonts/doubles/NeighbourDoubles.h"

#include <cstring>

#include "fonts/NeighbourServices.h"
#include "toolpath/ToolTable.h"

namespace quor::test {

void ResetNeighbourDoubles() {
    ResetParamsToDefaults();
    CurrentLayer = 0;
    // A shown 100 x 100 mm work area without margins, as the goldens expect.
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    std::memset(LayoutOptions, 0, sizeof LayoutOptions);
}

}  // namespace quor::test
