// Picking objects out of vector files at 4 px per mm (a pick reaches 5 mm):
// the contour at a click, by point and by segment; contours longer than the
// copy buffer; the contour with the nearest end; the path block at a click;
// window selection held against shapely, with long groups that change
// their state late; and failed writes that must not lose a record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "drawing/Picking.h"
#include "drawing/SelectionFixture.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/view/View.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::Pack;
using test::Unpack;
using test::At;
using test::Records;
using test::operator+;

// A contour of n records along x from (x0, y), one mm apart.
Records Line(int n, f32 x0, f32 y) { return test::Contour(n, x0, y); }

class Picking : public test::SelectionFilesTest {};

// The three contours lie more than 20 mm apart, so a click within the 5 mm reach of one cannot
// belong to another. kB carries records of kind 255 and 17 between its points, which must travel
// with it in their place.
const Records kA = {MakeRecord(11, 10, 10), MakeRecord(10, 20, 10), MakeRecord(10, 20, 20)};
const Records kB = {MakeRecord(11, 50, 50), MakeRecord(10, 60, 50), MakeRecord(255, 0, 0), MakeRecord(17, 1, 1),
                    MakeRecord(18, 62, 52)};
const Records kC = {MakeRecord(11, 30, 40), MakeRecord(12, 30, 45, -2)};

TEST_F(Picking, AClickWithinTwentyPixelsMovesTheContourWhole) {
    struct Case {
        const char* what;
        TQ2RRecord at;
        u8 flags;
        Records picked;  // empty: nothing
    };
    // At 4 px per mm an offset of 4.75 mm is 19 px and one of 5.25 mm is 21 px, just inside and
    // just outside the limit of 20. The click at (15, 5.25) is 6.9 mm from the nearest vertex of
    // kA, so it is the distance to the side that finds it.
    const Case cases[] = {
        {"point, 19 px from a vertex", At(20 + 4.75f, 20), kPickRemove, kA},
        {"point, 21 px from every vertex", At(20 + 5.25f, 20), kPickRemove, {}},
        {"segment, 19 px from a side", At(15, 10 - 4.75f), kPickBySegment | kPickRemove, kA},
        {"segment, 21 px from every side", At(15, 10 - 5.25f), kPickBySegment | kPickRemove, {}},
        {"point near a spline end takes its contour", At(62, 53), kPickRemove, kB},
        {"a depth point belongs to its contour", At(30, 46), kPickRemove, kC},
        {"without removal the file keeps it", At(10, 10), 0, kA},
    };
    for (const Case& c : cases) {
        // The selection file already holds a contour, so the pick must be appended behind it
        // instead of replacing it.
        const Records layer = kA + kB + kC, before = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
        Put("Layer0.TMP", layer);
        Put("VekAR1.TMP", before);
        bool found = false;
        SelectContourAt("Layer0.TMP", c.at, c.flags, found);
        EXPECT_EQ(found, !c.picked.empty()) << c.what;
        EXPECT_EQ(Pack(Get("VekAR1.TMP")), Pack(before + c.picked)) << c.what;
        Records rest;
        // The expected layer keeps each contour except the one that was picked with kPickRemove.
        // When nothing is picked, the empty string matches none of them and all three stay.
        for (const Records* r : {&kA, &kB, &kC})
            if (!(c.flags & kPickRemove) || Pack(*r) != Pack(c.picked)) rest = rest + *r;
        EXPECT_EQ(Pack(Get("Layer0.TMP")), Pack(rest)) << c.what;
    }
}

TEST_F(Picking, APickIsDrawnRedOrInTheBackgroundColour) {
    for (u8 flag : {kPickDraw, kPickErase}) {
        ClearScreen(kBack);
        Put("Layer0.TMP", kA);
        Put("VekAR1.TMP", {});
        bool found = false;
        // The click lies on the side of kA from (20, 10) to (20, 20). That side is 10 mm or 40 px
        // long, so more than 30 pixels of the wanted colour leave some slack for how the line is
        // drawn.
        SelectContourAt("Layer0.TMP", At(20, 15), u8(kPickBySegment | flag), found);
        ASSERT_TRUE(found);
        const u32 want = test::TestPaletteColour(flag == kPickDraw ? 12 : 15);
        EXPECT_GT(CountPixels(want, Sx(20) - 1, Sy(20), Sx(20) + 1, Sy(10)), 30) << int(flag);
    }
}

