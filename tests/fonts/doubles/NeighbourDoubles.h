// The foundation state the fonts, text store and tool table tests start
// from.
#pragma once

#include <string>
#include <vector>

#include "foundation/VectorRecords.h"

namespace quor::test {

// Top-strip lines shown, as "n:text".
extern std::vector<std::string> InfoLines;

void ResetNeighbourDoubles();

}  // namespace quor::test
