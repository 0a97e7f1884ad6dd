// The relief tool kit: Bezier edge profiles against de Casteljau in numpy,
// the combine-mode menu (marks, InActiv, extras, run by script), the caption
// and icon tables, the view frame, the tagged store into the parked
// selection, the percent progress and loading selections of any size.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "support/Headless.h"

namespace quor {
namespace {

using RtkRecs = std::vector<TVectorRecord>;

class ReliefToolKit : public test::RunDirTest {};
class ReliefToolKitMenus : public test::HeadlessTest {};

std::string RtkBytes(const RtkRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

RtkRecs RtkContour(f32 tag, i32 points, f32 x0) {
    RtkRecs r;
    r.push_back(MakeRecord(11, x0, 0, tag));
    for (i32 k = 1; k < points; ++k) r.push_back(MakeRecord(10, x0 + f32(k), f32(k % 3), 0));
    return r;
}

TEST_F(ReliefToolKit, BezierProfilesLieOnTheCurve) {
    struct Case {
        i16 type;
        f32 top, step, width, a1, a2;
        i32 leading;  // records before the curve
        bool footRecord;
    };
    const Case cases[] = {
        {0, 5, 0, 8, 45, 45, 1, false},   {0, 5, 1.5f, 8, 30, 10, 2, false}, {0, 2, 0.5f, 12, 90, 0, 2, false},
        {1, 4, 1, 6, 45, -30, 2, false},  {1, 4, 0, 6, 0, 0, 1, false},      {2, 6, 2, 5, -45, 20, 1, true},
        {2, 6, 0, 5, 60, 60, 1, false},
    };
    for (const Case& c : cases) {
        TVectorRecord p0, p1, p2, p3;
        RtkRecs recs;
        i32 count = 0;
        f32 handle = 0;
        i16 result = 0;
        BuildBezierProfile(c.type, p0, p1, c.top, c.step, c.width, c.a1, c.a2, p2, p3, recs, count, handle, result);
        const std::string what = std::to_string(c.type) + " " + std::to_string(c.step) + " " + std::to_string(c.a1);
        ASSERT_EQ(count, c.leading + kBezierProfileSegments + (c.footRecord ? 1 : 0)) << what;
        EXPECT_EQ(result, 2) << what;
        const f32 l = std::sqrt(c.top * c.top + c.width * c.width) / 3;
        EXPECT_FLOAT_EQ(handle, std::min(l, c.width)) << what;
        EXPECT_EQ(+(recs[0].kind), 11) << what;
        const std::string out = RunPath("casteljau.txt");
        char args[512];
        std::snprintf(args, sizeof args, "'%s' %d %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g", out.c_str(),
                      kBezierProfileSegments, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
        ASSERT_TRUE(test::RunReliefOracle("casteljau_oracle.py", args));
        // The control points of the table, worked out here once more.
        const f32 h = std::min(l, c.top - c.step);
        const f64 a1 = c.a1 * M_PI / 180, a2 = c.a2 * M_PI / 180;
        EXPECT_NEAR(+(p1.x) - +(p0.x), std::cos(a1) * handle, 1e-5) << what;
        EXPECT_NEAR(+(p1.y) - +(p0.y), std::sin(a1) * h, 1e-5) << what;
        EXPECT_NEAR(+(p3.x) - +(p2.x), std::cos(a2) * handle, 1e-5) << what;
        std::ifstream in(out);
        for (i32 k = 0; k < kBezierProfileSegments; ++k) {
            f64 x = 0, y = 0;
            in >> x >> y;
            const TVectorRecord& r = recs[std::size_t(c.leading + k)];
            EXPECT_EQ(+(r.kind), 10);
            EXPECT_NEAR(+(r.x), x, 1e-4) << what << " point " << k;
            EXPECT_NEAR(+(r.y), y, 1e-4) << what << " point " << k;
        }
        if (c.footRecord) {
            EXPECT_FLOAT_EQ(recs.back().x, c.width);
            EXPECT_FLOAT_EQ(recs.back().y, 0);
        }
    }
    // Leading records by type.
    TVectorRecord p0, p1, p2, p3;
    RtkRecs recs;
    i32 count = 0;
    f32 handle = 0;
    i16 result = 0;
    BuildBezierProfile(1, p0, p1, 4, 1, 6, 0, 0, p2, p3, recs, count, handle, result);
    EXPECT_FLOAT_EQ(+(recs[0].y), 4);
    EXPECT_FLOAT_EQ(+(recs[1].x), 1);
    EXPECT_FLOAT_EQ(+(recs[1].y), 4);
    BuildBezierProfile(0, p0, p1, 4, 1, 6, 0, 0, p2, p3, recs, count, handle, result);
    EXPECT_FLOAT_EQ(+(recs[1].x), 0);
    EXPECT_FLOAT_EQ(+(recs[1].y), 1);
    // Another type: nothing.
    BuildBezierProfile(3, p0, p1, 4, 1, 6, 0, 0, p2, p3, recs, count, handle, result);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(result, 3);
}

TEST_F(ReliefToolKit, CaptionAndIconTables) {
    struct Case {
        TCombineMode mode;
        const char* caption;
        const char* icon;
    };
    const Case cases[] = {
        {4, "ADD (+)", "1_LOGADD32"},     {5, "SUB (-)", "1_LOGSUB32"},        {0, "COPY", "1_LOGCOPY32"},
        {2, "AND (min)", "1_LOGAND32"},   {1, "OR (max)", "1_LOGOR32"},        {8, "-OR (min)", "1_LOGMINOR32"},
        {6, "INVERS", "_LOGINVERS"},      {7, "SKAL (mul)", "1_LOGSKAL32"},    {20, "AND (Clr)", "1_LOGANDCLR32"},
        {0x84, "InActiv", "1_LOGINAKTIV32"}, {0x80, "InActiv", "1_LOGINAKTIV32"},
        {3, "keep", "keep"},              {19, "keep", "keep"},
    };
    for (const Case& c : cases) {
        std::string caption = "keep", icon = "keep";
        CombineModeCaption(c.mode, caption);
        CombineModeIcon(c.mode, icon);
        EXPECT_EQ(caption, c.caption) << int(c.mode);
        EXPECT_EQ(icon, c.icon) << int(c.mode);
    }
    struct Gradient {
        TGradientType type;
        const char* icon;
        i16 message;
    };
    const Gradient gradients[] = {{0, "1_LINSPRUNG32", 0},        {1, "1_LINLINEAR32", 2570},
                                  {2, "1_LINRADIUS32", 3105},     {4, "1_LINPARABEL32", 2571},
                                  {7, "1_LINPARABEL32", 2571},    {5, "1_LINCUBIC32", 2572},
                                  {3, "keep", -1},                {9, "keep", -1}};
    for (const Gradient& g : gradients) {
        std::string caption = "keep", icon = "keep";
        GradientTypeCaption(g.type, caption);
        GradientTypeIcon(g.type, icon);
        EXPECT_EQ(icon, g.icon) << int(g.type);
        if (g.message < 0) {
            EXPECT_EQ(caption, "keep");
        } else if (g.message == 0) {
            EXPECT_EQ(caption, "Planar");
        } else {
            EXPECT_EQ(caption, MessageText(g.message, -29));
        }
    }
}

TEST_F(ReliefToolKit, ViewFrameWithAliasedIndexAndCount) {
    LayoutLimits.min.x = 0, LayoutLimits.min.y = 0, LayoutLimits.max.x = 100, LayoutLimits.max.y = 50;
    TReliefRaster layer;
    layer.header.dy = 0.5f;
    RtkRecs recs = RtkContour(0, 4, 10);
    TExtent2D e;
    e.min.x = -5, e.min.y = 2, e.max.x = 20, e.max.y = 60;
    i32 n = 4;
    AppendViewFrame(recs, e, layer, n, n);
    ASSERT_EQ(n, 9);
    ASSERT_GE(recs.size(), 9u);
    EXPECT_FLOAT_EQ(+(e.min.x), -5.01f);
    EXPECT_FLOAT_EQ(+(e.min.y), 0);
    EXPECT_FLOAT_EQ(+(e.max.x), 100);
    EXPECT_FLOAT_EQ(+(e.max.y), 60.01f);
    const f32 want[5][2] = {{-5.01f, 0}, {100, 0}, {100, 60.01f}, {-5.01f, 60.01f}, {-5.01f, 0}};
    for (i32 k = 0; k < 5; ++k) {
        EXPECT_EQ(+(recs[std::size_t(4 + k)].kind), k == 0 ? 11 : 10);
        EXPECT_FLOAT_EQ(+(recs[std::size_t(4 + k)].x), want[k][0]);
        EXPECT_FLOAT_EQ(+(recs[std::size_t(4 + k)].y), want[k][1]);
        EXPECT_EQ(+(recs[std::size_t(4 + k)].value), 0.0f);
    }
    // The layer's dy raises the top of the layout limits.
    TExtent2D small;
    small.min.x = 1, small.min.y = 1, small.max.x = 2, small.max.y = 2;
    i32 start = 0, count = 0;
    AppendViewFrame(recs, small, layer, start, count);
    EXPECT_EQ(count, 5);
    EXPECT_FLOAT_EQ(+(small.max.y), 50.5f);
}

TEST_F(ReliefToolKit, StoreAtTagReplacesExactlyTheTaggedObject) {
    const RtkRecs before = RtkContour(-1001, 4, 0), after = RtkContour(-1003, 5, 100);
    RtkRecs tagged = RtkContour(-1002, 6, 50);
    const RtkRecs second = RtkContour(-1002, 3, 70);  // the object's second contour
    tagged.insert(tagged.end(), second.begin(), second.end());
    for (i32 points : {2, 9, 20}) {
        RtkRecs parked = before;
        parked.insert(parked.end(), tagged.begin(), tagged.end());
        parked.insert(parked.end(), after.begin(), after.end());
        WriteAll(RunPath("VekArZw.TMP"), RtkBytes(parked));
        const RtkRecs fresh = RtkContour(-1002, points, 60);
        WriteAll(RunPath("VekAR1.TMP"), RtkBytes(fresh));
        StoreSelectionAtTag(-1002);
        RtkRecs want = before;
        want.insert(want.end(), fresh.begin(), fresh.end());
        want.insert(want.end(), after.begin(), after.end());
        EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), RtkBytes(want)) << points;
        EXPECT_FALSE(Exists(RunPath("VekArZw.TMP.part")));
    }
    // Tag 0 and a tag not found append.
    for (f32 tag : {0.0f, -1999.0f}) {
        WriteAll(RunPath("VekArZw.TMP"), RtkBytes(before));
        WriteAll(RunPath("VekAR1.TMP"), RtkBytes(after));
        StoreSelectionAtTag(tag);
        RtkRecs want = before;
        want.insert(want.end(), after.begin(), after.end());
        EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), RtkBytes(want)) << tag;
    }
}

