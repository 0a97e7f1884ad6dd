// The standard job in every dialect, read back and held against the four
// safety rules of tests/nc/NcSafety.h: LinuxCNC's rs274 reads the G-code
// dialects, the NC-word reader the others. Esc and a short write in the
// body leave no program behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcProgramBody.h"
#include "nc/NcWords.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "DinIsoJob.h"
#include "NcSafety.h"
#include "Record14.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// The dialects rs274 reads; those whose arcs give absolute centres are
// read after G90.1, those without an end code of their own with "M2" as
// the last block (its own stops are not counted).
constexpr TDinIsoDialect kRs274Dialects[] = {0,  6,  8,  10, 13, 15, 16, 17,  21,  24,  26,  27,  28,
                                             30, 41, 50, 56, 57, 58, 60, 65,  85,  89,  94,  95,  96,
                                             100, 110, 112, 115, 118, 119, 121, 122, 125, 126};
constexpr TDinIsoDialect kAbsoluteCentreDialects[] = {6, 8, 10, 13, 15, 16, 17, 30, 50, 121, 122};
constexpr TDinIsoDialect kNoEndCodeDialects[] = {13, 16, 21, 30};

// Dialects the four rules do not apply to: 38 is a wire erosion machine
// (no Z, no spindle, no coolant words, and its retract writes nothing: the
// wire goes through the work and has no height to leave it at).
constexpr TDinIsoDialect kNoToolAxisDialects[] = {38};

// Dialects a standing mould is not written for: the robot (44), which
// starts with its own home pose; the turning centre's cylinder and face
// rows (74, 75), which start with their own moves in machine coordinates;
// the lathe (100), whose Y is its Z; the turning centre's Fanuc rows (102,
// 103), which start with their own turret move.
constexpr TDinIsoDialect kNoStandingMouldDialects[] = {44, 74, 75, 100, 102, 103};

// Dialects whose programs the safety pass has not reached yet: the table
// shows what they still do wrong when taken off this list, or for all of
// them with QUOR_NC_SAFETY_ALL=1 in the environment. None are left; the
// list stays for a dialect added later.
constexpr TDinIsoDialect kNotYetSafeDialects[] = {-1};

template <std::size_t N>
bool InDialectList(const TDinIsoDialect (&list)[N], TDinIsoDialect d) {
    return std::find(std::begin(list), std::end(list), d) != std::end(list);
}

// The program as rs274 takes it: the program marks ("%" lines) and the
// raw control characters some controls want are not G-code.
std::string SafetyProgramForRs274(TDinIsoDialect d, const std::string& program) {
    std::string p = InDialectList(kAbsoluteCentreDialects, d) ? "G90.1\n" : "";
    std::istringstream lines(program);
    for (std::string l; std::getline(lines, l);) {
        std::string kept;
        for (char c : l)
            if (u8(c) >= 32) kept += c;
        if (!kept.empty() && kept[0] == '%') continue;
        p += kept + "\n";
    }
    if (InDialectList(kNoEndCodeDialects, d)) p += "N99999 M2\n";
    return p;
}

// The standard job: a typed line's strokes (tool 1, 0.2 deep), a closed
// contour with arcs milled in two depth passes (tool 3), one hole drilled
// in two pecks whose path lifts to 0, the material top (tool 5).
std::vector<TVectorRecord> SafetyStandardJob() {
    std::vector<TVectorRecord> job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0.0f, 0.2f, 1.0f, 18000, 1,
                         {MakeRecord(11, 10, 10), MakeRecord(10, 10, 20, 0.2f), MakeRecord(10, 15, 20, 0.2f),
                          MakeRecord(11, 20, 10), MakeRecord(10, 20, 20, 0.2f), MakeRecord(11, 17, 20),
                          MakeRecord(10, 23, 20, 0.2f)});
    std::vector<TVectorRecord> contour;
    for (f32 depth : {1.0f, 2.0f}) {
        contour.push_back(MakeRecord(11, 40, 10));
        contour.push_back(MakeRecord(12, 40, 10, depth));
        contour.push_back(MakeRecord(12, 60, 10, depth));
        contour.push_back(MakeRecord(19, 60, 15, 1));
        contour.push_back(MakeRecord(12, 60, 20, depth));
        contour.push_back(MakeRecord(12, 40, 20, depth));
        contour.push_back(MakeRecord(19, 40, 15, 1));
        contour.push_back(MakeRecord(12, 40, 10, depth));
    }
    test::AddNcPathBlock(job, "Cutter 3mm", 1.5f, 1.5f, 2.0f, 2.0f, 12000, 3, contour);
    test::AddNcPathBlock(job, "Drill 2mm", 1.0f, 1.0f, 3.0f, 0.0f, 6000, 5,
                         {MakeRecord(11, 80, 15), MakeRecord(12, 80, 15, 1.5f), MakeRecord(12, 80, 15, 0.0f),
                          MakeRecord(12, 80, 15, 3.0f), MakeRecord(12, 80, 15, 0.0f)});
    return job;
}

