// Reading and rewriting a vector file of 13-byte records block by block,
// through a buffer of each call's own (never the shared channel buffers, so
// a caller that holds a channel keeps its buffer). A missing file holds no
// records and gives no error; failed reads and writes are those of the
// guarded file operations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// Visits the records in blocks; visit returns false to stop. limit > 0
// reads at most that many records.
void ReadRecordBlocks(const std::string& file, i32 block, i32 limit,
                      const std::function<bool(const TVectorRecord* records, i32 n)>& visit);

enum class TBlockEdit : u8 {
    Unchanged,  // go on with the next block
    Changed,    // write this block back in place, then go on
    Stop        // end here; this block is not written
};

// Changes a file in place block by block. False when a read or a write
// failed.
bool RewriteRecordBlocks(const std::string& file, i32 block,
                         const std::function<TBlockEdit(TVectorRecord* records, i32 n)>& edit);

// Rewrites a file in place with only the records keep() accepts and cuts it
// at the end of what was written. A failed read or write leaves the rest of
// the file uncut (and gives false), so no record is lost.
bool CompactRecordBlocks(const std::string& file, i32 block, const std::function<bool(const TVectorRecord&)>& keep);

// Removes count records from first on: the rest of the file moves down
// block by block and the file is cut. A failed read or write leaves the
// file uncut (and gives false).
bool RemoveRecordRange(const std::string& file, i32 first, i32 count);

// Cuts a file of 13-byte records after its first count records (nothing
// when it is not longer).
void CutRecordsAt(const std::string& file, i32 count);

// Reads a file record by record from a given record on, in blocks.
class TRecordReader {
public:
    TRecordReader() = default;
    TRecordReader(const TRecordReader&) = delete;
    TRecordReader& operator=(const TRecordReader&) = delete;
    ~TRecordReader() { Close(); }
    // False when the file is missing or does not open.
    bool Open(const std::string& file, i32 first = 0, i32 block = 5000);
    // The next record; false at the end and after a failed read.
    bool Next(TVectorRecord& r);
    // A read delivered fewer records than the file holds.
    bool Failed() const { return failed_; }
    // Index of the record Next gives next.
    i32 Index() const { return index_; }
    i32 Size() const { return size_; }
    void Close();

private:
    TFile f_;
    std::vector<TVectorRecord> buffer_;
    i32 at_ = 0, held_ = 0;  // position in the buffer, records in it
    i32 readPos_ = 0, index_ = 0, size_ = 0;
    bool failed_ = false;
};

// Writes records to a new file or to the end of one, in chunks.
class TRecordWriter {
public:
    TRecordWriter() = default;
    TRecordWriter(const TRecordWriter&) = delete;
    TRecordWriter& operator=(const TRecordWriter&) = delete;
    ~TRecordWriter() { Close(); }
    // append: at the end of the file (created when missing); else the file
    // is created empty. False when it does not open.
    bool Open(const std::string& file, bool append, i32 chunk = 5000);
    // False once a write came back short (the record is dropped then).
    bool Put(const TVectorRecord& r);
    bool Flush();
    // Flushes and closes; false when any write failed.
    bool Close();
    bool Failed() const { return failed_; }
    // Records written to the file so far.
    i32 Written() const { return written_; }
    // Called with every chunk before it is written.
    std::function<void(const TVectorRecord* records, i32 n)> onChunk;

private:
    TFile f_;
    std::vector<TVectorRecord> buffer_;
    i32 chunk_ = 0, written_ = 0;
    bool failed_ = false;
};

}  // namespace quor
