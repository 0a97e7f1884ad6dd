// The 3D form, the poly radius and the polyline equalisation against their
// numpy models (oracles/relief_bodies.py) on 64 x 64 grids, and the faults
// their stored values and files can carry: a form outside 0..2, a profile
// without points, curve segments of 0 or above 80, more than 1000 curves,
// cut or NaN curve data, record 53 with a NaN base height, the parked
// selection that cannot be written whole.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <limits>
#include <string>
#include <vector>

#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "relief/LayerGaps.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief_forms/Body3DForm.h"
#include "relief_forms/Body3DFormMenu.h"
#include "relief_forms/PolyEqualiseForm.h"
#include "relief_forms/PolyEqualiseFormMenu.h"
#include "relief_forms/PolyRadiusForm.h"
#include "relief_forms/PolyRadiusFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/Recorders.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::ExactReal;
using test::Rec;

// Fixture for the three tools. A test writes its inputs as files in the run directory, lets a tool
// fill a height layer through Layer, and compares that layer cell by cell with the grid Model
// reads back from the numpy script. Heights are i16 steps of 0.01 mm and cells lie 0.5 mm apart,
// so 2.3 mm reads as 230 and x = 15 mm is column 30.
class ReliefBodies : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        spec_ = test::FormReliefSpec();
        spec_.rows = spec_.columns = 64;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(64 * 64, 0)));
        // CurveSegmentCount is a global that several tests overwrite, so its value is kept here
        // and put back in TearDown. Without that a test's result would depend on which test ran
        // before it.
        segments_ = CurveSegmentCount;
    }
    void TearDown() override {
        CurveSegmentCount = segments_;
        test::FormToolTest::TearDown();
    }
    // The grid goes to the model as one text argument taken from spec_, so a test that changes
    // spec_ changes the model's grid with it.
    std::string Grid() const {
        return std::to_string(spec_.rows) + " " + std::to_string(spec_.columns) + " " + ExactReal(spec_.dx) + " " +
               ExactReal(spec_.dy) + " " + ExactReal(spec_.dz) + " " + ExactReal(spec_.x0) + " " + ExactReal(spec_.y0);
    }
    // Runs the oracle with the kind, the grid, the caller's arguments and last the output path,
    // then reads the raw i16 grid it wrote. Each argument stands in single quotes so that its
    // spaces stay inside one shell word; an argument must therefore hold no single quote itself.
    // EXPECT is used because ASSERT cannot return from a function with a value.
    std::vector<i16> Model(const std::string& kind, const std::vector<std::string>& args) {
        std::string line = kind + " '" + Grid() + "'";
        for (const std::string& a : args) line += " '" + a + "'";
        EXPECT_TRUE(test::RunFormOracle("relief_bodies.py", line + " '" + RunPath("model.raw") + "'"));
        return test::FromRawI16(ReadAll(RunPath("model.raw")));
    }
    void UseSelection(const std::vector<TVectorRecord>& r) { WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(r)); }
    // Opens a fresh layer over the current RELAR0.TMR and hands it to fill together with the row
    // number OpenLayer sets. Whatever a tool needs besides, such as the selection, the curve file
    // or CurveSegmentCount, has to be in place before the call.
    template <typename F>
    std::vector<i16> Layer(F fill) {
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        fill(layer, row);
        return test::LayerValues(layer);
    }
    // Cells where program and model differ by more than one step, or where
    // one is set and the other not.
    static int Differences(const std::vector<i16>& got, const std::vector<i16>& want, std::string& where) {
        // A size mismatch gives -1, which fails the callers' check for 0 just as differing cells
        // do and keeps the loop from reading past the shorter grid.
        if (got.size() != want.size()) return -1;
        int bad = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            const bool gs = got[k] != kFormUnsetValue, ws = want[k] != kFormUnsetValue;
            // One step of rounding is allowed: 230 against 231 passes, 230 against 232 counts. The
            // set test comes first because an unset cell holds a marker and not a height, so a
            // difference from it means nothing.
            if (gs != ws || (gs && std::abs(got[k] - want[k]) > 1))
                if (++bad <= 5) where += " cell " + std::to_string(k) + ": " + std::to_string(got[k]) + " vs " +
                                          std::to_string(want[k]);
        }
        return bad;
    }
    static i32 SetCells(const std::vector<i16>& v) {
        return i32(std::count_if(v.begin(), v.end(), [](i16 x) { return x != kFormUnsetValue; }));
    }
    // Writes the points as raw records of kind 12, the form ReadPolyRadiusProfile reads: x is the
    // distance along the line and r the radius there.
    void WriteProfile(const std::string& path, const std::vector<std::pair<f32, f32>>& points) {
        std::string bytes;
        for (const auto& [x, r] : points) {
            const TQ2RRecord q{12, x, r};
            bytes.append(reinterpret_cast<const char*>(&q), sizeof q);
        }
        WriteAll(path, bytes);
    }
    // Has to agree with RELAR0.TMR: a test that changes the size or the height range here writes
    // the file again before it opens a layer.
    test::ReliefSpec spec_;
    u8 segments_ = 0;
};

