/*
 * Answers questions about the layer files and keeps the expected files in place. The family number
 * selects a function that builds the file names, so one loop can serve all three families. Extents
 * are gathered by widening a box that the caller passes in, file by file, and counts come from
 * memory for the drawing layers but from the files for the other two families.
 */
#include "drawing/LayerQueries.h"

#include <algorithm>
#include <vector>

#include "drawing/DrawingServices.h"
#include "fonts/TextStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"

namespace quor {

namespace {

using NameOf = std::string (*)(int);

// The mask removes flags such as kExtentKeepEmpty; a family value of 3 falls back to the drawing
// layers.
NameOf LayerQueriesFamilyName(u8 family) {
    switch (family & 3) {
    case kFamilyWLayers: return WLayerTmpName;
    case kFamilyPLayers: return PLayerTmpName;
    default: return LayerTmpName;
    }
}

// One untouched bound is enough to call the extent empty.
bool ExtentBoundEmpty(const TExtent2D& e) {
    return e.min.x == kEmptyExtentMin || e.min.y == kEmptyExtentMin || e.max.x == kEmptyExtentMax ||
           e.max.y == kEmptyExtentMax;
}

}  // namespace

bool AnyLayerHasData(u8 family) { return AnyLayerFileUsed(family); }

void DrawingHasContent(bool& layerData, bool& textPresent) {
    layerData = false;
    // The count in memory is tested first, so a layer counted as empty costs no file access; the
    // loop ends at the first layer with data.
    for (int n = 0; n <= LayerCount && n < kMaxLayers && !layerData; ++n)
        layerData = LayerRecordCounts[n] > 0 && FileRecordCount(LayerTmpName(n)) > 0;
    textPresent = false;
    // The store must hold its header and at least one complete line slot before anything is read
    // from it.
    if (FileSizeOf(kTextStoreName) <= kTextHeaderSize + kTextSlotSize - 1) return;
    ReadTextBlockHeader(TextBlockHeader);
    // More than one line counts as text without reading any; a single line is read, because it may
    // be empty.
    if (TextBlockHeader.lineCount != 1) {
        textPresent = TextBlockHeader.lineCount > 1;
        return;
    }
    ReadTextLine(1, CurrentTextLine);
    textPresent = CurrentTextLine.text.len > 0;
}

void EnsureLayerFiles() {
    for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) CreateFileIfMissing(LayerTmpName(n));
}

// The extent is only widened, so the caller must initialise it; a missing or unopened file leaves
// it as it was.
void LayerFamilyExtent(u8 family, int n, TExtent2D& extent) {
    const std::string name = LayerQueriesFamilyName(family)(n);
    if (!FileExistsStr(name)) return;
    TFile f;
    Assign(f, name);
    Reset(f, i32(sizeof(TVectorRecord)), 0);
    if (!f.IsOpen()) return;
    // Read only while records remain: a read past the end (an empty file,
    // one of whole blocks) is an I/O error that the main loop reports.
    i32 remaining = FileSize(f);
    // 10000 records are read in blocks of 4096, 4096 and 1808; the clamp turns a negative size
    // into an empty buffer.
    std::vector<TVectorRecord> buf(std::size_t(std::clamp(remaining, 0, 4096)));
    while (remaining > 0) {
        i32 done = 0;
        BlockRdL(f, buf.data(), std::min(remaining, i32(buf.size())), done);
        // A read that delivers nothing would otherwise repeat forever.
        if (done <= 0) break;
        remaining -= done;
        for (i32 i = 0; i < done; ++i) {
            const TVectorRecord& r = buf[std::size_t(i)];
            if (!((r.kind >= 10 && r.kind <= 12) || r.kind == 17 || r.kind == 18)) continue;
            // Copies: the packed fields are not aligned for references.
            const f32 x = r.x, y = r.y;
            if (x < extent.min.x) extent.min.x = x;
            if (y < extent.min.y) extent.min.y = y;
            if (x > extent.max.x) extent.max.x = x;
            if (y > extent.max.y) extent.max.y = y;
        }
    }
    Close(f);
}

void VisibleLayersExtent(u8 family, TExtent2D& extent) {
    InitExtent2D(extent);
    const int last = (family & 3) == kFamilyLayers ? int(LayerCount) : kWorkLayerFiles - 1;
    for (int n = 0; n <= last && n < kMaxLayers; ++n)
        if (DrawingServices.layerShown(i16(n))) LayerFamilyExtent(family, n, extent);
    if (!(family & kExtentKeepEmpty) && ExtentBoundEmpty(extent)) extent = LayoutLimits;
}

i32 CountLayerRecords(u8 family) {
    i64 sum = 0;
    if ((family & 3) == kFamilyLayers) {
        for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) sum += LayerRecordCounts[n];
    } else {
        // A negative file count is taken as zero, so it cannot reduce the sum.
        for (int n = 0; n < kWorkLayerFiles; ++n)
            sum += std::max<i32>(FileRecordCount(LayerQueriesFamilyName(family)(n)), 0);
    }
    // The sum is built in 64 bits and capped: two counts of 1500000000 return 2147483647 instead
    // of overflowing.
    return i32(std::min<i64>(sum, 2147483647));
}

void ClearWLayerFiles() {
    for (int n = 0; n < kWorkLayerFiles; ++n) CreateEmptyFile(WLayerTmpName(n));
}

}  // namespace quor
