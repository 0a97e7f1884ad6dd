// The dental blank: its contour (rectangle or ellipse), the mirror for the
// 180-degree side, the inner boundary at the margin against shapely, the
// dental offsets on squares, circles and an L shape, and the blank dialog
// run through the headless backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalBlank.h"
#include "dental/DentalBlankDialog.h"
#include "dental/DentalOffsets.h"
#include "dental/DentalScreenDisplay.h"
#include "drawing/OffsetOracle.h"
#include "foundation/base/CamState.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "ui/ParamDialog.h"

namespace quor {
namespace {

using test::DentalRecords;
using test::ReadVectorRecords;
using test::WriteVectorRecords;

// One python run for all queries of the blank oracle.
std::vector<std::string> AskBlankOracle(const std::string& dir, const std::vector<std::string>& queries) {
    // The cd makes the bare file names inside the queries, and the answer file, resolve in the run
    // directory. The single quotes keep the shell from splitting a path or a query at a space.
    std::string cmd = "cd '" + dir + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                      "/tests/dental/oracles/blank_oracle.py' blank-answers.txt";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::string> out;
    // A failed run gives an empty list. The callers compare its size with the number of queries
    // before they index it, so a missing python shows up as a failed assertion.
    if (std::system(cmd.c_str()) != 0) return out;
    // No separator is put between the two parts, so dir has to end in one.
    std::ifstream in(dir + "blank-answers.txt");
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// How far the chords of a flattened ellipse with the semi-axes a >= b can
// stray from it: the longest chord's sagitta at the sharpest curvature.
f64 ArcTolerance(const std::vector<TQ2RRecord>& r, f64 a, f64 b) {
    // Stays 0 for fewer than two points, and the result is then just the 1e-4 floor.
    f64 longest = 0;
    for (std::size_t i = 1; i < r.size(); ++i)
        longest = std::max(longest, std::hypot(f64(r[i].x) - r[i - 1].x, f64(r[i].y) - r[i - 1].y));
    const f64 big = std::max(a, b), small = std::min(a, b);
    // A chord c on curvature k has the sagitta c * c * k / 8, and an ellipse bends most at the
    // ends of its long axis, with k = a / b². For semi-axes 20 and 15 and a longest chord of 1
    // that is 20 / 225 / 8 = 0.0111, plus the floor 0.0112. The shorter semi-axis must not be 0.
    return longest * longest * (big / (small * small)) / 8.0 + 1e-4;
}

// Only entry 0 of the form and size arrays is set; everything else keeps its factory value.
TDentalJobParams Blank(i16 form, f32 x, f32 y) {
    TDentalJobParams job = test::FactoryDentalJob();
    job.BLFORM[0] = form;
    job.MBLANX[0] = x;
    job.MBLANY[0] = y;
    return job;
}

class DentalBlank : public test::RunDirTest {};

TEST_F(DentalBlank, RectangleForEveryFormButTwo) {
    // Zero, a negative form and one beyond 2 all have to fall back to the rectangle, not only form
    // 1.
    for (i16 form : {i16(0), i16(1), i16(3), i16(-4)}) {
        std::vector<TQ2RRecord> r;
        i32 count = 0;
        BuildBlankContour(Blank(form, 20, 10), r, count);
        ASSERT_EQ(count, 5) << form;
        // The blank is centred on the origin, so 20 x 10 gives corners at ±10 and ±5. The contour
        // opens with kind 11 at the upper left, runs clockwise in lines of kind 10, and its fifth
        // record repeats the first corner to close it.
        const f32 want[5][3] = {{11, -10, 5}, {10, 10, 5}, {10, 10, -5}, {10, -10, -5}, {10, -10, 5}};
        for (int i = 0; i < 5; ++i) {
            // The unary plus hands the macro a temporary instead of a reference to the record's
            // field, and widens the one-byte kind to an int.
            EXPECT_EQ(+r[std::size_t(i)].kind, u8(want[i][0]));
            EXPECT_EQ(+r[std::size_t(i)].x, want[i][1]);
            EXPECT_EQ(+r[std::size_t(i)].y, want[i][2]);
        }
    }
}

TEST_F(DentalBlank, EllipseWithEqualSidesIsAClosedCircle) {
    for (f32 d : {2.0f, 22.6f, 90.4f, 1000.0f}) {
        SCOPED_TRACE(d);
        std::vector<TQ2RRecord> r;
        i32 count = 0;
        BuildBlankContour(Blank(2, d, d), r, count);
        // Four records are the least a closed contour with an area can have: three corners and the
        // repeated start.
        ASSERT_GE(count, 4);
        EXPECT_LE(count, kBlankContourMax);
        EXPECT_EQ(count, i32(r.size()));
        EXPECT_EQ(+r.front().kind, 11);
        // The closing point is compared exactly, not within a tolerance: the contour must end on
        // the very coordinates it began with.
        EXPECT_EQ(+r.back().x, +r.front().x);
        EXPECT_EQ(+r.back().y, +r.front().y);
        for (std::size_t i = 1; i < r.size(); ++i) EXPECT_EQ(r[i].kind, 10);
        // The tolerance grows with the size, as f32 rounding does: 4e-6 for a diameter of 2, 0.002
        // for 1000.
        for (const TQ2RRecord& p : r) EXPECT_NEAR(std::hypot(f64(p.x), f64(p.y)), d / 2.0, 2e-6 * d);
        // The flattening stays fine: no chord strays from the circle by more than 1 %.
        EXPECT_LT(ArcTolerance(r, d / 2.0, d / 2.0), 0.01 * d / 2.0 + 1e-4);
    }
}

TEST_F(DentalBlank, SideAboveNinetyDegreesIsMirrored) {
    TDentalJobParams job = Blank(2, 40, 30);
    job.ADREHWI = 0;
    ASSERT_TRUE(BlankContourForSide(job));
    // Each call writes the same file, so its records are read before the next side replaces them.
    const DentalRecords zero = ReadVectorRecords(RunPath(kBlankContourFile));
    // 90 itself still counts as the unturned side; the mirror begins above it.
    job.ADREHWI = 90;
    ASSERT_TRUE(BlankContourForSide(job));
    const DentalRecords ninety = ReadVectorRecords(RunPath(kBlankContourFile));
    job.ADREHWI = 180;
    ASSERT_TRUE(BlankContourForSide(job));
    const DentalRecords turned = ReadVectorRecords(RunPath(kBlankContourFile));
    ASSERT_EQ(zero.size(), turned.size());
    ASSERT_EQ(zero.size(), ninety.size());
    // Guards the mirror check: a contour with every y at 0 would equal its own mirror and pass
    // without proving anything.
    bool someY = false;
    for (std::size_t i = 0; i < zero.size(); ++i) {
        EXPECT_EQ(+turned[i].kind, +zero[i].kind);
        EXPECT_EQ(+turned[i].x, +zero[i].x);
        EXPECT_EQ(+turned[i].y, -zero[i].y);
        EXPECT_EQ(+turned[i].value, 0.0f);
        EXPECT_EQ(+ninety[i].y, +zero[i].y);
        someY = someY || zero[i].y != 0;
    }
    EXPECT_TRUE(someY);
    // A rotation centre off the axis moves the mirror with it, as the
    // side's relief and outlines are turned.
    job.DREHMP = MakeRecord(0, 0, 1.5f, 2);
    ASSERT_TRUE(BlankContourForSide(job));
    const DentalRecords offAxis = ReadVectorRecords(RunPath(kBlankContourFile));
    ASSERT_EQ(offAxis.size(), zero.size());
    // Mirroring about y = 1.5 maps y to 2 * 1.5 - y, so a point at 15 lands at -12.
    for (std::size_t i = 0; i < zero.size(); ++i) EXPECT_FLOAT_EQ(+offAxis[i].y, 3.0f - zero[i].y);
}

TEST_F(DentalBlank, InnerBoundaryIsTheBlankShrunkByTheMargin) {
    struct Case {
        i16 form;
        f32 x, y, margin;
    } cases[] = {{1, 40, 30, 0.8f}, {2, 40, 30, 0.8f}, {2, 22.6f, 22.6f, 1.5f}, {1, 90.4f, 72.4f, 2.0f}};
    std::vector<std::string> queries;
    std::vector<f64> tolerances;
    int n = 0;
    for (const Case& c : cases) {
        TDentalJobParams job = Blank(c.form, c.x, c.y);
        job.RANDXY = c.margin;
        // Cases alternate between side 0 and side 180, n being raised only in the next line. The
        // query names no side, since a blank centred on the axis has the same outline after the
        // mirror.
        job.ADREHWI = f32(180 * (n % 2));
        const std::string name = "INNER" + std::to_string(n++) + ".TMP";
        BlankBoundaryFile(job, name);
        EXPECT_EQ(CamError, 0);
        std::vector<TQ2RRecord> r;
        i32 count = 0;
        BuildBlankContour(job, r, count);
        // Both forms get 0.01. An ellipse also gets its chord error, because the oracle is asked
        // about an ellipse while the file holds a polygon.
        tolerances.push_back(0.01 + (c.form == 2 ? ArcTolerance(r, c.x / 2.0, c.y / 2.0) : 0.0));
        // A query reads file:shape:width:height:offset, with a negative offset for shrinking, such
        // as INNER0.TMP:rect:40.000000:30.000000:-0.800000.
        queries.push_back(name + ":" + (c.form == 2 ? "ellipse" : "rect") + ":" + std::to_string(c.x) + ":" +
                          std::to_string(c.y) + ":" + std::to_string(-c.margin));
    }
    const std::vector<std::string> a = AskBlankOracle(RunDir(), queries);
    ASSERT_EQ(a.size(), queries.size()) << "python3-shapely is needed";
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Answers are matched to queries by position. atof reads the number in front and stops at
        // the space; what follows the space has to be exactly 1.
        EXPECT_LT(std::atof(a[i].c_str()), tolerances[i]) << queries[i] << ": " << a[i];
        EXPECT_EQ(a[i].substr(a[i].find(' ') + 1), "1") << queries[i];
    }
}

TEST_F(DentalBlank, OffsetsAgainstShapely) {
    // The same 10 x 10 square in both windings, so that a result depending on the direction of
    // travel would show.
    const auto square = [](bool cw) {
        return cw ? DentalRecords{MakeRecord(11, 0, 0), MakeRecord(10, 0, 10), MakeRecord(10, 10, 10),
                                  MakeRecord(10, 10, 0), MakeRecord(10, 0, 0)}
                  : DentalRecords{MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 10),
                                  MakeRecord(10, 0, 10), MakeRecord(10, 0, 0)};
    };
    DentalRecords circle;
    for (int k = 0; k <= 180; ++k) {
        const f64 a = 2 * std::numbers::pi * k / 180;
        circle.push_back(MakeRecord(k == 0 ? 11 : 10, f32(8 * std::cos(a)), f32(8 * std::sin(a))));
    }
    // The sine of 2 pi is not exactly 0 in floating point, so the last point is replaced by the
    // first to close the circle exactly.
    circle.back() = MakeRecord(10, circle.front().x, circle.front().y);
    // Two arms 6 wide that meet in a reentrant corner at (6, 6), which the square and the circle
    // do not have.
    const DentalRecords ell = {MakeRecord(11, 0, 0), MakeRecord(10, 20, 0), MakeRecord(10, 20, 6),
                               MakeRecord(10, 6, 6),  MakeRecord(10, 6, 20), MakeRecord(10, 0, 20),
                               MakeRecord(10, 0, 0)};
    WriteVectorRecords("SQ_CCW.TMP", square(false));
    WriteVectorRecords("SQ_CW.TMP", square(true));
    WriteVectorRecords("CIRCLE.TMP", circle);
    WriteVectorRecords("ELL.TMP", ell);
    std::vector<std::string> queries;
    int n = 0;
    for (const char* source : {"SQ_CCW.TMP", "SQ_CW.TMP", "CIRCLE.TMP", "ELL.TMP"}) {
        for (u8 keep : {u8(0), u8(1)}) {
            const f32 d = 1.25f;
            const std::string out = "OFF" + std::to_string(n++) + ".TMP";
            EXPECT_TRUE(OffsetContourFile(source, out, keep, 1, 0, d)) << source << " " << int(keep);
            EXPECT_EQ(CamError, 0);
            // Kept direction offsets outwards, reversed inwards.
            queries.push_back("buffers:" + out + ":" + source + ":" + (keep ? "1.25" : "-1.25"));
        }
    }
    // The file form from VekAR1.TMP into VekAR10.TMP, and the buffer form.
    WriteVectorRecords(kDentalOffsetSource, ell);
    EXPECT_TRUE(OffsetOutlineFile(0, 1, 0, 0.5f));
    // The result goes by a fixed name; the copy gives the query a file of its own.
    WriteVectorRecords("ELLCOPY.TMP", ReadVectorRecords(kDentalOffsetResult));
    queries.push_back("buffers:ELLCOPY.TMP:ELL.TMP:-0.5");
    TRecordBuffer in, out;
    AllocRecordBufferN(in, i32(circle.size()));
    std::copy(circle.begin(), circle.end(), in.records);
    // The caller sets the count itself after copying the records in, and later frees both buffers.
    in.count = i32(circle.size());
    OffsetOutlineBuffer(in, out, 2.0f);
    ASSERT_GT(out.count, 4);
    WriteVectorRecords("BUF.TMP", DentalRecords(out.records, out.records + out.count));
    FreeRecordBuffer(in);
    FreeRecordBuffer(out);
    // The circle of radius 8 is expected to come back with radius 6.
    queries.push_back("buffers:BUF.TMP:CIRCLE.TMP:-2");
    const std::vector<std::string> a = test::AskOffsetOracle(RunDir(), queries);
    ASSERT_EQ(a.size(), queries.size()) << "python3-shapely is needed";
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_LT(std::atof(a[i].c_str()), 0.05) << queries[i] << ": " << a[i];

