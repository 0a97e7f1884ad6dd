// Rows and grids of whole layers: the copies of a layer file's records
// side by side, appended to the same file, and the repetition of the text
// store's lines with their serial numbers advanced for each copy. The
// originals stay where they are. Kernels only: the command asks for the
// layout, checks the disk and draws through the callbacks.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Flags: bits 0-1 the layer family (0 Layer<n>, 1 WLayer<n>, 2 PLayer<n>),
// bit 2 the text lines as well.
constexpr u8 kLayerArrayFamilyBits = 3, kLayerArrayWithTexts = 4;
// Text lines the store keeps after a repetition.
constexpr int kLayerArrayTextLimit = 4000;
// Free bytes that must stay on the disk after the copies.
constexpr i64 kLayerArrayDiskReserve = 409600;
// The path header records a tool-path layer file starts with; its copies
// go without them.
constexpr int kLayerArrayHeaderRecords = 12;
// Scratch copy of the text store and the store being built.
constexpr const char* kLayerArrayTextCopy = "HS03.TMP";
constexpr const char* kLayerArrayTextNew = "HS04.TMP";

using TLayerArrayOffsets = std::vector<std::pair<f64, f64>>;

// The file of layer n of a family, and the last layer of the family
// (LayerCount for the drawing layers, 15 for the others).
std::string LayerArrayFile(u8 family, int n);
int LayerArrayLastLayer(u8 family);

// Bytes the copies write: records x 13 for every place of the layout (the
// scratch copy included) and, with texts, the store copy and the new store.
i64 LayerArrayBytes(i64 records, i64 places, i64 storeBytes, i64 repeatedLines, i64 otherLines);
// The bytes fit when they stay below the free bytes less the reserve.
bool LayerArrayFitsDisk(i64 bytes, i64 freeBytes);

// Moves the records that hold a point, and the extent records (1, 5).
void MoveLayerArrayRecord(TVectorRecord& r, f64 dx, f64 dy);

// Appends the copies at offsets 1 .. end (offset 0 is the original) of the
// file's records, the first skip records left out, to the end of the same
// file. draw sees every record written; abort is asked after each copy but
// the last and ends the copies. The copies written, -1 when the file could
// not be read or written.
i32 AppendLayerArrayCopies(const std::string& file, int skip, const TLayerArrayOffsets& offsets,
                           const std::function<void(const TVectorRecord&)>& draw,
                           const std::function<bool()>& abort, bool& stopped);

struct TTextRepeatResult {
    bool ran = false;           // the store was there and has been rewritten
    int linesWritten = 0;       // lines of the new store
    int copies = 0;             // copies of the repeated lines beside the originals
    bool limitReached = false;  // a further copy would pass the line limit
    bool stopped = false;       // abort answered true
};

// Repeats the text lines with a text of the layer (every layer when
// negative) at every offset (the first is the original's, normally 0),
// advancing each line's serial number per copy. Every other line of the
// store is written first, once and unchanged, so no line is ever lost; a
// copy that would take the store past the limit is not made. draw sees
// each new copy; abort is asked after each copy. The new store replaces
// HS01.TMP and its header is taken into memory.
TTextRepeatResult RepeatLayerArrayTexts(const TLayerArrayOffsets& offsets, int layer,
                                        const std::function<void(const TTextBlockHeader&, const TTextLine&)>& draw,
                                        const std::function<bool()>& abort);

}  // namespace quor
