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
#include "pictures/raster_photo/GuidedRasterCommands.h"
#include "pictures/raster_photo/HatchEngraveDialog.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/LineCutDialog.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "pictures/raster_photo/RasterPhotoWorkspace.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefFilterMenu.h"
#include "relief/ReliefReshapeCommands.h"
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

// A tap on entry k (1-based) of a menu list that opens 32 pixels above a
// tap at (x, y), as the relief's filter and mirror menus do; x and y
// become that entry's place.
template <class Build>
std::string RpTapBelowMouse(Build build, int k, i32& x, i32& y) {
    const i16 savedX = MouseX, savedY = MouseY;
    MouseX = i16(x);
    MouseY = i16(y);
    TMenuList m;
    build(m);
    MouseX = savedX;
    MouseY = savedY;
    const TButtonRec e = LayoutMenuList(m, 21, 0, 2).entries[std::size_t(k - 1)];
    x = e.left + 12;
    y = (e.top + e.bottom) / 2;
    return test::WorkspaceListClick(e) + "wait 200\n";
}

// 1754: the step menu walks load, filter (smoothing), mirror (left to
// right), hatch engraving (as stored, OK) and export (DIN/ISO), then ends.
void ArrangeGuidedHatch() {
    test::NoteWorkspaceRunBoxes();
    const std::string png = "png " + gRp.dir;
    const std::string help = WorkDir + kGuidedHelpFile;
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kGuidedHelpPicture, help);
    // Inside the workspace the view starts below the workspaces' tool bar,
    // at y 51, and the step menu hangs 128 pixels below that.
    const i16 savedTop = ViewTop;
    ViewTop = 51;
    TMenuList guided;
    BuildGuidedMenu(guided, true);
    ViewTop = savedTop;
    EraseIfExists(help);
    const TMenuListLayout steps = LayoutMenuList(guided, 21, 0, 2);
    auto entry = [&](int k, i32& x, i32& y) {
        const TButtonRec e = steps.entries[std::size_t(k - 1)];
        x = e.left + 12;
        y = (e.top + e.bottom) / 2;
        return test::WorkspaceListClick(e) + "wait 200\n";
    };
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    TMenuList hatch;
    const std::string picture = WorkDir + "_BildDat1.gif";
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kHatchHelpPicture, picture);
    BuildHatchEngraveMenu(hatch, 0, p, picture);
    EraseIfExists(picture);
    i32 x = 0, y = 0;
    std::string s = "wait 2500\n" + test::BarMenuEntry('H', 30, kRasterPhotoWorkspaceCommand) + "wait 800\n" +
                    RpEntry(23, kGuidedHatchCommand) + "wait 300\n" + png + "guided-start.png\n";
    s += entry(1, x, y) + RpFileName("photo.bmp") + "wait 500\nkey F1\nwait 800\n" + png + "guided-loaded.png\n";
    // entry() sets x and y, where the lists that follow open: a statement
    // of its own before anything that reads them.
    s += entry(2, x, y);
    s += RpTapBelowMouse(ReliefFilterMenuList, 3, x, y) + "wait 3000\n";
    s += entry(3, x, y);
    s += RpTapBelowMouse(ReliefRotateMirrorMenuList, 1, x, y) + "wait 3000\n" + png + "guided-mirrored.png\n";
    s += entry(4, x, y) + test::WorkspaceListClick(LayoutMenuList(hatch, 21, 0, 2).entries[8]) + "wait 300000\n" +
         png + "guided-hatched.png\n";
    s += entry(5, x, y);
    s += "wait 300\n" + test::ExportMenuEntry(3107, x, y) + "wait 500\n" + test::DinIsoSettingsOk() +
         test::TapCentre(FileDialogLayout().nameField) + "text GUIDED\nwait 20\nkey Enter\nwait 800\nkey Esc\nwait 500\n";
    s += entry(9, x, y) + "wait 300\n" + RpEntry(23, 9998) + "wait 800\n";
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

TEST_F(RasterPhotoRun, GuidedHatchingWalksEveryStep) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    ShellServices.startWindow = ArrangeGuidedHatch;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string program = Program("GUIDED");
    ASSERT_FALSE(program.empty()) << log << test::WorkspaceRunBoxTexts();
    EXPECT_GT(Cuts(program), 100);
    // The export ended the sequence's steps; the help picture is gone.
    EXPECT_EQ(GuidedStep, kGuidedLoad);
    EXPECT_FALSE(Exists(RunPath(kGuidedHelpFile)));
    for (const char* png : {"guided-start.png", "guided-loaded.png", "guided-mirrored.png", "guided-hatched.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor

