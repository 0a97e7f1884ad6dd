// Sign plates: many copies of the single sign or the table sign in a grid on
// a plate of its own size. The grid, the places of the signs in the three
// fill orders, the borders and cutting lines of the sign cells, and the
// dealing of the text store's lines out to the signs. Runs without a window.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "text/SignSetRecords.h"
#include "text/SignSets.h"

namespace quor {

constexpr i16 kMsgPlateTooManyLines = 3849, kMsgPlateCountLowered = 3850, kMsgPlateCountSigns = 3851,
              kMsgPlateColumns = 3852, kMsgPlateRows = 3853;
constexpr int kPlateMaxSigns = 4000;
// Border kinds of a sign: none, closed frame, corner marks, corner points;
// kind 4 (plates only) the cutting lines between the cells.
enum : i16 { kSignBorderNone = 0, kSignBorderFrame = 1, kSignBorderCorners = 2, kSignBorderPoints = 3, kSignBorderCut = 4 };
// Fill orders of a plate.
enum : i16 { kPlateFillAlternate = 1, kPlateFillRows = 2, kPlateFillColumns = 3 };

struct TPlateGrid {
    int columns = 0, rows = 0;
};
TPlateGrid PlateGridSize(const TSignSetParams& p);

// The lower left corners of the signs in fill order (at most the number of
// signs, at most the grid).
struct TPlateSignPlace {
    f32 x = 0, y = 0;
};
std::vector<TPlateSignPlace> PlateSignPlaces(const TSignSetParams& p);

// The lines one sign of the plate carries: the single sign's lines or the
// table sign's (columns x rows, header, footer).
int PlateLinesPerSign(const TSignSetParams& p, i16 plateKind);

// The number of signs that fits the grid: p.signCount lowered to columns x
// rows, true when it was lowered.
bool PlateCountFits(TSignSetParams& p, TPlateGrid& grid);

// The border records of one sign rectangle (kinds 1-3; none for others).
std::vector<TVectorRecord> SignBorderRecords(i16 kind, f32 x1, f32 y1, f32 x2, f32 y2);
// Appends the border of one sign to the layer file; the records written.
std::vector<TVectorRecord> AppendSignBorder(i16 kind, const std::string& layerFile, f32 x1, f32 y1, f32 x2, f32 y2);

// The cutting lines through the corner points of the cells: horizontal lines
// first (from the top), then vertical ones (from the right), each a move-to
// and a line-to record.
std::vector<TVectorRecord> PlateCuttingLines(const std::vector<TQ2RRecord>& corners, f32 signWidth, f32 signHeight);

// The border records of all signs of the plate at their places (kinds 1-3
// around each cell, kind 4 the cutting lines).
std::vector<TVectorRecord> PlateBorderRecords(const TSignSetParams& p, const std::vector<TPlateSignPlace>& places);

struct TPlateOutcome {
    int lines = 0;               // the store's count afterwards
    bool tooManyLines = false;   // dealing stopped at the store's end
    std::vector<TVectorRecord> border;  // border or cutting-line records
};
// Deals the store's lines out to the signs of the plate; with write the
// border goes into the border layer's file (the caller emptied it), without
// it nothing but the store is written. False when no table of the kind
// exists.
bool WritePlateLines(i16 plateKind, const TSignSetParams& p, bool writeBorder, TPlateOutcome& outcome);

}  // namespace quor
