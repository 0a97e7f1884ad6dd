// The object commands in a scripted run of the whole program, on a relief
// with three objects in layer 3 (a disc square, a gradient square and a disc
// object of two squares)
// and one object in layer 5: 1730 picks the first square and opens its tool
// for re-editing; 1737 drags the second square with the grips (its cached
// layer goes); 1732 frames the third object and cancels (the layer file
// byte for byte as before), frames it again and dissolves it (its block
// goes, its two squares return to the contour pool untagged), picks the
// first square and deletes it (block and cache stay); 1774 toggles the
// current layer's contours and confirms the relief object settings; 1714 reads a
// height; the two icon menus are shown; a Ctrl-pick on layer 5 makes it
// the object layer and rebuilds the relief from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/NewReliefDialog.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "toolpath/PropertyContours.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ScriptAt;
std::string OcScreen(f32 x, f32 y) {
    i16 a = 0, b = 0;
    WorldToScreen(x, y, a, b);
    return ScriptAt(a, b);
}
// A click on the world point, with modifiers.
std::string OcClick(f32 x, f32 y, const std::string& mods = "") {
    const std::string at = OcScreen(x, y);
    return "wait 200\nmove " + at + (mods.empty() ? "" : " " + mods) + "\nwait 30\nclick left " + at +
           (mods.empty() ? "" : " " + mods) + "\nwait 300\n";
}
std::string OcDrag(f32 x1, f32 y1, f32 x2, f32 y2) {
    const std::string a = OcScreen(x1, y1), c = OcScreen(x2, y2), m = OcScreen((x1 + x2) / 2, (y1 + y2) / 2);
    return "wait 200\nmove " + a + "\nwait 30\ndown left " + a + "\nwait 30\nmove " + m + "\nwait 30\nmove " + c +
           "\nwait 30\nup left " + c + "\nwait 300\n";
}
// Entry n of the side menu that just opened, by keys.
std::string OcEntry(int n) { return test::WorkspaceEntry(n); }
// Button k (1..3) of the delete box.
std::string OcDeleteBoxButton(int k) {
    const BoxSpec spec = ButtonMessageBoxSpec(
        MessageText(kMsgRoDeleteCaption, -39), MessageText(kMsgRoGoOn, -39),
        MessageText(kMsgRoCancel, -39), "Abbruch", MessageText(kMsgRoDissolve, -39), "OK",
        MessageText(kMsgRoDelete, -39), "LOESCHEN");
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, std::size_t(k - 1), l, t, r, b);
    return "wait 500\n" + test::ClickCentre(TButtonRec{1, i16(l), i16(t), i16(r), i16(b)});
}

std::string OcPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 48, 44, 49}); }

struct OcSeen {
    std::string runDir;
    int toolRuns = 0, toolFlag = -1;
    std::string toolSelection;
    std::string layerBefore1732, afterCancel, storeBeforeCancel, storeAfterCancel, afterDissolve, storeAfterDissolve,
        poolAfterDissolve, afterDelete, storeAfterDelete, afterTransform;
    bool ro2AfterTransform = true, ro1AfterTransform = false, ro3AfterDissolve = false, ro1AfterDelete = false;
    u8 switchBefore = 0, switchAfter = 0, otherBefore = 0, otherAfter = 0;
    std::vector<u8> record58;
    u8 helpByte = 0;
    bool readoutRan = false, menusRan = false;
    i32 layerAfterCtrl = -1, browserPos = -1;
    std::string reliefAfterCtrl;
    int deletes = 0, settingsRuns = 0;
};
OcSeen OcState;

