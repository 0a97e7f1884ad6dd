// Part files: the loader's record rules, start positions and extents, the
// old layout with several tool segments under one header, the blocks
// rebuilt in memory, the header patching and the part form of the export,
// and the copy that must never leave a cut file behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "drawing/PartFiles.h"
#include "DrawingFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

TVectorRecord PartRec(u8 kind, f32 x = 0, f32 y = 0, f32 v = 0) { return MakeRecord(kind, x, y, v); }
// A tool-name record holding raw name bytes.
TVectorRecord Name(u8 kind, const std::string& bytes) {
    TVectorRecord r{};
    r.kind = kind;
    u8* p = reinterpret_cast<u8*>(&r) + 1;
    p[0] = u8(bytes.size());
    std::memcpy(p + 1, bytes.data(), bytes.size());
    return r;
}

std::vector<u8> KindsOf(const Records& rs) {
    std::vector<u8> k;
    for (const TVectorRecord& r : rs) k.push_back(r.kind);
    return k;
}

class PartFilesTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {});
        CurrentLayer = 0;
        SetArcMode(0);
    }
    static void SetArcMode(u8 mode) {
        u8 record[107] = {};
        ReadParamRecord(3, record, 107);
        record[106] = mode;
        WriteParamRecord(3, record, 107);
    }
};

// A whole path block as the export writes it: header, tools, path, end.
Records ToolBlock(const Records& path, f32 plungeFeed = 2.0f) {
    Records b = {IntRecord(1, 0, 0, 0), PartRec(5),      PartRec(6),   PartRec(7),   PartRec(150),
                 PartRec(151),          Name(152, "T1"), PartRec(153), PartRec(154), PartRec(155, 1, 1, plungeFeed),
                 PartRec(156, 0, 1),    PartRec(157)};
    b = b + path;
    b.push_back(PartRec(9));
    return b;
}

TEST_F(PartFilesTest, LoaderRecordRules) {
    const f32 quarter = f32(std::numbers::pi / 2);
    struct Case {
        const char* what;
        u8 arcMode;
        Records file;
        std::vector<u8> kinds;  // of layer 0
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"two end records in a row load as one",
         0,
         {PartRec(11), PartRec(10, 1), PartRec(9), PartRec(9), PartRec(11, 2), PartRec(9)},
         {11, 10, 9, 11, 9},
         {}},
        {"a Bezier control point becomes a line-to", 0, {PartRec(11), PartRec(14, 2, 3)}, {11, 10}, {}},
        {"an arc before any move-to is a point", 0, {PartRec(13, 1, 0, quarter), PartRec(11)}, {27, 11}, {}},
        {"arc mode 1 keeps every arc as a point", 1, {PartRec(11, 1, 0), PartRec(13, 1, 0, quarter)}, {11, 27}, {}},
        {"points, extents and unknown kinds are not stored",
         0,
         {PartRec(27), PartRec(0), PartRec(200), PartRec(11), PartRec(1), PartRec(5)},
         {11, 1, 5},
         {}},
        {"a zero plunge feed becomes 0.5",
         0,
         {PartRec(155, 1, 1, 0), PartRec(155, 1, 1, 3)},
         {155, 155},
         {Msg(kMsgPlungeFeedCorrected)}},
    };
    for (const Case& c : cases) {
        SetUp();
        SetArcMode(c.arcMode);
        WriteRecords("CASE.TM1", c.file);
        BoxRecorder boxes;
        const TPartLoad load = LoadPartFile("CASE.TM1", kPartInsert);
        EXPECT_TRUE(load.loaded) << c.what;
        EXPECT_EQ(KindsOf(ReadRecords("Layer0.TMP")), c.kinds) << c.what;
        EXPECT_EQ(boxes.Texts(), c.boxes) << c.what;
        if (!c.boxes.empty()) {
            EXPECT_EQ(f32(ReadRecords("Layer0.TMP")[0].value), 0.5f) << c.what;
        }
    }
}

