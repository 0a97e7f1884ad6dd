// Windows-1252 at the boundary to Unicode: text shown on screen is decoded
// from 1252 bytes; typed UTF-8 is encoded to 1252 (characters with no byte
// are dropped).
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

char32_t Cp1252ToUnicode(u8 b);
// -1 when the character has no Windows-1252 byte.
int UnicodeToCp1252(char32_t c);
std::u32string DecodeCp1252(std::string_view bytes);
std::string Utf8ToCp1252(std::string_view utf8);
std::string Cp1252ToUtf8(std::string_view bytes);

}  // namespace quor
