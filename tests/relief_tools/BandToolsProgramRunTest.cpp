// The weave, the wave and the spiral from the relief menus in headless runs:
// special forms item 14 weaves a figure-of-eight (preview PNG, apply), a
// re-edit flips its crossing order, and the rebuild gives the relief of
// the objects byte for byte, with their stored layers and computed anew;
// item 15 lays a wave band along a line; pattern menu item 11 lays a
// spiral about a centre typed in; a selection of two contours is refused
// with text 3924 and goes back to the contour pool.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/SpiralPatternMenu.h"
#include "relief_tools/WaveToolMenu.h"
#include "relief_tools/WeaveToolMenu.h"
#include "support/Recorders.h"

namespace quor {
namespace {

std::vector<TVectorRecord> BprFigureEight() {
    std::vector<TVectorRecord> r;
    for (int k = 0; k <= 121; ++k) {
        const double t = 1.5707963 + 6.2831853 * k / 121;
        r.push_back(MakeRecord(k == 0 ? 11 : 10, f32(10 + 8 * std::sin(t)), f32(10 + 4 * std::sin(2 * t))));
    }
    r.back().x = r.front().x;
    r.back().y = r.front().y;
    return r;
}

// (The relief's rows are stored top first: row 19 of 40 at 0.5 mm lies at
// y = 10.)
class BandToolsRun : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        RegisterReliefObjectType(kWeaveOp, {.tool = ReliefToolWeave, .reEdit = nullptr, .reapply = ReapplyWeaveObject});
        RegisterReliefObjectType(kWaveOp, {.tool = ReliefToolWave, .reEdit = nullptr, .reapply = ReapplyWaveObject});
        RegisterReliefObjectType(kSpiralOp, {.tool = SpiralPatternTool, .reEdit = nullptr,
                                             .reapply = ReapplySpiralPattern});
    }
    void Run(void (*menu)(), const std::string& script) {
        Script(script);
        menu();
        test::Drain(Backend());
    }
    // The rebuild from the objects, with their layers and without.
    void ExpectRebuildsTo(const std::string& want, const std::string& flat, i32 objects) {
        WriteAll(RunPath("RELAR0.TMR"), flat);
        RebuildReliefFromObjects(1);
        EXPECT_EQ(Relief(), want);
        for (i32 n = 1; n <= objects; ++n) ::remove(Cache(n).c_str());
        WriteAll(RunPath("RELAR0.TMR"), flat);
        RebuildReliefFromObjects(1);
        EXPECT_EQ(Relief(), want);
    }
    static constexpr const char* kWait = "wait 3000\n";
};

TEST_F(BandToolsRun, SpecialFormsWeaveAFigureOfEightReEditedAndRebuilt) {
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(BprFigureEight()));
    const std::string flat = Relief();
    Run(ReliefSpecialFormsMenu, Entry(14) + Entry(14) + kWait + "png weave-preview.png\n" + Entry(15) + kWait);
    const std::string woven = Relief();
    EXPECT_NE(woven, flat);
    EXPECT_TRUE(Exists(RunPath("weave-preview.png")));
    ASSERT_NE(Store().find("RWEAVE"), std::string::npos) << Store();
    EXPECT_NE(Store().find(" 2 5 1 "), std::string::npos) << Store();  // form, shape, order
    // At the crossing the later strand goes over: the relief stands higher
    // there than anywhere else along the band.
    const std::vector<i16> h = test::ReliefHeights(woven);
    const i16 crossing = h[std::size_t(19 * 40 + 20)];
    for (i16 v : h) EXPECT_LE(v, crossing);
    ExpectRebuildsTo(woven, flat, 1);

    // A re-edit: the crossing order one on (2: over first, alternating).
    PickObject(1);
    Script(Entry(4) + Entry(15) + kWait);
    OpenReliefToolByOp();
    test::Drain(Backend());
    EXPECT_NE(Store().find(" 2 5 2 "), std::string::npos) << Store();
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    const std::string flipped = Relief();
    EXPECT_NE(flipped, woven);
    ExpectRebuildsTo(flipped, flat, 1);
}

