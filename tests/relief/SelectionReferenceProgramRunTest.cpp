// Operation 77 in a scripted run of the whole program: the user's contours
// in the selection, "Export graphic" of the I/O menu runs the saving with a
// reference point; the bottom-left raster point is picked and the contour
// file saved, whose extent read back with shapely starts at (0, 0).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/SelectionReferenceCommand.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

std::string SrpRunDir;

// A click on entry k of the reference menu opened with the mouse at (x, y).
std::string SrpMenuEntry(i32 x, i32 y, int k) {
    TMenuList list;
    BuildReferenceMenu(list, i16(x), i16(y));
    const TButtonRec e = LayoutMenuList(list, 21, 2, 0).entries[std::size_t(k - 1)];
    return "wait 300\n" + test::MoveTap((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

std::string SrpDialogName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = std::to_string((f.left + f.right) / 2) + " " + std::to_string((f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 300\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 400\n";
}

void SrpStart() {
    LayoutLimits = MakeBox(0, 0, 200, 100);
    ShortString<255> folder(SrpRunDir);
    WriteParamRecord(kReferenceFolderRecord, &folder, 256);
    const std::vector<TVectorRecord> square = {MakeRecord(11, 20, 10), MakeRecord(10, 60, 10), MakeRecord(10, 60, 40),
                                               MakeRecord(10, 20, 40), MakeRecord(10, 20, 10)};
    std::ofstream(kSelectionFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(square.data()), std::streamsize(square.size() * sizeof(TVectorRecord)));
    SelectionPresent = 1;
    ShellServices.redrawWithView(LayoutLimits, 2);
    // The operation from the I/O menu; the menu opens where the tap left the
    // mouse.
    const auto lines = ReadMenuRecord(3);
    i32 row = 0;
    for (int i = 0; i < kMenuRecordLines; ++i)
        if (lines[std::size_t(i)].Number() == 77) row = i;
    const i32 mx = RightColumnLeft + 40, my = MenuListRect.top + 17 * (row + 1) + 8;
    i16 bx = 0, by = 0;
    WorldToScreen(21, 11, bx, by);
    std::string s = "wait 2500\n" + test::BarMenuEntry('O', 3, 77) + SrpMenuEntry(mx, my, 1) + "wait 200\n" +
                    test::MoveTap(bx, by) + "png reference-raster.png\n" + SrpMenuEntry(bx, by, 3) +
                    SrpDialogName("PART.Q2R") + "wait 500\npng reference-saved.png\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s));
}

class SelectionReferenceRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        SrpRunDir = RunDir();
    }
};

TEST_F(SelectionReferenceRun, OperationSavesTheSelectionFromItsBottomLeftPoint) {
    ShellServices.startWindow = SrpStart;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_TRUE(Exists(RunPath("PART.Q2R")));
    ASSERT_TRUE(test::RunReliefOracle("stamp_oracle.py",
                                      "extent '" + RunPath("PART.Q2R") + "' '" + RunPath("extent.txt") + "'"));
    double x0 = -1, y0 = -1, x1 = -1, y1 = -1;
    ASSERT_EQ(std::sscanf(ReadAll(RunPath("extent.txt")).c_str(), "%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
    EXPECT_NEAR(x0, 0, 1e-6);
    EXPECT_NEAR(y0, 0, 1e-6);
    EXPECT_NEAR(x1, 40, 1e-5);
    EXPECT_NEAR(y1, 30, 1e-5);
}

}  // namespace
}  // namespace quor
