// Byte-addressed access to the fonts' and the text store's files, by names
// relative to the work directory (backslashes allowed).
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor::bytefile {

// Size in bytes; -1 when the file does not exist or cannot be examined.
i64 Size(std::string_view name);
bool Exists(std::string_view name);
// Reads up to n bytes at offset; the count read, -1 when the file cannot be opened.
int ReadAt(std::string_view name, i64 offset, void* dst, int n);
// Writes n bytes at offset into an existing file (it grows as needed).
bool WriteAt(std::string_view name, i64 offset, const void* src, int n);
// Creates or truncates a file and writes n bytes into it.
bool Create(std::string_view name, const void* data, int n);

}  // namespace quor::bytefile
