// The ASCII record format (".TXT"): one line per vector record, a two-letter
// code for the kind and the record's three numbers, CR LF line ends, no
// header. Both directions share the code table:
//
//   0 F0   1 R0   5 R1   10 PE  11 PA  12 P3  13 KR  14 B1  15 B2  16 BE
//   17 ST  18 SP  128 BT 150 W1 151 W2 152+153 W3 155 W6 156 W7 157 W8
//
// The value is the record's 4 bytes as a 32-bit float; W2 carries a colour
// index (16 colours) in its place and W3 the tool name of the 152/153 pair.
// Other kinds (154, 129, ...) are not written; lines with other codes, and
// lines whose numbers do not read or are beyond a 32-bit float, are skipped.
//
// Export 3105 and import 3016 are in AsciiExchangeCommands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kAsciiExportCommand = 3105;
constexpr i16 kAsciiImportCommand = 3016;
constexpr const char* kAsciiExtension = ".TXT";
constexpr int kAsciiLineMax = 80;   // characters of a line the reader takes
constexpr int kAsciiNameMax = 40;   // characters of a W3 name the reader takes

// The code of a kind; nullptr when the kind is not written (153 is written
// with its 152 as "W3").
const char* AsciiCodeOfKind(u8 kind);
// The kind of a code (case counts); -1 for an unknown code, 152 for "W3".
int AsciiKindOfCode(std::string_view code);

// The colour index of an RGB colour (red in the low byte): the table's
// index, 6 for 0x000080, 15 for a colour not in the table. And back: 4 and
// 6 give 0x000080, a number outside 0..14 gives 0xFFFFFF.
i32 AsciiColourIndex(i32 rgb);
i32 AsciiIndexColour(i64 index);

// Three decimals with up to three trailing zeros removed (and the point
// with the third), no leading blanks: 12.345, 12.34, 12.3, 12, -0.5.
std::string AsciiNumber(f32 v);

// Makes the lines of records given one by one; a 152 waits for its 153.
class TAsciiWriter {
public:
    void Take(const TVectorRecord& r, std::string& out);
    void Finish(std::string& out);

private:
    void WriteName(const TVectorRecord* second, std::string& out);
    bool pending_ = false;
    TVectorRecord first_{};
};

// The whole text of a run of records.
std::string AsciiTextOf(const TVectorRecord* records, std::size_t count);

// The records of a text; skipped counts the lines of a known code that
// gave no record.
void ReadAsciiText(std::string_view text, std::vector<TVectorRecord>& out, i32& skipped);

}  // namespace quor
