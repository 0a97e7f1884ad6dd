// The product name the program shows in its window title and prints on
// its listings.
#pragma once

#include <string>

namespace quor {

inline std::string EditionProductName() { return "QUOR"; }

}  // namespace quor
