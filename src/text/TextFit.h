// Fitting the lines of the text store into the free area of the layout
// limits: the block is measured, centred and, by the settings, its heights,
// line gaps or width factors scaled so that it fills the area. All work is
// done on the lines in memory; the store is written only when the fit
// succeeds.
#pragma once

#include <vector>

#include "fonts/TextStore.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// Bytes 0-8 of parameter record 4.
struct TFitSettings {
    f32 value0;           // set to 0 by every fit
    char heightMode;      // 'A' off, 'V' enlarge, 'E' fit the height
    char gapMode;         // 'E' fit the line gaps, 'A' off
    char distortionMode;  // 'E' fit the width factor, 'A' off
    char vertical;        // 'M' centred
    char horizontal;      // 'l' left, 'r' right, 'z' centred
};
#pragma pack(pop)
static_assert(sizeof(TFitSettings) == 9);

constexpr int kFitSettingsRecord = 4;

void ReadFitSettings(TFitSettings& settings);
void WriteFitSettings(const TFitSettings& settings);

// The free area: the layout limits less their margins.
struct TFitArea {
    f32 left = 0, bottom = 0, right = 0, top = 0;
    f32 Width() const { return right - left; }
    f32 Height() const { return top - bottom; }
};

// What MeasureTextBlock finds: the widest line M, the block height T, the
// sum of the heights S (all with the measuring sizes of the settings).
struct TTextBlockMeasure {
    f32 widest = 0, blockHeight = 0, heightSum = 0;
};

// Every line from the second on gets the first line's height.
void EqualiseLineHeights(std::vector<TTextLine>& lines);
// False, with message 333, for a line on an arc or turned, and with error
// 42 when no line holds text.
bool MeasureTextBlock(const TFitSettings& settings, const std::vector<TTextLine>& lines, TTextBlockMeasure& m);
// Some mode 'E': heights, gaps or width factors scaled to the area. False
// (message 334) when the lines cannot be spread over the height.
bool FitTextScaled(const TFitSettings& settings, const TFitArea& area, const TTextBlockMeasure& m,
                   std::vector<TTextLine>& lines);
// Height mode 'A' (the block must fit, else message 334) or 'V' (every
// height scaled by one factor to fill the area): the block centred.
bool FitTextPlaced(const TFitSettings& settings, const TFitArea& area, const TTextBlockMeasure& m,
                   std::vector<TTextLine>& lines);
// Fits the lines of HS01.TMP; the store is untouched unless it succeeds.
bool FitTextToLimits(const TFitSettings& settings, const TFitArea& area);

}  // namespace quor
