// The SOR program format of Kuhlmann engraving controllers, defined once for
// the writer (SorExport) and the reader (SorImport): the keyword table and
// the number texts the writer puts on its lines.
//
// A program is plain text with CR LF line ends. A line is a keyword in the
// first column (at most 9 characters, compared in upper case) followed by
// arguments separated by blanks; ";" starts a comment. Blocks run from a
// "PR name" line to "END"; the block named "MAIN" is the main program, every
// other block a subprogram that CALL runs. Coordinates and radii are in mm,
// angles in degrees counter-clockwise, depths in mm positive into the
// material.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSorExtension = ".SOR";
constexpr const char* kSorLineEnd = "\r\n";
// Keywords are taken over at most this many characters.
constexpr int kSorKeywordMax = 9;
// Block names are compared over this many characters, case-sensitively.
constexpr int kSorNameMax = 8;
constexpr const char* kSorMainName = "MAIN";

// One keyword: its text, its arguments in the order they stand on the line,
// what it does, and whether the export writes it.
struct TSorKeyword {
    std::string_view keyword;
    std::string_view arguments;
    std::string_view meaning;
    bool written;
};

inline constexpr std::array<TSorKeyword, 20> kSorKeywords = {{
    {"PR", "name", "opens a block (main program or subprogram)", true},
    {"END", "", "closes the block; the block stops here", true},
    {"CALL", "name scale factor angle step mirror repeats",
     "runs a subprogram repeats + 1 times, scaled, turned, mirrored and placed at the current point", false},
    {"M", "x y", "move to (x, y)", true},
    {"MR", "dx dy", "move by (dx, dy)", false},
    {"D", "x y", "line to (x, y)", true},
    {"DR", "dx dy", "line by (dx, dy)", false},
    {"D3A", "x y z", "line to (x, y) at depth z", true},
    {"PIK", "x y", "a single point at (x, y)", true},
    {"OB", "start sweep r", "arc of radius r from the current point; start is the angle from its centre", true},
    {"OBM", "start sweep r cx cy", "arc about (cx, cy) from angle start over sweep", false},
    {"O", "cx cy r ex ey sign", "arc about (cx, cy) to (ex, ey); counter-clockwise for \"+\"", false},
    {"OP", "x1 y1 x2 y2 x3 y3", "arc from P1 through P2 to P3", false},
    {"OK", "r", "full circle of radius r about the current point", false},
    {"R", "r", "fillet radius of the next corner", false},
    {"RQ", "x y w h", "rectangle with corner (x, y), width w and height h", false},
    {"RQA", "x1 y1 x2 y2", "rectangle with opposite corners", false},
    {"WZ", "n", "select tool n", true},
    {"RE", "", "opening bracket of the export's RE/RA option; read and ignored", true},
    {"RA", "", "closing bracket of the export's RE/RA option; read and ignored", true},
}};

// The row of a keyword (upper case), or null for a word the format lacks.
const TSorKeyword* FindSorKeyword(std::string_view keyword);

// The number text of the writer: 3 decimals right-aligned in 9 characters,
// zeros cut at the fixed places 9, 8 and 7 (the last also drops the point),
// leading blanks removed. 0 gives "0", 12.34 "12.34", -0.5 "-0.5".
std::string FormatSorNumber(f64 v);
// The same into out (room for kSorNumberMax characters); the length.
constexpr std::size_t kSorNumberMax = 10;
std::size_t FormatSorNumberTo(char* out, f64 v);
// The same for an angle in degrees; "360" becomes "0".
std::string FormatSorAngle(f64 degrees);

}  // namespace quor
