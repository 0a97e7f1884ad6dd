// The object commands of the dental workspace on a packed three-object
// project in the headless backend: reopening (3512) an open object says it
// is not milled, a milled one is reopened after its question; deleting
// (3508) refuses the milled object and takes an open one; the object size
// (3511) shows the summary and the turned crown's widths; renumbering
// (3519) keeps the milled mark; the mesh preview draws nothing in modes 0
// and 4 and only the outline with the project's code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalMeshDisplay.h"
#include "dental/DentalObjectPick.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalProjectListing.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "support/Headless.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

class DentalObjectCommands : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ViewLeft = 0;
        ViewTop = 0;
        ViewRight = i16(ScreenWidth - 200);
        ViewBottom = ScreenHeight;
        NewParamBlock();
        DefaultAllParams();
        QuietMode = true;
        DentalLoop.job = test::FactoryDentalJob();
        InitDentalProject(DentalLoop.job);
        CamError = 0;
        ASSERT_TRUE(test::PackQpr(RunDir(), test::ThreeObjects(), "three.QPR"));
        ASSERT_EQ(ReadDentalProjectFile(WorkDir + "three.QPR"), TDentalProjectResult::Taken);
        TExtent2D box;
        box.min = TQ2RRecord{1, -20, -15};
        box.max = TQ2RRecord{5, 20, 15};
        ZoomToBox(box);
        QuietMode = false;
        RedrawRequest = 0;  // the loop's redraw is done
        GridShown = 0;      // clicks land where they are made, not on the grid
    }
    void TearDown() override {
        DentalProjectTable.reset();
        QuietMode = true;
        HeadlessTest::TearDown();
    }
    // A click into the view at a world point.
    void ClickAt(f32 x, f32 y) {
        i16 sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        const std::string at = std::to_string(sx) + " " + std::to_string(sy);
        // Held for a few polls: a press seen held leaves no latched click behind.
        Script("polls 5\nmove " + at + "\nwait 30\ndown left " + at + "\npolls 3\nup left " + at + "\nwait 60\n");
    }
    // What the loop does after a command: the script used up, the button let go.
    void AfterCommand() {
        EXPECT_TRUE(Backend().ScriptEmpty());
        test::Drain(Backend());
        WaitMouseRelease();
        ButtonCode = 0;  // as the next ReadCommand starts
    }
    i32 Number(int k) const { return DentalProjectTable->objects[std::size_t(k)].number; }
};

TEST_F(DentalObjectCommands, ReopeningAnOpenObjectSaysItIsNotMilled) {
    test::DentalBoxRecorder boxes({true});
    ClickAt(-10, 1);
    ReopenObjectCommand();
    AfterCommand();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find(MessageText(kMsgObjectNotMilled, -39)), std::string::npos);
    EXPECT_EQ(Number(0), 1);
}

// The third object is milled (number -3): reopening asks first and a yes
// makes it open again; deleting it is refused with the milled message and
// leaves the project whole; the open second object is deleted after its
// question.
TEST_F(DentalObjectCommands, MilledObjectsAreReopenedOnlyAfterTheQuestionAndNeverDeleted) {
    test::DentalBoxRecorder boxes({false, true, true});
    ClickAt(10, 5);
    DeleteDentalObjectCommand();
    AfterCommand();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find(MessageText(kMsgObjectMilled, -39)), std::string::npos);
    EXPECT_EQ(DentalProjectTable->Count(), 3);

    // Reopen: no, then yes.
    for (i32 expected : {-3, 3}) {
        ClickAt(10, 5);
        ReopenObjectCommand();
        AfterCommand();
        EXPECT_NE(boxes.boxes.back().find(MessageText(kMsgReopenObject, -39)), std::string::npos);
        EXPECT_EQ(Number(2), expected);
    }
    ASSERT_EQ(LoadProjectTable(), TDentalProjectResult::Taken);
    EXPECT_EQ(Number(2), 3);

    ClickAt(0.5f, 0);
    DeleteDentalObjectCommand();
    AfterCommand();
    EXPECT_NE(boxes.boxes.back().find(MessageText(kMsgDeleteObject, -39)), std::string::npos);
    ASSERT_EQ(DentalProjectTable->Count(), 2);
    EXPECT_EQ(Number(0), 1);
    EXPECT_EQ(Number(1), 3);
}

