// The end of a job on the machine, whatever ends it: SIGTERM (through the
// program's own handler), the quit message, Esc, a right click or the close box answered
// yes, for the ZRK, PC-NC and vhf controllers on a pseudo-terminal and the
// DIN/ISO program file (type 3); for the ZRK also the abort question
// answered by the keys Y and Enter and by a click on Yes. The controller
// takes the line at 9600 baud as a real one would, and the stop comes once
// more than a second of line time was written: at most half a second of
// line time of moves reaches it after the stop, then the driver's safe end
// as the last thing on the line (the lift, the spindle off before the end
// of transmission), the port closed, the exit code of the way it ended, and
// nothing of the answer left as input for what follows the run. Beside the
// table: a controller that stops reading
// halfway (no "done", the waiting notice, the position it acknowledged),
// a ZRK whose input stalls for three seconds (its status answers hold the
// stream), the answers still due when the position is read, the end box
// over the finished run window, silent, garbage-answering and hanging-up
// controllers for every driver, a PC-NC homing that answers with an error,
// and the job run's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "TextDriverTestSupport.h"
#include "ZrkTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/SystemBoxes.h"
#include "machine/ComPort.h"
#include "machine/DinStreamDriver.h"
#include "machine/GravographDriver.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineJob.h"
#include "machine/MachineOps.h"
#include "machine/KuhlmannDriver.h"
#include "machine/MachineReport.h"
#include "machine/MimakiDriver.h"
#include "machine/PcncDriver.h"
#include "machine/RolandDrivers.h"
#include "machine/VhfDriver.h"
#include "machine/ZrkDriver.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "support/ArcTolerance.h"
#include "support/EngraverSims.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {
namespace {

// Hangup: SIGHUP; EscThenQuit: the quit message while the abort question
// Esc asked waits.
enum class EndBy { Signal, Hangup, Quit, Esc, Click, CloseBox, EscKeyY, EscKeyEnter, EscClickYes, EscThenQuit };
enum class Ctl { Zrk, Pcnc, Vhf, Din };

struct JobEndCase {
    const char* name;
    Ctl ctl;
    EndBy end;
    u32 baud = 9600;
};
void PrintTo(const JobEndCase& c, std::ostream* os) { *os << c.name; }

// The test's stand-in for a SIGTERM (SIGHUP) from outside at a known point
// of the run: the scripted key F9 (F10) raises the real signal, which the
// program's handler turns into the quit message.
constexpr u32 kSignalKey = kVkF1 + 8;
constexpr u32 kHangupKey = kVkF1 + 9;

bool RaiseTermOnKey(const Message& m) {
    if (m.msg != kWmKeyDown || (m.wParam != kSignalKey && m.wParam != kHangupKey)) return false;
    std::raise(m.wParam == kSignalKey ? SIGTERM : SIGHUP);
    return true;
}

// How many bytes the line had been handed when the stop was confirmed (the
// abort question answered, the exit procedure begun), and when.
u64 gWrittenAtStop = 0;
std::chrono::steady_clock::time_point gStopAt;
std::vector<std::string> gStopBoxes;

void JobEndNoteStop() {
    if (gWrittenAtStop != 0) return;
    gWrittenAtStop = ComBytesWritten();
    gStopAt = std::chrono::steady_clock::now();
}

i32 AnswerYesNotingTheLine(std::string_view, std::string_view text, u16) {
    JobEndNoteStop();
    gStopBoxes.emplace_back(text);
    return kIdYes;
}

// The box as the program draws it, answered by the script's keys or click.
i32 ShowBoxNotingTheLine(std::string_view caption, std::string_view text, u16 flags) {
    gStopBoxes.emplace_back(text);
    const i32 answer = ShowMessageBox(caption, text, flags);
    JobEndNoteStop();
    return answer;
}

// The first step of the program's exit procedure.
void JobEndExit() {
    JobEndNoteStop();
    CloseMachineDriver();
}

// The stop comes once this much was written: more than a second of line
// time (1100 bytes at 9600 baud), so that the pacing is at work when it
// comes. When the script with the key, click or close box was handed to the
// window: the key is pressed then.
u64 gStopAfterBytes = 1100;
HeadlessBackend* gJobEndBackend = nullptr;
std::string gJobEndStopScript;
std::chrono::steady_clock::time_point gKeyAt;

// When the layer handed the port each byte. It reads the line clock right
// after every write to book that byte's line time, so the last reading
// while k bytes are counted as written is when byte k went to the port. A
// real line carries a byte from then on; the pseudo-terminal passes it to
// the peer only when the kernel gets round to it, which on a busy machine
// can be a quarter of a second later, so the stop is measured against these
// times, not against when the peer saw the bytes.
std::vector<std::chrono::steady_clock::time_point> gHandedAt;

u64 JobEndLineNow() {
    const auto now = std::chrono::steady_clock::now();
    const std::size_t k = std::size_t(ComBytesWritten());
    if (gHandedAt.size() <= k) gHandedAt.resize(k + 1);
    gHandedAt[k] = now;
    return u64(std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
}

// The bytes of the first count handed over that a line of byteTime per byte
// has carried by t: each crosses from when it was handed over or when the
// one before it has crossed, whichever is later.
std::size_t CarriedBy(std::chrono::steady_clock::time_point t, std::size_t count, std::chrono::microseconds byteTime) {
    std::chrono::steady_clock::time_point end{};
    std::size_t carried = 0;
    for (std::size_t k = 0; k < count && k < gHandedAt.size(); ++k) {
        end = std::max(end, gHandedAt[k]) + byteTime;
        if (end > t) break;
        ++carried;
    }
    return carried;
}

// When a line of byteTime per byte has carried the first count bytes handed
// over: from then on it stands still, unless more is handed to it.
std::chrono::steady_clock::time_point LineStillAt(std::size_t count, std::chrono::microseconds byteTime) {
    std::chrono::steady_clock::time_point end{};
    for (std::size_t k = 0; k < count && k < gHandedAt.size(); ++k) end = std::max(end, gHandedAt[k]) + byteTime;
    return end;
}

// The pacing's sleep (a real one): it runs while the run hands the line
// more, so the stop is scripted from here once enough was written.
void JobEndLineSleep(u32 us) {
    if (!gJobEndStopScript.empty() && ComBytesWritten() >= gStopAfterBytes) {
        (void)gJobEndBackend->AddScript(gJobEndStopScript);
        gKeyAt = std::chrono::steady_clock::now();
        gJobEndStopScript.clear();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

// A zigzag 2 mm deep from x 10 to 70: long enough that the end comes in the
// middle of the cut. The table's has 1200 strokes, several seconds of line
// time at 9600 baud.
std::vector<std::pair<f32, f32>> JobEndZigzag(int strokes) {
    std::vector<std::pair<f32, f32>> p;
    for (int k = 0; k <= strokes; ++k) p.push_back({10.0f + f32(k) * 60.0f / f32(strokes), k % 2 ? 30.0f : 10.0f});
    return p;
}

// What reached the line, read back per controller: the commands in order,
// where the last move is, its depth (mm into the work), where the spindle
// went off and where the end of transmission is (-1: none).
struct LineEnd {
    std::vector<std::string> commands;
    int lastMove = -1;
    int lastCut = -1;  // the last move that ended below the surface
    f64 lastDepth = -1;
    f64 deepest = 0;
    f64 farthestX = 0;
    int spindleOff = -1;
    int endOfTransmission = -1;
};

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// The number at the start of text (0 when there is none).
f64 NumberAt(const std::string& text) {
    char* end = nullptr;
    const f64 v = std::strtod(text.c_str(), &end);
    return end == text.c_str() ? 0.0 : v;
}

LineEnd ZrkLineEnd(const ZrkSim& sim) {
    LineEnd e;
    e.commands = sim.Commands();
    const auto trace = sim.PositionTrace();
    for (std::size_t k = 0; k < e.commands.size(); ++k) {
        const std::string& c = e.commands[k];
        if (StartsWith(c, "abs") || StartsWith(c, "rel")) {
            e.lastMove = int(k);
            e.lastDepth = trace[k][2] * 0.01;
            e.deepest = std::max(e.deepest, e.lastDepth);
            if (e.lastDepth > 1e-9) e.lastCut = e.lastMove;
            e.farthestX = std::max(e.farthestX, trace[k][0] * 0.01);
        }
        if (c == "g 12" || c == "g 13") e.spindleOff = int(k);
        if (c == "T") e.endOfTransmission = int(k);
    }
    return e;
}

LineEnd PcncLineEnd(const std::string& bytes) {
    LineEnd e;
    e.commands = PcncCommands(bytes);
    f64 pos[3] = {0, 0, 0};
    for (std::size_t k = 0; k < e.commands.size(); ++k) {
        std::string c = e.commands[k];
        if (c == "@M0") e.spindleOff = e.endOfTransmission = int(k);
        const bool move = StartsWith(c, "V0,") || StartsWith(c, "V9,") || (!c.empty() && std::strchr("xyzXYZ", c[0]));
        if (!move || StartsWith(c, "$")) continue;
        if (c[0] == 'V') c = c.substr(3);
        for (std::size_t i = 0; i < c.size();) {
            const char axis = c[i++];
            std::size_t j = i;
            while (j < c.size() && (c[j] == '-' || std::isdigit(u8(c[j])))) ++j;
            const f64 v = NumberAt(c.substr(i, j - i)) / 1000.0;
            const int a = std::tolower(u8(axis)) - 'x';
            if (a < 0 || a > 2) break;
            pos[a] = std::isupper(u8(axis)) ? v : pos[a] + v;
            i = j;
        }
        e.lastMove = int(k);
        e.lastDepth = pos[2];
        e.deepest = std::max(e.deepest, pos[2]);
        if (pos[2] > 1e-9) e.lastCut = e.lastMove;
        e.farthestX = std::max(e.farthestX, pos[0]);
    }
    return e;
}

LineEnd VhfLineEnd(const std::string& bytes) {
    LineEnd e;
    e.commands = VhfSimCommands(bytes);
    f64 s[3] = {0, 0, 0};
    for (std::size_t k = 0; k < e.commands.size(); ++k) {
        const std::string& c = e.commands[k];
        if (c == "RM0") e.spindleOff = int(k);
        if (c.size() < 2) continue;
        const std::string op = c.substr(0, 2);
        if (op != "A3" && op != "PA" && op != "XA" && op != "YA" && op != "ZA") continue;
        std::vector<f64> v;
        std::stringstream in(c.substr(2));
        for (std::string n; std::getline(in, n, ',');) v.push_back(NumberAt(n));
        if (op == "A3" && v.size() == 3) s[0] = v[0], s[1] = v[1], s[2] = v[2];
        else if (op == "PA" && v.size() == 2) s[0] = v[0], s[1] = v[1];
        else if (op == "XA" && v.size() == 1) s[0] = v[0];
        else if (op == "YA" && v.size() == 1) s[1] = v[0];
        else if (op == "ZA" && v.size() == 1) s[2] = v[0];
        else continue;
        e.lastMove = int(k);
        e.lastDepth = s[2] * 0.01;
        e.deepest = std::max(e.deepest, e.lastDepth);
        if (e.lastDepth > 1e-9) e.lastCut = e.lastMove;
        e.farthestX = std::max(e.farthestX, s[0] * 0.01);
    }
    return e;
}

// The program file's lines; G-code Z is up, the depth is its negation.
LineEnd DinLineEnd(const std::string& text) {
    LineEnd e;
    std::stringstream in(text);
    f64 x = 0, z = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        e.commands.push_back(line);
        const int k = int(e.commands.size()) - 1;
        if (line == "S0" || line == "M5") e.spindleOff = k;
        if (line == "M30") e.endOfTransmission = k;
        if (!StartsWith(line, "G0") && !StartsWith(line, "G1") && line.find(" G0") == std::string::npos &&
            line.find(" G1") == std::string::npos)
            continue;
        bool moved = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if ((line[i] != 'X' && line[i] != 'Z') || (i > 0 && line[i - 1] != ' ')) continue;
            const f64 v = NumberAt(line.substr(i + 1));
            (line[i] == 'X' ? x : z) = v;
            moved = true;
        }
        if (!moved) continue;
        e.lastMove = k;
        e.lastDepth = -z;
        e.deepest = std::max(e.deepest, -z);
        if (-z > 1e-9) e.lastCut = k;
        e.farthestX = std::max(e.farthestX, x);
    }
    return e;
}

// Every driver the run may drive.
constexpr u8 kJobEndTypes[] = {kMachineZrk,        kMachinePcNc,     kMachineVhf,      kMachineDinIso, kMachineKuhlmann,
                               kMachineGravograph, kMachineRoland3D, kMachineRoland2D, kMachineMimaki, kMachineIsel};
const TMachineDriver* JobEndDriver(u8 type) {
    switch (type) {
    case kMachineZrk: return &ZrkDriver();
    case kMachinePcNc: return &PcncDriver();
    case kMachineVhf: return &VhfDriver();
    case kMachineDinIso: return &DinStreamDriver();
    case kMachineKuhlmann: return &KuhlmannDriver();
    case kMachineGravograph: return &GravographDriver();
    case kMachineRoland3D: return &Roland3DDriver();
    case kMachineRoland2D: return &Roland2DDriver();
    case kMachineMimaki: return &MimakiDriver();
    default: return &IselDriver();
    }
}

class JobEnd : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        peer.MapPort(kPeerPort);
        InstallZrkTestScreen();
        for (u8 t : kJobEndTypes) SetMachineDriver(t, JobEndDriver(t));
        VhfInitPending = 0;
        SetArcTolerance(0.0f);
        MachineErrorState = 0;
        CamError = 0;
        ComError = 0;
    }
    void TearDown() override {
        ModalMessageFilter = nullptr;
        for (int s : {SIGTERM, SIGHUP, SIGINT}) std::signal(s, SIG_DFL);
        peer.SetResponder(nullptr);
        SetExitProcedure(nullptr);
        CloseMachineDriver();
        for (u8 t : kJobEndTypes) SetMachineDriver(t, nullptr);
        ZrkFreeState();
        KuhlFreeState();
        GravoFreeState();
        RolandFreeState();
        PcncFreeState();
        VhfFreeState();
        MachineErrorState = 0;
        HeadlessTest::TearDown();
    }

