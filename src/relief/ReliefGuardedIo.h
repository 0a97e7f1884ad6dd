// Guarded relief file I/O: file operations that never raise and never show
// anything. Each clears the pending I/O result, does one operation and, when
// it failed, raises ReliefIoState; a long operation takes the state once at
// its end (TakeReliefResult). ReliefIoState is the state of the toolpath
// kernel's guarded work files (CorrIoState): one state under two names.
// Beside them: file-name helpers, free disk and memory, forwarders to the
// progress bar, Esc and the drawing view, and the pixel helpers the relief
// tools draw with.
#pragma once

#include <string>
#include <string_view>

#include "foundation/base/StandIns.h"
#include "platform/FileReplace.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"

namespace quor {

struct TReliefHeader;

// Side effects: every guarded routine below may raise this state; only
// TakeReliefResult lowers it.
inline i16& ReliefIoState = CorrIoState;

// Codes the guarded routines set.
constexpr i16 kReliefIoReset = 1001;   // open for reading, erase
constexpr i16 kReliefIoClose = 1004;
constexpr i16 kReliefIoRename = 1006;
constexpr i16 kReliefIoReadLine = 1007;
constexpr i16 kReliefIoRewrite = 1008;
constexpr i16 kReliefIoBlock = 1011;
// Codes of other relief routines in the same state.
constexpr i16 kReliefIoAborted = 1, kReliefIoToolKind = 1105;

// ---- Guarded file operations ---------------------------------------------------
// The file variable is assigned (sys::Assign) by the caller, or by the
// overloads that take a name.

// Opens for reading with FileMode set to fileMode for the open (0
// read-only, 1 write-only, 2 read/write); FileMode is 2 afterwards.
void GuardedReset(TFile& f, i32 recordSize, u8 fileMode);
void GuardedReset(TFile& f, std::string_view name, i32 recordSize, u8 fileMode);
// Opens a text file for reading; false (1001) when it did not open.
bool ResetTextGuarded(TTextFile& f);
bool ResetTextGuarded(TTextFile& f, std::string_view name);
void GuardedRewrite(TFile& f, i32 recordSize);
void GuardedRewrite(TFile& f, std::string_view name, i32 recordSize);
// done: the records moved; 0 (and 1011) on failure. A short read at the end
// of the file is no failure.
void GuardedBlockRead(TFile& f, void* buffer, i32 count, i32& done);
void GuardedBlockWrite(TFile& f, const void* buffer, i32 count, i32& done);
void GuardedClose(TFile& f);
// One line: characters up to a line feed, the end of the file or 255
// characters; carriage returns are skipped; characters beyond maxLength are
// read and dropped. Each failed read raises 1007; after 255 failed reads
// the line ends.
void ReadTextLineGuarded(TTextFile& f, std::string& line, i32 maxLength);
// Erases the file when it exists; true unless the erase failed (1001).
bool GuardedDeleteFile(std::string_view name);
// Replaces newName by oldName. The rename runs when erasing newName worked,
// whatever state earlier calls left; a failed rename raises 1006.
void GuardedRename(std::string_view oldName, std::string_view newName);
// A file for the user is written beside its name (sys::BesideName) and
// takes the name's place (PutBesideInPlace) only when the writing left
// ReliefIoState as it was before it began; otherwise the beside-file goes
// and a file of that name stays as it was. A failed replace raises 1006.
// True when name holds the new file. durable false: a work file, not
// flushed to the disk (sys::PlaceBeside).
bool PutBesideInPlace(std::string_view name, i16 stateBefore, bool durable = true);
// The whole of bytes written beside the name and put in its place: true
// when the name now holds them. Otherwise ReliefIoState is raised (1008,
// 1011, 1004 or 1006) and a file of that name stays as it was.
bool WriteFileBeside(std::string_view name, const void* bytes, i32 count);

// ---- Names and the system -----------------------------------------------------

bool ReliefFileExists(std::string_view name);
// The file name up to its first dot; empty when it has no dot.
void ReliefBaseName(std::string_view path, std::string& name);
// 'D' the folder with its trailing backslash, 'E' the extension (from the
// last dot) with its dot, 'N' ReliefBaseName; any other letter leaves out.
void ReliefFileNamePart(std::string_view path, char letter, std::string& out);
void ReliefSplitFileName(std::string_view path, std::string& folder, i32 folderMax, std::string& name, i32 nameMax,
                         std::string& extension, i32 extensionMax);
// Folder + base name + ".BAK".
void ReliefBackupFileName(std::string_view path, std::string& out);
// errorPosition 0 when the whole text was a number.
f64 ReliefParseFloat(std::string_view text, i32& errorPosition);
// Free bytes of the run directory's file system (paths have no drive
// here, so the drive is not asked); 2^31 and more as 2147483647, a failed
// query (negative) as -1.
i32 ReliefDiskFree(u8 drive);
// Available physical memory, 2^31 and more as 2147483647.
i32 ReliefFreeMemory();

// ---- Forwarders ---------------------------------------------------------------

void ReliefProgressBegin(i32 total);
void ReliefProgressBeginPart(i32 total);
void ReliefProgressShow(i32 position);
// Esc confirmed sets CamError 1.
bool ReliefEscPressed();
void ReliefSetDrawMode(i32 rasterOperation, i32 colourCode);
void ReliefMoveTo(f64 x, f64 y);
void ReliefLineTo(f64 x, f64 y);
void ReliefPointMark(i32 markerType, f64 x, f64 y);

// ---- Pixels of the drawing view ---------------------------------------------------

// The drawing view's transform and pixel rectangle.
struct TReliefViewTransform {
    f32 originX = 0, originY = 0, scaleX = 1, scaleY = 1;
    i16 left = 0, top = 0, right = 0, bottom = 0;
    f32 maxX = 0, maxY = 0;  // world coordinates at the right and top edges
};
// What the relief kernels need of the screen; the program wires it.
struct TReliefViewServices {
    QUOR_SEAM(ReliefViewServices, viewTransform, void (*)(TReliefViewTransform& transform));
    // A line in screen pixels in a colour code (copy mode).
    QUOR_SEAM(ReliefViewServices, screenLine, void (*)(i32 x1, i32 y1, i32 x2, i32 y2, i16 colourCode));
    // The pen of the screen in pixels, and a rectangle outline with it.
    QUOR_SEAM(ReliefViewServices, penMoveTo, void (*)(i32 x, i32 y));
    QUOR_SEAM(ReliefViewServices, penLineTo, void (*)(i32 x, i32 y));
    QUOR_SEAM(ReliefViewServices, frameRect, void (*)(i32 x1, i32 y1, i32 x2, i32 y2));
    // Redraws the graphic window in a redraw mode (7 after the working
    // relief changed).
    QUOR_SEAM(ReliefViewServices, redraw, void (*)(u8 mode));
};
extern TReliefViewServices ReliefViewServices;

i32 WorldToScreenX(f64 x);
i32 WorldToScreenY(f64 y);
// Colour code 7, one line on a screen row between the screen x of two
// columns of the relief.
void DrawRowSpan(const TReliefHeader& header, i32 columnA, i32 columnB, i32 screenRow);
// Colour code 7, a line from (x - 1, y) to (x, y).
void DrawPixelDot(i32 x, i32 y);

// ---- The result of a run --------------------------------------------------------

// 0 when ReliefIoState is 0, 1 for 1011, 3 for 1105, 4 for any other code;
// clears the state.
u8 TakeReliefResult();

}  // namespace quor