class NcSafetyTable : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::SetArcTolerance(0.0f);
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(SafetyStandardJob()));
    }
    // Record 14 with dialect d, numbered blocks, coolant on and the start
    // position at the work's zero (or not set).
    static TDinIsoSettings Store(TDinIsoDialect d, bool startSet) {
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = u16(d);
        s.NumberingMode = 1;
        s.CoolantOn = 1;
        s.StartPosX = startSet ? 0.0f : -9999.999f;
        s.StartPosY = startSet ? 0.0f : -9999.999f;
        test::StoreRecord14(s);
        return s;
    }
    // The steps of dialect d's program: rs274's where it reads the dialect
    // (a program it refuses fails with its log), else the NC-word reader's.
    std::vector<test::TNcStep> StepsOf(TDinIsoDialect d, const std::string& program, double safety) {
        if (!InDialectList(kRs274Dialects, d)) return test::StepsOfNcWords(program, d, safety);
        const std::string read = SafetyProgramForRs274(d, program);
        std::string calls;
        const char* tools = "T1 P1 D0.2 Z0\nT3 P3 D3.0 Z0\nT5 P5 D2.0 Z0\n";
        if (!test::InterpretWithRs274(RunDir(), read, tools, calls, test::Rs274MachineParams())) {
            ADD_FAILURE() << read << ReadAll(RunPath("rs274.log"));
            return {};
        }
        return test::StepsOfCanonCalls(calls, read);
    }
};

TEST_F(NcSafetyTable, StandardJobInEveryDialectLeavesTheMachineSafe) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const bool all = std::getenv("QUOR_NC_SAFETY_ALL") != nullptr;
    for (bool startSet : {true, false})
        for (TDinIsoDialect d = 0; d < 127; ++d) {
            if (InDialectList(kNoToolAxisDialects, d) || (InDialectList(kNotYetSafeDialects, d) && !all)) continue;
            SCOPED_TRACE("dialect " + std::to_string(d) + (startSet ? ", start position set" : ", not set"));
            const TDinIsoSettings s = Store(d, startSet);
            WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, d);
            const std::string program = ReadAll(RunPath("PROG.NC"));
            ASSERT_FALSE(program.empty());
            const double safety = s.SafetyHeight;
            const std::vector<test::TNcStep> steps = StepsOf(d, program, safety);
            // The NC-word reader agrees with rs274 on the dialects it reads.
            if (InDialectList(kRs274Dialects, d)) {
                EXPECT_EQ(test::JoinedFaults(test::SafetyFaults(test::StepsOfNcWords(program, d, safety), safety)), "")
                    << "NC-word reader\n" << program;
            }
            EXPECT_EQ(test::JoinedFaults(test::SafetyFaults(steps, safety)), "") << program;
        }
}

