// The 13-byte vector record every work file of the system is made of, its
// 9-byte contour form, extents and the in-memory record buffer.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

using TVectorRecordKind = u8;

#pragma pack(push, 1)
struct TVectorRecord {
    u8 kind;
    f32 x;
    f32 y;
    f32 value;  // z, colour, count or raw bytes by kind
};

// The 9-byte contour record: kind, x, y.
struct TQ2RRecord {
    u8 kind;
    f32 x;
    f32 y;
};

struct TExtent3D {
    TVectorRecord min;  // kind 1
    TVectorRecord max;  // kind 5
};

struct TExtent2D {
    TQ2RRecord min;  // kind 1
    TQ2RRecord max;  // kind 5
};
#pragma pack(pop)

static_assert(sizeof(TVectorRecord) == 13);
static_assert(offsetof(TVectorRecord, x) == 1);
static_assert(offsetof(TVectorRecord, y) == 5);
static_assert(offsetof(TVectorRecord, value) == 9);
static_assert(std::is_trivially_copyable_v<TVectorRecord>);
static_assert(sizeof(TQ2RRecord) == 9);
static_assert(sizeof(TExtent3D) == 26);
static_assert(sizeof(TExtent2D) == 18);

// The value field read as a 32-bit integer (path header counts, numbers).
inline i32 RecordInt(const TVectorRecord& r) {
    i32 v;
    std::memcpy(&v, &r.value, 4);
    return v;
}
inline void SetRecordInt(TVectorRecord& r, i32 v) { std::memcpy(&r.value, &v, 4); }
// The DOS colour of a colour record (kind 151); 0 for any other record.
i16 RecordColor(const TVectorRecord& r);

// The name piece of a kind-152/153 tool header record: a short string of
// capacity 11 in bytes 1-12, of which the first 10 characters count.
inline std::string_view RecordNamePiece(const TVectorRecord& r) {
    const char* bytes = reinterpret_cast<const char*>(&r) + 1;
    std::size_t len = u8(bytes[0]);
    if (len > 10) len = 10;
    return std::string_view(bytes + 1, len);
}

// Whether x and y of the record are a position (kinds 0, 10-12, 14-19 and
// 27). Moves, scales, rotations and mirrors change only these; path headers
// (150-157), layer switches (128), arc records (13) and extents carry other
// numbers in x and y and are copied unchanged.
inline bool RecordHoldsPoint(const TVectorRecord& r) {
    const u8 k = r.kind;
    return k == 0 || (k >= 10 && k <= 12) || (k >= 14 && k <= 19) || k == 27;
}

inline TVectorRecord MakeRecord(u8 kind, f32 x, f32 y, f32 value = 0.0f) {
    TVectorRecord r;
    r.kind = kind;
    r.x = x;
    r.y = y;
    r.value = value;
    return r;
}

// Vector records read or written per block of a vector file.
constexpr i32 kRecordBlock = 5000;

// The empty extent: minimum (100000, 100000), maximum (-100000, -100000).
constexpr f32 kEmptyExtentMin = 100000.0f;
constexpr f32 kEmptyExtentMax = -100000.0f;

// An owned in-memory array of vector records.
struct TRecordBuffer {
    TVectorRecord* records = nullptr;  // none when empty
    i32 count = 0;                     // records in use
    i32 capacity = 0;                  // records allocated
};

// A buffer over a vector's records (count and capacity its size, no
// records when it is empty); not owned: never freed or grown through it,
// and valid while the vector is unchanged.
TRecordBuffer RecordBufferOver(std::vector<TVectorRecord>& records);
// The same over records that are only read through it (saved, drawn).
TRecordBuffer RecordBufferOver(const std::vector<TVectorRecord>& records);

void ClearRecord(TVectorRecord& r);
void InitExtent3D(TExtent3D& e);
void InitExtent2D(TExtent2D& e);
void WidenPointRecord(TVectorRecord& record13, const TQ2RRecord& record9);
// Extent of a 13-byte or 9-byte vector file; the caller holds the shared
// buffer of the file's record size (VectorBuffers).
void VectorFileExtent(std::string_view fileName, TExtent3D& extent);
// Writes the extent as the first two records of the file open on channel:
// mode 1 two 13-byte records, mode 3 two 9-byte records.
void WriteFileExtent(const TExtent3D& extent, u8 mode, i32 channel);

void AllocRecordBuffer(TRecordBuffer& b);
void AllocRecordBufferN(TRecordBuffer& b, i32 n);
void FreeRecordBuffer(TRecordBuffer& b);
// The extent widened to take in the point.
void WidenExtent3D(TExtent3D& extent, f32 x, f32 y, f32 z);
// The extent of the buffer's records (x, y and z of every record); the empty
// extent of InitExtent3D for an empty buffer.
void RecordBufferExtent(const TRecordBuffer& b, TExtent3D& extent);
void LoadVectorFile(std::string_view fileName, TRecordBuffer& b);
void LoadVectorRange(std::string_view fileName, i32 first, i32 n, TRecordBuffer& b, i32& recordsRead);
void SaveVectorFile(std::string_view fileName, const TRecordBuffer& b, i32& written);
void AppendRecordBuffer(std::string_view fileName, const TRecordBuffer& b, i32& written);
void WriteRecordBufferAt(std::string_view fileName, i32 first, const TRecordBuffer& b, i32& written);

// Reading outside vector files (parts, contour files, documents, job
// files): a record whose numbers are not finite, or whose position lies
// beyond kOutsideCoordinateLimit mm (far outside any plate), is dropped,
// and the readers count what they dropped.
constexpr f32 kOutsideCoordinateLimit = 1000000.0f;
// The largest tool-change station a tool header (kind 157) may name: the
// tool table holds no larger one.
constexpr f32 kOutsideToolNumberMax = 10000.0f;
// Whether a record of an outside file must be dropped: a position
// (RecordHoldsPoint) or an arc record (13) with x or y not finite or beyond
// the limit, or a point of kinds 10-12 whose value (z) is; or a tool
// header's last record (157) whose station is not in 0..kOutsideToolNumberMax.
bool OutsideRecordBroken(const TVectorRecord& r);
// The same for the 9-byte contour record.
bool OutsideRecordBroken(const TQ2RRecord& r);
// Counts the records a reader dropped and logs the count of one file.
struct TOutsideRecordFilter {
    i32 dropped = 0;
    // True to keep the record.
    template <class R>
    bool Keep(const R& r) {
        if (!OutsideRecordBroken(r)) return true;
        ++dropped;
        return false;
    }
    // Logs "<n> records with invalid or far coordinates dropped: <file>"
    // when any were.
    void Log(std::string_view fileName) const;
};

}  // namespace quor
