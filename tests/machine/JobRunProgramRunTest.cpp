// The job run from the menus in a scripted run of the whole program: a
// rectangle's paths exported to the machine window, and the window's "run
// the job" entry runs it on the ZRK simulator on a pseudo-terminal: the controller traces the
// rectangle at the cut depth, ends lifted with the spindle off, and the
// setup is stored with the machine's last position. A drawing imported
// from DXF goes the whole road: milled with radius correction, exported to
// the machine window and cut around at the tool's radius.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "exchange/ExportImportCommands.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"
#include "machine/JobRunCommands.h"
#include "machine/MachineSetupRecord.h"
#include "machine/MachineWindow.h"
#include "machine/RunStartPanel.h"
#include "machine/ToolChangeCommand.h"
#include "platform/ImageFiles.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/EngraverSims.h"
#include "support/ExportScript.h"
#include "support/MachineRunSetup.h"
#include "support/MenuScript.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "support/PtyPeer.h"
#include "support/ZrkSim.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

std::string gJobRunShots;
// What the script does while the job runs.
std::string gJobRunDuring;
// The machine window's entry the script chooses.
i16 gJobRunEntry = 3224;
// Script lines that need the screen laid out, made when the program runs.
std::string (*gJobRunDuringMaker)() = nullptr;
// The entry of the start choice's menu the script taps first (0 none).
int gJobRunStartEntry = 0;
// The contours of the layer exported (empty: the 40 x 20 rectangle).
std::vector<std::vector<std::pair<f32, f32>>> gJobRunContours;

// With true the last contour goes on a layer of its own: a job of two paths.
bool gJobRunTwoLayers = false;
// Whether the job runs to its end on the machine: its end-of-job box is
// then confirmed before the run window is looked at.
bool gJobRunFinishes = false;

std::vector<TVectorRecord> JobRunLayer(std::size_t firstContour, std::size_t contours) {
    if (gJobRunContours.empty()) return test::TestMillingBlock({{0, 0}, {40, 0}, {40, 20}, {0, 20}, {0, 0}});
    std::vector<TVectorRecord> r = test::TestMillingBlock(gJobRunContours[firstContour]);
    const TVectorRecord end = r.back();
    r.pop_back();
    for (std::size_t c = firstContour + 1; c < contours; ++c)
        for (std::size_t i = 0; i < gJobRunContours[c].size(); ++i)
            r.push_back(MakeRecord(i == 0 ? 11 : 10, gJobRunContours[c][i].first, gJobRunContours[c][i].second));
    r.push_back(end);
    return r;
}

// Taps entry 1 of the start choice's menu, which opens where the machine
// window's entry 3225 or 3227 was tapped.
std::string JobRunStartMenuEntry(i16 code, int entry) {
    const auto lines = ReadMenuRecord(kMachineMenuSet);
    int index = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == code) index = int(k);
    const i32 mx = (MenuListRect.left + MenuListRect.right) / 2, my = MenuListRect.top + 17 * (index + 1) + 8;
    const auto help = RunStartChoiceHelp();
    TMenuList m = RunStartChoiceMenu(i16(mx), i16(my), help);
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    const TButtonRec& r = lay.entries[std::size_t(entry - 1)];
    return "wait 300\n" + test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "wait 300\n";
}

