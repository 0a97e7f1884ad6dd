// Multi-head drilling: the set-ups of record 65, the drilling of one entry
// (the header names the spindles through its station, the tool table keeps
// its own), the peck depth of the tool, and the window's hit regions.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "cycles/LayerPathBlocks.h"
#include "cycles/MultiHeadDrillCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoWriter.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {
namespace multi_head {

TToolRecord HeadTool(f32 depth, f32 peck) {
    TToolRecord t{};
    t.Nam = "Head drill";
    t.FEt = depth;
    t.FrS = 1.0f;
    t.Off = 2.0f;
    t.VXY = 1.5f;
    t.EVZ = 0.5f;
    t.Spd = 12000.0f;
    t.WSt = 4;
    t.Smx = peck;
    t.BrZ = 0.5f;
    return t;
}

class MultiHeadDrilling : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 200, 100};
        test::WriteRecordFile(RunPath("Layer20.TMP"), {});
        CamError = 0;
    }
    std::vector<TVectorRecord> Layer() { return test::ReadRecordFile(RunPath("Layer20.TMP")); }
    static TMultiHeadEntry Entry(u16 mask) {
        TMultiHeadEntry e{};
        e.tool = 3;
        e.layer = 20;
        e.mask = mask;
        e.name = "Row of two";
        return e;
    }
    // The depths of the plunges (kind-12 points below the surface).
    std::vector<double> Plunges() {
        std::vector<double> out;
        const std::vector<TVectorRecord> l = Layer();
        for (std::size_t i = kPathHeaderRecords; i + 1 < l.size(); ++i)
            if (l[i].kind == 12 && l[i].value > 0.0 && (out.empty() || l[i].value > out.back())) out.push_back(l[i].value);
        return out;
    }
};

TEST_F(MultiHeadDrilling, DefaultEntriesAreEmptyAndNamedLeer) {
    const TMultiHeadTable t = ReadMultiHeadTable();
    for (const TMultiHeadEntry& e : t) {
        EXPECT_EQ(std::string(e.name.View()), "leer");
        EXPECT_EQ(int(e.mask), 0);
        EXPECT_EQ(int(e.tool), 0);
        EXPECT_EQ(int(e.layer), 0);
    }
    TMultiHeadTable changed = t;
    changed[9] = Entry(3);
    WriteMultiHeadTable(changed);
    EXPECT_EQ(std::string(ReadMultiHeadTable()[9].name.View()), "Row of two");
    EXPECT_EQ(int(ReadMultiHeadTable()[9].mask), 3);
}

// Spindles 1 and 9: mask 257, header station 1257 at the clicked point; the
// tool table keeps station 4, also when the layer file cannot be written.
TEST_F(MultiHeadDrilling, HeaderCarriesTheSpindlesAndTheTableKeepsItsStation) {
    PutTool(HeadTool(3, 1), 3);
    ASSERT_TRUE(WriteMultiHeadDrill(Entry(257), TQ2RRecord{10, 50, 40}));
    const std::vector<TVectorRecord> l = Layer();
    ASSERT_GT(l.size(), std::size_t(kPathHeaderRecords) + 1);
    EXPECT_EQ(f32(l[11].value), 1257.0f);
    EXPECT_EQ(l.back().kind, kKindBlockEnd);
    bool moveAtPoint = false;
    for (const TVectorRecord& r : l)
        if (r.kind == 11) moveAtPoint = moveAtPoint || (f32(r.x) == 50.0f && f32(r.y) == 40.0f);
    EXPECT_TRUE(moveAtPoint);
    TToolRecord after{};
    GetTool(after, 3);
    EXPECT_EQ(after.WSt, 4);

    faults::FailOperation(LayerTmpName(20), 1, 5, faults::Op::Write, 100);
    EXPECT_FALSE(WriteMultiHeadDrill(Entry(257), TQ2RRecord{10, 60, 40}));
    faults::ClearFaults();
    GetTool(after, 3);
    EXPECT_EQ(after.WSt, 4);
    CamError = 0;
}

// The peck depth is the tool's STi; below 0.01 the hole is one plunge.
TEST_F(MultiHeadDrilling, PeckDepthOfTheTool) {
    const struct {
        f32 peck;
        std::vector<double> plunges;
    } cases[] = {{0.0f, {3.0}}, {0.005f, {3.0}}, {1.0f, {1.0, 2.0, 3.0}}};
    for (const auto& c : cases) {
        test::WriteRecordFile(RunPath("Layer20.TMP"), {});
        PutTool(HeadTool(3, c.peck), 3);
        ASSERT_TRUE(WriteMultiHeadDrill(Entry(1), TQ2RRecord{10, 5, 5}));
        const std::vector<double> got = Plunges();
        ASSERT_EQ(got.size(), c.plunges.size()) << c.peck;
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.plunges[i], 1e-4) << c.peck;
    }
}

// Dialect 25: spindle 3 alone (head 4) sits 64 mm along y; the move to the
// hole and the drilling under it both carry the offset.
TEST_F(MultiHeadDrilling, DrillHeadOffsetInDialect25) {
    PutTool(HeadTool(3, 0), 3);
    ASSERT_TRUE(WriteMultiHeadDrill(Entry(4), TQ2RRecord{10, 50, 40}));
    WriteDinIsoProgram(LayerTmpName(20), "HEAD.NC", "HEAD", true, 25);
    const std::string program = ReadAll(RunPath("HEAD.NC"));
    EXPECT_NE(program.find("M38"), std::string::npos) << program;
    EXPECT_NE(program.find("G98 P300 D4"), std::string::npos) << program;
    EXPECT_NE(program.find("Y104"), std::string::npos) << program;
    EXPECT_EQ(program.find("Y40"), std::string::npos) << program;
}

TEST(MultiHeadWindow, HitRegionsInTheirOrder) {
    const struct {
        i32 x, y;
        int region;
    } cases[] = {{380, 10, 1},  {360, 10, 2},  {450, 100, 3}, {330, 130, 4}, {330, 150, 5},
                 {378, 42, 6},  {378, 57, 7},  {378, 102, 10}, {363, 102, 11}, {318, 102, 14},
                 {200, 165, 15}, {100, 100, 0}, {378, 50, 0}};
    for (const auto& c : cases) EXPECT_EQ(MultiHeadHitRegion(c.x, c.y), c.region) << c.x << "," << c.y;
    EXPECT_EQ(MultiHeadStation(257), 1257);
}

}  // namespace multi_head
}  // namespace
}  // namespace quor