// Longer than the copy buffer: it arrives whole, in order, and leaves the
// layer whole.
TEST_F(Picking, AContourOfAQuarterMillionRecordsIsPickedWhole) {
    Records big;
    big.reserve(250000);
    // The points run in rows of 100, one mm apart in x, with rows 0.01 mm apart in y. The last
    // point, i = 249999, falls on (99, 25.29), about 0.2 mm from the click.
    for (int i = 0; i < 250000; ++i) big.push_back(MakeRecord(i == 0 ? 11 : 10, f32(i % 100), f32(30 + i / 100) * 0.01f));
    // The click is nearest to the last point, far from A and C.
    const Records layer = kA + big + kC;
    Put("Layer0.TMP", layer);
    Put("VekAR1.TMP", {});
    bool found = false;
    SelectContourAt("Layer0.TMP", At(99, 25.5f), kPickRemove, found);
    ASSERT_TRUE(found);
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte strings, which would
    // be megabytes long.
    EXPECT_TRUE(Pack(Get("VekAR1.TMP")) == Pack(big));
    EXPECT_TRUE(Pack(Get("Layer0.TMP")) == Pack(kA + kC));
}

TEST_F(Picking, AFailedWriteLeavesSourceAndSelectionAsTheyWere) {
    test::BoxRecorder boxes;
    const Records before = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
    Put("Layer0.TMP", kA + kB);
    Put("VekAR1.TMP", before);
    // The write to the selection fails as on a full disk. The contour may leave the layer only
    // once its copy is written; otherwise it would be lost from both files.
    faults::FailOperation("VekAR1.TMP", 1, ENOSPC, faults::Op::Write);
    // Starts as true, so the call itself has to set it to false when the write fails.
    bool found = true;
    SelectContourAt("Layer0.TMP", At(20, 20), kPickRemove, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(Pack(Get("Layer0.TMP")), Pack(kA + kB));
    EXPECT_EQ(Pack(Get("VekAR1.TMP")), Pack(before));
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), MessageText(8, -kMessageTextLength));

    // The same for a window.
    faults::ClearFaults();
    // The window covers both contours, so the selection has records to write and runs into the
    // fault.
    faults::FailOperation("VekAR1.TMP", 1, ENOSPC, faults::Op::Write);
    SelectInWindow("Layer0.TMP", MakeBox(0, 0, 100, 100), 0, found);
    EXPECT_FALSE(found);
    EXPECT_EQ(Pack(Get("Layer0.TMP")), Pack(kA + kB));
    EXPECT_EQ(Pack(Get("VekAR1.TMP")), Pack(before));
}

// The kind handed back is that of the end record nearest to the click, which may be the contour's
// first or last record. Unlike a pick by SelectContourAt, the search has no limit: (40, 30) is
// 14.1 mm from the start of kC and still takes it.
TEST_F(Picking, TheContourWithTheNearestEndMovesToANewFile) {
    const Records layer = kA + kB + kC;
    struct Case {
        TQ2RRecord at;
        u8 kind;
        Records moved;
    };
    const Case cases[] = {
        {At(11, 11), 11, kA},  // the start of A
        {At(20, 19), 10, kA},  // the end of A
        {At(62, 55), 18, kB},  // a spline end point is B's last point
        {At(31, 47), 12, kC},
        {At(40, 30), 11, kC},  // no tolerance: the nearest anywhere
    };
    for (const Case& c : cases) {
        Put("Layer0.TMP", layer);
        // The target starts with three records of its own, and the check expects the moved contour
        // alone: the file is replaced, not appended to.
        Put("VekAR5.TMP", Line(3, 0, 0));
        u8 kind = 0;
        MoveContourNearEnd("Layer0.TMP", "VekAR5.TMP", c.at, kind, kPickRemove);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(Pack(Get("VekAR5.TMP")), Pack(c.moved));
        Records rest;
        for (const Records* r : {&kA, &kB, &kC})
            if (Pack(*r) != Pack(c.moved)) rest = rest + *r;
        EXPECT_EQ(Pack(Get("Layer0.TMP")), Pack(rest));
    }
    Put("Empty.TMP", {});
    // Kind starts at 9 so that the 0 for "nothing found" must really be written. The target still
    // holds the contour of the last case and has to be emptied as well.
    u8 kind = 9;
    MoveContourNearEnd("Empty.TMP", "VekAR5.TMP", At(0, 0), kind, kPickRemove);
    EXPECT_EQ(kind, 0);
    EXPECT_TRUE(Get("VekAR5.TMP").empty());
}

