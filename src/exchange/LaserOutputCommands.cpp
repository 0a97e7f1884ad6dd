/*
 * Sends a job to a Trotec laser, either into a command file or over the serial port, and holds the
 * dialogs for its settings. LaserOutput is the core: LaserPrepare moves the job to the laser's
 * origin and may fit arcs, then the records pass one by one through LaserRecord, which keeps the
 * head's position and pen state in TLaserState and emits commands through TLaserSink. CamError and
 * ComError are shared by all steps and decide whether the run counts as done. The settings lie
 * inside the plotter settings record, so the dialogs and the output read and write them there.
 */
#include "exchange/LaserOutputCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/PlotterSettings.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/Progress.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"
#include "machine/MachineSetupRecord.h"
#include "toolpath/CamErrors.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

bool (*LaserEscPressed)() = EscPressed;

namespace {

constexpr i16 kMsgLaserExport = 193, kMsgLaserStations = 3250, kMsgLaserStationNo = 3251,
              kMsgLaserStationTitle = 3252, kMsgLaserFirstLabel = 3253, kMsgLaserInterface = 3269,
              kMsgLaserClamping = 3270, kMsgLaserMenuTitle = 3271, kMsgLaserToFile = 1814, kMsgLaserExtension = 1112,
              kMsgLaserPort = 143, kMsgLaserBaud = 886, kMsgLaserParity = 887, kMsgLaserStopBits = 888,
              kMsgLaserDataBits = 889, kMsgLaserHandshake = 890, kMsgLaserClampX = 947, kMsgLaserClampY = 948,
              kMsgLaserOutside1 = 2955, kMsgLaserOutside2 = 1170, kMsgLaserSerialError = 1612;
constexpr int kLaserLineBackground = 261, kLaserLineText = 12;
constexpr TParamRecord kLaserArcRecord = 0;
// Byte offset of the four-byte tolerance inside the parameter record.
constexpr i32 kLaserArcToleranceAt = 27;
constexpr TParamRecord kLaserFolderRecord = 11;
constexpr i32 kLaserFolderSize = 256;
constexpr std::size_t kLaserBufferSize = 5000;
constexpr i32 kLaserReadBlock = 5000;
// Rounded step counts beyond this are no coordinates of any table.
constexpr f64 kLaserMaxSteps = 2.0e9;

// Drawing units per machine step: 0.005 means 200 steps for one unit.
f64 LaserStep(i16 type) { return type == kLaserProfessional ? 0.001047 : 0.005; }
f64 LaserSpeedCeiling(i16 type) { return type == kLaserProfessional ? 955000.0 : 200000.0; }

std::string LaserMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

// A value rounded into a bounded integer (NaN counts as 0).
long long LaserRound(f64 v) {
    // Infinity is 0 as well, since this test comes before the clamp.
    if (!std::isfinite(v)) return 0;
    // Clamped first because llround has no defined result for a value that does not fit.
    return std::llround(std::clamp(v, -kLaserMaxSteps, kLaserMaxSteps));
}

std::string LaserLine(const std::string& cmd) { return cmd + "\r\n"; }

// Where the commands go: a buffered file or the serial port.
// The command file is written beside its name and takes its place only when
// whole, so a stopped or failed output never leaves a cut file (nor destroys
// an older one of that name).
struct TLaserSink {
    bool serial = false;
    std::unique_ptr<AsideFile> file;
    std::string buffer;

    // Does nothing for the serial route, which has no file. The write is not tested here;
    // LaserOutput takes the outcome from Commit and must flush before it.
    void Flush() {
        if (!file || buffer.empty()) return;
        file->Write(buffer.data(), i32(buffer.size()));
        buffer.clear();
    }
    void Send(const std::string& text) {
        if (serial) {
            for (char c : text) {
                // Once an error is set, the rest of this text and all later texts are dropped
                // until ComError is cleared.
                if (ComError != 0) return;
                ComWriteByte(u8(c));
            }
            return;
        }
        // Flushes before the text would pass 5000 bytes, so a command is not split between two
        // writes.
        if (buffer.size() + text.size() > kLaserBufferSize) Flush();
        buffer += text;
    }
};

// What the laser is assumed to be doing after the commands sent so far. The settings and the sink
// are borrowed and must outlive it.
struct TLaserState {
    i16 type = kLaserSpeedy;
    f64 step = 0.005;
    // Starts as a move, so the first drawn point is preceded by "PD".
    u8 lastKind = 11;
    // NaN means that no point has been sent; LaserMoved then lets the first one through wherever
    // it lies.
    f64 lastX = std::numeric_limits<f64>::quiet_NaN(), lastY = std::numeric_limits<f64>::quiet_NaN();
    // Matches the block for station 1 that LaserOutput sends before the first record.
    int station = 1;
    bool arcPending = false;
    // Holds the centre in x and y and the sweep in radians in value, until the next drawn point
    // sends it.
    TVectorRecord arc{};
    const TLaserSettings* settings = nullptr;
    TLaserSink* sink = nullptr;