    // Below 0.001 or without a source only the target is emptied.
    WriteVectorRecords("T.TMP", square(false));
    EXPECT_FALSE(OffsetContourFile("SQ_CCW.TMP", "T.TMP", 0, 1, 0, 0.0005f));
    EXPECT_TRUE(ReadVectorRecords("T.TMP").empty());
    WriteVectorRecords("T.TMP", square(false));
    EXPECT_FALSE(OffsetContourFile("NONE.TMP", "T.TMP", 0, 1, 0, 1.0f));
    EXPECT_TRUE(ReadVectorRecords("T.TMP").empty());
}

// The pictures the dialog asked for, by name and size.
std::vector<std::string>* gPictures = nullptr;
PictureByNameProc gPictureBefore = nullptr;
// Notes each name and size once, whatever the position, then passes the call on to the hook that
// was there before, so the picture is still drawn.
void RecordPicture(const std::string& name, i32 x, i32 y, i32 width, i32 height, i32 transparent) {
    const std::string seen = name + " " + std::to_string(width) + "x" + std::to_string(height);
    if (gPictures && std::find(gPictures->begin(), gPictures->end(), seen) == gPictures->end())
        gPictures->push_back(seen);
    if (gPictureBefore) gPictureBefore(name, x, y, width, height, transparent);
}

class DentalBlankDialog : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = ScreenWidth;
        ViewBottom = ScreenHeight;
        RightColumnLeft = i16(ScreenWidth - 176);
        gPictures = &pictures_;
        // The old hook is saved before it is replaced; in the other order RecordPicture would call
        // itself without end.
        gPictureBefore = DrawPictureByNameHook;
        DrawPictureByNameHook = RecordPicture;
    }
    void TearDown() override {
        // The hook is put back before the list is let go, since pictures_ dies with the fixture.
        DrawPictureByNameHook = gPictureBefore;
        gPictures = nullptr;
        HeadlessTest::TearDown();
    }
    std::vector<std::string> pictures_;
};

