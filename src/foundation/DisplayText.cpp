/*
 * Translates eleven DOS character codes to Windows-1252 for display and back for key input,
 * through two tables paired by index.
 */
#include "foundation/DisplayText.h"

#include "platform/Cp1252.h"

namespace quor {

namespace {

// The eleven DOS/ANSI character pairs.
const u8 kDos[11] = {129, 132, 142, 148, 153, 154, 225, 227, 241, 248, 253};
// Entry k is the counterpart of kDos[k], so both tables must keep the same order: 129 becomes 252.
const u8 kAnsi[11] = {252, 228, 196, 246, 214, 220, 223, 182, 177, 176, 178};

}  // namespace

bool DosConversionOn() { return true; }

std::string DisplayBytes(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        for (int k = 0; k < 11; ++k)
            if (u8(c) == kDos[k]) {
                c = char(kAnsi[k]);
                break;
            }
    return out;
}

std::u32string DisplayChars(std::string_view s, bool dosConvert) {
    // The converted temporary lives until the full expression ends, so the view stays valid during
    // decoding.
    return DecodeCp1252(dosConvert ? std::string_view(DisplayBytes(s)) : s);
}

// Reverse of DisplayBytes for one byte; 252 gives 129, and bytes outside the table pass unchanged.
u8 KeyByteOf(u8 ansi) {
    for (int k = 0; k < 11; ++k)
        if (ansi == kAnsi[k]) return kDos[k];
    return ansi;
}

}  // namespace quor
