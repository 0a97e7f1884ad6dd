/*
 * Takes the program from its first step to its exit. MainProcedure finds the program directory,
 * runs ProgramInit, opens the document from the command line and enters the command loop.
 * ProgramInit depends on its order: write test, parameters, window, message and menu files, exit
 * procedure, menus, work files, log, then the collected warnings. The exit steps stand in one
 * place, whether reached through the exit chain or through ExitCleanupAndHalt, and the flag of a
 * failed write test shortens them. The parameter block carries settings and run time from one
 * session to the next.
 */
#include "shell/ProgramStart.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dental/DentalJobFile.h"
#include "drawing/CamEditData.h"
#include "drawing/FontCatalogue.h"
#include "drawing/LayerQueries.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/Sounds.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/Cp1252.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "platform/TextRender.h"
#include "shell/CommandTable.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramOptions.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/SessionLog.h"
#include "shell/ShellServices.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

// While this is not zero, the exit steps offer the recovery menu instead of saving the parameters.
u8 StartupInProgress = 0;
u32 ProgramStartTick = 0;
u32 StartupPauseMs = 0;
std::string ProgramFolder;
std::string CommandLineDocument;
// A relief file that the exit steps hand to ReplaceFile for CurrentReliefFile; empty means nothing
// to put back.
std::string ExitPutBackRelief;

