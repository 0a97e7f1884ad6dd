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

#include "foundation/files/FileChannels.h"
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

// A file written beside the target (sys::BesideName) that replaces the
// target in one step once everything was written. Until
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

// ---------------------------------------------------------------------------
// Record buffers, widths, extents and progress for the format readers and
// writers. The names below that forward to a routine of the file layer do
// exactly what it does; where that differs from what a caller of these
// names might expect, the comment says so (docs/file-exchange-services.md).

// Whole-file record buffers of 13-byte records (the same buffer the file
// layer's AllocRecordBuffer and friends use; both sets may be mixed).
// ReserveRecordBuffer: AllocRecordBuffer (count records as the caller set
// them; an allocation that fails leaves the buffer empty).
inline void ReserveRecordBuffer(TRecordBuffer& b) { AllocRecordBuffer(b); }
// ReleaseRecordBuffer: FreeRecordBuffer.
inline void ReleaseRecordBuffer(TRecordBuffer& b) { FreeRecordBuffer(b); }
// LoadRecordFile: LoadVectorFile. The whole file, or an empty buffer after a
// failed or short read and for files beyond 2^31 - 1 records.
inline void LoadRecordFile(std::string_view name, TRecordBuffer& b) { LoadVectorFile(name, b); }
// SaveRecordFile: SaveVectorFile (creates or truncates).
inline void SaveRecordFile(std::string_view name, const TRecordBuffer& b, i32& written) { SaveVectorFile(name, b, written); }
// AppendRecordFile: AppendRecordBuffer (the file must exist).
inline void AppendRecordFile(std::string_view name, const TRecordBuffer& b, i32& written) { AppendRecordBuffer(name, b, written); }
// RecordFileLength: CountVectorRecords (failures in CorrIoState, not
// CamError; a trailing part record is not counted).
inline i32 RecordFileLength(const std::string& name) { return CountVectorRecords(name); }

// The record width a name stands for: 0 for 13-byte records (".TM1" or
// ".TMP" anywhere in the name, upper case compared), 1 for 9-byte records
// (".Q2R" or ".PLI"), 2 for anything else; tested in that order, so
// "X.Q2R.TMP" is 0.
i32 VectorFileClass(std::string_view name);

// Copies a vector file into another, converting the record width by the
// classes of the two names: equal widths copy bytes (CopyFileBlocks),
// 9 to 13 widens, 13 to 9 narrows. Mode bit 0 set rewrites the target,
// clear appends to it (4 and 8 append, 1 and 5 rewrite). CorrIoState is
// cleared first; an unknown width on either side, or two names reaching one
// file, give CorrIoState 1 and leave both files as they were.
void ConvertVectorFile(const std::string& source, const std::string& target, u8 mode);
// 9-byte records to 13-byte records: kind, x and y copied, value 0.
// Rewriting goes through the aside file, so the target changes only when
// the whole source was converted; a missing or unreadable source (1001,
// 1011) and a target that reaches the source (1 in CorrIoState) leave it
// as it was. Appending writes at the target's end (a missing target is
// created). A trailing part record of the source is left out.
void WidenRecordFile(const std::string& source, const std::string& target, bool append);
// 13-byte records to 9-byte records keeping kind, x and y; every kind
// passes. Same failure handling as WidenRecordFile.
void NarrowRecordFile(const std::string& source, const std::string& target, bool append);

// InitBoundingBox: InitExtent2D (the empty extent).
inline void InitBoundingBox(TExtent2D& e) { InitExtent2D(e); }
// InitBoundingBox3D: InitExtent3D (z of both records 0).
inline void InitBoundingBox3D(TExtent3D& e) { InitExtent3D(e); }
// ClearVectorRecord: ClearRecord (all 13 bytes 0).
inline void ClearVectorRecord(TVectorRecord& r) { ClearRecord(r); }
// UnionBoundingBox: UnionExtent. The result's kinds are always 1 and 5.
inline void UnionBoundingBox(const TExtent2D& a, const TExtent2D& b, TExtent2D& out) { UnionExtent(a, b, out); }
// Widens the extent by margin mm on every side.
void InflateBoundingBox(TExtent2D& e, f32 margin);
// The extent of the points (kinds 10, 11, 12) of a 13-byte file, read in
// blocks; leading extent records are not trusted. The empty extent for a
// missing, empty or point-free file (CorrIoState 1001 when it cannot be
// opened, 1011 after a failed read: the points read so far count).
void PointFileExtent(const std::string& name, TExtent2D& out);
// True as soon as a point (kinds 10, 11, 12) of a 13-byte file lies
// outside the box; the border is inside, and a coordinate that is not a
// number is never outside. False for a file without points.
bool VectorFileOutsideBox(const std::string& name, const TExtent2D& box);

// MakeEmptyFile: CreateEmptyFile (checked create, length 0).
inline void MakeEmptyFile(std::string_view name) { CreateEmptyFile(name); }
// FileOrPatternExists: a pending I/O result is cleared (CheckIOResult),
// then FileExistsWild: a name part "*" or an extension ".*" is searched as
// a pattern, every other name (A?.TMP, A*.TMP) is taken literally.
bool FileOrPatternExists(std::string_view name);
// The bare name of a numbered work layer: "WLayer" + the first two
// characters of n in decimal + ".TMP" (7 gives WLayer7.TMP, 123 WLayer12.TMP,
// -1 WLayer-1.TMP).
void WLayerFileName(i16 n, std::string& out);

// Progress over a value range: the caller keeps start and factor.
// BeginProgressRange sets them (a range shorter than 0.001 counts as 1) and
// starts the bar for 100 positions; ShowProgressValue shows the percentage
// of value, rounded half to even and at most 100 (no lower bound).
void BeginProgressRange(f32& start, f32& factor, f32 startValue, f32 endValue);
void ShowProgressValue(f32 value, f32 start, f32 factor);
// The position ShowProgressValue shows; a value that is not a number
// shows 0.
i32 ProgressRangePercent(f32 value, f32 start, f32 factor);

}  // namespace quor
