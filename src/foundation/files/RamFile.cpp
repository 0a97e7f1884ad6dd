/*
 * Keeps records in memory behind a file-like position and size, using a table of blocks that are
 * allocated when a write first reaches them. Record p lies in block p / 4096 at slot p % 4096.
 * Once an error is set, later reads and writes move nothing and show its message again.
 */
#include "foundation/files/RamFile.h"

#include <cstring>
#include <new>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

// Drops the block pointers without freeing them, so it is meant for a fresh struct; one in use
// goes through RamFileFree.
void RamFileInit(TRamFile& f) {
    f.size = 0;
    f.position = 0;
    for (TVectorRecord*& b : f.blocks) b = nullptr;
    f.error = 0;
}

void RamFileFree(TRamFile& f) {
    for (TVectorRecord*& b : f.blocks) {
        delete[] b;
        b = nullptr;
    }
    f.size = 0;
    f.position = 0;
    f.error = 0;
}

// Seeking past the end raises the size but allocates nothing; reading in a block that was never
// written then gives error -1.
void RamFileSeek(TRamFile& f, i32 n) {
    f.position = n;
    if (n > f.size) f.size = n;
}

void RamFileTruncate(TRamFile& f) {
    // The block of the position stays: at position 5000 keep is 1, and blocks 2 to 511 are freed.
    i32 keep = f.position < 0 ? 0 : f.position / kRamBlockRecords;
    for (i32 k = keep + 1; k < kRamMaxBlocks; ++k) {
        delete[] f.blocks[k];
        f.blocks[k] = nullptr;
    }
    f.size = f.position;
}

void RamFileNewBlock(TRamFile& f, i32 k) {
    if (k < 0 || k >= kRamMaxBlocks) {
        f.error = -3;
        return;
    }
    if (f.blocks[k]) {
        f.error = -1;
        return;
    }
    if (FreePhysMemory() <= kRamBlockBytes) {
        f.error = -2;
        return;
    }
    // The trailing () zeroes the block, so records skipped by a seek read as zeros.
    f.blocks[k] = new (std::nothrow) TVectorRecord[kRamBlockRecords]();
    if (!f.blocks[k]) f.error = -2;
}

void RamFileError(i32 code) {
    switch (code) {
        case -1: ShowError(MessageText(6060, -39)); break;
        case -2: ShowError(MessageText(6061, -39)); break;
        case -3: ShowError(MessageText(6062, -39)); break;
        default: break;
    }
}

void RamFileWrite(TRamFile& f, const TVectorRecord* records, i32 n, i32& written) {
    written = 0;
    if (n > 0 && f.error == 0) {
        if (f.position < 0 || f.position >= kRamMaxRecords) {
            f.error = -3;
        } else {
            i32 k = f.position / kRamBlockRecords;
            if (!f.blocks[k]) RamFileNewBlock(f, k);
            for (i32 i = 0; i < n && f.error == 0; ++i) {
                k = f.position / kRamBlockRecords;
                if (k >= kRamMaxBlocks) {
                    f.error = -3;
                    break;
                }
                if (!f.blocks[k]) {
                    RamFileNewBlock(f, k);
                    if (f.error) break;
                }
                std::memcpy(&f.blocks[k][f.position % kRamBlockRecords], &records[i], sizeof(TVectorRecord));
                ++f.position;
            }
            // Runs after an error in the loop too: the records copied before it stay in the file,
            // although written reports 0.
            if (f.position > f.size) f.size = f.position;
            if (f.error == 0) written = n;
        }
    }
    if (f.error < 0) {
        RamFileError(f.error);
        written = 0;
    }
}

void RamFileRead(TRamFile& f, TVectorRecord* records, i32 n, i32& read) {
    read = 0;
    if (n > 0 && f.position < f.size && f.error == 0) {
        if (f.position < 0 || f.position >= kRamMaxRecords || !f.blocks[f.position / kRamBlockRecords]) {
            f.error = -1;
        } else {
            // The end of the file is no error: read then holds fewer than n.
            while (read < n && f.position < f.size) {
                i32 k = f.position / kRamBlockRecords;
                if (k >= kRamMaxBlocks || !f.blocks[k]) {
                    f.error = -1;
                    break;
                }
                std::memcpy(&records[read], &f.blocks[k][f.position % kRamBlockRecords], sizeof(TVectorRecord));
                ++f.position;
                ++read;
            }
        }
    }
    if (f.error < 0) {
        RamFileError(f.error);
        read = 0;
    }
}

}  // namespace quor