namespace {

constexpr const char* kTestFileName = "QR-TestNam.bak";
constexpr char kTestText[] = "QUOR write test: 0123456789 (ok)!?.";
// WriteAccessTest uses the length 35 as a number; sizeof also counts the closing zero, hence the
// 1.
static_assert(sizeof kTestText - 1 == 35, "the write test text has 35 characters");

constexpr u32 kMaximiseStyle = 0x1000000;
constexpr const char* kDataCheckList = "FehlerDatei.TXT";
constexpr const char* kSupportAddress = "support@quor-cam.example";

// The exit chain's previous head, put back by the exit procedure.
ExitProcedure gPreviousExit = nullptr;
// The write test failed: nothing of the session was set up.
bool gWriteTestFailed = false;

// An absent block or an offset outside record n reads as 0, so callers need no check of their own.
u8 ProgramStartParamByte(TParamRecord n, i32 at) {
    if (!ParamBlock || at < 0 || at >= ParamRecordSize(n)) return 0;
    return ParamBlock[ParamRecordOffset(n) + at];
}

i16 ParamI16(TParamRecord n, i32 at) {
    // Both bytes must lie inside the record: with 20 bytes, offset 18 is read and 19 gives 0.
    if (!ParamBlock || at < 0 || at + 2 > ParamRecordSize(n)) return 0;
    i16 v;
    // Copied bytewise, since the offset need not be aligned for an i16.
    std::memcpy(&v, ParamBlock + ParamRecordOffset(n) + at, 2);
    return v;
}

std::string UpperUml(std::string s) {
    UpperCaseUml(s);
    return s;
}

void ApplyPaletteAndCrosshair() {
    ShellServices.selectPalettePreset(ParamI16(3, 50));
    SetCrosshairPattern(ProgramStartParamByte(3, 62));
}

void ResetChannels() {
    InitRamChannels();
    // Marks the disk channels as unused without closing anything, so it has to run before a
    // channel is opened.
    for (i32 c = 1; c <= kDiskChannels; ++c) ChannelModes[c] = 0;
}

void CloseAllChannels() {
    for (i32 c = 1; c <= kDiskChannels; ++c)
        if (ChannelModes[c] != 0) CloseChannel(c);
}

// The size of the first file matching the name (wildcards allowed); -1 none.
i64 FoundFileSize(const std::string& name) {
    TFindEntry search;
    i64 size = -1;
    if (FindFirstEntry(name, faArchive, search) == 0) size = search.rec.Size;
    FindCloseEntry(search);
    return size;
}

void DrawCurrentLayerButton() { DrawLayerButton(CurrentLayer, false); }

void ReleaseWindow() {
    if (Backend* b = ActiveBackend()) b->SetCursor(SysCursor::Arrow);
    ReleaseDrawDC();
    PaletteBuffer.clear();
    // The callers test MainWnd, so zero here keeps the window from being released twice.
    MainWnd = 0;
}

// The exit procedure's steps; the caller ends the program.
void ExitCleanupSteps() {
    // A job that runs on the machine ends first, with the driver's safe end
    // on the line, before anything else can take time or close the port.
    if (!gWriteTestFailed) ShellServices.closeMachineDriver();
    PlaySoundCue(30);
    Delay(600);
    if (!gWriteTestFailed && !ExitPutBackRelief.empty() && sys::FileExists(ExitPutBackRelief))
        ReplaceFile(ExitPutBackRelief, CurrentReliefFile);
    ExitPutBackRelief.clear();
    for (const char* n : {"RELAR0.BAK", "RELAR1.TMR", "RELAR1.BAK", "RELAR2.TMR", "RELAR2.BAK"})
        if (!gWriteTestFailed) EraseIfExists(n);
    // Taken out of the global first, so that a second pass through these steps does not call it
    // again.
    ExitProcedure previous = gPreviousExit;
    gPreviousExit = nullptr;
    if (gWriteTestFailed) {
        // The run directory cannot be written: nothing was loaded or opened.
        ReleaseMouse();
        if (MainWnd) ReleaseWindow();
        if (previous) previous();
        return;
    }
    if (StartupInProgress) {
        RecoveryMenu();
    } else if (ParamBlock) {
        if (ReliefWorkspaceActive && FileSizeOf("VekArZw.TMP") > 1)
            ShellServices.restoreParkedSelection();
        ShellServices.mergeSelectionInto(CurrentLayerFile());
        // The work area goes into record 3, the session's run time into record 0.
        std::memcpy(ParamBlock + ParamRecordOffset(3) + 14, &LayoutLimits, 18);
        // The copy above fills 18 bytes from offset 14 of record 3; another size of TExtent2D
        // would overwrite its neighbours or leave the area short.
        static_assert(sizeof(TExtent2D) == 18);
        u8* r0 = ParamBlock + ParamRecordOffset(0);
        i32 ms, total;
        std::memcpy(&ms, r0 + 48, 4);
        std::memcpy(&total, r0 + 52, 4);
        // Milliseconds of this session become whole seconds: 90500 adds 90. ms is then set to zero
        // so the same time is not added again in the next session.
        total = i32(i64(total) + ms / 1000);
        ms = 0;
        std::memcpy(r0 + 48, &ms, 4);
        std::memcpy(r0 + 52, &total, 4);
        if (ProgramStartParamByte(3, 87) == 0) ShellServices.saveQuestion(-1, 2);
        ShellServices.loadDefaultTextLine();
        // Stands after the changes to records 0 and 3, which have to be in ParamBlock by then.
        LoadOrSaveParams(false);
    }
    ShellServices.dropSignBuffers();
    ShellServices.closeComPort();
    LogTimestamped("Ende: ");
    CreateEmptyFile("RELAR0.BAK");
    CloseAllChannels();
    ShellServices.freeFontCache();
    ShellServices.freeMarkerList();
    ShellServices.deletePLayerFiles(0);
    CloseMenuFile();
    if (MessageFile.IsOpen()) Close(MessageFile);
    FreeMenuTables();
    ShellServices.freeUndoStores();
    ReleaseMouse();
    if (MainWnd) ReleaseWindow();
    if (previous) previous();
}

}  // namespace

// Sets the globals and file-level flags back to their starting values. ProgramFolder and
// CommandLineDocument are emptied too, so a caller fills them after this.
void InitProgramStart() {
    StartupInProgress = 0;
    ProgramStartTick = 0;
    StartupPauseMs = 0;
    gPreviousExit = nullptr;
    gWriteTestFailed = false;
    ProgramFolder.clear();
    CommandLineDocument.clear();
    ExitPutBackRelief.clear();
}

// ---- Directories ---------------------------------------------------------------