TEST_F(PartFilesTest, ArcsExpandFromTheLastStoredPoint) {
    const f32 quarter = f32(std::numbers::pi / 2);
    // Counter-clockwise from (1, 0) around the origin: ends at (0, 1); after
    // a depth vertex every arc point is a depth vertex at its depth.
    for (const bool deep : {false, true}) {
        SetUp();
        Records file = {PartRec(11, 1, 0)};
        if (deep) file.push_back(PartRec(12, 1, 0, -2));
        file.push_back(PartRec(13, 1, 0, quarter));
        WriteRecords("ARC.TM1", file);
        LoadPartFile("ARC.TM1", kPartInsert);
        const Records layer = ReadRecords("Layer0.TMP");
        const std::size_t first = deep ? 2 : 1;
        ASSERT_GT(layer.size(), first + 2) << deep;
        for (std::size_t i = first; i < layer.size(); ++i) {
            EXPECT_EQ(layer[i].kind, deep ? 12 : 10) << deep;
            EXPECT_NEAR(std::hypot(layer[i].x, layer[i].y), 1.0, 1e-3) << deep;
            if (deep) {
                EXPECT_EQ(f32(layer[i].value), -2.0f);
            }
        }
        EXPECT_NEAR(f64(layer.back().x), 0.0, 1e-4);
        EXPECT_NEAR(f64(layer.back().y), 1.0, 1e-4);
    }
}

TEST_F(PartFilesTest, ToolNameIsCutAtItsFirstZero) {
    WriteRecords("NAME.TM1", {Name(152, std::string("AB\0CD", 5)), Name(153, "EFG")});
    LoadPartFile("NAME.TM1", kPartInsert);
    const Records layer = ReadRecords("Layer0.TMP");
    ASSERT_EQ(layer.size(), 2u);
    EXPECT_EQ(RecordNamePiece(layer[0]), "AB");
    EXPECT_EQ(RecordNamePiece(layer[1]), "EFG");
}

TEST_F(PartFilesTest, LayerMarkersPickAndExtendLayers) {
    ASSERT_LT(LayerCount, 49);
    WriteRecords("MARK.TM1", {PartRec(128, 60), PartRec(11, 0, 0), PartRec(10, 1, 1), PartRec(128, 2),
                              PartRec(11, 5, 5), PartRec(10, 6, 6), PartRec(128, -3), PartRec(11)});
    BoxRecorder boxes;
    LoadPartFile("MARK.TM1", kPartInsert);
    EXPECT_EQ(LayerCount, 49);
    EXPECT_EQ(KindsOf(ReadRecords("Layer49.TMP")), (std::vector<u8>{11, 10, 11}));
    EXPECT_EQ(KindsOf(ReadRecords("Layer2.TMP")), (std::vector<u8>{11, 10}));
    EXPECT_TRUE(ReadRecords("Layer0.TMP").empty());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Msg(1513) + "\r\n" + Msg(1514)}));
    EXPECT_EQ(LayerRecordCounts[2], 2);
}

TEST_F(PartFilesTest, StartPositionsAndTheFileLevelHeader) {
    // A file-level header before the first block is skipped (four records);
    // the plunge correction then names it.
    const Records block = ToolBlock({PartRec(11, 3, 4), PartRec(10, 5, 6)}, 0.0f);
    WriteRecords("HEAD.TM1", Records{PartRec(1, -5, -5), PartRec(5, 50, 50), PartRec(6), PartRec(7)} + block);
    BoxRecorder boxes;
    const TPartLoad load = LoadPartFile("HEAD.TM1", kPartInsert);
    EXPECT_TRUE(load.toolHeader);
    EXPECT_TRUE(load.drawingSeen);
    EXPECT_EQ(KindsOf(ReadRecords("Layer0.TMP")), KindsOf(block));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Msg(kMsgHeaderSkipped) + "\r\n" + Msg(kMsgPlungeFeedCorrected)}));

    // A plain part's extent records are skipped and give the layout limits,
    // unless a kind 6 follows them (a block header).
    struct Case {
        const char* what;
        Records file;
        std::size_t stored;
    };
    const Case cases[] = {
        {"extent skipped", {PartRec(1, 0, 0), PartRec(5, 10, 10), PartRec(11, 1, 1), PartRec(10, 2, 2)}, 2},
        {"block header kept", {PartRec(1, 0, 0), PartRec(5, 10, 10), PartRec(6), PartRec(11, 1, 1)}, 4},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteRecords("PLAIN.TM1", c.file);
        LoadPartFile("PLAIN.TM1", kPartInsert);
        EXPECT_EQ(ReadRecords("Layer0.TMP").size(), c.stored) << c.what;
    }
}

