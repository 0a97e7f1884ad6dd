// The foundation state the fonts, text store and tool table tests start
// from.
#pragma once

#include "foundation/VectorRecords.h"

namespace quor::test {

void ResetNeighbourDoubles();

}  // namespace quor::test
