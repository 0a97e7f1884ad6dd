// File helpers of the toolpath kernel on top of the guarded wrappers and the
// file channels: whole files and file heads as records, and record positions
// and direct block writes on open channels of 13-byte records.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Up to max 13-byte records from the start of a file; the number read. A
// missing file reads as 0 records without an error.
int ReadFirstRecords(const std::string& name, TVectorRecord* recs, int max);
// A whole vector file; empty when it is missing or cannot be read.
std::vector<TVectorRecord> ReadWholeFile(const std::string& name);
// A whole file as bytes; empty when it is missing or cannot be read. With
// a progress block, read in blocks of that many bytes with the progress
// shown over the file's size (short when a block comes out short).
std::vector<u8> ReadWholeBytes(const std::string& name, i32 progressBlock = 0);

// The record position of an open channel (disk: checked, 1010 and 0 on
// failure; a channel that is not open: 0).
i32 ChannelFilePos(i32 channel);
void ChannelSeek(i32 channel, i32 record);
// Writes n records from recs at the channel's position, not through the
// shared buffer; the number written. A write that does not arrive whole
// leaves 1011 in CamError (disk: through the checked wrapper).
i32 ChannelBlockWrite(i32 channel, const TVectorRecord* recs, i32 n);

}  // namespace quor
