// Stand-ins for the foundation services the fonts, text store and tool table
// use, recording what they were asked to do.
#pragma once

#include <string>
#include <vector>

#include "foundation/VectorRecords.h"

namespace quor::test {

struct ViewCall {
    char op;  // 'M' move, 'L' line, 'P' point mark
    float x, y;
};

extern std::vector<ViewCall> ViewCalls;

void ResetNeighbourDoubles();

}  // namespace quor::test
