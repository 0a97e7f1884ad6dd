// Scripted runs of the whole program: the element inspector started from
// the Move menu on the current layer, browsing by keys and editing points
// with the point editor; the layer looked at afterwards and after one undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

using test::BarMenuEntry;
using test::kProbeWait100;
using test::kUndo;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;

std::vector<Records> gInspLooks;
Records gInspLayer;
Records (*gInspMakeLayer)() = nullptr;
std::string (*gInspScript)() = nullptr;

void InspLook() { gInspLooks.push_back(ReadRecords("Layer0.TMP")); }

TVectorRecord InspPx(u8 kind, int x, int y) {
    f32 wx, wy;
    ScreenToWorld(x, y, wx, wy);
    return MakeRecord(kind, wx, wy);
}

std::string InspEdit(const std::string& line) {
    return "key E\nwait 100\nkey Ctrl+Y\nwait 20\ntext " + line + "\nwait 20\nkey Enter\nwait 100\n";
}

class InspectorSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gInspLooks.clear();
        RegisterCommandHandler(3011, 3011, InspLook);
        ShellServices.startWindow = [] {
            gInspLayer = gInspMakeLayer();
            WriteRecords("Layer0.TMP", gInspLayer);
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + BarMenuEntry('V', 6, 5) + gInspScript() +
                                                        "key Esc\nwait 300\n" + kProbeWait100 + kUndo +
                                                        kProbeWait100 + "wait 300\nquit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// Space steps to record 1, "A" to the next move; both are edited (the second
// after two refused lines), and one undo gives the layer back.
TEST_F(InspectorSession, BrowseEditAndOneUndoLevel) {
    static std::string png;
    png = RunPath("review-inspector.png");
    gInspMakeLayer = [] {
        return Records{InspPx(11, 300, 300), InspPx(10, 400, 300), InspPx(10, 400, 400),
                       InspPx(11, 500, 300), InspPx(10, 600, 350), MakeRecord(131, 0.3f, 0.5f)};
    };
    gInspScript = [] {
        // "PA abc" and "pe 5" are refused with a box and the field stays:
        // the next line typed into it is taken.
        return "key Space\nwait 100\n" + InspEdit("PE = 5 7") + "key A\nwait 100\n" +
               "key E\nwait 100\nkey Ctrl+Y\nwait 20\ntext PA abc\nwait 20\nkey Enter\nwait 100\nanswer ok\nwait 100\n"
               "key Ctrl+Y\nwait 20\ntext pe 5\nwait 20\nkey Enter\nwait 100\nanswer ok\nwait 100\n"
               "key Ctrl+Y\nwait 20\ntext PA 1 2\nwait 20\nkey Enter\nwait 100\n" +
               InspEdit("XX 1 2") + "key L\nwait 100\npng " + png + "\nwait 50\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gInspLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    Records edited = gInspLayer;
    edited[1] = MakeRecord(10, 5, 7);
    edited[3] = MakeRecord(11, 1, 2);
    EXPECT_EQ(Pack(gInspLooks[0]), Pack(edited));
    EXPECT_EQ(Pack(gInspLooks[1]), Pack(gInspLayer)) << "one undo level for both edits";
    EXPECT_FALSE(ReadAll(png).empty());
}

// "L" on a long layer reaches its last record; a header record is not
// edited.
TEST_F(InspectorSession, EndOfALongLayerAndAHeaderRecord) {
    gInspMakeLayer = [] {
        Records r;
        r.push_back(MakeRecord(151, 0, 0));
        for (int k = 0; k < 12000; ++k) r.push_back(MakeRecord(k % 50 == 0 ? 11 : 10, f32(k % 97), f32(k % 89)));
        return r;
    };
    gInspScript = [] { return InspEdit("PE = 1 1") + "key L\nwait 300\n" + InspEdit("PE = 3 4"); };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gInspLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    Records edited = gInspLayer;
    edited.back() = MakeRecord(10, 3, 4);
    EXPECT_EQ(Pack(gInspLooks[0]), Pack(edited));
    EXPECT_EQ(Pack(gInspLooks[1]), Pack(gInspLayer));
}

}  // namespace
}  // namespace quor
