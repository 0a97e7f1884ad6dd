// The body frame's driver on the radius body with scripted dialogs: the
// corrected paths with some W-layers missing (those give empty results),
// the results projected once more (a result of a header only is emptied),
// a confirmed Esc that takes the run's results back, and a tool radius
// larger than the trough that projects nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "projection/BodyFrameCommands.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/RadiusBody.h"
#include "projection/RadiusBodyWorkspace.h"
#include "support/Headless.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

class BodyFrameDriver : public test::HeadlessTest {
protected:
    std::string P(int n) { return RunPath("PLayer" + std::to_string(n) + ".TMP"); }
    std::string W(int n) { return RunPath("WLayer" + std::to_string(n) + ".TMP"); }
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
        s = TProjectionSettings{};
        s.stepX = s.stepY = 0.1f;
        SetProjectionFieldF32(s, kRadiusRadiusAt, 10);
        SetProjectionFieldF32(s, kRadiusHeightAt, 2);
        SetProjectionFieldF32(s, kRadiusAxisPosAt, 0);
        SetProjectionFieldByte(s, kRadiusAxisAt, 1);
    }
    // A path file: a tool header and a line across the axis.
    std::vector<TVectorRecord> PathFile(int lines) {
        TToolRecord tool{};
        GetTool(tool, 1);
        TPathHeader h;
        BuildPathHeader(1, tool, h, 10);
        std::vector<TVectorRecord> v(h.rec, h.rec + kPathHeaderRecords);
        for (int k = 0; k < lines; ++k) {
            v.push_back(Rec(11, f32(k), -12));
            v.push_back(Rec(10, f32(k), 12));
        }
        return v;
    }
    TProjectionSettings s{};
};

TEST_F(BodyFrameDriver, CorrectedPathsWithLayersMissing) {
    s.source = kSourceCorrected;
    for (int n = 0; n <= 15; ++n) std::remove(W(n).c_str());
    PutRecords(W(0), PathFile(1));
    PutRecords(W(3), PathFile(2));
    PutRecords(P(5), PathFile(1));  // an earlier result
    Script("wait 200\nkey F1\nwait 100\n");
    TBodyRunState run;
    ProjectBodySources(s, 0, RadiusBodyFrame(), &run);
    test::Drain(Backend());
    EXPECT_FALSE(run.aborted);
    for (int n = 0; n <= 15; ++n) {
        const auto got = GetRecords(P(n));
        if (n == 0 || n == 3) {
            ASSERT_GT(got.size(), std::size_t(kPathHeaderRecords + 4)) << n;
            EXPECT_EQ(+got[std::size_t(kPathHeaderRecords)].kind, 11) << n;
        } else {
            EXPECT_TRUE(Exists(P(n))) << n;
            EXPECT_TRUE(got.empty()) << n;
        }
    }
    // The header's depth for the kind-10 records, the trough's 2 on the axis.
    f32 depth = 1;
    for (const TVectorRecord& r : PathFile(0))
        if (r.kind == 156) depth = r.y;
    EXPECT_NEAR(s.zMax, 2 + depth, 1e-5);
}

TEST_F(BodyFrameDriver, ResultsProjectedAgainAndHeaderOnlyEmptied) {
    s.source = kSourceGraphic;
    s.depth = 0.5f;
    std::vector<TVectorRecord> header = PathFile(0);
    PutRecords(P(0), header);
    ASSERT_EQ(header.size() * sizeof(TVectorRecord), 156u);
    Script("wait 200\nanswer yes\nwait 100\n");
    ProjectBodySources(s, 1, RadiusBodyFrame());
    test::Drain(Backend());
    EXPECT_TRUE(Exists(P(0)));
    EXPECT_TRUE(GetRecords(P(0)).empty());

    // A result with paths: projected from its copy once more, so the
    // trough's depth is added a second time.
    std::vector<TVectorRecord> result = header;
    result.push_back(Rec(11, 0, 0));
    result.push_back(Rec(12, 0, 0, 2.5f));
    PutRecords(P(0), result);
    Script("wait 200\nanswer yes\nwait 100\n");
    ProjectBodySources(s, 1, RadiusBodyFrame());
    test::Drain(Backend());
    const auto got = GetRecords(P(0));
    ASSERT_EQ(got.size(), header.size() + 2);
    EXPECT_NEAR(got.back().value, 4.5f, 1e-5);
}

TEST_F(BodyFrameDriver, ToolLargerThanTheTroughProjectsNothing) {
    // Message 27, and no body to project onto.
    Script("wait 100\nanswer ok\nwait 100\n");
    s.cornerRadius = 12;
    TBodyCore core;
    EXPECT_FALSE(RadiusBodyFrame().prepare(s, true, core));
    test::Drain(Backend());
    EXPECT_TRUE(RadiusBodyFrame().prepare(s, false, core));
}

}  // namespace
}  // namespace quor
