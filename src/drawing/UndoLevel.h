// One level of the undo store: a byte stream in memory made of 32 KB blocks
// that are allocated as far as data are written, at most 8000 of them
// (262,144,000 bytes). Bytes a level never wrote below its size read as 0. A level has a stored size (the high-water mark of
// all writes), a position, and an error that stays set until it is freed.
#pragma once

#include <memory>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kUndoBlockSize = 32768;
constexpr i32 kUndoMaxBlocks = 8000;
constexpr i64 kUndoMaxBytes = i64(kUndoBlockSize) * kUndoMaxBlocks;  // 262,144,000

// Level errors; they use the RamFile error texts.
constexpr i16 kUndoLogicError = -1;  // a missing block while reading, a move onto a non-empty level
constexpr i16 kUndoNoBlock = -2;     // a write beyond the last block
constexpr i16 kUndoReadBeyond = -3;  // a read position at or beyond the last block

struct TUndoLevel {
    i32 size = 0;      // stored size; 0 is an empty level
    i32 position = 0;  // read and write position in bytes
    std::vector<std::unique_ptr<u8[]>> blocks;  // null where nothing was written
    i16 error = 0;
};

// Moves the position; the stored size grows to it when it is larger.
void UndoLevelSeek(TUndoLevel& level, i32 position);
// The count written; stops at the last block with error -2.
i32 UndoLevelWrite(TUndoLevel& level, const void* buffer, i32 n);
// The count read, at most up to the stored size.
i32 UndoLevelRead(TUndoLevel& level, void* buffer, i32 n);
// Frees every block; size, position and error become 0. The blocks are
// kept for the next writes (up to 64 MB) until ReleaseSpareUndoBlocks.
void FreeUndoLevel(TUndoLevel& level);
void ReleaseSpareUndoBlocks();
// Moves a level onto an empty one and leaves the source empty; onto a level
// that is not empty both get error -1.
void MoveUndoLevel(TUndoLevel& source, TUndoLevel& target);
bool UndoLevelEmpty(const TUndoLevel& level);

}  // namespace quor
