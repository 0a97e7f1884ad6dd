// File helpers of the toolpath kernel on top of the guarded wrappers: whole
// files and file heads as records, and record positions of open channels.
#pragma once

#include <string>
#include <vector>

#include "foundation/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Up to max 13-byte records from the start of a file; the number read. A
// missing file reads as 0 records without an error.
int ReadFirstRecords(const std::string& name, TVectorRecord* recs, int max);
// A whole vector file; empty when it is missing or cannot be read.
std::vector<TVectorRecord> ReadWholeFile(const std::string& name);
// A whole file as bytes; empty when it is missing or cannot be read.
std::vector<u8> ReadWholeBytes(const std::string& name);

// The record position of an open channel (checked: 1010 and 0 on failure).
i32 ChannelFilePos(u16 channel);
void ChannelSeek(u16 channel, i32 record);
// Writes n records at the channel's position; the number written (checked:
// 1011 and 0 on failure).
i32 ChannelBlockWrite(u16 channel, const TVectorRecord* recs, i32 n);

}  // namespace quor