    // The setup of a controller: 9600 8N1 on the peer, no tool change (the
    // job's station is in the spindle), nothing parked.
    TMachineSetup SetupFor(Ctl c) {
        TMachineSetup s = c == Ctl::Zrk    ? ZrkTestSetup()
                          : c == Ctl::Pcnc ? TextDriverSetup(kMachinePcNc)
                          : c == Ctl::Vhf  ? TextDriverSetup(kMachineVhf)
                                           : TextDriverSetup(kMachineDinIso);
        for (int a = 0; a < 3; ++a) s.MmPerStep[a] = 0.01f;
        s.Travel[0] = 300;
        s.Travel[1] = 200;
        s.Travel[2] = 80;
        s.ZeroAtConnect = 'N';
        s.FixedSafetyHeight = 'N';
        s.ToolPlaces = 0;
        s.ToolChangerPresent = 'N';
        s.ToolLengthMode = 3;
        s.SpindleStation = 3;
        s.Stations[2].Length = 0;
        s.SendSpindleSpeeds = 'J';
        s.SpindleSpeedChannel = 0;
        s.SpindleRampTime = 0;
        s.JobOption335 = 'N';
        s.Option344 = 'N';
        s.LastX = 5;
        s.LastY = 6;
        s.RapidSpeedKuhlPcNc = 5;
        s.RapidSpeedText = 6;
        for (int a = 0; a < 3; ++a) s.AxisAssign[a] = char('X' + a);
        s.ZeroPointIndex = 1;
        s.ClampingEntries[0] = TZeroPoint{};
        s.ClampingEntries[0].CentreOnX = 'N';
        s.ClampingEntries[0].CentreOnY = 'N';
        s.JobOption3913 = 'N';
        s.JobOption3914 = 'N';
        s.ReferenceAtOpen = 'N';
        s.KeepPortOpen = 'N';
        s.SprayAtOpen = 'N';
        s.SuctionAtOpen = 'N';
        s.DinIsoDialect = 0;
        s.OutputFile = "AUSGABE.TXT";
        s.SafetyHeight = 5;
        WriteJobRepeatFields(s, TJobRepeatFields{});
        return s;
    }
    // The same for a machine type: the other drivers' own line settings.
    TMachineSetup SetupOfType(u8 type) {
        TMachineSetup s = SetupFor(type == kMachineZrk ? Ctl::Zrk : type == kMachinePcNc ? Ctl::Pcnc : Ctl::Vhf);
        if (type != kMachineZrk && type != kMachinePcNc) {
            const TMachineSetup own = TextDriverSetup(type);
            s.MachineType = type;
            s.Com = own.Com;
            s.SpindleMinRpm = 8000;
            s.SpindleMaxRpm = 30000;
            s.ReferenceAtToolChange = 'N';
            s.KuhlReference = own.KuhlReference;
        }
        return s;
    }
    // The stop (act, the script's key, click, close box, signal or quit)
    // comes once more than a second of line time at baud was written; the
    // line clock books when each byte was handed to the port. Gives the
    // clock to put back.
    TComClock StopAfterASecondOfLine(const std::string& act, u32 baud) {
        const TComClock clock = PlatformComClock();
        gJobEndBackend = &Backend();
        gJobEndStopScript = act;
        gStopAfterBytes = u64(baud) * 11 / 96;
        TComClock paced = clock;
        paced.lineSleepUs = JobEndLineSleep;
        paced.lineNowUs = JobEndLineNow;
        gHandedAt.clear();
        SetComClock(paced);
        return clock;
    }
    // From the key or click to the line standing still for the question: at
    // most half a second of line time at baud (ten bits a byte), and a byte
    // time for the rounding of the byte time and one for the byte crossing
    // at the key.
    static void ExpectStillWithinHalfASecondOfTheKey(u32 baud) {
        ASSERT_GE(gWrittenAtStop, gStopAfterBytes) << "the stop came with more than a second of line time written";
        ASSERT_GE(gHandedAt.size(), gWrittenAtStop) << "every byte written was booked on the line clock";
        const std::chrono::microseconds byteTime((10 * 1000000 + baud - 1) / baud);
        const auto still = LineStillAt(std::size_t(gWrittenAtStop), byteTime);
        const auto after = std::chrono::duration_cast<std::chrono::microseconds>(still - gKeyAt);
        EXPECT_LE(after, std::chrono::microseconds(500000) + 2 * byteTime)
            << "the line stood still " << after.count() / 1000.0 << " ms of line time after the key";
    }
    void Attach(Ctl c) {
        if (c == Ctl::Zrk) zrk.Attach(peer);
        if (c == Ctl::Pcnc) pcnc.Attach(peer);
        if (c == Ctl::Vhf) vhf.Attach(peer);
    }
    TMachineJob ZigzagJob(int strokes = 60) {
        WriteRecordFile(RunPath("ENDJOB.TMP"), TestMillingBlock(JobEndZigzag(strokes)));
        TMachineJob job;
        job.jobFile = "ENDJOB.TMP";
        ScanMachineJob(job, false, 0);
        EXPECT_EQ(job.status, kMachineJobUsable);
        return job;
    }
    // Runs the job; the exit code when the program ended during it, -1
    // when the run returned.
    int RunCatchingHalt(TMachineJob& job, TMachineSetup& s) {
        try {
            RunMachineJob(job, true, s);
        } catch (const ProgramHalted& h) {
            return h.code;
        }
        return -1;
    }
    // What the line (or the program file) got, once everything written
    // has arrived.
    LineEnd Received(Ctl c, std::size_t atLeast = 1) {
        if (c == Ctl::Din) {
            std::string text = ReadAll(RunPath("AUSGABE.TXT.part"));
            return DinLineEnd(text);
        }
        peer.AwaitReceived(atLeast);
        // The peer's thread catches up: everything written into the line is
        // taken in, however long a busy machine holds the thread up.
        EXPECT_TRUE(peer.AwaitDrained()) << "the line's far end never took everything in";
        if (c == Ctl::Zrk) {
            peer.AwaitTaken([&] { return !zrk.InCommand(); });
            return ZrkLineEnd(zrk);
        }
        return c == Ctl::Pcnc ? PcncLineEnd(peer.Received()) : VhfLineEnd(peer.Received());
    }

