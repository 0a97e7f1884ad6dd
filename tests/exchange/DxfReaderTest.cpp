// The DXF reader: the records of small files case by case, hostile files
// that must end with a flag and no hang, and the ezdxf fixtures compared
// with ezdxf's own geometry (shapely's Hausdorff distance per layer).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "DxfImportSupport.h"
#include "exchange/DxfExport.h"
#include "foundation/base/MathConstants.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::DxfEntities;
using test::DxfGroups;
using test::DxfRead;

// Feeds small DXF texts, damaged ones and whole drawings to ReadDxfFile and compares the records,
// text lines and flags that come back. Most cases build a text from group pairs and hand it to
// ReadText, which writes in.dxf, reads it and returns the contents of v.tmp, t.tmp and l.tmp. Each
// read writes to those same names, so anything needed later must be copied first. DxfShapes
// narrows a result to its geometry, while the fixture test passes v.tmp through FlattenedDump to a
// Python script. Globals such as DxfErrorLine and DxfFileUnits are checked right after the read
// they belong to.
class DxfReaderTest : public test::DxfImportTest {};

// The bytes of a hex text.
std::string DxfUnhex(const std::string& hex) {
    std::string s;
    // Two digits make one byte, so "4C41" gives "LA". A single digit left at the end is dropped,
    // and a pair that does not start with a hex digit makes stoi throw.
    for (std::size_t k = 0; k + 1 < hex.size(); k += 2) s += char(std::stoi(hex.substr(k, 2), nullptr, 16));
    return s;
}

// What the numbers mean depends on kind. For 11 x and y are the point moved to, for 10 and 12
// value is the z of the point reached. For 13 x is the radius, y the start angle and value the
// signed sweep in radians. Kind 20 holds the two half axes, and the 21 after it the start and
// sweep in x and y.
struct DxfWant {
    u8 kind;
    f64 x, y, value;
};

// The records of a read that hold geometry (no layer or line-type records).
std::vector<TVectorRecord> DxfShapes(const DxfRead& r) {
    // The order of the file is kept. With the extent and layer records gone, a test can take index
    // 0 as the first move of the first entity.
    std::vector<TVectorRecord> v;
    for (const TVectorRecord& x : r.records)
        if (x.kind == 10 || x.kind == 11 || x.kind == 12 || x.kind == 13 || x.kind == 20 || x.kind == 21)
            v.push_back(x);
    return v;
}

// A circle of radius 1 about the block's base point. An insert at (5, 5) with scale 2 therefore
// has its centre at (5, 5) and starts at (7, 5).
const std::vector<std::pair<int, std::string>> kDxfCircleBlock = {
    {0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "C"}, {10, "0"}, {20, "0"},
    {0, "CIRCLE"},  {8, "0"},      {10, "0"},    {20, "0"}, {40, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}};

// The blocks must bring their own SECTION and ENDSEC pairs, as kDxfCircleBlock does. The entities
// come bare, since DxfEntities wraps them and adds EOF.
std::string DxfWithBlocks(const std::vector<std::pair<int, std::string>>& blocks,
                          const std::vector<std::pair<int, std::string>>& entities) {
    return DxfGroups(blocks) + DxfEntities(entities);
}

