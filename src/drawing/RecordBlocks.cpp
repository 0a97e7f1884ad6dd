#include "drawing/RecordBlocks.h"

#include <algorithm>
#include <vector>

#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

namespace {

constexpr i32 kRecordBytes = i32(sizeof(TVectorRecord));

// Opens an existing file of 13-byte records; false when it is missing or
// does not open.
bool OpenRecords(TFile& f, const std::string& file, u8 mode) {
    if (!FileExistsStr(file)) return false;
    Assign(f, file);
    Reset(f, kRecordBytes, mode);
    return f.IsOpen();
}

bool ReadBlockAt(TFile& f, i32 at, TVectorRecord* records, i32 n) {
    Seek(f, at);
    u16 done = 0;
    BlockRead(f, records, u16(n), done);
    return done == n;
}

bool WriteBlockAt(TFile& f, i32 at, const TVectorRecord* records, i32 n) {
    if (n == 0) return true;
    Seek(f, at);
    u16 done = 0;
    BlockWrite(f, records, u16(n), done);
    return done == n;
}

}  // namespace

void ReadRecordBlocks(const std::string& file, i32 block, i32 limit,
                      const std::function<bool(const TVectorRecord* records, i32 n)>& visit) {
    TFile f;
    if (!OpenRecords(f, file, 0)) return;
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(block));
    for (i32 seen = 0;;) {
        const i32 want = limit > 0 ? std::min(block, limit - seen) : block;
        if (want <= 0) break;
        u16 done = 0;
        BlockRead(f, buffer.data(), u16(want), done);
        seen += done;
        if (done == 0 || !visit(buffer.data(), done) || done < want) break;
    }
    Close(f);
}

bool RewriteRecordBlocks(const std::string& file, i32 block,
                         const std::function<TBlockEdit(TVectorRecord* records, i32 n)>& edit) {
    TFile f;
    // A missing file has nothing to change; one that does not open fails.
    if (!OpenRecords(f, file, 2)) return !FileExistsStr(file);
    const i32 size = FileSize(f);
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(block));
    bool ok = true;
    for (i32 at = 0; at < size && ok;) {
        const i32 n = std::min(block, size - at);
        ok = ReadBlockAt(f, at, buffer.data(), n);
        if (!ok) break;
        const TBlockEdit step = edit(buffer.data(), n);
        if (step == TBlockEdit::Stop) break;
        if (step == TBlockEdit::Changed) ok = WriteBlockAt(f, at, buffer.data(), n);
        at += n;
    }
    Close(f);
    return ok;
}

bool CompactRecordBlocks(const std::string& file, i32 block, const std::function<bool(const TVectorRecord&)>& keep) {
    TFile f;
    if (!OpenRecords(f, file, 2)) return !FileExistsStr(file);
    const i32 size = FileSize(f);
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(block));
    i32 writeAt = 0;
    bool ok = true;
    // Writing never passes reading: the kept records of a block are fewer.
    for (i32 readAt = 0; readAt < size && ok;) {
        const i32 n = std::min(block, size - readAt);
        ok = ReadBlockAt(f, readAt, buffer.data(), n);
        if (!ok) break;
        readAt += n;
        const auto end =
            std::remove_if(buffer.begin(), buffer.begin() + n, [&](const TVectorRecord& r) { return !keep(r); });
        const i32 kept = i32(end - buffer.begin());
        ok = WriteBlockAt(f, writeAt, buffer.data(), kept);
        writeAt += kept;
    }
    if (ok) {
        Seek(f, writeAt);
        Truncate(f);
    }
    Close(f);
    return ok;
}

}  // namespace quor
