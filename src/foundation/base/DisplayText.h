// Text bytes at the screen boundary: what the drawing layer shows and what
// a typed key puts into the key buffer.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// Whether texts go through the DOS-to-ANSI conversion (DosTextMode).
bool DosConversionOn();
// Characters shown for the bytes s: the Windows-1252 decoding of s, after the
// DOS-to-ANSI conversion when dosConvert is set and DosTextMode is on.
std::u32string DisplayChars(std::string_view s, bool dosConvert);
// The bytes after the DOS-to-ANSI conversion (window titles, box texts).
std::string DisplayBytes(std::string_view s);
// A system path (backslashes) in the form a user of this system reads:
// with slashes. Files and logs keep the system form.
std::string DisplayPath(std::string_view systemPath);
// A system path in the operating system's form (slashes), as a file that
// other programs read names a file of this system (an STL header, a DXF or
// NC comment).
std::string OsFormPath(std::string_view systemPath);
// A typed Windows-1252 byte as it enters the key buffer.
u8 KeyByteOf(u8 ansi);

}  // namespace quor