TEST_F(DxfReaderTest, RecordsOfSmallFiles) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<DxfWant> want;
    };
    // A bulge is the tangent of a quarter of the sweep. For 8 that gives 4 * 82.87 = 331.5
    // degrees, and over a chord of 10 a radius of 10 / (2 * sin 165.75) = 20.31.
    const f64 bulgeSweep = 4 * std::atan(8.0);
    // Full circles start at angle 0 and sweep by minus one turn: centre (10, 20) with radius 5
    // gives a move to (15, 20). The arc from 350 to 10 degrees passes through 0, so its sweep is
    // 10 + 360 - 350 = 20. Unequal insert scales turn the arc record into the pair 20 and 21.
    // Scale -1 still expects the start at (6, 5) and radius 1. The extrusion takes centre 7 to -7,
    // so the radius of 3 puts the start at -4. An insert without position or scale groups lands at
    // the origin in its own size.
    const std::vector<Case> cases = {
        {"circle", DxfEntities({{0, "CIRCLE"}, {8, "A"}, {10, "10"}, {20, "20"}, {40, "5"}}),
         {{11, 15, 20, 0}, {13, 5, 0, -kTwoPi}}},
        {"arc 350 to 10 degrees",
         DxfEntities({{0, "ARC"}, {8, "A"}, {10, "0"}, {20, "0"}, {40, "2"}, {50, "350"}, {51, "10"}}),
         {{11, 2 * std::cos(350 * kDegToRad), 2 * std::sin(350 * kDegToRad), 0}, {13, 2, 350 * kDegToRad, 20 * kDegToRad}}},
        {"line with z", DxfEntities({{0, "LINE"}, {8, "A"}, {10, "1"}, {20, "2"}, {30, "3"}, {11, "4"}, {21, "5"}, {31, "6"}}),
         {{11, 1, 2, 0}, {12, 1, 2, 3}, {12, 4, 5, 6}}},
        {"point", DxfEntities({{0, "POINT"}, {8, "A"}, {10, "3"}, {20, "4"}, {30, "-1"}}), {{11, 3, 4, 0}, {10, 3, 4, -1}}},
        {"triangular solid drops the third corner",
         DxfEntities({{0, "SOLID"}, {8, "A"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {12, "5"}, {22, "8"},
                      {13, "5"}, {23, "8"}}),
         {{11, 0, 0, 0}, {10, 10, 0, 0}, {10, 5, 8, 0}, {10, 0, 0, 0}}},
        {"insert 2/2 of a circle is a circle",
         DxfWithBlocks(kDxfCircleBlock, {{0, "INSERT"}, {8, "A"}, {2, "C"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "2"}}),
         {{11, 7, 5, 0}, {13, 2, 0, -kTwoPi}}},
        {"insert 2/1 of a circle is an ellipse",
         DxfWithBlocks(kDxfCircleBlock, {{0, "INSERT"}, {8, "A"}, {2, "C"}, {10, "5"}, {20, "5"}, {41, "2"}, {42, "1"}}),
         {{11, 7, 5, 0}, {20, 2, 1, 0}, {21, 0, -kTwoPi, 0}}},
        {"mirrored insert keeps a positive radius",
         DxfWithBlocks(kDxfCircleBlock, {{0, "INSERT"}, {8, "A"}, {2, "C"}, {10, "5"}, {20, "5"}, {41, "-1"}, {42, "1"}}),
         {{11, 6, 5, 0}, {13, 1, 0, -kTwoPi}}},
        {"insert followed by ATTRIB and SEQEND is written once",
         DxfWithBlocks(kDxfCircleBlock, {{0, "INSERT"}, {8, "A"}, {2, "C"}, {66, "1"}, {0, "ATTRIB"}, {8, "A"},
                                         {0, "SEQEND"}}),
         {{11, 1, 0, 0}, {13, 1, 0, -kTwoPi}}},
        {"a block inserting a block writes nothing where it is defined",
         DxfGroups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "C"}, {0, "CIRCLE"}, {8, "0"}, {40, "1"},
                    {0, "ENDBLK"}, {0, "BLOCK"}, {2, "D"}, {0, "INSERT"}, {8, "0"}, {2, "C"}, {0, "ENDBLK"},
                    {0, "ENDSEC"}}) + DxfEntities({}),
         {}},
        {"extrusion 0 0 -1 mirrors the centre",
         DxfEntities({{0, "CIRCLE"}, {8, "A"}, {10, "7"}, {20, "50"}, {40, "3"}, {210, "0"}, {220, "0"}, {230, "-1"}}),
         {{11, -4, 50, 0}, {13, 3, 0, -kTwoPi}}},
        {"bulge 8 stays an arc of more than 324 degrees",
         DxfEntities({{0, "POLYLINE"}, {8, "A"}, {66, "1"}, {0, "VERTEX"}, {8, "A"}, {10, "0"}, {20, "0"}, {42, "8"},
                      {0, "VERTEX"}, {8, "A"}, {10, "10"}, {20, "0"}, {0, "SEQEND"}}),
         {{11, 0, 0, 0}, {13, 10 / (2 * std::sin(bulgeSweep / 2)), (kPi - bulgeSweep) / 2 + kPi, bulgeSweep}}},
    };
    for (const Case& c : cases) {
        const DxfRead r = ReadText(c.text);
        EXPECT_EQ(r.error, kDxfOk) << c.what;
        const auto got = DxfShapes(r);
        // The count is asserted first because the loop below indexes both lists with the same k.
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, c.want[k].kind) << c.what << " record " << k;
            EXPECT_NEAR(got[k].x, c.want[k].x, 1e-4) << c.what << " record " << k;
            // A start angle is compared modulo a full turn, so -10 degrees passes for 350. A
            // wanted angle of 0 goes to the plain comparison instead, where a start of one full
            // turn would fail.
            if (c.want[k].kind == 13 && std::fabs(c.want[k].y) > 0) {
                const f64 d = std::remainder(f64(got[k].y) - c.want[k].y, kTwoPi);
                EXPECT_NEAR(d, 0, 1e-4) << c.what << " record " << k;
            } else {
                EXPECT_NEAR(got[k].y, c.want[k].y, 1e-4) << c.what << " record " << k;
            }
            // The sweep is compared with its sign, so a circle run the other way round fails
            // although it looks the same.
            EXPECT_NEAR(got[k].value, c.want[k].value, 1e-4) << c.what << " record " << k;
        }
    }
}

