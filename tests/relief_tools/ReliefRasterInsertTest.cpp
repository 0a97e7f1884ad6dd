// Relief forms placed from files: the raster of a placement against the
// numpy model cell for cell (angles 0, 30 degrees and 2 pi, two scales, P
// inside, over an edge and outside, two placements in one layer, the cell
// left of the form's origin, the centred placement), the flat floor that no
// combine mode writes, mirroring against numpy flips, the work copy of a
// packed form named in lower case, and damaged or degenerate forms: a
// named message and nothing placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "relief_tools/ReliefRasterInsert.h"
#include "relief_tools/ReliefRasterInsertPanel.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// Kept in f64 so that the division or doubling in a test is done in double precision and rounded
// once, on the cast to f32.
constexpr f64 kRiPi = 3.14159265358979323846;

// The working relief: 40 rows of 48 points, 0.5 mm apart from (0.25, -0.5).
test::ReliefSpec RiWorkSpec() {
    test::ReliefSpec s;
    s.rows = 40;
    s.columns = 48;
    s.dx = s.dy = 0.5f;
    s.dz = 0.01f;
    s.x0 = 0.25f;
    s.y0 = -0.5f;
    return s;
}

// The form: 7 rows of 9 points, 0.7 x 0.6 mm, 0.02 mm a unit, heights from
// 50 up with one unset point.
test::ReliefSpec RiFormSpec() {
    // The upper bound adds the largest value of each term: 50 + 222 + 184 + 11 = 467. The terms do
    // not peak in the same cell, so the highest height is really 456, in row 6, column 8. A test
    // that needs an exact range has to work it out from the heights.
    test::ReliefSpec s;
    s.rows = 7;
    s.columns = 9;
    s.dx = 0.7f;
    s.dy = 0.6f;
    s.dz = 0.02f;
    s.zmin = 50;
    s.zmax = 50 + 37 * 6 + 23 * 8 + 11;
    return s;
}
std::vector<i16> RiFormHeights() {
    // A step along a row (23) differs from a step between rows (37), so a flip or a swap of the
    // axes changes the values. The remainder term makes the surface uneven: row 2, column 3 gives
    // 50 + 74 + 69 + 6 = 199.
    std::vector<i16> h;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 9; ++c) h.push_back(i16(50 + 37 * r + 23 * c + (r * c) % 12));
    // One hole inside the form, at row 3, column 6, lets the comparison with the model cover unset
    // source points too.
    h[std::size_t(3 * 9 + 6)] = kReliefUnset;
    return h;
}

struct RiPlacement {
    f32 px, py, pz, sx, sy, sz, angle;
    // Comes last with a default, so that a case listing seven numbers is placed by its corner.
    // When true, px and py name the centre instead.
    bool centred = false;
};

std::string RiPlacementText(const std::vector<RiPlacement>& list) {
    std::string s;
    for (const RiPlacement& p : list) {
        char b[200];
        // Nine significant digits carry an f32 through text without loss, so the model works on
        // the same numbers as the kernel. Each placement ends in ';', the last one included.
        std::snprintf(b, sizeof b, "%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%d;", p.px, p.py, p.pz, p.sx, p.sy, p.sz,
                      p.angle, p.centred ? 1 : 0);
        s += b;
    }
    return s;
}

std::string RiLayerSpecText(const test::ReliefSpec& s) {
    char b[200];
    std::snprintf(b, sizeof b, "%d %d %.9g %.9g %.9g %.9g %.9g", s.rows, s.columns, s.dx, s.dy, s.dz, s.x0, s.y0);
    return b;
}

