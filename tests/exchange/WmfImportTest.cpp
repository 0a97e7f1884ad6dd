// The metafile reader against wmf2svg on the fixtures of wmf_fixtures.py
// (placeable headers of 1440, 2540, 1000 and 0 units per inch, types 1 and
// 2 with and without one, poly-polygons, text, pen, brush and mapping
// records between the outlines), the damaged records that end or skip, and
// the import into a layer file that already holds records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WmfSupport.h"
#include "exchange/WmfImportCommands.h"
#include "foundation/files/MessageTexts.h"
#include "support/Fixture.h"
#include "../toolpath/PathRecordFiles.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::WmfHeaderBytes;
using test::WmfRecordBytes;

class WmfImportTest : public test::RunDirTest {};

// Each fixture: the same contours in the same order as wmf2svg's, upright
// (our y against its downward y has a negative factor), matching after one
// fit of each axis within 0.01 mm, at 25.4 / units per inch mm a unit.
TEST_F(WmfImportTest, FixturesMatchWmf2Svg) {
    if (!test::Wmf2SvgInstalled()) GTEST_SKIP() << "wmf2svg not installed";
    const auto fixtures = test::WriteWmfFixtures(RunDir());
    ASSERT_EQ(fixtures.size(), 8u);
    for (const test::WmfFixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        TWmfRead r;
        WmfBytesToRecords(ReadAll(RunPath(f.name)), r);
        ASSERT_EQ(r.error, 0);
        EXPECT_EQ(r.skipped, 0);
        EXPECT_DOUBLE_EQ(r.scale, 25.4 / f.unitsPerInch);
        std::vector<int> sizes;
        for (const TVectorRecord& rec : r.records) {
            if (rec.kind == 11) sizes.push_back(0);
            ASSERT_FALSE(sizes.empty());
            ++sizes.back();
            EXPECT_EQ(f32(rec.value), 0.0f);
        }
        EXPECT_EQ(sizes, f.contours);
        ASSERT_FALSE(r.records.empty());
        EXPECT_NEAR(r.records[0].x, f.firstX * 25.4 / f.unitsPerInch, 1e-4);
        EXPECT_NEAR(r.records[0].y, (f.yMax - f.firstY) * 25.4 / f.unitsPerInch, 1e-4);

        std::string err;
        const auto oracle = test::WmfOracle(RunPath(f.name), err);
        ASSERT_EQ(oracle.size(), r.records.size()) << err;
        std::vector<double> u, v, x, y;
        for (std::size_t k = 0; k < oracle.size(); ++k) {
            EXPECT_EQ(oracle[k].start, +r.records[k].kind == 11) << k;
            u.push_back(oracle[k].x);
            v.push_back(oracle[k].y);
            x.push_back(r.records[k].x);
            y.push_back(r.records[k].y);
        }
        double ax = 0, bx = 0, ay = 0, by = 0;
        EXPECT_LT(test::WmfFitAxis(u, x, ax, bx), 0.01);
        EXPECT_LT(test::WmfFitAxis(v, y, ay, by), 0.01);
        EXPECT_GT(ax, 0.0);
        EXPECT_LT(ay, 0.0);  // upright: y turned round
    }
}

struct WmfFaultCase {
    const char* what;
    std::string bytes;
    u16 error;
    i32 skipped;
    std::vector<u8> kinds;  // the records that stay
};

std::string WmfLine() { return WmfRecordBytes(0x0325, {2, 0, 0, 600, 0}); }

