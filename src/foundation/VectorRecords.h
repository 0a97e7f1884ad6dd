// The 13-byte vector record every work file of the system is made of, its
// 9-byte contour form, extents and the in-memory record buffer.
#pragma once

#include <cstddef>
#include <type_traits>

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

inline TVectorRecord MakeRecord(u8 kind, f32 x, f32 y, f32 value = 0.0f) {
    TVectorRecord r;
    r.kind = kind;
    r.x = x;
    r.y = y;
    r.value = value;
    return r;
}

}  // namespace quor
