// The pattern library's list file "MusterListe_de.txt": one pattern a line,
// "name #size; description", read into entries whose names are plain file
// names of the pattern folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kPatternListFile = "MusterListe_de.txt";
constexpr const char* kEmptyTilePicture = "leer.jpg";
constexpr const char* kPatternFolderName = "Muster";
// Entries beyond this are not read.
constexpr int kPatternListCapacity = 10001;
// A line is read up to this many characters.
constexpr int kPatternLineLength = 254;

struct TPatternEntry {
    std::string Name;         // a plain file name of the pattern folder
    i32 Size = -1;            // bytes, -1 unknown
    std::string Description;
};
using PatternList = std::vector<TPatternEntry>;

// One line; false for an empty line and for a name that leaves no plain
// file name (names are reduced to their last component).
bool ParsePatternLine(std::string_view line, TPatternEntry& entry);
// The whole file's text; lines end with CR, LF or both.
PatternList ParsePatternList(std::string_view text);
// The server's thumbnail: Rose.SLD gives Rose.jpg; empty when no plain name is left.
std::string PatternThumbnailName(const std::string& name);
// 24500 gives "24.5kB"; empty for an unknown size.
std::string PatternSizeText(i32 size);

}  // namespace quor
