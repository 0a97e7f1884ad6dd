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
    for (i32 at = 0; at < size;) {
        const i32 want = std::min(block, size - at);
        Seek(f, at);
        u16 done = 0;
        BlockRead(f, buffer.data(), u16(want), done);
        if (done < want) {
            ok = false;
            break;
        }
        const TBlockEdit step = edit(buffer.data(), done);
        if (step == TBlockEdit::Stop) break;
        if (step == TBlockEdit::Changed) {
            Seek(f, at);
            u16 written = 0;
            BlockWrite(f, buffer.data(), done, written);
            if (written < done) {
                ok = false;
                break;
            }
        }
        at += done;
    }
    Close(f);
    return ok;
}

bool CompactRecordBlocks(const std::string& file, i32 block, const std::function<bool(const TVectorRecord&)>& keep) {
    TFile f;
    // A missing file has nothing to change; one that does not open fails.
    if (!OpenRecords(f, file, 2)) return !FileExistsStr(file);
    const i32 size = FileSize(f);
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(block));
    i32 readAt = 0, writeAt = 0;
    bool ok = true;
    while (readAt < size) {
        const i32 want = std::min(block, size - readAt);
        Seek(f, readAt);
        u16 done = 0;
        BlockRead(f, buffer.data(), u16(want), done);
        if (done < want) {
            ok = false;
            break;
        }
        readAt += done;
        const auto end =
            std::remove_if(buffer.begin(), buffer.begin() + done, [&](const TVectorRecord& r) { return !keep(r); });
        const u16 kept = u16(end - buffer.begin());
        Seek(f, writeAt);
        u16 written = 0;
        BlockWrite(f, buffer.data(), kept, written);
        writeAt += written;
        if (written < kept) {
            ok = false;
            break;
        }
    }
    if (ok) {
        Seek(f, writeAt);
        Truncate(f);
    }
    Close(f);
    return ok;
}

}  // namespace quor
