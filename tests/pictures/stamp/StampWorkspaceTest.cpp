// The stamp workspace's own commands without its loop: the layer
// statistics (open and closed contours, across the 5000-record blocks),
// the source of an empty layer (the view stays), the deletion of the work
// layer paths with and without data, and the auto-sequence steps that
// gather the work layers for the export.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "pictures/stamp/StampTestSupport.h"
#include "pictures/stamp/StampWorkspace.h"
#include "pictures/stamp/WLayerChoiceDialog.h"
#include "shell/ShellToolServices.h"
#include "support/Headless.h"
#include "support/Recorders.h"
#include "drawing/RecordScans.h"
#include "exchange/NcHandoffCommand.h"
#include "nc/Record14.h"
#include "toolpath/CamErrors.h"
#include "toolpath/LayerChooserDialog.h"

namespace quor::test {
namespace {

void StampWsEmptyFile(const std::string& path) { PutStampRecords(path, {}); }

class StampWorkspaceParts : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
    }
    // A work layer path past its header: a circle.
    void PutWorkLayer(int n) {
        std::vector<TVectorRecord> recs;
        AddCircle(recs, 0, 0, 5, 24, false);
        PutStampRecords(RunPath("WLayer" + std::to_string(n) + ".TMP"), recs);
    }
};

TEST_F(StampWorkspaceParts, StatisticsCountClosedAndOpenContours) {
    std::vector<TVectorRecord> recs;
    auto open = [&](const std::vector<std::pair<f32, f32>>& pts) {
        for (std::size_t i = 0; i < pts.size(); ++i)
            recs.push_back(MakeRecord(i == 0 ? 11 : 10, pts[i].first, pts[i].second));
    };
    AddPolygon(recs, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});  // closed
    open({{20, 0}, {30, 0}, {30, 5}});
    // A closed contour longer than a read block: its start and its end lie
    // in different blocks.
    AddCircle(recs, 50, 50, 10, 6000, false);
    open({{60, 0}, {70, 0}});  // a single open segment
    PutStampRecords(RunPath("Layer7.TMP"), recs);
    const TStampLayerCounts c = CountStampLayer(RunPath("Layer7.TMP"));
    EXPECT_EQ(c.points, i32(recs.size()));
    EXPECT_EQ(c.closed, 2);
    EXPECT_EQ(c.open, 2);
    // A missing file counts nothing and leaves no error behind.
    const TStampLayerCounts none = CountStampLayer(RunPath("Layer99.TMP"));
    EXPECT_EQ(none.points + none.closed + none.open, 0);
    EXPECT_EQ(CamError, 0);
}

TEST_F(StampWorkspaceParts, AnEmptyLayerKeepsTheView) {
    ViewLeft = 0;
    ViewTop = 51;
    ViewRight = 1000;
    ViewBottom = 900;
    CurrentLayer = 3;
    PutStampRecords(RunPath("Layer3.TMP"), {});
    ZoomToBox(MakeBox(-5, -5, 40, 30));
    const TExtent2D before = ViewBox;
    TExtent2D extent{};
    LoadStampSourceView(extent);
    const TExtent2D after = ViewBox;
    const f32 b0 = before.min.x, b1 = before.max.x, b2 = before.max.y;
    const f32 a0 = after.min.x, a1 = after.max.x, a2 = after.max.y;
    EXPECT_EQ(a0, b0);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    EXPECT_TRUE(FileExistsWild(RunPath("VekARH0.TMP")));
    // A layer with contours widens the view to them.
    std::vector<TVectorRecord> recs;
    AddPolygon(recs, {{100, 100}, {120, 100}, {120, 130}});
    PutStampRecords(RunPath("Layer3.TMP"), recs);
    LoadStampSourceView(extent);
    const TExtent2D widened = ViewBox;
    const f32 w0 = widened.min.x, w1 = widened.max.x, w2 = widened.max.y;
    EXPECT_LE(w0, -5.0f);
    EXPECT_GE(w1, 120.0f);
    EXPECT_GE(w2, 130.0f);
}

TEST_F(StampWorkspaceParts, DeletingThePathsAsksFirstAndNeedsData) {
    BoxRecorder boxes(kIdNo);
    DeleteWorkLayerPaths();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(42, -39));
    PutWorkLayer(0);
    PutWorkLayer(11);
    boxes.Clear();
    DeleteWorkLayerPaths();  // answered no
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(9, -39));
    EXPECT_FALSE(GetStampRecords(RunPath("WLayer11.TMP")).empty());
    boxes.SetAnswer(kIdYes);
    DeleteWorkLayerPaths();
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(GetStampRecords(RunPath("WLayer" + std::to_string(n) + ".TMP")).empty()) << n;
}

// "AKORRWLAYEREXP1" and "GETWLAYEREXPDATEN" without data: text 42 as an
// information, CamError 1, VekAR1.TMP untouched; with data the second
// writes the paths into VekAR1.TMP.
TEST_F(StampWorkspaceParts, ExportStepsGatherTheWorkLayers) {
    BoxRecorder boxes;
    PutStampRecords(RunPath("VekAR1.TMP"), {MakeRecord(11, 1, 1)});
    for (bool (*step)() : {ShellToolServices.correctWorkLayersForExport, ShellToolServices.gatherWorkLayerExportData}) {
        CamError = 0;
        boxes.Clear();
        EXPECT_TRUE(step());
        EXPECT_EQ(CamError, 1);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], MessageText(42, -39));
        EXPECT_EQ(GetStampRecords(RunPath("VekAR1.TMP")).size(), 1u);
    }
    PutWorkLayer(3);
    CamError = 0;
    EXPECT_TRUE(ShellToolServices.gatherWorkLayerExportData());
    EXPECT_EQ(CamError, 0);
    EXPECT_GE(PointRecordsOf(GetStampRecords(RunPath("VekAR1.TMP"))).size(), 3u);
}

