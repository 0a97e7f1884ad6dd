// The clearing-strategy bench (command 665): the user picks one of 18
// strategies, and it clears the contours of the selection (or of the
// current layer, gathered into VekAR1.TMP) into a layer of its own, so that
// the strategies can be compared side by side. Every strategy runs with the
// fixed tool value 1.0 mm (line spacing, correction basis, spiral pitch and
// trochoid step); no tool is read and no path header written: the layers
// hold bare paths.
//
// Entries and layers: 1-3 lines (13, 14, 15), 4-9 path-parallel (17-22),
// 10-11 contour spiral (23, 24), 12-13 circle spiral (25, 26), 14-15
// trochoidal loops (27, 28), 16-18 trochoid tracks along the lines (15).
// Entries 2, 3 and 16-18 replace their layer's file; before a layer that
// holds records is replaced the user is asked (the undo level is taken
// first in any case).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kClearingStrategyCount = 18;
constexpr f32 kClearingToolValue = 1.0f;
// Message texts: the 18 captions follow the first one in entry order.
constexpr u16 kMsgClearingCaptionFirst = 4214;
constexpr u16 kMsgClearingOneContour = 4232;
constexpr u16 kMsgClearingWarning = 4233;
constexpr u16 kMsgClearingCutRatio = 4234;
constexpr u16 kMsgClearingReplaceLayer = 4235;
// The title of the strategy list.
inline const char* const kClearingListTitle = "savvo - CAM";
// The feed of the marked (conventional) stretches of entries 2 and 3, in
// per cent of the start feed.
constexpr f32 kClearingMarkPercent = 80.0f;

// Layer of an entry (1..18); 0 for other numbers.
i32 ClearingStrategyLayer(i32 entry);
// The caption of an entry from the message texts.
std::string ClearingStrategyCaption(i32 entry);

// Runs entry 1..18 on VekAR1.TMP with the tool value x (what command 665
// does after its list). frame: the frame file that bounds the path-parallel
// rings (FrameFileName), empty for none.
void RunClearingEntry(i32 entry, f32 x, const std::string& frame = std::string());

// The strategy routines (entries of the table).
void LineClearStrategy(i32 layer, bool reorder, bool rounding, bool marking, f32 x);
void PathParallelStrategy(i32 layer, bool diameterRule, bool reorder, bool rounding, f32 x,
                          const std::string& frame);
void ContourSpiralStrategy(i32 layer, bool rounding, f32 x);
void CircleSpiralStrategy(i32 layer, bool links, f32 x);
void TrochoidalStrategy(i32 layer, i32 shape, f32 x);
void TrochoidAlongLines(i32 shape);

// The trochoid layouts of one contour (records of one closed contour);
// loops appended to out.
void TrochoidRectangle(const std::vector<TVectorRecord>& contour, i32 shape, f32 step, f32 corner,
                       std::vector<TVectorRecord>& out);
void TrochoidRoundShape(std::vector<TVectorRecord>& contour, f32 step, std::vector<TVectorRecord>& out);
// The general layout through the centre line of VekAR1.TMP; false when the
// correction failed (CamError set).
bool TrochoidGeneral(i32 shape, f32 step, std::vector<TVectorRecord>& out, i16 colour);

// Copies line-to and point records (kinds 10, 11, 12) without points that
// repeat one already copied (|dx| + |dy| within 0.0001, once more than 3
// records are copied); a left-out record becomes the pending start of a new
// stretch, written as a move-to (value 0) and itself before the next record
// copied. Runs in near-linear time through a hash of 0.0001-cells.
void DropRepeatedPoints(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out);

// Appends the source path to the destination as points whose value is
// ((value - 1) factor + 1) scale, a move-to at each stretch start; the path
// is cut where that value falls to 0 or below (the crossing interpolated).
// colour >= 0 is accepted for the preview and not drawn here.
void MarkPathSizes(const std::string& source, const std::string& destination, u8 flag, i16 colour, f32 scale,
                   f32 factor);

// Cuts back the corners of the closed contours of the records that turn
// left (side 0) or right (side 1) by more than 40 degrees (inner angle
// sharper than 140 degrees), by the length along both edges (at most half
// of each edge); the corner at a contour's start is treated too.
void CutBackContourCorners(const std::vector<TVectorRecord>& in, std::vector<TVectorRecord>& out, f32 length,
                           u8 side);

}  // namespace quor