TEST_F(DxfReaderTest, PolylinesLayersAndTexts) {
    // A closed polyline of three vertices: three segments, the bulge 1 a half circle.
    const DxfRead poly = ReadText(DxfEntities({{0, "POLYLINE"}, {8, "P"}, {70, "1"}, {0, "VERTEX"}, {8, "P"},
                                               {10, "0"}, {20, "0"}, {42, "1"}, {0, "VERTEX"}, {8, "P"}, {10, "10"},
                                               {20, "0"}, {0, "VERTEX"}, {8, "P"}, {10, "10"}, {20, "10"},
                                               {0, "SEQEND"}}));
    int moves = 0, halfCircles = 0;
    for (const TVectorRecord& r : poly.records) {
        moves += r.kind == 11;
        // The bulged side runs from (0, 0) to (10, 0). Bulge 1 means a sweep of 4 * atan(1) = pi,
        // so the chord is the diameter and the radius is 5. The sign of the sweep is left open
        // here.
        halfCircles += r.kind == 13 && std::fabs(r.x - 5) < 1e-5 && std::fabs(std::fabs(r.value) - kPi) < 1e-5;
    }
    EXPECT_EQ(moves, 3);
    EXPECT_EQ(halfCircles, 1);

    // A layer name of 22 characters: its first 21 in the 152/153 pair,
    // and a layer missing from the tables gets an index of its own.
    const DxfRead named = ReadText(DxfEntities({{0, "LINE"}, {8, "ABCDEFGHIJKLMNOPQRSTUV"}, {11, "1"},
                                                {0, "LINE"}, {8, "SECOND"}, {11, "2"}}));
    std::vector<f32> layers;
    std::vector<std::string> names;
    // A layer record of kind 128 is followed by the two records that hold its name. Stopping at k
    // + 2 keeps both of them inside the list.
    for (std::size_t k = 0; k + 2 < named.records.size(); ++k)
        if (named.records[k].kind == 128) {
            layers.push_back(f32{named.records[k].x});
            names.push_back(test::DxfLayerName(named.records[k + 1], named.records[k + 2]));
        }
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1], 1.0f);
    EXPECT_EQ(names[0], "ABCDEFGHIJKLMNOPQRSTU");
    EXPECT_EQ(names[1], "SECOND");
    EXPECT_TRUE(named.flags & kDxfUnknownLayer);

    // Code pages: ANSI converted to the store's page, DOS bytes kept, UTF-8 of
    // later releases decoded with its escapes.
    struct PageCase {
        const char* page;
        std::string version;
        std::string text, want;
    };
    // The hex literals are split before "e" because a hex escape takes in every hex digit that
    // follows, and e is one. In the first row the sharp s goes from DF to E1, in the dos850 row it
    // is E1 already. The last row names ANSI_1252 but has release AC1021, so C3 9F must be read as
    // one UTF-8 letter.
    const std::vector<PageCase> pages = {
        {"ANSI_1252", "AC1009", "Stra\xDF" "e \xC4\xE9", "Stra\xE1" "e \x8E\x82"},
        {"dos850", "AC1009", "Stra\xE1" "e \x8E", "Stra\xE1" "e \x8E"},
        {"dos437", "AC1009", "\x81\x84\x94", "\x81\x84\x94"},
        {"ANSI_1252", "AC1021", "Stra\xC3\x9F" "e \\U+00C4", "Stra\xE1" "e \x8E"},
    };
    // Has to exist before the loop, since the AC1021 row is a later release and brings up the
    // release warning.
    test::BoxRecorder boxes;
    for (const PageCase& p : pages) {
        const DxfRead t = ReadText(DxfGroups({{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, p.version},
                                              {9, "$DWGCODEPAGE"}, {3, p.page}, {0, "ENDSEC"}}) +
                                   DxfEntities({{0, "TEXT"}, {8, "T"}, {10, "1"}, {20, "2"}, {40, "3"}, {1, p.text}}));
        ASSERT_EQ(t.texts.size(), 1u) << p.page;
        EXPECT_EQ(t.texts[0].text.Str(), p.want) << p.page << " " << p.version;
        EXPECT_EQ(f32{t.texts[0].x}, 1.0f);
        // The entity carries no alignment groups, so this is the value the reader gives to a plain
        // TEXT.
        EXPECT_EQ(t.texts[0].alignment, 12 | 0x40);
    }
}