// Holds the two sides of the comparison. Model and Kernel take the same form file and placement
// list and both return the layer as a flat row-by-row vector, so a test can compare them by index.
// SetUp writes the working relief and the form anew for each test, so a test may overwrite either.
class ReliefRasterInsert : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(RiWorkSpec(), std::vector<i16>(40 * 48, 0)));
        WriteAll(RunPath("FORM.TMR"), test::ReliefFileBytes(RiFormSpec(), RiFormHeights()));
    }
    // The model's layer for the placements of the form.
    std::vector<i16> Model(const std::string& form, const std::vector<RiPlacement>& list) {
        const std::string out = RunPath("model.raw");
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The quotes keep the spaces of the layer text and the ';' of the list
        // within one argument.
        EXPECT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/raster_insert.py",
                                          "place '" + RiLayerSpecText(RiWorkSpec()) + "' '" + RunPath(form) + "' '" +
                                              RiPlacementText(list) + "' '" + out + "'"));
        return test::FromRawI16(ReadAll(out));
    }
    // The kernel's layer for the same placements.
    std::vector<i16> Kernel(const std::string& form, std::vector<RiPlacement>& list) {
        // One extent serves the whole list because all placements use the same form.
        TExtent3D extent{};
        ReliefFileExtentAtOrigin(form, extent);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        // All placements go into the same layer, so their order matters where they overlap.
        for (RiPlacement& p : list) {
            TVectorRecord P{0, p.px, p.py, p.pz}, S{0, p.sx, p.sy, p.sz};
            if (p.centred) {
                RasterReliefFileCentred(layer, row, P, p.angle, S, form, extent, 0);
                // The centred call moves P from the centre to the corner. Writing it back into the
                // caller's list lets a test check that corner, but it also means the list no
                // longer holds the point that was asked for.
                p.px = P.x;
                p.py = P.y;
            } else {
                RasterReliefFile(layer, row, P, p.angle, S, form, extent, 1);
            }
        }
        // The values are copied out before the layer is freed.
        std::vector<i16> v = test::LayerValues(layer);
        FreeLayer(layer);
        return v;
    }
};

i32 RiSetCount(const std::vector<i16>& v) {
    i32 n = 0;
    for (i16 x : v) n += x != kReliefUnset;
    return n;
}

TEST_F(ReliefRasterInsert, PlacementsEqualTheNumpyModelCellForCell) {
    // As an f32, 2 pi misses the full turn by about 1.7e-7, so this angle is close to 0 without
    // being equal to it.
    const f32 a30 = f32(kRiPi / 6), a2pi = f32(2 * kRiPi);
    const struct {
        const char* name;
        std::vector<RiPlacement> list;
        i32 minSet;  // cells the placement must write at least
    } cases[] = {
        {"inside", {{5.2f, 4.9f, 0, 1, 1, 1, 0}}, 40},
        {"inside 30", {{10, 6, 0.5f, 1, 1, 1, a30}}, 40},
        {"inside 2 pi", {{10, 6, 0.5f, 1, 1, 1, a2pi}}, 40},
        {"scaled, left of origin", {{3.2f, 2.1f, -0.3f, 0.5f, 2, 3, 0}}, 20},
        {"scaled 30", {{12.1f, 3.3f, 0.2f, 0.5f, 2, 3, a30}}, 20},
        {"over the left and bottom edge", {{-1.3f, -1.7f, 0, 1, 1, 1, 0}}, 10},
        {"over the right and top edge", {{21.1f, 17.2f, 0.2f, 1, 1, 1, a30}}, 5},
        {"wholly outside", {{100, 100, 0, 1, 1, 1, 0}}, 0},
        {"two overlapping", {{5.2f, 4.9f, 0, 1, 1, 1, 0}, {7.1f, 5.6f, 0.4f, 1.5f, 0.7f, 0.5f, a30}}, 60},
        {"centred", {{12, 10, 0, 1, 1, 1, 0, true}}, 40},
        {"centred 30", {{12, 10, 0, 0.5f, 2, 3, a30, true}}, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Kernel gets a copy because it overwrites centred points. Model is given the untouched
        // c.list and has to find the corner by itself.
        std::vector<RiPlacement> list = c.list;
        const std::vector<i16> got = Kernel("FORM.TMR", list);
        const std::vector<i16> want = Model("FORM.TMR", c.list);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t k = 0; k < got.size(); ++k)
            ASSERT_EQ(got[k], want[k]) << "row " << k / 48 << " column " << k % 48;
        // Equality alone would also hold for two empty layers, so a lower bound is asked for. The
        // unscaled form spans 5.6 x 3.6 mm, about 11 x 7 cells of 0.5 mm, well over the 40
        // required when it lies inside.
        if (c.minSet > 0) {
            EXPECT_GE(RiSetCount(got), c.minSet);
        } else {
            EXPECT_EQ(RiSetCount(got), 0);
        }
        if (c.list[0].centred) {
            // P became the corner that centres the form on the point given.
            const f32 w = 0.7f * 8 * c.list[0].sx, h = 0.6f * 6 * c.list[0].sy, a = c.list[0].angle;
            // Nine points span 8 steps and seven rows span 6. The corner is the centre less half
            // the size, turned by the angle. For "centred 30", w = 2.8 and h = 7.2, which puts the
            // corner near (12.588, 6.182).
            EXPECT_NEAR(list[0].px, 12 - (w / 2 * std::cos(a) - h / 2 * std::sin(a)), 1e-4);
            EXPECT_NEAR(list[0].py, 10 - (w / 2 * std::sin(a) + h / 2 * std::cos(a)), 1e-4);
        }
    }
}

