#include <cstring>

#include "fonts/FontFixture.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/ToolTable.h"
#include "ui/PromptStrip.h"

namespace quor::test {
namespace {

class ToolTableTest : public FontTest {};

TToolRecord Fresh(i16 colour = 0) {
    TToolRecord t;
    std::memset(static_cast<void*>(&t), 0, sizeof t);
    InitToolRecord(t, colour);
    return t;
}

TEST_F(ToolTableTest, FreshTableIsNotInUse) {
    EXPECT_FALSE(ToolTableInUse(49));
    EXPECT_FALSE(ToolTableInUse(250));
    TToolRecord t;
    GetTool(t, 7);
    t.FEt = 0.2f;
    PutTool(t, 7);
    EXPECT_FALSE(ToolTableInUse(6));
    EXPECT_TRUE(ToolTableInUse(7));
    ResetFirstTools();
    EXPECT_FALSE(ToolTableInUse(49));
    // Slot 120 survives the reset of the first 50.
    GetTool(t, 120);
    t.WSt = 4;
    PutTool(t, 120);
    ResetFirstTools();
    TToolRecord back;
    GetTool(back, 120);
    EXPECT_EQ(+back.WSt, 4);
    // Out-of-range slots neither read nor write outside the table.
    GetTool(back, 200);
    EXPECT_EQ(+back.version, 53);
    PutTool(t, -1);
}

TEST_F(ToolTableTest, MissingFieldsAndMessages) {
    TToolRecord t = Fresh();
    t.FrK = 0.3f;
    EXPECT_EQ(ToolMissingFields(t, 2), 0);
    t.FrK = 0;
    EXPECT_EQ(ToolMissingFields(t, 2), 2);
    EXPECT_EQ(ToolMissingFields(t, 31), 1 | 2 | 16);
    EXPECT_FALSE(ToolComplete(t));
    EXPECT_FALSE(CheckToolWithMessage(t, 31));
    ASSERT_EQ(Boxes().size(), 1u);
    // Every missing value in one box, so one visit to the tool table mends all.
    EXPECT_EQ(Boxes()[0],
              "The tool has no plunge depth\r\nThe tool has no tip or ball radius\r\nThe tool has no tool-change station");
    const std::pair<u8, const char*> order[] = {{2, "The tool has no tip or ball radius"}, {16, "The tool has no tool-change station"}};
    t.VXY = 0;
    ClearBoxes();
    EXPECT_FALSE(CheckToolWithMessage(t, 4 | 16));
    EXPECT_EQ(Boxes().at(0), "The tool has no feed\r\nThe tool has no tool-change station");
    for (auto [mask, box] : order) {
        TToolRecord u = Fresh();
        ClearBoxes();
        EXPECT_FALSE(CheckToolWithMessage(u, mask));
        EXPECT_EQ(Boxes().at(0), box);
    }
    t = Fresh();
    t.FEt = 0.1f;
    t.FrS = 0.05f;
    t.WSt = 2;
    ClearBoxes();
    EXPECT_TRUE(CheckToolWithMessage(t, 31));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ToolTableTest, UpgradeAndPlausibility) {
    TToolRecord t = Fresh();
    t.version = 52;
    t.reserved107 = 9;
    t.Etw = 45;
    t.reserved128 = 77;
    t.Smx = 3;
    UpgradeToolRecord(t);
    EXPECT_EQ(+t.version, 53);
    EXPECT_EQ(+t.reserved107, 0);
    EXPECT_EQ(+t.Etw, 0);
    EXPECT_EQ(+t.reserved128, 0u);
    EXPECT_EQ(+t.Smx, 3);
    t.Etw = 45;
    UpgradeToolRecord(t);
    EXPECT_EQ(+t.Etw, 45);

    EXPECT_FALSE(ToolRecordImplausible(Fresh()));
    t = Fresh();
    t.FWi = 91;
    EXPECT_TRUE(ToolRecordImplausible(t));
    t = Fresh();
    t.Spd = -1;
    EXPECT_TRUE(ToolRecordImplausible(t));
    t = Fresh();
    t.Nam.len = 41;
    EXPECT_TRUE(ToolRecordImplausible(t));
}

TEST_F(ToolTableTest, PresetsAcceptThemselves) {
    EnsureReliefStartTool(199);
    TToolRecord t;
    GetTool(t, 199);
    EXPECT_EQ(t.Nam, "Relief Start");
    EXPECT_EQ(+t.FrK, 1.0f);
    t.StZ = 123;  // a user change the next call must keep
    PutTool(t, 199);
    EnsureReliefStartTool(199);
    GetTool(t, 199);
    EXPECT_EQ(+t.StZ, 123);

    EnsureRasterCutTool(250);  // slot 0
    GetTool(t, 0);
    EXPECT_EQ(t.Nam, "RasterCut Basic");
    EXPECT_EQ(+t.FWi, 30);
    EXPECT_EQ(+t.Spd, 20000);
    t.StZ = 5;
    PutTool(t, 0);
    EnsureRasterCutTool(0);
    GetTool(t, 0);
    EXPECT_EQ(+t.StZ, 5);

    MakeLaserTool(t, 3, 0.2f);
    EXPECT_EQ(t.Nam, "Laser");
    EXPECT_FLOAT_EQ(+t.FrS, 0.1f);
    EXPECT_FLOAT_EQ(+t.SnR, 0.1f);
    EXPECT_EQ(+t.colour, LayerColor(3));
}

TEST_F(ToolTableTest, SummaryLine) {
    TToolRecord t = Fresh();
    t.WSt = 3;
    t.FrS = 0.1f;
    t.FWi = 30;
    t.SnR = 1.5f;
    t.FEt = 0.2f;
    t.Nam = "V30 ";
    EXPECT_EQ(ToolSummaryLine(t), "T3 FrS=0.100 FWi=30.000 SnR=1.500 FEt= 0.200  V30");
    EXPECT_EQ(t.Nam, "V30");
    const std::pair<float, const char*> corners[] = {{2.0f, " FrK=2 "}, {1.5f, " FrK=1.5 "}, {1.25f, " FrK=1.25 "},
                                                      {0.125f, " FrK=0.125 "}};
    for (auto [frk, text] : corners) {
        t.FrK = frk;
        EXPECT_NE(ToolSummaryLine(t).find(text), std::string::npos) << frk;
    }
}

TEST_F(ToolTableTest, PathHeaderRecords) {
    TToolRecord tool = Fresh(5);
    tool.Nam = "ABCDEFGHIJKLMNOPQRST";
    tool.SnR = 3;
    tool.FrS = 0.2f;
    tool.FWi = 20;
    tool.FrK = 0.5f;
    tool.EVZ = 0.7f;
    tool.VXY = 1.2f;
    tool.FEt = 0.3f;
    tool.Off = 2;
    tool.Spd = 18000;
    tool.StZ = 99;
    tool.WSt = 6;
    TVectorRecord recs[13] = {};
    for (int i = 0; i < 8; ++i) recs[i].kind = u8(150 + i);
    recs[4] = MakeRecord(154, 7, 8, 9);
    recs[5] = MakeRecord(155, 70.4f, 0, 0);
    UpdateToolHeaderInArray(recs, 0, tool);
    EXPECT_EQ(+recs[4].x, 7);  // 154 and the x, y of 155 stay
    EXPECT_EQ(+recs[5].x, 70.4f);
    TToolRecord back;
    ToolFromHeaderRecords(recs, back);
    EXPECT_EQ(back.Nam, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(+back.colour, 5);
    EXPECT_EQ(+back.pathKind, 70);
    EXPECT_EQ(PathKindIconName(back.pathKind), "Bohrung");
    EXPECT_EQ(+back.WSt, 6);
    EXPECT_EQ(+back.Spd, 18000);
    EXPECT_EQ(+back.Off, 2);
    EXPECT_EQ(+back.FrK, 0.5f);

    // Name records of 11 characters give the first 10 of each.
    auto named = [](u8 kind, const char* s) {
        TVectorRecord r{};
        r.kind = kind;
        u8 raw[12] = {11};
        std::memcpy(raw + 1, s, 11);
        std::memcpy(reinterpret_cast<u8*>(&r) + 1, raw, 12);
        return r;
    };
    TVectorRecord two[13] = {named(152, "ABCDEFGHIJK"), named(153, "KLMNOPQRSTU"), MakeRecord(157, 0, 0, 1)};
    ToolFromHeaderRecords(two, back);
    EXPECT_EQ(back.Nam, "ABCDEFGHIJKLMNOPQRST");
    for (float x : {300.0f, -5.0f}) {
        TToolRecord k = Fresh();
        DecodeToolHeaderRecord(MakeRecord(155, x, 0, 1), k);
        EXPECT_EQ(+k.pathKind, 0) << x;
    }
    EXPECT_EQ(PathKindIconName(81), "leer");
    EXPECT_EQ(PathOptionIconName(1), "SpanTiefen");
    EXPECT_EQ(ToolColorToRgb(15), 0xFFFFFFu);
    EXPECT_EQ(ToolColorToRgb(4), 128u);
}

TEST_F(ToolTableTest, ArrayHeadersListAtMost199Tools) {
    std::vector<TVectorRecord> recs;
    for (int h = 0; h < 250; ++h) {
        recs.push_back(MakeRecord(1, 0, 0));
        for (int k = 150; k <= 157; ++k) recs.push_back(MakeRecord(u8(k), 0, 0, k == 157 ? float(h + 1) : 0));
    }
    std::vector<TToolRecord> tools(200, Fresh());
    std::vector<i32> pos(200, -1);
    int count = 0;
    ReadArrayTools(recs.data(), int(recs.size()), tools.data(), pos.data(), count);
    EXPECT_EQ(count, 199);
    EXPECT_EQ(pos[0], 1);
    EXPECT_EQ(+tools[198].WSt, 199);
    EXPECT_EQ(+tools[199].WSt, 250);  // later headers only overwrite the last
}

// The same scan over a channel: positions count from where reading began,
// across the 5000-record blocks, under the prompt.
TEST_F(ToolTableTest, PathFileHeadersListAtMost199Tools) {
    std::vector<TVectorRecord> recs(3, MakeRecord(10, 0, 0));
    for (int h = 0; h < 250; ++h) {
        recs.insert(recs.end(), 30, MakeRecord(10, 1, 1));
        for (int k = 150; k <= 157; ++k) recs.push_back(MakeRecord(u8(k), 0, 0, k == 157 ? float(h + 1) : 0));
    }
    ASSERT_GT(recs.size(), std::size_t(kChannelBlock));
    WriteAll(RunPath("P.TMP"), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    i32 ch = 0;
    OpenChannel("P.TMP", 1, ch, 0);
    ASSERT_NE(ch, 0);
    SeekChannel(ch, 3);
    std::vector<TToolRecord> tools(200, Fresh());
    std::vector<i32> pos(200, -1);
    int count = 0;
    ReadPathFileTools(tools.data(), pos.data(), count, ch);
    CloseChannel(ch);
    EXPECT_EQ(count, 199);
    EXPECT_EQ(pos[0], 30);
    EXPECT_EQ(pos[198], 198 * 38 + 30);
    EXPECT_EQ(pos[199], 249 * 38 + 30);
    EXPECT_EQ(+tools[198].WSt, 199);
    EXPECT_EQ(+tools[199].WSt, 250);
    // The reading line was shown and cleared again: the strip stays in use.
    EXPECT_EQ(+StripInUse, 3);
}

TEST_F(ToolTableTest, HeaderInFileRoundTrip) {
    std::vector<TVectorRecord> recs(20);
    for (int i = 0; i < 8; ++i) recs[std::size_t(5 + i)] = MakeRecord(u8(150 + i), 0, 0, 0);
    recs[9] = MakeRecord(154, 1, 2, 3);
    WriteAll(RunPath("P.TMP"), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    TToolRecord tool = Fresh();
    tool.Nam = "Cutter";
    tool.WSt = 9;
    tool.FEt = 0.4f;
    UpdateToolHeaderInFile("P.TMP", 5, tool);
    TToolRecord back;
    ReadToolFromPathFile("P.TMP", back);
    EXPECT_EQ(back.Nam, "Cutter");
    EXPECT_EQ(+back.WSt, 9);
    EXPECT_EQ(+back.FEt, 0.4f);
    std::string file = ReadAll(RunPath("P.TMP"));
    EXPECT_EQ(file.substr(9 * 13, 13), std::string(reinterpret_cast<const char*>(&recs[9]), 13));
}

}  // namespace
}  // namespace quor::test
