// Text lines exchanged with a text editor: the texts of a file in the
// layout of the text store (a 379-byte header, then 219-byte slots of a
// 160-byte line and a 59-byte extra block) become plain lines of HS05.TMP
// in the Windows code page, optionally numbered "001:", and edited lines
// come back into the slots. The stored texts are in the DOS code page; the
// eleven character pairs of the platform's code-page table are converted.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kTextExchangeFile = "HS05.TMP";

// Writes the texts of a text file into HS05.TMP (an empty text as a single
// blank) and gives the number of lines written.
void ExportTextLines(const std::string& file, bool numbered, i32& count);
// Reads lines of HS05.TMP into the slots first..last (0-based) of a text
// file: existing slots keep their position, font and sizes; new slots take
// a new line's defaults, each one line below the one before. Empty lines
// are skipped; when HS05.TMP runs out, the slots up to the old line count
// get a single blank, or with truncate the file ends after the last line.
// The live text-block header is the file's header afterwards.
void ImportTextLines(const std::string& file, bool truncate, bool numbered, i32 first, i32 last);

}  // namespace quor