TEST_F(DentalBlankDialog, EllipseChosenAndWrittenForBothSides) {
    TDentalJobParams job = test::FactoryDentalJob();
    // Form: the second entry; sizes 40 x 30, thickness 16; scaling kept.
    Script("polls 20\nkey Down\nkey Enter\ntext 40\nkey Enter\ntext 30\nkey Enter\ntext 16\nkey Enter\n"
           "png blank-dialog.png\nkey Enter\n");
    u8 result = 0;
    ChooseBlank(job, result);
    // An emptied script shows that the dialog took every key, so it asked for no fewer entries
    // than were scripted.
    EXPECT_TRUE(Backend().ScriptEmpty());
    ASSERT_EQ(result, kBlankAccepted);
    // One choice has to reach all six entries, not only the first.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(+job.BLFORM[k], 2) << k;
        EXPECT_EQ(+job.MBLANX[k], 40.0f) << k;
        EXPECT_EQ(+job.MBLANY[k], 30.0f) << k;
    }
    EXPECT_EQ(+job.MSTAER[0], 16.0f);
    EXPECT_EQ(+job.MATSKAR, 2);
    EXPECT_EQ(+job.BLANKNR, 1);
    EXPECT_EQ(+job.MATX, 40.0f);
    EXPECT_EQ(+job.MATY, 30.0f);
    EXPECT_EQ(+job.MATZ, 16.0f);
    EXPECT_TRUE(Exists(RunPath("blank-dialog.png")));
    for (const char* p :
         {"Olvix_BlankAReEl.GIF 216x135", "Olvix_BlankBAbm.GIF 170x135", "Olvix_BlankCSkal.GIF 150x135"})
        EXPECT_NE(std::find(pictures_.begin(), pictures_.end(), p), pictures_.end()) << p;

    job.ADREHWI = 0;
    ASSERT_TRUE(WriteBlankContour(job, false, "SIDE0.TMP"));
    job.ADREHWI = 180;
    ASSERT_TRUE(BlankContourForSide(job));
    const DentalRecords zero = ReadVectorRecords(RunPath("SIDE0.TMP"));
    const DentalRecords turned = ReadVectorRecords(RunPath(kBlankContourFile));
    ASSERT_EQ(zero.size(), turned.size());
    for (std::size_t i = 0; i < zero.size(); ++i) EXPECT_EQ(+turned[i].y, -zero[i].y) << i;
    WriteVectorRecords("SIDE180.TMP", turned);
    BlankBoundaryFile(job, "INNER.TMP");
    std::vector<TQ2RRecord> r;
    i32 count = 0;
    BuildBlankContour(job, r, count);
    const f64 tol = ArcTolerance(r, 20, 15);
    // The test sets no margin itself: the 0.8 in the last query is the factory job's value and
    // must follow it if that changes.
    const std::vector<std::string> a = AskBlankOracle(
        RunDir(), {"SIDE0.TMP:ellipse:40:30:0", "SIDE180.TMP:ellipse:40:30:0", "INNER.TMP:ellipse:40:30:-0.8"});
    ASSERT_EQ(a.size(), 3u) << "python3-shapely is needed";
    EXPECT_LT(std::atof(a[0].c_str()), tol) << a[0];
    EXPECT_LT(std::atof(a[1].c_str()), tol) << a[1];
    EXPECT_LT(std::atof(a[2].c_str()), 0.01 + tol) << a[2];
}

