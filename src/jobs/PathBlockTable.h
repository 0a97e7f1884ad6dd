// The path blocks of a path layer as a table (each from its kind-1 record
// to its end record, kind 9, with the tool its header records give and its
// path length), and the record lists the navigator writes: blocks in a new
// order, one block replaced or removed, one block alone.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TPathBlockEntry {
    TToolRecord tool{};  // from the header records; pathKind the symbol, pathOption the depth-pass flag
    i32 start = 0;       // its kind-1 record
    i32 end = 0;         // its end record (kind 9)
    i16 state = 0;
    f32 length = 0;      // path length, mm
};

// Why a scan failed.
enum class TBlockScanFault { None, OpenBlock, BrokenRecord };

struct TBlockTableScan {
    std::vector<TPathBlockEntry> blocks;  // no fixed limit
    TBlockScanFault fault = TBlockScanFault::None;
    i32 faultRecord = -1;
};

// The blocks of the records. A block begun but never ended, or a point
// that is not finite, is a fault (the table then holds the blocks before).
TBlockTableScan ScanPathBlocks(const std::vector<TVectorRecord>& recs);
// The records with the blocks in the given order (indices into blocks).
// Records outside every block keep their order and come first, so plain
// contours and texts between blocks are not lost.
std::vector<TVectorRecord> BlocksInOrder(const std::vector<TVectorRecord>& recs,
                                         const std::vector<TPathBlockEntry>& blocks, const std::vector<i32>& order);
// The records with the block replaced by insert (empty: removed).
std::vector<TVectorRecord> ReplaceBlockRecords(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block,
                                               const std::vector<TVectorRecord>& insert);
// The block's records, start through end.
std::vector<TVectorRecord> BlockRecords(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block);
// The block whose move-to (kinds 11 and 27) lies nearest to (x, y), by
// counting the end records before it; -1 when there is none.
i32 BlockNearestTo(const std::vector<TVectorRecord>& recs, i32 blockCount, f32 x, f32 y);
// The block's kind-150 record with the seven tool records after it inside
// the block (the place its tool is rewritten); -1 when there is none.
i32 ToolHeaderPosition(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block);
// The edit-record position a block's colour record carries (y - 100), -1
// when none.
i32 BlockEditPosition(const std::vector<TVectorRecord>& recs, const TPathBlockEntry& block);

}  // namespace quor
