/*
 * Computes extents of vector records, moves records between files and memory buffers, and tests
 * records for unusable coordinates. VectorFileExtent and WriteFileExtent work through channels and
 * the shared buffers VectorBuf13 and VectorBuf9, while the load and save functions open files of
 * their own and use a TRecordBuffer. Such a buffer owns its records when AllocRecordBuffer made
 * them, but only borrows them when RecordBufferOver did; a borrowed one must not reach a function
 * that allocates or frees, since that would delete the vector's memory.
 */
#include "foundation/files/VectorRecords.h"

#include <cmath>
#include <cstring>
#include <string>
#include <new>
#include <vector>

#include "foundation/base/ColorConversion.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

void ClearRecord(TVectorRecord& r) { std::memset(&r, 0, sizeof r); }

// The value fields start at 0, not at the empty markers: widened with heights 5 and 9, this extent
// would read 0 to 9. Callers that need the true height range reset them first, as
// RecordBufferExtent does.
void InitExtent3D(TExtent3D& e) {
    e.min = MakeRecord(1, kEmptyExtentMin, kEmptyExtentMin, 0.0f);
    e.max = MakeRecord(5, kEmptyExtentMax, kEmptyExtentMax, 0.0f);
}

void RecordBufferExtent(const TRecordBuffer& b, TExtent3D& extent) {
    InitExtent3D(extent);
    if (b.count <= 0 || b.records == nullptr) return;
    extent.min.value = kEmptyExtentMin;
    extent.max.value = kEmptyExtentMax;
    for (i32 k = 0; k < b.count; ++k) {
        const TVectorRecord& r = b.records[k];
        WidenExtent3D(extent, r.x, r.y, r.value);
    }
}

void WidenExtent3D(TExtent3D& extent, f32 x, f32 y, f32 z) {
    // The extent's fields are packed: compared as values.
    if (x < extent.min.x) extent.min.x = x;
    if (y < extent.min.y) extent.min.y = y;
    if (z < extent.min.value) extent.min.value = z;
    if (x > extent.max.x) extent.max.x = x;
    if (y > extent.max.y) extent.max.y = y;
    if (z > extent.max.value) extent.max.value = z;
}

void InitExtent2D(TExtent2D& e) {
    e.min.kind = 1;
    e.min.x = kEmptyExtentMin;
    e.min.y = kEmptyExtentMin;
    e.max.kind = 5;
    e.max.x = kEmptyExtentMax;
    e.max.y = kEmptyExtentMax;
}

void WidenPointRecord(TVectorRecord& record13, const TQ2RRecord& record9) {
    record13.kind = record9.kind;
    record13.x = record9.x;
    record13.y = record9.y;
    record13.value = 0.0f;
}

namespace {

// Without withZ the heights of the extent stay untouched, as the records of mode 3 carry none.
void VectorRecordsGrow(TExtent3D& e, f32 x, f32 y, f32 z, bool withZ) {
    if (x < e.min.x) e.min.x = x;
    if (y < e.min.y) e.min.y = y;
    if (x > e.max.x) e.max.x = x;
    if (y > e.max.y) e.max.y = y;
    if (withZ) {
        if (z < e.min.value) e.min.value = z;
        if (z > e.max.value) e.max.value = z;
    }
}

}  // namespace

