// The work-layer files of the stamp workspace (WLayer<n>.TMP, one per tool
// row of the correction dialog): their path headers, the check that marks
// and removes short loose pieces.
#pragma once

#include <vector>

#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CorrectionToolRecord.h"
#include "toolpath/CrossingMarksRecord.h"

namespace quor {

constexpr int kWorkLayerHeaderRecords = 12;
constexpr int kShortPieceEntries = 3120;

#pragma pack(push, 1)
struct TShortPieceEntry {
    i32 index;  // the piece's move-to record in the layer file
    f32 startX, startY, endX, endY;
    u8 inUse;
};
#pragma pack(pop)
static_assert(sizeof(TShortPieceEntry) == 21);
static_assert(offsetof(TShortPieceEntry, startX) == 4);
static_assert(offsetof(TShortPieceEntry, endY) == 16);
static_assert(offsetof(TShortPieceEntry, inUse) == 20);
static_assert(kShortPieceEntries * sizeof(TShortPieceEntry) == 65520);

// The first 12 records of the path header of tool as the whole content of
// WLayer<n>.TMP.
void WriteWorkLayerHeader(int n, const TToolRecord& tool);
// Empties layers 0..15, writes the headers of rows 0.. up to the first row
// without a tool into the layers of their numbers, then the extra row's
// header into layer 10 when that row has a tool.
void WriteRowHeaders(const TCorrectionToolRow (&rows)[10], u8 extraRow);
// Empties layers 0..15 and writes the header of the tool of slot into 0.
void WriteSingleToolHeader(int slot);
// GrowExtentToLimits, the extent grown by a margin and widened over the
// layout limits, is shared with the inlays (cycles/Inlays.h).

// The check of the records of one layer file (its 12 header records
// first): short pieces (a move-to, a point with z, a line) are listed, two
// equal ones cancel; the listed pieces that connect to no other piece are
// removed from recs and their starts returned (the connected ones stay).
std::vector<TQ2RRecord> RemoveLooseShortPieces(std::vector<TVectorRecord>& recs);
// Writes count records as the whole content of WLayer<n>.TMP.
void WriteWorkLayerRecords(int n, const TVectorRecord* recs, i32 count);

}  // namespace quor
