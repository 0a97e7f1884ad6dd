// The turning path kernels: the profile's checks and its move to the axis
// (a table of the edge cases, with the boxes they show), the hatched
// roughing lines against the region they must stay in (shapely), the
// layered copies, the path block's frame, the NC program of the lathe
// dialect read back by rs274, and mutated profiles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commands/LatheProfile.h"
#include "drawing/DrawingFixture.h"
#include "drawing/RecordScans.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoWriter.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"
#include "TurningFixtures.h"

namespace quor {
namespace {

using test::Records;
using test::operator+;

// A stepped shaft: from the right end at the surface down to the left end
// 8 mm deep.
const Records kShaft = {MakeRecord(11, 40, 0), MakeRecord(10, 30, 0),  MakeRecord(10, 30, -4),
                        MakeRecord(10, 15, -4), MakeRecord(10, 10, -8), MakeRecord(10, 0, -8)};

Records Lifted(Records r, f32 dy) {
    for (TVectorRecord& p : r) p.y += dy;
    return r;
}

std::vector<std::string> gLatheBoxes;
bool gLatheAnswer = true;
int gLatheUndoCalls = 0;

class LatheProfile : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        gLatheBoxes.clear();
        gLatheAnswer = true;
        gLatheUndoCalls = 0;
        saved_ = GetMessageBoxHooks();
        TMessageBoxHooks h = saved_;
        h.show = [](std::string_view, std::string_view text, u16) {
            gLatheBoxes.emplace_back(text);
            return gLatheAnswer ? kIdYes : kIdNo;
        };
        SetMessageBoxHooks(h);
    }
    void TearDown() override {
        SetMessageBoxHooks(saved_);
        test::RunDirTest::TearDown();
    }
    TMessageBoxHooks saved_;
};

std::string Msg(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

TEST_F(LatheProfile, PreparationEdgeCases) {
    Records with3D = kShaft;
    with3D[2] = MakeRecord(12, 30, -4, -2.5f);
    with3D[3] = MakeRecord(12, 15, -4, -2.5f);
    Records nan = kShaft;
    nan[3].y = std::numeric_limits<f32>::quiet_NaN();
    struct TCase {
        const char* what;
        Records profile;
        bool keep, answer;
        bool refused;
        f32 shift;         // y moved by this when not refused
        u16 boxMessage;    // a box holding this message's text (0 none)
        int undoCalls;
    };
    const TCase cases[] = {
        {"highest point on the axis is used unchanged", kShaft, false, true, false, 0, 0, 0},
        {"above the axis moved down", Lifted(kShaft, 5), false, true, false, -5, 0, 1},
        {"below the axis moved up", Lifted(kShaft, -2), false, true, false, 2, 0, 1},
        {"above the axis while keeping refused", Lifted(kShaft, 5), true, true, true, 0, kMsgLatheAbove2, 0},
        {"below the axis kept", Lifted(kShaft, -2), true, true, false, 0, 0, 0},
        {"two contours refused unchanged", Lifted(kShaft + kShaft, 3), false, true, true, 0, kMsgLatheOneContour, 0},
        {"a point that is no number", nan, false, true, true, 0, kMsgLatheOneContour, 0},
        {"3D points not flattened", with3D, false, false, true, 0, kMsgLathe3DQuestion, 0},
        {"3D points flattened", with3D, true, true, false, 0, kMsgLathe3DQuestion, 1},
    };
    // The question comes whatever the data-check switch says.
    Check3DRecords = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        gLatheBoxes.clear();
        gLatheUndoCalls = 0;
        gLatheAnswer = c.answer;
        test::WriteRecords("VekAR1.TMP", c.profile);
        TExtent2D e{};
        PrepareLatheProfile("VekAR1.TMP", e, c.keep, [] { ++gLatheUndoCalls; });
        const Records after = test::ReadRecords("VekAR1.TMP");
        EXPECT_EQ(gLatheUndoCalls, c.undoCalls);
        if (c.boxMessage == 0) {
            EXPECT_TRUE(gLatheBoxes.empty());
        } else {
            ASSERT_EQ(gLatheBoxes.size(), 1u);
            EXPECT_NE(gLatheBoxes[0].find(Msg(c.boxMessage)), std::string::npos) << gLatheBoxes[0];
        }
        if (c.refused) {
            EXPECT_TRUE(LatheExtentEmpty(e));
            EXPECT_EQ(test::Pack(after), test::Pack(c.profile));
            continue;
        }
        ASSERT_FALSE(LatheExtentEmpty(e));
        ASSERT_EQ(after.size(), c.profile.size());
        if (c.undoCalls == 0) {
            EXPECT_EQ(test::Pack(after), test::Pack(c.profile));
        }
        for (std::size_t k = 0; k < after.size(); ++k) {
            EXPECT_EQ(after[k].kind, c.profile[k].kind == 12 ? 10 : c.profile[k].kind);
            EXPECT_FLOAT_EQ(+after[k].x, +c.profile[k].x);
            EXPECT_FLOAT_EQ(+after[k].y, +c.profile[k].y + c.shift);
            if (c.profile[k].kind == 12) {
                EXPECT_EQ(+after[k].value, 0.0f);
            }
        }
        EXPECT_FLOAT_EQ(+e.min.x, 0);
        EXPECT_FLOAT_EQ(+e.max.x, 40);
        EXPECT_FLOAT_EQ(+e.max.y, +c.profile[0].y + c.shift);
    }
}

