#include "fonts/doubles/NeighbourDoubles.h"

#include <cmath>
#include <cstring>
#include <algorithm>

#include "fonts/NeighbourServices.h"
#include "toolpath/ToolTable.h"

namespace quor {

// ---- the top strip ----
void ShowInfoLine(int n, std::string_view text, int, int) {
    test::InfoLines.push_back(std::to_string(n) + ":" + std::string(text));
}

namespace test {

std::vector<std::string> InfoLines;

void ResetNeighbourDoubles() {
    ResetParamsToDefaults();
    CurrentLayer = 0;
    // A shown 100 x 100 mm work area without margins, as the goldens expect.
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    std::memset(LayoutOptions, 0, sizeof LayoutOptions);
    InfoLines.clear();
}

}  // namespace test
}  // namespace quor