void SetProgramDirs() {
    std::string cur = sys::GetCurrentDir();
    if (cur.empty() || cur.back() != '\\') cur += '\\';
    ProgramDir = cur;
    WorkDir = ProgramDir;
}

void FindProgramDir() {
    std::string folder = ProgramFolder;
    if (folder.empty()) {
        std::string exe;
        ExecutablePath(exe, -1);
        folder = FileDirOf(exe);
    }
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    std::string cur = sys::GetCurrentDir();
    if (cur.empty() || cur.back() != '\\') cur += '\\';
    // Compared in capitals, so a difference in case causes no change; when no folder is known the
    // current directory stays.
    if (!folder.empty() && UpperUml(folder) != UpperUml(cur)) ChangeDir(folder);
    SetProgramDirs();
}

std::string TopFolderOfPath(const std::string& path) {
    // Skips the drive part such as "C:\" and looks for the next backslash. For
    // "C:\Programs\Quor\q.exe" p is 9, so the result is the first 12 characters, "C:\Programs\".
    std::string rest = PCopy(path, 4, 255);
    int p = PPos("\\", rest);
    if (p == 0) return path;
    return PCopy(path, 1, 3 + p);
}

bool InstalledUnderProgramFiles(const std::string& exePath, const std::string& programFiles) {
    std::string exeTop = UpperUml(TopFolderOfPath(exePath));
    std::string pfTop = UpperUml(TopFolderOfPath(programFiles));
    if (!programFiles.empty() && exeTop == pfTop) return true;
    std::string pf = UpperUml(programFiles);
    // Covers a program in the plain folder while the system names the (x86) one: from "C:\PROGRAM
    // FILES (X86)" the text before " (X86)" is cut out, and the program's folder has to begin with
    // it.
    int x = PPos(" (X86)", pf);
    if (x > 0) {
        std::string cut = PCopy(pf, 1, x - 1);
        std::string exeFolder = UpperUml(FileDirOf(exePath));
        return !cut.empty() && exeFolder.compare(0, cut.size(), cut) == 0;
    }
    return false;
}

// ---- Write test ------------------------------------------------------------------

bool WriteAccessTest() {
    // Reading IOResult clears an error left from before, so CamError speaks for this test alone.
    IOResult();
    CamError = 0;
    bool ok = false;
    {
        TFile f;
        Assign(f, kTestFileName);
        Rewrite(f, 1);
        if (CamError == 0) {
            i32 done = 0;
            BlockWrL(f, kTestText, 35, done);
            if (CamError == 0 && done != 35) CamError = kErrBlock;
        }
        if (CamError == 0) Close(f);
        if (CamError == 0) Reset(f, 1, 2);
        // Larger than the text, so that surplus bytes in the file show up as a count other than
        // 35.
        char buf[1000];
        i32 got = 0;
        if (CamError == 0) BlockRdL(f, buf, 1000, got);
        if (CamError == 0) Close(f);
        ok = CamError == 0 && got == 35 && std::memcmp(buf, kTestText, 35) == 0;
        // A failed step skips the regular Close; the handle must not stay open when the file is
        // erased.
        if (f.IsOpen()) sys::Close(f);
    }
    EraseIfExists(kTestFileName);
    IOResult();
    // False stands for a passed test, as the result answers whether to warn.
    if (ok) return false;
    // Set before the exit steps run, which then take their short path without saving or erasing
    // session files.
    gWriteTestFailed = true;
    CurrentCommand = 9999;
    const std::string why = "quor: the run directory " + sys::GetCurrentDir() +
                            " cannot be written (write test failed); the program ends.";
    std::fprintf(stderr, "%s\n", Cp1252ToUtf8(why).c_str());
    if (ActiveBackend()) {
        BoxSpec box;
        box.caption = "QUOR";
        // ProgramInit runs the test before the message file is opened, so English texts are given
        // as a fallback.
        box.text = MessageTextOr(6045, "The program folder cannot be written:") + "\r\n" +
                   DisplayPath(sys::GetCurrentDir()) + "\r\n" + MessageTextOr(6046, "The program ends.");
        box.buttons = {kIdOk};
        RunBox(box);
    }
    ExitCleanupAndHalt(kExitWriteTestFailed);
}