    void Cmd(const std::string& c) { sink->Send(LaserLine(c)); }
};

// Replaces out with all records of the job. False means the file could not be opened; an empty job
// gives true and no records.
bool LaserReadJob(const std::string& job, std::vector<TVectorRecord>& out) {
    out.clear();
    i32 ch = 0;
    OpenChannel(job, 1, ch, 0);
    if (ch == 0) return false;
    // VectorBuf13 is shared. It is set up here only when nobody holds it, and only then released
    // again, so a caller's buffer survives.
    const bool own = VectorBuf13 == nullptr;
    if (own) VectorBuffers(1, true);
    for (;;) {
        i32 n = 0;
        ReadChannel(ch, kLaserReadBlock, n);
        if (n <= 0) break;
        out.insert(out.end(), VectorBuf13, VectorBuf13 + n);
        // A block that is not full is the last one.
        if (n < kLaserReadBlock) break;
    }
    CloseChannel(ch);
    if (own) VectorBuffers(1, false);
    return true;
}

// Overwrites the named file with the records. An empty list leaves a file of length 0 and counts
// as success.
bool LaserWriteJob(const std::string& name, const std::vector<TVectorRecord>& recs) {
    TFile f;
    sys::Assign(f, name);
    sys::Rewrite(f, 13);
    if (IOResult() != 0 || !f.IsOpen()) return false;
    i64 done = 0;
    if (!recs.empty()) sys::BlockWrite(f, recs.data(), i64(recs.size()), &done);
    // The error state is taken before Close, because reading IOResult clears it and the close has
    // to be judged separately.
    const bool ok = IOResult() == 0 && done == i64(recs.size());
    sys::Close(f);
    return ok && IOResult() == 0;
}

// Moves the job to the laser's origin (top left of the layout limits plus the
// clamping offset, y down); false when a point leaves the working area.
bool LaserPrepare(std::string& job, const TLaserSettings& s) {
    std::vector<TVectorRecord> recs;
    if (!LaserReadJob(job, recs)) {
        CamError = 1;
        return false;
    }
    const f64 minX = LayoutLimits.min.x, maxX = LayoutLimits.max.x;
    const f64 minY = LayoutLimits.min.y, maxY = LayoutLimits.max.y;
    // An offset that is not finite counts as 0, so it cannot spoil all the points.
    const f64 offX = std::isfinite(s.ClampX) ? s.ClampX : 0.0, offY = std::isfinite(s.ClampY) ? s.ClampY : 0.0;
    // With a layout of 600 by 300 and offsets of 5 the area ends at 605 and 305. A point at (10,
    // 290) with the layout starting at 0 goes to x = 10 + 5 = 15 and y = 300 + 5 - 290 = 15.
    const f64 limitX = (maxX - minX) + offX, limitY = (maxY - minY) + offY;
    for (TVectorRecord& r : recs) {
        // The other kinds are copied unchanged; in kind 128, for example, x is a layer number and
        // not a position.
        if (r.kind != 10 && r.kind != 11 && r.kind != 12 && r.kind != 27) continue;
        const f64 x = f64(r.x) - minX + offX;
        const f64 y = maxY + offY - f64(r.y);
        // A tiny rounding slack at the edges; NaN fails every comparison.
        constexpr f64 slack = 1e-6;
        if (!(x >= -slack && y >= -slack && x <= limitX + slack && y <= limitY + slack)) {
            ShowInfo(LaserMsg(kMsgLaserOutside1) + " " + LaserMsg(kMsgLaserOutside2));
            CamError = 1;
            // The first point outside ends the preparation before anything is written.
            return false;
        }
        r.x = f32(x);
        r.y = f32(y);
    }
    // Written to a work file, so the job passed in keeps its coordinates.
    if (!LaserWriteJob(kLaserMovedJob, recs)) {
        CamError = 1;
        return false;
    }
    job = kLaserMovedJob;
    std::array<u8, kLaserArcToleranceAt + 4> rec{};
    ReadParamRecord(kLaserArcRecord, rec.data(), i32(rec.size()));
    f32 tolerance = 0;
    std::memcpy(&tolerance, rec.data() + kLaserArcToleranceAt, 4);
    // Without a positive tolerance the moved job is put out as it is, with no arc fitting.
    if (tolerance > 0 && std::isfinite(tolerance)) {
        CreateEmptyFile(kLaserFittedJob);
        ExchangeServices.reduceAndFitArcs(kLaserMovedJob, kLaserFittedJob, 2, 10000.0f, tolerance,
                                          f32(2.0 * 3.14159265358979323846));
        // The service returns nothing here; its failure is read from CamError, which LaserOutput
        // cleared at the start.
        if (CamError > 0) return false;
        job = kLaserFittedJob;
    }
    return true;
}

// ED switches an output on and EO switches it off: on with "3" gives "ED3".
std::string LaserFlag(bool on, const char* what) { return std::string(on ? "ED" : "EO") + what; }

void LaserSendStation(TLaserState& st, int station) {
    // Stations count from 1, the array from 0; callers must pass 1 to kLaserStations.
    st.sink->Send(SendLaserStationBlock(st.settings->Stations[station - 1], st.type));
}

// An absolute position in whole steps: x = 10 at a step of 0.005 gives "PA2000".
std::string LaserPoint(const TLaserState& st, f64 x, f64 y) {
    return "PA" + std::to_string(LaserRound(x / st.step)) + "," + std::to_string(LaserRound(y / st.step));
}

// Tells whether a point is worth sending. A change of kind is, and so is a distance of more than
// one step in x or y. The distance is measured from the last point sent, so tiny moves add up:
// from 0 at step 0.005, 0.004 is dropped but 0.008 goes out.
bool LaserMoved(const TLaserState& st, u8 kind, f64 x, f64 y) {
    if (kind != st.lastKind || !std::isfinite(st.lastX)) return true;
    return std::fabs(x - st.lastX) > st.step || std::fabs(y - st.lastY) > st.step;
}

// Stores the rounded position where the head really stands, not the one asked for: 0.008 at step
// 0.005 becomes 2 steps, 0.010. Rounding errors therefore do not build up along the path.
void LaserSetLast(TLaserState& st, f64 x, f64 y) {
    st.lastX = f64(LaserRound(x / st.step)) * st.step;
    st.lastY = f64(LaserRound(y / st.step)) * st.step;
}

// Sends the waiting arc from the current position and works out where it ends, because "AA"
// carries only the centre and the sweep.
void LaserSendArc(TLaserState& st) {
    if (st.lastKind == 11) st.Cmd("PD");
    const long long cx = LaserRound(f64(st.arc.x) / st.step), cy = LaserRound(f64(st.arc.y) / st.step);
    // Radians to hundredths of a degree: a quarter turn of pi/2 gives 9000.
    const long long sweep = LaserRound(f64(st.arc.value) * 18000.0 / 3.14159265358979323846);
    st.Cmd("AA" + std::to_string(cx) + "," + std::to_string(cy) + "," + std::to_string(sweep));
    // Centre and angle are taken back from the rounded numbers, so the end point belongs to the
    // arc the machine was told to cut.
    const f64 mx = f64(cx) * st.step, my = f64(cy) * st.step;
    const f64 a = f64(sweep) / 18000.0 * 3.14159265358979323846;
    const f64 dx = (std::isfinite(st.lastX) ? st.lastX : 0.0) - mx, dy = (std::isfinite(st.lastY) ? st.lastY : 0.0) - my;
    // Turns the last point about the centre: from (10, 0) about (0, 0) by 9000 the head ends at
    // (0, 10).
    st.lastX = mx + dx * std::cos(a) - dy * std::sin(a);
    st.lastY = my + dx * std::sin(a) + dy * std::cos(a);
    // An arc counts as drawing with the pen down, so a following draw needs no "PD" and a
    // following move sends "PU".
    st.lastKind = 10;
    st.arcPending = false;
}

void LaserStationSwitch(TLaserState& st, f64 value) {
    // Out-of-range numbers are held at the nearest station: 0 becomes 1.
    const int station = int(std::clamp<long long>(LaserRound(value), 1, kLaserStations));
    // Saves the whole parameter block when the station stays the same.
    if (station == st.station) return;
    st.station = station;
    LaserSendStation(st, station);
}

void LaserRecord(TLaserState& st, const TVectorRecord& r) {
    switch (r.kind) {
    case 10:
    case 12:
        // The arc goes first, starting from the previous point. If a kind 10 record then names the
        // arc's end, it lies within a step of the computed one and LaserMoved drops it.
        if (st.arcPending) LaserSendArc(st);
        if (LaserMoved(st, r.kind, r.x, r.y)) {
            // The pen state is not stored by itself; it follows from the kind last sent, so
            // lastKind may change only after this test.
            if (st.lastKind == 0 || st.lastKind == 11) st.Cmd("PD");
            st.Cmd(LaserPoint(st, r.x, r.y));
            LaserSetLast(st, r.x, r.y);
            st.lastKind = r.kind;
        }
        break;
    case 11:
        if (LaserMoved(st, r.kind, r.x, r.y)) {
            if (st.lastKind == 10 || st.lastKind == 12) st.Cmd("PU");
            st.Cmd(LaserPoint(st, r.x, r.y));
            LaserSetLast(st, r.x, r.y);
            st.lastKind = 11;
        }
        break;
    case 19:
        st.arc = r;
        // Only kept for now; the next record of kind 10 or 12 sends it.
        st.arcPending = true;
        break;
    // Layers count from 0 and stations from 1, so layer 0 uses station 1.
    case 128: LaserStationSwitch(st, f64(r.x) + 1.0); break;
    case 157: LaserStationSwitch(st, f64(r.value)); break;
    default: break;
    }
}

// Closing commands for a finished job and, over the serial port, also for a stopped one.
void LaserEnd(TLaserState& st) {
    // The pen goes up before the travel to 0,0, so the way home is not cut.
    st.Cmd("PU");
    st.Cmd(st.type == kLaserProfessional ? "VS955000" : "VS200000");
    st.Cmd("PA0,0");
    st.Cmd("EO3");
    st.Cmd("EO4");
    if (st.type == kLaserProfessional) {
        st.Cmd("EO13");
        st.Cmd("EO14");
    }
    st.Cmd("EC");
}

}  // namespace

