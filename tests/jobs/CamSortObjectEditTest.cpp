// The record work of the per-object commands of the CAM-sort workspace:
// the order of the copies of a row or grid, the disk test in bytes, the
// shifted copy, the replacing part under a kept turn (its records inside
// the kept frame, by shapely), the objects rewritten in a new order (only a
// table that names every record), and a fuzz of the rewrite over mutated
// work files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CamSortFixture.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortObjectCommands.h"
#include "jobs/CamSortObjectEditCommands.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::CsRecs;

class CamSortObjectEdit : public test::RunDirTest {};

// Seven objects named "1" .. "7", each a square of its own size.
CsRecs CoeSevenObjects() {
    CsRecs all;
    for (int k = 1; k <= 7; ++k) {
        test::TCsBlock b;
        b.path = test::CsSquare(0, 0, f32(k));
        const CsRecs o = test::CsObject(std::to_string(k), 20.0f * f32(k), 0, {b});
        all.insert(all.end(), o.begin(), o.end());
    }
    return all;
}

std::vector<std::string> CoeNames(const std::string& file) {
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(file, table);
    std::vector<std::string> names;
    for (const TCamSortObject& e : table) names.push_back(e.name);
    return names;
}

TEST_F(CamSortObjectEdit, CopiesOfRowsAndGridsInTheirOrder) {
    using TOffsets = std::vector<std::pair<f64, f64>>;
    // A 3 x 2 grid of a 10 x 5 object with the proposed distances.
    EXPECT_EQ(ObjectCopyOffsets(true, 10, 5, 3, 2), (TOffsets{{10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}}));
    // A row of 4: three copies along the distance.
    EXPECT_EQ(ObjectCopyOffsets(false, 7, -2, 4, 1), (TOffsets{{7, -2}, {14, -4}, {21, -6}}));
    // A grid of one column runs up; one copy only: nothing to make.
    EXPECT_EQ(ObjectCopyOffsets(true, 10, 5, 1, 3), (TOffsets{{0, 5}, {0, 10}}));
    EXPECT_TRUE(ObjectCopyOffsets(false, 10, 5, 1, 1).empty());
    EXPECT_TRUE(ObjectCopyOffsets(true, 10, 5, 0, 3).empty());
}

TEST_F(CamSortObjectEdit, DiskTestCountsBytesOfEveryCopy) {
    const i64 records = 1000, copies = 10;
    const i64 need = (records + 7) * 13 * copies;
    EXPECT_FALSE(ObjectCopiesFit(records, copies, need + kObjectCopyReserve));
    EXPECT_TRUE(ObjectCopiesFit(records, copies, need + kObjectCopyReserve + 1));
    // A disk that holds the record count but not the bytes is refused.
    EXPECT_FALSE(ObjectCopiesFit(records, copies, records * copies + kObjectCopyReserve + 1));
    EXPECT_FALSE(ObjectCopiesFit(-1, copies, i64(1) << 40));
}

TEST_F(CamSortObjectEdit, ShiftedCopyMovesPointsExtentAndReference) {
    test::TCsBlock b;
    b.path = test::CsSquare(0, 0, 10);
    const CsRecs o = test::CsObject("A", 3, 4, {b});
    const CsRecs c = ShiftedObjectBlock(o, 10, -5);
    ASSERT_EQ(c.size(), o.size());
    for (std::size_t i = 0; i < o.size(); ++i) {
        const u8 k = o[i].kind;
        const bool moved = i == 0 || i == 1 || i == 6 ||
                           (i >= 7 && (k == 1 || k == 5 || k == 10 || k == 11 || k == 12 || k == 27));
        EXPECT_FLOAT_EQ(+c[i].x, moved ? o[i].x + 10 : o[i].x) << i;
        EXPECT_FLOAT_EQ(+c[i].y, moved ? o[i].y - 5 : o[i].y) << i;
        EXPECT_EQ(std::memcmp(&c[i].value, &o[i].value, 4), 0) << i;
    }
    EXPECT_EQ(CamSortObjectName(c.data()), "A");
}