TEST_F(ReliefRasterInsert, TheFlatFloorIsWrittenByNoCombineMode) {
    test::ReliefSpec f;
    f.rows = f.columns = 6;
    f.dx = f.dy = 1.0f;
    f.dz = 0.01f;
    f.zmin = 200;
    f.zmax = 900;
    // Everything lies at zmin, the floor, except a block of 2 x 2 points at 900 in the middle.
    std::vector<i16> h(36, 200);
    for (int r = 2; r <= 3; ++r)
        for (int c = 2; c <= 3; ++c) h[std::size_t(r * 6 + c)] = 900;
    WriteAll(RunPath("FLOOR.QRL"), test::ReliefFileBytes(f, h));
    std::vector<i16> relief;
    // Heights run from 50 to 110 and repeat every 7 cells. As 48 is no multiple of 7, the pattern
    // shifts from row to row, and a write to a wrong cell is likely to show.
    for (int k = 0; k < 40 * 48; ++k) relief.push_back(i16(50 + (k % 7) * 10));
    const std::string reliefBytes = test::ReliefFileBytes(RiWorkSpec(), relief);
    // The model's layer serves as the mask: a cell it leaves unset must keep its old height in
    // each mode below.
    const std::vector<i16> layer = Model("FLOOR.QRL", {{4.1f, 3.2f, 0, 1, 1, 1, 0}});
    ASSERT_GT(RiSetCount(layer), 0);
    // AND (Clr) is left out: by its definition it clears every point the
    // layer leaves unset, floor or not.
    for (const TCombineMode mode :
         {cmCopy, cmMax, cmMin, cmNegate, cmAdd, cmSub, cmInvers, cmScale, cmNegMin, cmNegate19}) {
        SCOPED_TRACE(int(mode));
        // Each mode starts from the same relief, since the insertion before it changed the file.
        WriteAll(RunPath("RELAR0.TMR"), reliefBytes);
        TExtent3D extent{};
        ReliefFileExtentAtOrigin("FLOOR.QRL", extent);
        TPlacementOutline outline;
        const TVectorRecord P{0, 4.1f, 3.2f, 0}, S{0, 1, 1, 1};
        // The outline has to be built before the insertion, which takes its records.
        ReliefPlacementOutline(P, S, extent, false, OutlineRecordCount, outline, 0);
        EXPECT_EQ(OutlineRecordCount, kOutlineFrameRecords);
        InsertReliefFileAsLayer(P, S, mode, 0, "FLOOR.QRL", outline.data());
        // Memory row i is file row rows - 1 - i.
        const std::vector<i16> after = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
        ASSERT_EQ(after.size(), relief.size());
        i32 changed = 0;
        for (int i = 0; i < 40; ++i)
            for (int k = 0; k < 48; ++k) {
                // For example, i = 0 and k = 5 is file index 39 * 48 + 5 = 1877, in the last row
                // of the file.
                const std::size_t file = std::size_t((39 - i) * 48 + k);
                if (layer[std::size_t(i * 48 + k)] == kReliefUnset) {
                    ASSERT_EQ(after[file], relief[file]) << i << " " << k;
                } else changed += after[file] != relief[file];
            }
        // Only adding is required to change something, which shows that the insertion took place.
        // A mode such as the minimum may rightly leave a relief as it was.
        if (mode == cmAdd) {
            EXPECT_GT(changed, 0);
        }
    }
}

