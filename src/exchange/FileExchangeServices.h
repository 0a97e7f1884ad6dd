// File services of the file exchange that other subsystems call on work
// files: byte copies of whole files, the test whether two names reach one
// file, sizes and erasing by name, whole-file reads, and writing a file
// through a second name so that a failed write never leaves it empty or cut
// short; beside them the union of two extents. Failures are reported through
// CorrIoState (the guarded work-file family); CamError is not touched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CorrFiles.h"

namespace quor {

// Copies a file byte for byte in blocks of 65535 bytes: with append clear the
// destination is rewritten, with it set the bytes are appended (a missing
// destination is created). A source that cannot be opened leaves the
// destination untouched; copying a file onto itself changes nothing.
void CopyFileBlocks(const std::string& source, const std::string& dest, bool append);

// True when both names reach the same file (case and folder spelling aside),
// whether or not it exists yet.
bool SameFileName(std::string_view a, std::string_view b);

// Removes a work file without changing CorrIoState: clearing up after a
// failure must not hide it.
void EraseQuietly(WorkFile& f);

// CorrIoState of a failed rename (the guarded family has no code of its own).
constexpr i16 kIoRenameFailed = 1006;

// The size of a file in bytes; 0 when it is missing. Sizes past the 32-bit
// range give its largest value.
i32 FileSizeByName(std::string_view name);

// Erases a file when it exists; the I/O result of the erase (0 when there
// was nothing to erase). CorrIoState is not touched.
i32 DeleteFileIfExists(std::string_view name);

// The file's size in 13-byte records, opened read-only and closed again;
// 0 with CorrIoState 1001 (open) or 1011 (size) when it cannot be taken.
// Clears CorrIoState first.
i32 CountVectorRecords(const std::string& name);

// The smallest extent covering both (an empty extent adds nothing).
void UnionExtent(const TExtent2D& a, const TExtent2D& b, TExtent2D& out);

// Reads a whole file of fixed-size records, opened read-only, block by
// block to its end (a trailing part record is left out). False with
// CorrIoState 1001, 1011 or 1004 and no bytes when it cannot be read whole.
bool ReadWholeFile(const std::string& name, i32 recordSize, std::vector<u8>& bytes);
// The same for a vector file, as records.
bool ReadWholeFile(const std::string& name, std::vector<TVectorRecord>& recs);

// Writes count records to the target, replacing it or (append) after its
// present contents, through the aside file: the target changes only when
// everything was written. Appending needs an existing target (else 1001).
// False with CorrIoState set when the target was left as it was.
bool WriteRecordsAside(const std::string& target, i32 recordSize, const void* records, i64 count, bool append);

// A file written under a second name beside it (the name with "$" added)
// that replaces the target in one step once everything was written. Until
// Commit the target keeps its contents; a failure on the way is kept in
// CorrIoState, and Commit then removes the aside file instead.
class AsideFile {
public:
    AsideFile(std::string target, i32 recordSize);
    ~AsideFile();
    AsideFile(const AsideFile&) = delete;
    AsideFile& operator=(const AsideFile&) = delete;

    // Creates the aside file; false (CorrIoState 1008) on failure.
    bool Open();
    // Writes count records; a short write marks the file failed.
    void Write(const void* records, i32 count);
    bool Failed() const { return failed_; }
    const std::string& Target() const { return target_; }
    // Closes and replaces the target; true when the target now holds what
    // was written. After a failure the aside file is removed.
    bool Commit();

private:
    void Discard();
    std::string target_;
    WorkFile file_;
    bool failed_ = false;
    bool open_ = false;
};

}  // namespace quor