void StartJobRunFromWindow() {
    const std::size_t n = gJobRunContours.size();
    test::WriteRecordFile("Layer0.TMP", JobRunLayer(0, gJobRunTwoLayers ? n - 1 : n));
    if (gJobRunTwoLayers) test::WriteRecordFile("Layer1.TMP", JobRunLayer(n - 1, n));
    CountAllLayerRecords();
    std::string script = gJobRunTwoLayers ? test::MachineWindowScript({0, 1}) : test::MachineWindowScript();
    script += test::MenuListEntry(kMachineMenuSet, gJobRunEntry);
    if (gJobRunStartEntry != 0) script += JobRunStartMenuEntry(gJobRunEntry, gJobRunStartEntry);
    script += (gJobRunDuringMaker ? gJobRunDuringMaker() : gJobRunDuring) + "wait 3000\n";
    if (gJobRunFinishes) script += "answer ok\nwait 800\n";
    script += "png " + gJobRunShots + "after-run.png\n";
    script += test::MenuListEntry(kMachineMenuSet, 9900) + "wait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// ---- The default layout ------------------------------------------------------------

std::string gIconPanelRunDir;
TButtonRec gIconPanelRunRect{};  // the panel as the running program laid it out

// The road of a machinist in the icon-panel layout a fresh start shows: the
// job's layer exported from the Import / Export pull-down to the machine
// window, its hot key A runs the job, the end of the job is looked at with
// the run window, the box confirmed; Esc leaves the window, Esc closes the
// export menu, and the panel is drawn again.
void StartIconPanelJobRun() {
    test::WriteRecordFile("Layer0.TMP", JobRunLayer(0, 0));
    CountAllLayerRecords();
    std::array<u8, 51> layers{};
    layers[0] = 1;
    WriteParamRecord(19, layers.data(), 51);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    const std::string& d = gIconPanelRunDir;
    gIconPanelRunRect = IconPanelRect;
    std::string script = "wait 500\n" + test::kRest + "png " + d + "panel-before.png\n";
    script += "key Alt+O\nwait 300\nkey X\nwait 500\n" + test::Tap(ax, ay) + "wait 800\n" +
              test::ExportMenuEntry(kMachineWindowCommand, ax, ay) + "wait 800\n";
    script += test::kRest + "png " + d + "machine-window.png\n";
    script += "key a\nwait 3000\npng " + d + "job-end.png\nanswer ok\nwait 800\n";
    // Esc leaves the window; the export menu it came from closes with Esc
    // (twice, as after Back).
    script += "key Esc\nwait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\n" + test::kRest + "wait 300\npng " + d +
              "panel-after.png\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// ---- From a DXF drawing to the machine --------------------------------------------

std::string gDxfRoadDir;
TCamCycleParams gDxfRoadCycle{};  // Correction 2D's settings as it took them
TToolRecord gDxfRoadTool{};       // and the tool of its slot
i32 gDxfRoadProbes = 0;

// The second half of the road, made once the correction has run (the
// layer dialog's layout follows the layers the drawing now has): the
// correction's target layer typed into the export's layer dialog, the
// machine window from the export menu, its hot key A runs the job, the
// end is looked at with the run window, the box confirmed, Esc leaves.
void DxfRoadToTheMachine() {
    if (gDxfRoadProbes++ != 0) return;
    ReadParamRecord(32, &gDxfRoadCycle, i32(sizeof gDxfRoadCycle));
    GetTool(gDxfRoadTool, gDxfRoadCycle.toolSlot);
    const TLayerChoiceLayout c = LayoutLayerChoice(7, LayerCount, 4, ScreenWidth, ScreenHeight);
    const i32 ax = (c.actionButton.left + c.actionButton.right) / 2,
              ay = (c.actionButton.top + c.actionButton.bottom) / 2;
    const std::string& d = gDxfRoadDir;
    std::string script = "key Alt+O\nwait 300\nkey X\nwait 500\n" + test::TapCentre(c.textField) + "wait 100\ntext " +
                         std::to_string(gDxfRoadCycle.targetLayer) + "\nwait 50\nkey Enter\nwait 200\n" +
                         test::Tap(ax, ay) + "wait 800\n" + test::ExportMenuEntry(kMachineWindowCommand, ax, ay) +
                         "wait 800\n" + test::kRest + "png " + d + "machine-window.png\n";
    script += "key a\nwait 3000\npng " + d + "job-end.png\nanswer ok\nwait 800\n";
    script += "key Esc\nwait 500\nkey Esc\nwait 300\nkey Esc\nwait 500\nquit\n";
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The first half, by the keys of the pull-downs as a user goes: the DXF
// imported (outlines joined, no tool names), Select all, Correction 2D
// accepted with its settings as they are; the probe (File, Open) then
// starts the second half. The tool table's first tool is the test tool
// (radius 1.5, in the spindle's station 3), as a machinist sets one up
// before a first job; a fresh table has none.
void StartDxfRoad() {
    PutTool(test::TestTool(), 0);
    std::string script = "wait 500\nkey Alt+O\nwait 300\nkey D\nwait 800\n" +
                         test::TapCentre(FileDialogLayout().nameField) + "text " +
                         sys::FromOsPath(gDxfRoadDir + "outline.dxf") + "\nwait 20\nkey Enter\nanswer yes\nanswer no\n" +
                         "wait 1500\nkey Alt+S\nwait 300\nkey A\nwait 300\nkey Alt+P\nwait 300\nkey N\nwait 500\n" +
                         "key F1\nwait 800\n" + test::kProbe;
    EXPECT_TRUE(test::RunningBackend->AddScript(script));
}

// The pixels of a rectangle of a screen shot that differ between two shots.
int ShotPixelsChanged(const Image& a, const Image& b, i32 left, i32 top, i32 right, i32 bottom) {
    int changed = 0;
    for (i32 y = top; y < bottom && y < a.h && y < b.h; ++y)
        for (i32 x = left; x < right && x < a.w && x < b.w; ++x) changed += a.At(x, y) != b.At(x, y);
    return changed;
}

class JobRunProgram : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        peer.MapPort(test::kPeerPort);
        sim.Attach(peer);
        WriteParams(1, 0);
        // The job's tool is in the spindle (station 3).
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) { test::JobRunController(s, kMachineZrk); });
    }
    void TearDown() override {
        peer.SetResponder(nullptr);
        gJobRunContours.clear();
        gJobRunStartEntry = 0;
        gJobRunTwoLayers = false;
        gJobRunFinishes = false;
        gJobRunDuringMaker = nullptr;
        ProgramRun::TearDown();
    }

    // Where the controller stood after each move, in steps.
    std::vector<std::array<long, 3>> Trace() {
        std::vector<std::array<long, 3>> at;
        long p[3] = {0, 0, 0};
        for (const auto& c : sim.Commands()) {
            std::istringstream in(c);
            std::string word;
            in >> word;
            if (word == "abs") {
                in >> p[0] >> p[1] >> p[2];
            } else if (word == "rel") {
                std::string code;
                long d[3] = {0, 0, 0};
                in >> code >> d[0] >> d[1] >> d[2];
                const unsigned bits = unsigned(std::stoul(code, nullptr, 16));
                for (int i = 0; i < 3; ++i) p[i] += (bits & (4u >> i)) ? -d[i] : d[i];
            } else {
                continue;
            }
            at.push_back({p[0], p[1], p[2]});
        }
        return at;
    }
    // The XY (steps) where the tool first went down into the material.
    std::array<long, 2> FirstPlunge() {
        for (const auto& q : Trace())
            if (q[2] > 0) return {q[0], q[1]};
        return {-1, -1};
    }
    // The job's point (x, y) on the zero point (10, 20), in steps.
    static std::array<long, 2> Steps(f32 x, f32 y) { return {std::lround((10 + x) * 100), std::lround((20 + y) * 100)}; }

    void ExpectJobEndedOnTheMachine(const char* during) {
        gJobRunShots = RunDir();
        gJobRunEntry = 3224;
        gJobRunDuring = during;
        ShellServices.startWindow = StartJobRunFromWindow;
        EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_NE(log.find("Ende:"), std::string::npos) << log;
        peer.AwaitTaken([&] {
            const auto c = sim.Commands();
            return !c.empty() && c.back() == "T";
        });
        const std::vector<std::string> commands = sim.Commands();
        ASSERT_FALSE(commands.empty()) << log;
        EXPECT_EQ(commands.back(), "T");
        int feedMoves = 0;
        for (const auto& c : commands) feedMoves += c.rfind("rel ", 0) == 0;
        EXPECT_LT(feedMoves, 4) << log;
        EXPECT_EQ(sim.Position()[2], 0);
        EXPECT_FALSE(sim.Output(12));
        EXPECT_FALSE(sim.Output(13));
        EXPECT_FALSE(ComPortIsOpen());
    }

    test::PtyPeer peer;
    test::ZrkSim sim;
};