// ---- 3D form -------------------------------------------------------------------

std::string RecordsText(const std::vector<TVectorRecord>& r) {
    // The record's value is left out, so the model can tell a pen-up from a drawn edge by the kind
    // alone.
    std::string s;
    for (const TVectorRecord& q : r) s += std::to_string(q.kind) + " " + ExactReal(q.x) + " " + ExactReal(q.y) + " ";
    return s;
}

TEST_F(ReliefBodies, Form3DFollowsTheModelForWallsAndFacesAtEveryAngle) {
    // A quadrilateral and a triangle, one pen-up link between them.
    const std::vector<TVectorRecord> contours = {
        Rec(11, 6.3f, 5.2f),  Rec(10, 20.1f, 7.4f), Rec(10, 18.2f, 17.6f), Rec(10, 7.1f, 15.3f), Rec(10, 6.3f, 5.2f),
        Rec(10, 22, 20, -10000), Rec(10, 27.4f, 26.1f), Rec(10, 24.2f, 28.3f), Rec(10, 22, 20)};
    // The link carries -10000 but is still kind 10. Passed on like that, the model would read it
    // as an edge from (6.3, 5.2) to (22, 20); as kind 11 it begins the triangle. Program and model
    // both get the converted records.
    std::vector<TVectorRecord> moved = contours;
    PenUpDrawsToMoves(moved);
    ASSERT_EQ(moved[5].kind, 11);
    const struct Case {
        i16 form;
        f32 turn, tilt;
        bool level;
    } cases[] = {{0, 0, 0, false},   {1, 0, 0, false},  {0, 10, 35, false}, {1, 10, 35, false},
                 {0, -20, 60, false}, {1, -20, 60, false}, {1, 10, 35, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.form) + " at " + std::to_string(c.turn) + "/" + std::to_string(c.tilt) +
                     (c.level ? " levelled" : ""));
        const f32 h = 6, scale = 0.2f, base = 0.25f;
        const std::vector<i16> got = Layer([&](TReliefRaster& layer, i32& row) {
            // The tilt comes before the turn in this call, while the cases and the model's
            // argument list give the turn first. With unequal angles such as 10 and 35 a swap
            // would show as differing cells.
            Rasterise3DBody(Build3DFormBody(moved, c.form, c.level, scale, base, c.tilt, c.turn, h, false), layer,
                            row);
        });
        const std::vector<i16> want =
            Model("form3d", {std::to_string(c.form) + " " + ExactReal(h) + " " + ExactReal(c.turn) + " " +
                                 ExactReal(c.tilt) + " " + (c.level ? "1" : "0") + " " + ExactReal(scale) + " " +
                                 ExactReal(base),
                             RecordsText(moved)});
        std::string where;
        EXPECT_EQ(Differences(got, want, where), 0) << where;
        // Two empty layers would agree perfectly, so a minimum of set cells is asked for as well.
        EXPECT_GT(SetCells(got), 40);
    }
}

// With no turn and no tilt the face stays flat, which gives a height that can be worked out by
// hand and needs no model.
TEST_F(ReliefBodies, Form1WithoutTurnIsAPlateauAtTheScaledWallHeightPlusBase) {
    UseSelection(test::Square(8, 8, 12));
    const std::vector<i16> got = Layer([&](TReliefRaster& layer, i32& row) {
        T3DForm f;
        f.form = k3DFormFaces;
        // Both angles are set to 0 here because the form's own defaults are not level.
        f.turn = f.tilt = 0;
        f.wallHeight = 4;
        f.heightScale = 0.5f;
        f.baseHeight = 0.3f;
        Form3DLayer(f, layer, row);
    });
    // 4 x 0.5 + 0.3 = 2.3 mm inside, nothing outside.
    for (i32 r = 0; r < 64; ++r)
        for (i32 c = 0; c < 64; ++c) {
            const i16 v = got[std::size_t(r * 64 + c)];
            // The square spans 8 to 20 mm, which is rows and columns 16 to 40. Cells 17 to 39 must
            // be set and those below 15 or above 41 unset; the narrow band between is left
            // unchecked, since rounding at the edge decides there.
            if (r >= 17 && r <= 39 && c >= 17 && c <= 39) {
                ASSERT_EQ(v, 230) << r << " " << c;
            }
            if (r < 15 || r > 41 || c < 15 || c > 41) {
                ASSERT_EQ(v, kFormUnsetValue) << r << " " << c;
            }
        }
}