TEST_F(DxfReaderTest, LineEndingsAndDamagedGroupCodes) {
    const std::string crlf = DxfEntities({{0, "LINE"}, {8, "A"}, {10, "1"}, {20, "2"}, {11, "3"}, {21, "4"}});
    // Both variants come from the same text by leaving out one of the two line end characters, so
    // the group pairs stay identical.
    std::string lf, cr;
    for (char ch : crlf)
        if (ch != '\r') lf += ch;
    for (char ch : crlf)
        if (ch != '\n') cr += ch;
    const auto want = DxfShapes(ReadText(crlf));
    ASSERT_EQ(want.size(), 2u);
    for (const std::string* t : {&lf, &cr}) {
        const auto got = DxfShapes(ReadText(*t));
        ASSERT_EQ(got.size(), want.size());
        // Exact equality is right here: the digits are the same in all three files, so the parsed
        // numbers must be too.
        EXPECT_EQ(f32{got[1].x}, f32{want[1].x});
        EXPECT_EQ(f32{got[1].y}, f32{want[1].y});
    }
    const DxfRead bad = ReadText(DxfGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + "X1\r\nLINE\r\n");
    EXPECT_EQ(bad.error, kDxfBadGroupCode);
    EXPECT_EQ(DxfErrorLine, 5);
    TDxfInfoFlags f = 0;
    TDxfReadError e = kDxfOk;
    ReadDxfFile(RunPath("missing.dxf"), RunPath("v.tmp"), RunPath("t.tmp"), RunPath("l.tmp"), f, e);
    EXPECT_EQ(e, kDxfCannotRead);
}

