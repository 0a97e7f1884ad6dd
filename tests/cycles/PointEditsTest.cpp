// The record work of deleting, moving and lifting single points: the
// contour a click leaves, the contours a window leaves, and where heights
// go at a contour's start and end.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cycles/PointEdits.h"

namespace quor {
namespace {

using PointRecs = std::vector<TVectorRecord>;

// Kind 11 opens a contour and kind 10 is a flat point. On kind 12 the value is the point's height;
// on kind 11 it is a link number that edits must carry or drop.
TVectorRecord PtRec(u8 kind, f32 x, f32 y, f32 v = 0) { return MakeRecord(kind, x, y, v); }

// Flattening the records to text lets one EXPECT_EQ compare count, order and all four fields, and
// a failure prints both lists. %g keeps six significant digits, so smaller differences pass
// unseen.
std::string PointShape(const PointRecs& r) {
    std::string s;
    for (const TVectorRecord& v : r) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%d(%g,%g,%g) ", v.kind, double(v.x), double(v.y), double(v.value));
        s += buf;
    }
    return s;
}

// The corners go in as given, so the callers pass the lower-left one first.
TExtent2D PointBox(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D w{};
    w.min = TQ2RRecord{0, x0, y0};
    w.max = TQ2RRecord{0, x1, y1};
    return w;
}

// A(0,0) B(10,0) C(10,10) D(0,10), closed back at A.
PointRecs PointSquare(f32 link = 0) {
    // A is stored twice, as records 0 and 4, so an edit of that point has to change both or the
    // contour opens. Only the opening record carries the link.
    return {PtRec(11, 0, 0, link), PtRec(10, 10, 0), PtRec(10, 10, 10), PtRec(10, 0, 10), PtRec(10, 0, 0)};
}

TEST(PointEdits, DeleteAtAClick) {
    const PointRecs square = PointSquare();
    // A 3D start is a pair: a kind 11 record and a kind 12 record at the same x and y that holds
    // the height. Deleting A here must remove records 0, 1 and 4 together.
    PointRecs pair3d{PtRec(11, 0, 0), PtRec(12, 0, 0, 2), PtRec(12, 10, 0, 3), PtRec(12, 10, 10, 4), PtRec(12, 0, 0, 2)};
    struct Case {
        const char* what;
        // Index of the clicked record, counted from 0.
        PointRecs contour;
        int k;
        PointRecs expected;
    } cases[] = {
        {"a two-record contour goes whole", {PtRec(11, 0, 0), PtRec(10, 5, 5)}, 1, {}},
        {"the start of a closed contour (found as its last record): D,B,C,D", square, 4,
         {PtRec(11, 0, 10), PtRec(10, 10, 0), PtRec(10, 10, 10), PtRec(10, 0, 10)}},
        {"the end of an open contour", {PtRec(11, 0, 0), PtRec(10, 5, 0), PtRec(10, 5, 5)}, 2, {PtRec(11, 0, 0), PtRec(10, 5, 0)}},
        {"the start of an open contour", {PtRec(11, 0, 0, -3), PtRec(10, 5, 0), PtRec(10, 5, 5)}, 0,
         {PtRec(11, 5, 0), PtRec(10, 5, 5)}},
        {"the start of an open contour with a point with z after it: unchanged",
         {PtRec(11, 0, 0), PtRec(12, 5, 0, 1), PtRec(10, 5, 5)}, 0, {PtRec(11, 0, 0), PtRec(12, 5, 0, 1), PtRec(10, 5, 5)}},
        {"a middle point", square, 2, {PtRec(11, 0, 0), PtRec(10, 10, 0), PtRec(10, 0, 10), PtRec(10, 0, 0)}},
        {"a closed contour's 3D start pair: closed again at the new start", pair3d, 1,
         {PtRec(11, 10, 0), PtRec(12, 10, 0, 3), PtRec(12, 10, 10, 4), PtRec(12, 10, 0, 3)}},
    };
    // The contour is edited in place, hence the non-const reference.
    for (Case& k : cases) {
        DeletePointInContour(k.contour, k.k);
        EXPECT_EQ(PointShape(k.contour), PointShape(k.expected)) << k.what;
    }
}

TEST(PointEdits, DeleteInAWindowOverTwoContours) {
    // The window holds the start of the square and the middle of a line.
    PointRecs in = PointSquare(-3);
    // The nonzero link shows whether the opening record survived or a later point was made the new
    // start.
    const PointRecs line{PtRec(11, 20, 0, -5), PtRec(10, 21, 1), PtRec(10, 30, 0)};
    in.insert(in.end(), line.begin(), line.end());
    in.push_back(PtRec(255, 0, 0));
    // From the square, A (both records) and B fall inside, so C becomes the start and a copy of C
    // closes the contour again. From the line only (30,0) is left, as a lone opening record. Both
    // new starts have link 0, and the 255 record is not in the result.
    const PointRecs out = DeletePointsInWindow(in, PointBox(-1, -1, 22, 2));
    EXPECT_EQ(PointShape(out), PointShape({PtRec(11, 10, 10), PtRec(10, 0, 10), PtRec(10, 10, 10), PtRec(11, 30, 0)}));
    // Only the middle of the line: the start survives with its link.
    const PointRecs middle = DeletePointsInWindow(line, PointBox(20.5f, 0.5f, 22, 2));
    EXPECT_EQ(PointShape(middle), PointShape({PtRec(11, 20, 0, -5), PtRec(10, 30, 0)}));
    // A start with z survives as a start pair.
    const PointRecs lifted{PtRec(11, 0, 0), PtRec(12, 5, 0, 2), PtRec(12, 9, 9, 3)};
    // Here the point with z takes over as start, while a click on such a start leaves the contour
    // unchanged.
    EXPECT_EQ(PointShape(DeletePointsInWindow(lifted, PointBox(-1, -1, 1, 1))),
              PointShape({PtRec(11, 5, 0), PtRec(12, 5, 0, 2), PtRec(12, 9, 9, 3)}));
}

TEST(PointEdits, MovingTheClosingRecordMovesTheStart) {
    PointRecs c = PointSquare(-3);
    TVectorRecord prev, next;
    // Record 4 is A again, so its next neighbour is B at index 1, not the opening record at the
    // same place.
    MovePointNeighbours(c, 4, prev, next);
    EXPECT_EQ(PointShape({prev, next}), PointShape({c[3], c[1]}));
    MovePointInContour(c, 4, -2, -3, 10, 0);
    EXPECT_EQ(PointShape(c),
              PointShape({PtRec(11, -2, -3, -3), PtRec(10, 10, 0), PtRec(10, 10, 10), PtRec(10, 0, 10), PtRec(10, -2, -3)}));
    PointRecs open{PtRec(11, 0, 0), PtRec(10, 5, 0)};
    // An open contour has nothing after its last record, so that record is returned as its own
    // next neighbour.
    MovePointNeighbours(open, 1, prev, next);
    EXPECT_EQ(PointShape({prev, next}), PointShape({open[0], open[1]}));
    PointRecs all = PointSquare();
    // B and C lie in the window and shift by (1, 2); A and D stay.
    MovePointsInWindow(all, PointBox(9, -1, 11, 11), 1, 2);
    EXPECT_EQ(PointShape(all),
              PointShape({PtRec(11, 0, 0), PtRec(10, 11, 2), PtRec(10, 11, 12), PtRec(10, 0, 10), PtRec(10, 0, 0)}));
}

TEST(PointEdits, HeightsAtStartsEndsAndInWindows) {
    struct Case {
        const char* what;
        PointRecs records;
        int k;
        PointRecs expected;
        // The expected return value: how many records the call added, by which the indices of
        // later records shift.
        int inserted;
    } cases[] = {
        {"the start of A,B: a copy of A with z after it", {PtRec(11, 0, 0, -3), PtRec(10, 5, 0)}, 0,
         {PtRec(11, 0, 0, -3), PtRec(12, 0, 0, 2), PtRec(10, 5, 0)}, 1},
        {"B away from A: A, A, B", {PtRec(11, 0, 0), PtRec(10, 5, 0)}, 1, {PtRec(11, 0, 0), PtRec(10, 0, 0), PtRec(12, 5, 0, 2)}, 1},
        {"a start pair: the pair's point", {PtRec(11, 0, 0), PtRec(12, 0, 0, 1), PtRec(10, 5, 0)}, 0,
         {PtRec(11, 0, 0), PtRec(12, 0, 0, 2), PtRec(10, 5, 0)}, 0},
        {"the closing record lifts its start too", PointSquare(), 4,
         {PtRec(11, 0, 0), PtRec(12, 0, 0, 2), PtRec(10, 10, 0), PtRec(10, 10, 10), PtRec(10, 0, 10), PtRec(12, 0, 0, 2)}, 1},
        {"a middle point", PointSquare(), 2,
         {PtRec(11, 0, 0), PtRec(10, 10, 0), PtRec(12, 10, 10, 2), PtRec(10, 0, 10), PtRec(10, 0, 0)}, 0},
    };
    for (Case& k : cases) {
        // This call must come first, as it changes the records compared below.
        EXPECT_EQ(SetPointHeightAt(k.records, k.k, 2), k.inserted) << k.what;
        EXPECT_EQ(PointShape(k.records), PointShape(k.expected)) << k.what;
    }
    // A window over the square's start and over B of the next contour:
    // each point lifted once, the rest untouched.
    PointRecs layer = PointSquare(-3);
    layer.push_back(PtRec(11, 20, 0));
    layer.push_back(PtRec(10, 30, 0));
    // A is met as records 0 and 4, yet only one height record is inserted; the closing record just
    // turns into kind 12.
    SetPointHeightsInWindow(layer, PointBox(-1, -1, 1, 1), 4);
    // The lifted point directly follows its contour's start, so a flat copy of (20,0) goes in
    // between, and the seven records end up as nine.
    SetPointHeightsInWindow(layer, PointBox(29, -1, 31, 1), 5);
    EXPECT_EQ(PointShape(layer), PointShape({PtRec(11, 0, 0, -3), PtRec(12, 0, 0, 4), PtRec(10, 10, 0), PtRec(10, 10, 10),
                                             PtRec(10, 0, 10), PtRec(12, 0, 0, 4), PtRec(11, 20, 0), PtRec(10, 20, 0),
                                             PtRec(12, 30, 0, 5)}));
}

}  // namespace
}  // namespace quor
