/*
 * Runs a command loop that reads one command per pass, finds its handler in a small table here or
 * else in the scan command table, and redraws the raster on request. The scanner menu is one such
 * handler: it takes the clipboard's picture, runs an outside program and loads what that leaves
 * behind, or stores which program to use. The scan globals and the raster file are the state
 * shared with the raster commands. The command that ends the loop travels on in CurrentCommand, so
 * it must outlast the return to the drawing view.
 */
#include "pictures/scan/ScannerWorkspace.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/LayerCommands.h"
#include "drawing/ProjectCommands.h"
#include "drawing/ScanRaster.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/screen/Clipboard.h"
#include "foundation/screen/ExternalPrograms.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "pictures/scan/ScanEditCommands.h"
#include "pictures/scan/ScanPictureCommands.h"
#include "pictures/scan/ScanPictures.h"
#include "pictures/scan/VectoriseCommand.h"
#include "platform/Backend.h"
#include "platform/Process.h"
#include "platform/PascalFile.h"
#include "shell/MenuBar.h"
#include "shell/ReadCommand.h"
#include "shell/SettingsMenu.h"
#include "toolpath/CamErrors.h"
#include "ui/ButtonBox.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr TFileKind kAnyFileKind = 10;  // with ".*": every file
constexpr u8 kScannerCursor = 5;  // the system cross
constexpr TCommandCode kScannerLeave = 9998;

std::string ScannerMsg(u16 n) { return MessageText(i16(n), -39); }

struct TScannerRow {
    TCommandCode code;
    TCommandHandler handler;
};

// The workspace's own rows; the raster commands come from the scan command
// table.
const std::array<TScannerRow, 8> kScannerRows = {{
    {1092, ColourSettingsMenu},
    {1105, ShowFullScan},
    {1106, [] { ZoomScan(0); }},
    {1107, [] { ZoomScan(1); }},
    {7926, [] {
         // The layer is changed first, because the file and colour on the next line are asked of
         // whichever layer is then current.
         ChangeCurrentLayer(false);
         DrawVectorFile(CurrentLayerFile(), kRopCopy, CurrentLayerColor(), 0);
     }},
    {8002, [] { VectoriseCommand(kVectoriseOutlines); }},
    {8003, [] { VectoriseCommand(kVectoriseStrokes); }},
    {8202, RunScanner},
}};

// The record is a length byte followed by the text, so a path is cut after 255 bytes. An empty
// path writes length 0, which ScannerProgram reads back as no program.
void StoreScannerProgram(const std::string& path) {
    u8 r[kScannerProgramRecordBytes] = {};
    const std::size_t n = std::min<std::size_t>(path.size(), 255);
    r[0] = u8(n);
    std::memcpy(r + 1, path.data(), n);
    WriteParamRecord(kScannerProgramRecord, r, kScannerProgramRecordBytes);
}

// The clipboard's picture as it is now (empty when there is none).
TClipboardBitmap ClipboardPicture() {
    TClipboardBitmap bm;
    const TClipboardHooks& h = GetClipboardHooks();
    // A failed getBitmap may have filled part of bm, so a fresh empty picture is returned instead;
    // callers tell it by its width of 0.
    if (!ClipboardHasBitmap() || !h.getBitmap || !h.getBitmap(bm)) return TClipboardBitmap{};
    return bm;
}

bool SamePicture(const TClipboardBitmap& a, const TClipboardBitmap& b) {
    return a.width == b.width && a.height == b.height && a.bitsPerPixel == b.bitsPerPixel && a.pixels == b.pixels;
}

// Record 8 and the view are touched only after the conversion succeeded, so a failed paste stores
// nothing here.
void TakeClipboardPicture() {
    if (!ClipboardBitmapToScanFile()) return;
    PutScanSettings();
    ShowFullScan();
}

