// The working frame and the reference-point move on fixture layer files:
// where the drawing and the layout limits end up, and one undo restoring
// them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/UndoStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "shell/DialogFields.h"
#include "shell/WorkFrame.h"
#include "shell/WorkFrameMenu.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class WorkFrame : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        AllocUndoStacks();
        LayerCount = 15;
        CurrentLayer = 0;
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), "");
        // Layer 0: a 100 x 50 rectangle from (30, 40); layer 2: one line inside it.
        WriteLayer(0, {{10, 30, 40}, {11, 130, 40}, {11, 130, 90}, {11, 30, 90}, {11, 30, 40}});
        WriteLayer(2, {{10, 50, 50}, {11, 60, 60}});
        LayoutLimits = Box(0, 0, 200, 150);
    }
    struct Pt {
        u8 kind;
        f32 x, y;
    };
    void WriteLayer(int n, const std::vector<Pt>& pts) {
        std::string bytes;
        for (const Pt& p : pts) {
            const TVectorRecord r = MakeRecord(p.kind, p.x, p.y);
            bytes.append(reinterpret_cast<const char*>(&r), 13);
        }
        WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), bytes);
    }
    TVectorRecord First(int n) {
        const std::string b = ReadAll(RunPath("Layer" + std::to_string(n) + ".TMP"));
        TVectorRecord r{};
        if (b.size() >= 13) std::memcpy(&r, b.data(), 13);
        return r;
    }
    static TExtent2D Box(f32 x1, f32 y1, f32 x2, f32 y2) {
        TExtent2D e;
        e.min = {1, x1, y1};
        e.max = {5, x2, y2};
        return e;
    }
    TWorkFrame DataFrame(bool all) {
        TWorkFrame f;
        DataExtentOfLayers(all, f.data, f.width, f.height);
        return f;
    }
};

void ExpectBox(const TExtent2D& e, f32 x1, f32 y1, f32 x2, f32 y2) {
    EXPECT_NEAR(f32(e.min.x), x1, 1e-4);
    EXPECT_NEAR(f32(e.min.y), y1, 1e-4);
    EXPECT_NEAR(f32(e.max.x), x2, 1e-4);
    EXPECT_NEAR(f32(e.max.y), y2, 1e-4);
}

TEST_F(WorkFrame, MarginsBottomLeftPutTheFrameAtTheOriginAndOneUndoRestores) {
    TWorkFrame f = DataFrame(true);
    EXPECT_FLOAT_EQ(f.width, 100);
    EXPECT_FLOAT_EQ(f.height, 50);
    f.mx = 10;
    f.my = 5;
    ApplyWorkFrame(kRefLeft | kRefBottom, f, true);
    ExpectBox(LayoutLimits, 0, 0, 120, 60);
    EXPECT_FLOAT_EQ(f32(First(0).x), 10);
    EXPECT_FLOAT_EQ(f32(First(0).y), 5);
    EXPECT_FLOAT_EQ(f32(First(2).x), 30);  // every layer moved by (-20, -35)
    EXPECT_FLOAT_EQ(f32(First(2).y), 15);

    ASSERT_TRUE(RestoreUndoState(0));
    ExpectBox(LayoutLimits, 0, 0, 200, 150);
    EXPECT_FLOAT_EQ(f32(First(0).x), 30);
    EXPECT_FLOAT_EQ(f32(First(2).y), 50);
}

TEST_F(WorkFrame, FrameSizesWholeMillimetresAndNarrowFrames) {
    TWorkFrame f = DataFrame(true);
    // Frame mode: a frame 150 wide for 100 mm of data gives margins of 25.
    EXPECT_FLOAT_EQ(MarginForFrameSize(150, f.width), 25);

    // Entry 7 on 100.0 x 49.2: 101 x 50 about the data's centre.
    f.data = Box(30, 40, 130, 89.2f);
    f.width = 100.0f;
    f.height = 49.2f;
    GrowToWholeMillimetres(f);
    EXPECT_FLOAT_EQ(f.width, 101);
    EXPECT_FLOAT_EQ(f.height, 50);
    ExpectBox(WorkFrameBox(f), 29.5f, 39.6f, 130.5f, 89.6f);

    // A margin that leaves less than 0.1 mm is refused.
    struct Case {
        f32 mx, my;
        bool narrow;
    } cases[] = {{0, 0, false}, {-49.9f, 0, false}, {-49.96f, 0, true}, {0, -25.5f, true}, {-60, 10, true}};
    for (const Case& c : cases) {
        TWorkFrame n = DataFrame(true);
        n.mx = c.mx;
        n.my = c.my;
        EXPECT_EQ(WorkFrameTooNarrow(n), c.narrow) << c.mx << " " << c.my;
    }
}

TEST_F(WorkFrame, ReferencePointMovesOnlyWhenTheChoiceIsNotAtTheOrigin) {
    LayoutLimits = Box(0, 0, 200, 150);
    // Bottom-left already lies at the origin: nothing moves, no undo level.
    EXPECT_FALSE(MoveReferencePointToOrigin(kRefLeft | kRefBottom, kRefLeft | kRefBottom, true));
    {
        test::BoxRecorder boxes(kIdOk);
        EXPECT_FALSE(RestoreUndoState(0));
    }
    // Top right: the limits end at (0, 0), the drawing lies below-left.
    EXPECT_TRUE(MoveReferencePointToOrigin(kRefRight | kRefTop, kRefLeft | kRefBottom, true));
    ExpectBox(LayoutLimits, -200, -150, 0, 0);
    EXPECT_FLOAT_EQ(f32(First(0).x), -170);
    EXPECT_FLOAT_EQ(f32(First(0).y), -110);
    EXPECT_FLOAT_EQ(f32(First(2).x), -150);
    ASSERT_TRUE(RestoreUndoState(0));
    ExpectBox(LayoutLimits, 0, 0, 200, 150);
    EXPECT_FLOAT_EQ(f32(First(0).x), 30);
}

