// The contour path builder: joins the pieces of a vector file (each opened
// by a move-to) into chains. One scanning stage, two joining rules: loose
// pieces of a drawing (reversed where they meet end to end, open chains
// counted) and corrected pieces (never reversed, every chain closed).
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

// Chains loose pieces within maxGap, nearest piece end first, reversing
// pieces that meet end to end; pieces closed in themselves come first. A
// joint within 0.005 (fineGap: below 0.001) drops the joining move-to,
// else a line crosses the gap. openChains goes up by the chains left open.
// drawing shows progress and draws each chain (open 14, closed 13).
// loneStaysOpen: a chain of a single open piece is never closed onto its
// own start, whatever its gap.
// CamError: 100 input of fewer than 4 or output of fewer than 2 records;
// 101 more pieces than the table holds; 102 a failed write.
void BuildContourChains(const std::string& inName, const std::string& outName, u8 fineGap, u8 drawing,
                        i32& openChains, f32 maxGap, bool loneStaysOpen = false);

// Chains the pieces of the input into the output, every record with value
// 0. Chains that close within maxGap are written first, then everything
// else, every chain closed. CamError: 100 input of fewer than 4 records or
// output of fewer than 4; 101 more pieces than the table holds; 102 a piece
// left unwritten; the guarded code of a failed file operation.
void BuildCorrectedChains(const std::string& inName, const std::string& outName, u8 unused, f32 maxGap);

}  // namespace quor
