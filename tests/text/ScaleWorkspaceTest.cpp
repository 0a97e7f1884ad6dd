// The scale workspace's pieces in the headless window: the sign tools table
// (its six rows, a filled row runs, other codes run nothing), a label
// value stepped in the label loop reaches the current line and every line
// without text but no other line with text, and a damaged .SKA file leaves
// the scale, its labels and HS07.TMP as they were; writing fills the
// current layer only, its file made when it has none.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
