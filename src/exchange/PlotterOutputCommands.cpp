#include "exchange/PlotterOutputCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "exchange/PrintCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "machine/ComPort.h"
#include "machine/PlotterSettingsDialog.h"
#include "platform/FileReplace.h"
#include "shell/HelpWindow.h"
#include "toolpath/CamErrors.h"
#include "toolpath/ToolTable.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

bool (*PlotterEscPressed)() = EscPressed;
bool (*PlotterOptionsHook)(TPlotterDialect, TPlotterSettings&) = RunPlotterOptions;

namespace {

constexpr i16 kMsgPlotterExport = 193, kMsgPlotterListTitle = 1107, kMsgPlotterHelp = 1154,
              kMsgPortatecStep = 1611, kMsgPlotterSerialError = 1612, kMsgPlotterText1 = 2210,
              kMsgPlotterWrongSettings1 = 3641, kMsgPlotterWrongSettings2 = 3642, kMsgAux1 = 921, kMsgAux2 = 922,
              kMsgZuendToolChange = 925, kMsgPlotterOptions = 931, kMsgMultiCamPen = 945, kMsgPortatecNS = 2016,
              kMsgPortatecNSFirst = 2017, kMsgPortatecNSSecond = 2018, kMsgPortatecNSLast = 2019,
              kMsgPortatecBT = 2020, kMsgPortatecBT1 = 2021, kMsgPortatecBT2 = 2022, kMsgZuendPB2 = 3437,
              kMsgZuendSD = 3438, kMsgZuendAS = 3439, kMsgPlotterParameter = 1935, kMsgPlotterInterface = 150;
constexpr int kPlotterLineBackground = 261, kPlotterLineText = 12;
constexpr TParamRecord kPlotterArcRecord = 0;
constexpr i32 kPlotterArcToleranceAt = 27;
constexpr TParamRecord kPlotterFolderRecord = 11;
constexpr i32 kPlotterFolderSize = 256;
constexpr TFileKind kPlotterSaveKind = 0;
constexpr TFileDialogMode kPlotterSaveMode = 1;
constexpr i16 kPlotterViewColour = 13;
constexpr i32 kPlotterBlock = 5000;

i32 gPlotterSkipped = 0;

struct TPlotterListEntry {
    TPlotterDialect dialect;
    const char* icon;
};
// The list order of the dialects.
constexpr TPlotterListEntry kPlotterList[] = {
    {-1, "FILTERHP"},    {2, "ExportFr"},      {0, "ExportFr"},       {1, "FilterSEI"},        {3, "FilterSEI"},
    {4, "FILTERPORTATEC"}, {11, "FilterTeetz"}, {5, "FilterTeetz"},    {15, "FilterZuend"},     {6, "FilterZuend"},
    {7, "FilterMimaki"}, {9, "MULTICAM"},      {12, "GravographIco"}, {13, "GravographIco"},   {14, "_VISION"},
    {10, "LOGO_VHF"},    {16, "_ROLANDDG"},    {8, "_ROLANDDG"},
};
constexpr int kPlotterListDialects = int(std::size(kPlotterList));

std::string PlotterMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

bool Ticked(char c) { return c == 'J'; }
char TickOf(const TParamField& f) { return f.Value > 0.5f ? 'J' : 'N'; }

void SetCheckBox(TParamField& f, i16 label, char value) {
    SetParamField(f, MessageText(label, 39), Ticked(value) ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
}

bool RecordIsFinite(const TVectorRecord& r) {
    switch (r.kind) {
    case 10: case 11: return std::isfinite(r.x) && std::isfinite(r.y);
    case 12: case 19: case 27: case 150: case 155: case 156: case 157:
        return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.value);
    case 128: return std::isfinite(r.x) && std::isfinite(r.y);
    default: return true;
    }
}

// The whole job file through a channel (disk or RAM file).
bool ReadPlotterJob(const std::string& job, std::vector<TVectorRecord>& out) {
    out.clear();
    i32 ch = 0;
    OpenChannel(job, 1, ch, 0);
    if (ch == 0) return false;
    const bool own = VectorBuf13 == nullptr;
    if (own) VectorBuffers(1, true);
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kPlotterBlock, n);
        if (n <= 0) break;
        out.insert(out.end(), VectorBuf13, VectorBuf13 + n);
        if (n < kPlotterBlock) break;
    }
    CloseChannel(ch);
    if (own) VectorBuffers(1, false);
    return true;
}