// The block written for a kind: header, body and end record.
Records BuildBody(i16 kind, f32 step, const Records& profile = kShaft) {
    test::WriteRecords("VekAR1.TMP", profile);
    TExtent2D e{};
    PrepareLatheProfile("VekAR1.TMP", e, false);
    std::remove("VekAR2.TMP");
    TToolRecord tool{};
    GetTool(tool, 1);
    EXPECT_EQ(BuildLathePath("VekAR1.TMP", e, kind, tool, 1, "VekAR2.TMP", step), 0);
    const Records block = test::ReadRecords("VekAR2.TMP");
    EXPECT_GE(block.size(), std::size_t(kPathBlockRecords));
    if (block.size() < std::size_t(kPathBlockRecords)) return {};
    EXPECT_TRUE(RecordsHaveToolHeader(block.data(), int(block.size())));
    EXPECT_EQ(block.back().kind, kKindBlockEnd);
    EXPECT_EQ(RecordInt(block[0]), i32(block.size()));
    return Records(block.begin() + kPathHeaderRecords, block.end() - 1);
}

TEST_F(LatheProfile, FinishingIsTheProfileAlone) {
    EXPECT_EQ(test::Pack(BuildBody(kLatheFinishing, 1.0f)), test::Pack(kShaft));
}

TEST_F(LatheProfile, LayersAreScaledCopiesAtMultiplesOfTheStep) {
    struct TCase {
        f32 step;
        std::vector<double> factors;
        Records profile;
    };
    const TCase cases[] = {
        {3.0f, {0.375, 0.75, 1.0}, kShaft},
        {2.0f, {0.25, 0.5, 0.75, 1.0}, kShaft},  // k f reaching 1 is the profile itself
        {10.0f, {1.0}, kShaft},                   // a step beyond the depth
        {1.0f, {1.0}, {MakeRecord(11, 40, 0), MakeRecord(10, 0, 0)}},  // a profile on the axis
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.step);
        const Records body = BuildBody(kLatheLayered, c.step, c.profile);
        ASSERT_EQ(body.size(), c.factors.size() * c.profile.size());
        for (std::size_t k = 0; k < body.size(); ++k) {
            const TVectorRecord& p = c.profile[k % c.profile.size()];
            EXPECT_EQ(body[k].kind, p.kind);
            EXPECT_FLOAT_EQ(+body[k].x, +p.x);
            EXPECT_NEAR(+body[k].y, p.y * c.factors[k / c.profile.size()], 1e-5);
        }
    }
}

