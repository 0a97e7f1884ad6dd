// The object list in a scripted run of the whole program, on a relief with
// three disc objects in layer 3 (squares A, B and C) and a square D in the
// contour pool: 1734 opens the browser (End, PgUp, Down, Home by keys, a
// click on the middle row previews A's cached layer, the number box goes
// to 3, the wheel back to 2 and a double click opens B's tool for re-editing); 1733 picks B and
// moves it to the front; 1775 picks A and gives it D from the pool; 1734
// again goes to C with End and dissolves it through the box; 1731 rebuilds.
// The relief is then the one the objects B and A (on D's square) make, and
// C's square is back in the pool untagged.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/ExchangeArgv.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/SystemBoxes.h"
#include "foundation/view/View.h"
#include "relief_tools/ReliefObjectBrowserCommands.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/OraclePython.h"
#include "support/ProgramRun.h"
#include "ui/ButtonBox.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ScriptAt;
std::string OlClick(f32 x, f32 y) { return test::WorkspacePoint(x, y); }
std::string OlEntry(int n) { return test::WorkspaceEntry(n); }
std::string OlDeleteBoxButton(int k) {
    const BoxSpec spec = ButtonMessageBoxSpec(
        MessageText(kMsgRoDeleteCaption, -39), MessageText(kMsgRoGoOn, -39), MessageText(kMsgRoCancel, -39),
        "Abbruch", MessageText(kMsgRoDissolve, -39), "OK", MessageText(kMsgRoDelete, -39), "LOESCHEN");
    i32 l = 0, t = 0, r = 0, b = 0;
    BoxButtonRect(spec, std::size_t(k - 1), l, t, r, b);
    return "wait 500\n" + test::ClickCentre(TButtonRec{1, i16(l), i16(t), i16(r), i16(b)});
}
std::string OlPress(TCommandCode code) { return test::PressPanelIcon(code, {48, 45, 44, 49}); }

struct OlSeen {
    std::string runDir;
    int browsers = 0;
    i32 firstAction = 0, firstIndex = -1;
    std::string layerAfterOrder, layerAfterReplace, layerAfterDissolve, storeAfterDissolve, poolAfterDissolve,
        relief;
    bool cacheAfterReplace = true;
    i32 posAfterOrder = -1, posAfterEdit = -1, toolFlag = -1;
    TObjectBrowserLayout layout{};
    i32 currentRgb = 0;
    std::string toolSelection;
};
OlSeen OlState;