TEST_F(PartFilesTest, OpeningSetsTheLayoutLimitsFromWhatWasRead) {
    // Far from the origin: the extent is the part's own (its move-to
    // included), not one clamped to a start box.
    WriteRecords("FAR.TM1", {PartRec(11, 20000, 15000), PartRec(10, 20010, 15020)});
    LayoutLimits.min = {1, 0, 0};
    LayoutLimits.max = {5, 100, 100};
    LoadPartFile("FAR.TM1", kPartOpen);
    EXPECT_EQ(f32(LayoutLimits.min.x), 20000.0f);
    EXPECT_EQ(f32(LayoutLimits.min.y), 15000.0f);
    EXPECT_EQ(f32(LayoutLimits.max.x), 20010.0f);
    EXPECT_EQ(f32(LayoutLimits.max.y), 15020.0f);

    // Without a point the limits stay as they were.
    WriteRecords("NONE.TM1", {PartRec(151, 3, 3), PartRec(9)});
    LayoutLimits.min = {1, -1, -2};
    LayoutLimits.max = {5, 30, 40};
    LoadPartFile("NONE.TM1", kPartOpen);
    EXPECT_EQ(f32(LayoutLimits.min.x), -1.0f);
    EXPECT_EQ(f32(LayoutLimits.max.y), 40.0f);
    EXPECT_EQ(KindsOf(ReadRecords("Layer0.TMP")), (std::vector<u8>{151, 9}));
}

TEST_F(PartFilesTest, ContourFilesLoadWidened) {
    std::string bytes;
    for (const TQ2RRecord r : {TQ2RRecord{1, 0, 0}, TQ2RRecord{5, 100, 50}, TQ2RRecord{11, 10, 10}, TQ2RRecord{10, 20, 20}})
        bytes.append(reinterpret_cast<const char*>(&r), 9);
    WriteAll(RunPath("SHAPE.Q2R"), bytes);
    LoadPartFile("SHAPE.Q2R", kPartOpen);
    EXPECT_EQ(Pack(ReadRecords("Layer0.TMP")), Pack({PartRec(11, 10, 10), PartRec(10, 20, 20)}));
    EXPECT_EQ(f32(LayoutLimits.max.x), 100.0f);
    EXPECT_EQ(f32(LayoutLimits.max.y), 50.0f);
}

TEST_F(PartFilesTest, OldLayoutLoadsAsOneBlockPerToolSegment) {
    // One header, three tool segments.
    WriteRecords("OLD.TM1", {IntRecord(1, 0, 0, 0), PartRec(5, 9, 9), PartRec(6, 1), PartRec(7, 1), PartRec(150, 1),
                             PartRec(151), Name(152, "A"), PartRec(11, 0, 0), PartRec(10, 1, 1), PartRec(150, 2),
                             PartRec(151), PartRec(11, 2, 2), PartRec(10, 3, 3), PartRec(150, 3), PartRec(11, 4, 4),
                             PartRec(10, 5, 5), PartRec(9)});
    EXPECT_EQ(ConvertOldPartFile("OLD.TM1"), kOldLayoutResult);
    LoadPartFile("OLD.TM1", kPartInsert);
    const Records layer = ReadRecords("Layer0.TMP");
    EXPECT_EQ(KindsOf(layer), (std::vector<u8>{1,   5,   6,  7,  150, 151, 152, 11, 10, 9,   1,  5,  6, 7,
                                               150, 151, 11, 10, 9,   1,   5,   6,  7,  150, 11, 10, 9}));
    std::vector<i32> counts;
    for (const TVectorRecord& r : layer)
        if (r.kind == 1) counts.push_back(RecordInt(r));
    EXPECT_EQ(counts, (std::vector<i32>{10, 9, 8}));
    EXPECT_EQ(f32(layer[11].x), 9.0f) << "the header copy";

    // A file in blocks already is read as it is.
    WriteRecords("NEW.TM1", ToolBlock({PartRec(11), PartRec(10, 1)}));
    EXPECT_EQ(ConvertOldPartFile("NEW.TM1"), "NEW.TM1");
}

