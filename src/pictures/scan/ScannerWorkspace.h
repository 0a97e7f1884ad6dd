// The scanner workspace (main-loop command 9917, workspace 17): a black-and-
// white picture brought into the scan raster from a file, the clipboard or
// a scanner program, cleaned up with the raster tools and vectorised into
// the current layer.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "shell/MainLoop.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kScannerWorkspace = 17;
constexpr TCommandCode kScannerWorkspaceCommand = 9917;
constexpr const char* kScannerPicture = "M6-Scanner.gif";
// Parameter record 39: the scanner program's path (a short string).
constexpr i16 kScannerProgramRecord = 39;
constexpr i32 kScannerProgramRecordBytes = 256;
// What the scanner program leaves in the work directory, looked for in
// this order.
constexpr std::array<const char*, 3> kScannerResultFiles = {"QSCAN.PCX", "QSCAN.BMP", "QSCAN.TIF"};

// Message texts.
constexpr u16 kMsgScanInfoSize = 136, kMsgScanInfoNone = 279, kMsgScanInfoDpi = 292, kMsgScanInfoLayer = 11622;
constexpr u16 kMsgScannerLine1 = 2218, kMsgScannerLine2 = 2219;
constexpr u16 kMsgScannerPaste = 1919, kMsgScannerChoose = 11621;
constexpr u16 kMsgScannerNotExecutable = 11623;

// The workspace's command loop; ends on a command of 9998 or more, which
// stays pending for the main loop.
void ScannerWorkspaceLoop(i16 workspace);
// 9917 in the main loop: the drawing put aside around the workspace.
void ScannerWorkspaceCommand();
// The routine of a workspace command code, or null.
TCommandHandler ScannerCommandFor(TCommandCode code);

// 8202: paste, run the scanner program or choose it.
void RunScanner();
// The scanner menu at the mouse (32 pixels higher): paste when the clipboard
// holds a picture, the program when record 39 names one, and the choice of
// the program. Returns the number of entries; actions[k] says what entry
// k + 1 does.
enum : u8 { kScannerPaste = 1, kScannerRun, kScannerChoose };
i32 BuildScannerMenu(TMenuList& menu, std::array<ShortString<39>, 11>& lines, const std::string& program,
                     std::array<u8, 3>& actions);

// The information panel: raster size, resolution, current layer.
void ShowScanInfo();

// The scanner program of record 39 ("" when none); a path whose file is gone
// is dropped from the record.
std::string ScannerProgram();

}  // namespace quor
