// Relief backups and the relief undo stack. The working relief is one file
// that every change rewrites, so undo keeps whole-file copies in the run
// directory: up to 17 undo copies "RelSichU<n>.TMP" and 16 redo copies
// "RelSichR<n>.TMP" (0 the newest), each with the base relief that went
// with it ("RelBasU<n>.TMP", "RelBasR<n>.TMP"; src/relief/ReliefBase), the
// copy taken before the last relief tool ("RELAR00.BAK"), the previous
// working relief ("RELAR0.BAK") and the background copy ("Hintergr.TMH").
// Nothing is held in memory.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr i32 kReliefUndoSlots = 17;  // 0..16
constexpr i32 kReliefRedoSlots = 16;  // 0..15
constexpr const char* kReliefToolUndoFile = "RELAR00.BAK";
constexpr const char* kSecondReliefFile = "RELAR1.TMR";
constexpr const char* kSecondReliefBakFile = "RELAR1.BAK";
constexpr const char* kReliefBackgroundFile = "Hintergr.TMH";
constexpr i32 kReliefCopyBlock = 200000;

// Texts: nothing to undo or no usable relief; a failed relief write; the
// question whether to take back a relief load; a full disk stops a push.
constexpr i16 kMsgReliefNothing = 42, kMsgReliefWriteFailed = 8, kMsgUndoReliefLoad = 38;
constexpr i16 kMsgReliefDiskFull = 26600;

// Slot names; the index is clamped to the stack (above the top the top
// slot, below 0 slot 0).
std::string ReliefUndoSlotName(i32 n);
std::string ReliefRedoSlotName(i32 n);
// The base relief kept beside slot n; the slot had no base when it is
// missing.
std::string ReliefUndoBaseName(i32 n);
std::string ReliefRedoBaseName(i32 n);

// Empties the redo stack, then (when the disk has room) shifts the undo
// stack up and copies the working relief into slot 0, and the base relief
// beside it. A copy that does not arrive whole is erased, the stack shifted
// back and message 8 shown. True when a copy was pushed.
bool PushReliefUndo();
// Swap the working relief and its base with the newest undo (redo) copy
// and the base kept with it (no base when it had none), keeping the present
// ones on the other stack; an empty stack shows error 42.
void ReliefUndo();
void ReliefRedo();
// The newest redo copy and its base erased (an undo that only put back
// what a refused command had pushed).
void DropNewestReliefRedo();
// Erases both stacks (program start).
void ClearReliefUndo();
// True when the file is smaller than the free space of the work
// directory; otherwise shows the disk-full text.
bool ReliefUndoRoom(std::string_view name);
i32 WorkDirDiskFree();
// Copies a file in blocks of 200000 bytes through the checked wrappers
// (they set CamError). True when the destination got every byte of the
// source. The blocks go beside the destination and replace it only when
// whole: a failed copy leaves the destination as it was.
bool BlockCopyFile(std::string_view source, std::string_view destination);
// The same copy, stopping at the first block written short: then error 8
// and the destination untouched. True on failure, false when the copy
// succeeded.
bool CopyReliefFile(std::string_view source, std::string_view destination);
// CopyReliefFile(working relief, "RELAR00.BAK"); true on failure.
bool SaveUndoRelief();
void RestoreUndoRelief();
void MoveReliefToUndo();
// Before a relief is loaded, imported or created: the working (second)
// relief becomes its backup, an older backup is erased.
void RenameReliefToBak();
void RenameSecondReliefToBak();
// A usable "RELAR0.BAK" becomes the working relief again.
void RestoreReliefFromBak();
// CopyReliefFile(working relief, "Hintergr.TMH"); true on failure.
bool CopyReliefToBackground();
// One drawing undo level of the relief object layer (and the parked
// selection); the drawing undo store's result.
bool SaveDrawingUndoForRelief(bool withParkedSelection);

}  // namespace quor
