#include "relief_workspace/ReliefWorkspace.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "drawing/LayerQueries.h"
#include "drawing/ParkedSelection.h"
#include "drawing/ProjectCommands.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/DisplayText.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/WindowTitle.h"
#include "platform/PascalFile.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefInfoPanel.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief_workspace/ParkedContourCount.h"
#include "shell/HelpInfoMenu.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ReadCommand.h"
#include "shell/ScreenLayout.h"
#include "shell/ShellServices.h"
#include "toolpath/CamErrors.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

u8 ReliefToolEntryFlag = 0;
i32 RelObjBrowserPos = 0;
u8 AutoRebuildObjects = 0;
u8 LayerContourSwitches[kMaxLayers] = {};
TReliefRebuild ReliefRebuildHook = nullptr;
TReliefRebuild ReliefAutoRebuildHook = nullptr;

namespace {

constexpr u8 kArrowCursor = 132;   // the arrow with the high bit set
constexpr u8 kPointMarkerDots = 2; // zero-length segments as point markers
constexpr i32 kEntryNameWidth = 272;
constexpr const char* kReliefSelectionFile = "VekAR1.TMP";

// The rows of the workspace's table.
constexpr u8 kTool = kRowNewObject | kRowRefresh;
constexpr TReliefCommandRow kReliefRows[] = {
    {11, 11, "", 0},
    {859, 859, "TEXEDIT", 0},
    {944, 944, "Werkzeug", 0},
    {945, 945, "", 0},
    {1002, 1002, "EXPGRAFI", 0},
    {1091, 1091, "QUORInfo", 0},
    {1092, 1092, "Parameter", kRowContours},
    {1102, 1102, "", kRowRedraw},
    {1103, 1103, "RelDZGraf", 0},
    {1105, 1105, "", 0},
    {1106, 1106, "", 0},
    {1107, 1107, "", 0},
    {1111, 1111, "", 0},
    {1114, 1114, "", 0},
    {1115, 1115, "", 0},
    {1116, 1116, "_DZBAER16", 0},
    {1201, 1201, "_RCGRAFGRIDK", kRowGuarded | kRowRedraw},
    {1202, 1202, "ProjNZoom", kRowGuarded},
    {1701, 1701, "", kRowRedraw},
    {1702, 1702, "UnDo", kRowRedraw},
    {1709, 1709, "ReliefVolumen", 0},
    {1710, 1710, "RelHoehenLin", 0},
    {1711, 1711, "Eingabe", 0},
    {1712, 1712, "RelLinInterp", 0},
    {1713, 1713, "4PktMitte", 0},
    {1714, 1714, "CursPosZ", 0},
    {1715, 1715, "NeuGraf", 0},
    {1716, 1716, "", 0},
    {1717, 1717, "RelLinienVerl", kTool},
    {1718, 1718, "RelRechtIntp", 0},
    {1719, 1719, "RelKorrigier", 0},
    {1720, 1720, "Zauberstab", 0},
    {1721, 1721, "PSchraege3P", kTool},
    {1722, 1722, "PStuetzpkt", kTool},
    {1723, 1723, "RelRand", kTool},
    {1724, 1724, "RelStrecke", kTool},
    {1725, 1725, "RelLinAusgl", kTool},
    {1726, 1726, "SurfSpline", kTool},
    {1727, 1727, "PEllipse", kRowRefresh},
    {1728, 1728, "VerlBezStrecke", kTool},
    {1729, 1729, "RelKontZyl", kTool},
    {1730, 1730, "MarkPos", 0},
    {1731, 1731, "Relief", 0},
    {1732, 1732, "Loeschen", 0},
    {1733, 1733, "SortUmkehr", 0},
    {1734, 1734, "Suchen", 0},
    {1735, 1735, "RelSpiegSchn", kTool},
    {1736, 1736, "RelGitter", 0},
    {1737, 1737, "EntMarkPos", kRowRefresh},
    {1738, 1738, "Spiegeln", 0},
    {1739, 1739, "LayGrafZentr", 0},
    {1740, 1740, "VERZERRENXYZ", 0},
    {1741, 1741, "RelFiltern", 0},
    {1742, 1742, "RelLinGravPar", 0},
    {1743, 1743, "Eingabe", kRowRefresh},
    {1746, 1746, "RelSchicht", 0},
    {1747, 1747, "ProjNormRel", kRowRedraw},
    {1748, 1748, "_ANZGITTER16", 0},
    {1749, 1749, "VerschiebeZ", 0},
    {1750, 1750, "_InfoReport", 0},
    {1751, 1751, "Oeffnen", 0},
    {1752, 1752, "_RELIEFSPEICH16", 0},
    {1756, 1756, "RelBildKorr", 0},
    {1757, 1757, "RelFrKorr", kRowStagePaths},
    {1758, 1758, "Parameter", 0},
    {1759, 1759, "RelEinzelSch", kRowStagePaths},
    {1760, 1760, "RelSchichtF", kRowStagePaths},
    {1761, 1761, "RelSchichtN", kRowStagePaths},
    {1762, 1762, "RandAdd", 0},
    {1765, 1765, "_PHOTOCUTSCHRAFF", 0},
    {1766, 1766, "", 0},
    {1767, 1767, "Auszug", 0},
    {1768, 1768, "AuszugKont", 0},
    {1769, 1769, "_RELIEFEINF16", kRowRefresh},
    {1770, 1770, "SelSurfScheitK", kTool},
    {1771, 1771, "RasterCut", 0},
    {1772, 1772, "Kopieren_W", 0},
    {1773, 1773, "_SKALGLATT16", kTool},
    {1774, 1774, "Parameter", 0},
    {1775, 1775, "Einfuegen", 0},
    {1776, 1776, "MassLinie", 0},
    {1777, 1777, "PSchraege4P", kRowNewObject},
    {1778, 1778, "Scheitellinie", 0},
    {1779, 1779, "Entformungss", 0},
    {1780, 1780, "", 0},
    {1781, 1781, "RenderLicht", 0},
    {1782, 1782, "Parameter", 0},
    {1783, 1783, "", 0},
    {1784, 1784, "_RFRDIAGNOSE", 0},
    {1785, 1785, "LaserIco", kRowStagePaths},
    {1786, 1786, "", 0},
    {1787, 1787, "_FRZEILABR", kRowStagePaths},
    {1788, 1788, "_FrParAbr", kRowStagePaths},
    {1789, 1789, "", 0},
    {1800, 1800, "FuellenJA", kTool},
    {1801, 1801, "", 0},
    {1802, 1802, "", 0},
    {1803, 1803, "RelKont", kTool},
    {1804, 1804, "RelLayerEinf", kTool},
    {1805, 1805, "Effekt3D", kTool},
    {1806, 1806, "GrenzeUnten", 0},
    {1807, 1807, "PPolyRad", kTool},
    {1808, 1808, "RichtFlaech", kTool},
    {1809, 1809, "RelPolyAusgl", kTool},
    {1811, 1811, "_BallFlaeche1", kTool},
    {1812, 1812, "_RELLIN3D", kTool},
    {1813, 1813, "VERZERRENXYZ", 0},
    {1814, 1814, "", kRowNewObject},
    {1817, 1817, "_VTRWAVE16", kRowNewObject},
    {1818, 1818, "_VTRWAVE116", kRowNewObject},
    {1820, 1820, "_LEITKURVE", kRowNewObject},
    {1821, 1821, "_SCULPING", kRowNewObject},
    {1822, 1822, "", 0},
    {1829, 1829, "", kRowRefresh},
    {3095, 3095, "WerkzeugSich", 0},
    {3096, 3096, "WerkzeugLad", 0},
    {3123, 3123, "KopAusLayer", kRowGuarded},
    {3192, 3192, "PROJECTNeu", 0},
    {3194, 3194, "PROJECTOEFFNEN", 0},
    {3195, 3195, "PROJECTSPEICHERN", 0},
    {3301, 3301, "", 0},
    {3302, 3302, "", 0},
    {3303, 3303, "", 0},
    {3304, 3304, "", 0},
    {3305, 3305, "", 0},
    {3306, 3306, "IMPORT", 0},
    {3307, 3307, "", 0},
    {3308, 3308, "IMPORT", 0},
    {3309, 3309, "IMPORT", 0},
    {3310, 3310, "EXPGRAFI", 0},
    {3311, 3311, "EXPGRAFI", 0},
    {3314, 3314, "", 0},
    {3316, 3316, "MasterCamIcon", 0},
    {7901, 7901, "KHilfe", 0},
    {7902, 7902, "", 0},
    {7926, 7926, "", 0},
    {7927, 7927, "", 0},
    {9900, 9900, "OK", kRowLoop},
    {9901, 9925, "", kRowLoop},
    {9926, 9926, "ExportFr", kRowGuarded | kRowNeedsPaths},
    {9927, 9950, "", kRowLoop},
};

struct TReliefCommandRange {
    TCommandCode first;
    TCommandCode last;
    TCommandHandler handler;
};

std::vector<TReliefCommandRange> gReliefCommands;
// A redraw after the entry information panel, on the first pass.
bool gRedrawPending = false;
// The workspace number of the running loop; the quiet rebuild of the
// relief tools' subsystem.
i16 gWorkspace = 0;
TReliefRebuild gQuietRebuild = nullptr, gFullRebuild = nullptr;

// The working relief at entry: a file of broken structure or implausible
// header is kept as the backup and replaced by an empty file, and the user
// told; an empty file is the workspace without a relief.
void CheckWorkReliefAtEntry() {
    std::string name;
    WorkReliefName(name);
    if (!sys::FileExists(name) || FileSizeOf(name) == 0) return;
    const TReliefCheck check = CheckReliefFile(name);
    if (check != TReliefCheck::Ok) {
        LogCommand(kReliefSanityLog, "Fehler Reliefdatei!");
        LogCommand(kReliefSanityLog, std::string("Relief refused: ") + name + " (" + ReliefCheckName(check) + ")");
        MoveWorkReliefToBak();
        if (!sys::FileExists(name)) CreateEmptyFile(name);
        ShowErrorNumber(kMsgNothingThere);
    } else if (!CheckWorkReliefSanity()) {
        ShowErrorNumber(kMsgNothingThere);
    }
}

// A text cut from the right until it fits the width in the panel's font.
std::string FitToWidth(std::string s, i32 width) {
    while (!s.empty() && TextWidthSmallSized(s, 7, 12) > width) s.pop_back();
    return s;
}

std::string TrimmedMessage(i16 n) {
    std::string s = MessageText(n, -39);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Steps of the loop's own rows.
void LoopOwnCommand(i16 workspace) {
    const TCommandCode code = CurrentCommand;
    if (code == 9900) {
        if (CurrentMenuSet == workspace) {
            CurrentCommand = kLeaveWorkspace;
        } else {
            SelectMenu(kReliefMenuBar);
            DrawPaletteStrip();
        }
        return;
    }
    SelectMenu(i16(code - 9900));
}

void RunReliefRow(const TReliefCommandRow& row, i16 workspace) {
    if (row.steps & kRowLoop) {
        LoopOwnCommand(workspace);
        return;
    }
    // No paths at all first: after a failed milling run both the files and
    // the mark are gone, and "nothing there" is what the user needs to hear.
    if ((row.steps & kRowNeedsPaths) && !AnyLayerHasData(2)) {
        ShowErrorNumber(kMsgNothingThere);
        return;
    }
    if ((row.steps & kRowGuarded) && !StagePathsFromRelief()) {
        ShowErrorNumber(kMsgPathsNotFromRelief);
        return;
    }
    const TCommandHandler h = ReliefWorkspaceHandlerOf(CurrentCommand);
    if (h == nullptr) {
        CommandNotAvailable();
        return;
    }
    ReliefToolEntryFlag = (row.steps & kRowNewObject) ? 1 : 0;
    h();
    ReliefToolEntryFlag = 0;
    if (row.steps & kRowRefresh) RebuildIfAuto();
    if (row.steps & kRowRedraw) RedrawDefault();
    if (row.steps & kRowStagePaths) {
        StagePathsPresent = AnyLayerHasData(2) ? 1 : 0;
        DrawPLayerLamp();
    }
    if (row.steps & kRowContours) TakeLayerContourSwitch();
}

}  // namespace

// ---- Registrations and the table --------------------------------------------------------

void RegisterReliefWorkspaceCommand(TCommandCode first, TCommandCode last, TCommandHandler handler) {
    gReliefCommands.erase(std::remove_if(gReliefCommands.begin(), gReliefCommands.end(),
                                         [&](const TReliefCommandRange& r) { return r.first == first && r.last == last; }),
                          gReliefCommands.end());
    if (handler) gReliefCommands.push_back({first, last, handler});
}

void ClearReliefWorkspaceCommands() {
    gReliefCommands.clear();
    gQuietRebuild = nullptr;
    gFullRebuild = nullptr;
}

TCommandHandler ReliefWorkspaceHandlerOf(TCommandCode code) {
    for (auto it = gReliefCommands.rbegin(); it != gReliefCommands.rend(); ++it)
        if (code >= it->first && code <= it->last) return it->handler;
    return nullptr;
}

std::span<const TReliefCommandRow> ReliefCommandRows() { return kReliefRows; }

const TReliefCommandRow* ReliefCommandRowOf(TCommandCode code) {
    for (const TReliefCommandRow& r : kReliefRows)
        if (code >= r.first && code <= r.last) return &r;
    return nullptr;
}

TCommandHandler ReliefRowHandler(TCommandCode code) {
    const TReliefCommandRow* row = ReliefCommandRowOf(code);
    if (row == nullptr || (row->steps & kRowLoop)) return nullptr;
    if (TCommandHandler h = ReliefWorkspaceHandlerOf(code)) return h;
    return CommandNotAvailable;
}

// ---- Globals -----------------------------------------------------------------------------

void LoadAutoRebuildSetting() {
    u8 record[kReliefDisplayRecordBytes] = {};
    const i32 n = std::min<i32>(kReliefDisplayRecordBytes, ParamRecordSize(kReliefDisplayRecord));
    if (n > 0) ReadParamRecord(kReliefDisplayRecord, record, n);
    AutoRebuildObjects = n > kAutoRebuildByte ? record[kAutoRebuildByte] : 0;
}

u8 LayerContourSwitch(int layer) {
    if (layer < 0 || layer >= kMaxLayers) return 1;
    return LayerContourSwitches[layer];
}

void SetLayerContourSwitch(int layer, u8 on) {
    if (layer < 0 || layer >= kMaxLayers) return;
    LayerContourSwitches[layer] = on ? 1 : 0;
}

void TakeLayerContourSwitch() { ShowLayerContours = LayerContourSwitch(CurrentLayer); }

void RegisterReliefRebuild(TReliefRebuild quiet, TReliefRebuild full) {
    gQuietRebuild = quiet;
    gFullRebuild = full;
}

void RebuildIfAuto() {
    if (AutoRebuildObjects && ReliefAutoRebuildHook) ReliefAutoRebuildHook();
}

bool StagePathsFromRelief() {
    const i32 size = ParamRecordSize(kStagePathRecord);
    if (size <= kStagePathsFromReliefByte) return false;
    std::vector<u8> record(std::size_t(size), 0);
    ReadParamRecord(kStagePathRecord, record.data(), size);
    return record[std::size_t(kStagePathsFromReliefByte)] == 1;
}

void SetReliefAutomark(u8 on) { VazAutomark = on ? 1 : 0; }

// ---- The loop -----------------------------------------------------------------------------

void RunReliefCommand(i16 workspace) {
    WheelZoomEnabled = 0;
    if (const TReliefCommandRow* row = ReliefCommandRowOf(CurrentCommand)) RunReliefRow(*row, workspace);
    WheelZoomEnabled = 1;
    ReportCamError();
    CamError = 0;
    // A file failure the command left without saying it is said here, as
    // the command loop says CamError's: never dropped unseen.
    if (ReliefIoState >= ceIoFirst && ReliefIoState <= ceIoLast) {
        CamError = ReliefIoState;
        ReportCamError();
        CamError = 0;
    }
    WaitMouseRelease();
    ReliefIoState = 0;
}

void ReliefWorkspaceLoop(i16 workspace) {
    gWorkspace = workspace;
    LoadAutoRebuildSetting();
    ViewContext = 1;
    RestoreToolBar();
    CheckWorkReliefAtEntry();
    TakeLayerContourSwitch();
    HideMouseCursor();
    CursorMode = kArrowCursor;
    DefaultCursorMode = kArrowCursor;
    BuildIconPanel(workspace, false);
    SelectMenu(workspace);
    ApplyConfiguredPalette();
    DrawPaletteStrip();
    DotMode = kPointMarkerDots;
    RedrawDefault();
    ReliefWorkspaceActive = 1;
    RelObjBrowserPos = 0;
    ReliefRebuildHook = gQuietRebuild;
    ReliefAutoRebuildHook = gFullRebuild;
    UpdateWindowTitle(kProgramVersion);
    gRedrawPending = false;
    if (workspace == 44) {
        ShowReliefEntryInfo();
        gRedrawPending = true;
    }

    // Bounded only by the user: every pass waits in ReadCommand.
    do {
        DrawReliefInfoPanel();
        // The answer of the last command (a line in the top strip) stays
        // until the next command is chosen.
        if ((StripInUse & 2) == 0) ShowAutomarkNotice();
        ReadCommand();
        RestoreToolBar();
        if (gRedrawPending) {
            RedrawDefault();
            gRedrawPending = false;
        }
        CheckIOResult();
        RunReliefCommand(workspace);
    } while (u16(CurrentCommand) < u16(kLeaveWorkspace));

    CreateEmptyFile(kReliefSelectionFile);
    ViewKind = 2;
    ReliefWorkspaceActive = 0;
    if (CurrentLayer < kMaxLayers) LayerRecordCounts[CurrentLayer] = FileRecordCount(LayerTmpName(CurrentLayer));
    ToolBarKind = 1;
    DrawToolBar();
    ViewContext = 0;
    UpdateWindowTitle(kProgramVersion);
}

// ---- Entries ------------------------------------------------------------------------------

void EnterReliefWorkspace(TReliefEntry from, i16 workspace) {
    if (from == TReliefEntry::PatternLibrary) SetZSignMode(0);
    ParkSelection();
    LoadMenuBar(kReliefMenuBar);
    ShellServices.freeFontCache();
    ShellServices.freeMarkerList();
    const i16 drawingSet = CurrentMenuSet;
    ReturnMenuSet = CurrentMenuSet;
    if (from == TReliefEntry::MainLoop) ApplyRulerSettings();
    else ZSignMode = 0;
    ReliefWorkspaceLoop(workspace);
    // The drawing's menu set: one a drawing tab chose inside the workspace,
    // else the one the user left from.
    const i16 back = ReturnMenuSet > 0 && ReturnMenuSet <= 10 ? ReturnMenuSet : drawingSet;
    RestoreParkedSelection();
    SetMenuGroups(7);
    LoadMenuBar(0);
    ResumeDrawingView(1);
    SelectMenu(back);
    RedrawScreen(2);
}

void ReliefWorkspaceCommand() { EnterReliefWorkspace(TReliefEntry::MainLoop, i16(CurrentCommand - 9900)); }

// ---- The loop's own commands ---------------------------------------------------------

void ReliefEntryInfoTexts(std::array<std::string, 7>& labels, std::array<std::string, 7>& values) {
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    const TParkedContourCount n = CountParkedContours(kParkedFile);
    labels = {};
    values = {};
    labels[0] = TrimmedMessage(kMsgReliefSize);
    values[0] = i64(h.columns) * i64(h.rows) > 0 ? std::to_string(h.columns) + "x" + std::to_string(h.rows)
                                                  : TrimmedMessage(kMsgEmptyValue);
    labels[1] = TrimmedMessage(kMsgZSign);
    values[1] = TrimmedMessage(ZSignMode ? kMsgZSignOn : kMsgZSignOff);
    labels[2] = FitToWidth(DisplayPath(h.name.Str()), kEntryNameWidth);
    labels[3] = TrimmedMessage(kMsgPoints);
    values[3] = n.pointRecords > 0 ? std::string() : TrimmedMessage(kMsgEmptyValue);
    labels[4] = TrimmedMessage(kMsgPointRecords);
    values[4] = std::to_string(n.pointRecords);
    labels[5] = TrimmedMessage(kMsgClosedContours);
    values[5] = std::to_string(n.closed);
    labels[6] = TrimmedMessage(kMsgOpenContours);
    values[6] = std::to_string(n.open);
}

void ShowReliefEntryInfo() {
    std::array<std::string, 7> labels, values;
    ReliefEntryInfoTexts(labels, values);
    ShowInfoPanel(labels, values);
}

void ReliefHelpCommand() {
    if (HelpInfoScreen()) {
        LoadMenuBar(kReliefMenuBar);
        SelectMenu(gWorkspace);
    }
}

void InitReliefWorkspace() {
    ReliefToolEntryFlag = 0;
    WheelZoomEnabled = 1;
    RelObjBrowserPos = 0;
    AutoRebuildObjects = 0;
    std::fill(std::begin(LayerContourSwitches), std::end(LayerContourSwitches), u8(1));
    gRedrawPending = false;
    gWorkspace = 0;
    ReliefRebuildHook = nullptr;
    ReliefAutoRebuildHook = nullptr;
}

}  // namespace quor
