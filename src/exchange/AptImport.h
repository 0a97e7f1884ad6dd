// APT cutter-location files read into one path block: a header of 12
// records (extent, feed, spindle speed and the tool name "TKS"), the points
// of the FROM and GOTO statements with heights relative to the FROM point,
// and an end record. FEDRAT keeps the smallest feed (in m/min, the file's
// mm/min divided by 1000), SPINDL the largest speed; CUTTER statements and
// "$$" comments are kept as text lines for the view (at most 25).
//
// Statements are the file's lines upper-cased with runs of blanks made one;
// a statement ending in "$" goes on in the next line. A GOTO or FROM whose
// three numbers do not all read (or are beyond a 32-bit float) is skipped.
// A file without its end statement (FINI or END) is cut short.
//
// Import command 3028 is in AptImportCommand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kAptImportCommand = 3028;
constexpr const char* kAptExtension = ".APT";
constexpr int kAptStatementMax = 255;
constexpr int kAptTextLinesShown = 25;
constexpr f32 kAptStartFeed = 10.0f;
constexpr f32 kAptStartSpeed = 1000.0f;
constexpr i32 kAptHeaderColour = 0x800000;

struct TAptRead {
    std::vector<TVectorRecord> records;  // the whole block: header, points, end
    std::vector<std::string> texts;      // CUTTER and comment texts to show
    f32 feed = kAptStartFeed;
    f32 speed = kAptStartSpeed;
    i32 points = 0;
    i32 skipped = 0;       // GOTO and FROM statements that do not read
    bool cancelled = false; // Esc: records hold nothing
    // The program's end statement (FINI, or END of the post-processor) was
    // read; without it the file is cut short. lines: the lines of the text.
    bool ended = false;
    i32 lines = 0;
};

// The statements of the text in order (blank runs collapsed, upper case,
// continuations joined, empty ones left out).
std::vector<std::string> AptStatements(std::string_view text);

// The path header of 12 records with the values given.
void AptHeader(f32 minX, f32 minY, f32 maxX, f32 maxY, f32 feed, f32 speed, TVectorRecord* header);

// Reads the whole file; Esc (the kernel signal) cancels.
void ReadAptText(std::string_view text, TAptRead& out);

}  // namespace quor
