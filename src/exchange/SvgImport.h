// SVG drawings into the current layer (command 10). libxml2 parses the
// file (no entity substitution, no network, depth and size limits on); the
// shapes line, rect (with rounded corners), circle, ellipse, polyline,
// polygon and path (M L H V C S Q T A Z, relative forms, implicit repeats)
// become move (11) and line-to (10) records in mm with y pointing up.
// Group and element transforms and the viewBox scale are applied; text
// elements are skipped and reported once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kImportSvgCommand = 10;

#pragma pack(push, 1)
// One entry of the transform stack: kind 0 none, 1 translate (tx, ty),
// 2 scale (sx, sy), 3 rotate (degrees, cx, cy), 4 skewX, 5 skewY (degrees),
// 6 matrix (a, b, c, d, e, f).
struct TSvgTransform {
    u8 kind = 0;
    f32 v[6] = {0, 0, 0, 0, 0, 0};
};
#pragma pack(pop)
static_assert(sizeof(TSvgTransform) == 25);

constexpr int kSvgStackMax = 1001;
constexpr i64 kSvgMaxRecords = 5'000'000;
constexpr i64 kSvgMaxFileBytes = 64LL * 1024 * 1024;

// Read results.
enum : i16 {
    kSvgOk = 0,
    kSvgNotXml = 1,         // not well-formed XML (also too deep, truncated)
    kSvgStackTooDeep = 2,   // more than kSvgStackMax transform entries
    kSvgEmptyViewBox = 3,   // viewBox width or height 0 (or negative)
    kSvgBadNumber = 4,      // a number or point that is not finite or beyond 1e7 mm
    kSvgTooLarge = 5,       // more than kSvgMaxRecords records, or the file too big
    kSvgUnreadable = 6,     // the file cannot be opened
    kSvgWriteFailed = 7,
};

// Message numbers.
constexpr u16 kMsgSvgTexts = 3280;  // "Bitte Texte vektorisiert übergeben!"
constexpr u16 kMsgSvgNotXml = 3281, kMsgSvgStackTooDeep = 3282, kMsgSvgEmptyViewBox = 3283;
constexpr u16 kMsgSvgBadNumber = 3284, kMsgSvgTooLarge = 3285, kMsgSvgUnreadable = 3286;

struct TSvgReadResult {
    i16 code = kSvgOk;
    bool hadText = false;
    bool hasViewBox = false;
    TExtent2D viewBoxLimits{};  // the layout limits the viewBox gives
    f64 width = 0, height = 0;  // SVG size in mm
};

// Segments per cubic curve (the program's curve steps setting).
i16 SvgCurveSegments();

// The reader on a text in memory; records appended to out (nothing on error).
TSvgReadResult ReadSvgText(std::string_view text, std::vector<TVectorRecord>& out);

// Reads the file (a name in the program's form) into out; kSvgUnreadable
// when it cannot be opened, kSvgTooLarge beyond kSvgMaxFileBytes.
TSvgReadResult ReadSvgRecords(const std::string& svgFile, std::vector<TVectorRecord>& out);

// Reads svgFile into targetFile (created anew only on success).
TSvgReadResult ReadSvgFile(const std::string& svgFile, const std::string& targetFile);

// Message number of an error code (0 for kSvgOk).
u16 SvgErrorMessage(i16 code);

}  // namespace quor
