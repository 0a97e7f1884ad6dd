// Groups inside the selection: a group is one contour whose later contour
// starts are pen-up lines (kind 10, value -10000 or less).
#pragma once

#include "platform/Pascal.h"

namespace quor {

// 2 the selection file is missing or empty, 1 it holds a group link, 0 it
// holds records but no link. Reads blocks of 5000 records and stops at the
// first link.
u8 SelectionGroupState();

}  // namespace quor
