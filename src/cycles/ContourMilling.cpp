#include "cycles/ContourMilling.h"

#include <algorithm>
#include <cstring>

#include "cycles/ContourDirection.h"
#include "drawing/CamEditData.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "exchange/FileExchangeServices.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "toolpath/CamInput.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolPathBuild.h"

namespace quor {

namespace {

constexpr TUndoParts kMillingUndoParts = kUndoSelection | kUndoAllLayers | kUndoTextStore;
constexpr i32 kTextStoreHeaderBytes = 379;

// The header of a path block opened at the end of the current layer's
// file; the start is the header's record position (-1: no header, the
// path records go in bare).
struct TOpenBlock {
    TPathHeader header{};
    i32 start = -1;
};

TOpenBlock ContourMillingOpenBlock(const TCamCycleParams& params, const TToolRecord& tool) {
    TOpenBlock b;
    if (params.storeWithTool != 'J' || params.toolSlot < 0) return b;
    const std::string layer = CurrentLayerFile();
    BuildPathHeader(u16(std::max<int>(0, params.targetLayer)), tool, b.header, kPathKindMilling);
    const i64 before = FileSizeOf(layer) / i64(sizeof(TVectorRecord));
    if (WriteRecordsAside(layer, sizeof(TVectorRecord), &b.header[0], kPathHeaderRecords, true)) b.start = i32(before);
    return b;
}

// Completes the header (extent, count) and writes the end record behind
// whatever followed it; refreshes the layer's record count.
void CloseBlock(TOpenBlock& b, const TExtent2D& extent) {
    const std::string layer = CurrentLayerFile();
    if (b.start >= 0) {
        std::vector<TVectorRecord> recs;
        if (ReadWholeFile(layer, recs) && recs.size() >= std::size_t(b.start) + kPathHeaderRecords) {
            CompletePathHeader(b.header, extent, b.start, i32(recs.size()));
            std::copy(&b.header[0], &b.header[0] + 4, recs.begin() + b.start);
            recs.push_back(b.header[kPathHeaderRecords]);
            WriteRecordsAside(layer, sizeof(TVectorRecord), recs.data(), i64(recs.size()), false);
        }
    }
    CountCurrentLayerRecords();
}

// Runs body with the target layer current; the current layer always comes back.
template <typename Body>
void InTargetLayer(const TCamCycleParams& params, Body body) {
    const u8 remembered = CurrentLayer;
    CurrentLayer = u8(std::clamp<int>(params.targetLayer, 0, kMaxLayers - 1));
    body();
    CurrentLayer = remembered;
}

}  // namespace

TMillingSource TakeMillingSource() {
    TMillingSource s;
    s.selection = CamInputServices.selectionPresent();
    ReadWholeFile(kCamInputFile, s.taken);
    s.layerRecords = FileSizeOf(CurrentLayerFile()) / i64(sizeof(TVectorRecord));
    return s;
}

bool MillContourPath(const TCamCycleParams& params, TToolRecord& tool) {
    SaveUndoState(kMillingUndoParts);
    TCamCycleParams work = params;
    work.fixedOffset = -1.0f;
    return MillOrientedBlock(work, tool);
}

bool MillOrientedBlock(TCamCycleParams& work, TToolRecord& tool) {
    CorrIoState = 0;
    WriteRecordsAside(kToolPathInput, sizeof(TVectorRecord), nullptr, 0, false);
    AppendContoursOriented(kCamInputFile, kToolPathInput, 0, 0, 1);
    bool built = false;
    InTargetLayer(work, [&] {
        TOpenBlock block = ContourMillingOpenBlock(work, tool);
        TExtent2D extent = EmptyPathExtent();
        built = BuildToolPath(work, tool, extent, CurrentLayerFile(), "");
        work.fixedOffset = -1.0f;
        CloseBlock(block, extent);
        // A re-edit block only where a header links it.
        if (block.start >= 0) StoreCamEditRecord(kCamInputFile, block.start, work);
    });
    return built;
}

void TakeOverContourPath(const TCamCycleParams& params, const TToolRecord& tool) {
    SaveUndoState(kMillingUndoParts);
    InTargetLayer(params, [&] {
        TOpenBlock block = ContourMillingOpenBlock(params, tool);
        TExtent2D extent = EmptyPathExtent();
        FileExtentBusy(kCamInputFile, true, extent);
        std::vector<TVectorRecord> input;
        if (ReadWholeFile(kCamInputFile, input))
            WriteRecordsAside(CurrentLayerFile(), sizeof(TVectorRecord), input.data(), i64(input.size()), true);
        CloseBlock(block, extent);
    });
}

void TreatSourceContours(const TMillingSource& source, char deleteSource, bool pathMade) {
    if (deleteSource != 'J' || !pathMade) {
        if (!source.selection) return;
        // The selection goes back as it was taken, not as the kernel left it.
        WriteRecordsAside(kCamInputFile, sizeof(TVectorRecord), source.taken.data(), i64(source.taken.size()), false);
        CamInputServices.setSelectionPresent(true);
        MergeSelection();
        return;
    }
    if (source.selection) {
        ClearSelection();
        return;
    }
    // Only what the layer held before the command: a path written into the
    // current layer stays.
    const std::string layer = CurrentLayerFile();
    std::vector<TVectorRecord> recs;
    if (ReadWholeFile(layer, recs)) {
        const std::size_t keepFrom = std::min<std::size_t>(recs.size(), std::size_t(source.layerRecords));
        WriteRecordsAside(layer, sizeof(TVectorRecord), recs.data() + keepFrom, i64(recs.size() - keepFrom), false);
    }
    CountCurrentLayerRecords();
    if (FileSizeOf(kTextStoreFile) > kTextStoreHeaderBytes) DeleteLayerTexts(CurrentLayer);
}

i32 StoreCamEditRecord(const std::string& workFile, i32 headerStart, const TCamCycleParams& params) {
    TCamCycleParams copy = params;
    copy.fixedOffset = -1.0f;
    return RecordCamEdit(workFile, kCamEditKindCorrection, &copy, i32(sizeof copy), CurrentLayerFile(), headerStart);
}

i16 ProposedTargetLayer(i16 stored, int current, int layerCount) {
    if (stored != -1 && stored != current) return stored;
    return i16((current + 16) % (layerCount + 1));
}

bool ReadLayerCamEntry(int layer, TLayerCamSettings& entry) {
    if (layer < 0 || layer >= kLayerCamEntries) return false;
    std::vector<TLayerCamSettings> all(kLayerCamEntries);
    ReadParamRecord(80, all.data(), i32(all.size() * sizeof(TLayerCamSettings)));
    entry = all[std::size_t(layer)];
    return true;
}

void WriteLayerCamEntry(int layer, const TLayerCamSettings& entry) {
    if (layer < 0 || layer >= kLayerCamEntries) return;
    std::vector<TLayerCamSettings> all(kLayerCamEntries);
    ReadParamRecord(80, all.data(), i32(all.size() * sizeof(TLayerCamSettings)));
    all[std::size_t(layer)] = entry;
    WriteParamRecord(80, all.data(), i32(all.size() * sizeof(TLayerCamSettings)));
}

}  // namespace quor