TEST_F(ReliefBodies, TheReliefFormReproducesATiltedReliefWithItsNegativeHeights) {
    // A plane from -1.5 mm to +1.7 mm across the columns, rising over the rows.
    std::vector<i16> plane(64 * 64);
    for (i32 r = 0; r < 64; ++r)
        for (i32 c = 0; c < 64; ++c) plane[std::size_t(r * 64 + c)] = i16(-150 + 5 * c - 2 * r);
    // The header's range has to match the plane: the lowest cell is row 63, column 0 with -150 - 2
    // x 63 = -276, the highest is row 0, column 63 with -150 + 5 x 63 = 165.
    spec_.zmin = -150 - 126;
    spec_.zmax = -150 + 315;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, plane));
    UseSelection(test::Square(5, 5, 20));
    Compute3DForm(k3DFormRelief, 0, cmCopy, 0, 1, 0, 0, 1);
    const std::vector<i16> back = test::ReliefHeights(Relief());
    int inside = 0, negative = 0;
    for (i32 r = 0; r < 64; ++r)
        for (i32 c = 0; c < 64; ++c) {
            // File row r lies at y = (63 - r) dy; the square covers 5..25 mm.
            const f64 x = c * 0.5, y = (63 - r) * 0.5;
            // Cells within 1 mm of the square's edge are passed over, so that the contour's own
            // rounding does not enter the comparison.
            if (x < 6 || x > 24 || y < 6 || y > 24) continue;
            ++inside;
            const i16 want = plane[std::size_t(r * 64 + c)];
            negative += want < 0 ? 1 : 0;
            ASSERT_LE(std::abs(back[std::size_t(r * 64 + c)] - want), 1) << r << " " << c;
        }
    // The range 6 to 24 mm holds 37 columns and 37 rows, 1369 cells. The two counts make sure that
    // the loop really compared cells and that heights below 0 were among them.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(negative, 100);
}

// Sends values through the stored object line and back: written by WriteFlae3dProps, read by
// ReadFLAE3DObject, turned into a form by Form3DOf.
TEST_F(ReliefBodies, AStoredFormOutsideTheThreeReadsAsWallsAndAnglesComeBackAsSet) {
    UseSelection(test::Square(8, 8, 12));
    // The tilt is stored before the turn. The values compared below are exact in binary, so plain
    // equality can be asked of them.
    ASSERT_TRUE(WriteFlae3dProps(kObjectSelectionFile, cmMax, 7, 1, -12.5f, -20.25f, 0.5f, -0.125f, 0.3f));
    TReliefToolValues v;
    ReadFLAE3DObject(1, v);
    const T3DForm f = Form3DOf(v);
    EXPECT_EQ(f.form, k3DFormWalls);
    EXPECT_EQ(f.turn, -20.25f);
    EXPECT_EQ(f.tilt, -12.5f);
    EXPECT_EQ(f.wallHeight, 0.5f);
    EXPECT_EQ(f.baseHeight, -0.125f);
    EXPECT_EQ(f.levelling, 1);
    // 2 is the last valid form and stays as it is; -1 falls back to walls, as 7 does above.
    EXPECT_EQ(Clamp3DForm(2), k3DFormRelief);
    EXPECT_EQ(Clamp3DForm(-1), k3DFormWalls);
    // The walls of form 7 are drawn as form 0's.
    const std::vector<i16> seven = Layer([&](TReliefRaster& layer, i32& row) {
        // Form3DOf has already replaced the 7 in f, so it is put back here to reach Form3DLayer
        // directly. The drawing must cope with a bad form by itself.
        T3DForm g = f;
        g.form = 7;
        Form3DLayer(g, layer, row);
    });
    const std::vector<i16> zero = Layer([&](TReliefRaster& layer, i32& row) { Form3DLayer(f, layer, row); });
    EXPECT_EQ(seven, zero);
    EXPECT_GT(SetCells(zero), 20);
}

TEST_F(ReliefBodies, TheRasteriserKeepsHeightsWithinTheSetRange) {
    // A face far above and one far below the 16 bits: 32767 and -32766,
    // never the unset -32767 or a wrapped value.
    for (const f32 base : {1000.0f, -1000.0f}) {
        // A base of 1000 mm is 100000 steps. Cut to 16 bits that would wrap to -31072, a plausible
        // height deep below the relief, which is why the end of the range is expected instead.
        UseSelection(test::Square(8, 8, 12));
        const std::vector<i16> got = Layer([&](TReliefRaster& layer, i32& row) {
            T3DForm f;
            f.form = k3DFormFaces;
            f.turn = f.tilt = 0;
            f.baseHeight = base;
            Form3DLayer(f, layer, row);
        });
        // Row 30, column 30 is the point (15, 15), well inside the square from 8 to 20 mm.
        EXPECT_EQ(got[std::size_t(30 * 64 + 30)], base > 0 ? 32767 : -32766);
    }
}

