// Taking a layer's path header off for editing by hand and putting it back
// afterwards: the header's records are kept, every other record of the
// layer stays in its order, and the restored header's extent and count are
// those of the edited records.
#pragma once

#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathBlocks.h"

namespace quor {

struct TStrippedHeader {
    TToolRecord tool{};
    TPathHeader header{};  // the 12 opening records and the end record
};

// Counts the path headers of the file (one kind-157 record each). With
// exactly one the header records (kinds 1, 5, 6, 7, 150-157 and the block
// end 9) are taken off the file and kept in `kept`; with none or several
// the file stays as it was. False when the file could not be read or
// written.
bool StripPathHeader(const std::string& file, TStrippedHeader& kept, i32& headers);

// Writes the kept header in front of the file's records again and the end
// record behind them; extent and record count are recomputed from the
// draw, move and point records.
bool RestorePathHeader(const std::string& file, const TStrippedHeader& kept);

}  // namespace quor