// A standing mould (XYZBC, NcMultiAxisWords 3) stands beside the tool: Z
// runs along the work's face, so a lift in Z at the machine's unknown X is
// a sideways move. Its program starts at the park point, the start
// position: in every dialect the first move goes out in X alone, to the
// park X, before anything else moves.
TEST_F(NcSafetyTable, StandingMouldProgramsGoOutInXFirstInEveryDialect) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    constexpr double kParkX = -100;
    struct Words {
        Words() { NcMultiAxisWords = 3; }
        ~Words() { NcMultiAxisWords = 0; }
    } words;
    for (TDinIsoDialect d = 0; d < 127; ++d) {
        if (InDialectList(kNoToolAxisDialects, d) || InDialectList(kNoStandingMouldDialects, d)) continue;
        SCOPED_TRACE("dialect " + std::to_string(d));
        TDinIsoSettings s = Store(d, true);
        s.StartPosX = f32(kParkX);
        test::StoreRecord14(s);
        WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, d);
        const std::string program = ReadAll(RunPath("PROG.NC"));
        ASSERT_FALSE(program.empty());
        const std::vector<test::TNcStep> steps = StepsOf(d, program, s.SafetyHeight);
        // The first move (a step that changes a coordinate): to the park X
        // (a rapid, or in the motion mode of the lift it took the place of);
        // Y stays where the machine stood (rs274: the machine's start,
        // -1000) and no height is named.
        // A dialect whose depth is its spindle word moves nothing by it.
        const bool depthInS = NcDialectTraits(d).ZWord == TNcZWordForm::PowerWord;
        double x = -1000, y = -1000;
        const auto first = std::find_if(steps.begin(), steps.end(), [&](const test::TNcStep& m) {
            if (m.kind != test::TNcStep::Rapid && m.kind != test::TNcStep::Feed) return false;
            const bool moves = (!std::isnan(m.x) && m.x != x) || (!std::isnan(m.y) && m.y != y) ||
                               (!std::isnan(m.z) && !depthInS);
            if (!std::isnan(m.x)) x = m.x;
            if (!std::isnan(m.y)) y = m.y;
            return moves;
        });
        ASSERT_NE(first, steps.end()) << program;
        EXPECT_NEAR(first->x, kParkX, 1e-3) << first->text << "\n" << program;
        EXPECT_TRUE(std::isnan(first->y) || std::fabs(first->y + 1000) < 1e-3) << first->text;
        EXPECT_TRUE(std::isnan(first->z)) << first->text;
    }
}

// Esc in the body: answered yes, no program is left (CamError 1); answered
// no, the whole program is written and ends safely. A short write in the
// body (the first or a later flush of the output buffer) leaves no
// program and box 8 says so.
TEST_F(NcSafetyTable, EscOrAShortWriteInTheBodyLeavesNoUnsafeProgram) {
    std::vector<TVectorRecord> path = {MakeRecord(11, 0, 0)};
    for (int i = 0; i < 3000; ++i) path.push_back(MakeRecord(10, f32(i % 100), f32(i / 100), 0.2f));
    std::vector<TVectorRecord> job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0.0f, 0.2f, 1.0f, 18000, 1, path);
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(job));
    for (TDinIsoDialect d : {0, 50, 94}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        const TDinIsoSettings s = Store(d, true);
        for (bool yes : {true, false}) {
            SCOPED_TRACE(yes ? "Esc, yes" : "Esc, no");
            KernelSignals.escKeyTaken = [] { return true; };
            NcWriterServices.askAbortYesNo = yes ? +[] { return true; } : +[] { return false; };
            CamError = 0;
            WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, d);
            KernelSignals = TKernelSignals{};
            EXPECT_EQ(CamError, yes ? 1 : 0);
            ASSERT_EQ(std::filesystem::exists(RunPath("PROG.NC")), !yes);
            if (yes) continue;
            const std::string program = ReadAll(RunPath("PROG.NC"));
            const double safety = s.SafetyHeight;
            EXPECT_EQ(test::JoinedFaults(test::SafetyFaults(test::StepsOfNcWords(program, d, safety), safety)), "");
            std::filesystem::remove(RunPath("PROG.NC"));
        }
        for (int flush : {1, 3}) {
            SCOPED_TRACE("short write at flush " + std::to_string(flush));
            test::BoxRecorder boxes;
            CamError = 0;
            faults::FailOperation(sys::BesideName("PROG.NC"), flush, ENOSPC, faults::Op::Write);
            WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, d);
            faults::ClearFaults();
            EXPECT_FALSE(std::filesystem::exists(RunPath("PROG.NC")));
            EXPECT_FALSE(LastDinIsoProgramComplete());
            ASSERT_FALSE(boxes.Texts().empty());
        }
    }
}

}  // namespace
}  // namespace quor