// The laser settings are a block of bytes inside the plotter settings and are copied out whole;
// their layout must not change without regard to stored records.
void ReadLaserSettings(TLaserSettings& s) {
    TPlotterSettings p{};
    ReadPlotterSettings(p);
    std::memcpy(&s, p.Laser, sizeof s);
}

void WriteLaserSettings(const TLaserSettings& s) {
    TPlotterSettings p{};
    // Read first, so that the plotter fields outside the laser block are written back unchanged.
    ReadPlotterSettings(p);
    std::memcpy(p.Laser, &s, sizeof s);
    WritePlotterSettings(p);
}

std::string LaserMachineName(i16 type) {
    if (type == kLaserSpeedy) return "Trotec Speedy";
    if (type == kLaserProfessional) return "Trotec Professional";
    return MessageText(kMsgUnknown, -kMessageTextLength);
}

// Builds the parameter commands of one station as text and sends nothing itself; LaserSendStation
// passes the result to the sink.
std::string SendLaserStationBlock(const TLaserStation& s, i16 type) {
    const f64 step = LaserStep(type), ceiling = LaserSpeedCeiling(type);
    // Speed in steps, held at the machine's ceiling: 0.5 at step 0.005 gives 100000. At step
    // 0.001047 a speed of 1.0 would give about 955110 and is cut to 955000.
    auto speed = [&](f32 v) { return std::to_string(LaserRound(std::min(f64(v) / step * 1000.0, ceiling))); };
    // Two decimals as a whole number: 22.5 is sent as 2250.
    auto hundred = [](f32 v) { return std::to_string(LaserRound(f64(v) * 100.0)); };
    std::string out;
    auto add = [&out](const std::string& c) { out += LaserLine(c); };
    add("VL" + speed(s.SpeedVL));
    add("VS" + speed(s.SpeedVS));
    add(type == kLaserProfessional ? "AX3" : "AX9");
    add(type == kLaserProfessional ? "AY3" : "AY4");
    add("AV" + std::to_string(s.AV));
    add("AC" + std::to_string(s.AC));
    add("CA" + hundred(s.CA));
    add(s.CM ? "CM" : "CO");
    add("LC" + hundred(s.LC));
    add("LF" + std::to_string(s.LF));
    add("LP" + hundred(s.LP));
    add("TA" + std::to_string(s.TA));
    add("TB" + std::to_string(s.TB));
    add("TC" + hundred(s.TC));
    add(LaserFlag(s.ED3 != 0, "3"));
    add(LaserFlag(s.ED4 != 0, "4"));
    // Outputs 13 and 14 are addressed only on this machine, here and in LaserEnd.
    if (type == kLaserProfessional) {
        add(LaserFlag(s.ED13 != 0, "13"));
        add(LaserFlag(s.ED14 != 0, "14"));
    }
    return out;
}