TEST_F(DxfReaderTest, HostileFilesEndWithAFlag) {
    // Keeps the run short, as the chain below stands for 10^10 lines. SetUp and TearDown of the
    // fixture put the default limits back, so other tests do not see this value.
    DxfReadLimits.records = 200000;
    std::vector<std::pair<int, std::string>> chain = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B0"},
                                                      {0, "LINE"}, {8, "0"}, {11, "1"}, {0, "ENDBLK"}};
    // Each block holds ten inserts of the one below it, so the line count grows tenfold per level
    // while the text grows by ten inserts only.
    for (int level = 1; level <= 10; ++level) {
        chain.push_back({0, "BLOCK"});
        chain.push_back({2, "B" + std::to_string(level)});
        for (int k = 0; k < 10; ++k) {
            chain.push_back({0, "INSERT"});
            chain.push_back({8, "0"});
            chain.push_back({2, "B" + std::to_string(level - 1)});
            chain.push_back({10, std::to_string(k)});
        }
        chain.push_back({0, "ENDBLK"});
    }
    chain.push_back({0, "ENDSEC"});
    std::string manyLayers = DxfGroups({{0, "SECTION"}, {2, "TABLES"}});
    // The line sits on the last of the 300 names, so the reader has to know the whole table to
    // find its index.
    for (int k = 0; k < 300; ++k) manyLayers += DxfGroups({{0, "LAYER"}, {2, "L" + std::to_string(k)}});
    manyLayers += DxfGroups({{0, "ENDTAB"}, {0, "ENDSEC"}}) + DxfEntities({{0, "LINE"}, {8, "L299"}, {11, "1"}});
    struct Case {
        const char* what;
        std::string text;
        TDxfInfoFlags flag;
    };
    // A flag of 0 asks for no particular flag: the read only has to end without an error and with
    // usable numbers. The other rows must also report what was refused or capped, which counts as
    // information and leaves the error at kDxfOk.
    const std::vector<Case> cases = {
        {"a block inserting itself",
         DxfWithBlocks({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "S"}, {0, "LINE"}, {8, "0"}, {11, "1"},
                        {0, "INSERT"}, {8, "0"}, {2, "S"}, {10, "1"}, {0, "ENDBLK"}, {0, "ENDSEC"}},
                       {{0, "INSERT"}, {8, "0"}, {2, "S"}}),
         kDxfNestingRefused},
        {"ten levels of ten inserts", DxfGroups(chain) + DxfEntities({{0, "INSERT"}, {8, "0"}, {2, "B10"}}),
         kDxfRecordsCapped},
        {"a radius of 1e9", DxfEntities({{0, "CIRCLE"}, {8, "A"}, {40, "1e9"}}), kDxfValueRefused},
        {"1e999", DxfEntities({{0, "LINE"}, {8, "A"}, {10, "1e999"}, {11, "1"}}), kDxfValueRefused},
        {"nan scale", DxfWithBlocks(kDxfCircleBlock, {{0, "INSERT"}, {8, "A"}, {2, "C"}, {41, "nan"}}),
         kDxfValueRefused},
        {"a line of 10000 characters", DxfEntities({{0, "TEXT"}, {8, "A"}, {1, std::string(10000, 'x')}, {40, "2"}}), 0},
        {"no EOF", DxfGroups({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {8, "A"}, {11, "1"}}), 0},
        {"ENDBLK without BLOCK and VERTEX without POLYLINE",
         DxfEntities({{0, "ENDBLK"}, {0, "VERTEX"}, {10, "1"}, {0, "SEQEND"}, {0, "LINE"}, {8, "A"}, {11, "1"}}), 0},
        {"a huge vertex count", DxfEntities({{0, "POLYLINE"}, {73, "99999999"}, {71, "-5"}, {0, "SEQEND"}}), 0},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const DxfRead r = ReadText(c.text);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.what;
        EXPECT_EQ(r.error, kDxfOk) << c.what;
        if (c.flag) {
            EXPECT_TRUE(r.flags & c.flag) << c.what << " flags " << int(r.flags);
        }
        for (const TVectorRecord& x : r.records) {
            // Records of kind 152 and 153 carry the letters of a layer name in the bytes of their
            // number fields. Read as floats these can be anything, even NaN, so they are left out
            // of the test.
            if (x.kind != 152 && x.kind != 153) {
                ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.value)) << c.what;
            }
        }
        // The limit covers whole records of every kind, so layer records and moves count towards
        // it as well as lines.
        EXPECT_LE(i64(r.records.size()), DxfReadLimits.records) << c.what;
    }
    const DxfRead layers = ReadText(manyLayers);
    ASSERT_GE(layers.records.size(), 1u);
    EXPECT_EQ(layers.records[0].kind, 128);
    // L0 has index 0, so L299 has 299. It is the layer of the very first record although no other
    // layer of the table is drawn on.
    EXPECT_EQ(f32{layers.records[0].x}, 299.0f);
}

// A few kilobytes of nested inserts that stand for 10^9 lines are refused
// at once with the record bound's flag, before any expansion: the lines
// before the insert are read, the one after it left out. Three levels
// (1000 lines) fit and are expanded whole.
TEST_F(DxfReaderTest, NestedInsertBombIsRefusedBeforeExpanding) {
    // A LINE without z values becomes one move and one record of kind 10, so counting kind 10
    // counts the lines.
    auto lines = [](const DxfRead& r) {
        return std::count_if(r.records.begin(), r.records.end(), [](const TVectorRecord& x) { return x.kind == 10; });
    };
    const auto start = std::chrono::steady_clock::now();
    const DxfRead bomb = ReadText(test::DxfNestedInserts(9));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(bomb.error, kDxfOk);
    EXPECT_TRUE(bomb.flags & kDxfRecordsCapped) << int(bomb.flags);
    // The single line is the one in front of the insert. A count of 2 would mean that reading went
    // on after the refusal.
    EXPECT_EQ(lines(bomb), 1);
    EXPECT_EQ(DxfCutLine, -1);
    const DxfRead fits = ReadText(test::DxfNestedInserts(3));
    EXPECT_EQ(fits.flags & kDxfRecordsCapped, 0);
    // Three levels give 10 * 10 * 10 = 1000 lines from the one in B0, and the lines before and
    // after the insert make 1002.
    EXPECT_EQ(lines(fits), 1002);
}

