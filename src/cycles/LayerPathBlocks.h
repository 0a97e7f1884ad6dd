// Path blocks wrapped around passes appended to a layer file: the opening
// writes the tool header at the file's end, the caller appends its records,
// the closing patches count and extent (always the work area) and writes the
// end record. The caller holds positions and header between the two calls.
#pragma once

#include <functional>
#include <string>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathBlocks.h"

namespace quor {

// The header value of blocks written through this pair.
constexpr f32 kLayerPathBlockKind = kPathKindClearing2;

// Opens the block with the tool of slot t; both positions become the
// record position of its first header record. A failed open leaves CamError
// set and nothing written (the positions are then -1).
void OpenLayerPathBlock(i16 layer, i16 tool, i32& startPos, i32& endPos, TPathHeader& header);
// The same with the header filled from a tool record the caller holds (a
// copy whose station differs from the table's, for instance).
void OpenLayerPathBlockForTool(i16 layer, const TToolRecord& tool, i32& startPos, i32& endPos,
                               TPathHeader& header);
// Closes a block opened on the same layer; the layer's record count is
// refreshed. Does nothing after a failed open.
void CloseLayerPathBlock(i16 layer, i32& startPos, i32& endPos, TPathHeader& header);

// Writes one cycle into a layer file. With a header, a path block of the
// tool (header value kind) is opened at the file's end; the writer appends
// its records to the file (created when missing) and returns their extent;
// the block is then closed over that extent in every case, also after an
// error, and the layer's record count is refreshed.
using TLayerBlockWriter = std::function<void(const std::string& file, TExtent2D& extent)>;
void WriteLayerPathBlock(i16 layer, const TToolRecord& tool, bool withHeader, f32 kind,
                         const TLayerBlockWriter& writer);

}  // namespace quor