TEST_F(JobRunProgram, RectangleRunsOnTheController) {
    gJobRunFinishes = true;
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunDuring.clear();
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("after-run.png")));
    const std::vector<std::array<long, 3>> at = Trace();
    ASSERT_FALSE(at.empty()) << log;
    long deepest = 0;
    for (const auto& q : at) deepest = std::max(deepest, q[2]);
    EXPECT_GT(deepest, 0);
    // The corners at the cut depth: the rectangle on the zero point (10, 20).
    std::vector<std::array<long, 2>> corners;
    for (const auto& q : at)
        if (q[2] == deepest && (corners.empty() || corners.back() != std::array<long, 2>{q[0], q[1]}))
            corners.push_back({q[0], q[1]});
    const std::vector<std::array<long, 2>> want = {{1000, 2000}, {5000, 2000}, {5000, 4000}, {1000, 4000}, {1000, 2000}};
    EXPECT_EQ(corners, want);
    // Lifted, the spindle off, the line ended.
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(12));
    EXPECT_FALSE(sim.Transmitting());
    // The stored setup knows where the machine stands.
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    EXPECT_NEAR(f32(s.LastX), 10.0f, 0.01f);
    EXPECT_NEAR(f32(s.LastY), 20.0f, 0.01f);
}

// The right button while the job runs, the abort question answered yes:
// the controller ends lifted with the spindle off, short of the cut.
TEST_F(JobRunProgram, StopClickLeavesTheMachineLifted) {
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunDuring = "wait 1\nclick right 100 200\nanswer yes\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_FALSE(commands.empty()) << log;
    EXPECT_EQ(commands.back(), "T");
    // Stopped before the rectangle's far corner was reached.
    int feedMoves = 0;
    for (const auto& c : commands) feedMoves += c.rfind("rel ", 0) == 0;
    EXPECT_LT(feedMoves, 4) << log;
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(12));
    EXPECT_FALSE(sim.Output(13));
    EXPECT_FALSE(sim.Transmitting());
}

// The quit message while the job runs (the close box's quit, the end of a
// script) and Esc answered yes: the job ends on the machine, lifted, the
// spindle off and the end of transmission last, short of the cut; for the
// quit the program's exit procedure does it before it closes the port.
TEST_F(JobRunProgram, QuitDuringTheJobEndsItOnTheMachine) { ExpectJobEndedOnTheMachine("wait 1\nquit\n"); }

TEST_F(JobRunProgram, EscDuringTheJobAsksAndEndsIt) {
    ExpectJobEndedOnTheMachine("wait 1\nkey Esc\nanswer yes\n");
}

