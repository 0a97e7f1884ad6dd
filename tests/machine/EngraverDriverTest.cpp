// The Gravograph and Roland drivers (machine types 8, 9, 10) through the
// machine operations: the command files they write with port 0 (one
// command per line), the recorder on a pseudo-terminal, and the path the
// recorder rebuilds against the job's strokes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TextDriverTestSupport.h"
#include "foundation/base/ProgramDirs.h"
#include "machine/ComPort.h"
#include "machine/GravographDriver.h"
#include "machine/MachineOps.h"
#include "machine/RolandDrivers.h"
#include "support/EngraverSims.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

const char* EngraverFileOf(u8 type) { return type == kMachineGravograph ? kGravoCommandFile : kRolandCommandFile; }

class EngraverDriverTest : public PtyPortTest {
protected:
    void SetUp() override {
        PtyPortTest::SetUp();
        SetMachineDriver(kMachineGravograph, &GravographDriver());
        SetMachineDriver(kMachineRoland3D, &Roland3DDriver());
        SetMachineDriver(kMachineRoland2D, &Roland2DDriver());
        MachineErrorState = 0;
    }
    void TearDown() override {
        GravoFreeState();
        RolandFreeState();
        CloseComPort();
        for (u8 t : {kMachineGravograph, kMachineRoland3D, kMachineRoland2D}) SetMachineDriver(t, nullptr);
        MachineErrorState = 0;
        PtyPortTest::TearDown();
    }
    static TMachineSetup EngraverSetup(u8 type, u8 port) {
        TMachineSetup s = TextDriverSetup(type);
        s.Com.Port = port;
        s.RapidSpeedText = 6.0f;  // 100 mm/s
        s.ReferenceAtOpen = 'N';
        s.ReferenceAtToolChange = 'N';
        s.SendSpindleSpeeds = 'J';
        s.SpindleMinRpm = 8000;
        s.SpindleMaxRpm = 30000;
        return s;
    }
    // The lines of the command file after a run of the operations.
    std::vector<std::string> ExportLines(u8 type, const std::function<void(TMachineSetup&)>& ops,
                                         const std::function<void(TMachineSetup&)>& more = nullptr) {
        TMachineSetup s = EngraverSetup(type, 0);
        if (more) more(s);
        BoxRecorder boxes(kIdNo);
        MachineOpen(s);
        ops(s);
        MachineClose(s);
        const std::string file = ReadAll(RunPath(EngraverFileOf(type)));
        std::vector<std::string> lines;
        std::size_t at = 0, end;
        while ((end = file.find("\r\n", at)) != std::string::npos) {
            lines.push_back(file.substr(at, end - at));
            at = end + 2;
        }
        EXPECT_EQ(at, file.size()) << "every line ends with CR LF";
        return lines;
    }
};

using EngraverLines = std::vector<std::string>;

TEST_F(EngraverDriverTest, GravographCommands) {
    auto none = [](TMachineSetup&) {};
    EXPECT_EQ(ExportLines(kMachineGravograph, none), (EngraverLines{"^DF", "V 100", "H"}));
    // Depth 0 as "0", 1.5 mm at 0.01 mm per step as -150; a Z feed of 80
    // used as 50; a target closer than the minimum move sends nothing.
    EXPECT_EQ(ExportLines(kMachineGravograph,
                          [](TMachineSetup& s) {
                              MachineMoveTo(s, true, 10, 20, 0);
                              MachineSetFeedZ(s, 80);
                              MachineMoveTo(s, false, 10, 20, 1.5f);
                              // A feed equal to the last speed sent still replaces
                              // the one requested since.
                              MachineSetFeedXY(s, 20);
                              MachineSetFeedXY(s, 50);
                              MachineMoveTo(s, false, 10.004f, 20, 1.5f);
                              MachineMoveTo(s, false, 12, 20, 1.5f);
                          }),
              (EngraverLines{"^DF", "V 100", "Z 1000 2000 0", "V 50", "Z 1000 2000 -150", "Z 1200 2000 -150", "H"}));
    // Reference at open and at tool changes: the first change uses the
    // open's; later ones send it with the spindle off around it.
    EXPECT_EQ(ExportLines(
                  kMachineGravograph,
                  [](TMachineSetup& s) {
                      MachineSpindleOn(s);
                      MachineToolChange(2, s);
                      MachineToolChange(3, s);
                  },
                  [](TMachineSetup& s) { s.ReferenceAtOpen = s.ReferenceAtToolChange = 'J'; }),
              (EngraverLines{"^DF", "!NR", "V 100", "! 1", "! 0", "!NR", "! 1", "H"}));
    // The pause stops the spindle, the resume starts it again.
    EXPECT_EQ(ExportLines(kMachineGravograph,
                          [](TMachineSetup& s) {
                              MachineSpindleOn(s);
                              MachinePause(s);
                              MachineResume(s);
                              MachineSpindleOff(s);
                              MachinePause(s);
                              MachineResume(s);
                          }),
              (EngraverLines{"^DF", "V 100", "! 1", "! 0", "! 1", "! 0", "H"}));
}