TEST_F(PartFilesTest, NormalisePathBlocksRebuildsSegments) {
    const Records in = {PartRec(11, 7, 7),     PartRec(150), PartRec(151),     PartRec(11, 0, 0),
                        PartRec(10, 2, 3),     PartRec(160), PartRec(20),      PartRec(150),
                        PartRec(12, 5, 5, -1), PartRec(9),   PartRec(10, 8, 8)};
    TRecordBuffer b{};
    AllocRecordBufferN(b, i32(in.size()));
    std::memcpy(b.records, in.data(), in.size() * sizeof(TVectorRecord));
    b.count = i32(in.size());
    CamError = 0;
    NormalisePathBlocks(b);
    const Records out(b.records, b.records + b.count);
    TVectorRecord seven = PartRec(7, 1, 0);
    const f32 one = 1.0f;
    std::memcpy(&seven.value, &one, 4);
    const Records want = {IntRecord(1, 0, 0, 10), PartRec(5, 2, 3, 0), PartRec(6, 1, 0, 0), seven,        PartRec(150),
                          PartRec(151),           PartRec(11, 0, 0),   PartRec(10, 2, 3),   PartRec(160), PartRec(9),
                          IntRecord(1, 5, 5, 7),  PartRec(5, 5, 5, 5), PartRec(6, 1, 5, 0), seven,        PartRec(150),
                          PartRec(12, 5, 5, -1),  PartRec(9)};
    EXPECT_EQ(Pack(out), Pack(want));
    EXPECT_EQ(CamError, 0);

    // Blocks with their own headers stay as they are.
    const Records blocks = ToolBlock({PartRec(11), PartRec(10, 1)});
    AllocRecordBufferN(b, i32(blocks.size()));
    std::memcpy(b.records, blocks.data(), blocks.size() * sizeof(TVectorRecord));
    b.count = i32(blocks.size());
    NormalisePathBlocks(b);
    EXPECT_EQ(Pack(Records(b.records, b.records + b.count)), Pack(blocks));
    FreeRecordBuffer(b);
}

TEST_F(PartFilesTest, PatchPartHeadersWritesLimitsAndCounts) {
    LayoutLimits.min = {1, -10, -20};
    LayoutLimits.max = {5, 100, 50};
    for (const bool clear : {false, true}) {
        const Records block = {IntRecord(1, 9, 9, 99), PartRec(5, 9, 9),      PartRec(6),  PartRec(7),     PartRec(150),
                               PartRec(151, 3, 7, 1),  PartRec(155, 1, 2, 3), PartRec(11), PartRec(10, 1), PartRec(9)};
        WriteRecords("PATCH.TM1", block + block);
        ASSERT_TRUE(PatchPartHeaders("PATCH.TM1", clear));
        const Records out = ReadRecords("PATCH.TM1");
        ASSERT_EQ(out.size(), 20u);
        for (const std::size_t at : {std::size_t(0), std::size_t(10)}) {
            EXPECT_EQ(f32(out[at].x), -10.0f);
            EXPECT_EQ(f32(out[at].y), -20.0f);
            EXPECT_EQ(RecordInt(out[at]), 10) << clear;
            EXPECT_EQ(f32(out[at + 1].x), 100.0f);
            EXPECT_EQ(f32(out[at + 1].y), 50.0f);
            EXPECT_EQ(Pack({out[at + 5]}), Pack({PartRec(151, 3, 0, 1)}));
            EXPECT_EQ(Pack({out[at + 6]}), Pack({PartRec(155, 0, 0, clear ? 0.0f : 3.0f)}));
        }
    }
    // A block whose end lies in a later block of the walk.
    Records longBlock = {IntRecord(1, 9, 9, 0), PartRec(5), PartRec(6), PartRec(7), PartRec(11)};
    for (int i = 0; i < 5998; ++i) longBlock.push_back(PartRec(10, f32(i)));
    longBlock.push_back(PartRec(9));
    WriteRecords("LONG.TM1", longBlock);
    ASSERT_TRUE(PatchPartHeaders("LONG.TM1", false));
    const Records out = ReadRecords("LONG.TM1");
    ASSERT_EQ(out.size(), longBlock.size());
    EXPECT_EQ(RecordInt(out[0]), 6004);
    EXPECT_EQ(f32(out[0].x), -10.0f);
}

