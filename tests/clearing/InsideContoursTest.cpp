// Flat passes inside the selected contours: every hatch and offset letter
// stays inside the area and out of the island (shapely), the joined hatch
// has fewer lifts, A and Z end with the contours themselves, and the
// contours as the finishing path.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "ClearingFiles.h"
#include "clearing/InsideContours.h"
#include "clearing/ReliefClearing.h"
#include "foundation/base/CamState.h"
#include "relief/ReliefGuardedIo.h"

namespace quor::test {
namespace {

// Every test starts with both global error states at 0 and the same area parked in AREA.TMP. The
// copy kept in area_ is what the written passes are compared with.
class InsideContoursTest : public ClearingFileTest {
protected:
    void SetUp() override {
        ClearingFileTest::SetUp();
        ReliefIoState = 0;
        CamError = 0;
        // A 20 x 16 outline and a 6 x 6 island, each closed by repeating its first point: five
        // records apiece, so the island starts at index 5.
        AddClearPolyline(area_, {{0, 0}, {20, 0}, {20, 16}, {0, 16}, {0, 0}});
        AddClearPolyline(area_, {{7, 5}, {13, 5}, {13, 11}, {7, 11}, {7, 5}});
        Put("AREA.TMP", area_);
    }
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        ClearingFileTest::TearDown();
    }
    // A record of kind 11 is a move-to and starts a new polyline, so a lower count means more
    // lines were joined without a lift.
    static int Moves(const ClearRecords& recs) {
        int n = 0;
        for (const TVectorRecord& r : recs) n += r.kind == 11;
        return n;
    }
    ClearRecords area_;
};

TEST_F(InsideContoursTest, PassesStayInsideTheAreaAndOutOfTheIsland) {
    // The box reaches 5 past the outline on every side, so it cannot keep the passes inside by
    // itself; the contours have to trim them.
    const TQ2RRecord lo{10, -5, -5}, hi{10, 25, 21};
    // Indexed by the letter's character code. A failed ASSERT leaves the test, so the comparisons
    // after the loop see only counts that were filled in.
    int moves[256] = {};
    for (const char letter : {'A', 'a', 'Z', 'z', 'D', 'E', 'F'}) {
        SCOPED_TRACE(std::string(1, letter));
        ReliefIoState = 0;
        CamError = 0;
        // E and F have their own entry point; ClearInsideContours refuses E, as the next test
        // checks.
        const bool ok = letter == 'E' || letter == 'F'
                            ? HatchAndOffsetContours("AREA.TMP", letter, DefaultStageOffsets(), lo, hi, 0.3, 0.8)
                            : ClearInsideContours("AREA.TMP", 'A', letter, lo, hi, DefaultStageOffsets(), 0.3, 0.8);
        ASSERT_TRUE(ok) << ReliefIoState << " " << CamError;
        const ClearRecords out = Get(kStagePassFile);
        ASSERT_GT(out.size(), 20u);
        moves[int(letter)] = Moves(out);
        const std::vector<std::string> o =
            AskClearingOracle("inside " + RunPath("AREA.TMP") + " " + RunPath(kStagePassFile) + " 0.001");
        ASSERT_EQ(o.size(), 1u);
        int outside = -1, count = 0;
        double length = -1;
        ASSERT_EQ(std::sscanf(o[0].c_str(), "%d %lf %d", &outside, &length, &count), 3);
        EXPECT_EQ(outside, 0);
        EXPECT_LT(length, 1e-3);
        if (letter == 'A' || letter == 'Z') {
            // The contours follow the hatch, flat.
            ASSERT_GE(out.size(), area_.size());
            for (std::size_t i = 0; i < area_.size(); ++i) {
                // Counted from the end: with ten area records, record i is matched with
                // out[out.size() - 10 + i], whatever the length of the hatch before it.
                const TVectorRecord& r = out[out.size() - area_.size() + i];
                EXPECT_EQ(r.kind, area_[i].kind);
                EXPECT_EQ(f64(r.x), f64(area_[i].x));
                EXPECT_EQ(f64(r.y), f64(area_[i].y));
            }
        }
    }
    EXPECT_LT(moves[int('a')], moves[int('z')]) << "a joins the hatch lines";
    EXPECT_LT(moves[int('E')], moves[int('F')]) << "E joins the hatch lines";
}

TEST_F(InsideContoursTest, RefusalsAndTheFlatContours) {
    const TQ2RRecord lo{10, -5, -5}, hi{10, 25, 21};
    WriteAll(RunPath(kStagePassFile), "OLD");
    EXPECT_FALSE(ClearInsideContours("AREA.TMP", 'A', 'E', lo, hi, DefaultStageOffsets(), 0, 0.8));
    EXPECT_EQ(ReliefIoState, kReliefIoUnknownStrategy);
    EXPECT_TRUE(Get(kStagePassFile).empty());
    // Cleared by hand so that the state checked next comes from the second refusal.
    ReliefIoState = 0;
    EXPECT_FALSE(HatchAndOffsetContours("AREA.TMP", 'E', DefaultStageOffsets(), lo, hi, 0, -1));
    EXPECT_EQ(ReliefIoState, 2);
    // The parked selection as the path: points become line-tos, z 0.
    ReliefIoState = 0;
    // The edits go into a copy: one point gets kind 12 and another a depth of 4.5, and both must
    // come out flattened.
    ClearRecords sel = area_;
    sel[2].kind = 12;
    sel[3].value = 4.5f;
    Put(kParkedSelectionFile, sel);
    ContoursToFlatPath();
    const ClearRecords flat = Get(kStagePassFile);
    ASSERT_EQ(flat.size(), sel.size());
    EXPECT_EQ(flat[2].kind, 10);
    EXPECT_EQ(f64(flat[3].value), 0.0);
    // Index 7 is the island's corner (13, 11), so the second contour is carried over as well, its
    // x unchanged.
    EXPECT_EQ(f64(flat[7].x), f64(sel[7].x));
}

}  // namespace
}  // namespace quor::test
