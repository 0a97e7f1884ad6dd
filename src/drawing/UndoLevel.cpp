#include "drawing/UndoLevel.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/RamFile.h"

namespace quor {

namespace {

// Blocks of freed levels wait here for the next push, so that a session's
// pushes and undos reuse their memory instead of handing it back to the
// system and faulting it in again (at most 64 MB are kept).
constexpr std::size_t kMaxSpareBlocks = 2048;
std::vector<std::unique_ptr<u8[]>> gSpareBlocks;

std::unique_ptr<u8[]> TakeBlock() {
    if (gSpareBlocks.empty()) return std::make_unique_for_overwrite<u8[]>(kUndoBlockSize);
    std::unique_ptr<u8[]> b = std::move(gSpareBlocks.back());
    gSpareBlocks.pop_back();
    return b;
}

// An operation on a level in error shows the error and moves nothing.
bool Failed(const TUndoLevel& level) {
    if (level.error >= 0) return false;
    RamFileError(level.error);
    return true;
}

}  // namespace

void UndoLevelSeek(TUndoLevel& level, i32 position) {
    level.position = std::max(position, 0);
    if (level.position > level.size) level.size = level.position;
    Failed(level);
}

i32 UndoLevelWrite(TUndoLevel& level, const void* buffer, i32 n) {
    if (Failed(level)) return 0;
    const u8* from = static_cast<const u8*>(buffer);
    i32 done = 0;
    while (done < n) {
        const i32 block = level.position / kUndoBlockSize;
        if (block >= kUndoMaxBlocks) {
            level.error = kUndoNoBlock;
            break;
        }
        if (std::size_t(block) >= level.blocks.size()) level.blocks.resize(std::size_t(block) + 1);
        std::unique_ptr<u8[]>& b = level.blocks[std::size_t(block)];
        const i32 at = level.position % kUndoBlockSize;
        const i32 part = std::min(n - done, kUndoBlockSize - at);
        if (!b) {
            // A new block: what this write does not cover reads as zeros.
            b = TakeBlock();
            std::memset(b.get(), 0, std::size_t(at));
            std::memset(b.get() + at + part, 0, std::size_t(kUndoBlockSize - at - part));
        }
        std::memcpy(b.get() + at, from + done, std::size_t(part));
        done += part;
        level.position += part;
        if (level.position > level.size) level.size = level.position;
    }
    return Failed(level) ? 0 : done;
}

i32 UndoLevelRead(TUndoLevel& level, void* buffer, i32 n) {
    if (Failed(level)) return 0;
    if (level.position >= level.size) return 0;
    u8* to = static_cast<u8*>(buffer);
    n = std::min(n, level.size - level.position);
    i32 done = 0;
    while (done < n) {
        const i32 block = level.position / kUndoBlockSize;
        if (block >= kUndoMaxBlocks) {
            level.error = kUndoReadBeyond;
            break;
        }
        if (std::size_t(block) >= level.blocks.size() || !level.blocks[std::size_t(block)]) {
            level.error = kUndoLogicError;
            break;
        }
        const i32 at = level.position % kUndoBlockSize;
        const i32 part = std::min(n - done, kUndoBlockSize - at);
        std::memcpy(to + done, level.blocks[std::size_t(block)].get() + at, std::size_t(part));
        done += part;
        level.position += part;
    }
    return Failed(level) ? 0 : done;
}

void FreeUndoLevel(TUndoLevel& level) {
    for (std::unique_ptr<u8[]>& b : level.blocks)
        if (b && gSpareBlocks.size() < kMaxSpareBlocks) gSpareBlocks.push_back(std::move(b));
    level.blocks.clear();
    level.blocks.shrink_to_fit();
    level.size = 0;
    level.position = 0;
    level.error = 0;
}

void ReleaseSpareUndoBlocks() {
    gSpareBlocks.clear();
    gSpareBlocks.shrink_to_fit();
}

bool UndoLevelEmpty(const TUndoLevel& level) { return level.size < 1 && level.blocks.empty(); }

void MoveUndoLevel(TUndoLevel& source, TUndoLevel& target) {
    if (&source == &target) return;
    if (!UndoLevelEmpty(target)) {
        source.error = kUndoLogicError;
        target.error = kUndoLogicError;
        RamFileError(kUndoLogicError);
        return;
    }
    target.size = source.size;
    target.position = source.position;
    target.blocks = std::move(source.blocks);
    target.error = source.error;
    source.blocks.clear();
    source.size = 0;
    source.position = 0;
    source.error = 0;
}

}  // namespace quor
