// Sections of this file: the stacks and markers; the capacity check; storing
// a level (files, the text store, the layout limits); restoring a level;
// push, undo and redo.
#include "drawing/UndoStore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingServices.h"
#include "drawing/ParkedSelection.h"
#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/RamFile.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefBackups.h"

namespace quor {

std::array<TUndoLevel, kUndoLevels> UndoStack;
std::array<TUndoLevel, kRedoLevels> RedoStack;

namespace {

bool gAllocated = false;
// A number for every level of the undo stack (0 none), given at the push:
// a command that runs other commands inside it finds its own level by it.
std::array<u64, kUndoLevels> gUndoLevelIds{};
u64 gUndoLastId = 0;

void UndoIdsDeeper(u64 id) {
    for (std::size_t i = kUndoLevels - 1; i > 0; --i) gUndoLevelIds[i] = gUndoLevelIds[i - 1];
    gUndoLevelIds[0] = id;
}

void UndoIdsUp() {
    for (std::size_t i = 1; i < kUndoLevels; ++i) gUndoLevelIds[i - 1] = gUndoLevelIds[i];
    gUndoLevelIds[kUndoLevels - 1] = 0;
}

constexpr i32 kMarkerBytes = i32(sizeof(TUndoMarker));
constexpr i32 kLimitsBytes = i32(sizeof(TExtent2D));
// Files move through the store's own buffer in chunks of this size; the
// shared VectorBuf13 of the channels is never touched, so a push made while
// a caller holds a channel leaves its buffer alone.
constexpr i32 kChunk = 65000;
constexpr const char* kUndoStoreTextStoreFile = "HS01.TMP";
constexpr const char* kPropertyFile = "EIGENSCH.TMP";

// The two lines of a refused push (longer than a message text).
constexpr const char* kCapacityLine1 = "Too little storage capacity for data back-up.";
constexpr const char* kCapacityLine2 = "UnDo is not available!";
constexpr int kUndoStoreStripColour = 261;  // the text in the colour that follows
constexpr int kRed = 12;

using TBuffer = std::vector<u8>;

u8 ClampLayer(i32 n) { return u8(std::clamp<i32>(n, 0, LayerCount)); }

void PutMarker(TUndoLevel& level, i32 id, i32 bytes, i32 flags) {
    const TUndoMarker m = MakeUndoMarker(id, bytes, flags);
    UndoLevelWrite(level, &m, kMarkerBytes);
}

// Moves every level one slot deeper; the last slot must be empty.
template <std::size_t N>
void ShiftDeeper(std::array<TUndoLevel, N>& stack) {
    for (std::size_t i = N - 1; i > 0; --i) MoveUndoLevel(stack[i - 1], stack[i]);
}

// Moves every level one slot up; slot 0 must be empty.
template <std::size_t N>
void ShiftUp(std::array<TUndoLevel, N>& stack) {
    for (std::size_t i = 1; i < N; ++i) MoveUndoLevel(stack[i], stack[i - 1]);
}

i64 FileEstimate(const std::string& name) {
    const i64 size = FileSizeOf(name);
    return size > 0 ? size + kMarkerBytes : 0;
}

// A layer's records as last counted, and its marker.
i64 LayerEstimate(int n) {
    const i64 count = LayerRecordCounts[n];
    return count > 0 ? count * i64(sizeof(TVectorRecord)) + kMarkerBytes : 0;
}

// ---- Storing ------------------------------------------------------------------------------

// Appends the bytes of a file; a missing file gives none. Returns the bytes
// the level took.
i32 StoreFile(TUndoLevel& level, const std::string& name, TBuffer& buffer) {
    if (!FileExistsStr(name)) return 0;
    TFile f;
    Assign(f, name);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return 0;
    i32 stored = 0;
    for (;;) {
        u16 done = 0;
        BlockRead(f, buffer.data(), u16(kChunk), done);
        const i32 put = done > 0 ? UndoLevelWrite(level, buffer.data(), done) : 0;
        stored += put;
        if (done < kChunk || put < done) break;
    }
    Close(f);
    return stored;
}

// The header (which also becomes the live one) and each line's 160-byte
// record; the lines' extra blocks are not kept.
i32 StoreTextStore(TUndoLevel& level, TBuffer& buffer) {
    if (!FileExistsStr(kUndoStoreTextStoreFile)) return 0;
    TFile f;
    Assign(f, kUndoStoreTextStoreFile);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return 0;
    TTextBlockHeader header;
    u16 done = 0;
    BlockRead(f, &header, u16(kTextHeaderSize), done);
    i32 stored = 0;
    if (done == kTextHeaderSize) {
        TextBlockHeader = header;
        stored = UndoLevelWrite(level, &header, kTextHeaderSize);
        const int lines = header.lineCount;
        for (int i = 0; i < lines && stored > 0; ++i) {
            BlockRead(f, buffer.data(), u16(kTextLineSize), done);
            if (done < kTextLineSize) break;
            const i32 put = UndoLevelWrite(level, buffer.data(), kTextLineSize);
            stored += put;
            if (put < kTextLineSize) break;
            BlockRead(f, buffer.data(), u16(kTextExtraSize), done);
            if (done < kTextExtraSize) break;
        }
    }
    Close(f);
    return stored;
}

// A section: its marker, the data that store() appends, then the marker
// again with the number of bytes that actually arrived.
// A level in error takes nothing more (each operation on it would show the
// error again).
template <typename Store>
void StoreSection(TUndoLevel& level, i32 id, i32 flags, Store store) {
    if (level.error < 0) return;
    const i32 at = level.position;
    PutMarker(level, id, 0, flags);
    const i32 bytes = store();
    if (level.error < 0) return;
    const i32 end = level.position;
    UndoLevelSeek(level, at);
    PutMarker(level, id, bytes, flags);
    UndoLevelSeek(level, end);
}

// ---- Restoring ----------------------------------------------------------------------------

// Rewrites a file with the next bytes of the level.
void RestoreFile(TUndoLevel& level, const std::string& name, i32 bytes, TBuffer& buffer) {
    TFile f;
    Assign(f, name);
    Rewrite(f, 1);
    if (!f.IsOpen()) return;
    for (i32 left = bytes; left > 0;) {
        const i32 want = std::min(left, kChunk);
        const i32 got = UndoLevelRead(level, buffer.data(), want);
        if (got <= 0) break;
        u16 done = 0;
        BlockWrite(f, buffer.data(), u16(got), done);
        left -= got;
        if (got < want || done < got) break;
    }
    Close(f);
}

// Rewrites HS01.TMP: the header, then each stored line followed by a
// cleared extra block. A section without a whole header leaves an empty
// store and the default header. The header counts the lines written.
void RestoreTextStore(TUndoLevel& level, i32 bytes, TBuffer& buffer) {
    TTextBlockHeader header;
    const i32 got = bytes >= kTextHeaderSize ? UndoLevelRead(level, &header, kTextHeaderSize) : 0;
    if (got < kTextHeaderSize) {
        // Resetting the defaults writes a header of its own: the store is
        // emptied after it.
        InitTextBlockHeader(TextBlockHeader);
        CreateEmptyFile(kUndoStoreTextStoreFile);
        return;
    }
    TextBlockHeader = header;
    TFile f;
    Assign(f, kUndoStoreTextStoreFile);
    Rewrite(f, 1);
    if (!f.IsOpen()) return;
    u16 done = 0;
    BlockWrite(f, &header, u16(kTextHeaderSize), done);
    const i32 stored = (bytes - kTextHeaderSize) / kTextLineSize;
    const i32 lines = std::min<i32>(std::max<i32>(header.lineCount, 0), stored);
    std::fill(buffer.begin() + kTextLineSize, buffer.begin() + kTextSlotSize, u8(0));
    i32 written = 0;
    while (written < lines && done > 0) {
        if (UndoLevelRead(level, buffer.data(), kTextLineSize) < kTextLineSize) break;
        BlockWrite(f, buffer.data(), u16(kTextSlotSize), done);
        if (done < kTextSlotSize) break;
        ++written;
    }
    if (written != header.lineCount) {
        header.lineCount = i16(written);
        TextBlockHeader = header;
        Seek(f, 0);
        BlockWrite(f, &header, u16(kTextHeaderSize), done);
    }
    Close(f);
}

void RestoreLayoutLimits(TUndoLevel& level, i32 bytes) {
    TExtent2D limits;
    if (bytes != kLimitsBytes || UndoLevelRead(level, &limits, kLimitsBytes) < kLimitsBytes) return;
    LayoutLimits = limits;
    DrawingServices.setViewWindow(LayoutLimits);
}

// The flag word of a level's head marker; 0 when there is none.
TUndoParts HeadFlags(TUndoLevel& level) {
    if (level.error < 0) {
        RamFileError(level.error);
        return 0;
    }
    UndoLevelSeek(level, 0);
    TUndoMarker m;
    if (UndoLevelRead(level, &m, kMarkerBytes) < kMarkerBytes || m.kind != 128) return 0;
    return TUndoParts(Round(m.value) & 0xFFFF);
}

// Writes every section of a level back over its work file. Each section
// ends where its marker says, whatever its part took.
void RestoreSections(TUndoLevel& level) {
    if (level.error < 0) return;
    TBuffer buffer(static_cast<std::size_t>(kChunk));
    UndoLevelSeek(level, kMarkerBytes);
    for (;;) {
        TUndoMarker m;
        if (UndoLevelRead(level, &m, kMarkerBytes) < kMarkerBytes || m.kind != 128) break;
        const i32 value = Round(m.value);
        const i32 bytes = std::max(UndoMarkerBytes(m), 0);
        const i32 start = level.position;
        const u8 layer = ClampLayer(Round(m.x));
        SelectionPresent = (value & kUndoSelectionFlag) ? 1 : 0;
        switch (value & ~i32(kUndoSelectionFlag)) {
        case kUndoCurrentLayer:
        case kUndoAllLayers:
            RestoreFile(level, LayerTmpName(layer), bytes, buffer);
            break;
        case kUndoSelection:
            RestoreFile(level, kSelectionFile, bytes, buffer);
            SelectionPresent = 1;
            CurrentLayer = layer;
            DrawingServices.drawLayerButton(layer);
            break;
        case kUndoTextStore: RestoreTextStore(level, bytes, buffer); break;
        case kUndoProperties: RestoreFile(level, kPropertyFile, bytes, buffer); break;
        case kUndoParked: RestoreFile(level, kParkedFile, bytes, buffer); break;
        case kUndoReliefObjects:
            // The objects' caches go with the list they were made for; the
            // base the objects are built on stays.
            RestoreFile(level, LayerTmpName(layer), bytes, buffer);
            DeleteRoTmrFilesKeepBase();
            break;
        case kUndoLayoutLimits: RestoreLayoutLimits(level, bytes); break;
        default: break;
        }
        if (level.error < 0) break;
        UndoLevelSeek(level, start + bytes);
    }
}

}  // namespace

// ---- Markers and the stacks ---------------------------------------------------------------

TUndoMarker MakeUndoMarker(i32 id, i32 bytes, i32 flags) {
    TUndoMarker m = MakeRecord(128, f32(id), 0.0f, f32(flags));
    std::memcpy(reinterpret_cast<u8*>(&m) + offsetof(TVectorRecord, y), &bytes, 4);
    return m;
}

i32 UndoMarkerBytes(const TUndoMarker& marker) {
    i32 bytes;
    std::memcpy(&bytes, reinterpret_cast<const u8*>(&marker) + offsetof(TVectorRecord, y), 4);
    return bytes;
}

void AllocUndoStacks() {
    FreeUndoStacks();
    gAllocated = true;
}

void FreeUndoStacks() {
    for (TUndoLevel& l : UndoStack) FreeUndoLevel(l);
    for (TUndoLevel& l : RedoStack) FreeUndoLevel(l);
    ReleaseSpareUndoBlocks();
    gUndoLevelIds.fill(0);
    gAllocated = false;
}

bool UndoStacksAllocated() { return gAllocated; }

void InitUndoStore() {
    AllocUndoStacks();
    // The relief undo copies of an earlier session are of no use now.
    ClearReliefUndo();
}

u8 StoredReliefObjectLayer() {
    u8 record[90];
    ReadParamRecord(3, record, i32(sizeof record));
    i16 n;
    std::memcpy(&n, record + 88, 2);
    return ClampLayer(n);
}

// ---- The capacity check -------------------------------------------------------------------

i64 EstimateUndoBytes(TUndoParts parts) {
    i64 total = 0;
    if (parts & kUndoCurrentLayer) total += LayerEstimate(std::min<int>(CurrentLayer, kMaxLayers - 1));
    if ((parts & kUndoSelection) && SelectionPresent) total += FileEstimate(kSelectionFile);
    if (parts & kUndoAllLayers)
        for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) total += LayerEstimate(n);
    if (parts & kUndoTextStore) total += FileEstimate(kUndoStoreTextStoreFile);
    if (parts & kUndoProperties) total += FileEstimate(kPropertyFile);
    if (parts & kUndoParked) total += FileEstimate(kParkedFile);
    if (parts & kUndoReliefObjects) total += FileEstimate(LayerTmpName(StoredReliefObjectLayer()));
    if (parts & kUndoLayoutLimits) total += 39;
    return total;
}