    PtyPeer peer;
    ZrkSim zrk;
    PcncSim pcnc;
    VhfSim vhf;
    KuhlSim kuhl;
};

class JobEndTable : public JobEnd, public ::testing::WithParamInterface<JobEndCase> {};

// Where the abort question's Yes button is.
std::string JobEndYesClick() {
    BoxSpec spec;
    spec.caption = "QUOR";
    spec.text = MessageText(29, -39);
    spec.buttons = {kIdYes, kIdNo};
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, 0, l, t, r, b);
    return "click left " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\n";
}

TEST_P(JobEndTable, EndsWithTheDriversSafeEnd) {
    const JobEndCase& c = GetParam();
    const bool realBox = c.end == EndBy::EscKeyY || c.end == EndBy::EscKeyEnter || c.end == EndBy::EscClickYes ||
                         c.end == EndBy::EscThenQuit;
    const TMessageBoxHooks hooks = GetMessageBoxHooks();
    TMessageBoxHooks noting = hooks;
    noting.show = realBox ? ShowBoxNotingTheLine : AnswerYesNotingTheLine;
    SetMessageBoxHooks(noting);
    gStopBoxes.clear();
    gWrittenAtStop = 0;
    TMachineSetup s = SetupFor(c.ctl);
    s.Com.Baud = c.baud;
    Attach(c.ctl);
    // The controller takes what the line carries at the baud rate, 8N1.
    if (c.ctl != Ctl::Din) peer.SetLineRate(c.baud, 10);
    // Several seconds of line time.
    TMachineJob job = ZigzagJob(int(1200 * (c.baud / 9600)));
    if (c.end == EndBy::Signal || c.end == EndBy::Hangup) {
        InstallQuitSignals();
        ModalMessageFilter = RaiseTermOnKey;
    }
    SetExitProcedure(JobEndExit);
    // The answer key comes once the box is open.
    const std::string act = c.end == EndBy::Signal        ? "keydown F9\n"
                            : c.end == EndBy::Hangup      ? "keydown F10\n"
                            : c.end == EndBy::Quit        ? "quit\n"
                            : c.end == EndBy::EscThenQuit ? "key Esc\npolls 20\nquit\n"
                            : c.end == EndBy::Esc         ? "key Esc\n"
                            : c.end == EndBy::Click       ? "click right 100 200\n"
                            : c.end == EndBy::CloseBox    ? "close\n"
                            : c.end == EndBy::EscKeyY     ? "key Esc\npolls 20\nkey y\n"
                            : c.end == EndBy::EscKeyEnter ? "key Esc\npolls 20\nkey Enter\n"
                                                          : "key Esc\npolls 20\n" + JobEndYesClick();
    // The program file has no line to pace: its stop comes by polls.
    TComClock clock = PlatformComClock();
    if (c.ctl == Ctl::Din) Script("polls 12\n" + act);
    else clock = StopAfterASecondOfLine(act, c.baud);
    const int code = RunCatchingHalt(job, s);
    SetComClock(clock);
    gJobEndStopScript.clear();
    SetMessageBoxHooks(hooks);
    const bool quits = c.end == EndBy::Signal || c.end == EndBy::Hangup || c.end == EndBy::Quit ||
                       c.end == EndBy::EscThenQuit;
    EXPECT_EQ(code, quits ? kExitQuitMessage : -1) << "255 for the quit, as README says; the run returns otherwise";
    EXPECT_FALSE(ComPortIsOpen());
    // The program ends before any report: the run's state says stopped.
    EXPECT_EQ(MachineErrorState, quits ? kJobRunStopped : 0);
    if (!quits) {
        ASSERT_FALSE(gStopBoxes.empty());
        EXPECT_EQ(gStopBoxes[0], MessageText(29, -39)) << "the abort question, for Esc, the click and the close box";
        EXPECT_EQ(gStopBoxes.size(), 1u) << ::testing::PrintToString(gStopBoxes);
        // The answer is used up: no key is left for the window after the
        // run (Y there would start the job again).
        EXPECT_EQ(KeyBuffer.count, 0) << int(KeyBuffer.keys[0]);
    }

    const LineEnd e = Received(c.ctl);
    ASSERT_GE(e.lastMove, 0) << ::testing::PrintToString(e.commands);
    EXPECT_GT(e.deepest, 1.0) << "the end came while cutting";
    EXPECT_LT(e.farthestX, 69.5) << "the job did not run to its end";
    EXPECT_NEAR(e.lastDepth, c.ctl == Ctl::Din ? -5.0 : 0.0, 1e-6) << "lifted last";
    ASSERT_GE(e.spindleOff, 0) << ::testing::PrintToString(e.commands);
    EXPECT_GT(e.spindleOff, e.lastCut) << "the spindle goes off after the last cut";
    EXPECT_GT(e.lastMove, e.lastCut) << "no cut after the stop: the lift came last";
    // What reached the controller after the stop was confirmed: of the
    // moves written before it at most half a second of line time (480 bytes
    // at 9600 baud, one more for the byte crossing at that moment, one for
    // the byte time's rounding), then only the safe end (and the rest of a
    // command the line had begun). Measured from the key or click that
    // asks the question the same holds: it is seen between two commands,
    // and nothing more is handed to the line while the question waits. (A
    // quit is seen there too; the operation under way ends whole first.)
    if (c.ctl != Ctl::Din) {
        if (!quits) ExpectStillWithinHalfASecondOfTheKey(c.baud);
        const std::chrono::microseconds byteTime((10 * 1000000 + c.baud - 1) / c.baud);
        const std::size_t arrived = CarriedBy(gStopAt, std::size_t(gWrittenAtStop), byteTime);
        ASSERT_LE(arrived, gWrittenAtStop);
        EXPECT_LE(gWrittenAtStop - arrived, c.baud / 20 + 2u);
        EXPECT_LE(peer.Received().size() - gWrittenAtStop, 64u);
    }
    if (c.ctl != Ctl::Vhf) {
        ASSERT_GE(e.endOfTransmission, 0) << ::testing::PrintToString(e.commands);
        EXPECT_EQ(std::size_t(e.endOfTransmission), e.commands.size() - 1) << ::testing::PrintToString(e.commands);
        EXPECT_LE(e.spindleOff, e.endOfTransmission);
    }
    if (c.ctl == Ctl::Zrk) {
        EXPECT_FALSE(zrk.Output(kZrkOutSpindleA));
        EXPECT_FALSE(zrk.Output(kZrkOutSpindleB));
        EXPECT_FALSE(zrk.Transmitting());
        EXPECT_EQ(zrk.Position()[2], 0);
    }
    // The program file keeps its working name: no controller takes it for
    // the whole program.
    if (c.ctl == Ctl::Din) {
        EXPECT_FALSE(std::filesystem::exists(RunPath("AUSGABE.TXT")));
    }
}

