/*
 * Turns failed file calls into a code in ReliefIoState: an operation runs, the I/O result is read,
 * and a failure stores its code, overwriting an earlier one, until the end of a run takes it.
 * Writing a whole file chains these steps: rewrite, block write and close work on a beside-file,
 * and the state they leave decides whether it replaces the old one. The name helpers only cut
 * strings, and the pixel helpers fetch the view transform through ReliefViewServices on each call,
 * so those services must be wired before anything is drawn.
 */
#include "relief/ReliefGuardedIo.h"

#include <cstdint>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "relief/ReliefGrid.h"

namespace quor {

TReliefViewServices ReliefViewServices;

namespace {

// Bounds two things in ReadTextLineGuarded: the characters stored in a line and the failed reads
// it puts up with.
constexpr i32 kRgioMaxLine = 255;
constexpr i16 kRgioDrawColour = 7;

// Raises the state (the guarded routines never lower it).
void RgioRaise(i16 code) { ReliefIoState = code; }

// Saturates instead of wrapping: 3000000000 becomes 2147483647, and a negative input of whatever
// size becomes -1.
i32 RgioClampToI32(i64 v) {
    if (v < 0) return -1;
    return v > INT32_MAX ? INT32_MAX : i32(v);
}

// The position of the file name inside a path (after the last backslash,
// slash or colon).
std::size_t RgioNameStart(std::string_view path) {
    const std::size_t p = path.find_last_of("\\/:");
    // Without a separator the whole path is the file name, so the folder part comes out empty.
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string RgioCut(std::string s, i32 max) {
    if (max < 0) max = 0;
    if (s.size() > std::size_t(max)) s.resize(std::size_t(max));
    return s;
}

TReliefViewTransform RgioView() {
    TReliefViewTransform t;
    ReliefViewServices.viewTransform(t);
    return t;
}

}  // namespace

// ---- Guarded file operations ---------------------------------------------------

void GuardedReset(TFile& f, i32 recordSize, u8 fileMode) {
    // Drops a result left by an earlier call, so the check at the end judges this open alone.
    IOResult();
    FileMode = fileMode;
    sys::Reset(f, recordSize);
    // FileMode is global and applies to later opens too, so it goes back to 2 before the result is
    // looked at, on failure as well.
    FileMode = 2;
    if (IOResult() != 0) RgioRaise(kReliefIoReset);
}

void GuardedReset(TFile& f, std::string_view name, i32 recordSize, u8 fileMode) {
    sys::Assign(f, name);
    GuardedReset(f, recordSize, fileMode);
}

bool ResetTextGuarded(TTextFile& f) {
    FileMode = 0;
    sys::ResetText(f);
    FileMode = 2;
    if (IOResult() == 0) return true;
    RgioRaise(kReliefIoReset);
    return false;
}

bool ResetTextGuarded(TTextFile& f, std::string_view name) {
    sys::Assign(f, name);
    return ResetTextGuarded(f);
}

void GuardedRewrite(TFile& f, i32 recordSize) {
    IOResult();
    sys::Rewrite(f, recordSize);
    if (IOResult() != 0) RgioRaise(kReliefIoRewrite);
}

void GuardedRewrite(TFile& f, std::string_view name, i32 recordSize) {
    sys::Assign(f, name);
    GuardedRewrite(f, recordSize);
}

void GuardedBlockRead(TFile& f, void* buffer, i32 count, i32& done) {
    done = 0;
    IOResult();
    // Nothing to move is no failure: done stays 0 and the state is left alone.
    if (count <= 0) return;
    i64 n = 0;
    sys::BlockRead(f, buffer, count, &n);
    if (IOResult() != 0) {
        RgioRaise(kReliefIoBlock);
        return;
    }
    // Reached only after a clean result, so a partial count from a failed read is never reported.
    // A short count without an error is passed on, and the caller has to compare it with count.
    done = i32(n);
}

void GuardedBlockWrite(TFile& f, const void* buffer, i32 count, i32& done) {
    done = 0;
    IOResult();
    if (count <= 0) return;
    i64 n = 0;
    sys::BlockWrite(f, buffer, count, &n);
    if (IOResult() != 0) {
        RgioRaise(kReliefIoBlock);
        return;
    }
    done = i32(n);
}

void GuardedClose(TFile& f) {
    IOResult();
    sys::Close(f);
    if (IOResult() > 0) RgioRaise(kReliefIoClose);
}

void ReadTextLineGuarded(TTextFile& f, std::string& line, i32 maxLength) {
    line.clear();
    IOResult();
    i32 failed = 0;
    // The length test counts stored characters. With maxLength 80 a line of 300 characters is read
    // through to its line feed and 80 are kept; with maxLength 255 or more the loop stops at 255
    // and the rest stays for the next call.
    while (i32(line.size()) < kRgioMaxLine && failed < kRgioMaxLine) {
        if (sys::Eof(f)) {
            IOResult();
            break;
        }
        const char c = sys::ReadChar(f);
        if (IOResult() > 0) {
            RgioRaise(kReliefIoReadLine);
            ++failed;
            // Tries again after a failed read; the count of failures keeps a file that fails for
            // good from looping forever.
            continue;
        }
        if (c == '\n') break;
        if (c == '\r') continue;
        if (i32(line.size()) < maxLength) line += c;
    }
}

bool GuardedDeleteFile(std::string_view name) {
    IOResult();
    // A file that is not there counts as deleted, which lets GuardedRename go on when there is
    // nothing to replace.
    if (!sys::FileExists(name)) return true;
    TFile f;
    sys::Assign(f, name);
    sys::Erase(f);
    if (IOResult() == 0) return true;
    RgioRaise(kReliefIoReset);
    return false;
}

bool PutBesideInPlace(std::string_view name, i16 stateBefore, bool durable) {
    const bool whole = ReliefIoState == stateBefore;
    const i32 pending = CamError;
    // CamError is set to 0 for the call and put back after it, so a pending error cannot influence
    // the placing and the placing cannot change the caller's error.
    CamError = 0;
    const bool placed = PlaceBeside(name, whole, durable);
    CamError = pending;
    // When the writing had already failed, its own code stays in the state instead of being
    // overwritten by the rename code.
    if (whole && !placed) RgioRaise(kReliefIoRename);
    return placed;
}

bool WriteFileBeside(std::string_view name, const void* bytes, i32 count) {
    // Judged on this write alone; a state an earlier call left comes back.
    const i16 outer = ReliefIoState;
    // Starting from 0 makes 0 the state before the write, which is what PutBesideInPlace is given
    // below.
    ReliefIoState = 0;
    TFile f;
    GuardedRewrite(f, sys::BesideName(name), 1);
    if (f.IsOpen()) {
        i32 done = 0;
        GuardedBlockWrite(f, bytes, count, done);
        // A short write without an I/O result (the disk filled up) still
        // leaves the file cut.
        if (done != count && ReliefIoState == 0) RgioRaise(kReliefIoBlock);
        GuardedClose(f);
    }
    // Runs after a failed write too: the raised state then differs from 0, and the beside-file is
    // dropped instead of placed.
    PutBesideInPlace(name, 0);
    if (ReliefIoState != 0) return false;
    // Only success brings the earlier code back; after a failure the new code replaces it.
    ReliefIoState = outer;
    return true;
}

void GuardedRename(std::string_view oldName, std::string_view newName) {
    // Decided on this erase alone: a state an unrelated earlier call left
    // must not silently skip a backup or restore.
    if (!GuardedDeleteFile(newName)) return;
    TFile f;
    sys::Assign(f, oldName);
    sys::Rename(f, newName);
    if (IOResult() != 0) RgioRaise(kReliefIoRename);
}

// ---- Names and the system -----------------------------------------------------

bool ReliefFileExists(std::string_view name) { return !name.empty() && sys::FileExists(name); }

// Cuts at the first dot while the extension starts at the last: "part.v2.rel" gives the name
// "part" and the extension ".rel", and ".v2" is in neither.
void ReliefBaseName(std::string_view path, std::string& name) {
    const std::string_view file = path.substr(RgioNameStart(path));
    const std::size_t dot = file.find('.');
    name = dot == std::string_view::npos ? std::string() : std::string(file.substr(0, dot));
}

void ReliefFileNamePart(std::string_view path, char letter, std::string& out) {
    const std::size_t start = RgioNameStart(path);
    switch (letter) {
    case 'D': out = std::string(path.substr(0, start)); break;
    case 'E': {
        const std::string_view file = path.substr(start);
        const std::size_t dot = file.rfind('.');
        out = dot == std::string_view::npos ? std::string() : std::string(file.substr(dot));
        break;
    }
    case 'N': ReliefBaseName(path, out); break;
    default: break;
    }
}

void ReliefSplitFileName(std::string_view path, std::string& folder, i32 folderMax, std::string& name, i32 nameMax,
                         std::string& extension, i32 extensionMax) {
    // The three parts are taken into locals before an output is assigned, so path may be a view of
    // one of the output strings.
    std::string d, n, e;
    ReliefFileNamePart(path, 'D', d);
    ReliefFileNamePart(path, 'N', n);
    ReliefFileNamePart(path, 'E', e);
    folder = RgioCut(d, folderMax);
    name = RgioCut(n, nameMax);
    extension = RgioCut(e, extensionMax);
}

void ReliefBackupFileName(std::string_view path, std::string& out) {
    std::string d, n;
    ReliefFileNamePart(path, 'D', d);
    ReliefBaseName(path, n);
    out = d + n + ".BAK";
}

f64 ReliefParseFloat(std::string_view text, i32& errorPosition) { return ValFloat(text, errorPosition); }

i32 ReliefDiskFree(u8 drive) { return RgioClampToI32(DiskFreeBytes(drive)); }

i32 ReliefFreeMemory() {
    const i64 m = sys::FreeMemory();
    // A failed query counts as no memory here, unlike ReliefDiskFree, which passes it on as -1.
    return m < 0 ? 0 : RgioClampToI32(m);
}

// ---- Forwarders ---------------------------------------------------------------

// Outside a run split into parts, beginning a part begins the bar.
void ReliefProgressBegin(i32 total) { KernelProgressBeginPart(total); }
void ReliefProgressBeginPart(i32 total) { KernelProgressBeginPart(total); }
void ReliefProgressShow(i32 position) { KernelProgressShow(position); }
bool ReliefEscPressed() { return CorrEscPressed(); }
void ReliefSetDrawMode(i32 rasterOperation, i32 colourCode) { CorrSetDrawMode(rasterOperation, colourCode); }
void ReliefMoveTo(f64 x, f64 y) { CorrMoveTo(x, y); }
void ReliefLineTo(f64 x, f64 y) { CorrLineTo(x, y); }
void ReliefPointMark(i32 markerType, f64 x, f64 y) { CorrPointMark(markerType, x, y); }

// ---- Pixels of the drawing view ---------------------------------------------------

i32 WorldToScreenX(f64 x) {
    const TReliefViewTransform t = RgioView();
    // With originX 10, scaleX 4 and left 100, x = 25 gives 15 * 4 + 100 = 160.
    return Round((x - f64(t.originX)) * f64(t.scaleX)) + t.left;
}

i32 WorldToScreenY(f64 y) {
    const TReliefViewTransform t = RgioView();
    // World y grows upwards and screen y downwards, so the distance is taken off the bottom edge.
    return t.bottom - Round((y - f64(t.originY)) * f64(t.scaleY));
}

void DrawRowSpan(const TReliefHeader& header, i32 columnA, i32 columnB, i32 screenRow) {
    const TReliefViewTransform t = RgioView();
    // The origin is subtracted once and both ends use the same transform, so they stay consistent
    // with WorldToScreenX for the same columns.
    const f64 x0 = f64(header.x0) - f64(t.originX);
    const f64 dx = f64(header.dx);
    const i32 a = t.left + Round((x0 + f64(columnA) * dx) * f64(t.scaleX));
    const i32 b = t.left + Round((x0 + f64(columnB) * dx) * f64(t.scaleX));
    ReliefViewServices.screenLine(a, screenRow, b, screenRow, kRgioDrawColour);
}

void DrawPixelDot(i32 x, i32 y) { ReliefViewServices.screenLine(x - 1, y, x, y, kRgioDrawColour); }

// ---- The result of a run --------------------------------------------------------

u8 TakeReliefResult() {
    const i16 s = ReliefIoState;
    // Cleared before the code is judged, so each outcome leaves the state at 0 for the next run.
    ReliefIoState = 0;
    if (s == 0) return 0;
    if (s == kReliefIoBlock) return 1;
    if (s == kReliefIoToolKind) return 3;
    return 4;
}

}  // namespace quor
