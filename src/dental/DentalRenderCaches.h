// The preview reliefs of the dental objects, kept as file pairs in the
// program folder per object number: "_RelRenderRe" (the shaded relief) and
// "_RelRenderKo" (the contour it is drawn inside), the number written with
// at least four digits.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kRenderReliefPrefix = "_RelRenderRe";
constexpr const char* kRenderContourPrefix = "_RelRenderKo";

// ProgramDir + prefix + |number| (four digits at least) + ".TMP".
void RenderCacheName(const std::string& prefix, i32 number, std::string& name);
// Every cache file of the program folder erased.
void DeleteRenderCaches();
// The two files of one number erased.
void DeleteRenderCache(i32 number);
// The contour has fewer than 40 bytes or the relief fewer than 129.
bool RenderCacheMissing(i32 number);

}  // namespace quor
