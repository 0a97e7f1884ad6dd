// The profile gradient and the level tool driven through their side menus:
// a gradient with its project profile (.PLI) previewed and applied, then a
// level object over it previewed twice and applied (it levels once), both
// re-edited and rebuilt from the objects (the same relief bytes, cached or
// computed anew); cancelling after previews leaves the relief byte for
// byte; a profile that is missing when the object is re-applied is named;
// the gradient's scale sliders take a slid value as stored lines are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_tools/LevelToolMenu.h"
#include "relief_tools/ProfileGradient.h"
#include "relief_tools/ProfileGradientMenu.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using test::RecordBytes;
using test::Square;

// Side-menu entries: the gradient's preview and apply, the level's.
constexpr int kGltGradientStep = 3, kGltGradientPreview = 10, kGltGradientApply = 11;
constexpr int kGltLevelPreview = 7, kGltLevelApply = 8;

class GradientLevelTools : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        preselect_ = ToolInputFromPool;
        ToolInputFromPool = 1;
        objects_ = ReliefObjectLayerFile;
        ReliefObjectLayerFile = LayerTmpName(3);
        CreatePropertyStore();
        CreateEmptyFile(ReliefObjectLayerFile);
        ClearReliefObjectTypes();
        RegisterReliefObjectType(ptSpiegf, {.tool = ProfileGradientTool, .reEdit = nullptr,
                                            .reapply = ReapplyProfileGradient});
        RegisterReliefObjectType(ptRsskal, {.tool = LevelTool, .reEdit = nullptr, .reapply = ReapplyLevelTool});
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(Spec(), std::vector<i16>(10000, 0)));
    }
    // 100 x 100 points of 0.2 mm: the level tool's default radius of 0.5 mm
    // gives a window of 5 x 5 points.
    static test::ReliefSpec Spec() {
        test::ReliefSpec s = test::ObjectReliefSpec();
        s.rows = s.columns = 100;
        s.dx = s.dy = 0.2f;
        return s;
    }
    void TearDown() override {
        ToolInputFromPool = preselect_;
        ReliefObjectLayerFile = objects_;
        ClearReliefObjectTypes();
        CamError = 0;
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    static std::string Entry(int n) {
        std::string s = "move 10 600\nwait 50\n";
        for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 200\n";
    }
    static std::string RightClick() { return "move 10 600\nwait 50\nclick right 10 600\nwait 200\n"; }
    void Run(void (*tool)(u8), u8 flag, const std::vector<TVectorRecord>& pool, const std::string& script) {
        if (flag != 0) WriteAll(RunPath("VekArZw.TMP"), RecordBytes(pool));
        Script(script);
        tool(flag);
        test::Drain(Backend());
    }
    // Object n of the object layer into the selection, for its re-edit.
    static void PickObject(int n) {
        i32 pos = 0, got = 0;
        for (int k = 0; k < n; ++k) ReadNextLayerObject(pos, got);
        ASSERT_EQ(got, n);
    }
    std::string Relief() { return ReadAll(RunPath("RELAR0.TMR")); }

private:
    i16 preselect_ = 0;
    std::string objects_;
};

TEST_F(GradientLevelTools, GradientAndLevelObjectsAreMadeReEditedAndRebuiltToTheSameBytes) {
    // The gradient: its project profile is made, previewed and applied.
    Run(ProfileGradientTool, 1, Square(3, 3, 14),
        Entry(kGltGradientPreview) + "png gradient-preview.png\n" + Entry(kGltGradientApply));
    const std::string store = ReadAll(RunPath(kPropertyStoreFile));
    ASSERT_NE(store.find("SPIEGF \""), std::string::npos) << store;
    EXPECT_NE(store.find(".PLI\" 4 2 0 0 1 1 1 0"), std::string::npos) << store;
    EXPECT_TRUE(Exists(RunPath("RO000001.TMR")));
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    const std::string gradient = Relief();
    TReliefHeader h = test::ReliefHeaderOf(gradient);
    EXPECT_EQ(h.zmin, 0);
    EXPECT_GT(h.zmax, 50);  // the standard profile's height, 1 mm, inside

    // The level object over it: two previews, then OK, level it once.
    const std::string levelled = [&] {
        WriteAll(RunPath("VekAR1.TMP"), RecordBytes(Square(2, 2, 12)));
        RunLevelTool(gtCubic, cmCopy, 0, 0.5f, 1.0f, 0.0f, bmArea, 1);
        const std::string once = Relief();
        WriteAll(RunPath("RELAR0.TMR"), gradient);
        return once;
    }();
    ASSERT_NE(levelled, gradient);
    // (The script waits while a preview levels: keys typed meanwhile are
    // read by its Esc test.)
    Run(LevelTool, 1, Square(2, 2, 12),
        Entry(kGltLevelPreview) + "wait 3000\npng level-preview.png\n" + Entry(kGltLevelPreview) + "wait 3000\n" +
            Entry(kGltLevelApply));
    EXPECT_EQ(Relief(), levelled);
    EXPECT_NE(ReadAll(RunPath(kPropertyStoreFile)).find("RSSKAL 1 5 0.5 0 0 0 1"), std::string::npos);
    EXPECT_FALSE(Exists(RunPath("RO000002.TMR")));  // the level object keeps no layer

    // Re-edit of the gradient with its step changed: the line is rewritten,
    // the relief changes only through the rebuild.
    PickObject(1);
    Run(ProfileGradientTool, 0, {}, Entry(kGltGradientStep) + Entry(kGltGradientApply));
    EXPECT_NE(ReadAll(RunPath(kPropertyStoreFile)).find(".PLI\" 4 3 0 0 1 1 1 0"), std::string::npos);
    EXPECT_EQ(Relief(), levelled);
    // Back to step 2 through the stored line, as a rebuild reads it.
    TPropertyLines lines = ReadPropertyBlock(1);
    const std::size_t at = lines[0].find(" 4 3 ");
    ASSERT_NE(at, std::string::npos);
    lines[0].replace(at, 5, " 4 2 ");
    ASSERT_TRUE(WritePropertyBlock(1, lines));
    std::filesystem::remove(RunPath("RO000001.TMR"));

    RebuildReliefFromObjects(1);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(Relief(), levelled);
    // Again with the layer the rebuild cached.
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), levelled);
    EXPECT_TRUE(Exists(RunPath("RO000001.TMR")));
}