bool CheckUndoCapacity(TUndoParts parts) {
    if (EstimateUndoBytes(parts) < kUndoCapacity) return true;
    KernelInfoLine(0, kCapacityLine1, kUndoStoreStripColour, kRed);
    KernelInfoLine(1, kCapacityLine2, kUndoStoreStripColour, kRed);
    DrawingServices.errorSound();
    return false;
}

// ---- Storing a level ----------------------------------------------------------------------

void StoreUndoLevel(TUndoLevel& level, TUndoParts parts) {
    parts = TUndoParts(parts & ~kUndoSelectionFlag);
    if (parts == 0) return;
    DrawingServices.hideMouseCursor();
    TBuffer buffer(static_cast<std::size_t>(kChunk));
    FreeUndoLevel(level);
    const i32 sel = SelectionPresent ? kUndoSelectionFlag : 0;
    PutMarker(level, kUndoHeadId, 1, parts | sel);
    auto file = [&](i32 id, TUndoParts part, const std::string& name) {
        StoreSection(level, id, part | sel, [&] { return StoreFile(level, name, buffer); });
    };
    if (parts & kUndoCurrentLayer) file(CurrentLayer, kUndoCurrentLayer, LayerTmpName(CurrentLayer));
    if ((parts & kUndoSelection) && SelectionPresent) file(CurrentLayer, kUndoSelection, kSelectionFile);
    if (parts & kUndoAllLayers)
        for (int n = 0; n <= LayerCount; ++n) file(n, kUndoAllLayers, LayerTmpName(n));
    if (parts & kUndoTextStore)
        StoreSection(level, kUndoTextStoreId, kUndoTextStore | sel, [&] { return StoreTextStore(level, buffer); });
    if (parts & kUndoProperties) file(kUndoPropertiesId, kUndoProperties, kPropertyFile);
    if (parts & kUndoParked) file(kUndoParkedId, kUndoParked, kParkedFile);
    if (parts & kUndoReliefObjects) {
        const u8 n = StoredReliefObjectLayer();
        file(n, kUndoReliefObjects, LayerTmpName(n));
    }
    if (parts & kUndoLayoutLimits)
        StoreSection(level, kUndoLimitsId, kUndoLayoutLimits | sel,
                     [&] { return UndoLevelWrite(level, &LayoutLimits, kLimitsBytes); });
    if (level.error >= 0) UndoLevelSeek(level, 0);
}