TEST_F(BandToolsRun, SpecialFormsWaveAlongALineAndCancelLeavesTheRelief) {
    const std::vector<TVectorRecord> line = {MakeRecord(11, 2, 10), MakeRecord(10, 18, 10)};
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(line));
    const std::string flat = Relief();
    // Cancelled after a preview: the relief byte for byte, the line back.
    Run(ReliefSpecialFormsMenu, Entry(15) + Entry(11) + kWait + RightClick());
    EXPECT_EQ(Relief(), flat);
    EXPECT_EQ(Store(), "");
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(line));
    // The middle height typed as 3, preview, apply.
    Run(ReliefSpecialFormsMenu, Entry(15) + Entry(4) + "wait 100\ntext 3\nkey Enter\nwait 200\n" + Entry(11) + kWait +
                                    "png wave-preview.png\n" + Entry(12) + kWait);
    const std::string waved = Relief();
    EXPECT_NE(waved, flat);
    EXPECT_NE(Store().find("RWEAS1"), std::string::npos) << Store();
    // The middle (x = 10) stands higher than the ends of the band.
    const std::vector<i16> h = test::ReliefHeights(waved);
    EXPECT_GT(h[std::size_t(19 * 40 + 20)], h[std::size_t(19 * 40 + 6)]);
    EXPECT_GT(h[std::size_t(19 * 40 + 20)], h[std::size_t(19 * 40 + 34)]);
    ExpectRebuildsTo(waved, flat, 1);
}

TEST_F(BandToolsRun, PatternMenuSpiralAboutATypedCentre) {
    const std::string flat = Relief();
    // The centre typed as (9, 11); the spiral: R0 6, R1 1, pitch 1 (the
    // dialog's first three fields).
    const std::string dialog = "wait 200\ntext 6\nkey Tab\nwait 50\ntext 1\nkey Tab\nwait 50\ntext 1\nwait 50\n"
                               "png spiral-dialog.png\nkey F1\nwait 300\n";
    Run(ReliefPatternMenu, Entry(11) + Entry(2) + "wait 100\ntext 9 11\nkey Enter\nwait 200\n" + Entry(3) + dialog +
                               Entry(7) + kWait + "png spiral-preview.png\n" + Entry(8) + kWait);
    const std::string spiral = Relief();
    EXPECT_NE(spiral, flat);
    ASSERT_NE(Store().find("RSCHNE"), std::string::npos) << Store();
    EXPECT_NE(Store().find(" 9 11 6 1 1 "), std::string::npos) << Store();
    // The object's contour: the centre, tagged.
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].kind, 11);
    EXPECT_EQ(f32(stored[0].x), 9.0f);
    EXPECT_EQ(f32(stored[0].y), 11.0f);
    EXPECT_EQ(f32(stored[0].value), -1001.0f);
    ExpectRebuildsTo(spiral, flat, 1);

    // A re-edit moves the centre; the object's contour follows.
    PickObject(1);
    Script(Entry(2) + "wait 100\ntext 10 10\nkey Enter\nwait 200\n" + Entry(8) + kWait);
    OpenReliefToolByOp();
    test::Drain(Backend());
    EXPECT_NE(Store().find(" 10 10 6 1 1 "), std::string::npos) << Store();
    const std::vector<TVectorRecord> moved = test::RecordsOf(Objects());
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(f32(moved[0].x), 10.0f);
    EXPECT_EQ(f32(moved[0].value), -1001.0f);
}

TEST_F(BandToolsRun, TwoContoursAreRefusedAndGoBackToThePool) {
    std::vector<TVectorRecord> two = test::Square(2, 2, 5);
    for (const TVectorRecord& r : test::Square(10, 10, 6)) two.push_back(r);
    for (const int item : {14, 15}) {
        SCOPED_TRACE(item);
        WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(two));
        const std::string flat = Relief();
        test::BoxRecorder boxes;
        Run(ReliefSpecialFormsMenu, Entry(item) + "wait 500\n");
        bool refused = false;
        for (const std::string& t : boxes.Texts()) refused |= t.find(MessageText(kMsgBandOneContour, -39)) != std::string::npos;
        EXPECT_TRUE(refused);
        EXPECT_EQ(Relief(), flat);
        EXPECT_EQ(Store(), "");
        EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(two));
    }
}

}  // namespace
}  // namespace quor