// The abort question during the job, answered however the box takes an
// answer: the key or click is used up by it. Y, Enter and a click on Yes
// end the job on the machine; N and Esc let it run to its end. Either way
// the machine window then waits for a new command: one connection, the
// job sent once (Y typed into the window after the box would start it
// again, the key A being the only other way).
struct AbortAnswer {
    const char* name;
    const char* script;  // after Esc, once the box is open ("" a click on Yes)
    bool stops;
};

std::string AbortYesClick() {
    BoxSpec spec;
    spec.caption = "QUOR";
    spec.text = MessageText(29, -39);
    spec.buttons = {kIdYes, kIdNo};
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, 0, l, t, r, b);
    return "click left " + std::to_string((l + r) / 2) + " " + std::to_string((t + b) / 2) + "\n";
}

const AbortAnswer* gAbortAnswer = nullptr;
std::string AbortAnswerDuring() {
    return std::string("wait 1\nkey Esc\npolls 20\n") + (*gAbortAnswer->script ? gAbortAnswer->script : AbortYesClick());
}

class JobRunAbortAnswer : public JobRunProgram, public ::testing::WithParamInterface<AbortAnswer> {};

TEST_P(JobRunAbortAnswer, StartsNothingAgain) {
    const AbortAnswer& a = GetParam();
    gAbortAnswer = &a;
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunFinishes = !a.stops;
    gJobRunDuringMaker = AbortAnswerDuring;
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    peer.AwaitTaken([&] {
        const auto c = sim.Commands();
        return !c.empty() && c.back() == "T";
    });
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_FALSE(commands.empty()) << log;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "U"), 1) << "one connection: the job ran once\n" << log;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "T"), 1) << log;
    EXPECT_EQ(commands.back(), "T");
    int feedMoves = 0;
    for (const auto& c : commands) feedMoves += c.rfind("rel ", 0) == 0;
    if (a.stops) {
        EXPECT_LT(feedMoves, 4) << log;
    } else {
        EXPECT_GE(feedMoves, 4) << "the rectangle milled to its end\n" << log;
    }
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Output(12));
    EXPECT_FALSE(sim.Transmitting());
}

