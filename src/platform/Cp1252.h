// Windows-1252 bytes, the code page of file names and of the display, and
// their conversion to and from UTF-8 at the operating-system boundary.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes
// map to the C1 control of the same value).
char32_t Cp1252ToUnicode(u8 b);
// The Windows-1252 byte of a code point; false when there is none.
bool UnicodeToCp1252(char32_t c, u8& out);

std::string Cp1252ToUtf8(std::string_view s);
// Characters without a Windows-1252 byte (and malformed UTF-8) become '?';
// lossless (when given) tells whether every character had a byte.
std::string Utf8ToCp1252(std::string_view s, bool* lossless = nullptr);
// Decodes UTF-8 into code points; malformed sequences give U+FFFD.
std::u32string Utf8Decode(std::string_view s);

// Decodes Windows-1252 bytes into code points (for text on screen).
std::u32string DecodeCp1252(std::string_view bytes);
// UTF-8 to Windows-1252 for typed keys: characters without a byte are dropped.
std::string Utf8ToCp1252Dropped(std::string_view s);

// Upper case of a Windows-1252 byte, as file names fold.
u8 Cp1252UpCase(u8 c);
std::string Cp1252UpperStr(std::string_view s);
bool Cp1252EqualNoCase(std::string_view a, std::string_view b);

// The eleven character pairs of the DOS page of the text files and the
// Windows page (u-umlaut 129/252 ... superscript two 253/178); every other
// byte is the same in both.
u8 DosPairToAnsi(u8 dos);
u8 AnsiPairToDos(u8 ansi);

}  // namespace quor