// A path block: its 12 header records, path records, the end record.
Records PickPathBlock(f32 y, int points) {
    // Kinds 1, 5, 6 and 7 and the eight from 150 to 157 make up the header, so a block of n points
    // has n + 13 records. The points stand 10 mm apart from x = 10, and every fourth one opens a
    // new contour.
    Records v = {MakeRecord(1, 0, y), MakeRecord(5, 90, y + 1), MakeRecord(6, 0, 0), MakeRecord(7, 0, 0)};
    for (u8 k = 150; k <= 157; ++k) v.push_back(MakeRecord(k, f32(k), y, 1));
    for (int i = 0; i < points; ++i) v.push_back(MakeRecord(i % 4 == 0 ? 11 : 10, f32(10 + 10 * i), y));
    v.push_back(MakeRecord(9, 0, 0));
    return v;
}

TEST_F(Picking, APathBlockIsTakenWithItsHeaderAndItsEndRecord) {
    const Records first = PickPathBlock(20, 5), second = PickPathBlock(40, 7);
    const Records layer = kA + first + second + kC;
    Put("Layer3.TMP", layer);
    TPathHeaderRecords header;
    bool found = false;
    // The nearest points of the second block, (50, 40) and (60, 40), are 5.4 mm away and out of
    // reach, but the line between them is only 2 mm off. A block is thus found by its lines even
    // without kPickBySegment.
    SelectPathBlockAt("Layer3.TMP", "VekAR4.TMP", header, found, kPickRemove, At(55, 42));
    ASSERT_TRUE(found);
    EXPECT_EQ(Pack(Records(header, header + 12)), Pack(Records(second.begin(), second.begin() + 12)));
    // The slot after the twelve header records comes back as a default record; the end record is
    // not handed over in it, nor does it go to the path file.
    EXPECT_EQ(Pack({header[12]}), Pack({TVectorRecord{}}));
    EXPECT_EQ(Pack(Get("VekAR4.TMP")), Pack(Records(second.begin() + 12, second.end() - 1)));
    EXPECT_EQ(Pack(Get("Layer3.TMP")), Pack(kA + first + kC));
    // Nothing within 20 pixels.
    SelectPathBlockAt("Layer3.TMP", "VekAR4.TMP", header, found, kPickRemove, At(55, 30));
    // The first block is still in the layer, but its nearest point (50, 20) is over 11 mm from
    // this click.
    EXPECT_FALSE(found);
    EXPECT_EQ(Pack(Get("Layer3.TMP")), Pack(kA + first + kC));
}

// ---- Window selection ----------------------------------------------------------------------

struct Group {
    // First is an index into the records given to ShapelyGroups. Inside decides a plain window,
    // crossing one with kWindowCrossing.
    i32 first, count;
    bool inside, crossing;
};