// Prefers the extent stored in the first two records and scans the whole file only when that one
// is unusable. A file of another mode, or one that does not open, gives the initial extent; one
// with fewer than two records gives zeros.
void VectorFileExtent(std::string_view fileName, TExtent3D& extent) {
    InitExtent3D(extent);
    TChannelMode mode = FileModeOfName(fileName);
    if (mode != 1 && mode != 3) return;
    const bool wide = mode == 1;
    i32 ch = 0;
    OpenChannel(fileName, mode, ch, 0);
    if (ch == 0) return;
    i32 count = 0;
    ReadChannel(ch, 2, count);
    if (count == 2) {
        if (wide && VectorBuf13 && VectorBuf13[0].kind == 1) {
            extent.min = VectorBuf13[0];
            extent.max = VectorBuf13[1];
        } else if (!wide && VectorBuf9 && VectorBuf9[0].kind == 1) {
            WidenPointRecord(extent.min, VectorBuf9[0]);
            WidenPointRecord(extent.max, VectorBuf9[1]);
        }
        // The stored extent must span more than 0.1 both ways. The negated form also sends a NaN
        // to the scan, since its comparisons are false.
        if (!(extent.max.x - extent.min.x > 0.1f && extent.max.y - extent.min.y > 0.1f)) {
            SeekChannel(ch, 0);
            InitExtent3D(extent);
            if (wide) {
                // Starts the height range reversed, so that heights 5 and 9 give 5 to 9 rather
                // than 0 to 9.
                extent.min.value = 10000.0f;
                extent.max.value = -10000.0f;
            }
            do {
                count = 0;
                // A block that is not full marks the end; a file of exactly a whole number of
                // blocks takes one more, empty read.
                ReadChannel(ch, kChannelBlock, count);
                for (i32 i = 0; i < count; ++i) {
                    if (wide) {
                        const TVectorRecord& r = VectorBuf13[i];
                        // The seek brought the two leading records back, but their kinds 1 and 5
                        // are not among those counted, so a bad stored extent cannot spoil the
                        // scan.
                        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 18) VectorRecordsGrow(extent, r.x, r.y, r.value, true);
                    } else {
                        const TQ2RRecord& r = VectorBuf9[i];
                        if (r.kind == 10 || r.kind == 11 || r.kind == 18)
                            VectorRecordsGrow(extent, r.x, r.y, 0.0f, false);
                    }
                }
            } while (count == kChannelBlock);
        }
    } else {
        std::memset(&extent, 0, sizeof extent);
    }
    extent.min.kind = 1;
    extent.max.kind = 5;
    CloseChannel(ch);
}

// Overwrites the first two entries of the shared buffer and the first two records of the file, so
// records still waiting in that buffer must be written before the call. Mode 3 drops the heights.
void WriteFileExtent(const TExtent3D& extent, u8 mode, i32 channel) {
    if (mode == 1 && VectorBuf13) {
        VectorBuf13[0] = extent.min;
        VectorBuf13[1] = extent.max;
    } else if (mode == 3 && VectorBuf9) {
        VectorBuf9[0] = TQ2RRecord{extent.min.kind, extent.min.x, extent.min.y};
        VectorBuf9[1] = TQ2RRecord{extent.max.kind, extent.max.x, extent.max.y};
    } else {
        return;
    }
    SeekChannel(channel, 0);
    i32 count = 0;
    WriteChannel(channel, 2, count);
}

// Takes the wanted size from b.count and frees the old records first. When memory runs out the
// count becomes 0, so callers can test it.
void AllocRecordBuffer(TRecordBuffer& b) {
    delete[] b.records;
    b.records = nullptr;
    b.capacity = 0;
    if (b.count <= 0) {
        b.count = 0;
        return;
    }
    b.records = new (std::nothrow) TVectorRecord[std::size_t(b.count)]();
    if (!b.records) {
        b.count = 0;
        return;
    }
    b.capacity = b.count;
}

// The view is valid only while the vector lives and does not reallocate.
TRecordBuffer RecordBufferOver(std::vector<TVectorRecord>& records) {
    TRecordBuffer b;
    b.records = records.empty() ? nullptr : records.data();
    b.count = i32(records.size());
    b.capacity = b.count;
    return b;
}

// The cast only lets one buffer type serve both cases; records reached through this view must not
// be changed.
TRecordBuffer RecordBufferOver(const std::vector<TVectorRecord>& records) {
    return RecordBufferOver(const_cast<std::vector<TVectorRecord>&>(records));
}

void AllocRecordBufferN(TRecordBuffer& b, i32 n) {
    b.count = n;
    AllocRecordBuffer(b);
}

void FreeRecordBuffer(TRecordBuffer& b) {
    delete[] b.records;
    b.records = nullptr;
    b.count = 0;
    b.capacity = 0;
}