// ---- Session work files and folders -------------------------------------------------

void CreateSessionWorkFiles() {
    for (const std::string& n : {std::string("VekAR1.TMP"), std::string("VekAR2.TMP"), CurrentReliefFile,
                                 std::string("EIGENSCH.TMP"), std::string("RAHMEN.TMP"), std::string("HS01.TMP"),
                                 std::string("HS07.TMP"), std::string("VekArZw.TMP")})
        CreateFileIfMissing(n);
    EnsureLayerFiles();
    EnsureCamEditDatabase();
}

void ClearReadOnlyInFolder(const std::string& folder) {
    TFindEntry search;
    // SetFAttr with faArchive alone drops the other attributes, among them read-only, which would
    // block writing.
    for (i32 r = FindFirstEntry(folder + "*.*", faArchive, search); r == 0; r = FindNextEntry(search))
        if (search.rec.Attr != faArchive) SetFAttr(folder + search.rec.Name, faArchive);
    FindCloseEntry(search);
}

void ClearKilledSaves() {
    const auto any = [](std::string_view) { return true; };
    // WorkDir is filtered by name: leftovers of *.TM? files and of shipped data, which CopyWhole
    // writes under such temporary names.
    sys::ClearBesideFiles(WorkDir, [](std::string_view name) {
        return sys::WildMatch("*.TM?", name) || IsShippedRunData(name);
    });
    // In these two folders a leftover of any name is cleared.
    sys::ClearBesideFiles(WorkDir + "PROJECT\\", any);
    sys::ClearBesideFiles(DentalModuleFolder(), any);
}

void EnsureProjectFolder() {
    const std::string folder = WorkDir + "PROJECT";
    if (DirExists(folder)) return;
    ForceDirs(folder);
    // The folder is looked up again because the result of ForceDirs is not used; the line appears
    // only when it was really made.
    if (DirExists(folder)) ShowInfoLine(1, MessageText(6047, -39) + " " + DisplayPath(folder), 261, 274);
}

void ReportDataErrors() {
    i32 layerErrors = ShellServices.countLayerDataErrors();
    i32 textErrors = ShellServices.countTextDataErrors();
    if (layerErrors + textErrors == 0) return;
    LogCommand(0, "Layerdatenfehler= " + std::to_string(layerErrors) + " " + "Textdatenfehler= " +
                      std::to_string(textErrors));
    ShowInfo(MessageText(1234, -39) + "\r\n" + std::to_string(layerErrors + textErrors) + " " +
             MessageText(278, -29));
    Delay(200);
}

// ---- Start warnings ----------------------------------------------------------------

std::string StartWarningText(u8 bits) {
    if (bits == 0) return std::string();
    std::string exe;
    ExecutablePath(exe, -1);
    std::string head = "F: " + std::string(bits < 10 ? "0" : "") + std::to_string(bits);
    std::vector<std::string> lines{head};
    const bool programFiles = bits & kWarnProgramFiles;
    // The write test and parameter warnings share one text, so only the number in the head tells
    // them apart.
    const bool other = bits & (kWarnWriteTest | kWarnParamError);
    if (programFiles) {
        lines.push_back(MessageText(1505, -29));
        lines.push_back(MessageText(124, -15) + " " + DisplayPath(exe));
    }
    if (other) lines.push_back(MessageText(4021, -39));
    if (programFiles) {
        lines.push_back(MessageText(4079, -39));
        lines.push_back(MessageText(4080, -39));
    } else {
        lines.push_back(MessageText(4022, -39));
    }
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) text += (k ? "\r\n" : "") + lines[k];
    return text;
}

