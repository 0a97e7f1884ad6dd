// Mastercam NCI import: an NCI file (pairs of a code line and a parameter
// line, see NciExport.h) read into 13-byte vector records. In 3D mode rapids
// become travel points with z (kind 27) and feeds and arcs points with z
// (kind 12), and every tool of the file opens a path block whose header
// carries the tool's number, feed, speed and geometry; in 2D mode the file
// gives plain contours (moves 11 and line-tos 10). Arcs are flattened.
//
// Import command 3019 (MastercamCommands) offers this reader in both modes
// and the two point list readers (PointLists.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/PathBlocks.h"

namespace quor {

constexpr i16 kNciImportCommand = 3019;
constexpr const char* kNciImportScratch = "VekAR2.TMP";
constexpr int kNciLineMax = 255;     // characters of a line that are read
constexpr int kNciToolNameMax = 40;
constexpr int kNciCodeShown = 10;    // characters of an unknown code shown
constexpr f64 kNciSmallestRadius = 0.001;  // an arc below this is a feed move
// Files above this are not read (an NCI file of a large job is tens of MB).
constexpr i64 kNciMaxFileBytes = 512LL * 1024 * 1024;
constexpr f32 kNciPointTolerance = 0.005f;  // of the point list imports

// Message texts of the reader and its menu.
constexpr i16 kMsgNciMenuTitle = 1331;
constexpr i16 kMsgNciReadError = 1332;       // a move or arc line that does not read
constexpr i16 kMsgNciUnknownCode = 1333;
constexpr i16 kMsgNciRadiusOffset = 1334;    // 1013, 1st value not 0
constexpr i16 kMsgNciToolTrack = 1335;       // 1013, 4th value not 1
constexpr i16 kMsgNciToolPlane = 1336;       // 1013, 5th value not 1
constexpr i16 kMsgNciVersion = 1337;         // 1050, version not 8

// The tool as the file describes it so far.
struct NciTool {
    f64 number = 0;
    f64 type = 0;
    f64 tipHalfWidth = 0;     // FrS
    f64 secondHalfWidth = 0;  // SnR of tool type 12
    f64 cornerRadius = 0;     // FrK
    f64 angle = 0;            // FWi
    f64 spindle = 0;
    f64 feed = 0;
    std::string name;
};

// What the reader showed in the prompt strip: a message text (line 1) and,
// for an unknown code, the code and its parameter line (line 0).
struct TNciNotice {
    i16 message = 0;
    std::string line0;
};

// One read: the records, the notices (at most kNciNoticesKept, counted
// beyond), the number of path headers written.
constexpr std::size_t kNciNoticesKept = 1000;
struct TNciReadResult {
    std::vector<TVectorRecord> records;
    std::vector<TNciNotice> notices;
    i64 noticeCount = 0;
    u16 headers = 0;
    // The end code 1003 was read: without it the file is cut short.
    bool ended = false;
};

// The next number of a line from pos on: every character that cannot be part
// of a number is skipped, the run of "0"-"9", "+", "-", "." (and "E" with
// exponent) is the number and the character after it is consumed. False
// when the line has no number left or the run does not convert to a finite
// value of 32-bit range.
bool NciReadNumber(std::string_view line, std::size_t& pos, f64& value, bool exponent = false);

// The interpreter on a file's text; mode 1 = 3D, 2 = 2D.
void ReadNciText(std::string_view text, int mode, TNciReadResult& result, bool showProgress = false);

}  // namespace quor
