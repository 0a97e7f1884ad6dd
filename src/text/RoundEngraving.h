// Ring engraving of distance scales: a table of scale marks (angles around
// a ring, labelled with distances in feet and inches, the first row
// "unendlich") becomes the text lines of an unrolled ring engraving, y along
// the circumference, written twice (the second copy half a turn further
// round and turned by 180 degrees). Runs without a window.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kRoundTableRows = 101;
constexpr const char* kRoundFontName = "TM1052.QZE";
// Glyphs of the ring font: the infinity sign and the two tick marks.
constexpr u8 kRoundInfinity = 0x85, kRoundMark = 0x96, kRoundMarkAlt = 0x97;
// Settings of the ring engraving in parameter record 4.
constexpr int kRoundSettingsRecord = 4, kRoundLargeAt = 185, kRoundSmallAt = 189, kRoundDiameterAt = 193;
constexpr int kRoundFolderRecord = 50;

#pragma pack(push, 1)
struct TRoundTableRow {
    ShortString<10> label;   // label, first part
    ShortString<10> second;  // inches of a foot-inch label
    f32 angle;               // degrees
    i16 kind;                // 4 = labelled
    i16 markKind;            // 1 = the second mark glyph
};
#pragma pack(pop)
static_assert(sizeof(TRoundTableRow) == 30);
static_assert(offsetof(TRoundTableRow, second) == 11);
static_assert(offsetof(TRoundTableRow, angle) == 22);
static_assert(offsetof(TRoundTableRow, kind) == 26);
static_assert(offsetof(TRoundTableRow, markKind) == 28);

constexpr i16 kRoundRowLabelled = 4;

// The rows of a table text (tab-separated; lines end in CR LF, LF or CR).
std::vector<TRoundTableRow> ParseRoundTable(std::string_view text);
// The rows of a table file; a missing or unreadable file gives none.
std::vector<TRoundTableRow> ReadRoundTable(const std::string& fileName);
// Splits foot-inch labels: the foot part stays in the label, the inches go
// into the second part; a first row "unendlich" becomes the infinity glyph.
void SplitFeetInches(std::vector<TRoundTableRow>& rows);

// 360 / (pi x diameter): degrees per millimetre of circumference.
f64 RoundDegreesPerMm(f64 diameter);

// The text lines of the engraving; measure gives the width of a line's text.
using TRoundMeasure = std::function<f32(const TTextLine&)>;
std::vector<TTextLine> RoundEngravingLines(const std::vector<TRoundTableRow>& rows, f32 large, f32 small,
                                           f32 diameter, const TRoundMeasure& measure);
// Writes the lines as a new text store; false when it could not be written.
bool WriteRoundEngraving(const std::vector<TTextLine>& lines);

}  // namespace quor