void ReportMissingFonts() {
    for (const text::MissingFontFile& m : text::MissingFontFiles()) {
        std::string line = "Font file missing: " + m.file + " (Debian package " + m.package + "); " + m.face +
                           (m.fallback.empty() ? " cannot be drawn" : " is drawn with " + m.fallback);
        std::fprintf(stderr, "quor: %s\n", line.c_str());
        // The console gets UTF-8, the log Windows-1252, so the text is converted here.
        LogCommand(0, Utf8ToCp1252Dropped(line));
    }
}

void ShowStartWarnings(u8 bits) {
    std::string text = StartWarningText(bits);
    if (!text.empty()) ShowInfo(text);
}

void StartupPause() {
    const u32 start = TickCount();
    ClearKeyBuffer();
    // 101 turns of 20 ms make about two seconds; a key or mouse button ends the wait early.
    for (int k = 0; k < 101; ++k) {
        Delay(20);
        MouseButtonState();
        if (KeyBuffer.count > 0 || ButtonCode != 0) break;
    }
    // Takes the key that ended the pause out of the queue, so the command loop does not act on it.
    if (KeyPressed()) ReadKey();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    StartupPauseMs += TickCount() - start;
}

void ReportFirstFrame() {
    // QUOR_START_TIMES=1: one stderr line with the wall-clock time of the
    // first complete frame and the time the start pause took, so that a
    // caller can measure from the process start with the pause left out.
    const char* want = std::getenv("QUOR_START_TIMES");
    if (!want || *want != '1') return;
    // Puts the frame on the screen before the clock is read, so the time printed includes it.
    PresentIfChanged(true);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "quor: first frame at %lld.%03ld s, start pause %u ms, main procedure %u ms\n",
                 static_cast<long long>(now.tv_sec), now.tv_nsec / 1000000, unsigned(StartupPauseMs),
                 unsigned(TickCount() - ProgramStartTick));
}

// ---- Installation check -------------------------------------------------------------

const std::vector<TDataFileCheck>& DataFileChecks() {
    // The other platform's resource library, archiver library, device driver
    // and Type 1 table have no files of their own here: icons are PNG files
    // with drawn stand-ins, LHA and Type 1 fonts are read by linked
    // libraries and direct output uses the serial ports.
    static const std::vector<TDataFileCheck> kChecks{
        {"TKSBiPrg.DAT", "Info"},        {"*.QZE", "Font(s)"},         {"Q4Help.TXT", "Hilfetexte"},
        {"QUOR.TX0", "Meldungen"},       {"QUOR.TXT", "Men\xFCtexte"}, {"TKSBild.DAT", "Bilddaten"},
    };
    return kChecks;
}

std::string CheckDataFileLine(const std::string& name, const std::string& description, bool present) {
    // Fixed columns: the quoted name fills 20 characters, the description runs from 22 to 40, and
    // the colon follows at 42, so the lines of the list stand under each other.
    std::string line = PadRight("\"" + name + "\"", 20).substr(0, 20);
    line += " " + description;
    line = PadRight(line, 40).substr(0, 40);
    line += std::string(" : ") + (present ? " 1 = vorhanden" : " 0 = fehlt");
    if (line.size() > 80) line.resize(80);
    return line;
}

void CheckDataFiles() {
    std::vector<std::string> lines;
    int missing = 0;
    for (const TDataFileCheck& c : DataFileChecks()) {
        // FoundFileSize gives -1 for an absent file, so an absent file and one of 10 bytes or
        // fewer both count as missing. For *.QZE the first match decides.
        bool present = FoundFileSize(c.name) > 10;
        if (!present) ++missing;
        lines.push_back(CheckDataFileLine(c.name, c.description, present));
    }
    if (missing == 0) return;
    ErrorSound();
    // Message texts 6040-6044: the box's sentence, then the address.
    std::string text;
    for (i16 n = 6040; n <= 6044; ++n) text += MessageText(n, -39) + "\r\n";
    ShowInfo(text + kSupportAddress);
    TTextFile f;
    Assign(f, kDataCheckList);
    RewriteT(f);
    if (f.IsOpen()) {
        for (const std::string& l : lines) sys::WriteLn(f, l);
        Close(f);
    }
    ShellServices.showListFile(kDataCheckList);
}

