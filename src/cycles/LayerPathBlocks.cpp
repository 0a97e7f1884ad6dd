/*
 * Wraps passes appended to a layer's temporary file in a tool header and an end record. The file
 * is opened, moved to its end and closed again for each step, so no channel stays open while a
 * caller or writer callback appends its own records. The start position ties opening to closing:
 * it stays -1 when the open failed, and then no end record is written.
 */
#include "cycles/LayerPathBlocks.h"

#include <string>

#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// Returns 0 when the open fails, which callers must test; otherwise the channel stands at the
// file's end and the caller closes it.
i32 OpenLayerForAppend(i16 layer) {
    i32 channel = 0;
    OpenChannel(LayerTmpName(layer), 1, channel, 2);
    if (channel != 0) SeekChannelEnd(channel);
    return channel;
}

}  // namespace

void OpenLayerPathBlock(i16 layer, i16 tool, i32& startPos, i32& endPos, TPathHeader& header) {
    TToolRecord t{};
    GetTool(t, tool);
    OpenLayerPathBlockForTool(layer, t, startPos, endPos, header);
}

void OpenLayerPathBlockForTool(i16 layer, const TToolRecord& t, i32& startPos, i32& endPos,
                               TPathHeader& header) {
    startPos = endPos = -1;
    CreateFileIfMissing(LayerTmpName(layer));
    const i32 channel = OpenLayerForAppend(layer);
    if (channel == 0) return;
    BeginPathBlock(u16(layer), channel, t, kLayerPathBlockKind, header, startPos, endPos);
    CloseChannel(channel);
}

void CloseLayerPathBlock(i16 layer, i32& startPos, i32& endPos, TPathHeader& header) {
    if (startPos < 0) return;
    const i32 channel = OpenLayerForAppend(layer);
    if (channel == 0) return;
    endPos = ChannelRecordCount(channel);
    EndPathBlock(channel, LayoutLimits, header, startPos, endPos);
    // Counted again because the end record has been added since endPos was taken.
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = ChannelRecordCount(channel);
    CloseChannel(channel);
}

void WriteLayerPathBlock(i16 layer, const TToolRecord& tool, bool withHeader, f32 kind,
                         const TLayerBlockWriter& writer) {
    const std::string file = LayerTmpName(layer);
    CreateFileIfMissing(file);
    TPathHeader header{};
    i32 start = -1, start2 = -1;
    if (withHeader) {
        const i32 channel = OpenLayerForAppend(layer);
        if (channel != 0) {
            BeginPathBlock(u16(layer), channel, tool, kind, header, start, start2);
            // Closed before the writer runs, which receives only the file name and opens the file
            // itself.
            CloseChannel(channel);
        }
    }
    TExtent2D extent{};
    InitExtent2D(extent);
    writer(file, extent);
    const i32 channel = OpenLayerForAppend(layer);
    if (channel == 0) return;
    if (withHeader && start >= 0) EndPathBlock(channel, extent, header, start, ChannelRecordCount(channel));
    if (layer >= 0 && layer < kMaxLayers) LayerRecordCounts[layer] = ChannelRecordCount(channel);
    CloseChannel(channel);
}

}  // namespace quor