std::string OcFile(const std::string& name) {
    std::ifstream f(OcState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
bool OcExists(const std::string& name) { return std::filesystem::exists(OcState.runDir + name); }

// The tool of the objects (the disc of the test support), recording how
// it was entered and the object it was given.
void OcTool(u8 flag) {
    ++OcState.toolRuns;
    OcState.toolFlag = flag;
    OcState.toolSelection = OcFile("VekAR1.TMP");
    test::DiscTool(flag);
}

void OcSession() {
    RegisterReliefObjectType(ptKozyli, {.tool = OcTool, .reEdit = nullptr, .reapply = test::DiscReapply});
    // The second square is a gradient object: a type whose contours may be
    // transformed.
    RegisterReliefObjectType(ptVerlau, {.tool = OcTool, .reEdit = nullptr, .reapply = test::DiscReapply});
    SwitchCurrentLayer(3, false);
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        if (OcState.toolRuns == 0) {
            // The first square: its tool opens; its side menu is left with Esc.
            test::RunningBackend->AddScript(OcClick(2, 5) + "wait 500\npng reedit-menu.png\nmove 10 1000\nwait 50\n"
                                            "key Esc\nwait 300\n" + OcPress(1737));
            ReEditReliefObject();
            return;
        }
        // Ctrl held: the object of layer 5.
        test::RunningBackend->AddScript(OcClick(12, 34, "ctrl") + "wait 800\npng ctrl-pick.png\nwait 300\nquit\n");
        ReEditReliefObject();
        OcState.layerAfterCtrl = ReliefObjectLayer;
        OcState.browserPos = RelObjBrowserPos;
        OcState.reliefAfterCtrl = OcFile("RELAR0.TMR");
    });
    RegisterReliefWorkspaceCommand(1737, 1737, [] {
        // The second square dragged 3 mm to the right on its grips.
        test::RunningBackend->AddScript(OcClick(20, 23) + "wait 300\npng grips.png\n" + OcDrag(23, 23, 26, 23) +
                                        "wait 300\nclick right " + OcScreen(40, 45) + "\nwait 500\n" +
                                        OcPress(1732));
        TransformReliefObject();
        OcState.afterTransform = OcFile("Layer3.TMP");
        OcState.ro2AfterTransform = OcExists("RO000002.TMR");
        OcState.ro1AfterTransform = OcExists("RO000001.TMR");
    });
    RegisterReliefWorkspaceCommand(1732, 1732, [] {
        ++OcState.deletes;
        if (OcState.deletes == 1) {
            OcState.layerBefore1732 = OcFile("Layer3.TMP");
            OcState.storeBeforeCancel = OcFile("EIGENSCH.TMP");
            test::RunningBackend->AddScript(OcDrag(30, 1, 47, 11) + "wait 500\npng delete-box.png\n" +
                                            OcDeleteBoxButton(1) + OcPress(1732));
            DeleteReliefObject();
            OcState.afterCancel = OcFile("Layer3.TMP");
            OcState.storeAfterCancel = OcFile("EIGENSCH.TMP");
        } else if (OcState.deletes == 2) {
            test::RunningBackend->AddScript(OcDrag(30, 1, 47, 11) + OcDeleteBoxButton(2) + OcPress(1732));
            DeleteReliefObject();
            OcState.afterDissolve = OcFile("Layer3.TMP");
            OcState.storeAfterDissolve = OcFile("EIGENSCH.TMP");
            OcState.poolAfterDissolve = OcFile("VekArZw.TMP");
            OcState.ro3AfterDissolve = OcExists("RO000003.TMR");
        } else {
            test::RunningBackend->AddScript(OcClick(2, 5) + OcDeleteBoxButton(3) + OcPress(1774));
            DeleteReliefObject();
            OcState.afterDelete = OcFile("Layer3.TMP");
            OcState.storeAfterDelete = OcFile("EIGENSCH.TMP");
            OcState.ro1AfterDelete = OcExists("RO000001.TMR");
        }
    });
    RegisterReliefWorkspaceCommand(1774, 1774, [] {
        if (++OcState.settingsRuns == 1) {
            OcState.switchBefore = LayerContourSwitch(CurrentLayer);
            OcState.otherBefore = LayerContourSwitch(CurrentLayer == 1 ? 2 : 1);
            test::RunningBackend->AddScript("wait 300\npng settings.png\n" + OcEntry(2) + OcPress(1774));
            ReliefToolSettingsMenu();
            OcState.switchAfter = LayerContourSwitch(CurrentLayer);
            OcState.otherAfter = LayerContourSwitch(CurrentLayer == 1 ? 2 : 1);
            return;
        }
        test::RunningBackend->AddScript(OcEntry(1) + "wait 500\npng vaz-parameter.png\nkey F1\nwait 500\n" +
                                        OcPress(1714));
        ReliefToolSettingsMenu();
        OcState.record58.assign(kReliefSettingsBytes, 0);
        ReadParamRecord(kReliefSettingsRecord, OcState.record58.data(), kReliefSettingsBytes);
        u8 r0[kSettingsRecord0Bytes] = {};
        ReadParamRecord(0, r0, kSettingsRecord0Bytes);
        OcState.helpByte = r0[kHelpTipsByte];
    });
    RegisterReliefWorkspaceCommand(1714, 1714, [] {
        const std::string at = OcScreen(10, 10);
        test::RunningBackend->AddScript("wait 200\nmove " + at + "\nwait 300\npng readout.png\nclick left " + at +
                                        "\nwait 300\n" + OcPress(1736));
        ShowReliefCursorHeight();
        OcState.readoutRan = true;
    });
    RegisterReliefWorkspaceCommand(1736, 1736, [] {
        // Shown and left with Esc.
        test::RunningBackend->AddScript("wait 500\npng pattern-menu.png\nmove 10 1000\nwait 50\nkey Esc\n"
                                        "wait 300\n" + OcPress(1822));
        ReliefPatternMenu();
    });
    RegisterReliefWorkspaceCommand(1822, 1822, [] {
        test::RunningBackend->AddScript("wait 500\npng special-forms.png\nmove 10 1000\nwait 50\nkey Esc\n"
                                        "wait 300\n" + OcPress(1730));
        ReliefSpecialFormsMenu();
        OcState.menusRan = true;
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + OcPress(1730)));
}

