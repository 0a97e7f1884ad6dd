#pragma once
// Help text files: numbered entries of "Q4HELP.TXT" (the German file as the
// fallback), with include lines expanded.
#include <string>
#include <vector>
#include "platform/Pascal.h"

namespace quor {

constexpr int kHelpMaxLines = 800;     // lines read from one entry
constexpr int kHelpBufferLines = 801;  // lines kept after the includes
constexpr int kHelpLineLength = 100;   // characters used of each line

struct THelpEntry {
    std::string header;              // the "#nnnn title" line
    std::vector<std::string> lines;  // the text lines, marks kept
};

// Entry n of a help file; true when the entry was found.
bool ReadHelpSection(const std::string& fileName, i16 n, std::string& header, std::vector<std::string>& lines);
// Replaces "$nnnn" lines by the lines of that entry of fileName (once).
void ExpandHelpIncludes(const std::string& fileName, std::vector<std::string>& lines);
// Entry n of the active help file, else of the German one, else
// "Help not found!"; includes expanded.
THelpEntry LoadHelpEntry(i16 n);
// Characters 7 to 24 of the header line without trailing blanks.
std::string HelpTitle(const std::string& header, size_t length = 18);

std::string ActiveHelpFile();  // ProgramDir + "Q4HELP.TXT"
std::string GermanHelpFile();  // ProgramDir + "Q4Helpde.txt"

}  // namespace quor
