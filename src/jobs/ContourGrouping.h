// Contour groups as work files: a drawing's contours gathered into groups
// (an outer contour followed by the contours inside it), written either
// each behind a separator record or each as a path block of its own with a
// copy of the block's header. Used by the click order and the nesting.
#pragma once

#include <array>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The header of a path block as met in the source: the records of kinds
// 1, 5, 6, 7, 150 to 157 in that order and the end record (kind 9); a slot
// whose kind did not occur holds a record of zeros.
constexpr int kGroupHeaderSlots = 13;
using TGroupHeader = std::array<TVectorRecord, kGroupHeaderSlots>;
// The slot of a header record kind, -1 for other kinds.
int GroupHeaderSlot(u8 kind);

// Scratch files of the grouping (erased when it ends).
constexpr const char* kGroupSortInput = "VekARH01.TMP";
constexpr const char* kGroupSorted = "VekARH02.TMP";
constexpr const char* kGroupBlockPaths = "VekARH03.TMP";

// Empties destination and fills it with the source's contours in groups:
// path blocks split per group when one of the first 500 records is a path
// header record, otherwise groups behind separator records. False when a
// file operation or the sort failed (CamError or CorrIoState say why).
bool GroupContoursIntoFile(const std::string& source, const std::string& destination);
// Splits each path block of source into one block per group, appended to
// destination.
bool GroupPathBlocks(const std::string& source, const std::string& destination);
// Sorts the source's contours into groups and appends them to destination:
// with header each group as a block (header slots 1 to 12, the group, an
// end record of zeros), contours as they stand; without, each group behind
// a separator record (kind 128, x -1, value the sorted records read so far),
// contours turned to one rotation sense.
bool EmitContourGroups(const std::string& source, const std::string& destination, bool withHeader,
                       const TGroupHeader& header);

}  // namespace quor
