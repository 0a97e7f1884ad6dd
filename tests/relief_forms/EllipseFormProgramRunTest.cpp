// The ellipse form in a scripted run of the whole program, through the
// relief workspace's menus: the Special Forms menu (1822) gives item 9, the
// ellipse form; its Z is typed as 5, previewed and applied; the object list's
// re-edit (1730) picks the form at its centre, Q is typed as 20 and applied;
// the rebuild (1731) computes the object afresh. Each relief is the numpy
// model of the cap at the object's centre.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/NewReliefDialog.h"
#include "relief_forms/EllipseFormMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/PanelClicks.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

std::string EfClick(f32 x, f32 y) { return test::WorkspacePoint(x, y); }
// Entry n of the side menu that just opened, by keys; a value typed into
// the stepper an entry opens.
std::string EfEntry(int n) { return test::WorkspaceEntry(n); }
std::string EfTyped(int entry, const char* value) {
    return EfEntry(entry) + "wait 200\ntext " + value + "\nkey Enter\nwait 300\n";
}

// The icon of a code on one of the relief workspace's tabs.
std::string EfPress(TCommandCode code) { return test::PressPanelIcon(code, {45, 48, 44}); }

struct EfSeen {
    std::string runDir;
    std::string placed, storePlaced, objectsPlaced, storeReEdited, rebuilt;
    bool rebuiltRan = false;
};
EfSeen Seen;

std::string EfFile(const std::string& name) {
    std::ifstream f(Seen.runDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

void EfSession() {
    SwitchCurrentLayer(3, false);
    // The form stands at the centre of the layout limits.
    LayoutLimits.min = TQ2RRecord{1, 0.0f, 0.0f};
    LayoutLimits.max = TQ2RRecord{5, 40.0f, 40.0f};
    RegisterReliefWorkspaceCommand(1822, 1822, [] {
        test::RunningBackend->AddScript(EfEntry(9) + "wait 500\n" + EfTyped(kEllipseEntryZ, "5") +
                                        EfEntry(kEllipseEntryPreview) + "png ellipse-preview.png\n" +
                                        EfEntry(kEllipseEntryApply) + "wait 500\n" + EfPress(1730));
        ReliefSpecialFormsMenu();
        Seen.placed = EfFile("RELAR0.TMR");
        Seen.storePlaced = EfFile("EIGENSCH.TMP");
        Seen.objectsPlaced = EfFile("Layer3.TMP");
    });
    RegisterReliefWorkspaceCommand(1730, 1730, [] {
        test::RunningBackend->AddScript(EfClick(20, 20) + "wait 500\n" + EfTyped(kEllipseEntryQ, "20") +
                                        EfEntry(kEllipseEntryApply) + "wait 500\n" + EfPress(1731));
        ReEditReliefObject();
        Seen.storeReEdited = EfFile("EIGENSCH.TMP");
    });
    RegisterReliefWorkspaceCommand(1731, 1731, [] {
        test::RunningBackend->AddScript("wait 500\npng rebuilt.png\nwait 300\nquit\n");
        RebuildReliefCommand();
        Seen.rebuiltRan = true;
        Seen.rebuilt = EfFile("RELAR0.TMR");
    });
    const std::string s = "wait 2500\n" + test::ReliefTabClick();
    ASSERT_TRUE(test::RunningBackend->AddScript(s + EfPress(1822)));
}

class EllipseFormRun : public test::ProgramRun {
protected:
    // The relief of the numpy cap (unset cells 0) on the run's grid.
    std::vector<i16> CapRelief(const test::ReliefSpec& s, f32 q, f32 h, f32 xc, f32 yc) {
        using test::ExactReal;
        const std::string grid = std::to_string(s.rows) + " " + std::to_string(s.columns) + " " + ExactReal(s.dx) +
                                 " " + ExactReal(s.dy) + " " + ExactReal(s.dz) + " " + ExactReal(s.x0) + " " +
                                 ExactReal(s.y0);
        const std::string form = "0 10 " + ExactReal(q) + " " + ExactReal(h) + " " + ExactReal(yc) + " " + ExactReal(xc);
        EXPECT_TRUE(test::RunFormOracle("ellipse_cap.py", "'" + grid + "' '" + form + "' '" + RunPath("cap.raw") + "'"));
        std::vector<i16> layer = test::FromRawI16(ReadAll(RunPath("cap.raw")));
        // The relief file's rows run from the top down.
        std::vector<i16> relief(layer.size());
        for (i32 j = 0; j < s.rows; ++j)
            for (i32 i = 0; i < s.columns; ++i) {
                const i16 v = layer[std::size_t(j * s.columns + i)];
                relief[std::size_t((s.rows - 1 - j) * s.columns + i)] = v == -32767 ? 0 : v;
            }
        return relief;
    }
};

TEST_F(EllipseFormRun, PlacedFromTheSpecialFormsMenuReEditedAndRebuilt) {
    WriteParams(2, 0);
    std::filesystem::create_directories(RunPath("PROJECT"));
    test::ReliefSpec spec = test::FormReliefSpec();
    spec.rows = spec.columns = 100;
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, std::vector<i16>(10000, 0)));
    Seen = EfSeen{};
    Seen.runDir = RunDir();
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = EfSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // One object: its point contour at the centre of the layout limits.
    const std::vector<TVectorRecord> objects = test::RecordsOf(Seen.objectsPlaced);
    ASSERT_EQ(objects.size(), 2u) << log;
    EXPECT_EQ(objects[0].kind, 11);
    EXPECT_EQ(f32(objects[0].value), -1001.0f);
    EXPECT_EQ(f32(objects[0].x), 20.0f);
    EXPECT_EQ(f32(objects[0].y), 20.0f);
    EXPECT_EQ(Seen.storePlaced, "#000001\r\nELLIPS -5 10 10 4\r\n");
    EXPECT_EQ(test::ReliefHeights(Seen.placed), CapRelief(spec, 10, -5, 20, 20));
    // The re-edit replaced the line; the rebuild computed the stretched cap.
    EXPECT_EQ(Seen.storeReEdited, "#000001\r\nELLIPS -5 20 10 4\r\n") << log;
    ASSERT_TRUE(Seen.rebuiltRan) << log;
    EXPECT_EQ(test::ReliefHeights(Seen.rebuilt), CapRelief(spec, 20, -5, 20, 20));
    EXPECT_TRUE(Exists(RunPath("RO000001.TMR")));
    for (const char* png : {"ellipse-preview.png", "rebuilt.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