std::string OlFile(const std::string& name) {
    std::ifstream f(OlState.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The disc tool, recording how it was entered and the object it was given.
void OlTool(u8 flag) {
    OlState.toolFlag = flag;
    OlState.toolSelection = OlFile("VekAR1.TMP");
    test::DiscTool(flag);
}

void OlSession() {
    RegisterReliefObjectType(ptKozyli, {.tool = OlTool, .reEdit = nullptr, .reapply = test::DiscReapply});
    SwitchCurrentLayer(3, false);
    RegisterReliefWorkspaceCommand(1734, 1734, [] {
        const TObjectBrowserLayout l = ObjectBrowserLayout();
        OlState.layout = l;
        OlState.currentRgb = ColorCodeToRgb(12);
        if (++OlState.browsers == 1) {
            const i32 midY = l.list.top + 4 + 16 * kObjectWindowHalf + 8, midX = (l.list.left + l.list.right) / 2;
            test::RunningBackend->AddScript(
                "wait 500\npng browser.png\nkey End\nwait 100\npng browser-end.png\nkey PgUp\nwait 100\nkey Down\n"
                "wait 100\nkey Home\nwait 100\n" + test::ClickAt(midX, midY) + "wait 400\npng preview.png\n"
                "key Enter\nwait 300\n" + test::ClickCentre(l.numberBox) + "wait 300\ntext 3\nkey Enter\nwait 300\n"
                "wheel 120\nwait 200\npng browser-wheel.png\nmove " + ScriptAt(midX, midY) + "\nwait 30\nclick left " +
                ScriptAt(midX, midY) + "\nwait 20\nclick left " + ScriptAt(midX, midY) + "\nwait 500\npng reedit.png\n"
                "move 10 1000\nwait 50\nkey Esc\nwait 300\n" + OlPress(1733));
            ReliefObjectBrowserCommand();
            OlState.posAfterEdit = RelObjBrowserPos;
            return;
        }
        test::RunningBackend->AddScript("wait 500\nkey End\nwait 100\n" + test::ClickCentre(l.actions[2]) +
                                        "wait 300\npng delete-box.png\n" + OlDeleteBoxButton(2) + OlPress(1731));
        ReliefObjectBrowserCommand();
        OlState.layerAfterDissolve = OlFile("Layer3.TMP");
        OlState.storeAfterDissolve = OlFile("EIGENSCH.TMP");
        OlState.poolAfterDissolve = OlFile("VekArZw.TMP");
    });
    RegisterReliefWorkspaceCommand(1733, 1733, [] {
        // B picked on its lower edge, to the front, OK.
        test::RunningBackend->AddScript(OlClick(23, 20) + "wait 500\npng order-menu.png\n" + OlEntry(2) +
                                        OlEntry(7) + OlPress(1775));
        ReliefObjectOrderCommand();
        OlState.layerAfterOrder = OlFile("Layer3.TMP");
        OlState.posAfterOrder = RelObjBrowserPos;
    });
    RegisterReliefWorkspaceCommand(1775, 1775, [] {
        // The pool holds D (the workspace parked the drawing's selection, empty, on entry).
        std::ofstream(OlState.runDir + "VekArZw.TMP", std::ios::binary) << test::RecordBytes(test::Square(10, 34, 8));
        // A picked on its lower edge; D taken from the pool by a click on its edge.
        test::RunningBackend->AddScript(OlClick(5, 2) + "wait 300\npng replace-pick.png\n" + OlClick(14, 34) +
                                        "wait 300\n" + OlPress(1734));
        ReplaceObjectContoursCommand();
        OlState.layerAfterReplace = OlFile("Layer3.TMP");
        OlState.cacheAfterReplace = std::filesystem::exists(OlState.runDir + "RO000001.TMR");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 800\npng rebuilt.png\nquit\n");
        RebuildReliefCommand();
        OlState.relief = OlFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + OlPress(1734)));
}

class ReliefObjectListRun : public test::ProgramRun {};

TEST_F(ReliefObjectListRun, BrowseOrderNewContoursDissolveAndRebuildFromTheMenus) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::ObjectReliefSpec();
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    std::vector<TVectorRecord> layer = test::Square(2, 2, 6, -1001);
    for (const TVectorRecord& r : test::Square(20, 20, 6, -1002)) layer.push_back(r);
    for (const TVectorRecord& r : test::Square(32, 4, 5, -1003)) layer.push_back(r);
    WriteAll(RunPath("Layer3.TMP"), test::RecordBytes(layer));
    WriteAll(RunPath("EIGENSCH.TMP"), "#000001\r\nKOZYLI \"\" 2 0 0 0 0 4\r\n#000002\r\nKOZYLI \"\" 3 0 0 0 0 4\r\n"
                                      "#000003\r\nKOZYLI \"\" 1 0 0 0 0 4\r\n");
    // A's cached layer: a ramp, for the preview.
    std::vector<i16> ramp(10000);
    for (int k = 0; k < 10000; ++k) ramp[std::size_t(k)] = i16(k % 100);
    WriteAll(RunPath("RO000001.TMR"), test::ReliefFileBytes(spec, ramp));
    OlState = OlSeen{};
    OlState.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = OlSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(OlState.browsers, 2) << log;

    // The browser: the number box went to 3, the wheel one back to 2 (B),
    // and a double click on it opened its tool for a re-edit.
    EXPECT_EQ(OlState.posAfterEdit, 1);
    EXPECT_EQ(OlState.toolFlag, 0);
    const std::vector<TVectorRecord> edited = test::RecordsOf(OlState.toolSelection);
    ASSERT_EQ(edited.size(), 5u);
    const f32 editedTag = edited[0].value;
    EXPECT_EQ(editedTag, -1002.0f);
    // 1733: B first, then A and C; the list index of B kept.
    const std::vector<TVectorRecord> ordered = test::RecordsOf(OlState.layerAfterOrder);
    ASSERT_EQ(ordered.size(), 15u) << log;
    const f32 t0 = ordered[0].value, t5 = ordered[5].value, t10 = ordered[10].value;
    EXPECT_EQ(t0, -1002.0f);
    EXPECT_EQ(t5, -1001.0f);
    EXPECT_EQ(t10, -1003.0f);
    EXPECT_EQ(OlState.posAfterOrder, 0);
    // 1775: A keeps its tag and place on D's square; its cached layer went.
    const std::vector<TVectorRecord> replaced = test::RecordsOf(OlState.layerAfterReplace);
    ASSERT_EQ(replaced.size(), 15u) << log;
    const f32 tag = replaced[5].value, x = replaced[5].x, y = replaced[5].y;
    EXPECT_EQ(tag, -1001.0f);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(y, 34.0f);
    EXPECT_FALSE(OlState.cacheAfterReplace);
    // Dissolved: C's block gone, its square in the pool untagged.
    EXPECT_EQ(test::RecordsOf(OlState.layerAfterDissolve).size(), 10u);
    EXPECT_EQ(OlState.storeAfterDissolve.find("#000003"), std::string::npos);
    EXPECT_NE(OlState.storeAfterDissolve.find("#000001"), std::string::npos);
    const std::vector<TVectorRecord> pool = test::RecordsOf(OlState.poolAfterDissolve);
    ASSERT_FALSE(pool.empty());
    for (const TVectorRecord& r : pool) {
        const f32 z = r.value;
        EXPECT_GE(z, 0.0f);
    }
    // The rebuilt relief: B 3 mm, A on D's square 2 mm, nothing where A and C were.
    const std::vector<i16> h = test::ReliefHeights(OlState.relief);
    ASSERT_EQ(h.size(), 10000u) << log;
    // Grid point (column, row from the bottom) of a world point, 0.5 mm a step.
    auto at = [&](f32 wx, f32 wy) { return h[std::size_t((99 - i32(wy / 0.5f)) * 100 + i32(wx / 0.5f))]; };
    EXPECT_EQ(at(23, 23), 300);
    EXPECT_EQ(at(14, 38), 200);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(34, 6), 0);
    // The rows of the list at End: the white middle row holds object 3 with
    // its ordinal in the current colour; the rows above it hold 1 and 2 on
    // the list's green, the rows below it are empty.
    const TButtonRec list = OlState.layout.list;
    const i32 rgb = OlState.currentRgb;
    const std::string counts = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
l, t, r = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
cur = int(sys.argv[5])
cur = (cur & 255, (cur >> 8) & 255, (cur >> 16) & 255)
def count(x0, y0, x1, y1, pred):
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if pred(im.getpixel((x, y))))
row = lambda k: t + 16 * k
print(count(r - 30, t + 161, r - 4, t + 175, lambda p: p == (255, 255, 255)),
      count(l, row(10), l + 12, row(10) + 16, lambda p: p == cur),
      count(l, row(9), l + 12, row(9) + 16, lambda p: p not in ((240, 255, 240), (255, 255, 255))),
      count(l, row(11), r - 4, row(13), lambda p: p not in ((240, 255, 240), (255, 255, 255))),
      count(r - 30, row(8) + 2, r - 4, row(8) + 14, lambda p: p == (240, 255, 240)))
)";
    const test::ArgvResult px = test::RunArgv({test::OraclePython(), "-c", counts, RunPath("browser-end.png"),
                                               std::to_string(list.left), std::to_string(list.top),
                                               std::to_string(list.right), std::to_string(rgb)});
    ASSERT_EQ(px.code, 0) << px.err;
    int white = 0, ordinal = 0, above = 0, below = 0, green = 0;
    std::istringstream(px.out) >> white >> ordinal >> above >> below >> green;
    EXPECT_GT(white, 300) << px.out;
    EXPECT_GT(ordinal, 5) << px.out;
    EXPECT_GT(above, 5) << px.out;
    EXPECT_EQ(below, 0) << px.out;
    EXPECT_GT(green, 300) << px.out;
    for (const char* png : {"browser.png", "browser-end.png", "preview.png", "browser-wheel.png", "reedit.png", "order-menu.png", "replace-pick.png",
                            "delete-box.png", "rebuilt.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