// ---- Push, undo and redo ------------------------------------------------------------------

bool SaveUndoState(TUndoParts parts) {
    parts = TUndoParts(parts & ~kUndoSelectionFlag);
    // Nothing to keep, or no stacks (before start-up, after the exit): a
    // push that would leave an empty newest level is refused instead.
    if (parts == 0 || !gAllocated) return false;
    if (!CheckUndoCapacity(parts)) return false;
    for (TUndoLevel& l : RedoStack) FreeUndoLevel(l);
    FreeUndoLevel(UndoStack[kUndoLevels - 1]);
    ShiftDeeper(UndoStack);
    StoreUndoLevel(UndoStack[0], parts);
    UndoIdsDeeper(++gUndoLastId);
    return true;
}

void SaveUndoLayer(u8 layer) {
    const u8 saved = CurrentLayer;
    CurrentLayer = std::min<u8>(layer, u8(kMaxLayers - 1));
    SaveUndoState(kUndoCurrentLayer);
    CurrentLayer = saved;
}

u64 NewestUndoLevelMark() { return gAllocated && UndoStack[0].size > 0 ? gUndoLevelIds[0] : 0; }

void DropUndoLevelsAbove(u64 mark) {
    if (!gAllocated || mark == 0) return;
    std::size_t at = 0;
    while (at < kUndoLevels && gUndoLevelIds[at] != mark) ++at;
    for (std::size_t k = 0; k < at; ++k) {
        FreeUndoLevel(UndoStack[0]);
        ShiftUp(UndoStack);
        UndoIdsUp();
    }
}