// Runs the complete output. A given outputName replaces the save dialog on the file route and has
// no effect on the serial one.
bool LaserOutput(const std::string& jobFile, i16 type, const std::string& outputName) {
    ComError = 0;
    CamError = 0;
    TPlotterSettings p{};
    ReadPlotterSettings(p);
    TLaserSettings s{};
    std::memcpy(&s, p.Laser, sizeof s);
    // The machine is remembered, so LaserOutputDirect can start the next output without the menu.
    if (s.MachineType != type) {
        s.MachineType = type;
        WriteLaserSettings(s);
    }
    // Only the two known machines have a step and a start block.
    if (type != kLaserSpeedy && type != kLaserProfessional) return false;
    std::string job = jobFile;
    if (!LaserPrepare(job, s) || CamError != 0) return false;

    TLaserSink sink;
    std::string name = outputName;
    // 'J' sends the commands to a file; any other value means the serial port.
    if (p.Route == 'J') {
        if (name.empty()) {
            ShortString<255> folder;
            ReadParamRecord(kLaserFolderRecord, &folder, kLaserFolderSize);
            SelectFile(folder.Str(), "." + p.FileExtension.Str(), 0, 1, name);
            // A cancelled dialog returns false but leaves CamError at 0, so it is not taken for an
            // error.
            if (name.empty()) return false;
            folder = FileDirOf(name);
            WriteParamRecord(kLaserFolderRecord, &folder, kLaserFolderSize);
        }
        sink.file = std::make_unique<AsideFile>(name, 1);
        if (!sink.file->Open()) {
            CamError = 1;
            ReportCamError();
            return false;
        }
    } else {
        sink.serial = true;
        OpenComPort(PlotterComSettings(p));
        if (ComError == 0) {
            Delay(80);
            if (ComReadyToSend()) Delay(200);
            else if (ComError == 0) ComError = kComNoReply;
        }
        // Skips the walk below, but the port is still closed and the message shown at the end.
        if (ComError != 0) CamError = 1;
    }

    bool walked = false;
    TLaserState st;
    st.type = type;
    st.step = LaserStep(type);
    st.settings = &s;
    st.sink = &sink;
    if (CamError == 0) {
        ShowInfoLine(1, LaserMsg(kMsgLaserExport) + " Laser " + LaserMachineName(type), kLaserLineBackground,
                     kLaserLineText);
        st.Cmd("IN");
        st.Cmd("AP");
        // Sent before the first record because the state starts at station 1, and a switch to
        // station 1 would send nothing.
        LaserSendStation(st, 1);
        st.Cmd("PU");
        std::vector<TVectorRecord> recs;
        LaserReadJob(job, recs);
        ProgressBegin(i32(recs.size()));
        walked = true;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            LaserRecord(st, recs[i]);
            if ((i + 1) % 500 == 0) ProgressShow(i32(i + 1));
            // Tested after each record, so a stop takes effect at once.
            if (LaserEscPressed() || ComError > 0) {
                CamError = 1;
                break;
            }
        }
        ProgressShow(i32(recs.size()));
        if (CamError == 0) {
            LaserEnd(st);
        } else if (sink.serial && ComPortWorks()) {
            // A stopped output still lifts the head and switches the beam
            // off while the port works; it counts as failed all the same.
            const i16 saved = ComError;
            // Send drops its bytes while an error is set, so it must be cleared for the closing
            // commands to go out.
            ComError = 0;
            LaserEnd(st);
            // The first error is put back so the run still counts as failed. After Esc alone saved
            // is 0, and an error raised by the closing commands stays.
            if (saved > 0) ComError = saved;
        }
    }
    if (sink.file) {
        sink.Flush();
        // A stopped run does not reach Commit, so the chosen name keeps its old content.
        if (CamError != 0 || !sink.file->Commit()) CamError = 1;
        sink.file.reset();  // a file not committed is removed
    }
    if (sink.serial) {
        CloseComPort();
        if (ComError > 0) ShowInfo(LaserMsg(kMsgLaserSerialError));
    }
    // walked guards against reporting success when no record was ever sent.
    return walked && CamError == 0 && ComError == 0;
}

