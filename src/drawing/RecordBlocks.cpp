#include "drawing/RecordBlocks.h"

#include <algorithm>
#include <vector>

#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

namespace {

constexpr i32 kRecordBlocksRecordBytes = i32(sizeof(TVectorRecord));
// Records moved per step when a range is removed.
constexpr i32 kMoveBlock = 5000;

// Opens an existing file of 13-byte records; false when it is missing or
// does not open.
bool OpenRecords(TFile& f, const std::string& file, u8 mode) {
    if (!FileExistsStr(file)) return false;
    Assign(f, file);
    Reset(f, kRecordBlocksRecordBytes, mode);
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
    // No larger than the file: a small layer's rewrite does not clear a
    // block of thousands of records.
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(std::max(0, std::min(block, size))));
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
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(std::max(0, std::min(block, size))));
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

bool RemoveRecordRange(const std::string& file, i32 first, i32 count) {
    if (count <= 0) return true;
    TFile f;
    if (!OpenRecords(f, file, 2)) return !FileExistsStr(file);
    const i32 size = FileSize(f);
    if (first < 0 || first >= size) {
        Close(f);
        return true;
    }
    count = std::min(count, size - first);
    std::vector<TVectorRecord> buffer(static_cast<std::size_t>(kMoveBlock));
    bool ok = true;
    i32 writeAt = first;
    for (i32 readAt = first + count; readAt < size && ok;) {
        const i32 n = std::min(kMoveBlock, size - readAt);
        ok = ReadBlockAt(f, readAt, buffer.data(), n) && WriteBlockAt(f, writeAt, buffer.data(), n);
        readAt += n;
        writeAt += n;
    }
    if (ok) {
        Seek(f, writeAt);
        Truncate(f);
    }
    Close(f);
    return ok;
}

bool TRecordReader::Open(const std::string& file, i32 first, i32 block) {
    Close();
    failed_ = false;
    at_ = held_ = 0;
    if (!OpenRecords(f_, file, 0)) return false;
    size_ = FileSize(f_);
    readPos_ = index_ = std::clamp(first, 0, size_);
    // Never more than the records left to read.
    buffer_.resize(static_cast<std::size_t>(std::max(std::min(block, size_ - readPos_), 1)));
    return true;
}

bool TRecordReader::Next(TVectorRecord& r) {
    if (at_ == held_) {
        if (failed_ || !f_.IsOpen() || readPos_ >= size_) return false;
        const i32 want = std::min(i32(buffer_.size()), size_ - readPos_);
        Seek(f_, readPos_);
        u16 done = 0;
        BlockRead(f_, buffer_.data(), u16(want), done);
        if (done < want) failed_ = true;
        readPos_ += done;
        held_ = done;
        at_ = 0;
        if (held_ == 0) return false;
    }
    r = buffer_[std::size_t(at_++)];
    ++index_;
    return true;
}

void TRecordReader::Close() {
    if (f_.IsOpen()) quor::Close(f_);
}

bool TRecordWriter::Open(const std::string& file, bool append, i32 chunk) {
    Close();
    failed_ = false;
    written_ = 0;
    chunk_ = std::max(chunk, 1);
    buffer_.clear();
    buffer_.reserve(static_cast<std::size_t>(std::min(chunk_, 5000)));
    Assign(f_, file);
    if (append && FileExistsStr(file)) {
        Reset(f_, kRecordBlocksRecordBytes, 2);
        if (f_.IsOpen()) Seek(f_, FileSize(f_));
    } else {
        Rewrite(f_, kRecordBlocksRecordBytes);
    }
    return f_.IsOpen();
}

bool TRecordWriter::Put(const TVectorRecord& r) {
    if (failed_) return false;
    buffer_.push_back(r);
    if (i32(buffer_.size()) >= chunk_) return Flush();
    return true;
}

bool TRecordWriter::Flush() {
    if (buffer_.empty() || failed_) return !failed_;
    const i32 n = i32(buffer_.size());
    if (onChunk) onChunk(buffer_.data(), n);
    i32 done = 0;
    if (f_.IsOpen()) BlockWrL(f_, buffer_.data(), n, done);
    written_ += done;
    if (done < n) failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool TRecordWriter::Close() {
    if (!f_.IsOpen()) return !failed_;
    Flush();
    quor::Close(f_);
    return !failed_;
}

void CutRecordsAt(const std::string& file, i32 count) {
    TFile f;
    if (!OpenRecords(f, file, 2)) return;
    if (FileSize(f) > count) {
        Seek(f, std::max(count, 0));
        Truncate(f);
    }
    Close(f);
}

}  // namespace quor