// The gradient's scale sliders run from 0, but the menu takes a slid value
// as a stored line is read (0 as 1, at least 0.01, at most 100): what the
// entry shows is the scale the tool computes with, never a 0 that would
// give a profile without length.
TEST_F(GradientLevelTools, GradientScaleSlidersTakeTheScaleAsStoredLinesAreRead) {
    const TReliefToolDescriptor& tool = ProfileGradientDescriptor();
    const struct {
        const char* icon;
        std::size_t number;
        const char* typed;
        f32 want;
        const char* shown;
    } cases[] = {
        {"1_VTRSKALZ32", kPgZScale, "0", 1.0f, "Z:1"},
        {"1_VTRSKALX32", kPgXScale, "0", 1.0f, "X:1"},
        {"1_VTRSKALZ32", kPgZScale, "0.004", 0.01f, "Z:0.01"},
        {"1_VTRSKALX32", kPgXScale, "2.5", 2.5f, "X:2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.icon) + " " + c.typed);
        const auto entry = std::find_if(tool.entries.begin(), tool.entries.end(),
                                        [&](const TReliefParamEntry& e) { return std::string(e.icon) == c.icon; });
        ASSERT_NE(entry, tool.entries.end());
        TReliefToolValues v;
        ProfileGradientValuesOf(TProfileGradientParams{}, "a.PLI", v);
        v.numbers[c.number] = 3.0f;
        Script("move 5 5\npolls 10\ntext " + std::string(c.typed) + "\nkey Enter\n");
        entry->edit(v, 0);
        test::Drain(Backend());
        EXPECT_FLOAT_EQ(v.numbers[c.number], c.want);
        EXPECT_EQ(entry->shown(v), c.shown);
        EXPECT_FLOAT_EQ(ProfileGradientParamsOf(v).zScale, v.numbers[kPgZScale]);
        EXPECT_FLOAT_EQ(ProfileGradientParamsOf(v).xScale, v.numbers[kPgXScale]);
    }
}

TEST_F(GradientLevelTools, CancelAfterPreviewsLeavesTheReliefByteForByte) {
    std::vector<i16> heights(1600);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16((k * 37) % 251);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::ObjectReliefSpec(), heights));
    const std::string before = Relief();
    Run(ProfileGradientTool, 1, Square(3, 3, 14),
        Entry(kGltGradientPreview) + Entry(kGltGradientStep) + Entry(kGltGradientPreview) + RightClick());
    EXPECT_EQ(Relief(), before);
    Run(LevelTool, 1, Square(3, 3, 14), Entry(kGltLevelPreview) + Entry(kGltLevelPreview) + RightClick());
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), "");
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    // The contours went back to the pool.
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), RecordBytes(Square(3, 3, 14)));
}

TEST_F(GradientLevelTools, AProfileMissingAtTheRebuildIsNamedAndTheObjectSkipped) {
    Run(ProfileGradientTool, 1, Square(3, 3, 14), Entry(kGltGradientApply));
    ASSERT_TRUE(Exists(RunPath("RO000001.TMR")));
    std::filesystem::remove(RunPath("RO000001.TMR"));
    for (const auto& f : std::filesystem::directory_iterator(RunPath("PROJECT"))) std::filesystem::remove(f.path());
    test::BoxRecorder boxes;
    RebuildReliefFromObjects(1);
    ASSERT_FALSE(boxes.Texts().empty());
    for (const i16 v : test::ReliefHeights(Relief())) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace quor