TEST_F(EngraverDriverTest, RolandCommands) {
    const EngraverLines open2D = {"^IN;+^CS0;^CA0;^IW0,0,61000,40700;^PA;^PU;", "!RC20000;!MC1;", "!PZ0,4250;",
                                  "!PZ-100,200;", "^VS100", "!VZ100"};
    auto with2D = [&](EngraverLines tail) {
        EngraverLines l = open2D;
        l.insert(l.end(), tail.begin(), tail.end());
        return l;
    };
    // 2D: a depth-only move sends nothing; two feed moves at one speed send
    // the speed once; the close lifts the pen and stops the spindle.
    EXPECT_EQ(ExportLines(kMachineRoland2D,
                          [](TMachineSetup& s) {
                              MachineMoveTo(s, true, 10, 20, 0);
                              MachineMoveTo(s, true, 10, 20, 1);
                              MachineSetFeedXY(s, 20);
                              MachineMoveTo(s, false, 11, 20, 1);
                              MachineMoveTo(s, false, 11, 21, 1);
                              MachinePause(s);
                              MachineResume(s);
                          }),
              with2D({"^PU1000,2000;", "^VS20", "!VZ20", "^PD1100,2000;", "^PD1100,2100;", "!MC0", "!MC1",
                      "^PU;!MC0;", "!PZ0,4250;^PU;"}));
    // 2D with the reference at open: "!NR" after the initialisation.
    EXPECT_EQ(ExportLines(
                  kMachineRoland2D, [](TMachineSetup&) {}, [](TMachineSetup& s) { s.ReferenceAtOpen = 'J'; })[1],
              "!NR");
    // 3D: Z feed capped at 50; a rapid between feed moves at the old feed
    // sends "V "/"F " again; spindle speeds kept between 8000 and 30000,
    // none without 3927; the close stops the spindle before the lift.
    EXPECT_EQ(ExportLines(kMachineRoland3D,
                          [](TMachineSetup& s) {
                              MachineSetSpindleSpeed(s, 1000);
                              MachineSetSpindleSpeed(s, 40000);
                              MachineSetSpindleSpeed(s, 12345.4f);
                              MachineSpindleOn(s);
                              MachineSetFeedZ(s, 80);
                              MachineMoveTo(s, false, 0, 0, 0.5f);
                              MachineSetFeedXY(s, 20);
                              MachineMoveTo(s, false, 5, 0, 0.5f);
                              MachineMoveTo(s, true, 5, 0, 0);
                              MachineSetFeedXY(s, 20);
                              MachineMoveTo(s, false, 5, 5, 0.5f);
                          }),
              (EngraverLines{"V 100", "F 100", "!RC 8000", "!RC 30000", "!RC 12345", "!MC 1", "V 50", "F 50",
                             "Z 0 0 -50", "V 20", "F 20", "Z 500 0 -50", "V 100", "F 100", "Z 500 0 0", "V 20",
                             "F 20", "Z 500 500 -50", "!MC 0", "!ZM 0", "!ZM 0"}));
    EXPECT_EQ(ExportLines(
                  kMachineRoland3D, [](TMachineSetup& s) { MachineSetSpindleSpeed(s, 10000); },
                  [](TMachineSetup& s) { s.SendSpindleSpeeds = 'N'; }),
              (EngraverLines{"V 100", "F 100", "!MC 0", "!ZM 0", "!ZM 0"}));
    EXPECT_EQ(ExportLines(
                  kMachineRoland3D,
                  [](TMachineSetup& s) {
                      MachineToolChange(2, s);
                      MachineToolChange(3, s);
                  },
                  [](TMachineSetup& s) { s.ReferenceAtOpen = s.ReferenceAtToolChange = 'J'; }),
              (EngraverLines{"!NR", "V 100", "F 100", "!MC 0", "!NR", "!MC 0", "!ZM 0", "!ZM 0"}));
}