TEST_F(PartFilesTest, PartFormWithAndWithoutSafeMoves) {
    const Records head = {
        PartRec(1),        PartRec(5), PartRec(6), PartRec(7), PartRec(150), PartRec(151, 4, 5), PartRec(155, 1, 1, 1),
        PartRec(156, 0, 2)};
    const Records path = {
        PartRec(11, 0, 0),        PartRec(10, 1, 0), PartRec(11, 5, 5), PartRec(10, 6, 5),  PartRec(27, 8, 8),
        PartRec(12, 9, 9, -1.5f), PartRec(128, 1),   PartRec(158),      PartRec(156, 0, 7), PartRec(9)};
    const Records tail = {PartRec(12, 9, 9, -1.5f), PartRec(9)};
    const Records headOut = {
        PartRec(1),        PartRec(5), PartRec(6), PartRec(7), PartRec(150), PartRec(151, 4, 0), PartRec(155, 1, 1, 1),
        PartRec(156, 0, 2)};
    // Option A with B = 2: moves at z0 = -1.5 - 2, a lift before every move
    // but the first, a plunge to the block's depth before cutting.
    const f32 z0 = -3.5f;
    const Records withA =
        headOut + Records{PartRec(13, 0, 0, z0), PartRec(12, 0, 0, 2), PartRec(12, 1, 0, 2), PartRec(13, 1, 0, z0),
                          PartRec(13, 5, 5, z0), PartRec(12, 5, 5, 2), PartRec(12, 6, 5, 2), PartRec(13, 8, 8, z0)} +
        tail;
    const Records withoutA =
        headOut + Records{PartRec(11, 0, 0),    PartRec(12, 0, 0, 2), PartRec(12, 1, 0, 2), PartRec(11, 5, 5),
                          PartRec(12, 5, 5, 2), PartRec(12, 6, 5, 2), PartRec(11, 8, 8, 0)} +
        tail;
    struct Case {
        bool a;
        const Records& want;
    };
    for (const Case& c : {Case{true, withA}, Case{false, withoutA}}) {
        WriteRecords("FORM.TMP", head + path);
        EXPECT_EQ(RewriteInPartForm("FORM.TMP", c.a, 2.0f), TPartForm::Converted);
        EXPECT_EQ(Pack(ReadRecords("FORM.TMP")), Pack(c.want)) << c.a;
        EXPECT_FALSE(Exists(RunPath("FORM.TMP.part")));
    }

    // Headers without points stay; a drawing without paths is left for the
    // marker question.
    const Records pathsOnly = head + Records{PartRec(11), PartRec(10, 1), PartRec(9)};
    WriteRecords("FORM.TMP", pathsOnly);
    EXPECT_EQ(RewriteInPartForm("FORM.TMP", true, 0), TPartForm::PathsOnly);
    EXPECT_EQ(Pack(ReadRecords("FORM.TMP")), Pack(pathsOnly));
    WriteRecords("FORM.TMP", {PartRec(128, 1), PartRec(11), PartRec(10, 1), PartRec(128, 2), PartRec(11, 3)});
    EXPECT_EQ(RewriteInPartForm("FORM.TMP", true, 0), TPartForm::NoPaths);
    EXPECT_TRUE(RemoveLayerMarkers("FORM.TMP"));
    EXPECT_EQ(KindsOf(ReadRecords("FORM.TMP")), (std::vector<u8>{11, 10, 11}));
}

