// The SOR program reader: a program for a Kuhlmann engraving controller
// (format in SorFormat.h) run into 13-byte vector records: moves (11),
// line-tos (10), points with depth (12, z = - depth) and tool changes (128,
// x = tool number). Arcs, circles, rectangles and fillets become line-tos;
// CALL runs a subprogram scaled, turned, mirrored, repeated and placed at
// the current point. The import (SorCommands) and the file dialog's preview
// read programs through it.
//
// Programs are outside text: lines are kept whole, CALL nesting and the
// size of the expansion are bounded, numbers beyond +-1,000,000 mm and
// points that leave that range are refused, so no program crashes the
// reader, hangs it or grows it without bound.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kSorImportCommand = 3022;
constexpr i16 kMsgSorUnknownWords = 284;

// Error codes of a read.
enum : i16 {
    kSorOk = 0,
    kSorCancelled = 1,       // Esc, or an "O" line without its direction
    kSorBlockNotClosed = 2,  // "PR" while the previous block has no "END"
    kSorTooManyBlocks = 3,   // a further subprogram when 999 are registered
    kSorNoMain = 4,          // no block named "MAIN"
    kSorWriteFailed = 5,     // a write of the output or of a layer file
    kSorNoNumber = 6,        // a number was expected and the line has none
    kSorBadNumber = 7,       // a number text that does not convert, or beyond +-1,000,000
    kSorFilletFailed = 8,    // a fillet cannot be made
    kSorNestingTooDeep = 9,  // CALL nested deeper than kSorMaxNesting
    kSorTooLarge = 10,       // the expansion passes kSorMaxRecords records (or lines run)
    kSorUnreadable = 11,     // the program file cannot be read
};

constexpr int kSorMaxBlocks = 1000;  // subprogram table: MAIN and 999 others
constexpr int kSorMaxNesting = 16;
constexpr i64 kSorMaxRecords = 10'000'000;
// Lines a read may run (a subprogram repeated without output counts too).
constexpr i64 kSorMaxLinesRun = 10'000'000;
constexpr f64 kSorMaxCoordinate = 1.0e6;
constexpr std::size_t kSorUnknownWordsMax = 255;
// Programs larger than this are not read (a SOR program is a few hundred KB).
constexpr i64 kSorMaxFileBytes = 64LL * 1024 * 1024;

// The text the import shows for an error code (message kSorErrorMessageBase +
// code); empty for 0 and 1.
constexpr i16 kSorErrorMessageBase = 27648;
std::string SorErrorText(i16 code);

struct SorSubprogramEntry {
    std::string name;   // up to 8 characters
    i32 line = -1;      // its "PR" line, counted from 0; -1 while unregistered
};

// Reads the program into the output file (created anew, empty first of all).
// unknownWords: the unrecognised keywords, each followed by one blank, cut to
// maxUnknown characters; code: the error code.
void ReadSorProgram(const std::string& sorFile, const std::string& outputFile, std::string& unknownWords,
                    i16& code, std::size_t maxUnknown);

// The bounds of one read (error 10 past either).
struct TSorLimits {
    i64 records = kSorMaxRecords;
    i64 linesRun = kSorMaxLinesRun;
};

// The same on a program text held in memory, records into out (the kernel of
// ReadSorProgram, for tests and benchmarks).
void ReadSorText(std::string_view text, std::vector<TVectorRecord>& out, std::string& unknownWords, i16& code,
                 const TSorLimits& limits = TSorLimits{});

// Reads a number of a line from position pos (0-based) on, as ReadSorProgram
// does: everything up to a digit, sign, "," or "." is skipped (a ";" ends the
// line), the run of such characters is the number; "," is a decimal point.
// Sets code 6 (nothing there) or 7 (no number, or beyond +-1,000,000) and
// gives 0 then; 7 is never replaced by 6.
f64 ReadSorNumber(std::string_view line, std::size_t& pos, i16& code);

// After a read: -1, or the lines of a program whose last block has no
// "END" (cut short; what was read is kept).
extern i64 SorCutLine;

// Esc during a read (confirmed; the kernel signal); replaceable by tests.
extern bool (*SorReadEscPressed)();

}  // namespace quor