// ---- Poly radius ---------------------------------------------------------------

TEST_F(ReliefBodies, PolyRadiusFollowsTheModelForACylinderAndAFrustum) {
    const TVectorRecord s = Rec(11, 6.2f, 9.3f), e = Rec(10, 24.7f, 21.1f);
    // The line is about 21.9 mm long. The profiles run to its end or 1 to 2 mm past it, so there
    // is a radius for the whole length.
    const f64 length = std::hypot(24.7 - 6.2, 21.1 - 9.3);
    const struct Case {
        const char* what;
        std::vector<std::pair<f32, f32>> profile;
        f32 base;
    } cases[] = {
        {"constant radius 3", {{0, 3}, {f32(length + 1), 3}}, 0},
        {"from 1.5 to 4 along the line", {{0, 1.5f}, {f32(length), 4}}, 0},
        {"three points, a negative radius raised to 0, a base", {{0, 2}, {8, -1}, {f32(length + 2), 3}}, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProfile(RunPath("BAR.PLI"), c.profile);
        // The profile takes the way through the file, as in the program, so reading it is tested
        // along with the shape.
        const TPolyRadiusProfile p = ReadPolyRadiusProfile(RunPath("BAR.PLI"));
        const std::vector<i16> got =
            Layer([&](TReliefRaster& layer, i32& row) { PolyRadiusLayer(p, s, e, 0, c.base, layer, row); });
        std::string pts;
        // The model gets the points as they were written, -1 included, so the raising of a
        // negative radius to 0 is compared too.
        for (const auto& [x, r] : c.profile) pts += ExactReal(x) + " " + ExactReal(r) + " ";
        const std::vector<i16> want = Model("polyradius", {ExactReal(s.x) + " " + ExactReal(s.y) + " " + ExactReal(e.x) +
                                                               " " + ExactReal(e.y) + " " + ExactReal(c.base),
                                                           pts});
        std::string where;
        EXPECT_EQ(Differences(got, want, where), 0) << where;
    }
}

// Checks single cells against circle arithmetic, without the model: the height at distance d from
// the axis, or from E in the cap, is the root of r x r - d x d.
TEST_F(ReliefBodies, PolyRadiusCapsAtTheEndOnlyScalesToTheTargetAndLiftsOnlyTheBar) {
    // A line along y = 10 from x 8 to 20, radius 3.
    const TVectorRecord s = Rec(11, 8, 10), e = Rec(10, 20, 10);
    WriteProfile(RunPath("R3.PLI"), {{0, 3}, {30, 3}});
    const TPolyRadiusProfile p = ReadPolyRadiusProfile(RunPath("R3.PLI"));
    const std::vector<i16> bar =
        Layer([&](TReliefRaster& layer, i32& row) { PolyRadiusLayer(p, s, e, 0, 0, layer, row); });
    // Layer rows count upward from y = 0, unlike the rows of the relief file, which start at the
    // top. The point (14, 10) is row 20, column 28, index 1308.
    auto at = [&](const std::vector<i16>& v, f64 x, f64 y) { return v[std::size_t(Round(y / 0.5) * 64 + Round(x / 0.5))]; };
    EXPECT_EQ(at(bar, 14, 10), 300);
    // 1.5 mm beside the axis the root of 6.75 is 2.598 mm, so about 260 steps.
    EXPECT_NEAR(at(bar, 14, 11.5), std::sqrt(9 - 2.25) * 100, 1);
    // A round cap of radius 3 about E; nothing behind S.
    EXPECT_NEAR(at(bar, 21.5, 10), std::sqrt(9 - 2.25) * 100, 1);
    EXPECT_NEAR(at(bar, 22, 11), std::sqrt(9 - 4 - 1) * 100, 1);
    // This point is 3.54 mm from E, beyond the radius, but 2.5 mm away in x and in y. Cells in the
    // cap's square outside its circle are set to 0; at x = 23.5 the square has ended and the cell
    // stays unset.
    EXPECT_EQ(at(bar, 22.5, 12.5), 0);
    EXPECT_EQ(at(bar, 23.5, 10), kFormUnsetValue);
    EXPECT_EQ(at(bar, 6.5, 10), kFormUnsetValue);
    // A line shorter than the radius: the cap about E reaches behind S.
    const TVectorRecord s2 = Rec(11, 14, 10), e2 = Rec(10, 15, 10);
    const std::vector<i16> stub =
        Layer([&](TReliefRaster& layer, i32& row) { PolyRadiusLayer(p, s2, e2, 0, 0, layer, row); });
    // The cap about E at x = 15 reaches back to x = 12. At 13 the distance is 2 and the height the
    // root of 5, about 224 steps; 11.5 lies beyond it.
    EXPECT_NEAR(at(stub, 13, 10), std::sqrt(9 - 4) * 100, 1);
    EXPECT_EQ(at(stub, 11.5, 10), kFormUnsetValue);
    // Target height 5: the highest cell exactly 5 mm.
    const std::vector<i16> scaled =
        Layer([&](TReliefRaster& layer, i32& row) { PolyRadiusLayer(p, s, e, 5, 0, layer, row); });
    // Without a target the highest cell is 300, so the whole bar is scaled by 5/3.
    EXPECT_EQ(*std::max_element(scaled.begin(), scaled.end()), 500);
    // The base height lifts the bar's cells only: cells of height 0 and
    // unset cells stay.
    const std::vector<i16> lifted =
        Layer([&](TReliefRaster& layer, i32& row) { PolyRadiusLayer(p, s, e, 0, 1, layer, row); });
    // With a base of 1 mm the crest goes from 300 to 400. Adding 100 to an unset cell would turn
    // its marker into a real height, and lifting the 0 cells would show the cap's square in the
    // relief.
    for (std::size_t k = 0; k < bar.size(); ++k) ASSERT_EQ(lifted[k], bar[k] > 0 ? bar[k] + 100 : bar[k]) << k;
}

// In each case nothing may reach the relief file, which is compared byte for byte, and the user
// must get a message.
TEST_F(ReliefBodies, APolyRadiusWithoutProfilePointsOrLineMergesNothingAndSaysSo) {
    WriteAll(RunPath("EMPTY.PLI"), std::string(9, '\x0b'));  // one move record
    const std::string before = Relief();
    for (const auto& [what, selection, profile] :
         std::vector<std::tuple<const char*, std::vector<TVectorRecord>, std::string>>{
             {"no draw or point record", {Rec(11, 8, 10), Rec(10, 20, 10)}, "EMPTY.PLI"},
             {"a line shorter than 0.001", {Rec(11, 8, 10), Rec(10, 8.0005f, 10)}, "R.PLI"},
             {"three records", {Rec(11, 8, 10), Rec(10, 20, 10), Rec(10, 20, 14)}, "R.PLI"}}) {
        SCOPED_TRACE(what);
        WriteProfile(RunPath("R.PLI"), {{0, 3}, {30, 3}});
        UseSelection(selection);
        test::BoxRecorder boxes;
        ComputePolyRadius(RunPath(profile), cmAdd, 1, 0, 0);
        EXPECT_EQ(Relief(), before);
        // ASSERT, because back() on an empty list is undefined and the next line calls it.
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_NE(boxes.Texts().back().find("RelVAZ "), std::string::npos) << boxes.Texts().back();
    }
    // A largest radius of 0 is how a profile without usable points shows itself.
    EXPECT_EQ(ReadPolyRadiusProfile(RunPath("EMPTY.PLI")).rmax, 0);
}

TEST_F(ReliefBodies, AStoredPolyRadiusWithAProfileOfOneByteIsSkippedWithAMessage) {
    // The line itself is valid, so the profile is the one thing that can stop the object from
    // being applied.
    UseSelection({Rec(11, 8, 10), Rec(10, 20, 10)});
    // One byte is less than the nine of a single profile record, so no point can be read from it.
    WriteAll(RunPath("ONE.PLI"), "x");
    ASSERT_TRUE(WritePolyraProps(kObjectSelectionFile, RunPath("ONE.PLI"), cmAdd, 0, 0));
    const std::string before = Relief();
    test::BoxRecorder boxes;
    ReapplyPolyRadiusObject(1);
    EXPECT_EQ(Relief(), before);
    ASSERT_FALSE(boxes.Texts().empty());
    // A profile that has gone is named.
    ASSERT_TRUE(WritePolyraProps(kObjectSelectionFile, "GONE.PLI", cmAdd, 0, 0));
    // Drops the first message, so that the check below cannot be met by the one about the short
    // profile.
    boxes.Clear();
    ReapplyPolyRadiusObject(1);
    EXPECT_EQ(Relief(), before);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find("GONE.PLI"), std::string::npos) << boxes.Texts().back();
}

