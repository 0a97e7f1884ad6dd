// Reading and rewriting a vector file of 13-byte records block by block,
// through a buffer of each call's own (never the shared channel buffers, so
// a caller that holds a channel keeps its buffer). A missing file holds no
// records and gives no error; failed reads and writes are those of the
// guarded file operations.
#pragma once

#include <functional>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Visits the records in blocks; visit returns false to stop. limit > 0
// reads at most that many records.
void ReadRecordBlocks(const std::string& file, i32 block, i32 limit,
                      const std::function<bool(const TVectorRecord* records, i32 n)>& visit);

enum class TBlockEdit : u8 {
    Unchanged,  // go on with the next block
    Changed,    // write this block back in place, then go on
    Stop        // end here; this block is not written
};

// Changes a file in place block by block. False when a read or a write
// failed.
bool RewriteRecordBlocks(const std::string& file, i32 block,
                         const std::function<TBlockEdit(TVectorRecord* records, i32 n)>& edit);

// Rewrites a file in place with only the records keep() accepts and cuts it
// at the end of what was written. A failed read or write leaves the rest of
// the file uncut (and gives false), so no record is lost.
bool CompactRecordBlocks(const std::string& file, i32 block, const std::function<bool(const TVectorRecord&)>& keep);

}  // namespace quor