// Damaged records end the reading (what was read stays) or are skipped;
// none reads past its record or stands still.
TEST_F(WmfImportTest, DamagedRecordsEndOrSkip) {
    const std::string head = WmfHeaderBytes(1, true);
    const std::string end = WmfRecordBytes(0, {});
    const std::vector<WmfFaultCase> cases = {
        {"size 0", head + WmfLine() + WmfRecordBytes(0x0201, {}, 0) + WmfLine() + end, kMsgWmfBadRecord, 0, {11, 10}},
        {"size 1", head + WmfLine() + WmfRecordBytes(0x0201, {}, 1) + end, kMsgWmfBadRecord, 0, {11, 10}},
        {"size 2", head + WmfRecordBytes(0x0201, {}, 2) + WmfLine() + end, kMsgWmfBadRecord, 0, {}},
        {"size 2^31", head + WmfLine() + WmfRecordBytes(0x0201, {0}, 0x80000000LL) + end, kMsgWmfBadRecord, 0, {11, 10}},
        {"past the end", head + WmfLine() + WmfRecordBytes(0x0325, {2, 0, 0, 600, 0}, 9), kMsgWmfBadRecord, 0,
         {11, 10}},
        {"cut in a head", head + WmfLine() + end.substr(0, 4), kMsgWmfBadRecord, 0, {11, 10}},
        {"no end record", head + WmfLine(), 0, 0, {11, 10}},
        {"65535 points", head + WmfRecordBytes(0x0325, {-1, 0, 0, 600, 0}) + WmfLine() + end, 0, 1, {11, 10}},
        {"count without points", head + WmfRecordBytes(0x0324, {3, 0, 0}) + WmfLine() + end, 0, 1, {11, 10}},
        {"empty poly body", head + WmfRecordBytes(0x0324, {}) + WmfLine() + end, 0, 1, {11, 10}},
        {"65535 polygons", head + WmfRecordBytes(0x0538, {-1, 1, 0, 0}) + WmfLine() + end, 0, 1, {11, 10}},
        {"counts past the points", head + WmfRecordBytes(0x0538, {2, 1, 9, 0, 0, 5, 5}) + WmfLine() + end, 0, 1,
         {11, 10}},
        {"empty contours", head + WmfRecordBytes(0x0538, {2, 0, 1, 7, 7}) + end, 0, 0, {11}},
        {"placeable header only", head.substr(0, 22), kMsgWmfNotMetafile, 0, {}},
        {"one byte", std::string(1, '\x01'), kMsgWmfNotMetafile, 0, {}},
        {"empty file", std::string(), kMsgWmfNotMetafile, 0, {}},
    };
    for (const WmfFaultCase& c : cases) {
        TWmfRead r;
        WmfBytesToRecords(c.bytes, r);
        EXPECT_EQ(r.error, c.error) << c.what;
        EXPECT_EQ(r.skipped, c.skipped) << c.what;
        std::vector<u8> kinds;
        for (const TVectorRecord& rec : r.records) kinds.push_back(rec.kind);
        EXPECT_EQ(kinds, c.kinds) << c.what;
    }
}

// An enhanced metafile is refused by its signature; a placeable header of 0
// units per inch is read at 600; without a placeable header y turns round
// at the largest y of the points.
TEST_F(WmfImportTest, SignatureUnitsAndTurn) {
    std::string emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    TWmfRead r;
    WmfBytesToRecords(emf, r);
    EXPECT_EQ(r.error, kMsgWmfNotMetafile);
    EXPECT_TRUE(r.records.empty());

    WmfBytesToRecords(WmfHeaderBytes(2, true, 1200, 0) + WmfRecordBytes(0x0325, {2, 600, 0, 0, 600}), r);
    EXPECT_EQ(r.error, 0);
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_FLOAT_EQ(f32(r.records[0].x), 25.4f);
    EXPECT_FLOAT_EQ(f32(r.records[0].y), 50.8f);  // (1200 - 0) units at 600 an inch
    EXPECT_FLOAT_EQ(f32(r.records[1].y), 25.4f);

    // A polygon ends on its first point.
    WmfBytesToRecords(WmfHeaderBytes(1, false) + WmfRecordBytes(0x0324, {3, 0, -300, 300, 300, 0, 900}), r);
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_FALSE(r.placeable);
    EXPECT_FLOAT_EQ(f32(r.records[0].y), 50.8f);
    EXPECT_FLOAT_EQ(f32(r.records[1].y), 25.4f);
    EXPECT_FLOAT_EQ(f32(r.records[2].y), 0.0f);
    EXPECT_EQ(r.records[3].kind, 10);
    EXPECT_FLOAT_EQ(f32(r.records[3].x), f32(r.records[0].x));
    EXPECT_FLOAT_EQ(f32(r.records[3].y), f32(r.records[0].y));
    // One already ending on its first point gets no second closing point;
    // MoveTo and LineTo (y before x) draw from the pen's place.
    WmfBytesToRecords(WmfHeaderBytes(1, true) + WmfRecordBytes(0x0324, {3, 0, 0, 600, 0, 0, 0}) +
                          WmfRecordBytes(0x0214, {0, 600}) + WmfRecordBytes(0x0213, {600, 600}) +
                          WmfRecordBytes(0x0213, {600, 0}) + WmfRecordBytes(0x0325, {2, 0, 0, 10, 10}) +
                          WmfRecordBytes(0x0213, {0, 0}),
                      r);
    std::vector<u8> kinds;
    for (const TVectorRecord& rec : r.records) kinds.push_back(rec.kind);
    EXPECT_EQ(kinds, (std::vector<u8>{11, 10, 10, 11, 10, 10, 11, 10, 11, 10}));
    ASSERT_EQ(r.records.size(), 10u);
    EXPECT_FLOAT_EQ(f32(r.records[3].x), f32(r.records[4].x));  // the move to the pen at (600, 0)
    // A polyline leaves the pen where the LineTos left it.
    EXPECT_FLOAT_EQ(f32(r.records[8].x), f32(r.records[5].x));
    EXPECT_FLOAT_EQ(f32(r.records[8].y), f32(r.records[5].y));
}

