/*
 * Prepares text, typed bytes and paths for the screen and keyboard, building on the code page
 * helpers.
 */
#include "foundation/base/DisplayText.h"

#include "foundation/base/PlatformHelpers.h"
#include "platform/Cp1252.h"

namespace quor {

bool DosConversionOn() { return DosTextMode != 0; }

std::string DisplayBytes(std::string_view s) {
    std::string out(s);
    DosStrToAnsi(out);
    return out;
}

std::u32string DisplayChars(std::string_view s, bool dosConvert) {
    // The converted string is a temporary that lasts until DecodeCp1252 returns, so the view must
    // not be kept.
    return DecodeCp1252(dosConvert ? std::string_view(DisplayBytes(s)) : s);
}

u8 KeyByteOf(u8 ansi) { return AnsiCharToDos(ansi); }

std::string OsFormPath(std::string_view systemPath) {
    std::string out(systemPath);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string DisplayPath(std::string_view systemPath) { return OsFormPath(systemPath); }

}  // namespace quor
