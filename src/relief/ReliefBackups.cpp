#include "relief/ReliefBackups.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "drawing/UndoStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/FileReplace.h"
#include "relief/ReliefGrid.h"

namespace quor {

namespace {

// How a block copy went.
struct RbakCopy {
    bool opened = false;    // both files opened
    bool shortWrite = false;
    i64 sourceBytes = 0, written = 0;
};

// Copies source to destination in 200000-byte blocks until a block reads
// short, through the checked wrappers; with stopAtShortWrite the copy ends
// at the first block written short. The blocks go to the file beside the
// destination (sys::BesideName) that takes the destination's place only
// when it holds every byte: a copy that fails on the way (a full disk)
// leaves the old destination as it was.
RbakCopy RbakBlockCopy(std::string_view source, std::string_view destination, bool stopAtShortWrite) {
    RbakCopy c;
    TFile in, out;
    Assign(in, source);
    Reset(in, 1, 0);
    if (!in.IsOpen()) return c;
    c.sourceBytes = FileSize(in);
    Assign(out, sys::BesideName(destination));
    Rewrite(out, 1);
    if (!out.IsOpen()) {
        Close(in);
        return c;
    }
    c.opened = true;
    std::unique_ptr<u8[]> block(new u8[kReliefCopyBlock]);
    i32 got = kReliefCopyBlock;
    while (got == kReliefCopyBlock) {
        got = 0;
        // A read at the end delivers an empty block, not an error.
        if (FilePos(in) < c.sourceBytes) BlockRdL(in, block.get(), kReliefCopyBlock, got);
        if (got <= 0) break;
        i32 put = 0;
        BlockWrL(out, block.get(), got, put);
        c.written += put;
        if (put != got) {
            c.shortWrite = true;
            if (stopAtShortWrite) break;
        }
    }
    Close(out);
    Close(in);
    const bool whole = !c.shortWrite && c.written == c.sourceBytes;
    // Not put in place: the copy did not arrive.
    if (!PlaceBeside(destination, whole, false) && whole) c.shortWrite = true;
    return c;
}

bool RbakExists(const std::string& name) { return FileExistsWild(name); }

constexpr i32 kRbakUndoTop = kReliefUndoSlots - 1, kRbakRedoTop = kReliefRedoSlots - 1;

// One of the two stacks: its copies of the working relief and, beside each,
// the base relief that went with it (none when there was no base).
struct RbakStack {
    std::string (*slot)(i32);
    std::string (*base)(i32);
    i32 top;
};
const RbakStack kRbakUndo{ReliefUndoSlotName, ReliefUndoBaseName, kRbakUndoTop};
const RbakStack kRbakRedo{ReliefRedoSlotName, ReliefRedoBaseName, kRbakRedoTop};

// Stack shifts: up moves slot n to n + 1 from the top down (the top copy
// is dropped), down moves slot n to n - 1 from slot 1 up. A slot's base
// moves with it; a slot without one leaves none behind at its new place.
void RbakMove(const std::string& from, const std::string& to, bool withoutLeavesNone) {
    if (RbakExists(from)) ReNameFile(from, to);
    else if (withoutLeavesNone) EraseIfExists(to);
}

void RbakShiftUp(const RbakStack& s) {
    for (i32 n = s.top - 1; n >= 0; --n) {
        const bool copy = RbakExists(s.slot(n));
        RbakMove(s.slot(n), s.slot(n + 1), false);
        RbakMove(s.base(n), s.base(n + 1), copy);
    }
}

void RbakShiftDown(const RbakStack& s) {
    for (i32 n = 1; n <= s.top; ++n) {
        const bool copy = RbakExists(s.slot(n));
        RbakMove(s.slot(n), s.slot(n - 1), false);
        RbakMove(s.base(n), s.base(n - 1), copy);
    }
}

void RbakClear(const RbakStack& s) {
    for (i32 n = 0; n <= s.top; ++n) {
        EraseIfExists(s.slot(n));
        EraseIfExists(s.base(n));
    }
}

// Copies the working relief into slot 0 of a stack that has just been
// shifted up, and the base beside it (a copy with the base: a push; else
// the caller moves the base). A copy that did not arrive whole is erased
// and the stack shifted back: a truncated slot would later restore as a
// damaged relief.
bool RbakCopyIntoSlot0(const RbakStack& s, bool withBase) {
    EraseIfExists(s.base(0));
    bool whole = BlockCopyFile(CurrentReliefFile, s.slot(0));
    if (whole && withBase && RbakExists(kReliefBaseFile)) whole = BlockCopyFile(kReliefBaseFile, s.base(0));
    if (whole) return true;
    EraseIfExists(s.slot(0));
    EraseIfExists(s.base(0));
    RbakShiftDown(s);
    ShowErrorNumber(kMsgReliefWriteFailed);
    return false;
}

// The working relief and its base swapped with the newest copy of from,
// the present ones kept as the newest of to.
void RbakSwap(const RbakStack& from, const RbakStack& to) {
    if (!RbakExists(from.slot(0))) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    RbakShiftUp(to);
    if (RbakCopyIntoSlot0(to, false)) RbakMove(kReliefBaseFile, to.base(0), false);
    ReNameFile(from.slot(0), CurrentReliefFile);
    RbakMove(from.base(0), kReliefBaseFile, true);
    RbakShiftDown(from);
}

}  // namespace

std::string ReliefUndoSlotName(i32 n) { return "RelSichU" + std::to_string(std::clamp(n, 0, kRbakUndoTop)) + ".TMP"; }

std::string ReliefRedoSlotName(i32 n) { return "RelSichR" + std::to_string(std::clamp(n, 0, kRbakRedoTop)) + ".TMP"; }

std::string ReliefUndoBaseName(i32 n) { return "RelBasU" + std::to_string(std::clamp(n, 0, kRbakUndoTop)) + ".TMP"; }

std::string ReliefRedoBaseName(i32 n) { return "RelBasR" + std::to_string(std::clamp(n, 0, kRbakRedoTop)) + ".TMP"; }

bool PushReliefUndo() {
    RbakClear(kRbakRedo);
    if (!ReliefUndoRoom(CurrentReliefFile)) return false;
    if (!RbakExists(CurrentReliefFile)) return false;  // nothing to keep
    RbakShiftUp(kRbakUndo);
    return RbakCopyIntoSlot0(kRbakUndo, true);
}

void ReliefUndo() { RbakSwap(kRbakUndo, kRbakRedo); }

void ReliefRedo() { RbakSwap(kRbakRedo, kRbakUndo); }

void DropNewestReliefRedo() {
    EraseIfExists(ReliefRedoSlotName(0));
    EraseIfExists(ReliefRedoBaseName(0));
}

void ClearReliefUndo() {
    RbakClear(kRbakUndo);
    RbakClear(kRbakRedo);
}

bool ReliefUndoRoom(std::string_view name) {
    if (FileSizeOf(name) < i64(WorkDirDiskFree())) return true;
    ShowInfo(MessageText(kMsgReliefDiskFull, -39));
    return false;
}

i32 WorkDirDiskFree() {
    if (WorkDir.empty()) return INT32_MAX;
    // Paths carry no drive: the run directory's file system is asked.
    const i64 free = DiskFreeBytes(0);
    return free > INT32_MAX ? INT32_MAX : i32(std::max<i64>(free, 0));
}

bool BlockCopyFile(std::string_view source, std::string_view destination) {
    const RbakCopy c = RbakBlockCopy(source, destination, false);
    return c.opened && !c.shortWrite && c.written == c.sourceBytes;
}

bool CopyReliefFile(std::string_view source, std::string_view destination) {
    const RbakCopy c = RbakBlockCopy(source, destination, true);
    if (!c.opened) return true;
    if (c.shortWrite || c.written != c.sourceBytes) {
        ShowErrorNumber(kMsgReliefWriteFailed);
        return true;
    }
    return false;
}

bool SaveUndoRelief() { return CopyReliefFile(CurrentReliefFile, kReliefToolUndoFile); }

void RestoreUndoRelief() { RenameIfExists(kReliefToolUndoFile, CurrentReliefFile); }

void MoveReliefToUndo() { RenameIfExists(CurrentReliefFile, kReliefToolUndoFile); }

namespace {

void RbakToBak(const std::string& file, const std::string& bak) {
    EraseIfExists(bak);
    if (!RbakExists(file)) return;
    TFile f;
    Assign(f, file);
    ReName(f, bak);
}

}  // namespace

void RenameReliefToBak() { RbakToBak(CurrentReliefFile, kWorkReliefBakFile); }

void RenameSecondReliefToBak() { RbakToBak(kSecondReliefFile, kSecondReliefBakFile); }

void RestoreReliefFromBak() {
    if (!ReliefFileUsable(kWorkReliefBakFile)) return;
    EraseIfExists(CurrentReliefFile);
    ReNameFile(kWorkReliefBakFile, CurrentReliefFile);
}

bool CopyReliefToBackground() { return CopyReliefFile(CurrentReliefFile, kReliefBackgroundFile); }

bool SaveDrawingUndoForRelief(bool withParkedSelection) {
    return SaveUndoState(TUndoParts(kUndoReliefObjects | (withParkedSelection ? kUndoParked : 0)));
}

}  // namespace quor
