// The tool-value records of a path header rewritten in place from a tool
// record (defined beside BuildPathHeader in PathBlocks.cpp): readers that
// learn a block's tool values after its header was written set them so.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// The eight tool-value records (kinds 150-157, header records 4..11) filled
// from the tool; the header parameter (x of the kind-155 record) is kept.
void FillToolHeaderRecords(TVectorRecord* eight, const TToolRecord& tool);
// Reads the eight tool-value records at the position of an open 13-byte
// record file, fills them from the tool and writes them back in place.
// False (CamError set by the guarded file operations) when they cannot be
// read or written whole.
bool WriteToolHeaderRecords(TFile& file, i32 position, const TToolRecord& tool);

}  // namespace quor
