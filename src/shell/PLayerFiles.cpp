/*
 * Names and erases the P-layer work files and writes layer header files from the records that
 * BuildPathHeader fills.
 */
#include "shell/PLayerFiles.h"

#include <cstring>

#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "toolpath/PathBlocks.h"

namespace quor {

std::string PLayerFileName(int n) { return PLayerTmpName(n); }

// A negative n starts at 0, n = 9 tries files 9, 10 and 11, and n above 11 erases nothing.
void DeletePLayerFiles(i16 n) {
    for (int k = n < 0 ? 0 : n; k <= kLastPLayerFile; ++k) EraseIfExists(PLayerFileName(k));
}

// The path header of a block is the layer header: one layout for both.
void BuildLayerHeader(u16 number, const TToolRecord& tool, std::array<TVectorRecord, 13>& result, f32 value) {
    TPathHeader header;
    BuildPathHeader(number, tool, header, value);
    // The copy below is bytewise, so a change in the size of either type must stop the build.
    static_assert(sizeof(header) == sizeof(result));
    std::memcpy(result.data(), &header, sizeof header);
}

void WriteLayerHeader(const TToolRecord& tool, u16 number, const std::string& fileName) {
    std::array<TVectorRecord, 13> records;
    BuildLayerHeader(number, tool, records, kLayerHeaderValue);
    TFile f;
    Assign(f, fileName);
    // Records are 13 bytes, so the twelve written make a file of 156 bytes.
    Rewrite(f, 13);
    if (!f.IsOpen()) return;
    u16 done = 0;
    BlockWrite(f, records.data(), kLayerHeaderRecords, done);
    Close(f);
}

}  // namespace quor