bool LaserMenu(const std::string& jobFile) {
    ShowInfoLine(1, LaserMsg(kMsgLaserExport) + " Laser", kLaserLineBackground, kLaserLineText);
    bool ran = false;
    for (;;) {
        // Built anew on each turn, so the list is fresh each time the menu comes back after a
        // dialog.
        TMenuList m;
        InitMenuList(m);
        m.Title = LaserMsg(kMsgLaserMenuTitle);
        m.Captions[0] = LaserMachineName(kLaserSpeedy);
        m.Keywords[0] = "_TROTECLASER";
        m.Captions[1] = LaserMachineName(kLaserProfessional);
        m.Keywords[1] = "_TROTECLASER";
        m.Captions[2] = LaserMsg(kMsgLaserStations);
        m.Keywords[2] = "Parameter";
        m.Captions[3] = LaserMsg(kMsgLaserInterface);
        m.Keywords[3] = "Schnittstelle";
        m.Captions[4] = LaserMsg(kMsgLaserClamping);
        m.Keywords[4] = "Spannmittel";
        RunMenuList(m);
        // Result counts from 1 and the captions from 0: 1 belongs to Captions[0].
        switch (m.Result) {
        case 1: return LaserOutput(jobFile, kLaserSpeedy);
        case 2: ran = LaserOutput(jobFile, kLaserProfessional); break;
        case 3: LaserStationDialog(); break;
        case 4: LaserInterfaceDialog(); break;
        case 5: LaserClampingDialog(); break;
        default: return ran;
        }
    }
}