TEST_F(ReliefBodies, Record53KeepsTheLastAppliedValuesAndANaNBaseReadsAsZero) {
    TPolyRadius p;
    p.profile = "C:\\P\\BAR.PLI";
    p.baseHeight = 0.75f;
    p.mode = cmMax;
    StorePolyRadiusParams(p);
    const TPolyRadius back = LoadPolyRadiusParams();
    EXPECT_EQ(back.profile, p.profile);
    EXPECT_EQ(back.baseHeight, 0.75f);
    EXPECT_EQ(back.mode, cmMax);
    // The record is written directly and not through StorePolyRadiusParams, to put a NaN on disk
    // whatever the storing function does with one.
    TPolyRadiusParams raw{};
    raw.baseHeight = std::numeric_limits<f32>::quiet_NaN();
    raw.profile = "X.PLI";
    WriteParamRecord(kPolyRadiusRecord, &raw, i32(sizeof raw));
    EXPECT_EQ(LoadPolyRadiusParams().baseHeight, 0.0f);
}

// ---- Polyline equalisation -----------------------------------------------------

std::string CurveText(const TRidgeCurves& curves) {
    // The segment count goes first, then four points for each curve, closed by a semicolon. It is
    // read from the global at the time of the call, so CurveSegmentCount must be set before this
    // text is built; otherwise model and program would sample the curves differently.
    std::string s = std::to_string(RidgeCurveSegments()) + ":";
    for (const TRidgeCurve& c : curves) {
        for (const TVectorRecord& p : c) s += ExactReal(p.x) + " " + ExactReal(p.y) + " " + ExactReal(p.value) + " ";
        s += ";";
    }
    return s;
}