std::vector<JobEndCase> JobEndCases() {
    std::vector<JobEndCase> v;
    const std::pair<Ctl, const char*> ctls[] = {{Ctl::Zrk, "Zrk"}, {Ctl::Pcnc, "Pcnc"}, {Ctl::Vhf, "Vhf"}, {Ctl::Din, "Din"}};
    const std::pair<EndBy, const char*> ends[] = {
        {EndBy::Signal, "Sigterm"}, {EndBy::Quit, "QuitMessage"}, {EndBy::Esc, "EscYes"}, {EndBy::Click, "RightClickYes"},
        {EndBy::CloseBox, "CloseBoxYes"}};
    static std::vector<std::string> names;
    names.clear();
    names.reserve(40);
    for (const auto& c : ctls)
        for (const auto& e : ends) {
            names.push_back(std::string(c.second) + e.second);
            v.push_back(JobEndCase{names.back().c_str(), c.first, e.first});
        }
    // How the question is answered, and the other ways into a quit, do not
    // depend on the controller.
    const std::pair<EndBy, const char*> answers[] = {{EndBy::EscKeyY, "EscKeyY"},
                                                     {EndBy::EscKeyEnter, "EscKeyEnter"},
                                                     {EndBy::EscClickYes, "EscClickYes"},
                                                     {EndBy::EscThenQuit, "EscThenQuit"},
                                                     {EndBy::Hangup, "Sighup"}};
    for (const auto& a : answers) {
        names.push_back(std::string("Zrk") + a.second);
        v.push_back(JobEndCase{names.back().c_str(), Ctl::Zrk, a.first});
    }
    // The fast line: half a second is 5760 bytes there.
    const std::pair<EndBy, const char*> fast[] = {
        {EndBy::Signal, "Sigterm"}, {EndBy::Esc, "EscYes"}, {EndBy::CloseBox, "CloseBoxYes"}};
    for (const auto& c : {ctls[0], ctls[1]})
        for (const auto& e : fast) {
            names.push_back(std::string(c.second) + "115200" + e.second);
            v.push_back(JobEndCase{names.back().c_str(), c.first, e.first, 115200});
        }
    return v;
}

