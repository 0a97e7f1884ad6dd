// The projection's steps of the auto-sequence scripts, run through the
// script interpreter: without result files they stop the script; with them
// VekAR1.TMP gathers the P-layer files in the order of the layer export.
// The relief projection takes the relief's steps, tests the source of its
// kind (VekAR2.TMP for the current layer, the W-layers for the corrected
// paths) and, after a current-layer run, leaves no stale PLayer1..15.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/ScanViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSeams.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionTestSupport.h"
#include "projection/ProjectionWorkspace.h"
#include "relief/ReliefTestFiles.h"
#include "shell/AutoSequence.h"
#include "shell/ShellToolServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/CamInput.h"

namespace quor {
namespace {

using test::GetRecords;
using test::PutRecords;
using test::Rec;

std::vector<std::string> Steps;
std::vector<u8> ViewFlags;
struct TProjected {
    f32 stepX = 0, stepY = 0;
    char source = 0;
    u8 zOffsetOn = 9;
};
std::vector<TProjected> Projected;

class ProjectionScripts : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        Steps.clear();
        ViewFlags.clear();
        Projected.clear();
        ShellToolServices.autoDeepCut = [] {
            Steps.push_back("deep");
            return true;
        };
        ProjectionServices.view3DPaths = [](TProjectionSettings&, u8 flags) { ViewFlags.push_back(flags); };
    }
    std::vector<std::string> RunScript(const std::string& text) {
        WriteAll(RunPath("TEST.AST"), text);
        test::BoxRecorder boxes(kIdOk);
        CamError = 0;
        RunAutoSequence("TEST.AST");
        return boxes.Texts();
    }
    // PLayer n: a header of body code 20 + n and a point at x = 10 n.
    void WriteResults() {
        for (int n = 0; n <= 15; ++n) {
            const std::string name = "PLayer" + std::to_string(n) + ".TMP";
            WriteProjectionHeader(i16(n), true, name, f32(20 + n), 1.0f, 0.0f, 0.0f);
            std::vector<TVectorRecord> r = GetRecords(RunPath(name));
            r.push_back(Rec(11, f32(10 * n), 0));
            r.push_back(Rec(12, f32(10 * n), 1, 0.5f));
            PutRecords(RunPath(name), r);
        }
    }
};

bool HasText(const std::vector<std::string>& boxes, const std::string& part) {
    for (const std::string& b : boxes)
        if (b.find(part) != std::string::npos) return true;
    return false;
}

TEST_F(ProjectionScripts, StepsWithoutResultsStopTheScript) {
    for (const char* step : {"PROJNORMPROJEKT", "GETPLAYEREXPDATEN", "PROJPLAYEREXPORT"}) {
        SCOPED_TRACE(step);
        Steps.clear();
        const auto boxes = RunScript(std::string("%") + step + "\n%AUTOTIEFESCHNEIDE\n");
        EXPECT_TRUE(Steps.empty()) << "the script went on";
        if (std::string(step) != "PROJNORMPROJEKT") {
            EXPECT_TRUE(HasText(boxes, "No projection results")) << (boxes.empty() ? "" : boxes[0]);
        }
    }
    EXPECT_TRUE(ViewFlags.empty());
}

TEST_F(ProjectionScripts, ResultsAreGatheredInTheOrderOfTheLayerExport) {
    WriteResults();
    RunScript("%GETPLAYEREXPDATEN\n%AUTOTIEFESCHNEIDE\n");
    EXPECT_EQ(Steps, std::vector<std::string>{"deep"});
    // The bodies' codes and the points, layer by layer as the layer export
    // writes them: 15 down to 0, the text layer last when record 7 says so.
    std::vector<int> want;
    const bool textLast = TextLayerLastFlag() != 0;
    for (int n = 15; n >= 0; --n)
        if (!(textLast && n == 10)) want.push_back(n);
    if (textLast) want.push_back(10);
    std::vector<int> bodies, points;
    for (const TVectorRecord& r : GetRecords(RunPath("VekAR1.TMP"))) {
        if (r.kind == 155) bodies.push_back(int(r.x) - 20);
        if (r.kind == 12) points.push_back(int(r.x) / 10);
    }
    EXPECT_EQ(bodies, want);
    EXPECT_EQ(points, want);

    Steps.clear();
    RunScript("%PROJNORMPROJEKT\n%AUTOTIEFESCHNEIDE\n");
    EXPECT_EQ(ViewFlags, std::vector<u8>{0x82});
    EXPECT_EQ(Steps, std::vector<std::string>{"deep"});
}

