#include "nc/NcFileNames.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"

namespace quor {
namespace {

// The extension of each dialect 1..126 (index = dialect); nullptr: none.
// Dialect 0 is the custom one.
struct ExtensionGroup {
    const char* extension;
    std::initializer_list<int> dialects;
};

const ExtensionGroup kExtensionGroups[] = {
    {".CNC", {21, 25, 29, 45, 80, 81, 94, 113, 125}},
    {".DAT", {52}},
    {".DID", {34, 35}},
    {".DIN", {20, 37, 39, 55, 59, 66, 88, 91, 101, 108, 109, 115, 117, 118, 121, 122}},
    {".DNC", {1}},
    {".EIA", {28, 32, 60, 89}},
    {".FNC", {124}},
    {".GIO", {79}},
    {".H", {47, 54, 68, 69, 73, 93, 99, 105, 114}},
    {".HNC", {22}},
    {".HS1", {63}},
    {".ISO", {7, 8, 10, 16, 17, 19, 50, 61, 77, 120}},
    {".KNC", {48}},
    {".MIN", {84}},
    {".MPF", {36, 51, 72, 74, 75, 83}},
    {".NC", {3, 6, 13, 41, 43, 56, 58, 67, 70, 71, 92, 95, 100, 104, 107, 110, 112, 126}},
    {".NCP", {9, 106}},
    {".PGM", {2, 78}},
    {".PRG", {5, 57, 65}},
    {".ROD", {40}},
    {".S4G", {82}},
    {".SBL", {31}},
    {".SPF", {64}},
    {".T", {26}},
    {".TAP", {86, 90, 98, 111, 123}},
    {".TXT", {4, 11, 14, 15, 18, 23, 24, 27, 30, 33, 38, 42, 44, 46, 49, 53, 76, 85, 87, 96, 97, 116}},
};

std::array<const char*, kDinIsoDialectCount> BuildExtensionTable() {
    std::array<const char*, kDinIsoDialectCount> t{};
    for (const ExtensionGroup& g : kExtensionGroups)
        for (int d : g.dialects) t[std::size_t(d)] = g.extension;
    return t;
}

const std::array<const char*, kDinIsoDialectCount>& ExtensionTable() {
    static const std::array<const char*, kDinIsoDialectCount> table = BuildExtensionTable();
    return table;
}

bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CustomNcExtension() {
    TDinIsoSettings settings{};
    ReadParamRecord(kDinIsoSettingsRecord, &settings, kDinIsoSettingsSize);
    return "." + std::string(settings.NcExtension.View());
}

std::string NcFileExtension(TDinIsoDialect dialect) {
    if (dialect == 0) return CustomNcExtension();
    if (dialect < 0 || dialect >= kDinIsoDialectCount) return std::string();
    const char* e = ExtensionTable()[std::size_t(dialect)];
    return e ? std::string(e) : std::string();
}

std::string NcProgramNamePart(std::string_view name) {
    std::string full(name);
    if (full.find('.') == std::string::npos) full += '.';
    std::string part;
    FileNamePart(full, 'N', part);
    return part;
}

bool CheckNumericProgramName(std::string_view name) {
    const std::string part = NcProgramNamePart(name);
    if (!part.empty() && AllDigits(part)) return true;
    ShowInfo(MessageText(kMsgProgramNameForm, -kMessageTextLength) + "\r\n12345678  !");
    return false;
}

bool CheckOProgramName(std::string_view name) {
    const std::string part = NcProgramNamePart(name);
    const bool good = !part.empty() && part.size() <= 5 && (part[0] == 'O' || part[0] == 'o') &&
                      AllDigits(std::string_view(part).substr(1));
    if (!good)
        ShowInfo(MessageText(kMsgBadProgramName, -kMessageTextLength) + "\r\n" +
                 MessageText(kMsgProgramNameForm, -kMessageTextLength) + "\r\n\"O1234\"");
    return true;
}

}  // namespace quor
