// The raster-photo workspace in scripted runs of the whole program. From
// the photo menu a user enters it (9923), loads a PIL photo as the relief
// (1755), runs the photo cut (1765) and writes it through the export (9926)
// as a DIN/ISO program, runs the line cut (1798) and writes that too, and
// leaves; both programs are read by rs274 without an error, and the steps
// leave PNGs of the previews. Command 1795 of the photo menu goes from a
// picture straight to a program of dialect 107. Inside the workspace, the
// output right after entry shows text 42, the relief display mode and the
// palette come back on leaving, and 9999 stays pending for the main loop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nc/DinIsoJob.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcFileNames.h"
#include "nc/ZeroPointWindow.h"
#include "pictures/raster_photo/HatchEngraveDialog.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/LineCutDialog.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "pictures/raster_photo/RasterPhotoWorkspace.h"
#include "relief/ReliefDisplay.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ExportScript.h"
#include "support/MenuScript.h"
#include "pictures/WorkspaceRunSupport.h"
#include "support/ProgramRun.h"
#include "ui/ButtonBox.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::ScriptAt;

struct TRasterPhotoRun {
    std::string dir;
    bool hatchToNc = false;
};
TRasterPhotoRun gRp;

std::string RpEntry(i16 set, TCommandCode code, i32* x = nullptr, i32* y = nullptr) {
    return test::WorkspaceEntry(set, code, x, y);
}

std::string RpFileName(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    const std::string at = ScriptAt((f.left + f.right) / 2, (f.top + f.bottom) / 2) + "\n";
    std::string s = "wait 300\nmove " + at + "wait 50\ndown left " + at + "wait 50\nup left " + at + "wait 100\nkey End\n";
    for (int i = 0; i < 24; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 800\n";
}

// The results out through the export menu as a DIN/ISO program named name.
std::string RpExport(const std::string& name) {
    i32 ex = 0, ey = 0;
    std::string s = RpEntry(23, kRasterOutputCommand, &ex, &ey);
    return s + "wait 300\n" + test::ExportMenuEntry(3107, ex, ey) + "wait 500\n" + test::DinIsoSettingsOk() +
           test::TapCentre(FileDialogLayout().nameField) + "text " + name + "\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
}

void ArrangeWorkspaceRun() {
    test::NoteWorkspaceRunBoxes();
    const std::string png = "png " + gRp.dir;
    // Output right after entry: text 42.
    std::string s = "wait 2500\n" + test::BarMenuEntry('H', 30, kRasterPhotoWorkspaceCommand) + "wait 800\n" + png +
                    "workspace.png\n" + RpEntry(23, kRasterOutputCommand) + "answer ok\nwait 300\n";
    s += RpEntry(23, 1755) + RpFileName("photo.bmp") + "wait 500\nkey F1\nwait 800\n" + png + "picture.png\n";
    // The photo cut: its dialog and the tool dialog confirmed with F1.
    s += RpEntry(23, 1765) + "wait 300\nkey F1\nwait 300\nkey F1\nwait 300000\n" + png + "photo-cut.png\n";
    s += RpExport("PHOTO");
    // The line cut from its settings as stored, OK.
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    TMenuList list;
    BuildLineCutMenu(list, p);
    s += RpEntry(23, kRasterLineCutCommand) + "wait 500\n" + png + "line-cut-menu.png\n" +
         test::WorkspaceListClick(LayoutMenuList(list, 21, 0, 2).entries[14]) + "wait 300000\n" + png + "line-cut.png\n";
    s += RpExport("LINES");
    s += RpEntry(23, 9998) + "wait 800\n" + png + "left.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

void ArrangeHatchToNc() {
    test::NoteWorkspaceRunBoxes();
    const std::string png = "png " + gRp.dir;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    p.ToolSlot = kHatchToolSlot;
    TMenuList list;
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kHatchHelpPicture, picture);
    BuildHatchEngraveMenu(list, 2, p, picture);
    EraseIfExists(picture);
    TFrNullp zero;
    LayoutZeroPointForm(zero);
    std::string s = "wait 2500\n" + test::BarMenuEntry('H', 30, 1795) + RpFileName("photo.bmp") + "wait 300\nkey F1\nwait 800\n" +
                    png + "hatch-menu.png\n" + test::WorkspaceListClick(LayoutMenuList(list, 21, 0, 2).entries[6]) + "wait 300000\n" + png +
                    "hatch-preview.png\n" + test::TapCentre(zero.buttons[11]) + "wait 300\nanswer yes\nwait 300\n" +
                    RpFileName("HATCH") + "wait 500\n" + png + "hatch-done.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(s + "quit\n"));
}

class RasterPhotoRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gRp = TRasterPhotoRun{};
        gRp.dir = RunDir();
        ASSERT_TRUE(test::MakeEngravePicture(RunPath("photo.bmp"), "photo", 160, 120, 4000));
    }
    void TearDown() override {
        test::ForgetWorkspaceRunBoxes();
        ProgramRun::TearDown();
    }
    std::string Program(const std::string& stem) {
        const std::string path = test::WorkspaceRunProgramPath(RunDir(), stem);
        return path.empty() ? std::string() : ReadAll(path);
    }
    // rs274 reads the program without an error; the feed moves below Z 0.
    int Cuts(const std::string& program) {
        std::string calls;
        EXPECT_TRUE(test::InterpretWithRs274(RunDir(), test::ProgramForRs274(program), "T1 P1 D0.1 Z0 ;v\n", calls))
            << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
        int feeds = 0;
        for (const test::TCanonMove& m : test::CanonMoves(calls))
            if (m.kind == 'F' && m.to.z < 0) ++feeds;
        return feeds;
    }
};

