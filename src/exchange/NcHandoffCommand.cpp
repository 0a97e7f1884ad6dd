/*
 * Turns the stored route number into a plan of file, format and program, and carries it out.
 * HandOffNcFile reads the settings record, lets PlanHandoff fill a THandoffPlan without writing or
 * starting anything, then writes the job as a plotter job, a DXF file or a DIN/ISO program. The
 * program is started through the HandoffStart pointer, before or after the writing as the plan
 * says. Route 0 has no plan and runs the last export format again. The settings record may also be
 * changed by the DIN/ISO writer, so the order of reading and storing matters.
 */
#include "exchange/NcHandoffCommand.h"

#include "drawing/RedrawCommands.h"
#include "exchange/DxfExport.h"
#include "exchange/ExportImportCommands.h"
#include "exchange/ExportSettings.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/PlotterOutputCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "nc/HandoffRoutes.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "platform/Process.h"
#include "shell/MainLoop.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr int kNcHandoffLineBackground = 261, kNcHandoffLineText = 12;
constexpr i32 kDirectWait = 600;

bool StartProgram(const std::vector<std::string>& argv, const std::string& workDir) {
    return StartProcessIn(argv, workDir) != 0;
}

// A system path as the program on this machine reads it.
std::string NcHandoffOsPathOf(const std::string& path) {
    std::string os;
    // A path that cannot be converted is passed on unchanged.
    return sys::ToOsPath(path, true, os) == 0 ? os : path;
}

std::string BareName(const std::string& path) {
    std::string name, ext;
    FileNamePart(path, 'N', name);
    FileNamePart(path, 'E', ext);
    return name + ext;
}

bool NotEmpty(const ShortString<255>& s) { return s.Length() > 0; }

// Writes the job into the NC file; the writer replaces the file only by a
// whole program.
bool WriteNcFileWhole(const std::string& jobFile, const std::string& ncFile, TDinIsoDialect dialect) {
    std::string program;
    FileNamePart(ncFile, 'N', program);
    WriteDinIsoProgram(jobFile, ncFile, program, true, dialect);
    // The writer's outcome is taken from two places: its own completeness flag and CamError. Both
    // have to be good before the caller stores the dialect or starts a program.
    return LastDinIsoProgramComplete() && CamError <= 0;
}

bool RunDirect(const std::string& jobFile) {
    const i16 code = LastExportFormat();
    if (code == 0) return false;
    // The code goes to the dispatcher through CurrentCommand, not as an argument. The done flag is
    // cleared before the call so that ExportDone below speaks of this run and not of an earlier
    // one.
    CurrentCommand = code;
    ClearExportDone();
    ExportImportDispatch(jobFile, true);
    Delay(kDirectWait);
    return ExportDone();
}

}  // namespace

THandoffStart HandoffStart = StartProgram;

void InitNcHandoff() { HandoffStart = StartProgram; }

// Unknown routes, 0 included, come back with ready false. Routes 2, 3, 8 and 9 need both a program
// and an NC file name, while route 1 falls back on a default file name.
THandoffPlan PlanHandoff(const TDinIsoSettings& s, int route) {
    THandoffPlan p;
    const std::string nc = s.HandoffNcFile.Str();
    switch (route) {
    case 1: {
        const std::string prog = s.IselEditascPath.Str();
        p.ready = ProgramPresent(prog);
        p.dialect = 9;
        p.ncFile = nc.empty() ? std::string(kIselDefaultNcFile) : nc;
        p.argv = {prog, BareName(p.ncFile)};
        p.workDir = FolderOfPath(p.ncFile);
        break;
    }
    case 2:
        p.ready = ProgramPresent(s.CharlyRobotPath.Str()) && !nc.empty();
        p.dialect = 50;
        p.ncFile = nc;
        p.argv = {s.CharlyRobotPath.Str(), NcHandoffOsPathOf(nc)};
        break;
    case 3:
        p.ready = ProgramPresent(s.IselRemotePath.Str()) && !nc.empty();
        p.dialect = 9;
        p.ncFile = nc;
        p.argv = {s.IselRemotePath.Str(), NcHandoffOsPathOf(nc), "/RESTORE"};
        break;
    case 4: {
        const std::string prog = s.WinPcNcPath.Str();
        p.ready = ProgramPresent(prog);
        p.dialect = 58;
        // The program watches its own job file beside it.
        p.ncFile = FolderOfPath(prog) + kWinPcNcJob;
        p.startFirst = true;
        // With the marker file beside the program argv stays empty, so nothing is started, but the
        // job file is still written for the program to find.
        if (!sys::FileExists(FolderOfPath(prog) + kWinPcNcMarker)) p.argv = {prog};
        break;
    }
    case 5: {
        // As route 4, with the job as HP-GL.
        p = PlanHandoff(s, 4);
        p.plotter = true;
        break;
    }
    case 8:
    case 9:
        p.plotter = route == 9;
        p.dxf = route == 8;
        p.ready = ProgramPresent(s.LaserProgramPath.Str()) && !nc.empty();
        p.ncFile = nc;
        // The file name is not handed over here, unlike on routes 1 to 3; the program is started
        // without arguments.
        p.argv = {s.LaserProgramPath.Str()};
        break;
    case 6:
        // Routes 6 and 7 start nothing: argv stays empty, and the stored path is itself the file
        // to write.
        p.ready = NotEmpty(s.KineticNcPath);
        p.dialect = 115;
        p.ncFile = s.KineticNcPath.Str();
        break;
    case 7:
        p.ready = NotEmpty(s.Mach3Path);
        p.dialect = 86;
        p.ncFile = s.Mach3Path.Str();
        break;
    default: break;
    }
    return p;
}

bool HandOffRouteIsDirect() {
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    return s.HandoffRoute == 0;
}

bool HandOffNcFile(const std::string& jobFile) {
    ShowInfoLine(1, MessageText(kMsgExportTitle, 8), kNcHandoffLineBackground, kNcHandoffLineText);
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    const int route = s.HandoffRoute;
    if (route == 0) return RunDirect(jobFile);
    if (route < 1 || route > 9) return false;
    const THandoffPlan p = PlanHandoff(s, route);
    if (!p.ready) {
        ShowInfo(MessageText(kMsgHandoffNotSetUp, 39));
        return false;
    }
    // PlanHandoff fell back on the default name here; storing it makes the settings name the file
    // that is really written.
    if (route == 1 && s.HandoffNcFile.Length() == 0) {
        s.HandoffNcFile = p.ncFile;
        WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    }
    // Routes 4 and 5 come through here, so their program is started before the job file is
    // written.
    if (p.startFirst && !p.argv.empty()) HandoffStart(p.argv, p.workDir);
    if (p.plotter) {
        // Always into the NC file, whatever plotter route is stored; the
        // file is replaced only by a whole job and the stored DIN/ISO
        // dialect stays.
        if (!WritePlotterJobToFile(jobFile, p.ncFile, -1)) return false;
    } else if (p.dxf) {
        if (!ExportDxfWithSettings(jobFile, p.ncFile)) return false;
    } else {
        if (!WriteNcFileWhole(jobFile, p.ncFile, p.dialect)) return false;
        // Record 14 is read again: the writer may have stored settings of its own.
        ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
        // The dialect is stored after a whole program only; the plotter and DXF branches leave it
        // as it was.
        s.CurrentDialect = u16(p.dialect);
        WriteParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    }
    if (!p.startFirst && !p.argv.empty()) HandoffStart(p.argv, p.workDir);
    RedrawScreen(2);
    return true;
}

}  // namespace quor
