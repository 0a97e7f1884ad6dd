#include "fonts/doubles/NeighbourDoubles.h"

#include <cmath>
#include <cstring>
#include <algorithm>

#include "fonts/NeighbourServices.h"
#include "toolpath/ToolTable.h"

namespace quor {

// ---- colours of the view ----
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
    ResetParamsToDefaults();
    CurrentLayer = 0;
    // A shown 100 x 100 mm work area without margins, as the goldens expect.
    LayoutLimits.min = TQ2RRecord{1, 0, 0};
    LayoutLimits.max = TQ2RRecord{5, 100, 100};
    std::memset(LayoutOptions, 0, sizeof LayoutOptions);
    ViewCalls.clear();
}

}  // namespace test
}  // namespace quor
