// Contour milling after its dialog: the input contours oriented, the path
// block (header, the path builder's records, end record) appended to the
// target layer, the re-edit block of the run, and what becomes of the source
// contours. Also the path block of contours taken over unchanged (798) and
// the proposal of command 702's target layer.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

// Texts of the cycles.
constexpr i16 kMsgMillingTitle = 1476;
constexpr i16 kMsgContourToPathTitle = 3736;
constexpr i16 kMsgLayerMillingTitle = 4166;
constexpr i16 kMsgTargetLayer = 1423;
constexpr i16 kMsgMoreLayers = 1513;
constexpr i16 kMsgTargetIsCurrent = 1921;

constexpr i16 kSelectionWorkColour = 12;
constexpr u8 kCleanupFlagsMilling = 7;  // path records, 3D records, property links
constexpr u8 kCleanupFlagsTakeOver = 5; // arcs stay
constexpr u8 kMillingToolMask = 31;

// The input of a run as PrepareCamInput left it: whether it came from the
// selection, the selection's records as taken (they go back unchanged when
// the source is kept) and how many records the current layer held.
struct TMillingSource {
    bool selection = false;
    std::vector<TVectorRecord> taken;
    i64 layerRecords = 0;
};
// Reads the input of VekAR1.TMP and the current layer's size.
TMillingSource TakeMillingSource();

// Steps after the dialog of commands 701/797 and of the re-edit: undo
// level, oriented input, path block into the target layer, re-edit block.
// True when the path builder made a path.
bool MillContourPath(const TCamCycleParams& params, TToolRecord& tool);

// One run of the path builder without an undo level: VekAR1.TMP oriented
// into VekArZw.TMP, the path block appended to the target layer with the
// record as given (a fixed offset above 0 replaces the tool's width and
// the allowance; it is reset to -1 after the build) and the re-edit block.
// VekAR1.TMP is left holding the builder's thinned input. True when the
// path builder made a path.
bool MillOrientedBlock(TCamCycleParams& work, TToolRecord& tool);

// Command 798 after its dialog: VekAR1.TMP appended to the target layer as
// it stands, inside a path block when stored with the tool.
void TakeOverContourPath(const TCamCycleParams& params, const TToolRecord& tool);

// The source contours after a run: kept ('N') or deleted ('J'). A source
// is never deleted when no path was made.
void TreatSourceContours(const TMillingSource& source, char deleteSource, bool pathMade);

// The re-edit block of the path block that starts at headerStart in the
// current layer's file: the input copied into a queue file, the record
// appended to CAMEdDB.TMP and the header's colour record linked. Returns
// the block position, -1 when nothing was stored.
i32 StoreCamEditRecord(const std::string& workFile, i32 headerStart, const TCamCycleParams& params);

// Command 702's target layer when the entry names none (or the current one).
i16 ProposedTargetLayer(i16 stored, int current, int layerCount);

// The entry of a layer in record 80 (layers above 50 use none).
bool ReadLayerCamEntry(int layer, TLayerCamSettings& entry);
void WriteLayerCamEntry(int layer, const TLayerCamSettings& entry);

}  // namespace quor