TEST_F(CamSortObjectEdit, ReplacingPartTakesPlaceTurnAndFitsTheKeptFrame) {
    test::TCsBlock b;
    b.path = test::CsSquare(0, 0, 10);
    CsRecs old = test::CsObject("OLD", 0, 0, {b});
    old[2].value = 0.5f;                      // turned by 0.5 rad
    old[6] = MakeRecord(99, 40, 30, 0);        // its reference point
    TGatheredPart part;
    test::TCsBlock nb;
    nb.path = test::CsSquare(0, 0, 20);
    nb.path[2] = MakeRecord(10, 20, 8, 0.5f);  // a part 20 x 20 with a notch point
    part.records = test::CsPathBlock(nb, 0, 0);
    part.minimum = MakeRecord(97, 0, 0, 0);
    part.maximum = MakeRecord(96, 20, 20, 0.5f);
    const CsRecs header(old.begin(), old.begin() + 7);
    const CsRecs r = ReplacedObjectBlock(part, "NEW", header);
    ASSERT_EQ(r.size(), 7 + part.records.size());
    EXPECT_EQ(CamSortObjectName(r.data()), "NEW");
    EXPECT_FLOAT_EQ(+r[0].x, 40);
    EXPECT_FLOAT_EQ(+r[1].y, 50);
    EXPECT_EQ(+r[2].value, 0.5f);
    EXPECT_EQ(CamSortObjectCount(r[2]), i32(part.records.size()));
    EXPECT_EQ(std::memcmp(&r[6], &old[6], 13), 0);
    // Every point lies in the frame the kept angle makes (shapely, 1e-3).
    TCamSortObject e;
    e.corner1 = r[0];
    e.corner2 = r[1];
    e.third = r[2];
    const auto frame = CamSortFrame(e);
    std::ostringstream py;
    py << "from shapely.geometry import Polygon, Point\nf=Polygon([";
    for (int k = 0; k < 4; ++k) py << "(" << frame[k].x << "," << frame[k].y << "),";
    py << "]).buffer(1e-3)\nps=[";
    for (std::size_t i = 7; i < r.size(); ++i)
        if (r[i].kind == 10 || r[i].kind == 11) py << "(" << r[i].x << "," << r[i].y << "),";
    py << "]\nprint(int(all(f.covers(Point(p)) for p in ps)), len(ps))\n";
    const std::string script = RunPath("frame.py"), out = RunPath("frame.txt");
    std::ofstream(script) << py.str();
    ASSERT_EQ(std::system((quor::test::OraclePython() + " '" + script + "' > '" + out + "'").c_str()), 0);
    EXPECT_EQ(ReadAll(out), "1 5\n") << py.str();
    // The corner (0, 20) of the part: moved to (40, 50) and turned about
    // the centre (50, 40) by 0.5 rad.
    const f64 cx = 50, cy = 40, dx = -10, dy = 10, c = std::cos(0.5), s = std::sin(0.5);
    EXPECT_NEAR(+r[7 + 12 + 3].x, cx + dx * c - dy * s, 1e-4);
    EXPECT_NEAR(+r[7 + 12 + 3].y, cy + dx * s + dy * c, 1e-4);
}