// Waits for the started scanner program to end, the window repainted
// meanwhile; false when Esc (confirmed) stopped the waiting. The program
// runs in real time, and so does the wait.
bool ScannerProgramEnded(i32 pid) {
    TStartedProgramWait pace;
    for (;;) {
        i32 code = 0;
        if (ProcessEnded(pid, code)) return true;
        // Without a backend no Esc could arrive to stop the wait. The test stands after the
        // process test, so a program that has already ended is still reported as ended.
        if (!ActiveBackend()) return false;
        Delay(20);
        MouseButtonState();  // the window's messages: repaints and keys
        if (RedrawRequest) {
            RedrawScan();
            RedrawRequest = 0;
        }
        if (KeyBuffer.count > 0 && EscPressed()) return false;
    }
}

// Runs the scanner program in the work directory until it ends. Esc
// (confirmed) stops waiting and leaves the program alone. True when it
// ended.
bool RunScannerProgram(const std::string& program) {
    std::string why;
    // The program's own window takes the mouse while it runs.
    ReleaseMouse();
    // A pid of 0 means the program did not start, and why is then not shown. From here every way
    // out must capture the mouse again, since it was released above.
    const i32 pid = StartProcessIn({program}, WorkDir, &why);
    if (pid == 0) {
        CaptureMouse();
        ShowError(MessageText(kMsgProgramNotStarted, -39) + "\r\n" + program);
        return false;
    }
    const bool ended = ScannerProgramEnded(pid);
    CaptureMouse();
    if (!ended || !ActiveBackend()) return false;
    WaitMouseRelease();
    return true;
}

void ChooseScannerProgram() {
    std::string name;
    SelectFile(std::string(), ".*", kAnyFileKind, 0, name);
    // No selection keeps the program stored before.
    if (name.empty()) return;
    // Any executable file serves; a file that cannot run is refused.
    const std::string os = OsPathOf(name, false);
    if (os.empty() || access(os.c_str(), X_OK) != 0) {
        ShowError(ScannerMsg(kMsgScannerNotExecutable) + "\r\n" + DisplayPath(name));
        return;
    }
    StoreScannerProgram(name);
}

}  // namespace

// The buffer starts as zeros, so without a stored record the length byte gives an empty path. A
// length byte is at most 255, which keeps the string inside the 256 bytes.
std::string ScannerProgram() {
    u8 r[kScannerProgramRecordBytes] = {};
    ReadParamRecord(kScannerProgramRecord, r, kScannerProgramRecordBytes);
    std::string path(reinterpret_cast<const char*>(r + 1), std::size_t(r[0]));
    if (!path.empty() && !sys::FileExists(path)) {
        path.clear();
        StoreScannerProgram(path);
    }
    return path;
}

// The first two entries are optional, so an entry's number does not tell its action; actions is
// filled in step with the captions. With no clipboard picture and no program the only entry is the
// choice, n is 1 and actions[0] is kScannerChoose.
i32 BuildScannerMenu(TMenuList& m, std::array<ShortString<39>, 11>& lines, const std::string& program,
                     std::array<u8, 3>& actions) {
    lines = {};
    lines[0] = ScannerMsg(kMsgScannerLine1);
    lines[1] = ScannerMsg(kMsgScannerLine2);
    InitMenuList(m);
    m.X = MouseX;
    // The top edge is held at 0: a mouse at row 20 would otherwise put the menu at -12.
    m.Y = i16(std::max(MouseY - 32, 0));
    m.Title = "Scanner";
    m.PictureName = "ScannerLogo";
    m.PictureWidth = 50;
    m.PictureHeight = 38;
    // The menu keeps a pointer to the caller's array, so lines must live until the menu has run.
    m.TextLines = lines.data();
    i32 n = 0;
    auto add = [&](const std::string& caption, const char* icon, u8 action) {
        m.Captions[std::size_t(n)] = caption;
        m.Keywords[std::size_t(n)] = icon;
        actions[std::size_t(n++)] = action;
    };
    if (ClipboardHasBitmap()) add(ScannerMsg(kMsgScannerPaste), "ZwiEinfgueg", kScannerPaste);
    if (!program.empty()) add(program.substr(0, 49), "SCANNER", kScannerRun);
    add(ScannerMsg(kMsgScannerChoose), "SPEICHE", kScannerChoose);
    m.Result = 1;
    return n;
}