// The question after the command file names it; yes opens it in the text
// window.
TEST_F(EngraverDriverTest, CommandFileQuestionOpensTheFile) {
    static std::string shown;
    shown.clear();
    GravoScreen.showTextFile = [](const std::string& path) {
        shown = path;
        return true;
    };
    TMachineSetup s = EngraverSetup(kMachineRoland3D, 0);
    BoxRecorder boxes(kIdYes);
    MachineOpen(s);
    MachineClose(s);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("\"MKontr_Roland.DAT\"\r\n"), std::string::npos) << boxes.Texts()[0];
    EXPECT_EQ(shown, WorkDir + "MKontr_Roland.DAT");
    GravoScreen.showTextFile = nullptr;
}

// A set-up the drivers cannot divide by is refused before anything opens.
TEST_F(EngraverDriverTest, UnusableSetupIsRefused) {
    for (u8 type : {kMachineGravograph, kMachineRoland3D, kMachineRoland2D}) {
        for (int field = 0; field < 2; ++field) {
            TMachineSetup s = EngraverSetup(type, u8(kPeerPort));
            if (field == 0) s.MmPerStep[0] = 0;
            else s.RapidSpeedText = 0;
            BoxRecorder boxes(kIdOk);
            MachineOpen(s);
            EXPECT_EQ(MachineErrorState, 5) << int(type);
            EXPECT_EQ(boxes.Texts().size(), 1u);
            EXPECT_FALSE(ComPortIsOpen());
            MachineMoveTo(s, false, 1, 1, 1);
            MachineClose(s);
            MachineErrorState = 0;
        }
    }
    EXPECT_TRUE(peer.Received().empty());
}

// On the port: the same commands without terminators; the recorder splits
// them and rebuilds the strokes of a job within one motor step (shapely).
TEST_F(EngraverDriverTest, RecordersRebuildTheJob) {
    const std::vector<std::vector<std::array<f64, 2>>> job = {
        {{10, 10}, {10, 30}, {20, 30}},                      // a "L"-like stroke
        {{30, 10}, {34.5, 30.25}, {39.003, 10.001}},          // a "V"
        {{50, 20}, {52.5, 24.33}, {57.5, 24.33}, {60, 20}}};  // an arc-like run
    std::string text;
    for (EngraverKind kind : {EngraverKind::Gravograph, EngraverKind::Roland3D, EngraverKind::Roland2D}) {
        const u8 type = kind == EngraverKind::Gravograph ? kMachineGravograph
                        : kind == EngraverKind::Roland3D ? kMachineRoland3D
                                                         : kMachineRoland2D;
        const std::size_t before = peer.Received().size();
        TMachineSetup s = EngraverSetup(type, u8(kPeerPort));
        MachineOpen(s);
        ASSERT_EQ(MachineErrorState, 0);
        MachineSetFeedXY(s, 20);
        for (const auto& c : job) {
            MachineMoveTo(s, true, f32(c[0][0]), f32(c[0][1]), 0);
            for (const auto& p : c) MachineMoveTo(s, false, f32(p[0]), f32(p[1]), 0.3f);
            MachineMoveTo(s, true, f32(c.back()[0]), f32(c.back()[1]), 0);
        }
        MachineClose(s);
        EXPECT_EQ(MachineErrorState, 0);
        const std::string tail = kind == EngraverKind::Gravograph ? "H" : kind == EngraverKind::Roland3D ? "!ZM 0" : "^PU;";
        // Everything the port took, however late the recorder's thread runs
        // (the end alone does not show it: a set-up can end as the job does).
        ASSERT_TRUE(peer.AwaitDrained());
        const std::string bytes = peer.Received().substr(before);
        ASSERT_TRUE(bytes.ends_with(tail)) << bytes;
        const SimCuts cuts = EngraverRebuild(kind, EngraverSplit(kind, bytes), 0.01);
        ASSERT_EQ(cuts.size(), job.size()) << bytes;
        for (std::size_t k = 0; k < job.size(); ++k) {
            text += "job ";
            for (const auto& p : job[k]) text += std::to_string(p[0]) + " " + std::to_string(p[1]) + ";";
            text += "\npath ";
            for (const auto& p : cuts[k]) text += std::to_string(p.x) + " " + std::to_string(p.y) + ";";
            text += "\n";
        }
    }
    WriteAll(RunPath("paths.txt"), text);
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/machine/path_hausdorff.py' '" +
                            RunPath("paths.txt") + "'";
    int rows = 0;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        f64 a = 0, b = 0;
        while (std::fscanf(p, "%lf %lf", &a, &b) == 2) {
            ++rows;
            EXPECT_LE(b, 0.01) << rows;
        }
        EXPECT_EQ(pclose(p), 0);
    }
    EXPECT_EQ(rows, 9);
}

}  // namespace
}  // namespace quor::test