TEST_F(ReliefToolKit, PercentProgressStaysWithinItsRange) {
    struct Case {
        f64 first, last, value;
        i32 percent;
    };
    const Case cases[] = {
        {0, 200, 50, 25},   {0, 200, 400, 100}, {5, 5, 5.4, 40},    {5, 5, 9, 100},
        {10, 0, 5, 50},     {10, 0, 20, 0},     {10, 0, -5, 100},   {0, 10, -3, 0},
        {0, 10, NAN, 0},
    };
    for (const Case& c : cases) {
        f64 start = 0, factor = 0;
        BeginPercentProgress(start, factor, c.first, c.last);
        EXPECT_EQ(PercentOf(+(c.value), start, factor), c.percent) << c.first << " " << c.last << " " << +(c.value);
        ShowPercentProgress(c.value, start, factor);
    }
}

TEST_F(ReliefToolKit, SelectionsLoadWholeWithTheirExtent) {
    // More records than the old 200,000 limit: all of them arrive.
    RtkRecs big(200500, MakeRecord(10, 1, 1));
    big[0] = MakeRecord(11, 0, 0);
    big[100].value = -10000;
    big.back() = MakeRecord(10, 300, -7);
    WriteAll(RunPath("VekAR1.TMP"), RtkBytes(big));
    RtkRecs recs;
    TExtent2D e;
    i32 count = 0;
    LoadSelectionWithExtent(recs, e, count);
    ASSERT_EQ(count, 200500);
    EXPECT_FLOAT_EQ(+(e.max.x), 300);
    EXPECT_FLOAT_EQ(+(e.min.y), -7);
    EXPECT_EQ(+(recs[100].kind), 11);
    EXPECT_EQ(+(recs[101].kind), 10);
    // One record: an empty extent.
    WriteAll(RunPath("VekAR1.TMP"), RtkBytes({MakeRecord(11, 5, 5)}));
    LoadSelectionWithExtent(recs, e, count);
    EXPECT_EQ(count, 1);
    EXPECT_GT(+(e.min.x), +(e.max.x));
    // Point records become line records; several contours are seen.
    RtkRecs pts = RtkContour(0, 3, 0);
    pts[1].kind = 12;
    pts[1].value = 3;
    WriteAll(RunPath("VekAR1.TMP"), RtkBytes(pts));
    EXPECT_FALSE(SelectionHasSeveralContours());
    FlattenSelectionPoints();
    LoadSelectionRecords(recs, count);
    EXPECT_EQ(+(recs[1].kind), 10);
    EXPECT_EQ(+(recs[1].value), 0.0f);
    RtkRecs two = RtkContour(0, 3, 0), more = RtkContour(0, 2, 5);
    two.insert(two.end(), more.begin(), more.end());
    SaveSelectionRecords(two.data(), i32(two.size()));
    EXPECT_TRUE(SelectionHasSeveralContours());
}

