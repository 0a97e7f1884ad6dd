// Fitting the text widths of a sign set to the usable width of its sign, and
// the line range of the text list. Runs without a window: the factors are a
// pure function of the measured widths, the store is read and written whole.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "text/SignSetRecords.h"

namespace quor {

// Fitting modes and scopes of the sign-set options.
enum : i16 { kSignFitReset = 1, kSignFitCommon = 2, kSignFitByHeight = 3 };
enum : i16 { kSignFitPerSign = 1, kSignFitAllLines = 2 };
constexpr int kSignFitHeights = 1000;  // entries of the height table

// One line of a fitted range: its height and its width measured at factor 1.
struct TSignFitLine {
    f32 height = 0;
    f32 width = 0;
    bool valid = true;  // invalid lines (or on a layer above 50) take no part
};

// The new width factor of every line of the range, or a negative value for
// a line that keeps its factor (modes 2 and 3). A widest width of 0 keeps
// factor 1.0 for its height; an available width of 0 or less fits nothing.
std::vector<f32> SignFitFactors(i16 mode, f64 available, const std::vector<TSignFitLine>& lines);

// The ranges [first, last) of store lines fitted together: with singleOnly
// the single sign's lines, else by the scope (per plate sign: the lines per
// sign of the plate sign kind).
struct TSignFitRange {
    int first = 0, last = 0;
};
std::vector<TSignFitRange> SignFitRanges(const TSignSetParams& p, i16 plateKind, bool singleOnly, int storeCount);

// Fits the widths of the store's lines (record 68 and the store); false when
// the store could not be written.
bool FitSignTexts(bool singleOnly);

// The range dialog's start values: first lowered to c and raised to 1, last
// lowered to c and raised to first.
void ClampLineRange(i32& first, i32& last, i32 count);
// The text-list file of lines first..last (1-based): with numbered each line
// "nnn:" followed by its text, else the bare texts.
bool WriteSignTextList(const std::string& file, i32 first, i32 last, bool numbered);

}  // namespace quor