INSTANTIATE_TEST_SUITE_P(Keys, JobRunAbortAnswer,
                         ::testing::Values(AbortAnswer{"KeyY", "key y\n", true}, AbortAnswer{"KeyEnter", "key Enter\n", true},
                                           AbortAnswer{"ClickYes", "", true}, AbortAnswer{"KeyN", "key n\n", false},
                                           AbortAnswer{"KeyEsc", "key Esc\n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The close box while the job runs (a zigzag of 400 strokes, 40 x 20 mm:
// on a ZRK at 9600 baud, on a PC-NC at 115200): the abort question, answered
// yes, ends the job on the machine (the end of transmission last, stopped
// short of the zigzag's end), then the program's quit question follows. Yes
// ends the program as the quit command does (exit code 0, the session log's
// end); no keeps it running: the machine window runs the job again, to its
// end this time, and the script's end quits. The abort question answered no
// lets the job run to its end and forgets the close.
struct CloseBoxCase {
    const char* name;
    u8 type;
    u32 baud;
    bool quits;             // the quit question answered yes
    bool stops = true;      // the abort question answered yes
};

// The boxes the run showed, and the texts of the abort question, the quit
// question and the end box, read while the program runs.
std::vector<std::string> gCloseBoxTexts;
std::vector<std::string> gCloseBoxExpected;
const CloseBoxCase* gCloseBoxCase = nullptr;

i32 CloseBoxNoteBox(std::string_view caption, std::string_view text, u16 flags) {
    gCloseBoxTexts.emplace_back(text);
    return ShowMessageBox(caption, text, flags);
}

void CloseBoxNoteBoxes() {
    TMessageBoxHooks hooks = GetMessageBoxHooks();
    hooks.show = CloseBoxNoteBox;
    SetMessageBoxHooks(hooks);
}

std::string CloseBoxDuring() {
    const std::string finished = MessageText(kMsgJobRunFinished, -39);
    if (!gCloseBoxCase->stops) {
        gCloseBoxExpected = {MessageText(29, -39), finished};
        return "wait 1\nclose\nanswer no\nwait 3000\nanswer ok\nwait 800\n";
    }
    gCloseBoxExpected = {MessageText(29, -39), MessageText(10, -39)};
    std::string s = std::string("wait 1\nclose\nanswer yes\nanswer ") + (gCloseBoxCase->quits ? "yes" : "no") + "\n";
    if (!gCloseBoxCase->quits) {
        gCloseBoxExpected.push_back(finished);
        s += "wait 500\n" + test::MenuListEntry(kMachineMenuSet, 3224) + "wait 3000\nanswer ok\nwait 800\n";
    }
    return s;
}

class JobRunCloseBox : public JobRunProgram, public ::testing::WithParamInterface<CloseBoxCase> {
protected:
    void SetUp() override {
        JobRunProgram::SetUp();
        const CloseBoxCase& c = GetParam();
        if (c.type == kMachinePcNc) pcnc.Attach(peer);
        peer.SetLineRate(c.baud, 10);
        test::EditSetupInParFile(RunPath("QUOR.PAR"), [&](TMachineSetup& s) {
            test::JobRunController(s, c.type);
            s.Com.Baud = c.baud;
            s.RapidSpeedKuhlPcNc = 5;
            s.SpindleMinRpm = 5000;
            s.SpindleMaxRpm = 30000;
        });
    }
    test::PcncSim pcnc;
};

TEST_P(JobRunCloseBox, EndsTheJobThenAsksTheQuitQuestion) {
    const CloseBoxCase& c = GetParam();
    gCloseBoxCase = &c;
    gCloseBoxTexts.clear();
    constexpr int kStrokes = 400;
    std::vector<std::pair<f32, f32>> zigzag;
    for (int k = 0; k <= kStrokes; ++k) zigzag.push_back({f32(k) * 40.0f / kStrokes, k % 2 ? 20.0f : 0.0f});
    gJobRunContours = {zigzag};
    gJobRunShots = RunDir();
    gJobRunEntry = 3224;
    gJobRunDuringMaker = CloseBoxDuring;
    ShellServices.startWindow = StartJobRunFromWindow;
    const int code = Run("", CloseBoxNoteBoxes, false);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(code, c.quits ? kExitNormal : kExitQuitMessage) << log;
    // The abort question, then the quit question; the end box of a run that
    // went to its end.
    EXPECT_EQ(gCloseBoxTexts, gCloseBoxExpected) << log;
    const int runsWanted = c.stops && !c.quits ? 2 : 1;
    int quits = 0, runs = 0;
    for (const std::string& l : LogLines()) {
        quits += l.rfind("#9999 : ", 0) == 0;
        runs += l.rfind("#3224 : ", 0) == 0;
    }
    EXPECT_EQ(quits, c.stops ? 1 : 0) << log;
    EXPECT_EQ(runs, runsWanted) << log;
    EXPECT_TRUE(LogHas("#0000 : Ende: ")) << log;
    EXPECT_FALSE(ComPortIsOpen());
    // The zigzag's end (40, 0) on the zero point (10, 20), cut only by a
    // run that went to its end.
    if (c.type == kMachineZrk) {
        peer.AwaitTaken([&] { return !sim.Commands().empty() && sim.Commands().back() == "T"; });
        const std::vector<std::string> commands = sim.Commands();
        ASSERT_FALSE(commands.empty()) << log;
        EXPECT_EQ(commands.back(), "T");
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "U"), runsWanted) << log;
        EXPECT_EQ(sim.Position()[2], 0);
        EXPECT_FALSE(sim.Output(12));
        EXPECT_FALSE(sim.Output(13));
        bool farCorner = false;
        for (const auto& q : Trace()) farCorner = farCorner || (q[0] == 5000 && q[1] == 2000 && q[2] > 0);
        EXPECT_EQ(farCorner, !c.quits) << log;
    } else {
        const std::vector<std::string> commands = test::PcncCommands(peer.Received());
        ASSERT_FALSE(commands.empty()) << log;
        EXPECT_EQ(commands.back(), "@M0") << ::testing::PrintToString(commands);
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "$Hzxy"), runsWanted) << log;
        bool farCorner = false;
        for (const auto& cut : test::PcncRebuild(commands))
            for (const auto& p : cut) farCorner = farCorner || (std::fabs(p.x - 50) < 1e-3 && std::fabs(p.y - 20) < 1e-3);
        EXPECT_EQ(farCorner, !c.quits) << ::testing::PrintToString(commands);
    }
}

INSTANTIATE_TEST_SUITE_P(Controllers, JobRunCloseBox,
                         ::testing::Values(CloseBoxCase{"ZrkYesQuits", kMachineZrk, 9600, true},
                                           CloseBoxCase{"ZrkNoKeepsWorking", kMachineZrk, 9600, false},
                                           CloseBoxCase{"Pcnc115200YesQuits", kMachinePcNc, 115200, true},
                                           CloseBoxCase{"Pcnc115200NoKeepsWorking", kMachinePcNc, 115200, false},
                                           CloseBoxCase{"ZrkAbortNoRunsOn", kMachineZrk, 9600, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The graphic output entry draws the job and leaves the machine alone: not
// a byte to the controller, and the setup as it was.
TEST_F(JobRunProgram, GraphicOutputTouchesNoMachine) {
    gJobRunShots = RunDir();
    gJobRunEntry = 3226;
    gJobRunDuring.clear();
    TMachineSetup before;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), before));
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3226"), std::string::npos) << log;
    EXPECT_TRUE(Exists(RunPath("after-run.png")));
    EXPECT_TRUE(peer.Received().empty()) << log;
    TMachineSetup after;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), after));
    EXPECT_EQ(after.JobOption3913, before.JobOption3913);
    EXPECT_EQ(after.LastX, before.LastX);
}