// The combine-mode menu: the marks and states it runs with, and by script
// the InActiv toggle, a plain choice and Esc.
TEST_F(ReliefToolKitMenus, CombineModeMenu) {
    TMenuList menu;
    FillCombineModeMenu(0, 0x84, menu);
    EXPECT_EQ(menu.Title.Str(), "Combine");
    EXPECT_EQ(menu.States[0], 257);  // ADD marked though inactive
    for (int k = 1; k < 6; ++k) EXPECT_EQ(menu.States[std::size_t(k)], 258) << k;
    EXPECT_EQ(menu.Captions[6].Str(), "InActiv");
    EXPECT_EQ(menu.States[6], 52);
    EXPECT_EQ(menu.Captions[7].Str(), "");
    const std::vector<TCombineMode> all = CombineModeMenuEntries(0x1C0);
    EXPECT_EQ(all, (std::vector<TCombineMode>{4, 5, 0, 2, 1, 8, 6, 7, 20, 0x80}));
    EXPECT_EQ(CombineModeMenuEntries(0x100), (std::vector<TCombineMode>{4, 5, 0, 2, 1, 8, 20, 0x80}));

    // Run by keys with the pointer away from the menu: Down n times outlines
    // entry n, Enter takes it.
    auto pick = [&](int downs) {
        std::string s = "move 10 600\nwait 50\n";
        for (int k = 0; k < downs; ++k) s += "key Down\nwait 20\n";
        Script(s + "key Enter\nwait 100\n");
    };
    TCombineMode mode = 0x84;
    pick(7);
    CombineModeMenu(0, mode);
    EXPECT_EQ(mode, 0x04);
    pick(7);
    CombineModeMenu(0, mode);
    EXPECT_EQ(mode, 0x84);
    pick(3);
    CombineModeMenu(0, mode);
    EXPECT_EQ(mode, 0x00);  // COPY, InActiv cleared
    Script("move 10 600\nwait 50\nkey Esc\nwait 100\n");
    mode = 0x85;
    CombineModeMenu(0x1C0, mode);
    EXPECT_EQ(mode, 0x85);
    TGradientType type = 1;
    pick(5);
    GradientTypeMenu(type);
    EXPECT_EQ(type, 5);
}

}  // namespace
}  // namespace quor