TEST_F(ProjectionScripts, ReliefProjectionTestsTheSourceOfItsKind) {
    test::ReliefSpec spec;
    spec.rows = 4;
    spec.columns = 5;
    spec.zmax = 100;
    spec.dx = 0.2f;
    spec.dy = 0.3f;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(20, 50)));
    // The current layer full of paths, no corrected paths.
    CurrentLayer = 1;
    std::vector<TVectorRecord> paths;
    for (int k = 0; k < 20; ++k) paths.push_back(Rec(k % 5 == 0 ? 11 : 10, f32(k), f32(k % 3)));
    PutRecords(RunPath("Layer1.TMP"), paths);
    CountLayerRecordsOf(1);

    std::vector<std::string> boxes;
    ProjectionServices.projectOntoRelief = [](TProjectionSettings& s, i16 mode) {
        Projected.push_back({s.stepX, s.stepY, char(s.source), s.zOffsetOn});
        EXPECT_EQ(mode, 0);
        WriteProjectionHeader(CurrentLayer, true, PLayerTmpName(0), 33.0f, s.depth, s.value46, s.cornerRadius);
        return true;
    };
    WriteAll(RunPath("PLayer13.TMP"), std::string(26, '\0'));
    TProjectionSettings s{};
    ReadProjectionSettings(s);
    s.zOffsetOn = 1;
    s.zOffset = 3.0f;
    StoreProjectionSettings(s);
    boxes = RunScript("%PROJAKTLAYRELIEF\n%AUTOTIEFESCHNEIDE\n");
    EXPECT_FALSE(HasText(boxes, "No corrected paths")) << "the current layer is the source";
    ASSERT_EQ(Projected.size(), 1u);
    EXPECT_FLOAT_EQ(+Projected[0].stepX, 0.2f);
    EXPECT_FLOAT_EQ(+Projected[0].stepY, 0.3f);
    EXPECT_EQ(+Projected[0].source, 'H');
    EXPECT_EQ(+Projected[0].zOffsetOn, 0);
    EXPECT_EQ(Steps, std::vector<std::string>{"deep"});
    EXPECT_TRUE(Exists(RunPath("PLayer0.TMP")));
    EXPECT_FALSE(Exists(RunPath("PLayer13.TMP"))) << "a stale result of an earlier run stays";
    ReadProjectionSettings(s);
    EXPECT_EQ(+s.source, kSourceGraphic);
    EXPECT_FLOAT_EQ(+s.stepX, 0.2f);
    EXPECT_EQ(ViewWorkspaceMode, 0);

    // The corrected paths are empty: no projection, the script stops.
    Steps.clear();
    boxes = RunScript("%PROJWLAYERRELIEF\n%AUTOTIEFESCHNEIDE\n");
    EXPECT_TRUE(HasText(boxes, "No corrected paths"));
    EXPECT_EQ(Projected.size(), 1u);
    EXPECT_TRUE(Steps.empty());

    // Without a relief: its notice, and the script stops.
    std::remove(RunPath("RELAR0.TMR").c_str());
    boxes = RunScript("%PROJAKTLAYRELIEF\n%AUTOTIEFESCHNEIDE\n");
    EXPECT_TRUE(HasText(boxes, "No relief present"));
    EXPECT_EQ(Projected.size(), 1u);
    EXPECT_TRUE(Steps.empty());
}

// 852: the spiral's window over record 5's spiral fields; afterwards the
// graphic is the projection's source, the spiral's values stay.
TEST_F(ProjectionScripts, SpiralSettingsMakeTheGraphicTheSource) {
    TProjectionSettings before{};
    ReadProjectionSettings(before);
    ASSERT_EQ(+before.source, kSourceCorrected);
    Script("key Esc\n");
    Command852Settings();
    TProjectionSettings after{};
    ReadProjectionSettings(after);
    EXPECT_EQ(+after.source, kSourceGraphic);
    EXPECT_EQ(std::memcmp(after.spiral, before.spiral, sizeof after.spiral), 0);
}

}  // namespace
}  // namespace quor