// ---- Start menus ---------------------------------------------------------------------

void LoadStartMenus(u8 flags) {
    CommandTable.reset();
    PanelEntries.reset();
    LayoutPanelSlots();
    SelectMenu(-1);
    if (!(flags & kInitNoStartMenus)) {
        LoadMenuBar(0);
        SelectMenu(2);
    }
}

// ---- Program initialisation -------------------------------------------------------------

void ProgramInit(u8 flags, i16 show) {
    CamError = 0;
    std::string exe;
    ExecutablePath(exe, -1);
    // Warnings are collected as bits because no window exists yet; ShowStartWarnings shows them
    // near the end.
    u8 warnings = 0;
    if (InstalledUnderProgramFiles(exe, ProgramFilesFolder())) warnings |= kWarnProgramFiles;
    // Comes before the parameters are loaded and the work files are made, since a failure ends the
    // program inside the call.
    if (WriteAccessTest()) warnings |= kWarnWriteTest;

    ViewKind = 254;
    ToolBarKind = (flags & kInitWorkspaceToolBar) ? 2 : 1;
    MenuGroups = 7;
    LastCursorMode = 0;

    LoadParams();
    // Read directly after LoadParams, before a later call can change CamError.
    if (CamError > 0) warnings |= kWarnParamError;
    DisplayMode = StartupSettings.DisplayMode;
    if (DisplayMode < 1 || DisplayMode > 3) DisplayMode = 2;
    ApplyViewSettings();
    ShellServices.applyColourScheme(ParamI16(3, 124));
    PaletteEntryCount = 245;
    PaletteOffset = 42;

    // The hooks are in place before the window is created, so a paint or size event during
    // creation already finds them.
    PaintRedrawHook = RedrawCurrentView;
    ResizeLayoutHook = ScreenLayout;
    BeforePaintHook = ClosePopupsHook;
    CreateMainWindow(kMaximiseStyle, show);
    AcquireDrawDC();
    GetClientExtent(ScreenWidth, ScreenHeight);
    ResetViewPort();
    ApplyDefaultPalette();
    CopyPenMode();
    ApplyPaletteAndCrosshair();
    KeyPressed();

    OpenMessageFile();
    OpenMenuFile();
    ScreenLayout();
    ClearReadOnlyInFolder(WorkDir);
    ClearReadOnlyInFolder(WorkDir + "PROJECT\\");
    ClearKilledSaves();

    // The earlier procedure is kept before ExitCleanup takes its place, so the exit steps can call
    // it at their end.
    gPreviousExit = GetExitProcedure();
    SetExitProcedure(ExitCleanup);
    TIconPanelHooks panelHooks;
    panelHooks.selectBarItemMenu = SelectBarItemMenu;
    panelHooks.requestSelectCommand = RequestSelectCommand;
    panelHooks.drawLayerButton = DrawCurrentLayerButton;
    SetIconPanelHooks(panelHooks);
    CaptureMouse();
    ZoomToBox(LayoutLimits);
    UpdateWindowTitle(kProgramVersion);
    PlaySoundCue(10);
    ShellServices.resetFontEditorState();
    // The catalogue is built when QUORQZE.PAR is absent; deleting that file forces a rebuild at
    // the next start.
    if (!FileExistsStr("QUORQZE.PAR")) ShellServices.buildFontCatalogue();
    ResetChannels();
    DrawingWorkspaceActive = 1;
    LoadStartMenus(flags);
    CursorMode = 4;
    ClearKeyBuffer();
    ShellServices.clearSelection();
    if (!(flags & kInitNoDrawingData)) {
        EnsureLayerFiles();
        ShellServices.resetFontState();
        CreateSessionWorkFiles();
        CheckFontFilesPresent();
    }
    TrackViewCursor();
    WaitMouseRelease();
    ReleaseMouse();
    // Comes before ReportMissingFonts and ReportDataErrors, which write to the log.
    StartSessionLog();
    ReportMissingFonts();
    if (!(flags & kInitNoDrawingData)) {
        ShellServices.loadTextBlockHeader();
        ShellServices.loadScanSettings();
        WLayerDataPresent = AnyLayerFileUsed(1) ? 1 : 0;
        PLayerDataPresent = AnyLayerFileUsed(2) ? 1 : 0;
        EnsureProjectFolder();
        ReportDataErrors();
    }
    ShowStartWarnings(warnings);
    if (ParamLoadNotice != 0) ShowErrorNumber(u16(ParamLoadNotice));
    if (!(flags & kInitNoPause)) StartupPause();
}

