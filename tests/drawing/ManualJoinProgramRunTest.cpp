// Scripted runs of the whole program: the manual joining view started from
// the Tidy menu on a layer with a path header. Rows 5 (display mode),
// 1 (join two contour ends), 3 (delete a vector), 4 (another reference
// layer), 7 (zoom box) and 9 (pan) are chosen with the mouse and a PNG of
// the view with the region overlay is taken; the layer then comes back with
// its header and the edits, and one undo gives it back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/ManualJoin.h"
#include "drawing/ManualJoinCommand.h"
#include "drawing/RecordScans.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/PathBlocks.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

using test::kProbeWait100;
using test::kUndo;
using test::MoveTap;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::TidyEntry;
using test::WriteRecords;
using test::operator+;

std::vector<Records> gMjLooks;  // Layer1.TMP at every look
std::vector<Records> gMjGroups;  // VekAR2.TMP at every look
// The first group's fill colour as the running program's palette gives it
// (after the run the palette is no longer the program's).
u32 gMjFillRgb = 0;
Records gMjLayer, gMjBody;
std::string gMjPng;
Records (*gMjMakeLayer)() = nullptr;
std::string (*gMjScript)() = nullptr;

void MjLook() {
    gMjLooks.push_back(ReadRecords("Layer1.TMP"));
    gMjGroups.push_back(ReadRecords("VekAR2.TMP"));
    gMjFillRgb = u32(ColorCodeToRgb(RegionFillColour(0)));
}

// A pixel of the joining view (the layout limits grown by 2 %) as a record.
TVectorRecord MjPx(u8 kind, int x, int y) {
    f32 wx, wy;
    ScreenToWorld(x, y, wx, wy);
    return MakeRecord(kind, wx, wy);
}

Records MjSquare(int x0, int y0, int x1, int y1) {
    return {MjPx(11, x0, y0), MjPx(10, x1, y0), MjPx(10, x1, y1), MjPx(10, x0, y1), MjPx(10, x0, y0)};
}

Records MjHeadered(const Records& body) {
    TToolRecord tool{};
    tool.FEt = 1;
    tool.FrS = 0.5f;
    tool.SnR = 1.5f;
    TPathHeader h{};
    BuildPathHeader(2, tool, h, kPathKindMilling);
    TExtent2D e = EmptyPathExtent();
    for (const TVectorRecord& r : body) WidenExtent(e, r.x, r.y);
    CompletePathHeader(h, e, 0, kPathHeaderRecords + i32(body.size()));
    Records out(&h[0], &h[0] + kPathHeaderRecords);
    out.insert(out.end(), body.begin(), body.end());
    out.push_back(h[kPathHeaderRecords]);
    return out;
}

std::string MjRow(int row, i16 reference, u8 mode) {
    TMenuList m;
    FillManualJoinMenu(m, reference, mode, true);
    const TButtonRec e = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(row - 1)];
    // The redraw of the previous row polls the input: the tap comes after it.
    return "wait 1500\n" + MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2) + "wait 200\n";
}

std::string MjScript() {
    // Layer 2 picked in the chooser (the chooser starts on layer 0).
    const TLayerChoiceLayout lay = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    const TButtonRec l2 = lay.entries[2];
    return TidyEntry(kCmdManualJoin) + "wait 500\n" +
           // Display mode 2 -> 0.
           MjRow(5, 0, kJoinEndArrows) +
           // Join: the end of the first contour to the start of the second.
           MjRow(1, 0, kJoinMarkersOnly) + MoveTap(450, 400) + "move 470 420\nwait 50\n" + MoveTap(470, 420) +
           // Delete the first segment of the third contour.
           MjRow(3, 0, kJoinMarkersOnly) + MoveTap(700, 401) +
           // Layer 2 as reference.
           MjRow(4, 0, kJoinMarkersOnly) + MoveTap((l2.left + l2.right) / 2, (l2.top + l2.bottom) / 2) +
           "wait 300\n" +
           // A zoom box, then a pan of 40 pixels to the left.
           MjRow(7, 2, kJoinMarkersOnly) + MoveTap(200, 200) + MoveTap(900, 700) + "wait 200\n" +
           MjRow(9, 2, kJoinMarkersOnly) + "move 600 600\nwait 50\ndown left 600 600\nwait 50\nmove 580 600\nwait 50\n"
           "move 560 600\nwait 50\nup left 560 600\nwait 1500\npng " + gMjPng + "\nwait 50\n" + "key Esc\nwait 300\n";
}

class ManualJoinSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gMjLooks.clear();
        gMjGroups.clear();
        RegisterCommandHandler(3011, 3011, MjLook);
        ShellServices.startWindow = [] {
            LayerCount = 2;
            CheckPathRecords = 0;
            Check3DRecords = 0;
            TViewStateSnapshot kept;
            SaveViewState(kept);
            ZoomToBox(GrownJoinExtent(LayoutLimits));
            WriteRecords("Layer0.TMP", MjSquare(300, 300, 500, 500) + MjSquare(600, 300, 800, 500));
            WriteRecords("Layer2.TMP", MjSquare(250, 250, 850, 550));
            gMjBody = Records{MjPx(11, 350, 400), MjPx(10, 450, 400)} + Records{MjPx(11, 470, 420), MjPx(10, 470, 480)} +
                      Records{MjPx(11, 650, 400), MjPx(10, 750, 400), MjPx(10, 750, 450)};
            gMjLayer = gMjMakeLayer();
            WriteRecords("Layer1.TMP", gMjLayer);
            const std::string script = gMjScript();
            RestoreViewState(kept);
            CurrentLayer = 1;
            CountAllLayerRecords();
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + kProbeWait100 + kUndo +
                                                        kProbeWait100 + "wait 300\nquit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// The contours of records, each as its packed records, in sorted order.
std::vector<std::string> MjContours(const Records& r) {
    std::vector<std::string> out;
    for (const TVectorRecord& x : r) {
        if (x.kind == 11) out.emplace_back();
        if (!out.empty()) out.back() += Pack({x});
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(ManualJoinSession, RowsFromTheMenuKeepTheHeader) {
    gMjPng = RunPath("review-manual-join.png");
    gMjMakeLayer = [] { return MjHeadered(gMjBody); };
    gMjScript = MjScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMjLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const Records& after = gMjLooks[0];
    ASSERT_GE(after.size(), std::size_t(kPathBlockRecords));
    // The header is back in front with its tool, the end record behind.
    for (int k = 0; k < kPathHeaderRecords; ++k) EXPECT_EQ(after[std::size_t(k)].kind, gMjLayer[std::size_t(k)].kind) << k;
    for (int k = 4; k < kPathHeaderRecords; ++k)
        EXPECT_EQ(Pack({after[std::size_t(k)]}).substr(0, 9), Pack({gMjLayer[std::size_t(k)]}).substr(0, 9)) << k;
    EXPECT_EQ(after.back().kind, kKindBlockEnd);
    const Records body(after.begin() + kPathHeaderRecords, after.end() - 1);
    // Joined: the first contour goes on to the second's end through the
    // clicked start; the third lost its first segment.
    const Records& b = gMjBody;
    ASSERT_EQ(body.size(), 6u) << test::Show(body);
    const Records want = Records{b[0], b[1], MakeRecord(10, b[2].x, b[2].y), b[3]} + Records{MakeRecord(11, b[5].x, b[5].y), b[6]};
    EXPECT_EQ(MjContours(body), MjContours(want)) << test::Show(body);
    // Layer 2 became the reference: its one contour and a separator.
    EXPECT_EQ(gMjGroups[0].size(), 6u);
    // One undo gives the layer back.
    EXPECT_EQ(Pack(gMjLooks[1]), Pack(gMjLayer));
    // The overlay of layer 2's region fills the view in the first group's
    // colour.
    const u32 rgb = gMjFillRgb;
    const std::string cmd = quor::test::OraclePython() + " -c \"from PIL import Image; im=Image.open('" + gMjPng +
                            "').convert('RGB'); print(sum(1 for p in im.getdata() if p==(" + std::to_string(rgb & 0xFF) +
                            "," + std::to_string((rgb >> 8) & 0xFF) + "," + std::to_string((rgb >> 16) & 0xFF) +
                            ")))\" > '" + RunPath("fill.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_GT(std::atoi(ReadAll(RunPath("fill.txt")).c_str()), 10000);
}

// Without a path header: a note, the view without a tool window, and the
// layer back without a header.
TEST_F(ManualJoinSession, ALayerWithoutHeaderGetsNone) {
    gMjScript = [] {
        TMenuList m;
        FillManualJoinMenu(m, 0, kJoinEndArrows, false);
        const TButtonRec e = LayoutMenuList(m, 21, 2, 0).entries[2];
        return TidyEntry(kCmdManualJoin) + "answer ok\nwait 1500\n" + MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2) +
               "wait 200\n" + MoveTap(700, 401) + "wait 1500\nkey Esc\nwait 300\n";
    };
    gMjMakeLayer = [] { return gMjBody; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMjLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const Records& b = gMjBody;
    const Records want = Records(b.begin(), b.begin() + 4) + Records{MakeRecord(11, b[5].x, b[5].y), b[6]};
    EXPECT_EQ(MjContours(gMjLooks[0]), MjContours(want)) << test::Show(gMjLooks[0]);
    EXPECT_EQ(gMjLooks[0].size(), want.size()) << "no header added";
    EXPECT_EQ(Pack(gMjLooks[1]), Pack(gMjLayer));
}

// Two path headers: their count in a box and the layer left alone.
TEST_F(ManualJoinSession, TwoHeadersLeaveTheLayerAlone) {
    gMjScript = [] { return TidyEntry(kCmdManualJoin) + "answer ok\nwait 500\n"; };
    gMjMakeLayer = [] { return MjHeadered(gMjBody) + MjHeadered(gMjBody); };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gMjLooks.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(Pack(gMjLooks[0]), Pack(gMjLayer));
}

}  // namespace
}  // namespace quor
