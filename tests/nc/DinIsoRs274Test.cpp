// Whole programs of the small job read back by LinuxCNC's interpreter
// (rs274, package linuxcnc-uspace) in the G-code dialects: the cuts it
// rebuilds follow the job's contours, each block cuts with its own tool,
// feeds and plunges run at the path header's rates, and no traverse moves
// sideways below the work surface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "DinIsoJob.h"
#include "Record14.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Dialects whose arcs give absolute centres need G90.1 for the
// interpreter; 50 writes no end code of its own.
std::string ForInterpreter(TDinIsoDialect d, std::string program) {
    if (d == 15 || d == 17 || d == 50) program = "G90.1\n" + program;
    if (d == 50) program += "M2\n";
    return program;
}

class DinIsoRs274 : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::SetArcTolerance(0.01f);
    }
    bool Interpret(const std::string& program, std::string& calls) {
        return test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;engraver\nT3 P3 D3.0 Z0 ;cutter\n", calls);
    }
};

TEST_F(DinIsoRs274, WholeProgramsOfTheGCodeDialects) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const std::vector<TVectorRecord> job = test::DinIsoJob();
    WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(job));
    // Output rounding (0.001 mm), the arc tolerance (0.01 mm) and the
    // job's own chords on its 5-degree point runs (10 mm x (1 - cos 2.5)).
    const double allowed = 0.001 + 0.01 + 10 * (1 - std::cos(2.5 * test::kPiD / 180));
    for (TDinIsoDialect d : {0, 15, 17, 50, 94, 95, 96, 110, 125}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = u16(d);
        s.NumberingMode = 1;
        test::StoreRecord14(s);
        WriteDinIsoProgram("VekAR1.TMP", "PROG.NC", "PROG", true, d);
        const std::string program = ForInterpreter(d, ReadAll(RunPath("PROG.NC")));
        std::string calls;
        ASSERT_TRUE(Interpret(program, calls)) << program << calls << ReadAll(RunPath("rs274.log"));

        const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
        EXPECT_LE(test::TraceHausdorff(test::CutTrace(moves), test::JobContours(job)), allowed) << program;

        // The tool in the spindle at every cut: tool 3 in the second
        // block's square (0..5), tool 1 elsewhere; feeds by kind of move.
        std::istringstream in(calls);
        std::string line;
        int tool = 0;
        std::size_t k = 0;
        while (std::getline(in, line)) {
            if (line.find("SELECT_TOOL(") != std::string::npos)
                tool = std::atoi(line.c_str() + line.find("SELECT_TOOL(") + 12);
            const bool move = line.find("STRAIGHT_TRAVERSE(") != std::string::npos ||
                              line.find("STRAIGHT_FEED(") != std::string::npos ||
                              line.find("ARC_FEED(") != std::string::npos;
            if (!move) continue;
            ASSERT_LT(k, moves.size());
            const test::TCanonMove& m = moves[k++];
            const bool below = m.from.z < -1e-6 || m.to.z < -1e-6;
            const bool sideways = std::hypot(m.to.x - m.from.x, m.to.y - m.from.y) > 1e-6;
            if (m.kind == 'T') {
                EXPECT_FALSE(below && sideways) << "traverse below the surface: " << line;
                continue;
            }
            if (!below) continue;
            const bool square = m.to.x < 5.01 && m.to.y < 5.01;
            EXPECT_EQ(tool, square ? 3 : 1) << line;
            const bool plunge = !sideways && m.to.z < m.from.z;
            EXPECT_NEAR(m.feed, plunge ? 300.0 : 1200.0, 1e-6) << line;
        }
        EXPECT_EQ(k, moves.size());
    }
}

}  // namespace
}  // namespace quor