bool WriteRecordsFile(const std::string& name, const std::vector<TVectorRecord>& recs) {
    TFile f;
    sys::Assign(f, name);
    sys::Rewrite(f, 13);
    if (IOResult() != 0 || !f.IsOpen()) return false;
    i64 done = 0;
    sys::BlockWrite(f, recs.data(), i64(recs.size()), &done);
    const bool ok = IOResult() == 0 && done == i64(recs.size());
    sys::Close(f);
    return ok && IOResult() == 0;
}

// The dental unit's job turned by half a turn, on a scratch copy so that the
// caller's file stays as it is.
bool RotateDentalJob(std::string& job) {
    std::vector<TVectorRecord> recs;
    if (!ReadPlotterJob(job, recs)) return false;
    for (TVectorRecord& r : recs) {
        if (r.kind == 10 || r.kind == 11 || r.kind == 12 || r.kind == 27) {
            r.x = -r.x;
            r.y = -r.y;
        }
    }
    if (!WriteRecordsFile(kPlotterRotatedJob, recs)) {
        if (CamError <= 0) CamError = kPlotterShortWrite;
        return false;
    }
    job = kPlotterRotatedJob;
    return true;
}

// Arc fitting of the job for the dialects that write arcs; the fitted file
// is used only when the fitting ran to its end.
bool PreparePlotterArcs(std::string& job) {
    std::array<u8, kPlotterArcToleranceAt + 4> rec{};
    ReadParamRecord(kPlotterArcRecord, rec.data(), i32(rec.size()));
    f32 tolerance = 0;
    std::memcpy(&tolerance, rec.data() + kPlotterArcToleranceAt, 4);
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return true;
    CreateEmptyFile(kPlotterFittedJob);
    CamError = 0;
    ExchangeServices.reduceAndFitArcs(job, kPlotterFittedJob, 2, 10000.0f, tolerance, f32(2.0 * 3.14159265358979323846));
    if (CamError > 0) {
        CreateEmptyFile(kPlotterFittedJob);
        return false;
    }
    if (FileRecordCount(kPlotterFittedJob) > 0) job = kPlotterFittedJob;
    return true;
}

void WriteUserFile(TPlotterJobState& st, const char* name) {
    const std::string path = WorkDir + name;
    if (!sys::FileExists(path)) return;
    TFile f;
    sys::Assign(f, path);
    sys::ResetText(f);
    if (IOResult() != 0 || !f.IsOpen()) return;
    while (!sys::Eof(f)) {
        std::string line;
        sys::ReadLine(f, line);
        if (IOResult() != 0) break;
        if (line.size() > 255) line.resize(255);
        PlotterOutLine(st, line);
    }
    sys::Close(f);
    (void)IOResult();
}

f32 WorkingHeight(const TPlotterJobState& st) { return st.is3D ? st.depth : st.depth2D; }
f32 TravelHeight(const TPlotterJobState& st) { return st.is3D ? -st.clearance : 0.0f; }

TVectorRecord LastAsRecord(const TPlotterJobState& st) {
    return MakeRecord(st.last.kind, st.last.x, st.last.y, st.last.z);
}