TEST_F(DentalBlankDialog, CancelChangesNothing) {
    TDentalJobParams job = test::FactoryDentalJob();
    // Comparing the whole job as bytes catches a change in any field, not only in those the dialog
    // shows.
    const std::string before = test::JobBytes(job);
    // Esc comes after the form and the first size were entered, so edits already confirmed must
    // not reach the job either.
    Script("polls 20\nkey Down\nkey Enter\ntext 40\nkey Enter\nkey Esc\n");
    u8 result = 0;
    ChooseBlank(job, result);
    EXPECT_EQ(result, kBlankCancelled);
    EXPECT_EQ(test::JobBytes(job), before);
}

TEST_F(DentalBlankDialog, ScreenPiecesDrawAndGo) {
    // The blank and its usable box fill the view in their colours.
    TDentalJobParams job = test::FactoryDentalJob();
    job.MATX = 40;
    job.MATY = 30;
    // The blank spans ±20 by ±15 and the usable box ±10 by ±5. So (0, 0) lies in the box, (15, 12)
    // only in the blank, and (-19.5, 0) just inside the blank's left edge.
    job.RMMAT.min = MakeRecord(1, -10, -5);
    job.RMMAT.max = MakeRecord(5, 10, 5);
    ClearScreen(0x123456);
    DrawDentalBlank(job);
    i16 x = 0, y = 0;
    WorldToScreen(0, 0, x, y);
    EXPECT_EQ(Pixel(x, y), 0x000082u) << "usable box";
    WorldToScreen(15, 12, x, y);
    EXPECT_EQ(Pixel(x, y), 0xE6E6FFu) << "blank";
    WorldToScreen(-19.5f, 0, x, y);
    EXPECT_EQ(Pixel(x, y), 0xE6E6FFu) << "blank";

    // The frame: top strip and right column in one colour.
    ViewTop = 60;
    // With a strip of 60 above the view and a column of 200 beside it, (5, 5) falls in the strip
    // and the lower right pixel in the column, while the centre belongs to the view and must keep
    // its colour.
    ViewRight = i16(ScreenWidth - 200);
    ClearScreen(0x123456);
    DrawDentalScreenFrame();
    EXPECT_NE(Pixel(5, 5), 0x123456u);
    EXPECT_EQ(Pixel(ScreenWidth - 5, ScreenHeight - 5), Pixel(5, 5));
    EXPECT_EQ(Pixel(ScreenWidth / 2, ScreenHeight / 2), 0x123456u);

    // The about window waits for a key and leaves the screen as it was.
    ClearScreen(0x345678);
    // The key is queued before the call, because the window does not return until it gets one.
    Script("polls 5\nkey Space\n");
    DentalAboutScreen();
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(Pixel(ScreenWidth / 2, ScreenHeight / 2), 0x345678u);
}

}  // namespace
}  // namespace quor
