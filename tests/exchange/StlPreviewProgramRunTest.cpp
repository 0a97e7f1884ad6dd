// The STL preview in a running program: I/O > Import, whose open dialog
// here asks for the relief import's picture and mesh kinds, lists an STL
// mesh; clicking it draws the mesh's relief in the preview box, from the
// preview's own files, while the working relief stays byte for byte. PNGs
// of the box before and after are left in the run directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "exchange/StlTestMeshes.h"
#include "foundation/base/ProgramDirs.h"
#include "platform/ImageFiles.h"
#include "relief/ReliefTestFiles.h"
#include "shell/PictureStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"

namespace quor {
namespace {

std::string StlRunClick(i32 x, i32 y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "move " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 300\n";
}
std::string StlRunClick(const TButtonRec& r) { return StlRunClick((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

TButtonRec StlRunPreviewBox;
std::string StlRunChosen = "unset";

// The open dialog of I/O > Import, asked for the kinds the relief
// import offers (pictures, meshes, reliefs) in the mesh folder.
void StlRunSelect(const std::string&, const std::string&, TFileKind, TFileDialogMode, std::string& name) {
    const TFileDialogLayout L = FileDialogLayout();
    StlRunPreviewBox = L.preview;
    std::string script = "wait 300\npng before.png\n";
    script += StlRunClick(L.files.left + 30, L.files.top + 2 + 8) + "wait 500\npng preview.png\n";
    script += StlRunClick(L.cancel) + "wait 300\nquit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
    SelectFile(WorkDir + "meshes\\", ".STL", TFileKind(22), TFileDialogMode(0), name);
    StlRunChosen = name;
}

void StlRunArrange() {
    SelectFileHook = StlRunSelect;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 300\nkey Alt+O\nwait 80\nkey I\nwait 300\n"));
}

// Distinct colours inside the box (its frame left out).
std::size_t StlRunColours(const Image& img, const TButtonRec& b) {
    std::set<u32> seen;
    for (i32 y = b.top + 3; y <= b.bottom - 3; ++y)
        for (i32 x = b.left + 3; x <= b.right - 3; ++x) seen.insert(img.At(x, y) & 0xFFFFFF);
    return seen.size();
}

class StlPreviewRun : public test::ProgramRun {};

TEST_F(StlPreviewRun, ClickedMeshShowsItsReliefAndTheWorkingReliefStays) {
    WriteParams(1, 1);
    std::filesystem::create_directories(RunPath("meshes"));
    const std::vector<test::StlTri> ball = test::StlSphere(16, 32, 25.0f, 40.0f, 30.0f, 0.0f);
    WriteAll(RunPath("meshes/ball.stl"), test::StlBinaryBytes(ball, "ball", u32(ball.size())));
    std::vector<i16> heights(12 * 10);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16(k * 7);
    const std::string working =
        test::ReliefFileBytes(test::ReliefSpec{.rows = 10, .columns = 12, .zmax = 833}, heights);
    WriteAll(RunPath("RELAR0.TMR"), working);

    const int code = Run("", [] { ShellServices.startWindow = StlRunArrange; }, false);
    EXPECT_EQ(code, kExitQuitMessage);
    EXPECT_EQ(StlRunChosen, "");  // cancelled
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working);
    // The preview's own files are gone again.
    EXPECT_FALSE(Exists(RunPath(kPreviewVectorFile)));
    EXPECT_FALSE(Exists(RunPath(kPreviewReliefFile)));
    Image before, after;
    ASSERT_TRUE(LoadPng(RunPath("before.png"), before));
    ASSERT_TRUE(LoadPng(RunPath("preview.png"), after));
    // Empty before the click; the shaded relief of the ball after it.
    EXPECT_LE(StlRunColours(before, StlRunPreviewBox), 2u);
    EXPECT_GE(StlRunColours(after, StlRunPreviewBox), 16u);
}

}  // namespace
}  // namespace quor