TEST_F(LatheProfile, HatchLinesStayInTheRoughingRegion) {
    for (const f32 step : {0.5f, 1.0f, 1.5f}) {
        SCOPED_TRACE(step);
        const Records body = BuildBody(kLatheHatched, step);
        ASSERT_GT(body.size(), kShaft.size());
        // The profile closes the block.
        EXPECT_EQ(test::Pack(Records(body.end() - long(kShaft.size()), body.end())), test::Pack(kShaft));
        const Records lines(body.begin(), body.end() - long(kShaft.size()));
        TExtent2D e{};
        e.min = {1, 0, -8};
        e.max = {5, 40, 0};
        const std::vector<TQ2RRecord> region = LatheRoughingRegion(kShaft, e, step);
        std::ostringstream q;
        q << "region";
        for (const TQ2RRecord& r : region) q << ' ' << r.x << ' ' << r.y;
        q << "\nlines";
        for (const TVectorRecord& r : lines) q << ' ' << int(r.kind) << ' ' << r.x << ' ' << r.y;
        q << "\nstep " << step << "\n";
        const std::string answer = test::RunTurningOracle(RunDir(), "hatch", q.str());
        // covered: every line inside the region; rows: horizontal runs at
        // one spacing; the runs reach across the deepest part.
        EXPECT_EQ(answer, "covered 1\nrows 1\n") << q.str();
    }
}

TEST_F(LatheProfile, ProgramOfTheLatheDialectFollowsTheProfile) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    TToolRecord t{};
    GetTool(t, 1);
    t.FEt = 0.0f;
    t.FrS = 0.4f;
    t.VXY = 1.0f;
    t.EVZ = 0.5f;
    t.Spd = 1500;
    t.StZ = 100000;
    PutTool(t, 1);
    BuildBody(kLatheFinishing, 1.0f);
    WriteDinIsoProgram("VekAR2.TMP", "PROG.NC", "PROG", true, 100);
    // The controller's program-number line is no G-code: the reader gets
    // the blocks without it.
    std::istringstream nc(ReadAll(RunPath("PROG.NC")));
    std::string program, line;
    while (std::getline(nc, line))
        if (line.rfind("%", 0) != 0) program += line + "\n";
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), program, "T1 P1 D0.2 Z0 ;tool\n", calls))
        << program << calls << ReadAll(RunPath("rs274.log"));
    // The feed moves run along the profile: x as x, the drawing's y as z.
    const std::vector<test::TCanonMove> moves = test::CanonMoves(calls);
    std::size_t feeds = 0;
    for (const test::TCanonMove& m : moves) {
        if (m.kind != 'F') continue;
        ++feeds;
        EXPECT_NEAR(m.to.y, 0.0, 1e-6);
        double best = 1e9;
        for (std::size_t k = 1; k < kShaft.size(); ++k)
            best = std::min(best, test::SegmentDistance(m.to.x, m.to.z, kShaft[k - 1].x, kShaft[k - 1].y,
                                                        kShaft[k].x, kShaft[k].y));
        EXPECT_LE(best, 0.002) << program;
    }
    EXPECT_GE(feeds, kShaft.size() - 1) << program;
}

TEST_F(LatheProfile, MutatedProfilesNeverCrash) {
    const char* env = std::getenv("QUOR_FUZZ_RUNS");
    const int runs = env ? std::atoi(env) : 300;
    std::mt19937 rng(796);
    const std::string seed = test::Pack(kShaft) + test::Pack(Lifted(kShaft, 3));
    for (int i = 0; i < runs; ++i) {
        const std::string bytes = test::MutateOutsideBytes(i % 2 ? seed : test::Pack(kShaft), rng);
        WriteAll(RunPath("VekAR1.TMP"), bytes);
        gLatheAnswer = (i % 3) != 0;
        TExtent2D e{};
        PrepareLatheProfile("VekAR1.TMP", e, (i % 4) == 0);
        if (LatheExtentEmpty(e)) {
            // A refusal leaves the bytes as they were.
            EXPECT_EQ(ReadAll(RunPath("VekAR1.TMP")), bytes) << i;
            continue;
        }
        ASSERT_TRUE(std::isfinite(e.min.y) && e.max.y <= 1e-3f) << i;
        std::remove("VekAR2.TMP");
        TToolRecord tool{};
        GetTool(tool, 1);
        // Hatching only where the rows stay few.
        const bool small = e.max.x - e.min.x < 200 && e.max.y - e.min.y < 200;
        const i16 kind = small ? i16(1 + i % 3) : i16(i % 2 ? 1 : 3);
        BuildLathePath("VekAR1.TMP", e, kind, tool, 1, "VekAR2.TMP", 0.5f + f32(i % 5));
    }
}

}  // namespace
}  // namespace quor