// ezdxf writes the fixtures and reads them back: our flattened drawing lies
// within 0.002 mm of ezdxf's geometry on every layer; texts in place.
TEST_F(DxfReaderTest, FixturesAgreeWithEzdxf) {
    ASSERT_TRUE(WriteFixtures());

    // Files of later releases (LWPOLYLINE, ELLIPSE, SPLINE, MTEXT, blocks of
    // them) in mm and in inches: ours in mm against ezdxf's scaled.
    const std::vector<std::pair<const char*, const char*>> files = {
        {"geom", "1"},   {"ins22", "1"},  {"ins21", "1"},    {"insm11", "1"},
        {"ins21r", "1"}, {"ansi", "1"},   {"later_mm", "1"}, {"later_in", "25.4"}};
    for (const auto& [name, scale] : files) {
        const DxfRead r = ReadFile(std::string(name) + ".dxf");
        ASSERT_EQ(r.error, kDxfOk) << name;
        const std::string ours = "ours-" + std::string(name) + ".txt";
        // The dump is taken from v.tmp right away, because the next file of the loop is read into
        // the same name. Each drawing gets an output file of its own.
        WriteAll(RunPath(ours), FlattenedDump(RunPath("v.tmp")));
        const std::string said = test::DxfRunCommand(quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                                     "/tests/exchange/dxf_import_oracle.py' '" +
                                                     RunPath(std::string(name) + ".dxf") + "' '" +
                                                     RunPath(ours) + "' " + scale + " 2>&1");
        std::istringstream in(said);
        std::string word;
        int layers = 0;
        std::size_t text = 0;
        // The script answers in words: H with a layer and its distance, T with position, height,
        // angle, alignment and the text in hex. Its error output is mixed in by 2>&1, so any other
        // word fails the test with the whole answer shown.
        while (in >> word) {
            if (word == "H") {
                std::string layer;
                double d = 0;
                in >> layer >> d;
                ++layers;
                EXPECT_GE(d, 0.0) << name << " layer " << layer << "\n" << said;
                EXPECT_LE(d, 0.002) << name << " layer " << layer;
            } else if (word == "T") {
                double x, y, h, a;
                int align;
                std::string hex;
                in >> x >> y >> h >> a >> align >> hex;
                // Text lines are matched by order, not by content. The assertion guards the index,
                // and as the index is raised right after use, the failure messages count texts
                // from 1.
                ASSERT_LT(text, r.texts.size()) << name;
                const TTextLine& t = r.texts[text++];
                EXPECT_NEAR(t.x, x, 1e-4) << name << " text " << text;
                EXPECT_NEAR(t.y, y, 1e-4) << name << " text " << text;
                EXPECT_NEAR(t.height, h, 1e-4) << name << " text " << text;
                // Plain ASCII texts (ansi holds letters of its code page).
                if (std::string(name) != "ansi") { EXPECT_EQ(t.text.Str(), DxfUnhex(hex)) << name << " text " << text; }
                EXPECT_NEAR(t.angle, a, 1e-3) << name << " text " << text;
                EXPECT_EQ(int(t.alignment), align) << name << " text " << text;
            } else {
                ADD_FAILURE() << name << ": " << said;
                break;
            }
        }
        if (std::string(name) != "ansi") {
            EXPECT_GT(layers, 0) << name << said;
        }
        // Together with the assertion in the loop this makes the match complete: no T answer
        // without a text line, and no text line left over.
        EXPECT_EQ(text, r.texts.size()) << name;
    }
    // An R2000 file: the warning names the release a user knows, then read.
    test::BoxRecorder boxes;
    // The recorder is created after the loop, so it holds only the boxes of this one read and the
    // count of 1 is exact.
    const DxfRead later = ReadFile("r2000.dxf");
    EXPECT_EQ(later.error, kDxfOk);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // message begins with the release.
    EXPECT_EQ(boxes.Texts()[0].rfind("DXF release 2000\r\n", 0), 0u) << boxes.Texts()[0];
    EXPECT_EQ(DxfShapes(later).size(), 4u) << "the LINE and the LWPOLYLINE";
}

