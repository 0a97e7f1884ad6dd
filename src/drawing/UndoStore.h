// The undo and redo store: every command that changes drawing data first
// pushes a level holding copies of the work files it is about to change.
// Levels live in memory (UndoLevel); undo and redo write a level back over
// the work files and keep the present state on the other stack. A push
// clears the redo stack. 17 undo and 16 redo levels are kept.
//
// A level is a stream of sections, each opened by a 13-byte marker record
// (kind 128; x the part's identifier, y the number of data bytes that
// follow as a 32-bit integer, value the part's flag plus 0x80 when a
// selection was present), after a head marker (x -1, y 1, value the whole
// flag word) that no data follow. A marker counts the bytes that were
// stored, so a file that could not be read whole leaves a short section and
// every later section of the level restores intact.
#pragma once

#include <array>

#include "drawing/UndoLevel.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The parts of a level (flag word of SaveUndoState).
using TUndoParts = u16;
constexpr TUndoParts kUndoCurrentLayer = 0x01;  // Layer<n>.TMP of CurrentLayer
constexpr TUndoParts kUndoSelection = 0x02;     // VekAR1.TMP, only while a selection is present
constexpr TUndoParts kUndoAllLayers = 0x04;     // Layer0.TMP .. Layer<LayerCount>.TMP
constexpr TUndoParts kUndoTextStore = 0x08;     // HS01.TMP without the lines' extra blocks
constexpr TUndoParts kUndoProperties = 0x10;    // EIGENSCH.TMP
constexpr TUndoParts kUndoParked = 0x20;        // VekArZw.TMP
constexpr TUndoParts kUndoReliefObjects = 0x40; // the relief object layer
constexpr TUndoParts kUndoSelectionFlag = 0x80; // inside a level: a selection was present
constexpr TUndoParts kUndoLayoutLimits = 0x100; // the 18 bytes of LayoutLimits

constexpr int kUndoLevels = 17;
constexpr int kRedoLevels = 16;
// A push whose estimate reaches this is refused.
constexpr i64 kUndoCapacity = kUndoMaxBytes;

// Marker identifiers of the parts that are not layers.
constexpr i32 kUndoHeadId = -1;
constexpr i32 kUndoTextStoreId = -2;
constexpr i32 kUndoPropertiesId = -3;
constexpr i32 kUndoParkedId = -4;
constexpr i32 kUndoLimitsId = -4;

// Nothing to undo or redo.
constexpr u16 kMsgNothingToUndo = 42;

using TUndoMarker = TVectorRecord;

extern std::array<TUndoLevel, kUndoLevels> UndoStack;  // newest at 0
extern std::array<TUndoLevel, kRedoLevels> RedoStack;  // newest at 0

// Pushes one level for the parts. False (and nothing changed) when the
// capacity check refuses; callers run on without an undo level.
bool SaveUndoState(TUndoParts parts);
// SaveUndoState(1) for a layer, which is current only during the push.
void SaveUndoLayer(u8 layer);
// The number of the newest undo level (0 when there is none): a command
// that runs other commands inside it keeps it to take their levels off
// again with DropUndoLevelsAbove.
u64 NewestUndoLevelMark();
// Frees the levels pushed after the level with the mark, which becomes the
// newest again; when that level is no longer on the stack, every level
// goes (none of them can be trusted to belong before the command).
void DropUndoLevelsAbove(u64 mark);
// 0 undo, any other value redo. True when a level was restored; the caller
// then redraws. An empty stack: message 42 and false. Sets CurrentCommand
// to 2.
bool RestoreUndoState(i16 direction);

// Both stacks with every level empty; FreeUndoStacks frees every block and
// leaves no stack until the next AllocUndoStacks.
void AllocUndoStacks();
void FreeUndoStacks();
bool UndoStacksAllocated();

// The bytes a push of the parts would take, from the record counts and file
// sizes; a push is refused from kUndoCapacity on.
i64 EstimateUndoBytes(TUndoParts parts);
// True when a push may go on; otherwise two lines in the top strip, the
// error sound, and false.
bool CheckUndoCapacity(TUndoParts parts);
// Stores the parts into a level (its old contents freed first).
void StoreUndoLevel(TUndoLevel& level, TUndoParts parts);

// The layer whose contours belong to relief objects (parameter record 3
// byte 88), within 0..LayerCount.
u8 StoredReliefObjectLayer();

// Builds a marker record; y carries the byte count as a 32-bit integer.
TUndoMarker MakeUndoMarker(i32 id, i32 bytes, i32 flags);
i32 UndoMarkerBytes(const TUndoMarker& marker);

// Module init: both stacks empty.
void InitUndoStore();

}  // namespace quor