void PlotterRecord(TPlotterJobState& st, const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
        if (st.penDownNeeded) {
            st.penDownNeeded = false;
            if (st.dialect != 12) {
                EmitPlotterFeed(st, st.plungeFeed);
                EmitPlotterMove(st, 10, st.last.x, st.last.y, WorkingHeight(st));
            }
        }
        EmitPlotterFeed(st, st.xyFeed);
        if (st.arcPending) {
            EmitPlotterArc(st);
            DrawSquareMark(1, r.x, r.y);
            ViewMoveTo(r.x, r.y);
        }
        ViewLineTo(r.x, r.y);
        EmitPlotterMove(st, 10, r.x, r.y, WorkingHeight(st));
        break;
    case 11:
        if (!st.penDownNeeded && st.dialect != 14) EmitPlotterMove(st, 11, st.last.x, st.last.y, TravelHeight(st));
        ViewMoveTo(r.x, r.y);
        EmitPlotterToolChange(st, st.wantedTool);
        if (st.firstMove) {
            if (st.dialect == 9) st.toolStarted = false;
            EmitPlotterMove(st, 11, r.x, r.y, -st.settings.SafeZ);
            if (st.dialect == 9) st.toolStarted = true;
            st.firstMove = false;
        }
        EmitPlotterMove(st, 11, r.x, r.y, TravelHeight(st));
        // The pen plotter has no plunge: its draws follow the move directly.
        st.penDownNeeded = st.dialect != -1;
        break;
    case 12: {
        const f32 z = st.is3D ? r.value : r.value + st.clearance;
        if (st.arcPending) {
            if (st.penDownNeeded) {
                EmitPlotterFeed(st, st.plungeFeed);
                EmitPlotterMove(st, 12, st.last.x, st.last.y, z);
            }
            EmitPlotterFeed(st, st.xyFeed);
            EmitPlotterArc(st);
            DrawSquareMark(1, r.x, r.y);
            ViewMoveTo(r.x, r.y);
        }
        st.penDownNeeded = false;
        ViewLineTo(r.x, r.y);
        EmitPlotterFeed(st, IsSteepStep(r, LastAsRecord(st)) ? st.plungeFeed : st.xyFeed);
        EmitPlotterMove(st, 12, r.x, r.y, z);
        break;
    }
    case 19:
        st.pendingArc = r;
        st.arcPending = true;
        break;
    case 27:
        ViewMoveTo(r.x, r.y);
        EmitPlotterToolChange(st, st.wantedTool);
        EmitPlotterMove(st, 27, r.x, r.y, r.value);
        break;
    case 128:
        if (r.x >= 0) {
            const f64 rx = std::nearbyint(f64(r.x)), ry = std::nearbyint(f64(r.y));
            if (rx == 0 && ry == 1) WriteUserFile(st, kPlotterStartFile);
            else if (rx == 0 && ry == 2) WriteUserFile(st, kPlotterEndFile);
            else st.wantedTool = i16(std::clamp(rx + 1.0, -32768.0, 32767.0));
        } else {
            EmitPlotterAxisLevel(st, r.y);
        }
        break;
    case 150: case 151: case 152: case 153: case 154: case 155: case 156: case 157:
        DecodeToolHeaderRecord(r, st.tool);
        if (r.kind == 152) st.toolName = std::string(RecordNamePiece(r));
        if (r.kind == 153) st.toolName += std::string(RecordNamePiece(r));
        if (r.kind == 155) st.plungeFeed = r.value;
        if (r.kind == 156) {
            st.xyFeed = r.x;
            st.depth = r.y;
            st.clearance = r.value;
            st.depth2D = r.y + r.value;
        }
        if (r.kind == 157) {
            st.spindle = r.x;
            st.wantedTool = i16(std::clamp(std::nearbyint(f64(r.value)), -32768.0, 32767.0));
        }
        break;
    default: break;
    }
}

void WalkPlotterJob(TPlotterJobState& st, const std::string& job) {
    std::vector<TVectorRecord> recs;
    if (!ReadPlotterJob(job, recs) || recs.size() <= 1) return;
    ProgressBegin(i32(recs.size()));
    SetDrawMode(kRopCopy, kPlotterViewColour);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const TVectorRecord& r = recs[i];
        if (RecordIsFinite(r)) {
            PlotterRecord(st, r);
        } else {
            ++gPlotterSkipped;
        }
        if ((i + 1) % std::size_t(kPlotterBlock) == 0) {
            ProgressShow(i32(i + 1));
            SetDrawMode(kRopCopy, kPlotterViewColour);
        }
        if (PlotterEscPressed() || ComError > 0) {
            st.aborted = true;
            break;
        }
        if (CamError == -1) {
            SetDrawMode(kRopCopy, kPlotterViewColour);
            ViewMoveTo(st.last.x, st.last.y);
            CamError = 0;
        }
    }
    ProgressShow(i32(recs.size()));
    if (gPlotterSkipped > 0)
        LogTimestamped("Plotter output: " + std::to_string(gPlotterSkipped) + " records with invalid numbers skipped");
}

// The end of an output that was stopped: a machine on the serial port gets
// its lift and closing part whenever the port still works, so no tool stays
// down and no spindle keeps running.
void SafePlotterEnd(TPlotterJobState& st, bool walked) {
    if (st.route != kPlotterRouteSerial || !walked || !ComPortWorks()) return;
    const i16 saved = ComError;
    ComError = 0;
    EmitPlotterLift(st);
    EmitPlotterClosing(st);
    if (saved > 0) ComError = saved;
}