void RunScanner() {
    const std::string program = ScannerProgram();
    std::array<ShortString<39>, 11> lines{};
    std::array<u8, 3> actions{};
    TMenuList m;
    const i32 n = BuildScannerMenu(m, lines, program, actions);
    RunMenuList(m);
    // Any result outside the entries built, such as a menu left without a choice, does nothing and
    // also protects the index into actions.
    if (m.Result < 1 || m.Result > n) return;
    switch (actions[std::size_t(m.Result - 1)]) {
    case kScannerPaste: TakeClipboardPicture(); break;
    case kScannerRun: {
        // Results of an earlier run are erased first, so a file found afterwards was written
        // during this one.
        for (const char* f : kScannerResultFiles) EraseIfExists(WorkDir + f);
        // A picture left on the clipboard from before does not hide the
        // scan: the clipboard counts only when the program changed it.
        const TClipboardBitmap before = ClipboardPicture();
        if (!RunScannerProgram(program)) break;
        const TClipboardBitmap after = ClipboardPicture();
        // A changed clipboard wins over result files. If the program copies exactly the picture
        // that was there before, it counts as unchanged and the files are looked at.
        if (after.width > 0 && !SamePicture(before, after)) {
            TakeClipboardPicture();
            break;
        }
        // The first file found is taken: with both QSCAN.PCX and QSCAN.BMP present only the PCX is
        // loaded.
        for (const char* f : kScannerResultFiles)
            if (sys::FileExists(WorkDir + f)) {
                LoadScanPicture(WorkDir + f);
                break;
            }
        break;
    }
    default: ChooseScannerProgram(); break;
    }
}

void ShowScanInfo() {
    std::array<std::string, 7> labels{}, values{};
    if (ScanDataPresent()) {
        labels[0] = ScannerMsg(kMsgScanInfoSize);
        values[0] = std::to_string(ScanWidth) + "x" + std::to_string(ScanHeight);
    } else {
        labels[0] = ScannerMsg(kMsgScanInfoNone);
    }
    labels[1] = ScannerMsg(kMsgScanInfoDpi);
    values[1] = std::to_string(ScanDpi);
    labels[2] = ScannerMsg(kMsgScanInfoLayer);
    values[2] = std::to_string(CurrentLayer);
    ShowInfoPanel(labels, values);
}

// The workspace's own rows are searched first, so a code listed there hides the same code in the
// scan command table. Null means the loop runs nothing for that command.
TCommandHandler ScannerCommandFor(TCommandCode code) {
    for (const TScannerRow& r : kScannerRows)
        if (r.code == code) return r.handler;
    return ScanCommandFor(i16(code));
}

void ScannerWorkspaceLoop(i16 workspace) {
    ViewWorkspaceMode = 4;
    RestoreToolBar();
    // The workspace's list stands in the icon panel's place while it runs.
    const TOwnMenuListScope ownList;
    SelectMenuWithPicture(workspace, kScannerPicture);
    // The information panel shows the scan globals, so the settings are loaded before it is drawn.
    LoadScanSettings();
    ShowFullScan();
    ShowScanInfo();
    DefaultCursorMode = kScannerCursor;
    // Bounded only by the user: every pass waits in ReadCommand.
    do {
        HideMouseCursor();
        CursorMode = kScannerCursor;
        ReadCommand();
        RestoreToolBar();
        // A handler may set CurrentCommand itself: VectoriseCommand puts 9998 there, and the loop
        // then ends after this pass. The closing test compares unsigned, so a negative code ends
        // the loop too.
        if (TCommandHandler h = ScannerCommandFor(CurrentCommand)) h();
        ReportCamError();
        // The error is cleared after its report, because the vectorising steps stop at once when
        // CamError is still above 0.
        CamError = 0;
        WaitMouseRelease();
        if (RedrawRequest) {
            RedrawScan();
            RedrawRequest = 0;
        }
    } while (u16(CurrentCommand) < u16(kScannerLeave));
    ViewWorkspaceMode = 0;
}

void ScannerWorkspaceCommand() {
    SuspendDrawingView();
    ScannerWorkspaceLoop(kScannerWorkspace);
    // Resuming the view may alter CurrentCommand, so the leaving command is kept aside and put
    // back for the main loop.
    const TCommandCode leaving = CurrentCommand;
    ResumeDrawingView(0);
    CurrentCommand = leaving;
}

}  // namespace quor