TEST_F(StampWorkspaceParts, ActiveWorkLayersLiveInRecordSeven) {
    std::array<u8, 16> active{};
    active[0] = 1;
    active[11] = 1;
    StoreActiveWLayers(active);
    EXPECT_EQ(ReadActiveWLayers(), active);
    // The choice cancelled changes nothing.
    Script("polls 20\nkey Esc\npolls 5\n");
    EXPECT_FALSE(WLayerChoiceDialog());
    EXPECT_EQ(ReadActiveWLayers(), active);
}

TEST_F(StampWorkspaceParts, OnlyBackLeavesAndOnlyTheWindowQuits) {
    const struct {
        TCommandCode code;
        bool quitRequest;
        TStampPass pass;
    } cases[] = {
        {9900, false, TStampPass::Leave},    {9998, false, TStampPass::Ignore}, {9999, false, TStampPass::Ignore},
        {9999, true, TStampPass::Quit},      {0, false, TStampPass::Ignore},    {2010, false, TStampPass::Dispatch},
        {7926, false, TStampPass::Dispatch},
    };
    for (const auto& c : cases) EXPECT_EQ(StampPassOf(c.code, c.quitRequest), c.pass) << c.code << " " << c.quitRequest;
}

// 7926: another layer chosen reloads the source; the same layer (a click
// on the current one cancels the chooser) changes nothing.
TEST_F(StampWorkspaceParts, LayerChangeReloadsTheSource) {
    std::vector<TVectorRecord> a, b;
    AddPolygon(a, {{0, 0}, {10, 0}, {10, 10}});
    AddPolygon(b, {{50, 50}, {70, 50}, {70, 80}, {50, 80}});
    PutStampRecords(RunPath("Layer0.TMP"), a);
    PutStampRecords(RunPath("Layer2.TMP"), b);
    CurrentLayer = 0;
    TExtent2D extent{};
    LoadStampSourceView(extent);
    ASSERT_EQ(GetStampRecords(RunPath("VekARH0.TMP")).size(), a.size());
    const TLayerChoiceLayout pick = LayoutLayerChoice(0, LayerCount, 0, ScreenWidth, ScreenHeight);
    auto click = [&](int layer) {
        const TButtonRec e = pick.entries[std::size_t(layer)];
        const std::string at = std::to_string((e.left + e.right) / 2) + " " + std::to_string((e.top + e.bottom) / 2);
        Script("polls 20\nmove " + at + "\npolls 3\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 10\n");
    };
    click(0);
    ChangeStampLayer();
    EXPECT_EQ(CurrentLayer, 0);
    EXPECT_EQ(GetStampRecords(RunPath("VekARH0.TMP")).size(), a.size());
    click(2);
    ChangeStampLayer();
    EXPECT_EQ(CurrentLayer, 2);
    EXPECT_EQ(GetStampRecords(RunPath("VekARH0.TMP")).size(), b.size());
}

// 9926 by the output route: 2 hands VekAR1.TMP to the export dispatcher as
// command 3113 (here the hand-off of route 1, not set up, says so), 3 does
// nothing more; without data text 42. CurrentCommand is 0 afterwards.
TEST_F(StampWorkspaceParts, OutputByTheRoute) {
    BoxRecorder boxes;
    StampOutputCommand();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(42, -39));
    PutWorkLayer(1);
    TDinIsoSettings d = StoredRecord14();
    d.HandoffRoute = 1;
    d.HandoffNcFile = ShortString<255>();
    d.IselEditascPath = "none";
    StoreRecord14(d);
    for (u8 route : {u8(2), u8(3)}) {
        SetOutputMode(route);
        boxes.Clear();
        CurrentCommand = kStampOutputCommand;
        StampOutputCommand();
        EXPECT_EQ(CurrentCommand, 0);
        EXPECT_GE(PointRecordsOf(GetStampRecords(RunPath("VekAR1.TMP"))).size(), 24u) << int(route);
        EXPECT_EQ(boxes.Texts().size(), route == 2 ? 1u : 0u) << int(route);
        StampWsEmptyFile(RunPath("VekAR1.TMP"));
    }
    if (!boxes.Texts().empty()) {
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgHandoffNotSetUp, -39));
    }
}

// A source with 3D points (their check on) shows texts 58 and 1082 once;
// the loop's report of the CamError it leaves adds no box.
TEST_F(StampWorkspaceParts, ThreeDPointsInTheLayerAreSaidOnce) {
    Check3DRecords = 1;
    CurrentLayer = 1;
    std::vector<TVectorRecord> recs;
    AddPolygon(recs, {{0, 0}, {10, 0}, {10, 10}});
    recs.push_back(MakeRecord(12, 5, 5, 1.0f));
    PutStampRecords(RunPath("Layer1.TMP"), recs);
    BoxRecorder boxes;
    TExtent2D extent{};
    LoadStampSourceView(extent);
    EXPECT_EQ(CamError, 1);
    ReportCamError();
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(58, -39) + "\r\n" + MessageText(1082, -39));
}

}  // namespace
}  // namespace quor::test
