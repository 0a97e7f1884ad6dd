// The operations menu in a scripted run of the whole program: a row, a
// grid, a polar row and a slant of a selection holding an L contour and a
// spline, each checked against shapely's affinity; a part imported and
// placed at typed coordinates; the selection moved and copied to other
// layers through the layer chooser; objects copied from another layer;
// Delete with and without a selection; a code without an operation; and an
// operation set into the row of 701.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "commands/DragTransformCommand.h"
#include "commands/OperationsMenu.h"
#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/ProgramStart.h"
#include "support/AffineOracle.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/LayerChooserDialog.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

using test::AffineQuery;
using test::kProbe;
using test::kRest;
using test::Pack;
using test::ReadRecords;
using test::Records;
using test::ScriptAt;
using test::Through;
using test::TypedField;
using test::WriteRecords;
using test::operator+;

struct OperationsSnapshot {
    Records layers[3], selection;
    u8 present = 0, current = 0;
};

std::vector<OperationsSnapshot> gSnapshots;
std::vector<std::function<void()>> gAfterProbe;
Records gS, gA, gD, gE, gPart;
std::vector<TCommandCode> gRowRuns;
std::string gPngDir;  // CurrentCommand as the test operation of 701 saw it

void ProbeOperations() {
    const std::size_t k = gSnapshots.size();
    OperationsSnapshot s;
    for (int n = 0; n < 3; ++n) s.layers[n] = ReadRecords("Layer" + std::to_string(n) + ".TMP");
    s.selection = ReadRecords("VekAR1.TMP");
    s.present = SelectionPresent;
    s.current = CurrentLayer;
    gSnapshots.push_back(s);
    if (k < gAfterProbe.size() && gAfterProbe[k]) gAfterProbe[k]();
}

void Select(const Records& r) {
    WriteRecords("VekAR1.TMP", r);
    SelectionPresent = 1;
}
void Layers(const Records& a, const Records& d, const Records& e) {
    WriteRecords("Layer0.TMP", a);
    WriteRecords("Layer1.TMP", d);
    WriteRecords("Layer2.TMP", e);
    CountAllLayerRecords();
}