bool ClosePlotterRoute(TPlotterJobState& st) {
    bool whole = !st.aborted;
    if (st.route == kPlotterRouteSerial) {
        if (st.dialect == 5 || st.dialect == 11) RestoreComState();
        // The job's last bytes (the lift, the spindle off) must still leave.
        CloseComPort();
        whole = whole && ComError == 0;
    } else if (st.outputOpen) {
        FlushPlotterBuffer(st);
        sys::Close(*st.outputFile);
        if (IOResult() != 0 && CamError <= 0) CamError = kPlotterShortWrite;
        st.outputOpen = false;
        whole = whole && CamError <= 0;
        // Otherwise the old file stays; nothing half written goes anywhere.
        if (!sys::PlaceBeside(st.outputName, whole, false)) {
            if (whole && IOResult() != 0) CamError = kPlotterShortWrite;
            whole = false;
            if (st.aborted && CamError <= 0) CamError = 1;
        }
        if (whole && st.route == kPlotterRoutePrinter) {
            whole = SendFileToPrinterQueue(st.outputName);
            EraseIfExists(st.outputName);
        }
        ReportCamError();
    }
    if (ComError > 0) ShowInfo(PlotterMsg(kMsgPlotterSerialError));
    return whole;
}

}  // namespace

i32 LastPlotterSkippedRecords() { return gPlotterSkipped; }

bool ChoosePlotterOutputName(TPlotterJobState& st, const std::string& given) {
    if (!given.empty()) {
        st.outputName = given;
        return true;
    }
    if (st.route == kPlotterRoutePrinter) {
        st.outputName = ProgramDir + kPlotterPrinterFile;
        return true;
    }
    if (st.route == kPlotterRouteSerial) return true;
    ShortString<255> folder;
    ReadParamRecord(kPlotterFolderRecord, &folder, kPlotterFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), "." + st.settings.FileExtension.Str(), kPlotterSaveKind, kPlotterSaveMode, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    WriteParamRecord(kPlotterFolderRecord, &folder, kPlotterFolderSize);
    st.outputName = chosen;
    return true;
}

bool OpenPlotterRoute(TPlotterJobState& st) {
    if (st.route == kPlotterRouteSerial) {
        OpenComPort(PlotterComSettings(st.settings));
        if (ComError == 0) {
            Delay(80);
            if (ComReadyToSend()) Delay(200);
            else if (ComError == 0) ComError = kComNoReply;
        }
        if (ComError != 0) st.aborted = true;
    } else {
        st.outputFile = std::make_unique<TFile>();
        sys::Assign(*st.outputFile, sys::BesideName(st.outputName));
        sys::Rewrite(*st.outputFile, 1);
        const i32 io = IOResult();
        if (io != 0 || !st.outputFile->IsOpen()) {
            CamError = kPlotterShortWrite;
            st.aborted = true;
            return false;
        }
        st.outputOpen = true;
        st.fill = 0;
    }
    if (!st.aborted) EmitPlotterStart(st);
    return !st.aborted;
}

bool PortatecOptionsDialog(TPlotterSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetCheckBox(f[0], kMsgAux1, s.AuxOutput1);
    SetCheckBox(f[1], kMsgAux2, s.AuxOutput2);
    SetParamField(f[2], MessageText(kMsgPortatecNS, 39), f32(std::clamp(i32(s.PortatecNS), 1, 11)), 'A', 1, 11, 8, 0);
    NewPopupList(f[2].List);
    f[2].List->Entries[0] = MessageText(kMsgPortatecNSFirst, 20);
    f[2].List->Entries[1] = MessageText(kMsgPortatecNSSecond, 20);
    for (int i = 1; i <= 8; ++i) f[2].List->Entries[std::size_t(i + 1)] = "      #" + std::to_string(i);
    f[2].List->Entries[10] = MessageText(kMsgPortatecNSLast, 20);
    SetParamField(f[3], MessageText(kMsgPortatecBT, 39), f32(std::clamp(i32(s.PortatecBT), 1, 3)), 'A', 1, 3, 8, 0);
    NewPopupList(f[3].List);
    f[3].List->Entries[0] = MessageText(kMsgPortatecBT1, 20);
    f[3].List->Entries[1] = MessageText(kMsgPortatecBT2, 20);
    f[3].List->Entries[2] = "      #3";
    if (ParamDialogPlain(MessageText(kMsgPlotterOptions, 39), f, 4) == 3) return false;
    s.AuxOutput1 = TickOf(f[0]);
    s.AuxOutput2 = TickOf(f[1]);
    s.PortatecNS = i16(std::clamp(std::lround(f[2].Value), 1L, 11L));
    s.PortatecBT = u8(std::clamp(std::lround(f[3].Value), 1L, 3L));
    WritePlotterSettings(s);
    return true;
}