// 3511 on the second object (turned 45 degrees in XY and 0.5 in XZ): the
// project summary, then the widths of its crown turned so, as numpy turns
// the same records.
TEST_F(DentalObjectCommands, ObjectSizeShowsTheSummaryAndTheTurnedCrown) {
    TRecordBuffer crown;
    ReadObjectCrown(DentalProjectTable->objects[1], crown);
    i32 written = 0;
    SaveVectorFile(RunPath("crown.TMP"), crown, written);
    FreeRecordBuffer(crown);
    const f32 xy = DentalProjectTable->objects[1].orientation.value, xz = DentalProjectTable->objects[1].orientation.x;
    const std::string cmd = "cd '" + RunDir() + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/dental/oracles/mesh_extent_oracle.py' extent crown.TMP size.txt '0,0,0," +
                            std::to_string(xy) + ",0," + std::to_string(xz) + ",0'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    f64 e[6] = {};
    std::ifstream in(RunPath("size.txt"));
    for (f64& v : e) in >> v;

    test::DentalBoxRecorder boxes;
    ClickAt(0.5f, 0);
    ObjectSizeCommand();
    AfterCommand();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const std::string& box = boxes.boxes[0];
    const std::size_t text = box.find('|') + 1;
    EXPECT_EQ(box.substr(text, ProjectSummaryText().size() + 4), ProjectSummaryText() + "\r\n\r\n");
    const std::string size = MessageText(kMsgObjectSize, -39) + ":\r\n";
    const std::size_t at = box.find(size);
    ASSERT_NE(at, std::string::npos) << box;
    double x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(box.c_str() + at + size.size(), "X=%lf\r\nY=%lf\r\nZ=%lf", &x, &y, &z), 3) << box;
    EXPECT_NEAR(x, e[3] - e[0], 1.5e-3);
    EXPECT_NEAR(y, e[4] - e[1], 1.5e-3);
    EXPECT_NEAR(z, e[5] - e[2], 1.5e-3);
}

TEST_F(DentalObjectCommands, RenumberingKeepsTheMilledMark) {
    // 5, 0 and -7 become 1, -2 and -3.
    DentalProjectTable->objects[0].number = 5;
    DentalProjectTable->objects[1].number = 0;
    DentalProjectTable->objects[2].number = -7;
    RenumberObjectsCommand();
    EXPECT_EQ(Number(0), 1);
    EXPECT_EQ(Number(1), -2);
    EXPECT_EQ(Number(2), -3);
    DentalProjectTable->objects[0].number = 9;
    ASSERT_EQ(LoadProjectTable(), TDentalProjectResult::Taken);
    EXPECT_EQ(Number(0), 1);
}

TEST_F(DentalObjectCommands, PreviewDrawsByMode) {
    TRecordBuffer crown, none, outline;
    AllocRecordBufferN(crown, 300);
    for (i32 k = 0; k < 300; ++k) crown.records[k] = MakeRecord(0, -10 + f32(k % 20), -8 + f32(k % 13), 0);
    const std::vector<TVectorRecord> square = test::QprSquare(5);
    AllocRecordBufferN(outline, 5);
    for (i32 k = 0; k < 5; ++k) outline.records[k] = square[std::size_t(k)];
    const u32 white = 0xFFFFFFu;
    const int all = (ViewRight + 1) * (ViewBottom + 1);
    for (u16 code : {0x200, 0x204}) {
        ClearScreen(white);
        DrawMeshPreview(crown, none, outline, code);
        EXPECT_EQ(CountPixels(white, 0, 0, ViewRight, ViewBottom), all) << code;
    }
    // The project's code: the outline alone, as if the crown were empty.
    ClearScreen(white);
    DrawMeshPreview(none, none, outline, 513);
    const Image outlineOnly = Screen();
    EXPECT_LT(CountPixels(white, 0, 0, ViewRight, ViewBottom), all);
    ClearScreen(white);
    DrawMeshPreview(crown, none, outline, 513);
    EXPECT_TRUE(Screen().px == outlineOnly.px);
    // Mode 2 adds the crown's triangles.
    ClearScreen(white);
    DrawMeshPreview(crown, none, outline, 0x12);
    EXPECT_FALSE(Screen().px == outlineOnly.px);
    for (TRecordBuffer* b : {&crown, &outline}) FreeRecordBuffer(*b);
}

}  // namespace
}  // namespace quor
