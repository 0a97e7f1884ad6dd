// The contour path builder for corrected paths: joins the pieces of a
// vector file (each opened by a move-to) into closed chains, nearest piece
// start first, without reversing pieces.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TPieceEntry {
    i32 first;  // index of the piece's move-to record
    i32 last;   // index of its last record
    u8 state;   // 0 free, 1 tentatively taken, 255 written
};
#pragma pack(pop)
static_assert(sizeof(TPieceEntry) == 9);
static_assert(offsetof(TPieceEntry, last) == 4);
static_assert(offsetof(TPieceEntry, state) == 8);
static_assert(std::is_trivially_copyable_v<TPieceEntry>);

constexpr i32 kMaxPieces = 65536;

// Chains the pieces of the input into the output, every record with value
// 0. Chains that close within maxGap are written first, then everything
// else, every chain closed. CamError: 100 input of fewer than 4 records or
// output of fewer than 4; 101 more pieces than the table holds; 102 a piece
// left unwritten; the guarded code of a failed file operation.
void BuildCorrectedChains(const std::string& inName, const std::string& outName, u8 unused, f32 maxGap);

}  // namespace quor