bool MultiCamOptionsDialog(TPlotterSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetCheckBox(f[0], kMsgMultiCamPen, s.MultiCamSP);
    if (ParamDialogPlain(MessageText(kMsgPlotterOptions, 39), f, 1) == 3) return false;
    s.MultiCamSP = TickOf(f[0]);
    WritePlotterSettings(s);
    return true;
}

bool ZuendLineOptionsDialog(TPlotterSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetCheckBox(f[0], kMsgZuendToolChange, s.ZuendLineZT);
    if (ParamDialogPlain(MessageText(kMsgPlotterOptions, 39), f, 1) == 3) return false;
    s.ZuendLineZT = TickOf(f[0]);
    WritePlotterSettings(s);
    return true;
}

bool Zuend2DOptionsDialog(TPlotterSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetCheckBox(f[0], kMsgZuendPB2, s.ZuendPB2);
    SetCheckBox(f[1], kMsgAux1, s.AuxOutput1);
    SetParamField(f[2], MessageText(kMsgZuendSD, 39), f32(std::clamp(i32(s.ZuendSD), 0, 1000)), 'I', 0, 1000, 4, 0);
    SetParamField(f[3], MessageText(kMsgZuendAS, 39), f32(std::clamp(i32(s.ZuendAS), 11, 44)), 'I', 11, 44, 2, 0);
    if (ParamDialogPlain(MessageText(kMsgPlotterOptions, 39), f, 4) == 3) return false;
    s.ZuendPB2 = TickOf(f[0]);
    s.AuxOutput1 = TickOf(f[1]);
    s.ZuendSD = i16(std::clamp(std::lround(f[2].Value), 0L, 1000L));
    s.ZuendAS = i16(std::clamp(std::lround(f[3].Value), 11L, 44L));
    WritePlotterSettings(s);
    return true;
}

bool VhfOptionsDialog(TPlotterSettings& s) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetCheckBox(f[0], kMsgAux1, s.AuxOutput1);
    SetCheckBox(f[1], kMsgAux2, s.AuxOutput2);
    if (ParamDialogPlain(MessageText(kMsgPlotterOptions, 39), f, 2) == 3) return false;
    s.AuxOutput1 = TickOf(f[0]);
    s.AuxOutput2 = TickOf(f[1]);
    WritePlotterSettings(s);
    return true;
}

bool RunPlotterOptions(TPlotterDialect d, TPlotterSettings& s) {
    switch (d) {
    case 4: return PortatecOptionsDialog(s);
    case 6: return ZuendLineOptionsDialog(s);
    case 9: return MultiCamOptionsDialog(s);
    case 10: return VhfOptionsDialog(s);
    case 15: return Zuend2DOptionsDialog(s);
    default: return true;
    }
}

void CheckPlotterSettings(TPlotterDialect d) {
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    const std::string box = PlotterMsg(kMsgPlotterWrongSettings1) + "\r\n" + PlotterMsg(kMsgPlotterWrongSettings2);
    bool fits = true;
    if (d == 8 || d == 16) fits = s.Separator == ',';
    else if (d == 12 || d == 13) fits = s.Separator == ' ';
    else if (d == 10) fits = s.Separator == ',' && std::lround(f64(s.StepSize) * 1000.0) == 1;
    if (!fits) {
        ShowInfo(box);
        PlotterOutputSettings();
        ReadPlotterSettings(s);
    }
    if (s.Route == 'J') return;
    bool line = true;
    if (d == 8 || d == 11 || d == 16)
        line = s.Baud == 9600 && s.Parity == 'N' && s.DataBits == 8 && s.Handshake == 1;
    else if (d == 12 || d == 13)
        line = s.Baud == 19200 && s.Parity == 'O' && s.DataBits == 8 && s.Handshake == 1;
    if (!line) {
        ShowInfo(box);
        PlotterLineSettings();
    }
}

static bool WritePlotterJobVia(const std::string& jobFile, const std::string& outputName, TPlotterDialect d,
                               bool fileRoute);

bool WritePlotterJob(const std::string& jobFile, const std::string& outputName, TPlotterDialect d) {
    return WritePlotterJobVia(jobFile, outputName, d, false);
}