class ReliefObjectCommandsRun : public test::ProgramRun {};

TEST_F(ReliefObjectCommandsRun, PickMoveDissolveDeleteReEditAndSettingsFromTheMenus) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::ObjectReliefSpec();
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    // Layer 3: square 1, square 2, object 3 of two squares joined pen-up.
    std::vector<TVectorRecord> layer = test::Square(2, 2, 6, -1001);
    for (const TVectorRecord& r : test::Square(20, 20, 6, -1002)) layer.push_back(r);
    for (const TVectorRecord& r : test::Square(32, 4, 5, -1003)) layer.push_back(r);
    layer.push_back(test::Rec(10, 40, 4, -10000));
    for (const TVectorRecord& r : test::Square(40, 4, 5)) if (r.kind == 10) layer.push_back(r);
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(layer));
    WriteAll(RunPath("Layer5.TMP"), test::RecordBytes(test::Square(12, 30, 8, -1004)));
    WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\nKOZYLI \"\" 2 0 0 0 0 4\r\n#000002\r\nVERLAU 0 3 4\r\n"
                                      "#000003\r\nKOZYLI \"\" 1 0 0 0 0 4\r\n#000004\r\nKOZYLI \"\" 5 0 0 0 0 4\r\n");
    const std::string cache = test::ReliefFileBytes(spec, std::vector<i16>(10000, 0));
    for (const char* ro : {"RO000001.TMR", "RO000002.TMR", "RO000003.TMR"}) WriteAll(RunPath(ro), cache);
    OcState = OcSeen{};
    OcState.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OcSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));

    // 1730: the tool of the first square, entered for a re-edit with the
    // square (and nothing else) selected.
    ASSERT_GE(OcState.toolRuns, 1) << log;
    EXPECT_EQ(OcState.toolFlag, 0);
    const std::vector<TVectorRecord> picked = test::RecordsOf(OcState.toolSelection);
    ASSERT_EQ(picked.size(), 5u);
    const f32 pickedTag = picked[0].value;
    EXPECT_EQ(pickedTag, -1001.0f);
    // 1737: the second square moved right; its cached layer is gone.
    const std::vector<TVectorRecord> moved = test::RecordsOf(OcState.afterTransform);
    ASSERT_EQ(moved.size(), layer.size());
    const f32 movedTag = moved[5].value, movedX = moved[5].x, movedY = moved[5].y;
    EXPECT_EQ(movedTag, -1002.0f);
    EXPECT_GT(movedX, 21.0f);
    EXPECT_NEAR(movedY, 20.0f, 0.01f);
    EXPECT_FALSE(OcState.ro2AfterTransform);
    EXPECT_TRUE(OcState.ro1AfterTransform);
    // 1732 cancelled: the layer file and the store byte for byte.
    EXPECT_EQ(OcState.afterCancel, OcState.layerBefore1732);
    EXPECT_EQ(OcState.storeAfterCancel, OcState.storeBeforeCancel);
    // Dissolved: block 3 gone, its two squares in the pool untagged, the
    // cache left; the layer keeps squares 1 and 2.
    EXPECT_EQ(OcState.storeAfterDissolve.find("#000003"), std::string::npos);
    EXPECT_NE(OcState.storeAfterDissolve.find("#000002"), std::string::npos);
    const std::vector<TVectorRecord> pool = test::RecordsOf(OcState.poolAfterDissolve);
    EXPECT_EQ(std::count_if(pool.begin(), pool.end(), [](const TVectorRecord& r) { return r.kind == 11; }), 2);
    for (const TVectorRecord& r : pool) {
        const f32 z = r.value;
        EXPECT_GE(z, 0.0f);
    }
    EXPECT_EQ(test::RecordsOf(OcState.afterDissolve).size(), 10u);
    EXPECT_TRUE(OcState.ro3AfterDissolve);
    // Deleted: square 1 gone from the layer, its block and cache stay.
    const std::vector<TVectorRecord> left = test::RecordsOf(OcState.afterDelete);
    ASSERT_EQ(left.size(), 5u);
    const f32 leftTag = left[0].value;
    EXPECT_EQ(leftTag, -1002.0f);
    EXPECT_NE(OcState.storeAfterDelete.find("#000001"), std::string::npos);
    EXPECT_TRUE(OcState.ro1AfterDelete);
    // 1774: only the current layer's switch changed; the dialog wrote its
    // records.
    EXPECT_NE(OcState.switchAfter, OcState.switchBefore);
    EXPECT_EQ(OcState.otherAfter, OcState.otherBefore);
    ASSERT_EQ(OcState.record58.size(), std::size_t(kReliefSettingsBytes)) << log;
    EXPECT_EQ(OcState.record58[kReliefDefinitionSetByte], 1);
    EXPECT_EQ(OcState.record58[kAutoRebuildByte], AutoRebuildObjects);
    EXPECT_TRUE(OcState.readoutRan);
    EXPECT_TRUE(OcState.menusRan);
    // The Ctrl-pick made layer 5 the object layer and rebuilt the relief
    // from its disc (5 mm).
    EXPECT_EQ(OcState.layerAfterCtrl, 5) << log;
    EXPECT_EQ(OcState.browserPos, 0);
    const std::vector<i16> heights = test::ReliefHeights(OcState.reliefAfterCtrl);
    ASSERT_FALSE(heights.empty());
    EXPECT_GT(*std::max_element(heights.begin(), heights.end()), 0);
    for (const char* png : {"reedit-menu.png", "grips.png", "delete-box.png", "settings.png", "vaz-parameter.png",
                            "readout.png", "pattern-menu.png", "special-forms.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