// The groups of the records and what shapely says of each.
std::vector<Group> ShapelyGroups(const std::string& dir, const TExtent2D& box, const Records& records) {
    // Writes the box and the records as text, runs the Python script on them and reads back one
    // line per group.
    std::ofstream spec(dir + "window.txt");
    char buf[160];
    std::snprintf(buf, sizeof buf, "box %.9g %.9g %.9g %.9g\n", double(box.min.x), double(box.min.y),
                  double(box.max.x), double(box.max.y));
    spec << buf;
    for (const TVectorRecord& r : records) {
        // Nine significant digits bring a 32-bit float back exactly, so points on the window's
        // edge stay on it for the script too.
        std::snprintf(buf, sizeof buf, "%d %.9g %.9g\n", int(r.kind), double(r.x), double(r.y));
        spec << buf;
    }
    // The text must be flushed to disk before the script opens the file.
    spec.close();
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/drawing/oracles/window_groups.py' '" + dir + "window.txt' '" + dir + "groups.txt'";
    // ASSERT_EQ cannot be used in a function that returns a value. If the script leaves no output,
    // the list stays empty and the caller's assertion stops the test.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::vector<Group> groups;
    std::ifstream in(dir + "groups.txt");
    Group g;
    int inside, crossing;
    while (in >> g.first >> g.count >> inside >> crossing) {
        g.inside = inside != 0;
        g.crossing = crossing != 0;
        groups.push_back(g);
    }
    return groups;
}

// Random groups on a 0.5 mm grid, so that points lie on the window's edges.
Records RandomGroups(std::mt19937& rng, int groups) {
    // Kind 11 fills three of the seven places, so it opens about three groups in seven.
    const u8 openers[] = {11, 11, 11, 128, 151, 18, 1};
    std::uniform_int_distribution<int> len(1, 12), grid(0, 120), pick(0, 6), deep(0, 3);
    Records v;
    for (int g = 0; g < groups; ++g) {
        // Starts lie between 0 and 60 mm. The later points are offset from this start, not from
        // the point before, by at most 4 mm each way, so a group spans at most 8 mm.
        const f32 cx = grid(rng) * 0.5f, cy = grid(rng) * 0.5f;
        v.push_back(MakeRecord(openers[pick(rng)], cx, cy));
        for (int i = 1, n = len(rng); i < n; ++i) {
            std::uniform_int_distribution<int> step(-8, 8);
            const u8 kind = deep(rng) == 0 ? 12 : 10;
            // The two steps are drawn in separate statements because the order in which function
            // arguments are evaluated is unspecified; inside the call, x and y could swap their
            // random numbers between compilers.
            const int dx = step(rng);
            const int dy = step(rng);
            v.push_back(MakeRecord(kind, cx + dx * 0.5f, cy + dy * 0.5f));
        }
    }
    return v;
}

TEST_F(Picking, WindowSelectionAgreesWithShapely) {
    std::mt19937 rng(42);
    const Records records = RandomGroups(rng, 150);
    // The second box holds every group's start, so a plain window leaves out just the groups that
    // step over its edge. The third is 6 mm wide, narrower than a group can be.
    const TExtent2D boxes[] = {MakeBox(10, 10, 40, 30), MakeBox(0, 0, 60, 60), MakeBox(20, 5, 26, 55)};
    const Records before = {MakeRecord(11, -5, -5), MakeRecord(10, -6, -6)};
    for (const TExtent2D& box : boxes) {
        const std::vector<Group> groups = ShapelyGroups(RunDir(), box, records);
        ASSERT_FALSE(groups.empty());
        for (u8 flags : {u8(0), kWindowCrossing, kWindowCopy, u8(kWindowCrossing | kWindowCopy)}) {
            // Both expected files keep the groups in layer order, and the picked ones follow what
            // the selection held before.
            Records picked = before, rest;
            int selected = 0;
            for (const Group& g : groups) {
                const bool take = (flags & kWindowCrossing) ? g.crossing : g.inside;
                selected += take;
                const Records part(records.begin() + g.first, records.begin() + g.first + g.count);
                if (take) picked = picked + part;
                else rest = rest + part;
            }
            // Both sides get groups: crossing takes some, inside leaves some.
            if (flags & kWindowCrossing) {
                ASSERT_GT(selected, 0);
            } else {
                ASSERT_LT(selected, int(groups.size()));
            }
            Put("Layer0.TMP", records);
            Put("VekAR1.TMP", before);
            bool found = false;
            SelectInWindow("Layer0.TMP", box, flags, found);
            EXPECT_EQ(found, selected > 0);
            EXPECT_TRUE(Pack(Get("VekAR1.TMP")) == Pack(picked)) << int(flags);
            EXPECT_TRUE(Pack(Get("Layer0.TMP")) == Pack((flags & kWindowCopy) ? records : rest)) << int(flags);
            // The rest file is left for the caller only when copying.
            EXPECT_EQ(Get("VekAR2.TMP").size(), (flags & kWindowCopy) ? rest.size() : 0u) << int(flags);
        }
    }
}