bool LaserOutputDirect(const std::string& jobFile) {
    TLaserSettings s{};
    ReadLaserSettings(s);
    // With no known machine stored yet, the menu has to ask for one.
    if (s.MachineType != kLaserSpeedy && s.MachineType != kLaserProfessional) return LaserMenu(jobFile);
    ShowInfoLine(1, LaserMsg(kMsgLaserExport) + " Laser " + LaserMachineName(s.MachineType), kLaserLineBackground,
                 kLaserLineText);
    return LaserOutput(jobFile, s.MachineType);
}

namespace {

// The dialog reports through the Width of its output record; 0 means that nothing was changed.
bool LaserDialogChanged(std::span<TParamField> f) { return ParamOutput(f).Width != 0; }

void LaserYesNo(TParamField& f, i16 label, bool on) {
    // Yes and no travel as 1 and 0 in a number field; the dialogs read them back with "> 0.5".
    SetParamField(f, MessageText(label, 39), on ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
}

// Brings a stored value into the field's range, so that the dialog never starts with an illegal
// one; a value that is not finite becomes the lower limit.
f32 LaserIn(f32 v, f32 lo, f32 hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }

}  // namespace

// Works in two steps: the first dialog asks for the station number, the second edits that
// station's 16 values.
void LaserStationDialog() {
    TLaserSettings s{};
    ReadLaserSettings(s);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgLaserStationNo, 39), f32(std::clamp<i16>(s.LastStation, 1, kLaserStations)),
                  'I', 1, kLaserStations, 2, 0);
    // A result of 3 means the dialog was cancelled.
    if (ParamDialogPlain(MessageText(kMsgLaserStations, 39), f, 1) == 3) return;
    const int n = int(std::clamp(std::lround(f[0].Value), 1L, long(kLaserStations)));
    s.LastStation = i16(n);
    // A reference into s, so the values assigned below are stored when s is written.
    TLaserStation& t = s.Stations[n - 1];
    std::array<TParamField, kParamOutputRecord> g{};
    // The labels are consecutive messages: field 11 uses 3253 + 11 = 3264, and the last field uses
    // 3268.
    auto label = [](int i) { return MessageText(i16(kMsgLaserFirstLabel + i), 39); };
    SetParamField(g[0], label(0), LaserIn(t.SpeedVL, 0.001f, 1.0f), 'S', 0.001f, 1.0f, 5, 3);
    SetParamField(g[1], label(1), LaserIn(t.SpeedVS, 0.001f, 1.0f), 'S', 0.001f, 1.0f, 5, 3);
    SetParamField(g[2], label(2), f32(std::clamp<i16>(t.AV, 1, 9)), 'I', 1, 9, 1, 0);
    SetParamField(g[3], label(3), f32(std::clamp<i16>(t.AC, 1, 9)), 'I', 1, 9, 1, 0);
    SetParamField(g[4], label(4), LaserIn(t.CA, 0, 45), 'S', 0, 45, 5, 2);
    LaserYesNo(g[5], i16(kMsgLaserFirstLabel + 5), t.CM != 0);
    SetParamField(g[6], label(6), LaserIn(t.LC, 0, 100), 'S', 0, 100, 6, 2);
    SetParamField(g[7], label(7), f32(std::clamp<i16>(t.LF, 1, 10000)), 'I', 1, 10000, 5, 0);
    SetParamField(g[8], label(8), LaserIn(t.LP, 0, 100), 'S', 0, 100, 6, 2);
    SetParamField(g[9], label(9), f32(std::clamp<i16>(t.TA, 1, 1000)), 'I', 1, 1000, 4, 0);
    SetParamField(g[10], label(10), f32(std::clamp<i16>(t.TB, 1000, 10000)), 'I', 1000, 10000, 5, 0);
    SetParamField(g[11], label(11), LaserIn(t.TC, 0, 10), 'S', 0, 10, 6, 2);
    LaserYesNo(g[12], i16(kMsgLaserFirstLabel + 12), t.ED3 != 0);
    LaserYesNo(g[13], i16(kMsgLaserFirstLabel + 13), t.ED4 != 0);
    LaserYesNo(g[14], i16(kMsgLaserFirstLabel + 14), t.ED13 != 0);
    LaserYesNo(g[15], i16(kMsgLaserFirstLabel + 15), t.ED14 != 0);
    const std::string title = LaserMsg(kMsgLaserStationTitle) + " [WSt = " + std::to_string(n) + "]";
    if (ParamDialogPlain(title, g, 16) == 3) {
        // Cancelling the second dialog still keeps the station number for next time; the station's
        // values have not been touched yet.
        WriteLaserSettings(s);
        return;
    }
    t.SpeedVL = g[0].Value;
    t.SpeedVS = g[1].Value;
    t.AV = i16(std::lround(g[2].Value));
    t.AC = i16(std::lround(g[3].Value));
    t.CA = g[4].Value;
    t.CM = g[5].Value > 0.5f;
    t.LC = g[6].Value;
    t.LF = i16(std::lround(g[7].Value));
    t.LP = g[8].Value;
    t.TA = i16(std::lround(g[9].Value));
    t.TB = i16(std::lround(g[10].Value));
    t.TC = g[11].Value;
    t.ED3 = g[12].Value > 0.5f;
    t.ED4 = g[13].Value > 0.5f;
    t.ED13 = g[14].Value > 0.5f;
    t.ED14 = g[15].Value > 0.5f;
    WriteLaserSettings(s);
}