bool RestoreUndoState(i16 direction) {
    CurrentCommand = 2;
    const bool undo = direction == 0;
    if (!gAllocated || (undo ? UndoStack[0] : RedoStack[0]).size < 1) {
        ShowErrorNumber(kMsgNothingToUndo);
        return false;
    }
    TUndoLevel& source = undo ? UndoStack[0] : RedoStack[0];
    const TUndoParts parts = HeadFlags(source);
    // The present state of the same parts goes onto the other stack.
    TUndoLevel present;
    if (undo) {
        FreeUndoLevel(RedoStack[kRedoLevels - 1]);
        ShiftDeeper(RedoStack);
        StoreUndoLevel(RedoStack[0], parts);
    } else {
        StoreUndoLevel(present, parts);
    }
    RestoreSections(source);
    if (undo) {
        FreeUndoLevel(UndoStack[0]);
        ShiftUp(UndoStack);
        UndoIdsUp();
    } else {
        FreeUndoLevel(RedoStack[0]);
        ShiftUp(RedoStack);
        FreeUndoLevel(UndoStack[kUndoLevels - 1]);
        ShiftDeeper(UndoStack);
        MoveUndoLevel(present, UndoStack[0]);
        UndoIdsDeeper(++gUndoLastId);
    }
    FreeUndoLevel(present);
    CountAllLayerRecords();
    DrawingServices.waitMouseRelease();
    return true;
}

}  // namespace quor
