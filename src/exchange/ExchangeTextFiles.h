// A whole text file of another program read into memory for the plain-text
// readers (drill files, APT, the ASCII record format).
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Files above this are not read (CamError 1003): a drill or APT file of a
// large job is a few MB.
constexpr i64 kExchangeTextMaxBytes = 512LL * 1024 * 1024;

// The bytes of the file. False when it cannot be opened (the guarded text
// open reports and logs it, CamError 1003), is too large or cannot be read
// whole (CamError 1003 as well).
bool ReadExchangeTextFile(const std::string& fileName, std::string& text);

}  // namespace quor