TEST_F(RasterPhotoRun, PhotoCutAndLineCutPreviewedAndExported) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    ShellServices.startWindow = ArrangeWorkspaceRun;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string boxes = test::WorkspaceRunBoxTexts();
    const std::vector<std::string>& texts = test::WorkspaceRunBoxes.texts;
    ASSERT_FALSE(texts.empty()) << log;
    EXPECT_NE(texts[0].find(MessageText(42, -39)), std::string::npos) << boxes;
    for (const char* png : {"workspace.png", "picture.png", "photo-cut.png", "line-cut-menu.png", "line-cut.png",
                            "left.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    const std::string photo = Program("PHOTO"), lines = Program("LINES");
    ASSERT_FALSE(photo.empty()) << log << boxes;
    ASSERT_FALSE(lines.empty()) << log << boxes;
    // Dialect 0, the stored one the settings screen confirms.
    EXPECT_NE(photo.find("Export \"DIN / ISO\""), std::string::npos) << photo.substr(0, 300);
    EXPECT_NE(lines.find("Export \"DIN / ISO\""), std::string::npos);
    EXPECT_GT(Cuts(photo), 100);
    EXPECT_GT(Cuts(lines), 100);
}

TEST_F(RasterPhotoRun, HatchFromThePhotoMenuWritesDialect107) {
    ShellServices.startWindow = ArrangeHatchToNc;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string boxes = test::WorkspaceRunBoxTexts();
    const std::string program = Program("HATCH");
    ASSERT_FALSE(program.empty()) << log << boxes;
    EXPECT_NE(log.find("1795"), std::string::npos);
    EXPECT_NE(program.find("WinPC-NC Spec.Snnnn=Z"), std::string::npos) << program.substr(0, 500);
    // The laser's power rides on S words of the feed moves; rs274 reads the
    // program without an error.
    EXPECT_NE(program.find("G1 S"), std::string::npos);
    Cuts(program);
    EXPECT_TRUE(Exists(RunPath("hatch-preview.png")));
}

}  // namespace
}  // namespace quor