// Every cut of a placeable fixture reads a prefix of the whole file's
// records: nothing past the cut, no crash, a message where a record broke.
TEST_F(WmfImportTest, EveryCutReadsAPrefix) {
    const std::vector<std::string> pieces = {WmfHeaderBytes(1, true),
                                             WmfRecordBytes(0x0521, {4, 0x6554, 0x7473, 10, 20}),
                                             WmfRecordBytes(0x0324, {4, 0, 0, 900, 0, 900, 900, 0, 900}),
                                             WmfRecordBytes(0x0538, {2, 3, 2, 1, 1, 5, 1, 3, 4, 7, 7, 8, 8}),
                                             WmfRecordBytes(0, {})};
    std::string whole;
    std::vector<std::size_t> bounds;  // where a record begins
    for (const std::string& piece : pieces) {
        whole += piece;
        bounds.push_back(whole.size());
    }
    TWmfRead full;
    WmfBytesToRecords(whole, full);
    ASSERT_EQ(full.records.size(), 12u);  // each polygon closed on its first point
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        TWmfRead r;
        WmfBytesToRecords(whole.substr(0, cut), r);
        ASSERT_LE(r.records.size(), full.records.size()) << cut;
        for (std::size_t k = 0; k < r.records.size(); ++k) {
            ASSERT_EQ(+r.records[k].kind, +full.records[k].kind) << cut;
            ASSERT_EQ(f32(r.records[k].x), f32(full.records[k].x)) << cut;
            ASSERT_EQ(f32(r.records[k].y), f32(full.records[k].y)) << cut;
        }
        const bool atBound = std::find(bounds.begin(), bounds.end(), cut) != bounds.end();
        if (cut > bounds[0] && !atBound) {
            EXPECT_NE(r.error, 0) << cut;
        }
    }
}

// The import appends to the layer file and keeps its records; a damaged
// record shows its message after what was read is stored; a refused file
// leaves the layer as it was.
TEST_F(WmfImportTest, AppendsToTheLayerWithItsMessages) {
    const TVectorRecord kept = MakeRecord(11, 1, 2);
    test::WriteRecordFile("Layer3.TMP", {kept});
    WriteAll(RunPath("CUT.WMF"), WmfHeaderBytes(1, true) + WmfLine() + WmfRecordBytes(0x0201, {}, 0));
    WriteAll(RunPath("BAD.WMF"), WmfHeaderBytes(1, true) + WmfRecordBytes(0x0324, {9, 1, 1}) + WmfLine());
    std::string emf(88, '\0');
    emf[0] = 1;
    emf.replace(40, 4, " EMF");
    WriteAll(RunPath("PIC.EMF"), emf);
    test::BoxRecorder boxes;
    EXPECT_TRUE(ReadWmfFile(RunPath("CUT.WMF"), "Layer3.TMP"));
    auto recs = test::ReadRecordFile("Layer3.TMP");
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(f32(recs[0].x), f32(kept.x));
    EXPECT_EQ(+recs[1].kind, 11);
    EXPECT_EQ(+recs[2].kind, 10);
    EXPECT_TRUE(ReadWmfFile(RunPath("BAD.WMF"), "Layer3.TMP"));
    EXPECT_EQ(test::ReadRecordFile("Layer3.TMP").size(), 5u);
    EXPECT_FALSE(ReadWmfFile(RunPath("PIC.EMF"), "Layer3.TMP"));
    EXPECT_EQ(test::ReadRecordFile("Layer3.TMP").size(), 5u);
    const auto texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 3u);
    const u16 shown[3] = {kMsgWmfBadRecord, kMsgWmfSkipped, kMsgWmfNotMetafile};
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(texts[std::size_t(k)].find(MessageText(i16(shown[k]), -39)), std::string::npos) << texts[std::size_t(k)];
}

}  // namespace
}  // namespace quor
