// The piece index: one 53-byte summary per piece (contour) of a vector
// record buffer, kept in a paged cache of up to 848 x 309 records that the
// linking of pieces and the contour sorting read record by record. Records
// are reached through one window: select (store the window, load another),
// load, store.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TPieceSummary {
    i32 firstIndex;  // the piece's move-to in the buffer
    i32 lastIndex;   // its last record
    i32 spare;       // not set by the indexer (0)
    f32 startX, startY;  // the move-to's point
    f32 endX, endY;      // the last point before the next move-to
    f32 minX, minY, maxX, maxY;
    f32 midY;        // (minY + maxY) / 2
    f32 width;       // the width value of the piece
    u8 marker;       // 251 outer mark (-5), 252 hole mark (-4), else 0
};
#pragma pack(pop)

static_assert(sizeof(TPieceSummary) == 53);
static_assert(offsetof(TPieceSummary, startX) == 12);
static_assert(offsetof(TPieceSummary, minX) == 28);
static_assert(offsetof(TPieceSummary, midY) == 44);
static_assert(offsetof(TPieceSummary, width) == 48);
static_assert(offsetof(TPieceSummary, marker) == 52);
static_assert(std::is_trivially_copyable_v<TPieceSummary>);

constexpr i32 kPieceSlotsPerPage = 309;
constexpr i32 kPiecePages = 848;
constexpr i32 kPieceCacheRecords = kPieceSlotsPerPage * kPiecePages;  // 262032
// State of a read or store on a page that was never allocated.
constexpr i16 kPieceCacheMissing = -2;
// IndexPieces states (in CorrIoState).
constexpr i16 kPieceBufferTooSmall = 1103;
constexpr i16 kPieceCacheFull = 1101;

using TPieceCachePage = std::array<TPieceSummary, kPieceSlotsPerPage>;

struct TPieceCache {
    i32 current = 0;        // number of the record in the window
    TPieceSummary window{};
    i16 state = 0;          // -2 after touching a missing page
    TExtent2D bounds{};     // union of the bounds of all indexed pieces
    std::array<std::unique_ptr<TPieceCachePage>, kPiecePages> pages;  // cleared on allocation
};

// current 0, window and state cleared, every page released.
void InitPieceCache(TPieceCache& cache);
void FreePieceCache(TPieceCache& cache);

// For another n: stores the window into the current record, makes n current
// and loads it; missing pages are allocated (cleared). Used while building.
void SelectPieceRecord(TPieceCache& cache, i32 n);
// For another n: makes n current and loads it into the window; a missing
// page sets state -2 and leaves window and current as they were.
void LoadPieceRecord(TPieceCache& cache, i32 n);
// Makes n current and stores the window into it; a missing page sets state
// -2 and stores nothing.
void StorePieceRecord(TPieceCache& cache, i32 n);

// Summarises every piece of the buffer (a move-to and the records up to the
// next one; a piece of one record is not kept). lastPiece gets the number of
// the last piece, -1 when none was kept. CorrIoState: 0, 1103 (fewer than 4
// records, lastPiece 0) or 1101 (more pieces than the cache holds; the
// records 0 .. lastPiece are complete). A kind-128 record with a value above
// 0 sets the width value of the pieces after it to 0.7 times its value.
void IndexPieces(const TRecordBuffer& buffer, i32& lastPiece, TPieceCache& cache, f32 width);

}  // namespace quor