// Places the four control points at even thirds, heights included. From x 8 to 24 with heights 1
// to 3 they lie at 8, 13.33, 18.67 and 24 with heights 1, 1.67, 2.33 and 3. The height travels in
// the record's value.
TRidgeCurve Straight(f32 x1, f32 y1, f32 x2, f32 y2, f32 z1, f32 z2) {
    TRidgeCurve c{};
    for (int k = 0; k < 4; ++k) {
        const f32 t = f32(k) / 3;
        c[std::size_t(k)] = Rec(12, x1 + t * (x2 - x1), y1 + t * (y2 - y1), z1 + t * (z2 - z1));
    }
    return c;
}

TEST_F(ReliefBodies, PolyEqualiseFollowsTheShapelyModelForEveryRuleAndChoice) {
    // A rectangle 4..28 x 8..22; curves along its middle, crossing, below 0.
    const std::vector<TVectorRecord> rect = {Rec(11, 4, 8), Rec(10, 28, 8), Rec(10, 28, 22), Rec(10, 4, 22),
                                             Rec(10, 4, 8)};
    UseSelection(rect);
    const std::string outline = "4 8 28 8 28 22 4 22";
    const TRidgeCurves middle = {Straight(8, 15, 24, 15, 2, 2)};
    // One curve climbs from 1 to 3 mm while the other falls from 2.5 to 0.5, so near the crossing
    // the nearest curve and the highest result are different answers and the two choices can be
    // told apart.
    const TRidgeCurves crossing = {Straight(8, 12, 24, 18, 1, 3), Straight(8.3f, 18.4f, 24, 12.2f, 2.5f, 0.5f)};
    const TRidgeCurves below = {Straight(8, 15, 24, 15, -1.5f, -1.5f)};
    const struct Case {
        const char* what;
        const TRidgeCurves* curves;
        i16 rule;
        u8 choice;
    } cases[] = {
        {"linear", &middle, 0, 1},         {"parabola", &middle, 1, 1},          {"cubic", &middle, 2, 1},
        {"crossing, highest", &crossing, 1, 2}, {"crossing, nearest", &crossing, 1, 1},
        {"below 0, nearest", &below, 0, 1}, {"below 0, highest", &below, 0, 2},
    };
    CurveSegmentCount = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteRidgeCurves(*c.curves, RunPath(kRidgeCurveFile)));
        TPolyEqualise p;
        p.rule = c.rule;
        p.choice = c.choice;
        // Step 1 computes each cell and smoothing 0 leaves it alone. Gap filling or smoothing
        // would move the heights away from what the model computes.
        p.cellStep = 1;
        p.smoothing = 0;
        const std::vector<i16> got =
            Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
        const std::vector<i16> want = Model(
            "polyequalise", {std::to_string(c.rule) + " " + std::to_string(c.choice), outline, CurveText(*c.curves)});
        // The model holds the cells strictly inside: those must agree; the
        // program's edge cells are 0 or close to it.
        int compared = 0, bad = 0;
        std::string where;
        for (std::size_t k = 0; k < got.size(); ++k) {
            // Skips cells the model left unset; the one-sided test is why Differences is not used
            // here.
            if (want[k] == kFormUnsetValue) continue;
            ++compared;
            if (got[k] == kFormUnsetValue || std::abs(got[k] - want[k]) > 1)
                if (++bad <= 5) where += " " + std::to_string(k) + ": " + std::to_string(got[k]) + " vs " +
                                         std::to_string(want[k]);
        }
        EXPECT_EQ(bad, 0) << where;
        // The rectangle holds 47 x 27 = 1269 cells strictly inside its edges at 0.5 mm, so the
        // bound shows that the model filled it.
        EXPECT_GT(compared, 1000);
        if (c.choice == 2) {
            // Under the highest choice the model may not go below 0, even for the curve at -1.5
            // mm. The comparison treats unset cells as 32767; otherwise their marker would be
            // found as the minimum. The program's cells follow through the comparison above.
            EXPECT_GE(*std::min_element(want.begin(), want.end(), [](i16 a, i16 b) {
                return (a == kFormUnsetValue ? 32767 : a) < (b == kFormUnsetValue ? 32767 : b);
            }), 0);
        }
    }
    // On the middle curve (row 30, y 15) the height is the curve's 2 mm;
    // on the edge 0.
    ASSERT_TRUE(WriteRidgeCurves(middle, RunPath(kRidgeCurveFile)));
    TPolyEqualise p;
    p.cellStep = 1;
    p.smoothing = 0;
    p.choice = 1;
    // Tests the two ends that all three rules share, whatever shape they give the slope between
    // them: 200 steps on the curve, 0 on the edge.
    for (const i16 rule : {kBlendLinear, kBlendParabola, kBlendCubic}) {
        p.rule = rule;
        const std::vector<i16> got = Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
        EXPECT_EQ(got[std::size_t(30 * 64 + 32)], 200) << rule;
        EXPECT_EQ(got[std::size_t(16 * 64 + 32)], 0) << rule;
    }
}