// ---- Main procedure ------------------------------------------------------------------

void MainProcedure() {
    // Taken first, as ReportFirstFrame measures the main procedure from this tick.
    ProgramStartTick = TickCount();
    std::srand(unsigned(std::time(nullptr)));
    FindProgramDir();
    ProgramInit(4, 0);
    OpenCommandLineDocument();
    MainCommandLoop(15);
}

// ---- Exit ------------------------------------------------------------------------

void ExitCleanup() { ExitCleanupSteps(); }

void ExitCleanupAndHalt(int code) {
    // The exit chain must not run the procedure a second time.
    if (GetExitProcedure() == ExitCleanup) SetExitProcedure(nullptr);
    ExitCleanupSteps();
    Halt(code);
}

void ConfirmQuit() {
    // Clears the click and keys that led here, so they cannot answer the question.
    WaitMouseRelease();
    ClearKeyBuffer();
    HideMouseCursor();
    bool yes = false;
    AskMessage(10, yes);
    // A no withdraws the pending command; a yes leaves it standing.
    if (!yes) CurrentCommand = 0;
}

void RecoveryMenu() {
    ShellServices.showHelpNumber(7902);
    TMenuList list;
    InitMenuList(list);
    // Places the list around the screen's centre: 1920 by 1080 gives X 860 and Y 508.
    list.X = i16(ScreenWidth / 2 - 100);
    list.Y = i16(ScreenHeight / 2 - 32);
    list.Title = MessageText(1234, 39);
    ShortString<39> lines[11];
    lines[0] = MessageText(764, 39);
    lines[1] = MessageText(765, 39);
    // The list refers to this local array, so RunMenuList has to finish before the function
    // returns.
    list.TextLines = lines;
    list.Captions[0] = MessageText(2726, 20);
    list.Keywords[0] = "LayLoesch";
    list.Captions[1] = MessageText(2636, 20);
    list.Keywords[1] = "Parameter";
    // Item 1 is preselected; a result other than 1 or 2 changes nothing.
    list.Result = 1;
    RunMenuList(list);
    if (list.Result == 1) ClearWorkFiles();
    else if (list.Result == 2) ResetParamFile();
    CloseHelpTipNow();
}

void ClearWorkFiles() {
    LogTimestamped("Abbruch - Datenfehler: Clr TMP-Daten");
    TFindEntry search;
    // Names are gathered before files are rewritten, so the search is not disturbed by its own
    // changes.
    std::vector<std::string> names;
    for (i32 r = FindFirstEntry("*.TM?", faArchive, search); r == 0; r = FindNextEntry(search))
        names.push_back(search.rec.Name);
    FindCloseEntry(search);
    for (const std::string& n : names) {
        std::string upper = UpperUml(n);
        // The pattern also finds endings such as .TM1; only .TMP and .TMR files are emptied.
        if (upper.find(".TMP") == std::string::npos && upper.find(".TMR") == std::string::npos) continue;
        TFile f;
        Assign(f, n);
        // Rewrite cuts the file to zero length but keeps it in the folder; one that cannot be
        // opened is passed over.
        Rewrite(f, 1);
        if (f.IsOpen()) Close(f);
    }
    ShellServices.resetTextStore();
}

void ResetParamFile() {
    LogTimestamped("Abbruch - Datenfehler: Clr QUOR.PAR");
    // The damaged file is set aside rather than cut to nothing, then the
    // defaults are loaded.
    ResetParamsToDefaults();
}

}  // namespace quor