// A group of 12,000 records whose state changes after record 5000 goes
// whole to one side, in its order, with its start.
TEST_F(Picking, ALongGroupGoesWholeToTheSideItsEndDecides) {
    Records longGroup;
    // The first 6000 records stay within x 10 to 19 and y 10 to 16, well inside the box from 5 to
    // 30. A decision taken from the early records alone would be wrong for the plain window.
    for (int i = 0; i < 12000; ++i) {
        const f32 x = i < 6000 ? 10.0f + f32(i % 10) : 80.0f;  // leaves the box at record 6000
        longGroup.push_back(MakeRecord(i == 0 ? 11 : 10, x, 10.0f + f32(i % 7)));
    }
    const Records small = {MakeRecord(11, 12, 12), MakeRecord(10, 13, 13)};
    const Records far = {MakeRecord(11, 90, 90), MakeRecord(10, 91, 91)};
    const TExtent2D box = MakeBox(5, 5, 30, 30);
    struct Case {
        u8 flags;
        Records picked, rest;
    };
    const Case cases[] = {
        {0, small, longGroup + far},                     // inside: the late outside point rejects it
        {kWindowCrossing, small + longGroup, far},       // crossing: its early points take it
    };
    for (const Case& c : cases) {
        Put("Layer0.TMP", small + longGroup + far);
        Put("VekAR1.TMP", {});
        bool found = false;
        SelectInWindow("Layer0.TMP", box, c.flags, found);
        EXPECT_TRUE(found);
        EXPECT_TRUE(Pack(Get("VekAR1.TMP")) == Pack(c.picked)) << int(c.flags);
        EXPECT_TRUE(Pack(Get("Layer0.TMP")) == Pack(c.rest)) << int(c.flags);
        // The spill file must not outlive the call, whichever side the group went to.
        EXPECT_FALSE(Exists(RunPath(kGroupSpillFile)));
    }
    // Crossing: outside for its first 6000 records, then inside.
    Records late = longGroup;
    // The reversal skips the opening record, because a group has to begin with its kind 11.
    // Records 1 to 6000 now lie at x = 80 and the inside points follow.
    std::reverse(late.begin() + 1, late.end());
    // The opener still stood at x = 10, inside the box, and would have settled the crossing at
    // once.
    late[0].x = 80.0f;
    Put("Layer0.TMP", far + late);
    Put("VekAR1.TMP", {});
    bool found = false;
    SelectInWindow("Layer0.TMP", box, kWindowCrossing, found);
    EXPECT_TRUE(Pack(Get("VekAR1.TMP")) == Pack(late));
    EXPECT_TRUE(Pack(Get("Layer0.TMP")) == Pack(far));
}

TEST_F(Picking, AWindowIsDrawnRed) {
    Put("Layer0.TMP", kA + kB);
    Put("VekAR1.TMP", {});
    bool found = false;
    SelectInWindow("Layer0.TMP", MakeBox(5, 5, 25, 25), 0, found);
    ASSERT_TRUE(found);
    EXPECT_GT(CountPixels(test::TestPaletteColour(12), Sx(20) - 1, Sy(20), Sx(20) + 1, Sy(10)), 30);
    // This area surrounds the first side of kB, which lies outside the window, so nothing there
    // may turn red.
    EXPECT_EQ(CountPixels(test::TestPaletteColour(12), Sx(50), Sy(52), Sx(62), Sy(48)), 0);
}

}  // namespace
}  // namespace quor
