// The scale workspace's pieces in the headless window: the sign tools table
// (its six rows, a filled row runs, other codes run nothing), a label
// value stepped in the label loop reaches the current line and every line
// without text but no other line with text, and a damaged .SKA file leaves
// the scale, its labels and HS07.TMP as they were; writing fills the
// current layer only, its file made when it has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "shell/CommandTable.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "text/ScaleWorkspace.h"
#include "text/Scales.h"
#include "text/TextWorkspace.h"

namespace quor {
namespace {

int gSignToolRuns = 0;
void CountSignToolRun() { ++gSignToolRuns; }

class ScaleWorkspaceParts : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        OpenMenuFile();
        EnsureCommandTable();
        test::PlaceView(test::kView640);
        ScaleWork.p = DefaultScaleParams();
        ScaleWork.kind = kScaleStraight;
        InitScaleTextBuffer(ScaleWork);
        gSignToolRuns = 0;
    }
};

TEST_F(ScaleWorkspaceParts, SignToolsTable) {
    EXPECT_FALSE(SetSignToolRow(4711, CountSignToolRun));
    ASSERT_TRUE(SetSignToolRow(1381, CountSignToolRun));
    EXPECT_TRUE(SignToolRowFilled(1381));
    CurrentCommand = 1381;
    EXPECT_TRUE(SignToolsDispatch());
    EXPECT_EQ(gSignToolRuns, 1);
    CurrentCommand = 1500;
    EXPECT_FALSE(SignToolsDispatch());
    EXPECT_EQ(gSignToolRuns, 1);
}

TEST_F(ScaleWorkspaceParts, LabelValueReachesEmptyLinesOnly) {
    TScaleOutput out;
    GenerateScale(ScaleWork, out);
    ASSERT_EQ(ScaleLineCount(ScaleWork), 11);
    ScaleWork.text->lines[1].text = "10";
    ScaleWork.text->lines[5].text = "50";
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext 7\nwait 20\nkey Enter\nwait 100\n");
    EditScaleLineValue(1322);
    for (int k = 0; k < 11; ++k) {
        const f32 h = ScaleWork.text->lines[k].height;
        EXPECT_FLOAT_EQ(h, k == 1 || k == 5 ? 10.0f : 7.0f) << k;
    }
}

TEST_F(ScaleWorkspaceParts, DamagedFileKeepsTheScale) {
    TScaleOutput out;
    GenerateScale(ScaleWork, out);
    ScaleWork.text->lines[0].text = "keep";
    ScaleWork.p.length = 77;
    ASSERT_TRUE(ReadWriteScaleWorkFile(1, ScaleWork));
    const std::string before = ReadAll(RunPath(kScaleWorkFile));
    std::string bad = ScaleFileBytes(ScaleWork);
    const i16 count = 401;
    std::memcpy(&bad[121 + 35], &count, 2);
    bad.resize(500 + 401 * 160);
    WriteAll(RunPath("BAD.SKA"), bad);
    Script("answer ok\n");
    EXPECT_FALSE(LoadScaleFile(WorkDir + "BAD.SKA"));
    EXPECT_EQ(ReadAll(RunPath(kScaleWorkFile)), before);
    EXPECT_EQ(ScaleWork.text->lines[0].text.Str(), "keep");
    EXPECT_FLOAT_EQ(ScaleWork.p.length, 77.0f);
}

TEST_F(ScaleWorkspaceParts, TickClassDialogWithTheShapeMenu) {
    TTickClass c = ScaleWork.p.classes[0];
    // Interval 2.5, then F3: the shape menu, shape 2 (rectangle) by its number.
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext 2.5\nwait 20\nkey Enter\nwait 50\nkey F3\nwait 200\n"
           "key 2\nwait 200\nkey F1\nwait 100\n");
    ASSERT_TRUE(EditTickClass(1, c));
    EXPECT_FLOAT_EQ(c.interval, 2.5f);
    EXPECT_EQ(int(c.shape), int(kTickRectangle));
    EXPECT_EQ(c.label, 'J');
}

TEST_F(ScaleWorkspaceParts, TickClassWindowKeysAndCancel) {
    TTickClass c = ScaleWork.p.classes[0];
    const TTickClass before = c;
    // Down to the label row (Up stops at the interval row), N, then Esc:
    // the class is as it was.
    Script("wait 50\nkey Up\nwait 20\nkey Down\nwait 20\nkey Tab\nwait 20\nkey Enter\nwait 20\nkey Down\nwait 20\n"
           "key N\nwait 50\nkey Esc\nwait 100\n");
    EXPECT_FALSE(EditTickClass(1, c));
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0);
    // The same with F1: the label is off and nothing else changed.
    Script("wait 50\nkey Down\nwait 20\nkey Down\nwait 20\nkey Down\nwait 20\nkey Down\nwait 20\nkey N\nwait 50\n"
           "key F1\nwait 100\n");
    ASSERT_TRUE(EditTickClass(1, c));
    EXPECT_EQ(c.label, 'N');
    EXPECT_FLOAT_EQ(c.interval, before.interval);
    EXPECT_FLOAT_EQ(c.length, before.length);
}