TEST_F(ReliefRasterInsert, MirrorFlagsEqualNumpyFlipsAndTwiceRestoreTheBytes) {
    test::ReliefSpec s = RiFormSpec();
    std::vector<i16> h = RiFormHeights();
    h[std::size_t(3 * 9 + 6)] = 120;  // the range stays exact for the rescan of flag 4
    // The range is taken from the heights because RiFormSpec gives 467 while the highest is 456. A
    // rescan would write the true range, and the file mirrored twice would then differ from the
    // original in its header.
    s.zmax = *std::max_element(h.begin(), h.end());
    s.zmin = *std::min_element(h.begin(), h.end());
    const std::string original = test::ReliefFileBytes(s, h);
    // Each flag bit is tried alone, then two combinations: 5 is 1 + 4, and 7 is all three.
    for (const u8 flags : {u8(1), u8(2), u8(4), u8(5), u8(7)}) {
        SCOPED_TRACE(int(flags));
        WriteAll(RunPath("MIR.TMR"), original);
        MirrorReliefFile("MIR.TMR", flags);
        // The model needs its own unmirrored copy, as MIR.TMR has already been rewritten in place.
        WriteAll(RunPath("ORIG.TMR"), original);
        ASSERT_TRUE(test::RunReliefOracle("../../relief_tools/oracles/raster_insert.py",
                                          "mirror '" + RunPath("ORIG.TMR") + "' " + std::to_string(flags) + " '" +
                                              RunPath("want.raw") + "'"));
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("MIR.TMR"))), test::FromRawI16(ReadAll(RunPath("want.raw"))));
        EXPECT_TRUE(sys::FileExists("MIR.BAK"));
        MirrorReliefFile("MIR.TMR", flags);
        // Whole files are compared here, so the header must come back as well as the heights.
        EXPECT_EQ(ReadAll(RunPath("MIR.TMR")), original);
    }
}

TEST_F(ReliefRasterInsert, APackedFormNamedInLowerCaseIsUnpackedIntoTheWorkCopy) {
    WriteAll(RunPath("src.QRL"), test::ReliefFileBytes(RiFormSpec(), RiFormHeights()));
    ASSERT_TRUE(PackReliefFile("src.QRL", "form.qrp"));
    std::string name = "form.qrp";
    ASSERT_TRUE(PrepareReliefWorkCopy(name, 255));
    EXPECT_EQ(name, kReliefWorkCopyFile);
    EXPECT_EQ(CheckReliefFile(kReliefWorkCopyFile), TReliefCheck::Ok);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath(kReliefWorkCopyFile))), RiFormHeights());
    // A .QRL is copied as it is.
    name = "src.QRL";
    ASSERT_TRUE(PrepareReliefWorkCopy(name, 255));
    EXPECT_EQ(ReadAll(RunPath(kReliefWorkCopyFile)), ReadAll(RunPath("src.QRL")));
    // The size counts steps, not points: 8 * 0.7 = 5.6 and 6 * 0.6 = 3.6.
    EXPECT_EQ(ReliefFileSizeText("src.QRL"), "5.600mm x 3.600mm");
}

bool RiNamed(const test::BoxRecorder& boxes, const std::string& text) {
    // A part of a box's text is enough, so the message may stand among other words such as a file
    // name.
    for (const std::string& t : boxes.Texts())
        if (t.find(text) != std::string::npos) return true;
    return false;
}

// Damaged forms: every reader gives the named message, RELAR2.TMR is not
// made from them and the working relief stays byte for byte.
TEST_F(ReliefRasterInsert, DamagedFormsAreRefusedWithTheirMessage) {
    const std::string good = test::ReliefFileBytes(RiFormSpec(), RiFormHeights());
    // Overwrites bytes without changing the file's length, so a refusal comes from the header
    // field and not from a cut file.
    auto withHeader = [&](int at, const std::string& bytes) {
        std::string b = good;
        b.replace(std::size_t(at), bytes.size(), bytes);
        return b;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const std::string nanBytes(reinterpret_cast<const char*>(&nan), 4);
    // The cut cases go around the 128-byte header: one byte short of it, exactly it, and heights
    // missing at the end. Zero counts are built with an explicit length of 2, because a plain
    // "\0\0" would end at its first byte and change nothing.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"127 bytes", good.substr(0, 127)},
        {"header only", good.substr(0, 128)},
        {"rows cut", good.substr(0, good.size() - 20)},
        {"rows 0", withHeader(2, std::string("\0\0", 2))},
        {"columns 0", withHeader(4, std::string("\0\0", 2))},
        {"columns 65535", withHeader(4, std::string("\xFF\xFF", 2))},
        {"rows 65535", withHeader(2, std::string("\xFF\xFF", 2))},
        {"dx not a number", withHeader(10, nanBytes)},
        {"dz not a number", withHeader(18, nanBytes)},
    };
    const std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    test::BoxRecorder boxes;
    const std::string refused = MessageText(kMsgReliefFormRefused, -1);
    for (const auto& c : cases) {
        for (const char* ext : {".QRL", ".QRP", ".tmr"}) {
            SCOPED_TRACE(std::string(c.name) + ext);
            const std::string file = std::string("BAD") + ext;
            WriteAll(RunPath(file), c.bytes);
            // Removed first, so that its absence after the call shows that this call made none.
            EraseIfExists(kReliefWorkCopyFile);
            boxes.Clear();
            std::string name = file;
            EXPECT_FALSE(PrepareReliefWorkCopy(name, 255));
            EXPECT_TRUE(name.empty());
            EXPECT_FALSE(sys::FileExists(kReliefWorkCopyFile));
            EXPECT_TRUE(RiNamed(boxes, refused));
            // The raster of the damaged file itself places nothing.
            boxes.Clear();
            std::vector<RiPlacement> list = {{2, 2, 0, 1, 1, 1, 0}};
            EXPECT_EQ(RiSetCount(Kernel(file, list)), 0);
            EXPECT_TRUE(RiNamed(boxes, refused));
            // Cleared before each reader, so that a message left by the one before cannot pass for
            // its own.
            boxes.Clear();
            ShowReliefFileInfo(900, 100, 1076, 300, file, file);
            EXPECT_TRUE(RiNamed(boxes, refused));
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
        }
    }
}

// A scale of 0, values that are no number and heights beyond 16 bits.
TEST_F(ReliefRasterInsert, DegeneratePlacementsPlaceNothingAndHighOnesSaturate) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    // A scale need not be exactly 0 to place nothing: 0.00005 counts as well. The other entries
    // put a NaN or an infinity into the position, the height, the height scale and the angle in
    // turn.
    const RiPlacement nothing[] = {
        {5, 5, 0, 0, 1, 1, 0}, {5, 5, 0, 1, 0.00005f, 1, 0}, {nan, 5, 0, 1, 1, 1, 0},
        {5, 5, inf, 1, 1, 1, 0}, {5, 5, 0, 1, 1, nan, 0},    {5, 5, 0, 1, 1, 1, nan},
    };
    for (const RiPlacement& p : nothing) {
        std::vector<RiPlacement> list = {p};
        EXPECT_EQ(RiSetCount(Kernel("FORM.TMR", list)), 0);
    }
    // P.z of 400 mm is 40000 units: every set cell saturates at 32767 and
    // none becomes unset; a deep one stops at -32766.
    std::vector<RiPlacement> high = {{5, 5, 400, 1, 1, 1, 0}};
    const std::vector<i16> up = Kernel("FORM.TMR", high);
    // Without enough set cells the loop below would pass on a layer that is wholly unset.
    ASSERT_GT(RiSetCount(up), 20);
    for (i16 v : up) EXPECT_TRUE(v == kReliefUnset || v == 32767) << v;
    std::vector<RiPlacement> low = {{5, 5, -400, 1, 1, 1, 0}};
    const std::vector<i16> down = Kernel("FORM.TMR", low);
    ASSERT_GT(RiSetCount(down), 20);
    for (i16 v : down) EXPECT_TRUE(v == kReliefUnset || v == kReliefUnsetBelow) << v;
}

}  // namespace
}  // namespace quor