// $INSUNITS, or $MEASUREMENT 0 without it, scales everything to mm: points,
// radii, text heights, the extent records and the dash patterns.
TEST_F(DxfReaderTest, UnitsScaleTheDrawingToMillimetres) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> header;
        int units;
        f64 factor;
    };
    // A unit given in $INSUNITS wins: the mm row stays at factor 1 although $MEASUREMENT says 0.
    // With unit 0 and $MEASUREMENT 0 the drawing counts as inches, so both the unit 1 and the
    // factor 25.4 are expected. Code 9 is still reported as 9 but scales nothing.
    const std::vector<Case> cases = {
        {"no unit", {}, 0, 1},
        {"inch", {{9, "$INSUNITS"}, {70, "1"}}, 1, 25.4},
        {"foot", {{9, "$INSUNITS"}, {70, "2"}}, 2, 304.8},
        {"mm", {{9, "$INSUNITS"}, {70, "4"}, {9, "$MEASUREMENT"}, {70, "0"}}, 4, 1},
        {"cm", {{9, "$INSUNITS"}, {70, "5"}}, 5, 10},
        {"metre", {{9, "$INSUNITS"}, {70, "6"}}, 6, 1000},
        {"unitless, imperial measurement", {{9, "$INSUNITS"}, {70, "0"}, {9, "$MEASUREMENT"}, {70, "0"}}, 1, 25.4},
        {"unitless, metric measurement", {{9, "$MEASUREMENT"}, {70, "1"}}, 0, 1},
        {"a code without a factor here", {{9, "$INSUNITS"}, {70, "9"}}, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, std::string>> head = {{0, "SECTION"}, {2, "HEADER"},  {9, "$EXTMIN"}, {10, "0"},
                                                         {20, "0"},      {9, "$EXTMAX"}, {10, "4"},      {20, "3"}};
        // The unit goes in behind the extents, so the extents are met before the factor is known
        // and must come out scaled all the same.
        head.insert(head.end(), c.header.begin(), c.header.end());
        head.push_back({0, "ENDSEC"});
        const DxfRead r = ReadText(DxfGroups(head) + DxfEntities({{0, "LINE"}, {8, "0"}, {10, "1"}, {20, "2"},
                                                                  {11, "3"}, {21, "1"}, {0, "CIRCLE"}, {8, "0"},
                                                                  {10, "0"}, {20, "0"}, {40, "2"}, {0, "TEXT"},
                                                                  {8, "0"}, {10, "0"}, {20, "0"}, {40, "0.5"},
                                                                  {1, "T"}}));
        ASSERT_EQ(r.error, kDxfOk);
        EXPECT_EQ(DxfFileUnits, c.units);
        const f64 k = c.factor;
        ASSERT_GE(r.records.size(), 2u);
        EXPECT_EQ(r.records[1].kind, 5);
        // The upper corner of the extents: 4 inches become 101.6 mm. The tolerances grow with the
        // factor too, as the rounding of a float does.
        EXPECT_NEAR(r.records[1].x, 4 * k, 1e-3 * k);
        const std::vector<TVectorRecord> shapes = DxfShapes(r);
        // Two records for the line, a move and its end, then two for the circle, a move and the
        // arc whose x is the radius: 2 inches give 50.8.
        ASSERT_EQ(shapes.size(), 4u);
        EXPECT_NEAR(shapes[0].x, 1 * k, 1e-4 * k);
        EXPECT_NEAR(shapes[1].x, 3 * k, 1e-4 * k);
        EXPECT_NEAR(shapes[1].y, 1 * k, 1e-4 * k);
        EXPECT_EQ(shapes[3].kind, 13);
        EXPECT_NEAR(shapes[3].x, 2 * k, 1e-4 * k);
        ASSERT_EQ(r.texts.size(), 1u);
        EXPECT_NEAR(r.texts[0].height, 0.5 * k, 1e-4 * k);
    }
}

