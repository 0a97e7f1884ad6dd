// Records of what the stand-in services saw.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::fake {

struct Box {
    std::string caption;
    std::string text;
};
extern std::vector<Box> boxes;
// The lines of the session log in the run directory.
std::vector<std::string> LogLines();
extern i32 freeDiskResult;
extern std::vector<u8> param7;
void Reset();

}  // namespace quor::fake