INSTANTIATE_TEST_SUITE_P(DriversAndEnds, JobEndTable, ::testing::ValuesIn(JobEndCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The other drivers that run a job over the line: the close box during the
// job, the abort question answered yes, and the line stands still within
// half a second of line time of the click, as for the controllers above
// (the same gate between two commands serves every driver).
struct OtherDriverCase {
    const char* name;
    u8 type;
};
void PrintTo(const OtherDriverCase& c, std::ostream* os) { *os << c.name; }

class JobEndOtherDrivers : public JobEnd, public ::testing::WithParamInterface<OtherDriverCase> {};

TEST_P(JobEndOtherDrivers, CloseBoxStillsTheLineWithinHalfASecond) {
    const OtherDriverCase& c = GetParam();
    const TMessageBoxHooks hooks = GetMessageBoxHooks();
    TMessageBoxHooks noting = hooks;
    noting.show = AnswerYesNotingTheLine;
    SetMessageBoxHooks(noting);
    gStopBoxes.clear();
    gWrittenAtStop = 0;
    TMachineSetup s = SetupOfType(c.type);
    if (c.type == kMachineKuhlmann) kuhl.Attach(peer);
    peer.SetLineRate(s.Com.Baud, 10);
    TMachineJob job = ZigzagJob(1200);
    const TComClock clock = StopAfterASecondOfLine("close\n", s.Com.Baud);
    const int code = RunCatchingHalt(job, s);
    SetComClock(clock);
    gJobEndStopScript.clear();
    SetMessageBoxHooks(hooks);
    EXPECT_EQ(code, -1) << "the run returns; the close goes on to the quit question after it";
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(MachineErrorState, 0) << "a stop the user asked for reports nothing";
    ASSERT_EQ(gStopBoxes.size(), 1u) << ::testing::PrintToString(gStopBoxes);
    EXPECT_EQ(gStopBoxes[0], MessageText(29, -39));
    ExpectStillWithinHalfASecondOfTheKey(s.Com.Baud);
}

INSTANTIATE_TEST_SUITE_P(Drivers, JobEndOtherDrivers,
                         ::testing::Values(OtherDriverCase{"Kuhlmann", kMachineKuhlmann},
                                           OtherDriverCase{"Gravograph", kMachineGravograph},
                                           OtherDriverCase{"Roland3D", kMachineRoland3D},
                                           OtherDriverCase{"Roland2D", kMachineRoland2D},
                                           OtherDriverCase{"Mimaki", kMachineMimaki}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ZRK controller that stops reading halfway: the end of the job waits for
// its ready reply with the waiting notice, reports the silence instead of
// "done", sends the safe end into the line and keeps the position the
// machine last acknowledged (the start here).
TEST_F(JobEnd, ZrkThatStopsReadingIsNotDone) {
    BoxRecorder boxes(kIdYes);
    const TComPortServices services = ComPortServices;
    ComPortServices.showWaitNotice = [](const std::string& t) { gZrkScreenLog.prompts.push_back("notice: " + t); };
    ComPortServices.clearWaitNotice = [] {};
    TMachineSetup s = SetupFor(Ctl::Zrk);
    zrk.Attach(peer);
    zrk.SilenceAfterCommands(60);
    TMachineJob job = ZigzagJob();
    // The controller takes nothing after its 60th command: the rest stays
    // in the line, as with a controller whose input stalled.
    std::thread stopper([&] {
        peer.AwaitTaken([&] { return zrk.Commands().size() >= 60; });
        peer.SetReading(false);
    });
    RunMachineJob(job, true, s);
    stopper.join();
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(MessageText(kMsgMachineTransport, -39)), std::string::npos) << texts[0];
    bool noticed = false;
    for (const auto& p : gZrkScreenLog.prompts) noticed = noticed || p == "notice: " + MessageText(759, -39);
    EXPECT_TRUE(noticed) << ::testing::PrintToString(gZrkScreenLog.prompts);
    EXPECT_EQ(s.LastX, 5.0f);
    EXPECT_EQ(s.LastY, 6.0f);
    EXPECT_FALSE(ComPortIsOpen());
    ComPortServices = services;
}

// A ZRK controller that takes nothing for three seconds in the middle of a
// job (its input stalled; a pty keeps no queue the port could report, so
// the line clock alone would go on writing): its answers to the status
// queries between the commands hold the stream, so that never more than
// half a second of line time (480 bytes at 9600 baud) waits beyond what it
// has read. Then it reads on, and the job ends as usual.
PtyPeer* gHeldPeer = nullptr;
u64 gMostAhead = 0;
void (*gHeldSleep)(u32) = nullptr;

void NoteAheadOfTheController() {
    const u64 got = gHeldPeer->Received().size();
    const u64 written = ComBytesWritten();
    if (written > got) gMostAhead = std::max(gMostAhead, written - got);
}
void HeldLineSleep(u32 us) {
    NoteAheadOfTheController();
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}
void HeldSleep(u32 ms) {
    NoteAheadOfTheController();
    gHeldSleep(ms);
}

TEST_F(JobEnd, ZrkAnswersHoldTheStreamWhileTheControllerTakesNothing) {
    BoxRecorder boxes(kIdYes);
    TMachineSetup s = SetupFor(Ctl::Zrk);
    zrk.Attach(peer);
    peer.SetLineRate(9600, 10);
    gHeldPeer = &peer;
    gMostAhead = 0;
    const TComClock clock = PlatformComClock();
    TComClock watched = clock;
    gHeldSleep = clock.sleep;
    watched.sleep = HeldSleep;
    watched.lineSleepUs = HeldLineSleep;
    SetComClock(watched);
    std::size_t stalledAt = 0;
    std::thread stall([&] {
        peer.AwaitTaken([&] { return zrk.Commands().size() >= 100; });
        peer.SetReading(false);
        stalledAt = peer.Received().size();
        std::this_thread::sleep_for(std::chrono::seconds(3));
        peer.SetReading(true);
    });
    TMachineJob job = ZigzagJob(300);
    RunMachineJob(job, true, s);
    stall.join();
    SetComClock(clock);
    EXPECT_TRUE(boxes.Texts().empty()) << ::testing::PrintToString(boxes.Texts());
    EXPECT_EQ(MachineErrorState, 0);
    ASSERT_GT(stalledAt, 0u);
    EXPECT_LE(gMostAhead, 480u);
    EXPECT_GT(gMostAhead, 240u) << "the stall held the stream at its bound";
    const LineEnd e = Received(Ctl::Zrk);
    ASSERT_FALSE(e.commands.empty());
    EXPECT_EQ(e.commands.back(), "T");
    EXPECT_NEAR(e.farthestX, 70.0, 1e-6) << "the job ran to its end";
    EXPECT_GT(std::count(e.commands.begin(), e.commands.end(), "l"), 5) << "the status queries went between the moves";
}

// The status queries of a stream are answered once the line has carried
// them, half a second after they were written: the position read-out that
// follows the moves takes those answers first, so that none is read as a
// byte of the position.
TEST_F(JobEnd, ZrkStatusAnswersDueAreNotReadAsThePosition) {
    TMachineSetup s = SetupFor(Ctl::Zrk);
    zrk.Attach(peer);
    peer.SetLineRate(9600, 10);
    MachineOpen(s);
    ASSERT_EQ(MachineErrorState, 0);
    for (int k = 1; k <= 300; ++k) MachineMoveTo(s, false, f32(k % 7), f32(k % 5) * 0.5f, 0.0f);
    f32 x = -1, y = -1;
    i16 failures = 0;
    EXPECT_TRUE(MachineReadPosition(s, x, y, failures));
    EXPECT_EQ(failures, 0);
    EXPECT_NEAR(x, 300 % 7, 1e-4);
    EXPECT_NEAR(y, (300 % 5) * 0.5, 1e-4);
    MachineClose(s);
    EXPECT_EQ(MachineErrorState, 0);
    const LineEnd e = Received(Ctl::Zrk);
    EXPECT_GE(std::count(e.commands.begin(), e.commands.end(), "l"), 3) << "the stream's status queries";
    ASSERT_FALSE(e.commands.empty());
    EXPECT_EQ(e.commands.back(), "T");
}

// The end box of a finished job shows over the run window standing at the
// job's whole: the millimetres done read as the total (the two rows of the
// value column are drawn alike), not the figure of the last update, which
// comes only every 2 s (it read 93 % under the box). The controller takes
// the line at 9600 baud, so the end comes after the line carried the job.
HeadlessBackend* gEndBoxBackend = nullptr;
std::vector<std::string> gEndBoxTexts;
int gEndBoxRowsDiffer = -1, gEndBoxDoneInk = -1;

i32 LookAtTheRunWindowUnderTheBox(std::string_view, std::string_view text, u16) {
    gEndBoxTexts.emplace_back(text);
    // The run window's value column at the right edge: the progress group's
    // rows (percent, millimetres done, total) begin 128 pixels under its top
    // (52), 16 pixels each.
    const Image& screen = gEndBoxBackend->Screen();
    const i32 left = screen.w - 175 + 28, right = screen.w - 12;
    const i32 doneTop = 52 + 128 + 16, totalTop = doneTop + 16;
    int differ = 0, ink = 0;
    for (i32 dy = 0; dy < 16; ++dy)
        for (i32 x = left; x <= right; ++x) {
            const u32 done = screen.At(x, doneTop + dy) & 0xFFFFFF, total = screen.At(x, totalTop + dy) & 0xFFFFFF;
            differ += done != total;
            ink += done == 0;
        }
    gEndBoxRowsDiffer = differ;
    gEndBoxDoneInk = ink;
    return kIdOk;
}

TEST_F(JobEnd, EndBoxShowsTheWholeJobDone) {
    const TMessageBoxHooks hooks = GetMessageBoxHooks();
    TMessageBoxHooks looking = hooks;
    looking.show = LookAtTheRunWindowUnderTheBox;
    gEndBoxBackend = &Backend();
    gEndBoxTexts.clear();
    SetMessageBoxHooks(looking);
    TMachineSetup s = SetupFor(Ctl::Zrk);
    zrk.Attach(peer);
    peer.SetLineRate(9600, 10);
    TMachineJob job = ZigzagJob(300);
    job.confirmEnd = true;
    RunMachineJob(job, true, s);
    SetMessageBoxHooks(hooks);
    ASSERT_EQ(gEndBoxTexts.size(), 1u) << ::testing::PrintToString(gEndBoxTexts);
    EXPECT_EQ(gEndBoxTexts[0], MessageText(kMsgJobRunFinished, -39));
    EXPECT_GT(gEndBoxDoneInk, 20) << "the millimetres done are drawn";
    EXPECT_EQ(gEndBoxRowsDiffer, 0) << "the millimetres done read as the job's total";
    EXPECT_EQ(MachineErrorState, 0);
    const LineEnd e = Received(Ctl::Zrk);
    ASSERT_FALSE(e.commands.empty());
    EXPECT_EQ(e.commands.back(), "T");
    EXPECT_NEAR(e.farthestX, 70.0, 1e-6) << "the job ran to its end";
}

// The PC-NC homing answered with an error: the job stops before any move,
// the message shows the reply, and the line ends with "@M0".
TEST_F(JobEnd, PcncHomingErrorStopsBeforeAnyMove) {
    BoxRecorder boxes(kIdYes);
    TMachineSetup s = SetupFor(Ctl::Pcnc);
    peer.SetResponder(LineResponder([](const std::string& line) { return line == "$Hzxy" ? std::string("E99\r") : ""; }));
    TMachineJob job = ZigzagJob();
    RunMachineJob(job, true, s);
    const LineEnd e = Received(Ctl::Pcnc);
    EXPECT_EQ(e.lastMove, -1) << ::testing::PrintToString(e.commands);
    ASSERT_FALSE(e.commands.empty());
    EXPECT_EQ(e.commands.back(), "@M0") << ::testing::PrintToString(e.commands);
    for (const auto& c : e.commands) EXPECT_NE(c, "@M2") << "no start after a refused homing";
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 1u) << ::testing::PrintToString(texts);
    EXPECT_NE(texts[0].find(MessageText(kMsgPcncHomingRefused, -39)), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("\"E99\""), std::string::npos) << texts[0];
    EXPECT_FALSE(ComPortIsOpen());
}

// A controller that falls silent, answers garbage or hangs up during a job,
// for every driver. Those that wait for replies (ZRK's status answers
// during the job and its ready query at the end, the PC-NC homing, the
// Kuhlmann queries) report the silence or the garbage within their 30 s
// time-out, with the driver's safe end as the last thing on the line; the
// one-way drivers (vhf, Gravograph, Roland, Mimaki) wait for nothing, so
// silence and garbage change nothing for them and the job runs to its end.
// A hang-up is reported by every driver that uses the line. The isel
// driver and the DIN/ISO program (written to its file) never touch the
// line: the job runs to its end whatever the controller does, and nothing
// reaches it. Nothing hangs: the run returns.
enum class LineFault { Silent, Garbage, HangUp };
struct FaultCase {
    const char* name;
    u8 type;
    LineFault fault;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// The line clock of the fault table runs twenty times as fast as the wall
// clock: the peer takes every byte at once, and the 30 s that a silent
// controller's answers are waited for pass in a second and a half.
std::atomic<u64> gFastLineSkipUs{0};
u64 FastLineNowUs() {
    using namespace std::chrono;
    return u64(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count()) + gFastLineSkipUs.load();
}
void FastLineSleepUs(u32 us) {
    gFastLineSkipUs += us - us / 20;
    std::this_thread::sleep_for(std::chrono::microseconds(us / 20));
}

class ControllerFaults : public JobEnd, public ::testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        JobEnd::SetUp();
        TComClock fast = PlatformComClock();
        fast.lineNowUs = FastLineNowUs;
        fast.lineSleepUs = FastLineSleepUs;
        SetComClock(fast);
    }
    void TearDown() override {
        SetComClock(PlatformComClock());
        JobEnd::TearDown();
    }
};

bool RepliesAwaited(u8 type) { return type == kMachineZrk || type == kMachinePcNc || type == kMachineKuhlmann; }
bool UsesTheLine(u8 type) { return type != kMachineIsel && type != kMachineDinIso; }

TEST_P(ControllerFaults, ReportedWithinTheTimeOutAndEndedSafely) {
    const FaultCase& c = GetParam();
    BoxRecorder boxes(kIdYes);
    TMachineSetup s = SetupOfType(c.type);
    // Each controller's own fault where its simulator has one; the one-way
    // controllers answer nothing anyway, so the peer itself sends the
    // garbage or hangs up, after 300 bytes of the job.
    if (c.type == kMachineZrk) {
        zrk.Attach(peer);
        if (c.fault == LineFault::Silent) zrk.SetSilent(true);
        // Its ready query answered with a byte that is no answer to it (a
        // random one may read as "ready").
        if (c.fault == LineFault::Garbage) zrk.SetReadyByte('\x07');
        if (c.fault == LineFault::HangUp) zrk.HangUpAfter(300);
    } else if (c.type == kMachinePcNc) {
        pcnc.Attach(peer);
        pcnc.SetFault(c.fault == LineFault::Silent    ? PcncSim::Fault::Silent
                      : c.fault == LineFault::Garbage ? PcncSim::Fault::Garbage
                                                      : PcncSim::Fault::HangUp);
    } else if (c.type == kMachineKuhlmann) {
        kuhl.Attach(peer);
        kuhl.SetFault(c.fault == LineFault::Silent    ? KuhlSim::Fault::Silent
                      : c.fault == LineFault::Garbage ? KuhlSim::Fault::Garbage
                                                      : KuhlSim::Fault::HangUp);
    } else if (c.fault != LineFault::Silent) {
        auto count = std::make_shared<std::size_t>(0);
        const bool hangUp = c.fault == LineFault::HangUp;
        PtyPeer* line = &peer;
        peer.SetResponder([count, hangUp, line](u8) -> std::string {
            if (++*count < 300) return "";
            if (!hangUp) return "\x07";
            line->RequestHangUp();
            return "";
        });
    }
    // A one-way controller's peer hangs up at its 300th byte: the job is long
    // enough that the run is still writing then, however late the peer's
    // thread takes the bytes in (the pty holds what is written meanwhile).
    const bool oneWayHangUp = c.fault == LineFault::HangUp && UsesTheLine(c.type) && !RepliesAwaited(c.type);
    TMachineJob job = ZigzagJob(oneWayHangUp ? 1200 : 60);
    const u32 start = ClockTicks();
    RunMachineJob(job, true, s);
    const u32 took = ClockTicks() - start;
    EXPECT_FALSE(ComPortIsOpen());
    EXPECT_EQ(MachineErrorState, 0) << "reported and cleared";
    int transport = 0;
    for (const auto& t : boxes.Texts()) transport += t.find(MessageText(kMsgMachineTransport, -39)) != std::string::npos;
    const bool reported = UsesTheLine(c.type) && (c.fault == LineFault::HangUp || RepliesAwaited(c.type));
    EXPECT_EQ(transport, reported ? 1 : 0) << ::testing::PrintToString(boxes.Texts());
    EXPECT_LE(boxes.Texts().size(), 1u) << ::testing::PrintToString(boxes.Texts());
    if (reported) {
        EXPECT_LE(took, 30000u + 5000u) << "within the driver's time-out";
    }
    if (!UsesTheLine(c.type)) {
        EXPECT_EQ(peer.Received(), "");
        EXPECT_EQ(MachineErrorState, 0);
        if (c.type == kMachineDinIso) {
            const LineEnd e = DinLineEnd(ReadAll(RunPath("AUSGABE.TXT")));
            EXPECT_GE(e.endOfTransmission, 0) << "the program whole";
            EXPECT_NEAR(e.farthestX, 70.0, 1e-6) << "the job ran to its end";
        }
        return;
    }
    if (!RepliesAwaited(c.type) || c.fault == LineFault::HangUp) return;
    // The safe end reached the line, last.
    if (c.type == kMachineKuhlmann) {
        const std::string end = "FK8A FK9A ";
        ASSERT_TRUE(peer.AwaitTaken([&] {
            const std::string r = kuhl.Received();
            return r.size() >= end.size() && r.compare(r.size() - end.size(), end.size(), end) == 0;
        })) << ::testing::PrintToString(kuhl.Received());
    } else {
        const LineEnd e = Received(c.type == kMachineZrk ? Ctl::Zrk : Ctl::Pcnc);
        ASSERT_FALSE(e.commands.empty());
        EXPECT_EQ(e.commands.back(), c.type == kMachineZrk ? "T" : "@M0") << ::testing::PrintToString(e.commands);
    }
}

std::vector<FaultCase> FaultCases() {
    static std::vector<std::string> names;
    names.clear();
    names.reserve(32);
    std::vector<FaultCase> v;
    const std::pair<u8, const char*> types[] = {{kMachineZrk, "Zrk"},         {kMachinePcNc, "Pcnc"},
                                                {kMachineKuhlmann, "Kuhlmann"}, {kMachineVhf, "Vhf"},
                                                {kMachineGravograph, "Gravograph"}, {kMachineRoland3D, "Roland3D"},
                                                {kMachineRoland2D, "Roland2D"}, {kMachineMimaki, "Mimaki"},
                                                {kMachineIsel, "Isel"},         {kMachineDinIso, "DinIso"}};
    const std::pair<LineFault, const char*> faults[] = {
        {LineFault::Silent, "Silent"}, {LineFault::Garbage, "Garbage"}, {LineFault::HangUp, "HangUp"}};
    for (const auto& t : types)
        for (const auto& f : faults) {
            names.push_back(std::string(t.second) + f.second);
            v.push_back(FaultCase{names.back().c_str(), t.first, f.first});
        }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Drivers, ControllerFaults, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The operator prompts of the run carry their words: the change by hand
// (station 95 of a machine without changer) and the question for a station
// above 99 (the replacement tool at 105), drawn as the program draws them
// (prompt-1.png, prompt-2.png in the test's run directory).
std::vector<std::string> gPromptTexts;
std::vector<int> gPromptBlackBelow;  // black pixels below the change window's rows
HeadlessBackend* gPromptBackend = nullptr;
std::string gPromptShots;

// The system's own box, drawn, shot and answered by the script.
i32 ShowAndShootPrompt(std::string_view caption, std::string_view text, u16 flags) {
    gPromptTexts.emplace_back(text);
    // The change window spans 13 rows of 16 pixels from y 52; below them
    // lies the run window, which nothing of the change window may cover.
    const Image& screen = gPromptBackend->Screen();
    int black = 0;
    for (i32 y = 52 + 13 * 16 + 2; y < 52 + 13 * 20; ++y)
        for (i32 x = screen.w - 250; x < screen.w - 10; ++x) black += (screen.At(x, y) & 0xFFFFFF) == 0;
    gPromptBlackBelow.push_back(black);
    const bool question = (flags & 0x0F) == kMbYesNo;
    (void)gPromptBackend->AddScript("polls 2\npng " + gPromptShots + "prompt-" + std::to_string(gPromptTexts.size()) +
                              ".png\nanswer " + (question ? "yes" : "ok") + "\n");
    return ShowMessageBox(caption, text, flags);
}

TEST_F(JobEnd, OperatorPromptsCarryTheirTexts) {
    const TMessageBoxHooks hooks = GetMessageBoxHooks();
    TMessageBoxHooks shooting = hooks;
    shooting.show = ShowAndShootPrompt;
    gPromptTexts.clear();
    gPromptBlackBelow.clear();
    gPromptBackend = &Backend();
    gPromptShots = RunPath("");
    SetMessageBoxHooks(shooting);
    TMachineSetup s = SetupFor(Ctl::Zrk);
    zrk.Attach(peer);
    // Station 95 is changed by hand; once its 15 mm of tool life are used
    // up the run steps 10 stations on, to 105, which has no place.
    s.ToolChangerCount = 10;
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = "Cutter";
    t.FEt = 1.0f;
    t.StZ = 15.0f;
    t.WSt = 95;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    r.push_back(MakeRecord(11, 10, 10));
    for (const auto& p : {std::pair{20.0f, 10.0f}, {20.0f, 20.0f}, {10.0f, 20.0f}, {10.0f, 10.0f}})
        r.push_back(MakeRecord(10, p.first, p.second));
    r.push_back(MakeRecord(kKindBlockEnd, 0, 0));
    WriteRecordFile(RunPath("PROMPTS.TMP"), r);
    TMachineJob job;
    job.jobFile = "PROMPTS.TMP";
    ScanMachineJob(job, false, 0);
    ASSERT_EQ(job.status, kMachineJobUsable);
    RunMachineJob(job, true, s);
    SetMessageBoxHooks(hooks);
    const auto texts = gPromptTexts;
    ASSERT_GE(texts.size(), 2u) << ::testing::PrintToString(texts);
    for (int k = 1; k <= 2; ++k) EXPECT_TRUE(std::filesystem::exists(RunPath("prompt-" + std::to_string(k) + ".png")));
    EXPECT_EQ(texts[0], "Change the tool by hand.\r\nInsert the tool of station 95\r\nand confirm when it is clamped.");
    EXPECT_NE(texts[1].find("Change the tool by hand: station 105"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("Continue anyway?"), std::string::npos) << texts[1];
    EXPECT_GE(i16(s.SpindleStation), 105) << "the run went on with the tool changed by hand";
    // The closed change window left nothing of its tool drawing behind.
    EXPECT_LT(gPromptBlackBelow[1], 2000) << gPromptBlackBelow[1];  // the run window's own text and frames: about 500
    EXPECT_EQ(MachineErrorState, 0);
}

// Every text the job run shows has words, in the default and the German set.
class JobRunTexts : public RunDirTest {};

TEST_F(JobRunTexts, EveryNumberHasWordsInBothSets) {
    const i16 numbers[] = {kMsgJobRunContinue,      kMsgJobRunManualFirst,    kMsgJobRunManualFirst + 1,
                           kMsgJobRunManualFirst + 2, kMsgJobRunMeasureCaption, kMsgJobRunMeasureTool,
                           kMsgJobRunManualStation, kMsgJobRunNextRepeat,     kMsgJobRunManualTitle,
                           kMsgJobRunCountRefused,  kMsgPcncHomingRefused,    29,
                           759,                     371};
    for (const char* set : {"QUOR.TX0", "QUOR_DE.TX0"}) {
        const std::string file = ReadAll(RunPath(set));
        ASSERT_FALSE(file.empty()) << set;
        for (i16 n : numbers) {
            std::string t = file.substr(std::size_t(n) * 42, 39);
            while (!t.empty() && t.back() == ' ') t.pop_back();
            EXPECT_FALSE(t.empty()) << set << " " << n;
        }
    }
}

}  // namespace
}  // namespace quor::test