// The shape preview in screen pixels: its extent per shape, and the
// triangle standing on its base drawn with its base at the bottom (screen
// y grows downward).
TEST(ScaleTickPreview, ExtentsAndTriangleOrientation) {
    struct Case {
        u8 shape;
        f32 width, height;
    };
    const Case cases[] = {{kTickLine, 0, 14}, {kTickRectangle, 5, 14}, {kTickEllipse, 6, 7},
                          {kTickTriangleBase, 14, 14}, {kTickTriangleApex, 14, 14}};
    for (const Case& k : cases) {
        std::vector<TVectorRecord> r(1100);
        i32 n = 0;
        TickShapePreview(k.shape, r.data(), n);
        ASSERT_GT(n, 1) << int(k.shape);
        f32 x1 = 1e9f, x2 = -1e9f, y1 = 1e9f, y2 = -1e9f;
        for (i32 i = 0; i < n; ++i) {
            const f32 x = r[std::size_t(i)].x, y = r[std::size_t(i)].y;
            x1 = std::min(x1, x);
            x2 = std::max(x2, x);
            y1 = std::min(y1, y);
            y2 = std::max(y2, y);
        }
        EXPECT_NEAR(x2 - x1, k.width, 0.05f) << int(k.shape);
        EXPECT_NEAR(y2 - y1, k.height, 0.05f) << int(k.shape);
        EXPECT_GE(x1, 0.0f);
        EXPECT_GE(y1, 0.0f);
        EXPECT_LE(x2, f32(kTickPreviewBox - 1));
        EXPECT_LE(y2, f32(kTickPreviewBox - 1));
        if (k.shape == kTickTriangleBase || k.shape == kTickTriangleApex) {
            // Points on the bottom edge: two for the base, one for the apex.
            int bottom = 0;
            for (i32 i = 0; i + 1 < n; ++i) bottom += std::fabs(r[std::size_t(i)].y - y2) < 0.01f;
            EXPECT_EQ(bottom, k.shape == kTickTriangleBase ? 2 : 1);
        }
    }
    i32 n = 5;
    TVectorRecord none[4];
    TickShapePreview(kTickNone, none, n);
    EXPECT_EQ(n, 0);
}

TEST_F(ScaleWorkspaceParts, NumberingWindowTakesStartAndStep) {
    i32 start = 1, step = 1;
    // Start -7, Enter to the step, 12, Tab back to the start, OK.
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext -7\nwait 20\nkey Enter\nwait 20\nkey Ctrl+Y\nwait 20\ntext 12\n"
           "wait 20\nkey Tab\nwait 20\nkey F1\nwait 100\n");
    ASSERT_TRUE(NumberingWindow(start, step, 11));
    EXPECT_EQ(start, -7);
    EXPECT_EQ(step, 12);
    Script("wait 50\nkey Ctrl+Y\nwait 20\ntext 40\nwait 20\nkey Esc\nwait 100\n");
    EXPECT_FALSE(NumberingWindow(start, step, 11));
    EXPECT_EQ(start, -7);
    EXPECT_EQ(NumberingLastNumber(0, 5, 11), 50);
    EXPECT_EQ(NumberingLastNumber(-99999999, -99999999, 400), -99999999LL * 400);
    EXPECT_EQ(NumberingLastNumber(3, 5, 0), 3);
}

TEST_F(ScaleWorkspaceParts, WritingFillsTheCurrentLayerOnlyEvenWithoutItsFile) {
    CurrentLayer = 3;
    ASSERT_FALSE(Exists(RunPath("Layer3.TMP")));
    TScaleOutput ticks;
    GenerateScale(ScaleWork, ticks);
    for (int k = 0; k < ScaleLineCount(ScaleWork); ++k) ScaleWork.text->lines[k].text = std::to_string(10 * k);
    const std::string layer0 = Exists(RunPath("Layer0.TMP")) ? ReadAll(RunPath("Layer0.TMP")) : std::string();
    WriteScaleToDrawing(ScaleWork);
    const std::string written = ReadAll(RunPath("Layer3.TMP"));
    const std::size_t tickBytes = ticks.records.size() * sizeof(TVectorRecord);
    ASSERT_GT(written.size(), tickBytes);
    EXPECT_EQ(written.substr(0, tickBytes), std::string(reinterpret_cast<const char*>(ticks.records.data()), tickBytes));
    EXPECT_EQ(LayerRecordCounts[3], i64(written.size() / sizeof(TVectorRecord)));
    EXPECT_EQ(Exists(RunPath("Layer0.TMP")) ? ReadAll(RunPath("Layer0.TMP")) : std::string(), layer0);
    EXPECT_TRUE(ScaleWork.written);
    EXPECT_EQ(CurrentCommand, 9901);
}

}  // namespace
}  // namespace quor
