/*
 * Turns the text of the list file into entries and formats their fields for display.
 * ParsePatternList cuts the text at line ends and hands each piece to ParsePatternLine, which
 * splits it and rejects pieces without a usable name. The functions share no state.
 */
#include "shell/PatternList.h"

#include <cstdio>

#include "foundation/base/PlatformHelpers.h"
#include "shell/WebAccess.h"

namespace quor {

bool ParsePatternLine(std::string_view line, TPatternEntry& entry) {
    if (line.size() > std::size_t(kPatternLineLength)) line = line.substr(0, std::size_t(kPatternLineLength));
    if (line.empty()) return false;
    entry = TPatternEntry{};
    std::string_view name = line;
    const std::size_t semi = line.find("; ");
    if (semi != std::string_view::npos) {
        name = line.substr(0, semi);
        entry.Description = std::string(line.substr(semi + 2));
        // The size mark is looked for only before the "; ", so "Rose.SLD #24500; Rote Rose" gives
        // the name Rose.SLD and 24500 bytes, while a line without "; " is a name as a whole.
        const std::size_t hash = name.find(" #");
        if (hash != std::string_view::npos) {
            const std::string sizeText(name.substr(hash + 2));
            name = name.substr(0, hash);
            i32 err = 0;
            const i32 v = ValInt(sizeText, err);
            entry.Size = err == 0 && !sizeText.empty() && v >= 0 ? v : -1;
        }
    }
    entry.Name = PlainFileName(name);
    return !entry.Name.empty();
}

PatternList ParsePatternList(std::string_view text) {
    PatternList list;
    std::size_t at = 0;
    while (at < text.size() && int(list.size()) < kPatternListCapacity) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        TPatternEntry e;
        if (ParsePatternLine(text.substr(at, end - at), e)) list.push_back(std::move(e));
        // Steps over one end character; the LF of a CR LF pair then gives an empty piece, which is
        // rejected.
        at = end + 1;
    }
    return list;
}

std::string PatternThumbnailName(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return PlainFileName((dot == std::string::npos ? name : name.substr(0, dot)) + ".jpg");
}

std::string PatternSizeText(i32 size) {
    if (size < 0) return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fkB", double(size) / 1000.0);
    return buf;
}

}  // namespace quor
