// Commands 666 and 667 in scripted runs of the whole program: a zig-zag
// path in layer 0 with a tool of radius 0.5 mm; 666 from the Machining menu
// draws the conventional stretches in colour 12 and leaves the layer byte
// for byte; 667 with 50 % puts kind-156 feed records exactly before the
// stretches that shapely's probes find free.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ClearingFiles.h"
#include "clearing/SideEngagement.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/Pixels.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "../toolpath/PathRecordFiles.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using SideRunRecs = std::vector<TVectorRecord>;

std::vector<SideRunRecs> gSideRunProbes;
std::vector<int> gSideRunRed;
// The command and what follows its menu entry (the menu file is read
// once the run has started).
TCommandCode gSideRunCode = 666;
std::string gSideRunTail;
// Rows in the layer: a large layer keeps 667 busy long enough for an Esc.
int gSideRunRows = 6;

SideRunRecs SideRunPath() {
    SideRunRecs p;
    std::vector<std::pair<double, double>> zig;
    for (int row = 0; row < gSideRunRows; ++row) {
        const double y = 20 + (row % 1000) * (row < 3 ? 0.8 : 2.5) + (row / 1000) * 0.3;
        zig.push_back({row % 2 ? 60.0 : 20.0, y});
        zig.push_back({row % 2 ? 20.0 : 60.0, y});
    }
    test::AddClearPolyline(p, zig);
    return p;
}

void SideRunProbe() {
    gSideRunProbes.push_back(test::ReadRecordFile("Layer0.TMP"));
    const Image& img = test::RunningBackend->Screen();
    gSideRunRed.push_back(test::CountColour(img, test::Rgb(ColorCodeToRgb(kSideEngagementFreeColour)), 0, 0,
                                            img.w - 1, img.h - 1));
}

class SideEngagementSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSideRunProbes.clear();
        gSideRunRed.clear();
        RegisterCommandHandler(3011, 3011, SideRunProbe);
        ShellServices.startWindow = [] {
            test::WriteRecordFile("Layer0.TMP", SideRunPath());
            test::WriteRecordFile("ORIG.TMP", SideRunPath());
            TToolRecord t{};
            GetTool(t, 0);
            t.FEt = 1.0f;
            t.FrS = 0.5f;
            t.FrK = 0.0f;
            t.VXY = 40.0f;
            t.EVZ = 10.0f;
            t.WSt = 1;
            PutTool(t, 0);
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::kProbe + "key Alt+M\nwait 300\n" +
                                                        test::MenuListEntry(8, gSideRunCode) + gSideRunTail + "quit\n"));
        };
    }
    void TearDown() override {
        gSideRunRows = 6;
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(SideEngagementSession, ShowDrawsAndLeavesTheLayer) {
    gSideRunCode = 666;
    gSideRunTail = "wait 800\n" + test::kProbe;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSideRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gSideRunProbes[0].size(), gSideRunProbes[1].size());
    EXPECT_EQ(0, std::memcmp(gSideRunProbes[0].data(), gSideRunProbes[1].data(), gSideRunProbes[0].size() * 13));
    // The first pass and the passes 2.5 mm apart are drawn in colour 12.
    EXPECT_GT(gSideRunRed[1], gSideRunRed[0] + 50);
}

TEST_F(SideEngagementSession, FeedControlAtHalfFeedFollowsShapely) {
    gSideRunCode = 667;
    gSideRunTail = "wait 300\ntext 50\nwait 50\nkey F1\nwait 800\n" + test::kProbe;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSideRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const SideRunRecs& after = gSideRunProbes[1];
    // Feed records: 20 before each conventional stretch, 40 after it.
    int reduced = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (after[k].kind != kFeedChangeKind) continue;
        const f32 feed = after[k].x;
        ASSERT_LT(k + 1, after.size());
        const bool marks = f32(after[k + 1].value) > 0.0f;
        EXPECT_FLOAT_EQ(feed, marks ? 20.0f : 40.0f);
        reduced += marks;
    }
    EXPECT_GE(reduced, 2);
    // The marks are those of the oracle's probes (w = 1.75 x 0.5, step w / 5).
    std::ostringstream args;
    args << "side " << RunPath("ORIG.TMP") << " " << 0.875 << " " << 0.175;
    std::vector<std::string> lines;
    {
        const std::string cmd = quor::test::OraclePython() + " " + QUOR_SOURCE_DIR +
                                "/tests/clearing/clearing_oracle.py " + args.str();
        FILE* pipe = popen(cmd.c_str(), "r");
        ASSERT_TRUE(pipe);
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
        EXPECT_EQ(pclose(pipe), 0);
    }
    ASSERT_GT(lines.size(), 100u);
    const auto st = test::SideStretches(after);
    std::size_t from = 0;
    for (const std::string& l : lines) {
        std::istringstream in(l);
        f64 x = 0, y = 0;
        int expected = -1;
        in >> x >> y >> expected;
        EXPECT_EQ(test::SideMarkAt(st, from, x, y), expected) << x << " " << y;
    }
}

// Esc while 667 rewrites a large layer, the abort confirmed: the layer
// stays byte for byte.
TEST_F(SideEngagementSession, EscDuringFeedControlLeavesTheLayer) {
    gSideRunRows = 30000;
    gSideRunCode = 667;
    gSideRunTail = "wait 300\ntext 50\nwait 50\nkey F1\nwait 300\nkey Esc\nanswer yes\nwait 1500\n" + test::kProbe;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSideRunProbes.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gSideRunProbes[0].size(), gSideRunProbes[1].size());
    EXPECT_EQ(0, std::memcmp(gSideRunProbes[0].data(), gSideRunProbes[1].data(), gSideRunProbes[0].size() * 13));
    EXPECT_TRUE(LogHas("#0667", "AbbruchEsc")) << ReadAll(RunPath("MENUREC.TXT"));
}

}  // namespace
}  // namespace quor