TEST_F(ReliefBodies, CellStepsFillTheGapsAndCurveSegmentsStayWithinOneToEighty) {
    UseSelection({Rec(11, 4, 8), Rec(10, 28, 8), Rec(10, 28, 22), Rec(10, 4, 22), Rec(10, 4, 8)});
    ASSERT_TRUE(WriteRidgeCurves({Straight(8, 15, 24, 15, 2, 2)}, RunPath(kRidgeCurveFile)));
    TPolyEqualise p;
    p.rule = kBlendParabola;
    p.choice = 1;
    p.smoothing = 0;
    CurveSegmentCount = 12;
    p.cellStep = 1;
    const std::vector<i16> every = Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
    // With step 3 the cells between the computed ones have to be filled in. The area must come out
    // the same, with heights within 0.25 mm; the slope climbs 200 steps over the 14 cells from
    // edge to curve.
    p.cellStep = 3;
    const std::vector<i16> third = Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
    EXPECT_EQ(SetCells(third), SetCells(every));
    for (std::size_t k = 0; k < every.size(); ++k)
        if (every[k] != kFormUnsetValue) {
            ASSERT_LE(std::abs(third[k] - every[k]), 25) << k;
        }
    // A stored cell step above 5 works as 5; smoothing above 5 as 5.
    p.cellStep = 200;
    // Out-of-range values must give exactly the layer of step 5 and smoothing 5, not merely one
    // that is close.
    p.smoothing = 9;
    const std::vector<i16> wild = Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
    p.cellStep = 5;
    p.smoothing = 5;
    EXPECT_EQ(wild, Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); }));
    // CurveSegments 0 samples once, 200 eighty times.
    const TRidgeCurve c = Straight(0, 0, 9, 0, 1, 1);
    CurveSegmentCount = 0;
    EXPECT_EQ(RidgeCurveSegments(), 1);
    // n segments have n + 1 points, both ends included, so 1 gives 2 and 80 gives 81.
    EXPECT_EQ(SampleRidgeCurve(c, RidgeCurveSegments()).size(), 2u);
    CurveSegmentCount = 200;
    EXPECT_EQ(RidgeCurveSegments(), 80);
    EXPECT_EQ(SampleRidgeCurve(c, RidgeCurveSegments()).size(), 81u);
    p.cellStep = 1;
    // Runs the whole tool with the stored count still at 200, to show that the limit also holds
    // inside it and the area is filled.
    const std::vector<i16> fine = Layer([&](TReliefRaster& layer, i32& row) { PolyEqualiseLayer(p, layer, row); });
    EXPECT_GT(SetCells(fine), 1000);
}