TEST_F(PartFilesTest, CopyNeverLeavesACutDestination) {
    Records part;
    for (int i = 0; i < 12000; ++i) part.push_back(PartRec(i == 0 ? 11 : 10, f32(i), 1));
    WriteRecords("SRC.TMP", part);
    const std::string old = "the part saved before";

    struct Case {
        const char* what;
        i64 freeBytes;     // faked, -1 real
        int failWrite;     // k-th write of the new copy fails, 0 none
        bool copied;
        std::vector<std::string> boxes;
    };
    const std::string tooSmall = Msg(kMsgNeedsSpace) + " " + std::to_string(12000 * 13 / 1024) + " kByte\r\n" +
                                 Msg(kMsgSpaceMissing);
    const Case cases[] = {
        {"too little free space", 1000, 0, false, {tooSmall}},
        {"second block write fails", -1, 2, false, {Msg(kMsgWriteError)}},
        {"complete copy", -1, 0, true, {}},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("PART.TM1"), old);
        faults::ClearFaults();
        faults::SetFakeDiskFree(c.freeBytes);
        if (c.failWrite) faults::FailOperation("PART.TM1.part", c.failWrite, ENOSPC, faults::Op::Write);
        BoxRecorder boxes;
        EXPECT_EQ(CopyWithSpaceCheck("SRC.TMP", "PART.TM1"), c.copied) << c.what;
        const std::string want = c.copied ? Pack(part) : old;
        EXPECT_EQ(ReadAll(RunPath("PART.TM1")), want) << c.what;
        EXPECT_FALSE(Exists(RunPath("PART.TM1.part"))) << c.what;
        EXPECT_EQ(boxes.Texts(), c.boxes) << c.what;
    }
    faults::ClearFaults();
}

// Records with a coordinate that is no number, infinite or beyond
// 1,000,000 mm, and tool headers naming a station outside the tool table,
// are dropped; the part then opens as not whole, with a box naming what
// was lost (opened from the menu it stays untitled). A file cut inside a
// record is told the same way.
TEST_F(PartFilesTest, BrokenRecordsAreDroppedAndTold) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    struct Case {
        const char* what;
        Records file;
        std::vector<u8> kinds;
    };
    const Case cases[] = {
        {"a point that is no number", {PartRec(11, 0, 0), PartRec(10, nan, 1), PartRec(10, 2, 2)}, {11, 10}},
        {"an infinite arc radius", {PartRec(11, 0, 0), PartRec(13, inf, 0, 1), PartRec(10, 2, 2)}, {11, 10}},
        {"a far point", {PartRec(11, 0, 0), PartRec(10, 1, -3.158e38f), PartRec(12, 1, 1, 2e6f)}, {11}},
        {"a tool number of 3e9", {PartRec(157, 1000, 0, 3e9f), PartRec(11, 0, 0)}, {11}},
    };
    for (const Case& c : cases) {
        SetUp();
        WriteRecords("BAD.TM1", c.file);
        BoxRecorder boxes;
        const TPartLoad load = LoadPartFile("BAD.TM1", kPartOpen);
        EXPECT_TRUE(load.damaged) << c.what;
        EXPECT_EQ(KindsOf(ReadRecords("Layer0.TMP")), c.kinds) << c.what;
        ASSERT_EQ(boxes.Texts().size(), 1u) << c.what;
        EXPECT_NE(boxes.Texts()[0].find(Msg(kMsgLostDrawingRecords)), std::string::npos) << c.what;
        EXPECT_TRUE(std::isfinite(f32(LayoutLimits.max.y))) << c.what;
        EXPECT_LT(std::fabs(f32(LayoutLimits.min.y)), 1e6f) << c.what;
    }
    SetUp();
    std::string cut = Pack({PartRec(11, 0, 0), PartRec(10, 1, 1)});
    cut.resize(cut.size() - 3);
    WriteAll(RunPath("CUT.TM1"), cut);
    BoxRecorder boxes;
    EXPECT_TRUE(LoadPartFile("CUT.TM1", kPartOpen).damaged);
    EXPECT_EQ(boxes.Texts().size(), 1u);
    // A far point in a contour file, too.
    std::string q2r;
    for (const TQ2RRecord r : {TQ2RRecord{11, 10, 10}, TQ2RRecord{10, 20, -3.158e38f}, TQ2RRecord{10, 30, 30}})
        q2r.append(reinterpret_cast<const char*>(&r), 9);
    WriteAll(RunPath("FAR.Q2R"), q2r);
    EXPECT_TRUE(LoadPartFile("FAR.Q2R", kPartOpen).damaged);
    EXPECT_EQ(Pack(ReadRecords("Layer0.TMP")), Pack({PartRec(11, 10, 10), PartRec(10, 30, 30)}));
}

}  // namespace
}  // namespace quor::test