std::string Click(int x, int y, const char* button = "left") {
    return std::string("down ") + button + " " + ScriptAt(x, y) + "\nwait 50\nup " + button + " " + ScriptAt(x, y) +
           "\nwait 50\n" + kRest;
}
std::string Centre(const TButtonRec& r) { return Click((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
// A menu entry without a hot key: its row of the menu list is clicked.
std::string MenuRow(const char* altKey, i16 set, TCommandCode code) {
    const i16 shown = CurrentMenuSet;
    SelectMenu(set);
    int row = -1;
    for (int i = 0; i <= MenuListLast; ++i)
        if (MenuListEntries[std::size_t(i)].code == code) row = i;
    SelectMenu(shown);
    EXPECT_GE(row, 0) << code;
    return std::string("key ") + altKey + "\nwait 50\n" + Click(RightColumnLeft + 20, row * 17 + MenuListRect.top + 19);
}

void ArrangeOperations() {
    LayerCount = 2;
    gS = Through({{400, 400}, {500, 400}, {500, 380}, {420, 380}, {420, 300}, {400, 300}, {400, 400}});
    f32 x, y;
    for (auto [px, py, k] : {std::tuple{520, 400, 17}, {540, 360, 18}, {560, 400, 18}, {580, 360, 17}, {580, 360, 0}}) {
        ScreenToWorld(px, py, x, y);
        gS.push_back(MakeRecord(u8(k), x, y));
    }
    gA = Through({{100, 100}, {150, 100}});
    gD = Through({{700, 300}, {740, 300}});
    gE = Through({{600, 600}, {700, 600}, {700, 650}});
    gPart = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(10, 10, 5), MakeRecord(17, 3, 3),
             MakeRecord(18, 4, 4), MakeRecord(0, 4, 4)};
    Layers(gA, gD, gE);
    Select(gS);
    std::filesystem::create_directory("parts");
    WriteRecords("parts/PART.TM1", gPart);
    ShortString<255> folder(WorkDir + "parts\\");
    WriteParamRecord(kPartFolderRecord, &folder, sizeof folder);
    ShellServices.redrawScreen(2);

    const TLayerChoiceLayout pick = LayoutLayerChoice(4, LayerCount, 0, ScreenWidth, ScreenHeight);
    const TLayerChoiceLayout from = LayoutLayerChoice(3, LayerCount, 0, ScreenWidth, ScreenHeight);
    std::string s = "wait 2500\n" + kProbe;
    // 57: a row of 3 with the proposed steps.
    s += "key Alt+V\nwait 50\nkey W\nwait 100\n" + TypedField("3") + "key F1\nwait 100\n" + kRest + kProbe;
    // 58: a grid of 2 x 2, steps 30 and 20.
    s += "key Alt+P\nwait 50\nkey M\nwait 100\n" + TypedField("2") + TypedField("2") + TypedField("30") +
         "key Ctrl+Y\nwait 20\ntext 20\nwait 20\nkey F1\nwait 100\n" + kRest + kProbe;
    // 78: centre typed as Enter on the cursor, then the dialog: centre
    // (-20, 5), 4 copies over 360, turned; the changed count shows it again.
    s += MenuRow("Alt+V", 6, 78) + "wait 100\nkey Enter\nwait 100\n" + TypedField("-20") + TypedField("5") +
         TypedField("4") + "key Enter\nwait 20\n" + TypedField("360") +
         "key Enter\nwait 20\nkey J\nwait 20\nkey F1\nwait 100\nkey F1\nwait 100\n" + kRest + kProbe;
    // 63: slant by the typed angle 30.
    s += "key Alt+V\nwait 50\nkey S\nwait 100\ntext 30\nwait 20\nkey Enter\nwait 100\n" + kRest + kProbe;
    // 799: the part placed at 50 20.
    const TFileDialogLayout L = FileDialogLayout();
    s += "key Alt+O\nwait 50\nkey P\nwait 300\n" + Centre(L.nameField) + "text PART.TM1\nwait 20\nkey Enter\nwait 300\n" +
         "text 50 20\nwait 20\nkey Enter\nwait 100\n" + kRest + kProbe;
    // 75 to layer 2, 76 to layer 1.
    s += "key Alt+V\nwait 50\nkey L\nwait 100\n" + Centre(pick.entries[2]) + "wait 100\n" + kProbe;
    s += "key Alt+V\nwait 50\nkey P\nwait 100\n" + Centre(pick.entries[1]) + "wait 100\n" + kProbe;
    // 81: layer 2's contour picked, the right button ends.
    s += "key Alt+V\nwait 50\nkey F\nwait 100\n" + Centre(from.entries[2]) + "wait 100\n" + Click(650, 600) +
         Click(650, 600, "right") + "wait 100\n" + kProbe;
    // 69 with a selection, 69 without (the point pick cancelled), U in the
    // Paths menu (no entry since 52, a row without operation, left it), 701
    // (a test row).
    s += "key Alt+E\nwait 50\nkey D\nwait 100\n" + kProbe;
    s += "key Alt+E\nwait 50\nkey D\nwait 100\nkey Esc\nwait 100\n" + kProbe;
    s += "key Alt+P\nwait 50\nkey U\nwait 100\n" + kProbe;
    s += "key Alt+P\nwait 50\nkey N\nwait 100\n" + kProbe;
    // 68 holds a copying drag here: the reference on the contour's first
    // point, then three typed placements, the first two with Ctrl.
    s += "key Alt+V\nwait 50\nkey C\nwait 100\n" + Click(400, 400) + "wait 100\ntext 10 0\nwait 20\n" +
         "down left 800 700 ctrl\nwait 50\nup left 800 700 ctrl\nwait 100\ntext 0 5\nwait 20\n" +
         "down left 800 700 ctrl\nwait 50\nup left 800 700 ctrl\nwait 100\ntext 3 3\nwait 20\n" + Click(800, 700) +
         "wait 100\n" + kProbe;
    // The same on 6001 records: the box follows the cursor; Esc.
    s += "key Alt+V\nwait 50\nkey C\nwait 100\n" + Click(400, 400) + "wait 100\nmove 600 450\nwait 100\n" +
         "png " + gPngDir + "drag-box.png\n" + Click(600, 450, "right") + "wait 100\n" + kProbe;
    // 55: the contour reversed.
    s += "key Alt+P\nwait 50\nkey R\nwait 100\n" + kProbe;
    // 58 on 999 x 999 copies with 2 MiB free: refused with message 59.
    s += "key Alt+P\nwait 50\nkey M\nwait 100\n" + TypedField("999") + TypedField("999") + TypedField("0.001") +
         "key Ctrl+Y\nwait 20\ntext 0.001\nwait 20\nkey F1\nwait 100\nanswer ok\nwait 100\n" + kRest + kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

// Checks of copies against the oracle, gathered and run with one oracle
// call per source: records [first, first + source size) of got hold the
// source's points mapped by the query.
struct CopyCheck {
    const Records* got;
    std::size_t first;
    const Records* source;
    std::string query, what;
};
std::vector<CopyCheck> gChecks;

void QueueCopyCheck(const Records& got, std::size_t first, const Records& source, const std::string& query,
                    const std::string& what) {
    gChecks.push_back({&got, first, &source, query, what});
}

void RunCopyChecks() {
    for (const Records* source : {&gS, &gPart}) {
        WriteRecords("oracle-in.bin", *source);
        std::vector<const CopyCheck*> mine;
        std::vector<std::string> queries;
        for (const CopyCheck& c : gChecks)
            if (c.source == source) {
                mine.push_back(&c);
                queries.push_back(c.query);
            }
        if (mine.empty()) continue;
        const std::vector<std::string> lines = test::AskAffineOracle("oracle-in.bin", queries);
        for (std::size_t k = 0; k < mine.size(); ++k) {
            const CopyCheck& c = *mine[k];
            ASSERT_GE(c.got->size(), c.first + source->size()) << c.what;
            std::istringstream in(lines[k]);
            for (std::size_t i = 0; i < source->size(); ++i) {
                const TVectorRecord& r = (*c.got)[c.first + i];
                f64 x = 0, y = 0;
                ASSERT_TRUE(in >> x >> y) << c.what;
                EXPECT_EQ(r.kind, (*source)[i].kind) << c.what << " " << i;
                EXPECT_NEAR(+r.x, x, 1e-3) << c.what << " " << i;
                EXPECT_NEAR(+r.y, y, 1e-3) << c.what << " " << i;
            }
        }
    }
}

class OperationsSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSnapshots.clear();
        gAfterProbe.clear();
        gRowRuns.clear();
        gChecks.clear();
        gPngDir = RunPath("");
        RegisterCommandHandler(3011, 3011, ProbeOperations);
        SetOperationRow(701, [] { gRowRuns.push_back(CurrentCommand); });
        SetOperationRow(68, [] { DragTransform(kDragMove, kDragCopy); });
        ShellServices.startWindow = ArrangeOperations;
    }
    void TearDown() override {
        faults::SetFakeDiskFree(-1);
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(OperationsSession, RowsGridsPolarSlantImportAndLayerMovesFromTheMenus) {
    static auto reset = [] {
        Layers(gA, gD, gE);
        Select(gS);
    };
    gAfterProbe.assign(16, reset);
    gAfterProbe[14] = [] {
        Layers(gA, gD, gE);
        Select(Records(gS.begin(), gS.begin() + 7));  // the L contour
    };
    gAfterProbe[15] = [] {
        reset();
        faults::SetFakeDiskFree(i64(2) << 20);
    };
    gAfterProbe[13] = [] {
        Layers(gA, gD, gE);
        Records big = gS;
        while (big.size() < std::size_t(kDragFullPreviewLimit)) big.push_back(big[big.size() % gS.size()]);
        big[0] = gS[0];
        Select(big);
    };
    gAfterProbe[4] = [] {  // the import starts without a selection
        Layers(gA, gD, gE);
        WriteRecords("VekAR1.TMP", {});
        SelectionPresent = 0;
    };
    gAfterProbe[7] = [] {
        Layers(gA, gD, gE);
        WriteRecords("VekAR1.TMP", {});
        SelectionPresent = 0;
    };
    gAfterProbe[8] = reset;
    gAfterProbe[9] = [] {
        WriteRecords("VekAR1.TMP", {});
        SelectionPresent = 0;
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(gSnapshots.size(), 17u) << log;

    WriteRecords(RunPath("S.TMP"), gS);
    TExtent2D e{};
    FileExtent("S.TMP", true, e);
    const f64 w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    const Records none;

    // 57: the selection and two copies, each shifted by width and height.
    {
        const OperationsSnapshot& s = gSnapshots[1];
        ASSERT_EQ(s.layers[0].size(), gA.size() + 3 * gS.size()) << log;
        for (int k = 0; k < 3; ++k)
            QueueCopyCheck(s.layers[0], gA.size() + k * gS.size(), gS, AffineQuery("move", {k * w, k * h}), "row");
        EXPECT_EQ(s.selection.size(), 0u);
    }
    // 58: serpentine 2 x 2.
    {
        const OperationsSnapshot& s = gSnapshots[2];
        ASSERT_EQ(s.layers[0].size(), gA.size() + 4 * gS.size()) << log;
        const f64 at[4][2] = {{0, 0}, {30, 0}, {30, 20}, {0, 20}};
        for (int k = 0; k < 4; ++k)
            QueueCopyCheck(s.layers[0], gA.size() + k * gS.size(), gS, AffineQuery("move", {at[k][0], at[k][1]}),
                           "grid");
    }
    // 78: four copies round (-20, 5), turned with the circle.
    {
        const OperationsSnapshot& s = gSnapshots[3];
        ASSERT_EQ(s.layers[0].size(), gA.size() + 4 * gS.size()) << log;
        const f64 mx = (f64(e.min.x) + e.max.x) / 2, my = (f64(e.min.y) + e.max.y) / 2;
        const f64 r = std::hypot(mx + 20, my - 5), a0 = std::atan2(my - 5, mx + 20);
        for (int k = 0; k < 4; ++k) {
            const f64 a = a0 + k * M_PI / 2;
            QueueCopyCheck(s.layers[0], gA.size() + k * gS.size(), gS,
                           AffineQuery("rotate", {90.0 * k, mx, my}) + ";" +
                               AffineQuery("move", {-20 + r * std::cos(a) - mx, 5 + r * std::sin(a) - my}),
                           "polar " + std::to_string(k));
        }
        EXPECT_EQ(s.selection.size(), 0u);
    }
    // 63: slanted by 30 degrees about the minimum corner.
    {
        const OperationsSnapshot& s = gSnapshots[4];
        QueueCopyCheck(s.selection, 0, gS, AffineQuery("tilt", {30, 0, e.min.x, e.min.y}), "slant");
        EXPECT_EQ(Pack(s.layers[0]), Pack(gA));
    }
    // 799: the reference record at the typed point, the part beside it.
    {
        const OperationsSnapshot& s = gSnapshots[5];
        ASSERT_EQ(s.selection.size(), gPart.size() + 1) << log;
        EXPECT_EQ(s.selection[0].kind, 11);
        EXPECT_EQ(+s.selection[0].value, -3.0f);
        EXPECT_NEAR(+s.selection[0].x, 50, 1e-4);
        EXPECT_NEAR(+s.selection[0].y, 20, 1e-4);
        QueueCopyCheck(s.selection, 1, gPart, AffineQuery("move", {50, 20}), "part");
    }
    // 75: moved to layer 2; 76: copied to layer 1 and layer 0.
    EXPECT_EQ(Pack(gSnapshots[6].layers[2]), Pack(gE + gS));
    EXPECT_EQ(Pack(gSnapshots[6].layers[0]), Pack(gA));
    EXPECT_EQ(gSnapshots[6].selection.size(), 0u);
    EXPECT_EQ(gSnapshots[6].current, 0);
    EXPECT_EQ(Pack(gSnapshots[7].layers[1]), Pack(gD + gS));
    EXPECT_EQ(Pack(gSnapshots[7].layers[0]), Pack(gA + gS));
    EXPECT_EQ(gSnapshots[7].current, 0);
    // 81: layer 2's contour now in both layers.
    EXPECT_EQ(Pack(gSnapshots[8].layers[0]), Pack(gA + gE)) << log;
    EXPECT_EQ(Pack(gSnapshots[8].layers[2]), Pack(gE));
    EXPECT_EQ(gSnapshots[8].selection.size(), 0u);
    EXPECT_EQ(gSnapshots[8].current, 0);
    // 69 deletes the selection; without one it picks a contour to delete,
    // and Esc there leaves the layer as it was.
    EXPECT_EQ(gSnapshots[9].selection.size(), 0u);
    EXPECT_EQ(Pack(gSnapshots[9].layers[0]), Pack(gA));
    EXPECT_EQ(Pack(gSnapshots[10].layers[0]), Pack(gA));
    EXPECT_FALSE(LogHas("#0069", "not available")) << log;
    // U chose nothing (the selection is as it was); 701 ran the test row
    // with its own code.
    EXPECT_FALSE(LogHas("#0052")) << log;
    EXPECT_EQ(Pack(gSnapshots[11].selection), Pack(gS));
    EXPECT_EQ(gRowRuns, std::vector<TCommandCode>{701});
    // The copying drag: a copy left at each placement, the selection at the
    // sum of the three offsets.
    {
        const OperationsSnapshot& s = gSnapshots[13];
        ASSERT_EQ(s.layers[0].size(), gA.size() + 3 * gS.size()) << log;
        QueueCopyCheck(s.layers[0], gA.size(), gS, AffineQuery("move", {0, 0}), "copy 1");
        QueueCopyCheck(s.layers[0], gA.size() + gS.size(), gS, AffineQuery("move", {10, 0}), "copy 2");
        QueueCopyCheck(s.layers[0], gA.size() + 2 * gS.size(), gS, AffineQuery("move", {10, 5}), "copy 3");
        QueueCopyCheck(s.selection, 0, gS, AffineQuery("move", {13, 8}), "placed");
    }
    // 6001 records: previewed as the box; the right button changed nothing.
    EXPECT_FALSE(DragState.fullPreview);
    EXPECT_EQ(gSnapshots[14].selection.size(), std::size_t(kDragFullPreviewLimit));
    EXPECT_EQ(Pack(gSnapshots[14].layers[0]), Pack(gA));
    EXPECT_TRUE(Exists(RunPath("drag-box.png")));
    RunCopyChecks();
    // 55: the L contour backwards, a move-to first.
    {
        const Records& got = gSnapshots[15].selection;
        ASSERT_EQ(got.size(), 7u) << log;
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(got[i].kind, i == 0 ? 11 : 10) << i;
            EXPECT_EQ(+got[i].x, +gS[6 - i].x) << i;
            EXPECT_EQ(+got[i].y, +gS[6 - i].y) << i;
        }
    }
    // The grid that does not fit on the disk changed nothing.
    EXPECT_EQ(Pack(gSnapshots[16].layers[0]), Pack(gA)) << log;
    EXPECT_EQ(Pack(gSnapshots[16].selection), Pack(gS));
    EXPECT_FALSE(LogHas("#0057", "not available")) << log;
    EXPECT_FALSE(LogHas("#0078", "not available")) << log;
}

}  // namespace
}  // namespace quor