// The tool change entry: station 2 typed, the change by hand confirmed,
// the probe touches 25 mm down; the stored setup has station 2 in the
// spindle with the measured length.
TEST_F(JobRunProgram, ToolChangeStoresTheMeasuredLength) {
    test::EditSetupInParFile(RunPath("QUOR.PAR"), [](TMachineSetup& s) {
        s.ToolChangerPresent = 'N';
        s.ToolLengthMode = 1;
        s.SensorX = 150;
        s.SensorY = 100;
        s.SensorDepth = 10;
        s.ProbeHeight = 40;
        s.Stations[1].Length = 5;
        s.SuctionAtOpen = 'J';
    });
    sim.SetProbeCount(2500);
    gJobRunShots = RunDir();
    gJobRunEntry = 3223;
    gJobRunDuring = "wait 300\ntext 2\nkey Enter\nanswer ok\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3223"), std::string::npos) << log;
    int probes = 0;
    for (const auto& c : sim.Commands()) probes += c == "7";
    EXPECT_EQ(probes, 1) << log;
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Transmitting());
    TMachineSetup s;
    ASSERT_TRUE(test::ReadSetupInParFile(RunPath("QUOR.PAR"), s));
    EXPECT_EQ(i16(s.SpindleStation), 2);
    EXPECT_NEAR(f32(s.Stations[1].Length), 15.0f, 0.01f);
    EXPECT_NEAR(f32(s.LastX), 150.0f, 0.01f);
    EXPECT_EQ(s.SuctionAtOpen, 'J');  // off only while the tool changed
}

// Three 20 mm squares side by side: the contours the start choice steps
// through.
const std::vector<std::vector<std::pair<f32, f32>>> kJobRunSquares = {
    {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}},
    {{30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 0}},
    {{60, 0}, {80, 0}, {80, 20}, {60, 20}, {60, 0}},
};

// Continue job: the start panel, "+ Kont" twice by keys, OK: the run begins
// at the third square's move-to and never cuts the first two.
TEST_F(JobRunProgram, ContinueAtTheThirdContour) {
    gJobRunFinishes = true;
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunDuring = "png " + RunDir() + "start-panel.png\n" +
                    "key B\nwait 50\nkey +\nwait 50\nkey +\nwait 100\npng " + RunDir() +
                    "start-moved.png\nkey E\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("start-panel.png")));
    EXPECT_TRUE(Exists(RunPath("start-moved.png")));
    EXPECT_EQ(log.find("IOResult"), std::string::npos) << log;
    EXPECT_EQ(FirstPlunge(), Steps(60, 0)) << log;
    for (const auto& q : Trace()) {
        if (q[2] > 0) {
            EXPECT_GE(q[0], Steps(60, 0)[0]) << "cut outside the third square";
        }
    }
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Transmitting());
}

// Esc in the panel, the question answered yes: no run, not a byte to the
// controller; the next plain run starts at the job's beginning.
TEST_F(JobRunProgram, EscInThePanelRunsNothing) {
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunDuring = std::string("key B\nwait 50\nkey +\nwait 50\nkey Esc\nanswer yes\n") +
                    "wait 500\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3225"), std::string::npos) << log;
    EXPECT_TRUE(peer.Received().empty()) << log;
}

// A typed distance: 1e30 is refused and typed again, 114 mm (two plunges of
// 2 mm, the first square's 80 mm and 20 mm of the second) starts at the
// second square's second corner.
TEST_F(JobRunProgram, ContinueAtATypedDistance) {
    gJobRunFinishes = true;
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunDuring = std::string("key X\nwait 100\ntext 1e30\nkey Enter\nwait 100\n") +
                    "text 114\nkey Enter\nwait 100\npng " + RunDir() + "distance.png\nkey E\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(FirstPlunge(), Steps(50, 20)) << log;
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Transmitting());
}

// A picked contour: a point typed near the second square's top edge
// starts the run at that square's move-to.
TEST_F(JobRunProgram, ContinueAtAPickedContour) {
    gJobRunFinishes = true;
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunDuring = std::string("key K\nwait 100\ntext 41 19\nwait 20\nkey Enter\nwait 100\n") +
                    "png " + RunDir() + "picked.png\nkey E\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(FirstPlunge(), Steps(30, 0)) << log;
    EXPECT_TRUE(Exists(RunPath("picked.png")));
}

// Graphic output from a chosen start: nothing reaches the controller.
TEST_F(JobRunProgram, GraphicOutputFromAStartTouchesNoMachine) {
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3227;
    gJobRunStartEntry = 1;
    gJobRunDuring = "key B\nwait 50\nkey +\nwait 50\nkey E\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#3227"), std::string::npos) << log;
    EXPECT_TRUE(peer.Received().empty()) << log;
}