TEST_F(ReliefBodies, SmoothingWithRadiusFiveReadsOnlyItsWindow) {
    // Rows of 64 in a 7-row layer: any read beyond the window would leave
    // the rows' blocks (the sanitizer build stops there).
    spec_.rows = 7;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec_, std::vector<i16>(7 * 64, 0)));
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    for (i32 r = 0; r < layer.Rows(); ++r)
        for (i32 c = 0; c < layer.Columns(); ++c) layer.Row(r)[c] = i16((r * 37 + c * 11) % 100);
    TReliefRaster four;
    four.header = layer.header;
    ASSERT_TRUE(AllocLayerRows(four));
    // Copied before any smoothing, since SmoothLayer works in place. The second layer has rows of
    // its own, so the two runs do not touch each other.
    for (i32 r = 0; r < layer.Rows(); ++r) std::copy_n(layer.Row(r), layer.Columns(), four.Row(r));
    SmoothLayer(layer, 5);
    SmoothLayer(four, 4);
    // Strength 5 has to give the very result of strength 4.
    EXPECT_EQ(test::LayerValues(layer), test::LayerValues(four));
}

TEST_F(ReliefBodies, CurveFilesReadWholeGroupsBeyondAThousandCurves) {
    TRidgeCurves many;
    // Lays out 1200 short curves, 30 side by side in 40 rows, to go past a thousand.
    for (int k = 0; k < 1200; ++k) many.push_back(Straight(f32(k % 30), f32(k / 30), f32(k % 30) + 1, f32(k / 30), 1, 2));
    ASSERT_TRUE(WriteRidgeCurves(many, RunPath(kRidgeCurveFile)));
    EXPECT_EQ(ReadRidgeCurveFile(RunPath(kRidgeCurveFile)).size(), 1200u);
    // A cut group ends the reading; a NaN group is left out.
    std::vector<TVectorRecord> r = RidgeCurveRecords({many[0], many[1], many[2]});
    // Record 7 is the last point of the second curve. Taking two records off the end leaves the
    // third curve with two of its four points, so the first curve alone survives.
    r[7].value = std::numeric_limits<f32>::quiet_NaN();
    r.resize(r.size() - 2);
    const TRidgeCurves back = RidgeCurvesOf(r);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0][3].x, many[0][3].x);
}

// The parked pool holds three squares of five records. The object marked -1002 takes the place of
// the square with the same mark, and its neighbours must stay byte for byte, also when the new
// object has more records than the old.
TEST_F(ReliefBodies, TheParkedSelectionIsReplacedOnlyWhenWrittenWhole) {
    std::vector<TVectorRecord> pool = test::Square(2, 2, 5, -1001);
    for (const TVectorRecord& q : test::Square(10, 10, 5, -1002)) pool.push_back(q);
    for (const TVectorRecord& q : test::Square(20, 20, 3)) pool.push_back(q);
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(pool));
    std::vector<TVectorRecord> object = test::Square(11, 11, 2, -1002);
    object.push_back(Rec(10, 30, 30, -10001));
    UseSelection(object);
    ASSERT_TRUE(ReplaceObjectInParkedSelection(RunPath("VekArZw.TMP"), RunPath("VekAR1.TMP")));
    // Five records of the first square, all six of the new object, then the pool from record 10
    // on, where the third square starts.
    std::vector<TVectorRecord> want(pool.begin(), pool.begin() + 5);
    want.insert(want.end(), object.begin(), object.end());
    want.insert(want.end(), pool.begin() + 10, pool.end());
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(want));
    EXPECT_FALSE(Exists(RunPath("VekArZw.BAK")));
    // A write cut short by the file-size limit: the old file stays whole.
    const std::string before = ReadAll(RunPath("VekArZw.TMP"));
    std::vector<TVectorRecord> big;
    for (int k = 0; k < 4000; ++k) big.push_back(Rec(k == 0 ? 11 : 10, f32(k), 1, k == 0 ? -1002.0f : 0.0f));
    // Written before the limit is set, because the limit holds for the whole process and would cut
    // this file as well. At 13 bytes or more a record, 4000 records come to over 50000 bytes.
    UseSelection(big);
    test::BoxRecorder boxes;
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Passing the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error the program can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowers the soft limit and keeps the hard one, since a process without privileges could not
    // raise that again.
    small.rlim_cur = 20000;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool replaced = ReplaceObjectInParkedSelection(RunPath("VekArZw.TMP"), RunPath("VekAR1.TMP"));
    // Limit and signal handler are restored before the checks: a failing ASSERT leaves the
    // function at once, and the tests after it would run under the small limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), before);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_NE(boxes.Texts().back().find("writing"), std::string::npos) << boxes.Texts().back();
}

}  // namespace
}  // namespace quor
