// Path blocks: a header of 12 records carrying extent, record count, block
// number and the whole tool, the path records, and one end record. Every path
// writer opens a block with BeginPathBlock and closes it with EndPathBlock.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Record kinds of a path block.
constexpr u8 kKindExtentMin = 1;
constexpr u8 kKindExtentMax = 5;
constexpr u8 kKindHeader6 = 6;
constexpr u8 kKindHeader7 = 7;
constexpr u8 kKindBlockEnd = 9;
constexpr u8 kKindToolShape = 150;    // SnR, FrS, FWi
constexpr u8 kKindToolColour = 151;   // FrK, (depth-pass link), RGB colour
constexpr u8 kKindToolName1 = 152;    // name characters 1..10
constexpr u8 kKindToolName2 = 153;    // name characters 11..20
constexpr u8 kKindToolSpare = 154;
constexpr u8 kKindToolFeedKind = 155; // path kind, (depth-passed flag), EVZ
constexpr u8 kKindToolFeed = 156;     // VXY, FEt, Off
constexpr u8 kKindToolLast = 157;     // Spd, StZ, WSt

// The 12 opening records and the closing one; the count of an empty block.
constexpr int kPathHeaderRecords = 12;
constexpr int kPathBlockRecords = 13;
constexpr int kPathNameHalf = 10;

// Path kind codes: the operation that made a path.
constexpr f32 kPathKindExport = 0.0f;
constexpr f32 kPathKindEngraving = 10.0f;
constexpr f32 kPathKindProfileEditor = 15.0f;
constexpr f32 kPathKindRelief = 40.0f;
constexpr f32 kPathKindMilling = 50.0f;
constexpr f32 kPathKindClearing = 60.0f;
constexpr f32 kPathKindClearing2 = 70.0f;
constexpr f32 kPathKindImported = 80.0f;

// A writer starts each block with the empty extent of VectorRecords.h.

#pragma pack(push, 1)
struct TPathHeader {
    TVectorRecord rec[kPathBlockRecords];
    TVectorRecord& operator[](int i) { return rec[i]; }
    const TVectorRecord& operator[](int i) const { return rec[i]; }
};
#pragma pack(pop)
static_assert(sizeof(TPathHeader) == 169);
static_assert(std::is_trivially_copyable_v<TPathHeader>);

// The empty extent (kind 1 at +100000, kind 5 at -100000).
TExtent2D EmptyPathExtent();
// Widens an extent by one point.
void WidenExtent(TExtent2D& e, f32 x, f32 y);

// Fills all 13 records for a tool, with the counting fields in their
// initial state (count 1, extent and minimum y 0).
void BuildPathHeader(u16 blockNumber, const TToolRecord& tool, TPathHeader& header, f32 pathKind);

// Writes header records 0..11 at the channel's current record position and
// returns that position in both outputs.
void BeginPathBlock(u16 blockNumber, i32 channel, const TToolRecord& tool, f32 pathKind,
                    TPathHeader& header, i32& startPos, i32& startPos2);

// Completes records 0, 1 and 3 from the extent and the positions, writes
// them over the block's first records and writes the end record at endPos.
// The channel is left at endPos + 1.
void EndPathBlock(i32 channel, const TExtent2D& extent, TPathHeader& header, i32 startPos, i32 endPos);

// Completes the counting records 0, 1 and 3 in memory as EndPathBlock does.
void CompletePathHeader(TPathHeader& header, const TExtent2D& extent, i32 startPos, i32 endPos);

// True when the first records of a file (after an optional kind-132 record)
// hold the header kinds 1, 5, 6, 7, 150, 151, 152 in a row starting at one of
// the first five records.
bool HasToolHeader(const std::string& fileName);
// The same test on records already read (count of them valid).
bool RecordsHaveToolHeader(const TVectorRecord* recs, int count);

// The path block holding record `at` of a loaded file: first is its
// kind-1 header record, last its end record. False when the record lies
// outside every complete block.
bool ExtractPathBlockAt(const TVectorRecord* records, i32 count, i32 at, i32& first, i32& last);

}  // namespace quor