// The path dialog left with the same path and cut depth puts the start
// back at the path's first record: the run begins at the first square.
TEST_F(JobRunProgram, SamePathAgainResetsTheStart) {
    gJobRunFinishes = true;
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunTwoLayers = true;
    gJobRunDuring = "key B\nwait 50\nkey +\nwait 50\nkey +\nwait 50\nkey W\nwait 200\npng " + RunDir() +
                    "path-dialog.png\nkey Enter\nwait 50\nkey Enter\nwait 200\nkey E\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("path-dialog.png")));
    EXPECT_EQ(FirstPlunge(), Steps(0, 0)) << log;
}

// "+ Pos" held down: one step at the press, then repeated after 0.8 s every
// 0.05 s, so a 1 s hold moves the start past the first square's five
// records, where a single step would not leave it.
TEST_F(JobRunProgram, HeldButtonRepeatsTheStep) {
    gJobRunFinishes = true;
    gJobRunContours = kJobRunSquares;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 1;
    gJobRunDuringMaker = [] {
        const TButtonRec b = RunStartButtonRect(kRunStartPlusPos);
        const std::string at = test::ScriptAt((b.left + b.right) / 2, (b.top + b.bottom) / 2);
        return "move " + at + "\nwait 50\ndown left " + at + "\nwait 1000\nup left " + at + "\nwait 100\n" +
               test::kRest + "key E\nwait 100\n";
    };
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::array<long, 2> plunge = FirstPlunge();
    EXPECT_EQ(plunge[1], Steps(0, 0)[1]) << log;
    EXPECT_GE(plunge[0], Steps(30, 0)[0]) << log;
    EXPECT_LE(plunge[0], Steps(50, 0)[0]) << log;
}

// One path only (entry 2): the tool list accepted with F1; the path runs to
// the end of the job at its cut depth.
TEST_F(JobRunProgram, OnePathChoiceRunsThePath) {
    gJobRunFinishes = true;
    gJobRunShots = RunDir();
    gJobRunEntry = 3225;
    gJobRunStartEntry = 2;
    gJobRunDuring = "wait 300\npng " + RunDir() + "one-path.png\nkey F1\nwait 100\n";
    ShellServices.startWindow = StartJobRunFromWindow;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    long deepest = 0;
    for (const auto& q : Trace()) deepest = std::max(deepest, q[2]);
    ASSERT_GT(deepest, 0) << log;
    std::vector<std::array<long, 2>> corners;
    for (const auto& q : Trace())
        if (q[2] == deepest && (corners.empty() || corners.back() != std::array<long, 2>{q[0], q[1]}))
            corners.push_back({q[0], q[1]});
    const std::vector<std::array<long, 2>> want = {Steps(0, 0), Steps(40, 0), Steps(40, 20), Steps(0, 20), Steps(0, 0)};
    EXPECT_EQ(corners, want);
    EXPECT_EQ(sim.Position()[2], 0);
    EXPECT_FALSE(sim.Transmitting());
}

TEST_F(JobRunProgram, MachinistsRoadInTheIconPanelLayout) {
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(3) + 63)] = char(2);  // the icon panel, as a fresh start has it
    WriteAll(RunPath("QUOR.PAR"), par);
    gIconPanelRunDir = RunDir();
    ShellServices.startWindow = StartIconPanelJobRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The hot key reached the window's list: the rectangle was cut and the
    // controller ended lifted.
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_FALSE(commands.empty()) << log;
    EXPECT_EQ(commands.back(), "T");
    EXPECT_EQ(FirstPlunge(), Steps(0, 0));
    EXPECT_EQ(sim.Position()[2], 0);

    Image before, window, end, after;
    ASSERT_TRUE(LoadPng(RunPath("panel-before.png"), before));
    ASSERT_TRUE(LoadPng(RunPath("machine-window.png"), window));
    ASSERT_TRUE(LoadPng(RunPath("job-end.png"), end));
    ASSERT_TRUE(LoadPng(RunPath("panel-after.png"), after));
    // 3 s after the start a short job is over: its run window is still in
    // view (right edge, 28 rows of 16 pixels) while the end box waits.
    const i32 runLeft = end.w - 175, runTop = end.h > 550 ? 52 : 4, runBottom = runTop + 28 * 16;
    const int runArea = 175 * (runBottom - runTop);
    EXPECT_GT(ShotPixelsChanged(window, end, runLeft, runTop, end.w, runBottom), runArea / 4);
    // The window's list stood in the panel's place, and after Esc the panel
    // is back pixel for pixel.
    const i32 pl = gIconPanelRunRect.left, pt = gIconPanelRunRect.top, pr = gIconPanelRunRect.right + 1,
              pb = gIconPanelRunRect.bottom + 1;
    ASSERT_GT(pr, pl + 1);
    EXPECT_GT(ShotPixelsChanged(before, window, pl, pt, pr, pb), 0);
    EXPECT_EQ(ShotPixelsChanged(before, after, pl, pt, pr, pb), 0) << log;
}

