// The engraved line and the 3D line in a scripted run of the whole program,
// through the relief workspace's menus: an engraved line (1743) entered as a
// spline with depths stepped by F3 and the wheel; re-opened from the object
// list (1730), a point moved and a depth stepped; a 3D line (1812) applied to
// a drawn contour; the rebuild (1731) gives the relief the tools left.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefToolKit.h"
#include "relief_forms/FormProgramRunSupport.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_forms/EngravedLineEditor.h"
#include "relief_forms/EngravedLineFormMenu.h"
#include "relief_forms/Line3DForm.h"
#include "relief_forms/Line3DFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::FormRunClick;
using test::FormRunEntry;
using test::FormRunPress;

struct ElrSeen {
    std::string runDir;
    std::string objectsEntered, storeEntered, reliefEntered;
    std::string objectsEdited, storeEdited;
    std::string storeLine3D, reliefLine3D, rebuilt;
    bool rebuiltRan = false;
};
ElrSeen ElrSeenNow;

std::string ElrFile(const std::string& name) {
    std::ifstream f(ElrSeenNow.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The nodes of the line: (5, 10) 0.2, (12, 14) 0.3, (20, 10) 0.5, (28, 14)
// 0.4, (35, 10) 0.4 (the right click ends the line there).
void ElrSession() {
    SwitchCurrentLayer(3, false);
    RegisterReliefWorkspaceCommand(kEngravedLineCommand, kEngravedLineCommand, [] {
        test::RunningBackend->AddScript(
            FormRunEntry(kLingraEntryInput) + "wait 300\n" + FormRunClick(5, 10) + "key F3\nwait 100\n" +
            FormRunClick(12, 14) + "key F3\nwait 50\nkey F3\nwait 100\n" + FormRunClick(20, 10) +
            "wheel -120\nwait 100\n" + FormRunClick(28, 14) + FormRunClick(35, 10, "right") +
            "wait 500\npng engraved.png\n" + FormRunPress(1730));
        ReliefToolEngravedLine();
        ElrSeenNow.objectsEntered = ElrFile("Layer3.TMP");
        ElrSeenNow.storeEntered = ElrFile("EIGENSCH.TMP");
        ElrSeenNow.reliefEntered = ElrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(FormRunClick(12, 14) + "wait 500\n" + FormRunEntry(kLineEditMove) +
                                        FormRunClick(20, 10) + FormRunClick(20, 6) + FormRunClick(30, 30, "right") +
                                        FormRunEntry(kLineEditStep) + FormRunClick(28, 14) + "wheel 120\nwait 100\n" +
                                        FormRunClick(28, 14) + FormRunClick(30, 30, "right") +
                                        FormRunEntry(kLineEditAccept) + "wait 500\n" + FormRunPress(1812));
        ReEditReliefObject();
        ElrSeenNow.objectsEdited = ElrFile("Layer3.TMP");
        ElrSeenNow.storeEdited = ElrFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(kLine3DCommand, kLine3DCommand, [] {
        // The drawn contour, parked while the workspace is open.
        std::ofstream(ElrSeenNow.runDir + "VekArZw.TMP", std::ios::binary)
            << test::RecordBytes({MakeRecord(11, 8, 30), MakeRecord(10, 30, 32), MakeRecord(10, 34, 24)});
        PreselectMode = 1;
        test::RunningBackend->AddScript(FormRunEntry(kLine3DEntryApply) + "wait 500\n" + FormRunPress(1731));
        Line3DCommand();
        ElrSeenNow.storeLine3D = ElrFile("EIGENSCH.TMP");
        ElrSeenNow.reliefLine3D = ElrFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 500\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        ElrSeenNow.rebuiltRan = true;
        ElrSeenNow.rebuilt = ElrFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + FormRunPress(kEngravedLineCommand)));
}

class EngravedLineRun : public test::ProgramRun {};

TEST_F(EngravedLineRun, EnteredReEditedThreeDLineAppliedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::FormReliefSpec();
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    ElrSeenNow = ElrSeen{};
    ElrSeenNow.runDir = RunDir();
    EXPECT_EQ(Run(
                  "", [] { ShellServices.startWindow = ElrSession; }, false),
              kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The entered line: one tagged object, its nodes with the stepped depths.
    const std::vector<TVectorRecord> entered = test::RecordsOf(ElrSeenNow.objectsEntered);
    ASSERT_FALSE(entered.empty()) << log;
    EXPECT_EQ(entered[0].kind, 11);
    EXPECT_EQ(f32(entered[0].value), -1001.0f);
    std::vector<f32> depths;
    for (const TVectorRecord& r : entered)
        if (r.kind == 10) depths.push_back(f32(r.value));
    ASSERT_EQ(depths.size(), 5u) << log;
    const f32 want[] = {0.2f, 0.3f, 0.5f, 0.4f, 0.4f};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(depths[k], want[k], 1e-5) << k;
    EXPECT_EQ(ElrSeenNow.storeEntered.substr(0, 16), "#000001\r\nLINGRA ") << ElrSeenNow.storeEntered;
    const std::vector<i16> groove = test::ReliefHeights(ElrSeenNow.reliefEntered);
    EXPECT_LT(*std::min_element(groove.begin(), groove.end()), -30);
    // The re-edit: the third node moved to (20, 6), the fourth one step deeper.
    std::vector<TVectorRecord> nodes;
    for (const TVectorRecord& r : test::RecordsOf(ElrSeenNow.objectsEdited))
        if (r.kind == 10) nodes.push_back(r);
    ASSERT_EQ(nodes.size(), 5u) << log;
    EXPECT_NEAR(f32(nodes[2].x), 20.0f, 0.3f);
    EXPECT_NEAR(f32(nodes[2].y), 6.0f, 0.3f);
    EXPECT_NEAR(f32(nodes[3].value), 0.5f, 1e-5);  // 0.4 and a notch
    // The 3D line is the second object; the rebuild gives the relief back.
    EXPECT_NE(ElrSeenNow.storeLine3D.find("#000002\r\nLINE3D "), std::string::npos) << ElrSeenNow.storeLine3D;
    ASSERT_TRUE(ElrSeenNow.rebuiltRan) << log;
    EXPECT_EQ(ElrSeenNow.rebuilt, ElrSeenNow.reliefLine3D);
    for (const char* png : {"engraved.png", "rebuilt.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