// Entities of later releases that give nothing to draw or hold values no
// drawing can use: skipped (or their control polygon), never a crash.
TEST_F(DxfReaderTest, DamagedEntitiesOfLaterReleases) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> groups;
        std::vector<u8> kinds;  // of the geometry records
        bool atLeast = false;   // kinds is a prefix
    };
    // The closed polyline has two sides: the bulge gives move and arc, the way back a move and a
    // straight line. A control polygon is one move and a line to each further point, so four
    // points give 11, 10, 10, 10. The single vertex draws nothing, whatever count group 90 claims.
    // For the flat ellipse the number of points is left open and only the first three kinds are
    // compared.
    const std::vector<Case> cases = {
        {"LWPOLYLINE of one vertex", {{0, "LWPOLYLINE"}, {90, "100000000"}, {10, "1"}, {20, "1"}}, {}},
        {"closed LWPOLYLINE with a bulge",
         {{0, "LWPOLYLINE"}, {70, "1"}, {10, "0"}, {20, "0"}, {42, "1"}, {10, "10"}, {20, "0"}},
         {11, 13, 11, 10}},
        {"SPLINE of degree 0: the control polygon",
         {{0, "SPLINE"}, {71, "0"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}},
         {11, 10}},
        {"SPLINE without knots: the control polygon",
         {{0, "SPLINE"}, {71, "3"}, {10, "0"}, {20, "0"}, {10, "5"}, {20, "5"}, {10, "9"}, {20, "0"}, {10, "12"},
          {20, "4"}},
         {11, 10, 10, 10}},
        {"SPLINE with a knot that is no number",
         {{0, "SPLINE"}, {71, "1"}, {40, "0"}, {40, "0"}, {40, "nan"}, {40, "1"}, {10, "0"}, {20, "0"}, {10, "1"},
          {20, "1"}},
         {}},
        {"SPLINE through fit points only", {{0, "SPLINE"}, {11, "0"}, {21, "0"}, {11, "1"}, {21, "2"}}, {11, 10}},
        {"ELLIPSE of ratio 0: along its axis",
         {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {11, "5"}, {21, "0"}, {40, "0"}},
         {11, 10, 10},
         true},
        {"ELLIPSE without an axis", {{0, "ELLIPSE"}, {10, "0"}, {20, "0"}, {40, "0.5"}}, {}},
        {"MTEXT of formatting only", {{0, "MTEXT"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "{\\L}"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DxfRead r = ReadText(DxfEntities(c.groups));
        EXPECT_EQ(r.error, kDxfOk);
        std::vector<u8> kinds;
        for (const TVectorRecord& x : DxfShapes(r)) kinds.push_back(x.kind);
        if (c.atLeast) {
            ASSERT_GE(kinds.size(), c.kinds.size());
            // The assertion before it makes sure that this only shortens the list. Growing it
            // would fill in kinds of 0.
            kinds.resize(c.kinds.size());
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_TRUE(r.texts.empty());
    }
}

// Our own DXF export read back: every line of the job, on its layer,
// within half a unit of the exported third decimal, in both entity modes.
TEST_F(DxfReaderTest, OwnExportReadsBack) {
    // Four segments on two layers. The 5.123456 has more digits than the export writes, so it
    // comes back as 5.123 and uses up most of the tolerance.
    const std::vector<TVectorRecord> job = {
        {128, 3, 0, 0}, {11, 0, 0, 0}, {10, 10, 0, 0}, {10, 10, 5.123456f, 0}, {128, 5, 0, 0},
        {11, 1, 1, 0},  {10, 2, 2, 0}, {10, -3.5f, 7.25f, 0}};
    using TDxfSegment = std::array<f64, 5>;  // layer, x1, y1, x2, y2
    // The job names its layer by the number in the 128 record. In the file read back that number
    // is the reader's own index, so byName takes the layer from the name instead, where "3"
    // becomes 3.
    auto segments = [](const std::vector<TVectorRecord>& recs, bool byName) {
        std::vector<TDxfSegment> v;
        f64 layer = 0, px = 0, py = 0;
        for (std::size_t k = 0; k < recs.size(); ++k) {
            const TVectorRecord r = recs[k];
            if (r.kind == 128 && !byName) layer = r.x;
            if (r.kind == 152 && byName && k + 1 < recs.size())
                layer = std::atof(test::DxfLayerName(r, recs[k + 1]).c_str());
            if (r.kind == 10) v.push_back({layer, px, py, r.x, r.y});
            // The pen position moves on only after the segment is stored, since the segment needs
            // the old point as its start.
            if (r.kind == 10 || r.kind == 11) px = r.x, py = r.y;
        }
        // The two modes need not write the segments in the order of the job, so both lists are
        // sorted before they are compared pair by pair.
        std::sort(v.begin(), v.end());
        return v;
    };
    const auto want = segments(job, false);
    for (int mode : {kDxfLinesArcs, kDxfPolylines}) {
        // The export reads its job from a file, so the records are written out byte for byte as
        // they lie in memory.
        WriteAll(RunPath("VekAR1.TMP"), std::string(reinterpret_cast<const char*>(job.data()),
                                                    job.size() * sizeof(TVectorRecord)));
        ASSERT_TRUE(WriteDxfFile("VekAR1.TMP", "OWN.DXF", 3, 1.0, mode)) << mode;
        const DxfRead r = ReadFile("OWN.DXF");
        ASSERT_EQ(r.error, kDxfOk) << mode;
        const auto got = segments(r.records, true);
        ASSERT_EQ(got.size(), want.size()) << mode;
        for (std::size_t k = 0; k < got.size(); ++k)
            for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(got[k][i], want[k][i], 0.0005 + 1e-6) << mode << " " << k;
    }
}

}  // namespace
}  // namespace quor
