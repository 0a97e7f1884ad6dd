// An in-memory file of 13-byte vector records with a file-like interface:
// position, size, sequential read and write, truncate. Memory is taken in
// blocks of 4096 records, and only while enough physical memory is free.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kRamBlockRecords = 4096;
constexpr i32 kRamMaxBlocks = 512;
constexpr i32 kRamMaxRecords = kRamBlockRecords * kRamMaxBlocks;  // 2,097,152
constexpr i32 kRamBlockBytes = kRamBlockRecords * i32(sizeof(TVectorRecord));  // 53248

// error: 0 ok, -1 logic error (a block that does not exist), -2 no memory,
// -3 beyond the last block. It is sticky until RamFileInit or RamFileFree.
struct TRamFile {
    i32 size;      // high-water mark in records
    i32 position;  // next record to read or write
    TVectorRecord* blocks[kRamMaxBlocks];
    i16 error;
};

void RamFileInit(TRamFile& f);
void RamFileFree(TRamFile& f);
void RamFileSeek(TRamFile& f, i32 n);
void RamFileTruncate(TRamFile& f);
void RamFileNewBlock(TRamFile& f, i32 k);
void RamFileWrite(TRamFile& f, const TVectorRecord* records, i32 n, i32& written);
void RamFileRead(TRamFile& f, TVectorRecord* records, i32 n, i32& read);
// Shows the text of a negative error code; other codes show nothing.
void RamFileError(i32 code);

}  // namespace quor
