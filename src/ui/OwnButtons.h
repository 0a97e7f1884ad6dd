// Own buttons: the button records that the program's own windows draw and
// hit-test.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TButtonRec {
    u8 visible;  // non-zero: shown and hit-testable
    i16 left, top, right, bottom;
};
#pragma pack(pop)
static_assert(sizeof(TButtonRec) == 9);
static_assert(offsetof(TButtonRec, left) == 1 && offsetof(TButtonRec, bottom) == 7);
static_assert(std::is_trivially_copyable_v<TButtonRec>);

// The layout of the tool bar, 1 to 6 (0 draws nothing).
extern u8 ToolBarKind;

void InitOwnButtons();

inline TButtonRec ButtonRec(u8 visible, i32 left, i32 top, i32 right, i32 bottom) {
    return TButtonRec{visible, ClampI16(left), ClampI16(top), ClampI16(right), ClampI16(bottom)};
}

// Inside means left <= x <= right and top <= y <= bottom; the visible byte
// is not tested.
inline bool PointInRect(const TButtonRec& r, i32 x, i32 y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

}  // namespace quor
