// Objects of the CAM-sort work file: the frame test against shapely's
// covers, the object under a point, a part read for gathering (its file
// untouched, the marks cleared in the copy, bad parts left out), the
// placement's move and turn against a numpy rotation, removal, and a fuzz
// of the readers over mutated files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "CamSortFixture.h"
#include "exchange/ExportAidsServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortObjectCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::CsRecs;

// Checks the object functions on small record lists that are built in memory, written to the run
// directory and read back from there. Where a turn or a frame has to be proved, a test writes a
// Python script, CsoRun runs it, and the printed numbers are read in the order the script wrote
// them. The other tests compare with coordinates worked out by hand. The volume test also changes
// program-wide settings, so it puts them back before its first assertion can leave the test.
class CamSortObjects : public test::RunDirTest {};

// Fills in just the two extent corners and the turn, in radians, and lets CamSortFrame work out
// the turned corners from them.
std::array<TVectorRecord, 5> CsoFrameOf(f32 x0, f32 y0, f32 x1, f32 y1, f32 angle) {
    TCamSortObject e;
    e.corner1 = MakeRecord(97, x0, y0);
    e.corner2 = MakeRecord(96, x1, y1);
    e.third = MakeRecord(98, 0, 0, angle);
    return CamSortFrame(e);
}

