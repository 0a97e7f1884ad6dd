// The paths of an Adobe Illustrator or Illustrator-style EPS file (text,
// PostScript-based): after the "%%EndProlog" line the lines are scanned for
// numbers and the path operators m, l/L, c/C, v/V, y/Y, R and the paint
// operators S, s, b, B, f, F, U, which hand the path built so far to the
// layer (B and F paint open paths: without them a last filled path of a
// file would be lost);
// "%AI5_EndLayer--" moves on to the next layer. Coordinates are points
// (0.35277778 mm), y keeps its direction. Curves become line-to records at
// the curve setting's steps, or Bezier records 14, 15, 16 when it is 0.
//
// Import code 3006 (IllustratorImportCommand) reads the file into the
// layers; this kernel works on the text alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kIllustratorImportCommand = 3006;
constexpr int kAiLineMax = 255;   // characters of one line; a longer one goes on as the next
constexpr int kAiStackMax = 50;   // numbers of one line
constexpr int kAiRunMax = 32;     // characters of one number or operator
constexpr f64 kAiMmPerPoint = 0.35277778;
// A coordinate beyond this (mm) or one that is no number is a number error.
constexpr f64 kAiLargestMm = 1000000.0;

// How the reading ended.
enum : i16 {
    kAiRunning = 0,
    kAiEnded = 1,        // end of the file or "%%Trailer"
    kAiStackError = 3,   // more than 50 numbers on a line, or too few for an operator
    kAiNumberError = 4,  // a number that does not read or is out of range
};

// Calls line(text) for every line of the text: a line ends at CR or LF and
// one further CR or LF right after the end is skipped; a line longer than
// kAiLineMax goes on as the next line. A last line without its end counts.
void ForEachAiLine(std::string_view text, const std::function<void(std::string_view)>& line);

struct TAiReader {
    i16 curveSegments = 0;
    i16 end = kAiRunning;
    bool afterProlog = false;
    bool inSetup = false;
    // "%%Trailer" or "%%EOF" was read: a file that ends without either is
    // cut short.
    bool endMark = false;
    std::vector<std::string> stack;
    f64 curX = 0, curY = 0, startX = 0, startY = 0;
    std::vector<TVectorRecord> path;  // the path being built
    // The path handed over at a paint operator (the buffer is emptied
    // after), and a layer end.
    std::function<void(const std::vector<TVectorRecord>&)> paint;
    std::function<void()> layerEnd;

    void Line(std::string_view line);

private:
    bool Pop(int n, f64* values);  // the last n numbers in file order, in mm
    void Operator(std::string_view op);
    void Curve(f64 x1, f64 y1, f64 x2, f64 y2, f64 x3, f64 y3);
    void Add(u8 kind, f64 x, f64 y);
};

// Whether the text is in Illustrator notation: false when its comments
// before "%%EndProlog" name a creator other than Illustrator and hold no
// Illustrator comment ("%AI..."). Files of other PostScript writers (cairo,
// Ghostscript, ...) use operators of the same letters for other things.
bool IsIllustratorStyle(std::string_view text);

// The whole text through a reader; the end state (kAiEnded at the end of
// the text).
i16 ReadIllustratorText(std::string_view text, TAiReader& reader);

}  // namespace quor
