// Tool libraries (.WZB: the four-line file note, then the tool table) and
// the tools of path files: listing the tools of the path headers, comparing
// them, and reordering the path blocks of a file by a tool value.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "toolpath/ToolTable.h"

namespace quor {

constexpr int kToolLibraryNoteSize = 204;
constexpr int kToolLibraryRecord = 61;  // folder of the last library
using TToolLibraryNote = std::array<ShortString<50>, 4>;
static_assert(sizeof(TToolLibraryNote) == kToolLibraryNoteSize);

// Writes note and table into a temporary file beside name and puts it in
// name's place only when the whole write worked. False on a failure (the
// old file stays; CamError is set).
bool WriteToolLibraryFile(const std::string& name, const TToolLibraryNote& note, const TToolTable& table);

// Reads a library over the table: only whole records, the leading slots
// only when the file is short; an implausible record is skipped (its slot
// keeps its tool). Every record read is upgraded.
// opened with loaded 0: no record was plausible, the table is unchanged.
struct TToolLibraryLoad {
    bool opened = false;
    int loaded = 0, skipped = 0;
};
TToolLibraryLoad ReadToolLibraryFile(const std::string& name, TToolTable& table);

// The tools of the path headers of a file (at most 199) with the record
// numbers of their kind-150 records.
void ReadPathFileToolsByName(const std::string& fileName, TToolTable& tools, std::array<i32, kToolSlots>& positions,
                             int& count);

// Holds the shared 13-byte buffer for the channel readers while it lives,
// when nobody holds it yet.
class TVectorBufferHold {
public:
    TVectorBufferHold();
    ~TVectorBufferHold();
    TVectorBufferHold(const TVectorBufferHold&) = delete;
    TVectorBufferHold& operator=(const TVectorBufferHold&) = delete;

private:
    bool mine_ = false;
};

bool AllToolsEqual(const TToolRecord* tools, int count);

// Information boxes for tools that share a station but differ in shape.
void WarnStationConflicts(const std::vector<TToolRecord>& tools);

// The path blocks of a file by their own scan, without a limit: a block
// begins four records before its kind-150 record and ends where the next
// begins; records before the first block belong to none.
struct TPathBlock {
    i32 start = 0, end = 0;  // records [start, end)
    TToolRecord tool{};
};
struct TPathBlockScan {
    bool ok = false;
    i32 records = 0;
    std::vector<TPathBlock> blocks;
};
TPathBlockScan ScanPathBlocks(const std::string& fileName);

// Criteria 1..13 (station ascending, descending, name, SnR, FrS, FrK, FWi,
// Off, FEt, VXY, EVZ, Spd, StZ) and 14 (reverse). The order of the blocks
// as indexes into the scan: the picks, then every block the picks cannot
// reach, in file order.
std::vector<int> PathBlockOrder(const std::vector<TPathBlock>& blocks, int criterion);

// Reorders the path blocks of a file; the leading records stay in front.
// With fewer than two blocks an information box and nothing written. The
// file is replaced only after a complete write.
void SortPathBlocksByTool(const std::string& fileName, int criterion);

}  // namespace quor