// Runs a script and returns what it printed. The directory must end in a separator, since the file
// names are appended directly. A failing script is reported but does not stop the caller, which
// then reads whatever output there is.
std::string CsoRun(const std::string& dir, const std::string& script) {
    const std::string py = dir + "oracle.py", out = dir + "oracle.txt";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(py) << script;
    EXPECT_EQ(std::system((quor::test::OraclePython() + " '" + py + "' > '" + out + "'").c_str()), 0) << script;
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(CamSortObjects, PointInFrameAgreesWithShapely) {
    struct TCase {
        const char* what;
        f32 x, y, angle;
        bool inside;
    };
    // Frame (10, 20)-(30, 40); turned ones about its centre (20, 30).
    const TCase cases[] = {
        {"inside", 15, 25, 0, true},         {"outside right", 31, 25, 0, false},
        {"outside below", 15, 19, 0, false}, {"on the left edge", 10, 30, 0, true},
        {"on the right edge", 30, 27, 0, true},
        // On a corner's y: decided 0.0001 lower, so the bottom edge is out
        // and the top edge in (shapely covers both; the ray rule differs).
        {"top edge, corner y", 20, 40, 0, true},  {"bottom edge, corner y", 20, 20, 0, false},
        {"turned 45 inside", 20, 43, 0.785398f, true}, {"turned 45 outside", 12, 22, 0.785398f, false},
        {"turned 30 inside", 29, 33, 0.523599f, true}, {"turned 30 outside", 32, 30, 0.523599f, false},
    };
    std::string py = "from shapely.geometry import Point, Polygon\n";
    for (const TCase& c : cases) {
        // At 45 degrees the corners lie 14.14 from the centre (20, 30) along the axes. So (20,
        // 43), 13 above it, is inside, while (12, 22), off by 8 in both directions, has 8 + 8 = 16
        // > 14.14 and is outside.
        const auto f = CsoFrameOf(10, 20, 30, 40, c.angle);
        EXPECT_EQ(PointInFrame(c.x, c.y, f), c.inside) << c.what;
        py += "print(int(Polygon([";
        // Four corners are enough, as shapely closes the ring itself.
        for (int k = 0; k < 4; ++k) py += "(" + std::to_string(f[k].x) + "," + std::to_string(f[k].y) + "),";
        py += "]).covers(Point(" + std::to_string(c.x) + "," + std::to_string(c.y) + "))))\n";
    }
    const std::string got = CsoRun(RunDir(), py);
    std::istringstream in(got);
    for (const TCase& c : cases) {
        // If the script printed too few lines, the read at the end of input leaves -1, which
        // matches neither answer.
        int covers = -1;
        in >> covers;
        // The skip comes after the read, so that the answers stay in step with the cases.
        if (std::string(c.what).find("corner y") != std::string::npos) continue;
        EXPECT_EQ(covers, int(c.inside)) << c.what;
    }
}

// A square path of side 20 shifted by (5, 5), so its extent runs from 5 to 25 both ways; the mark
// to be cleared is the argument.
CsRecs CsoPart(f32 seq) {
    test::TCsBlock b;
    b.tool = "Mill 6";
    b.frs = 3;
    b.snr = 5;
    b.sequence = seq;
    b.path = test::CsSquare(0, 0, 20);
    return test::CsPathBlock(b, 5, 5);
}

TEST_F(CamSortObjects, GatheredPartLeavesTheFileAndClearsMarksInTheCopy) {
    const std::string bytes = test::CsBytes(CsoPart(7));
    WriteAll(RunPath("PART.TM1"), bytes);
    TGatheredPart part;
    ASSERT_TRUE(ReadGatheredPart("PART.TM1", part));
    EXPECT_EQ(ReadAll(RunPath("PART.TM1")), bytes);
    for (const TVectorRecord& r : part.records)
        if (r.kind == 154) {
            EXPECT_TRUE(r.x == 0 && r.y == 0 && r.value == 0);
        }
    EXPECT_FLOAT_EQ(part.minimum.x, 5);
    EXPECT_FLOAT_EQ(part.maximum.y, 25);
    EXPECT_FLOAT_EQ(part.minimum.value, 0);  // the z range holds 0
    EXPECT_FLOAT_EQ(part.maximum.value, 0.5f);

    // Bad parts: none gathered, no crash.
    CsRecs nan = CsoPart(1);
    // One coordinate that is not a number is enough to have the whole part refused.
    nan[14].x = std::nanf("");
    WriteAll(RunPath("NAN.TM1"), test::CsBytes(nan));
    EXPECT_FALSE(ReadGatheredPart("NAN.TM1", part));
    EXPECT_FALSE(ReadGatheredPart("MISSING.TM1", part));
    WriteAll(RunPath("EMPTY.TM1"), "");
    EXPECT_FALSE(ReadGatheredPart("EMPTY.TM1", part));
}

TEST_F(CamSortObjects, PlacementTurnsAboutTheExtentCentreAndMovesTheReference) {
    CsRecs block = test::CsObject("P", 0, 0, [] {
        test::TCsBlock b;
        b.path = test::CsSquare(0, 0, 10);
        return std::vector<test::TCsBlock>{b};
    }());
    // The reference sits at the extent's minimum corner, so placing it at (50, 60) shifts the
    // block by just that much.
    block[6] = MakeRecord(99, 0, 0, 0);
    const TVectorRecord ref = ObjectReferencePoint(TReferenceMode::ReferenceRecord, block[0], block[1], block[6], 0, 0);
    const double angle = 3 * 10 * 0.017453292519943295769;  // F3 three times at step 10
    // The block itself stays unplaced, as the input for the numpy rotation below.
    CsRecs placed = block;
    ApplyObjectPlacement(placed, ref, 50, 60, angle);
    EXPECT_NEAR(placed[2].value, 0.5236, 1e-4);
    EXPECT_FLOAT_EQ(placed[6].x, 50);
    EXPECT_FLOAT_EQ(placed[6].y, 60);
    // The stored extent is moved but not turned: 0 to 10 becomes 50 to 60 in x and 60 to 70 in y.
    // The turn is kept apart, in the third record.
    EXPECT_FLOAT_EQ(placed[0].x, 50);
    EXPECT_FLOAT_EQ(placed[1].y, 70);
    // The centre (55, 65) is that of the moved extent, so the script shifts each point first and
    // then turns it.
    std::string py = "import numpy as np\na=" + std::to_string(angle) +
                     "\nR=np.array([[np.cos(a),-np.sin(a)],[np.sin(a),np.cos(a)]])\nc=np.array([55.0,65.0])\n";
    for (std::size_t i = 7; i < block.size(); ++i)
        if (block[i].kind == 10 || block[i].kind == 11)
            py += "p=R@(np.array([" + std::to_string(block[i].x + 50) + "," + std::to_string(block[i].y + 60) +
                  "])-c)+c\nprint('%.5f %.5f'%(p[0],p[1]))\n";
    std::istringstream in(CsoRun(RunDir(), py));
    for (std::size_t i = 7; i < block.size(); ++i) {
        // The same filter as in the script's loop; a different one would pair points with the
        // wrong lines.
        if (block[i].kind != 10 && block[i].kind != 11) continue;
        double x = 0, y = 0;
        in >> x >> y;
        EXPECT_NEAR(placed[i].x, x, 1e-4) << i;
        EXPECT_NEAR(placed[i].y, y, 1e-4) << i;
    }
    // Reference modes: the point placement moves to the click.
    const TVectorRecord c = ObjectReferencePoint(TReferenceMode::ExtentCentre, block[0], block[1], block[6], 0, 0);
    EXPECT_FLOAT_EQ(c.x, 5);
    EXPECT_EQ(c.kind, 99);
    EXPECT_FLOAT_EQ(ObjectReferencePoint(TReferenceMode::ExtentMinimum, block[0], block[1], block[6], 0, 0).y, 0);
    EXPECT_FLOAT_EQ(ObjectReferencePoint(TReferenceMode::Cursor, block[0], block[1], block[6], 7, 8).x, 7);
}

TEST_F(CamSortObjects, HeadersAppendFindAndRemove) {
    WriteAll(RunPath(kCamSortFile), "");
    const CsRecs part = CsoPart(0);
    TVectorRecord r2{};
    // The two extents are 40 apart, x 5 to 25 and 45 to 65. Each header is followed by its records
    // before the next header is appended.
    for (int k = 0; k < 2; ++k) {
        const i32 after = AppendObjectHeader(kCamSortFile, "PART", MakeRecord(0, 5 + 40.0f * k, 5),
                                             MakeRecord(0, 25 + 40.0f * k, 25), r2, i32(part.size()),
                                             MakeRecord(0, 0, 0));
        ASSERT_GT(after, 0);
        CsRecs all;
        ASSERT_TRUE(ReadCamSortRecords(kCamSortFile, all));
        all.insert(all.end(), part.begin(), part.end());
        ASSERT_TRUE(WriteCamSortRecords(kCamSortFile, all));
    }
    TCamSortObject found;
    // x = 50 falls in the second extent, x = 35 in the gap between both.
    ASSERT_TRUE(FindObjectAtPoint(kCamSortFile, 50, 10, found));
    EXPECT_EQ(found.start, 7 + i32(part.size()));
    EXPECT_EQ(found.name, "PART");
    EXPECT_FALSE(FindObjectAtPoint(kCamSortFile, 35, 10, found));
    ASSERT_TRUE(RemoveObjectRecords(0, 7 + i32(part.size())));
    // With the first object gone the second begins at record 0, but keeps its place on the plate.
    ASSERT_TRUE(FindObjectAtPoint(kCamSortFile, 50, 10, found));
    EXPECT_EQ(found.start, 0);
    EXPECT_FALSE(FindObjectAtPoint(kCamSortFile, 10, 10, found));
}

// The milled volume of a job (the volume view's relief): one straight
// slot of a 6 mm flat tool 2 deep is 2 deep within 3 mm of its centre line
// (one height step) and untouched beyond 3 mm plus one grid step.
TEST_F(CamSortObjects, VolumeReliefOfAStraightSlot) {
    const TExtent2D keptLimits = LayoutLimits;
    TToolRecord keptTool{};
    GetTool(keptTool, CurrentLayer);
    TToolRecord none{};
    PutTool(none, CurrentLayer);
    const auto keptView = ReliefViewServices.viewTransform;
    ReliefViewServices.viewTransform = [](TReliefViewTransform& t) {
        t.left = 0;
        t.top = 0;
        t.right = 240;
        t.bottom = 160;
    };
    // The limits leave room around the slot, which spans x -3 to 43 and y -3 to 3, so untouched
    // cells are checked too.
    LayoutLimits.min = TQ2RRecord{0, -10, -10};
    LayoutLimits.max = TQ2RRecord{0, 50, 10};
    // An earlier working relief of 12 cells. Were it left in place, the count of more than 100 cut
    // cells could not be reached.
    const test::ReliefSpec mine{.rows = 3, .columns = 4, .zmin = 1, .zmax = 12, .name = "MINE"};
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(mine, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const CsRecs job = {MakeRecord(150, 3, 3, 0),     MakeRecord(151, 0, 0, 0),  MakeRecord(155, 0, 0, 1),
                        MakeRecord(156, 2, 2, 5),     MakeRecord(157, 20000, 0, 1), MakeRecord(11, 0, 0, 0),
                        MakeRecord(10, 40, 0, 0),     MakeRecord(9, 0, 0, 0)};
    WriteAll(RunPath("SLOT.TMP"), test::CsBytes(job));
    CamError = 0;
    const bool built = ExportAidsServices.volumeRelief(RunPath("SLOT.TMP"), 0, 2);
    // The settings go back before the result is asserted, since a failed ASSERT returns at once
    // and would leave them changed for later tests.
    LayoutLimits = keptLimits;
    ReliefViewServices.viewTransform = keptView;
    CamError = 0;
    PutTool(keptTool, CurrentLayer);
    ASSERT_TRUE(built);
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    const std::vector<i16> v = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    ASSERT_EQ(v.size(), std::size_t(h.rows) * h.columns);
    int cut = 0, bad = 0;
    const f64 step = h.dx, dz = h.dz;
    for (int r = 0; r < h.rows; ++r)
        for (int c = 0; c < h.columns; ++c) {
            const f64 x = h.x0 + c * step, y = h.y0 + r * h.dy;
            const f64 z = h.z0 + dz * v[std::size_t(r) * h.columns + std::size_t(c)];
            // Clamping x gives the nearest point of the centre line. For (20, 2) that is (20, 0),
            // distance 2, inside the slot; for (44, 0) it is (40, 0), distance 4, outside.
            const f64 px = std::clamp(x, 0.0, 40.0), d = std::hypot(x - px, y);
            // Cells within one grid step of the slot's edge, and those inside it near its ends,
            // are not judged.
            if (d < 3 - step && x > step && x < 40 - step) {
                ++cut;
                // The count rises for a cell out of tolerance, and the first four are printed.
                if (std::fabs(z + 2) > dz * 1.0001 && ++bad < 5) ADD_FAILURE() << x << " " << y << " z " << z;
            } else if (d > 3 + step && std::fabs(z) > dz * 1.0001 && ++bad < 5) {
                ADD_FAILURE() << "touched " << x << " " << y << " z " << z;
            }
        }
    // Guards against a pass in which no cell was compared.
    EXPECT_GT(cut, 100);
    EXPECT_EQ(bad, 0);
}

// Mutated work files and part files: no crash, no read past the data.
TEST_F(CamSortObjects, ReadersSurviveMutatedFiles) {
    CsRecs seed = test::CsObject("A", 0, 0, {test::TCsBlock{}});
    const CsRecs second = test::CsObject("B", 30, 0, {test::TCsBlock{}});
    seed.insert(seed.end(), second.begin(), second.end());
    const std::string base = test::CsBytes(seed);
    // The environment variable sets the number of cases; text that is not a number gives 0 and
    // runs none.
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 300;
    // A fixed seed makes a failing case repeatable.
    std::mt19937 rng(155);
    for (int n = 0; n < cases; ++n) {
        std::string b = base;
        switch (n % 4) {
            case 0: b[rng() % b.size()] ^= char(1 << (rng() % 8)); break;
            // The cut often falls inside a 13-byte record.
            case 1: b.resize(rng() % b.size()); break;
            case 2: {  // a huge or negative count
                // The large value is 15 below the i32 maximum, so adding a record position to it
                // can overflow.
                const i32 v = (rng() & 1) ? 0x7FFFFFF0 : -5;
                // Byte 27 is in the third record, just after its kind byte.
                std::memcpy(&b[2 * 13 + 1], &v, 4);
                break;
            }
            default: {  // a non-finite coordinate
                const f32 v = (rng() & 1) ? std::nanf("") : INFINITY;
                const std::size_t rec = rng() % (b.size() / 13);
                const std::size_t field = rng() % 3;
                // Copied bytewise because the fields of 13-byte records are not aligned.
                std::memcpy(&b[rec * 13 + 1 + 4 * field], &v, 4);
                break;
            }
        }
        WriteAll(RunPath(kCamSortFile), b);
        WriteAll(RunPath("F.TM1"), b);
        TCamSortObject found;
        // Drawn in separate statements, since the order in which call arguments are evaluated is
        // not fixed.
        const f32 x = f32(rng() % 60);
        const f32 y = f32(rng() % 40);
        // Either answer will do here; what counts is that the readers return.
        FindObjectAtPoint(kCamSortFile, x, y, found);
        TGatheredPart part;
        ReadGatheredPart("F.TM1", part);
    }
}

}  // namespace
}  // namespace quor
