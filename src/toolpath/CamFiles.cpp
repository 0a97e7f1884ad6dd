#include "toolpath/CamFiles.h"

#include <algorithm>
#include <cstring>

#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// Opens an existing file read-only with a record size; false when missing.
bool OpenForReading(TFile& f, const std::string& name, i32 recordSize) {
    if (!sys::FileExists(name)) return false;
    const i32 before = CamError;
    CamError = 0;
    Assign(f, name);
    if (CamError == 0) Reset(f, recordSize, 0);
    const bool ok = CamError == 0;
    if (ok) CamError = before;
    return ok;
}

bool IsOpenDisk(i32 c) { return c >= 1 && c <= kDiskChannels && ChannelModes[c] != 0; }

TRamFile* OpenRam(i32 c) { return c >= kFirstRamChannel && c <= kLastRamChannel ? RamChannels[c].file : nullptr; }

}  // namespace

i32 ChannelFilePos(i32 channel) {
    if (IsOpenDisk(channel)) return FilePos(FileChannels[channel]);
    if (TRamFile* r = OpenRam(channel)) return r->position;
    return 0;
}

void ChannelSeek(i32 channel, i32 record) { SeekChannel(channel, record); }

i32 ChannelBlockWrite(i32 channel, const TVectorRecord* recs, i32 n) {
    if (n <= 0) return 0;
    i32 done = 0;
    if (IsOpenDisk(channel)) {
        BlockWrL(FileChannels[channel], recs, n, done);
    } else if (TRamFile* r = OpenRam(channel)) {
        RamFileWrite(*r, recs, n, done);
    }
    // A failed disk write has its code from the checked wrapper already.
    if (done != n && CamError == 0) CamError = kErrBlock;
    return done;
}

int ReadFirstRecords(const std::string& name, TVectorRecord* recs, int max) {
    TFile f;
    if (max <= 0 || !OpenForReading(f, name, 13)) return 0;
    i32 done = 0;
    const i32 size = FileSize(f);
    const i32 want = size < max ? size : max;
    if (want > 0) BlockRdL(f, recs, want, done);
    Close(f);
    return done;
}

std::vector<u8> ReadWholeBytes(const std::string& name, i32 progressBlock) {
    TFile f;
    if (!OpenForReading(f, name, 1)) return {};
    std::vector<u8> bytes(std::size_t(FileSize(f)));
    const i32 size = i32(bytes.size());
    const i32 block = progressBlock > 0 ? progressBlock : size;
    if (progressBlock > 0) KernelProgressBeginPart(size);
    i32 at = 0;
    while (at < size) {
        i32 done = 0;
        BlockRdL(f, bytes.data() + at, std::min(block, size - at), done);
        if (done <= 0) break;
        at += done;
        if (progressBlock > 0) KernelProgressShow(at);
    }
    Close(f);
    bytes.resize(std::size_t(at));
    return bytes;
}

std::vector<TVectorRecord> ReadWholeFile(const std::string& name) {
    TFile f;
    if (!OpenForReading(f, name, 13)) return {};
    std::vector<TVectorRecord> recs(std::size_t(FileSize(f)));
    i32 done = 0;
    if (!recs.empty()) BlockRdL(f, recs.data(), i32(recs.size()), done);
    Close(f);
    // A short read leaves nothing rather than part of the file.
    if (std::size_t(done) != recs.size()) recs.clear();
    return recs;
}

}  // namespace quor