bool WritePlotterJobToFile(const std::string& jobFile, const std::string& outputName, TPlotterDialect d) {
    if (outputName.empty()) return false;
    return WritePlotterJobVia(jobFile, outputName, d, true);
}

static bool WritePlotterJobVia(const std::string& jobFile, const std::string& outputName, TPlotterDialect d,
                               bool fileRoute) {
    ComError = 0;
    CamError = 0;
    gPlotterSkipped = 0;
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    if (s.Dialect != d) {
        s.Dialect = d;
        WritePlotterSettings(s);
    }
    std::string job = jobFile;
    if (d == 4 && std::fabs(s.StepSize - 0.0025f) > 0.0005f) {
        ShowInfo(PlotterMsg(kMsgPortatecStep));
        s.StepSize = 0.0025f;
        WritePlotterSettings(s);
    }
    if (!PlotterOptionsHook(d, s)) return false;
    const bool fitArcs = d == 4 || d == 9 || d == 14;
    if (d == kPlotterDialectDental && !RotateDentalJob(job)) return false;
    if (fitArcs && !PreparePlotterArcs(job)) return false;
    auto st = std::make_unique<TPlotterJobState>();
    InitPlotterJobState(*st, s, d);
    if (fileRoute) st->route = kPlotterRouteFile;
    if (!ChoosePlotterOutputName(*st, outputName)) return false;
    const bool opened = OpenPlotterRoute(*st);
    if (opened) {
        WalkPlotterJob(*st, job);
        if (st->aborted) SafePlotterEnd(*st, true);
        else EmitPlotterEnd(*st);
    }
    const bool whole = ClosePlotterRoute(*st);
    return whole && opened;
}

void BuildPlotterDialectList(TMenuList& m, const ShortString<39>* lines) {
    InitMenuList(m);
    m.Title = PlotterMsg(kMsgPlotterListTitle) + " 3D";
    m.PictureName = "MASCHINEHPGL";
    m.PictureWidth = 170;
    m.PictureHeight = 100;
    m.TextLines = lines;
    for (int i = 0; i < kPlotterListDialects; ++i) {
        m.Captions[std::size_t(i)] = PlotterDialectName(kPlotterList[i].dialect);
        m.Keywords[std::size_t(i)] = kPlotterList[i].icon;
    }
    m.Captions[18] = PlotterMsg(kMsgPlotterParameter);
    m.Keywords[18] = "Parameter";
    m.Captions[19] = PlotterMsg(kMsgPlotterInterface);
    m.Keywords[19] = "Schnittstelle";
    m.Captions[20] = PlotterMsg(kMsgPlotterHelp);
    m.Keywords[20] = "HILFE_W";
}

bool ChoosePlotterDialect(const std::string& jobFile) {
    NormalisePlotterFlag();
    ShowInfoLine(1, PlotterMsg(kMsgPlotterExport) + " HPGL", kPlotterLineBackground, kPlotterLineText);
    std::array<ShortString<39>, 11> lines{};
    for (int i = 0; i < 4; ++i) lines[std::size_t(i)] = MessageText(i16(kMsgPlotterText1 + i), 39);
    for (;;) {
        TMenuList m;
        BuildPlotterDialectList(m, lines.data());
        RunMenuList(m);
        const i16 r = m.Result;
        if (r >= 1 && r <= kPlotterListDialects) {
            const TPlotterDialect d = kPlotterList[r - 1].dialect;
            CheckPlotterSettings(d);
            return WritePlotterJob(jobFile, "", d);
        }
        if (r == 19) PlotterOutputSettings();
        else if (r == 20) PlotterLineSettings();
        else if (r == 21) ShowHelpNumber(kPlotterHelpEntry);
        else return false;
    }
}

bool RunStoredPlotterDialect(const std::string& jobFile) {
    NormalisePlotterFlag();
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    // Only the listed dialects are ever stored; anything else is a damaged
    // record and the list decides.
    if (s.Dialect < kPlotterDialectFirst || s.Dialect > kPlotterDialectLastListed) return ChoosePlotterDialect(jobFile);
    ShowInfoLine(1, PlotterMsg(kMsgPlotterExport) + " HPGL " + PlotterDialectName(s.Dialect), kPlotterLineBackground,
                 kPlotterLineText);
    return WritePlotterJob(jobFile, "", s.Dialect);
}

}  // namespace quor