TEST_F(WorkFrame, CurrentLayerModeMovesOnlyThatLayer) {
    CurrentLayer = 2;
    TWorkFrame f = DataFrame(false);
    ExpectBox(f.data, 50, 50, 60, 60);
    ApplyWorkFrame(kRefCentre | kRefMiddle, f, false);
    ExpectBox(LayoutLimits, -5, -5, 5, 5);
    EXPECT_FLOAT_EQ(f32(First(2).x), -5);
    EXPECT_FLOAT_EQ(f32(First(0).x), 30);  // untouched
    EXPECT_TRUE(MoveReferencePointToOrigin(kRefLeft | kRefBottom, kRefCentre | kRefMiddle, false));
    EXPECT_FLOAT_EQ(f32(First(2).x), 0);
    EXPECT_FLOAT_EQ(f32(First(0).x), 30);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// The command's menu, clicked at the right edge of the screen.
class WorkFrameMenuRun : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        AllocUndoStacks();
        if (!ParamBlock) NewParamBlock();
        LayerCount = 15;
        CurrentLayer = 0;
        for (int n = 0; n <= LayerCount; ++n) WriteAll(RunPath("Layer" + std::to_string(n) + ".TMP"), "");
        const TVectorRecord a = MakeRecord(10, 30, 40), b = MakeRecord(11, 130, 90);
        WriteAll(RunPath("Layer0.TMP"), std::string(reinterpret_cast<const char*>(&a), 13) +
                                            std::string(reinterpret_cast<const char*>(&b), 13));
        LayoutLimits.min = {1, 0, 0};
        LayoutLimits.max = {5, 200, 150};
        CursorPosX = 1270;
        CursorPosY = 432;
    }
    // Each menu opens 32 pixels above where the last click left the mouse.
    // The mouse where the next command opens its menu.
    void Park() {
        CursorPosX = 1270;
        CursorPosY = 432;
        top_ = 400;
    }
    void ClickEntry(int k) {
        const int y = top_ + 24 + 4 + (k - 1) * 21 + 10;
        top_ = y - 32;
        Script("wait 100\ndown left 1260 " + std::to_string(y) + "\nwait 50\nup left 1260 " + std::to_string(y) +
               "\nwait 100\n");
    }
    int top_ = 400;
    std::string Record3() {
        return std::string(reinterpret_cast<const char*>(ParamBlock + ParamRecordOffset(3)),
                           std::size_t(ParamRecordSize(3)));
    }
};

TEST_F(WorkFrameMenuRun, OkFitsTheLimitsEscStoresNothingNarrowFramesAreRefused) {
    ParamPut<u8>(3, kFrameModeAt, 1);
    ParamPut<u8>(3, kFrameReferenceAt, kRefLeft | kRefBottom);
    ParamPut<f32>(3, kFrameMarginXAt, 10);
    ParamPut<f32>(3, kFrameMarginYAt, 5);
    const std::string before = Record3();
    // Mode switched and entry 7, then Esc: record 3 and the drawing stay.
    ClickEntry(3);
    ClickEntry(7);
    Script("wait 100\nkey Esc\n");
    WorkFramesCommand(true);
    EXPECT_EQ(Record3(), before);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.x), 200);

    Park();
    ClickEntry(8);
    WorkFramesCommand(true);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.min.x), 0);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.x), 120);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.y), 60);

    // A margin that leaves no frame: the box, and nothing moves.
    ParamPut<f32>(3, kFrameMarginXAt, -60);
    const TExtent2D limits = LayoutLimits;
    Park();
    ClickEntry(8);
    test::BoxRecorder boxes(kIdOk);
    WorkFramesCommand(true);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgFrameTooNarrow, -kMessageTextLength));
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.x), limits.max.x);
}

// The margin entries: a margin that leaves no frame is refused and the old
// one comes back; a typed frame size sets the margins of this run only.
TEST_F(WorkFrameMenuRun, MarginEntriesRefuseNarrowFramesAndFrameSizesHoldForOneRun) {
    ParamPut<u8>(3, kFrameModeAt, 1);
    ParamPut<u8>(3, kFrameReferenceAt, kRefLeft | kRefBottom);
    ParamPut<f32>(3, kFrameMarginXAt, 10);
    ParamPut<f32>(3, kFrameMarginYAt, 5);
    ClickEntry(4);
    Script("wait 100\ntext -60\nkey Enter\nwait 100\n");
    ClickEntry(8);
    {
        test::BoxRecorder boxes(kIdOk);
        WorkFramesCommand(true);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgFrameTooNarrow, -kMessageTextLength));
    }
    EXPECT_FLOAT_EQ(ParamGet<f32>(3, kFrameMarginXAt), 10);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.min.x), 0);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.x), 120);

    // Frame mode, a frame 150 wide for the 100 mm of data: margins of 25.
    Park();
    ClickEntry(3);
    ClickEntry(4);
    Script("wait 100\ntext 150\nkey Enter\nwait 100\n");
    ClickEntry(8);
    WorkFramesCommand(true);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.min.x), 0);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.x), 150);
    EXPECT_FLOAT_EQ(f32(LayoutLimits.max.y), 60);
    EXPECT_EQ(ParamGet<u8>(3, kFrameModeAt), 0);
    EXPECT_FLOAT_EQ(ParamGet<f32>(3, kFrameMarginXAt), 10);
}

}  // namespace
}  // namespace quor