// A machinist's day from a drawing, in the icon-panel layout a fresh start
// shows: a part outline from another program (ezdxf: a 40 x 20 rectangle
// on layer "OUT") imported, milled with radius correction as the settings
// stand, and run on the machine from the machine window. The controller
// cuts around the outline the tool's radius outside it, not on the drawn
// lines, and the run window is seen at the end of the job.
TEST_F(JobRunProgram, ImportedOutlineMilledWithCorrectionRunsOnTheMachine) {
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    par[std::size_t(ParamRecordOffset(3) + 63)] = char(2);
    WriteAll(RunPath("QUOR.PAR"), par);
    std::string said;
    {
        const std::string cmd = test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/exchange/dxf_import_fixtures.py' '" + RunDir() + "' 2>&1";
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) said += buf;
        ASSERT_EQ(pclose(pipe), 0) << said;
    }
    ASSERT_TRUE(Exists(RunPath("outline.dxf"))) << said;
    gDxfRoadDir = RunDir();
    gDxfRoadProbes = 0;
    RegisterCommandHandler(3011, 3011, DxfRoadToTheMachine);
    ShellServices.startWindow = StartDxfRoad;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    RegisterCommandHandler(3011, 3011, nullptr);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gDxfRoadProbes, 1) << log;

    // The outline as the import left it: the layer file of its five records.
    std::vector<TVectorRecord> outline;
    for (int n = 0; n <= 50 && outline.size() != 5; ++n)
        outline = test::ReadRecordFile(RunPath("Layer" + std::to_string(n) + ".TMP"));
    ASSERT_EQ(outline.size(), 5u) << log;
    f32 minX = outline[0].x, maxX = minX, minY = outline[0].y, maxY = minY;
    for (const TVectorRecord& r : outline) {
        const f32 x = r.x, y = r.y;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    ASSERT_NEAR(maxX - minX, 40.0f, 0.001f);
    ASSERT_NEAR(maxY - minY, 20.0f, 0.001f);

    const f64 radius = f64(ToolWidthAtDepth(gDxfRoadTool)) + f64(gDxfRoadCycle.allowance);
    ASSERT_GT(radius, 0.05) << "the correction's tool has no width";
    // The cuts at full depth, in drawing mm (zero point at 10, 20; 0.01 mm
    // steps), looked at every 0.05 mm along each move: none comes nearer
    // the outline than the tool's radius, and the finishing pass runs at
    // that radius beyond each of the four sides (the clearing around the
    // part lies further out).
    auto offPart = [&](f64 x, f64 y) {
        return std::hypot(std::max({minX - x, 0.0, x - maxX}), std::max({minY - y, 0.0, y - maxY}));
    };
    const std::vector<std::array<long, 3>> trace = Trace();
    long deepest = 0;
    for (const auto& q : trace) deepest = std::max(deepest, q[2]);
    ASSERT_GT(deepest, 0) << "nothing cut\n" << log;
    f64 closest = 1e9, px = 0, py = 0;
    bool lastDeep = false;
    std::array<int, 4> sides{};  // points on the radius below, right of, above, left of the outline
    for (const auto& q : trace) {
        const bool deep = q[2] == deepest;
        const f64 x = f64(q[0]) / 100.0 - 10.0, y = f64(q[1]) / 100.0 - 20.0;
        if (deep && lastDeep) {
            const int n = 1 + int(std::hypot(x - px, y - py) / 0.05);
            for (int k = 0; k <= n; ++k) {
                const f64 sx = px + (x - px) * k / n, sy = py + (y - py) * k / n;
                if (offPart(sx, sy) < closest - 1e-9)
                    closest = offPart(sx, sy);
            }
        }
        if (deep && std::fabs(offPart(x, y) - radius) <= 0.03) {
            sides[0] += y < minY - radius / 2;
            sides[1] += x > maxX + radius / 2;
            sides[2] += y > maxY + radius / 2;
            sides[3] += x < minX - radius / 2;
        }
        px = x, py = y, lastDeep = deep;
    }
    EXPECT_NEAR(closest, radius, 0.03) << log;
    for (int side = 0; side < 4; ++side) EXPECT_GT(sides[std::size_t(side)], 0) << "side " << side;
    const std::vector<std::string> commands = sim.Commands();
    ASSERT_FALSE(commands.empty()) << log;
    EXPECT_EQ(commands.back(), "T");
    EXPECT_EQ(sim.Position()[2], 0);

    // The run window is in view at the end of the job, under the end box.
    Image window, end;
    ASSERT_TRUE(LoadPng(RunPath("machine-window.png"), window));
    ASSERT_TRUE(LoadPng(RunPath("job-end.png"), end));
    const i32 runLeft = end.w - 175, runTop = end.h > 550 ? 52 : 4, runBottom = runTop + 28 * 16;
    EXPECT_GT(ShotPixelsChanged(window, end, runLeft, runTop, end.w, runBottom), 175 * (runBottom - runTop) / 4);
}

}  // namespace
}  // namespace quor
