// The relief exchange as a user meets it: the DXF 3DFACE import asks the
// new relief's grid (cancelled: the working relief and the undo stack as
// they were; accepted: the faces in the new relief, the old one on the
// undo stack), command 3314 writes the grid faces under the chosen name
// and the import reads them back, and the writers refuse a missing relief
// with message 42.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefExchangeCommands.h"
#include "relief_workspace/ReliefMeshes.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "ui/FileDialog.h"
#include "ReliefExchangeSupport.h"

namespace quor::test {
namespace {

class ReliefExchangeCommands : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
        ReliefIoState = 0;
        WriteAll(RunPath("RELAR0.TMR"),
                 ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 4}, std::vector<i16>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        before_ = ReadAll(RunPath("RELAR0.TMR"));
        // A strip of faces 100 x 1 mm, z = 2 + 0.03 x: the new relief's
        // quarter default step gives a grid of 6001 x 61 points.
        std::string faces;
        for (int i = 0; i < 10; ++i)
            faces += DxfFace({{10.0 * i, 0, 2 + 0.3 * i}, {10.0 * i + 10, 0, 2.3 + 0.3 * i}, {10.0 * i + 10, 1, 2.3 + 0.3 * i},
                              {10.0 * i, 1, 2 + 0.3 * i}});
        WriteAll(RunPath("strip.dxf"), DxfInEntities(faces));
    }
    std::string before_;
    // Enter through the eight fields of the new-relief dialog, then the
    // first answer (F1: fit the steps) to the question about the offered step.
    static std::string AcceptGrid() {
        std::string keys = "wait 200\n";
        for (int k = 0; k < 8; ++k) keys += "key Enter\nwait 50\n";
        return keys + "wait 300\nkey F1\nwait 300\n";
    }
};

TEST_F(ReliefExchangeCommands, ImportCancelledLeavesTheReliefAndTheUndoStack) {
    const TExtent2D limits = LayoutLimits;
    Script("wait 200\nkey Esc\nwait 100\n");
    EXPECT_FALSE(Dxf3DFaceToRelief(RunPath("strip.dxf")));
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(0))));
    EXPECT_FALSE(Exists(RunPath(ReliefRedoSlotName(0))));
    EXPECT_EQ(f32(LayoutLimits.min.x), f32(limits.min.x));
    EXPECT_EQ(f32(LayoutLimits.max.y), f32(limits.max.y));
}

TEST_F(ReliefExchangeCommands, ImportAcceptedMakesTheReliefOfTheFaces) {
    Script(AcceptGrid());
    ASSERT_TRUE(Dxf3DFaceToRelief(RunPath("strip.dxf")));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    // The dialog offers a quarter of the default step (1/60 mm, shown as
    // 0.017) and the steps are fitted to the strip.
    const i32 cols = h.columns, rows = h.rows;
    EXPECT_NEAR(cols, 5883, 2);
    EXPECT_NEAR(rows, 60, 2);
    EXPECT_FLOAT_EQ(f32(h.x0), 0);
    EXPECT_FLOAT_EQ(f32(h.y0), 0);
    const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    const f64 dz = h.dz, z0 = h.z0, dx = h.dx;
    for (const i32 c : {0, 1, 1234, 3000, cols - 2})
        for (const i32 r : {1, rows / 2, rows - 1})
            EXPECT_NEAR(v[std::size_t(r) * std::size_t(cols) + std::size_t(c)] * dz + z0, 2 + 0.03 * c * dx, 2 * dz) << c << "," << r;
    // The relief before the import is the newest undo copy.
    EXPECT_EQ(ReadAll(RunPath(ReliefUndoSlotName(0))), before_);
}

// Esc during the scan conversion puts the old relief back.
TEST_F(ReliefExchangeCommands, ImportStoppedPutsTheOldReliefBack) {
    Script(AcceptGrid());
    const auto saved = KernelSignals;
    KernelSignals.escPressed = [] { return true; };
    // Only the merge polls Esc with ten faces: it stops and the old relief
    // comes back from the undo stack.
    EXPECT_FALSE(Dxf3DFaceToRelief(RunPath("strip.dxf")));
    KernelSignals = saved;
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before_);
    EXPECT_FALSE(Exists(RunPath(ReliefUndoSlotName(0))));
}

// Command 3314 through the workspace's table: the grid faces under the
// name typed into the file dialog; the import reads them back into a new
// relief one dy higher (the full-grid writer's rows).
TEST_F(ReliefExchangeCommands, Command3314WritesGridFacesAndTheImportReadsThemBack) {
    std::vector<i16> heights;
    for (i32 r = 0; r < 3; ++r)
        for (i32 c = 0; c < 31; ++c) heights.push_back(i16(100 + 20 * c));
    WriteAll(RunPath("RELAR0.TMR"),
             ReliefFileBytes(ReliefSpec{.rows = 3, .columns = 31, .dx = 1, .dy = 0.1f, .dz = 0.01f, .z0 = 1}, heights));
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 200\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    Script(s + "text " + RunPath("grid.dxf") + "\nwait 20\nkey Enter\nwait 400\n");
    ASSERT_NE(ReliefWorkspaceHandlerOf(3314), nullptr);
    CurrentCommand = 3314;
    RunReliefCommand(44);
    const std::string dxf = ReadAll(RunPath("grid.DXF"));
    EXPECT_NE(dxf.find("31Pkte. x 3Pkte. / 31.0000mm x 0.3000mm"), std::string::npos);
    ASSERT_GT(dxf.size(), 16u);
    EXPECT_EQ(dxf.substr(dxf.size() - 16), "ENDSEC\r\n0\r\nEOF\r\n");

    Script(AcceptGrid());
    ASSERT_TRUE(Dxf3DFaceToRelief(RunPath("grid.DXF")));
    TReliefHeader h{};
    ASSERT_TRUE(ReadReliefHeaderFile(RunPath("RELAR0.TMR"), h));
    EXPECT_FLOAT_EQ(f32(h.x0), 0);
    EXPECT_NEAR(f32(h.y0), 0.0f, 1e-6);
    const i32 cols = h.columns, rows = h.rows;
    const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
    const f64 dz = h.dz, z0 = h.z0, dx = h.dx;
    // The dialog makes the relief at least 1 mm high: the faces (y 0 to
    // 0.2, where the relief's rows lie) fill its lowest rows, their top row
    // too.
    const i32 faceRows = i32(std::lround(0.2 / f64(h.dy)));
    for (const i32 c : {0, 7, cols / 2, cols - 2})
        for (const i32 r : {rows - 1, rows - faceRows / 2, rows - faceRows})
            EXPECT_NEAR(v[std::size_t(r) * std::size_t(cols) + std::size_t(c)] * dz + z0, 2 + 0.2 * c * dx, 2 * dz) << c << "," << r;
}

TEST_F(ReliefExchangeCommands, WritersRefuseAMissingRelief) {
    // Each refusal is a message box that waits for its OK.
    Script("wait 200\nkey Enter\nwait 200\nwait 200\nkey Enter\nwait 200\n");
    WriteAll(RunPath("RELAR0.TMR"), "");
    EXPECT_EQ(WriteReliefFacets(RunPath("RELAR0.TMR"), RunPath("x.stl"), kMeshStlPlain, 0.01f), 0u);
    EXPECT_EQ(WriteReliefPatches(RunPath("RELAR0.TMR"), RunPath("x.vda"), nullptr, 0.01f), 0u);
    EXPECT_FALSE(Exists(RunPath("x.stl")));
    EXPECT_FALSE(Exists(RunPath("x.vda")));
}

}  // namespace
}  // namespace quor::test
