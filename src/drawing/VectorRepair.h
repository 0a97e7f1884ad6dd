// Repair of impossible floats in vector files (run over the layers at each
// start), two shape tests used before machining, and the depth shift that
// turns a 2D path file into 3D points at the tool depth.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgFileNotClosed = 672;
constexpr u16 kMsgShiftDepths = 1673;
constexpr u16 kMsgShiftDepthsQuestion = 1674;

// A float whose exponent field is 254 or 255: magnitude 2^127 or more,
// infinity or no number.
bool IsBadFloat(f32 v);
// Applies the repair rules of the record's kind; returns the number of
// values changed.
i32 RepairRecord(TVectorRecord& r);

// Repairs a file in place; count is the number of repairs, or -1 when the
// user stopped it with Esc (the blocks before the stop stay repaired). A
// missing file has nothing to repair.
void RepairVectorFile(const std::string& file, i32& count);
// RepairVectorFile over Layer0..Layer<LayerCount>.TMP. total is the number
// of repairs made; false when Esc stopped the run.
bool RepairAllLayers(i32& total);

// At least two records, the first and the last within 0.001 of each other.
// With warn, a file that is not closed shows message 672.
bool IsFileClosed(const std::string& file, bool warn);
// Every turn of every contour has the same orientation (all contours convex
// and equally oriented). Straight continuations and repeated points are no
// turns; a file without a turn gives false.
bool AllTurnsSameSense(const std::string& file);

// Rewrites a path file as 3D points at the depth of the tool in the slot
// lowered by the offset; the tool values of path headers set the depth.
// Pen-up links (line-to at -10000 or less) become moves. False when a file
// failed (the file is then as it was).
bool ShiftPathDepths(const std::string& file, u8 toolSlot, f32 offset);
// Asks (messages 1673 and 1674 around the offset); yes runs ShiftPathDepths.
void AskShiftPathDepths(const std::string& file, u8 toolSlot, f32 offset);
// Offers the shift when the file's lowest z lies more than 0.01 from 0.
void CheckPathBaseDepth(const std::string& file, u8 toolSlot);

}  // namespace quor