void LoadVectorFile(std::string_view fileName, TRecordBuffer& b) {
    FreeRecordBuffer(b);
    TFile f;
    Assign(f, fileName);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return;
    // The size saturates at the largest count: a file of that many records
    // or more cannot be held (the count is 32-bit) and is refused before
    // anything is allocated.
    const i32 n = FileSize(f);
    if (n < 0x7FFFFFFF) AllocRecordBufferN(b, n);
    // Read in blocks, so that no single read has to move gigabytes.
    constexpr i32 kLoadBlock = 1 << 20;
    i32 at = 0;
    while (at < b.count) {
        // 2,500,000 records are read as 1,048,576, 1,048,576 and 402,848.
        const i32 want = b.count - at < kLoadBlock ? b.count - at : kLoadBlock;
        i32 done = 0;
        BlockRdL(f, b.records + at, want, done);
        // All or nothing: a short read empties the buffer, so a caller never sees a partly filled
        // one.
        if (done < want) {
            FreeRecordBuffer(b);
            break;
        }
        at += done;
    }
    Close(f);
}

void LoadVectorRange(std::string_view fileName, i32 first, i32 n, TRecordBuffer& b, i32& recordsRead) {
    recordsRead = 0;
    AllocRecordBufferN(b, n);
    TFile f;
    Assign(f, fileName);
    Reset(f, 13, 0);
    if (!f.IsOpen()) {
        FreeRecordBuffer(b);
        return;
    }
    Seek(f, first);
    BlockRdL(f, b.records, b.count, recordsRead);
    // The buffer is freed on a short read, but recordsRead still tells how many records came.
    if (recordsRead < b.count) FreeRecordBuffer(b);
    Close(f);
}

void SaveVectorFile(std::string_view fileName, const TRecordBuffer& b, i32& written) {
    written = 0;
    TFile f;
    Assign(f, fileName);
    // Rewrite empties the file even when the buffer holds nothing; callers compare written with
    // b.count to notice a short write.
    Rewrite(f, 13);
    if (!f.IsOpen()) return;
    if (b.count > 0 && b.records) BlockWrL(f, b.records, b.count, written);
    Close(f);
}

void AppendRecordBuffer(std::string_view fileName, const TRecordBuffer& b, i32& written) {
    written = 0;
    TFile f;
    Assign(f, fileName);
    Reset(f, 13, 2);
    if (!f.IsOpen()) return;
    Seek(f, FileSize(f));
    if (b.count > 0 && b.records) BlockWrL(f, b.records, b.count, written);
    Truncate(f);
    Close(f);
}

void WriteRecordBufferAt(std::string_view fileName, i32 first, const TRecordBuffer& b, i32& written) {
    written = 0;
    TFile f;
    Assign(f, fileName);
    Reset(f, 13, 2);
    if (!f.IsOpen()) return;
    // Overwrites records in place from first on; unlike AppendRecordBuffer it does not truncate,
    // so what lies behind them stays.
    Seek(f, first);
    if (b.count > 0 && b.records) BlockWrL(f, b.records, b.count, written);
    Close(f);
}

i16 RecordColor(const TVectorRecord& r) { return r.kind == 151 ? RgbToDosColor(RecordInt(r)) : 0; }

namespace {

// A NaN compares false with the limit and would pass, hence the separate finite test.
bool OutsideNumberBroken(f32 v) { return !std::isfinite(v) || std::fabs(v) >= kOutsideCoordinateLimit; }

}  // namespace

bool OutsideRecordBroken(const TVectorRecord& r) {
    // Kind 157 is judged by its value alone; the negated range test makes a NaN count as broken.
    if (r.kind == 157) return !(r.value >= 0.0f && r.value <= kOutsideToolNumberMax);
    if (!RecordHoldsPoint(r) && r.kind != 13) return false;
    if (OutsideNumberBroken(r.x) || OutsideNumberBroken(r.y)) return true;
    // The value is tested as a coordinate only for kinds 10 to 13; for other kinds only x and y
    // decide.
    return r.kind >= 10 && r.kind <= 13 && OutsideNumberBroken(r.value);
}

bool OutsideRecordBroken(const TQ2RRecord& r) {
    // The added height of 0 lets both record sizes share one rule.
    return OutsideRecordBroken(TVectorRecord{r.kind, r.x, r.y, 0.0f});
}

void TOutsideRecordFilter::Log(std::string_view fileName) const {
    if (dropped <= 0) return;
    LogTimestamped(std::to_string(dropped) + " records with invalid or far coordinates dropped: " +
                   std::string(fileName));
}

}  // namespace quor