TEST_F(CamSortObjectEdit, OrderChangesOnlyThroughACompleteTable) {
    const CsRecs seven = CoeSevenObjects();
    WriteAll(RunPath(kCamSortFile), test::CsBytes(seven));
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(kCamSortFile, table);
    ASSERT_EQ(table.size(), 7u);
    // The fifth to the first place.
    ASSERT_TRUE(MoveTableEntry(table, 4, 0));
    EXPECT_FALSE(MoveTableEntry(table, 0, 0));
    EXPECT_FALSE(MoveTableEntry(table, 6, 7));
    // Until the rewrite the file is as it was.
    EXPECT_EQ(ReadAll(RunPath(kCamSortFile)), test::CsBytes(seven));
    ASSERT_TRUE(RewriteInTableOrder(kCamSortFile, table));
    EXPECT_EQ(CoeNames(kCamSortFile), (std::vector<std::string>{"5", "1", "2", "3", "4", "6", "7"}));
    EXPECT_EQ(ReadAll(RunPath(kCamSortFile)).size(), test::CsBytes(seven).size());
    EXPECT_FALSE(Exists(RunPath("CAMSortDat.BAK")));
    // The starts follow the new order: each names its object's header.
    std::vector<TCamSortObject> again;
    ReadCamSortObjects(kCamSortFile, again);
    for (std::size_t k = 0; k < again.size(); ++k) EXPECT_EQ(table[k].start, again[k].start) << k;

    // A table read before a copy was appended does not know the copy: the
    // rewrite is refused and the copy stays.
    CsRecs withCopy = test::CsFromBytes(ReadAll(RunPath(kCamSortFile)));
    const CsRecs copy = ShiftedObjectBlock(CsRecs(withCopy.begin(), withCopy.begin() + again[0].count), 0, 50);
    withCopy.insert(withCopy.end(), copy.begin(), copy.end());
    WriteAll(RunPath(kCamSortFile), test::CsBytes(withCopy));
    std::vector<TCamSortObject> stale = again;
    ASSERT_TRUE(MoveTableEntry(stale, 6, 0));
    EXPECT_FALSE(RewriteInTableOrder(kCamSortFile, stale));
    EXPECT_EQ(ReadAll(RunPath(kCamSortFile)), test::CsBytes(withCopy));
    // A table naming one object twice, or a count past the file: refused.
    std::vector<TCamSortObject> twice = again;
    twice.push_back(again[0]);
    EXPECT_FALSE(RewriteInTableOrder(kCamSortFile, twice));
    std::vector<TCamSortObject> past;
    ReadCamSortObjects(kCamSortFile, past);
    past.back().count += 5;
    EXPECT_FALSE(RewriteInTableOrder(kCamSortFile, past));
    EXPECT_EQ(ReadAll(RunPath(kCamSortFile)), test::CsBytes(withCopy));
}

// Mutated work files: the table read from them either rewrites the file
// into a permutation of its own objects or leaves it unchanged.
TEST_F(CamSortObjectEdit, RewriteSurvivesMutatedFiles) {
    const std::string base = test::CsBytes(CoeSevenObjects());
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    std::mt19937 rng(156);
    for (int n = 0; n < cases; ++n) {
        std::string b = base;
        switch (n % 4) {
            case 0: b[rng() % b.size()] ^= char(1 << (rng() % 8)); break;
            case 1: b.resize(rng() % b.size()); break;
            case 2: {
                const i32 v = (rng() & 1) ? 0x7FFFFFF0 : -5;
                std::memcpy(&b[2 * 13 + 1], &v, 4);  // the first object's count
                break;
            }
            default: {
                const f32 v = std::nanf("");
                std::memcpy(&b[(rng() % (b.size() / 13)) * 13 + 1], &v, 4);
                break;
            }
        }
        WriteAll(RunPath(kCamSortFile), b);
        std::vector<TCamSortObject> table;
        ReadCamSortObjects(kCamSortFile, table);
        if (table.size() > 1) MoveTableEntry(table, int(rng() % table.size()), 0);
        const bool done = RewriteInTableOrder(kCamSortFile, table);
        const std::string after = ReadAll(RunPath(kCamSortFile));
        if (done) {
            EXPECT_EQ(after.size(), b.size() / 13 * 13) << n;
        } else {
            EXPECT_EQ(after, b) << n;
        }
    }
}

}  // namespace
}  // namespace quor
