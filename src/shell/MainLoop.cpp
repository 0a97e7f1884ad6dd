#include "shell/MainLoop.h"

#include <array>
#include <iterator>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "foundation/view/WindowTitle.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "ui/OwnButtons.h"

namespace quor {

u8 LayerVisible[kMaxLayers] = {};
std::string AuxLayerFile;
u8 RememberedCursorMode = 0;

namespace {

// Steps the loop runs after a handler.
enum : u16 {
    kAfterSelect = 0x01,       // RequestSelectCommand
    kAfterKeep = 0x02,         // the remembered cursor mode becomes LastCursorMode
    kAfterRedraw = 0x04,       // RedrawScreen(2)
    kAfterLamp = 0x08,         // UpdateLayerKindLamp
    kAfterLayerStatus = 0x10,  // ShowLayerStatus, RequestSelectCommand, ReleaseMarkButton
    kAfterClear = 0x20,        // CurrentCommand := 0
    kBeforeShown = 0x40,       // the view record's shown flag := 1
    kNeedsRelief = 0x100,      // only with the relief bit of the argument
    kNeedsProj15 = 0x200,
    kNeedsProj31 = 0x400,
};

struct TDispatchEntry {
    TCommandCode first, last;
    u16 steps;
};

// The commands of the drawing workspace and the steps around them. Codes of
// one entry share their handler's subsystem; the handlers come from the
// registrations (or the shell's own, below).
constexpr TDispatchEntry kDispatch[] = {
    {1, 1, 0}, {5, 5, 0}, {9, 9, 0}, {10, 10, 0}, {11, 11, 0}, {20, 20, 0}, {26, 26, 0}, {27, 27, 0},
    {36, 36, 0}, {37, 37, 0}, {38, 38, 0}, {39, 39, 0}, {40, 40, 0}, {41, 42, 0}, {43, 43, 0},
    {44, 44, kAfterClear}, {45, 45, 0}, {50, 68, 0}, {69, 69, 0}, {70, 80, 0}, {81, 81, 0}, {83, 83, 0},
    {84, 84, 0}, {85, 85, 0}, {86, 86, 0}, {87, 87, 0}, {90, 399, 0}, {400, 401, 0}, {410, 418, 0},
    {600, 631, 0}, {632, 632, 0}, {633, 649, 0}, {660, 667, 0}, {698, 699, 0}, {700, 799, 0},
    {800, 805, 0}, {852, 858, 0}, {862, 865, 0}, {944, 944, 0}, {945, 945, kAfterSelect}, {946, 946, kAfterLamp},
    {1001, 1001, kAfterSelect | kAfterRedraw}, {1002, 1003, 0}, {1090, 1090, 0}, {1091, 1091, 0},
    {1092, 1092, kAfterSelect}, {1094, 1094, kAfterSelect}, {1102, 1102, kAfterKeep | kAfterSelect},
    {1105, 1107, kBeforeShown | kAfterKeep | kAfterSelect}, {1109, 1109, 0}, {1110, 1111, kAfterSelect},
    {1112, 1112, 0}, {1113, 1113, kAfterSelect | kAfterRedraw | kAfterKeep},
    {1114, 1114, kBeforeShown | kAfterKeep | kAfterSelect}, {1201, 1205, 0}, {1305, 1305, 0},
    {1306, 1306, kAfterSelect}, {1311, 1311, 0}, {1318, 1319, 0}, {1381, 1384, 0}, {1400, 1400, 0},
    {1695, 1698, 0}, {1791, 1792, 0}, {1794, 1797, 0}, {1840, 1841, 0}, {2903, 2903, 0}, {3002, 3003, 0},
    {3006, 3009, 0}, {3011, 3012, 0}, {3014, 3014, 0}, {3016, 3019, 0}, {3021, 3024, 0}, {3026, 3030, 0},
    {3095, 3096, 0}, {3098, 3099, 0}, {3101, 3112, 0}, {3113, 3114, 0}, {3115, 3115, 0}, {3117, 3119, 0},
    {3122, 3134, 0}, {3184, 3186, 0}, {3189, 3190, 0}, {3192, 3192, 0}, {3193, 3193, 0},
    {3194, 3199, 0}, {3200, 3200, 0}, {3232, 3232, 0}, {3498, 3498, kAfterKeep | kAfterSelect}, {6902, 6902, 0},
    {7809, 7809, 0}, {7901, 7901, 0}, {7903, 7906, 0}, {7911, 7911, 0}, {7926, 7927, kAfterLayerStatus},
    {7937, 7938, 0}, {7940, 7942, 0}, {7944, 7944, 0}, {7946, 7946, 0}, {8800, 8805, 0}, {8913, 8913, 0},
    {8915, 8916, 0}, {8989, 8989, 0}, {8992, 8993, 0}, {9902, 9902, 0}, {9911, 9912, 0},
    {9915, 9915, kNeedsProj15 | kAfterKeep}, {9917, 9918, kAfterKeep}, {9919, 9920, 0},
    {9923, 9923, kAfterKeep}, {9925, 9925, 0}, {9929, 9929, kAfterKeep},
    {9931, 9931, kNeedsProj31 | kAfterKeep}, {9944, 9945, kNeedsRelief | kAfterKeep},
    {9948, 9948, kNeedsRelief | kAfterKeep}, {9999, 9999, 0},
};

// Message texts of the placeholder.
constexpr i16 kMsgNotAvailable = 6000;
constexpr i16 kMsgThisCommand = 6001;
constexpr i16 kMsgInDrawingWorkspace = 6037;

// Names of the commands that are chosen by tool-bar buttons and keys rather
// than by a menu line.
struct TToolBarCaption {
    TCommandCode code;
    i16 message;
};
constexpr TToolBarCaption kToolBarCaptions[] = {
    {40, 6002},   {41, 6003},   {45, 6004},   {632, 6005},  {636, 6006},  {945, 6007},  {946, 6008},
    {1092, 6009}, {1093, 6009}, {1094, 6010}, {1102, 6011}, {1105, 6012}, {1106, 6013}, {1107, 6014},
    {1109, 6015}, {1110, 6016}, {1111, 6017}, {1112, 6018}, {1113, 6019}, {1114, 6020}, {1115, 6021},
    {1306, 6022}, {1695, 6023}, {1696, 6024}, {1697, 6025}, {1698, 6026}, {1840, 6027}, {1841, 6028},
    {3113, 6029}, {3114, 6030}, {3189, 6031}, {3190, 6032}, {3232, 6033}, {7901, 6034}, {7926, 6035},
    {8916, 6036},
};

const TDispatchEntry* EntryOf(TCommandCode code) {
    for (const TDispatchEntry& e : kDispatch)
        if (code >= e.first && code <= e.last) return &e;
    return nullptr;
}

// Handlers registered by other subsystems (wiring: kept across module inits).
std::array<TCommandHandler, 10000> gRegistered{};
std::vector<TCommandCode> gRegisteredTwice;

// ---- The shell's own handlers ----------------------------------------------------------

void RedrawViewCommand() { RedrawCurrentView(); }
void SelectMenuCommand() { SelectMenu(i16(CurrentCommand - 9900)); }
void QuitCommand() { ConfirmQuit(); }
// The drawing workspace is the one every other workspace returns to: its
// "leave" has nowhere to go and says so.
void LeaveDrawingWorkspace() { ShowPromptInfo(MessageText(kMsgInDrawingWorkspace, -39)); }

TCommandHandler ShellHandlerOf(TCommandCode code) {
    switch (code) {
    case 1: return RedrawViewCommand;
    case 9902: case 9919: return SelectMenuCommand;
    case 9999: return QuitCommand;
    default: return nullptr;
    }
}

}  // namespace

void InitMainLoop() {
    for (u8& v : LayerVisible) v = 1;
    AuxLayerFile.clear();
    RememberedCursorMode = 0;
}

void RegisterCommandHandler(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    for (i32 c = first; c <= last; ++c) {
        if (c < 0 || c >= i32(gRegistered.size())) continue;
        if (gRegistered[std::size_t(c)] != nullptr) gRegisteredTwice.push_back(TCommandCode(c));
        gRegistered[std::size_t(c)] = handler;
    }
}

void ClearCommandHandlers() {
    gRegistered.fill(nullptr);
    gRegisteredTwice.clear();
}

const std::vector<TCommandCode>& CommandsRegisteredTwice() { return gRegisteredTwice; }

TCommandHandler CommandHandlerOf(TCommandCode code) {
    if (code == kQuitCommand) return QuitCommand;
    if (code == kLeaveWorkspace) return LeaveDrawingWorkspace;
    if (code <= 0 || code > kLeaveWorkspace) return nullptr;
    if (TCommandHandler h = gRegistered[std::size_t(code)]) return h;
    if (TCommandHandler h = ShellHandlerOf(code)) return h;
    // Every other command, on the loop's table or not, answers with the
    // placeholder until its subsystem registers a handler.
    return CommandNotAvailable;
}

// ---- The placeholder ----------------------------------------------------------------------

std::string CommandCaption(TCommandCode code) {
    // The caption the user chose it by: the entry of the list or panel on
    // the screen, its first menu line, else the tool bar's name for it.
    for (int i = 0; i <= MenuListLast; ++i)
        if (MenuListEntries[std::size_t(i)].code == code) return MenuListEntries[std::size_t(i)].caption.Str();
    if (PanelEntries)
        for (int slot = 7; slot <= kPanelSlots; ++slot) {
            const TPanelEntry& e = (*PanelEntries)[slot];
            if (e.code == code || e.code == -code) return e.caption.Str();
        }
    std::string caption = MenuTextByNumber(i16(code)).substr(0, 18);
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    if (!caption.empty()) return caption;
    for (const TToolBarCaption& t : kToolBarCaptions)
        if (t.code == code) return MessageText(t.message, -39);
    return MessageText(kMsgThisCommand, -39);
}

std::string NotAvailableText(TCommandCode code) {
    return CommandCaption(code) + ": " + MessageText(kMsgNotAvailable, -39);
}

void ShowNotAvailable(TCommandCode code, const std::string& caption) {
    const std::string text = caption + ": " + MessageText(kMsgNotAvailable, -39);
    LogCommand(u16(code), text);
    ShowPromptInfo(text);
}

void CommandNotAvailable() { ShowNotAvailable(CurrentCommand, CommandCaption(CurrentCommand)); }

// ---- The loop -----------------------------------------------------------------------------

bool DiskSpaceLow() {
    // The layer's records are 13 bytes each; a command may write a copy of
    // the layer, so the free space must hold it and a margin of 1 MiB.
    const i64 bytes = i64(LayerRecordCounts[CurrentLayer]) * i64(sizeof(TVectorRecord)) + (i64(1) << 20);
    return bytes >= DiskFreeBytes(0);
}

void OpenCommandLineDocument() {
    if (CommandLineDocument.empty()) return;
    std::string ext;
    FileNamePart(CommandLineDocument, 'E', ext);
    UpperCaseUml(ext);
    if ((ext == ".SLD" || ext == ".TM1" || ext == ".Q2R") && FileExistsStr(CommandLineDocument))
        ShellServices.openCommandLineDocument(CommandLineDocument);
}

void DispatchCommand(u8 enabled) {
    const TCommandCode code = CurrentCommand;
    const TDispatchEntry* e = EntryOf(code);
    if (!e) {
        // Commands the loop's table does not name (the import and export
        // codes, the workspaces' own) run their registered handler.
        if (TCommandHandler h = CommandHandlerOf(code)) h();
        return;
    }
    if ((e->steps & kNeedsRelief) && !(enabled & kEnableRelief)) return;
    if ((e->steps & kNeedsProj15) && !(enabled & kEnableProjection15)) return;
    if ((e->steps & kNeedsProj31) && !(enabled & kEnableProjection31)) return;
    TCommandHandler h = CommandHandlerOf(code);
    if (!h) return;
    if (h == CommandNotAvailable) {
        h();
        return;
    }
    if (e->steps & kBeforeShown) ViewRulersOn = 1;
    h();
    if (e->steps & kAfterLayerStatus) {
        ShellServices.showLayerStatus();
        RequestSelectCommand();
        ReleaseMarkButton();
    }
    if (e->steps & kAfterLamp) UpdateLayerKindLamp();
    if (e->steps & kAfterRedraw) RedrawScreenMode(2);
    if (e->steps & kAfterKeep) RememberedCursorMode = LastCursorMode;
    if (e->steps & kAfterSelect) RequestSelectCommand();
    if (e->steps & kAfterClear) CurrentCommand = 0;
}

void ShowLayerStatus() {
    DrawLayerButton(CurrentLayer, false);
    if (LayerListRect.visible) DrawLayerList();
    UpdateWindowTitle(kProgramVersion);
}

void MainCommandLoop(u8 enabled) {
    ViewContext = 0;
    KeyPressed();
    i16 line = 1;
    ShellServices.loadCurrentTextLine(line);
    CountAllLayerRecords();
    HideMouseCursor();
    LastCursorMode = 0;
    StartupInProgress = 1;
    ShellServices.redrawWithView(LayoutLimits, 2);
    LoadStartMenus(0);
    StartupInProgress = 0;
    ReportFirstFrame();
    RedrawRequest = 0;
    ViewContext = 0;
    CamError = 0;
    AuxLayerFile = LayerTmpName(StartupSettings.AuxLayerNumber);
    ShellServices.startWindow();
    CreateEmptyFile("VekArZwC.TMP");
    CheckDataFiles();
    RememberedCursorMode = 0;

    // Bounded only by the user: every pass waits in ReadCommand.
    do {
        ShellServices.reportCamError();
        CamError = 0;
        if (CurrentCommand != kQuitCommand) {
            UpdateLayerKindLamp();
            if (DiskSpaceLow()) ShowErrorNumber(59);
            HideMouseCursor();
            CursorMode = RememberedCursorMode;
            DefaultCursorMode = RememberedCursorMode;
            CheckRepeatDrag();
            if (!(StripInUseFlags() & 2) && !(RepeatFlags & 2)) ResetPromptStrip();
        }
        ReadCommand();
        ResetPromptStrip();
        DispatchCommand(enabled);
    } while (u16(CurrentCommand) < u16(kQuitCommand));
}

}  // namespace quor