void LaserInterfaceDialog() {
    TPlotterSettings p{};
    ReadPlotterSettings(p);
    std::array<TParamField, kParamOutputRecord> f{};
    // The route is shown as a yes/no question: yes is 'J', output to a file.
    LaserYesNo(f[0], kMsgLaserToFile, p.Route == 'J');
    SetParamField(f[1], MessageText(kMsgLaserExtension, 39), 0, 'T', 0, 0, 3, 0);
    f[1].Text = p.FileExtension.Str();
    SetParamField(f[2], MessageText(kMsgLaserPort, 39), f32(std::clamp<u8>(p.ComPort, 1, 4)), 'I', 1, 4, 1, 0);
    SetParamField(f[3], MessageText(kMsgLaserBaud, 39), f32(std::clamp<i32>(p.Baud, 1200, 38400)), 'I', 1200, 38400,
                  5, 0);
    SetParamField(f[4], MessageText(kMsgLaserParity, 39), 0, 'T', 0, 0, 1, 0);
    f[4].Text = std::string(1, p.Parity);
    SetParamField(f[5], MessageText(kMsgLaserStopBits, 39), f32(std::clamp<u8>(p.StopBits, 1, 2)), 'I', 1, 2, 1, 0);
    SetParamField(f[6], MessageText(kMsgLaserDataBits, 39), f32(std::clamp<u8>(p.DataBits, 7, 8)), 'I', 7, 8, 1, 0);
    SetParamField(f[7], MessageText(kMsgLaserHandshake, 39), f32(std::clamp<u8>(p.Handshake, 1, 4)), 'A', 1, 4, 8, 0);
    NewPopupList(f[7].List);
    // The entries stand for the values 1 to 4, so entry 0 is stored as Handshake 1.
    f[7].List->Entries[0] = " RTS/CTS";
    f[7].List->Entries[1] = " DTR/DSR";
    f[7].List->Entries[2] = "XON/XOFF";
    f[7].List->Entries[3] = "      NO";
    if (ParamDialogPlain(MessageText(kMsgLaserInterface, 39), f, 8) == 3 || !LaserDialogChanged(f)) return;
    p.Route = f[0].Value > 0.5f ? 'J' : 'N';
    // Cut to three characters before raising the case.
    std::string ext = f[1].Text.Str().substr(0, 3);
    UpperCaseUml(ext);
    p.FileExtension = ext;
    p.ComPort = u8(std::clamp(std::lround(f[2].Value), 1L, 4L));
    p.Baud = i32(std::clamp(std::lround(f[3].Value), 1200L, 38400L));
    const std::string par = f[4].Text.Str();
    if (par.size() == 1) {
        // The cast matters because toupper is undefined for negative char values, such as an
        // umlaut where char is signed.
        const char c = char(std::toupper(static_cast<unsigned char>(par[0])));
        // Any other letter leaves the stored parity as it was.
        if (c == 'E' || c == 'N' || c == 'O') p.Parity = c;
    }
    p.StopBits = u8(std::clamp(std::lround(f[5].Value), 1L, 2L));
    p.DataBits = u8(std::clamp(std::lround(f[6].Value), 7L, 8L));
    p.Handshake = u8(std::clamp(std::lround(f[7].Value), 1L, 4L));
    // This dialog has no field for the delay, so each accepted change sets it to 0.
    p.ByteDelay = 0;
    WritePlotterSettings(p);
}

// Edits the offsets that LaserPrepare adds to each point and to the limits of the working area.
// They may be negative down to -15, which shifts the job towards the origin and makes the area
// smaller.
void LaserClampingDialog() {
    TLaserSettings s{};
    ReadLaserSettings(s);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgLaserClampX, 39), LaserIn(s.ClampX, -15, 10000), 'S', -15, 10000, 8, 3);
    SetParamField(f[1], MessageText(kMsgLaserClampY, 39), LaserIn(s.ClampY, -15, 10000), 'S', -15, 10000, 8, 3);
    if (ParamDialogPlain(MessageText(kMsgLaserClamping, 39), f, 2) == 3 || !LaserDialogChanged(f)) return;
    s.ClampX = f[0].Value;
    s.ClampY = f[1].Value;
    WriteLaserSettings(s);
}

}  // namespace quor
