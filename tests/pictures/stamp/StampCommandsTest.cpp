// Commands 2010 and 2011 as the stamp workspace calls them, under a script:
// the stamp run after the correction dialog's OK, and its cancel; the
// profile 3D path after the flank profile dialog's OK, and message 42
// without source contours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "pictures/stamp/ProfilePathCommand.h"
#include "pictures/stamp/StampRunCommand.h"
#include "pictures/stamp/StampTestSupport.h"
#include "relief/FlankProfileEditor.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "toolpath/CorrFiles.h"

namespace quor::test {
namespace {

class StampCommands : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        CorrIoState = 0;
        PutTool(StampTool(0.5f, 0.0f, 0.0f, 0.5f), 1);
        TCorrectionSettings s = DefaultCorrectionSettings();
        s.rows[0] = {1, '3'};
        s.method = 'K';
        WriteCorrectionSettings(s);
    }
};

TEST_F(StampCommands, StampRunAfterTheCorrectionDialog) {
    PutStampRecords(RunPath("VekARH0.TMP"), StampShapes());
    Script("polls 20\nkey F1\npolls 5\n");
    StampRunCommand();
    EXPECT_EQ(CamError, 0);
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_FALSE(PointRecordsOf(GetStampRecords(RunPath("WLayer0.TMP"))).empty());
    // Cancelled: CamError 1, the work layers as they were.
    const std::string before = ReadAll(RunPath("WLayer0.TMP"));
    Script("polls 20\nkey Esc\npolls 5\n");
    StampRunCommand();
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("WLayer0.TMP")), before);
}

TEST_F(StampCommands, WithoutSourceContoursMessage42) {
    BoxRecorder boxes;
    StampRunCommand();
    ProfilePathCommand();
    ASSERT_EQ(boxes.Texts().size(), 2u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(42, -39));
}

// The flank editor's OK (the icon 36 pixels left of its window's right
// edge) gives the profile, and the offsets method writes WLayer11.TMP.
TEST_F(StampCommands, ProfilePathAfterTheFlankDialog) {
    ViewTop = 51;
    std::vector<TVectorRecord> square;
    AddPolygon(square, {{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    PutStampRecords(RunPath("VekARH0.TMP"), square);
    std::vector<TVectorRecord> flank;
    for (const auto& [x, y] : std::vector<std::pair<f32, f32>>{{0, 0}, {1, 1}, {2, 1.5f}})
        flank.push_back(MakeRecord(flank.empty() ? 11 : 10, x, y));
    PutStampRecords(RunPath(kFlankProfileFile), flank);
    PutTool(StampTool(0.05f, 30.0f, 0.0f, 2.0f), 2);
    TPathParams record = StampPathParams();
    TStampSettings st = StampSettingsOf(record);
    st.step = 0.2f;
    st.toolNumber = 2;
    st.profileType = 2;  // the offsets method
    st.value = 1;
    PutStampSettings(record, st);
    StorePathParams(record);
    const std::string ok = std::to_string(416 - 36) + " " + std::to_string(ViewTop + 12);
    Script("wait 3000\nmove " + ok + "\npolls 3\ndown left " + ok + "\npolls 3\nup left " + ok + "\npolls 3\n");
    ProfilePathCommand();
    EXPECT_LE(CamError, 0);
    const std::vector<TVectorRecord> path = PointRecordsOf(GetStampRecords(RunPath("WLayer11.TMP")));
    ASSERT_FALSE(path.empty());
    bool deeper = false;
    for (const TVectorRecord& r : path) deeper = deeper || (r.kind == 12 && r.value > 0.1f);
    EXPECT_TRUE(deeper);
}

}  // namespace
}  // namespace quor::test
