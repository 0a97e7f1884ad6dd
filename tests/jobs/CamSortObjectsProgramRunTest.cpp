// Objects in the CAM-sort workspace in a scripted run of the whole
// program: two part files gathered (reference mode 3), the first placed by
// a click, the second turned by F3 and placed by typed coordinates, a
// third cancelled (and removed again); then
// the job previewed, its milled volume shown and the job printed. The frames lie apart and
// on the plate (shapely), the second holds the turn, the relief the volume
// view built is the job's paths swept with their tools (an independent
// numpy sweep, tests/jobs/oracles/volume_sweep.py), the part files and the
// user's working relief are byte for byte as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../exchange/PrintSupport.h"
#include "CamSortFixture.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/FileExchangeServices.h"
#include "exchange/VolumeViewCommands.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/CamSortObjectCommands.h"
#include "jobs/CamSortPreviewMenu.h"
#include "jobs/CamSortSettings.h"
#include "jobs/CamSortWorkspace.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

std::string gCorShots;
TExtent2D gCorPlate{};

// The volume as wired, with copies of the job it milled (VOLJOB.TMP) and of
// the working relief it left (VOLUME.TMR) while the view shows it.
decltype(ExportAidsServices.volumeRelief) gCorWiredVolume = nullptr;
bool CorWatchedVolume(const std::string& file, u8 mode, u8 resolution) {
    CopyFileBlocks(file, "VOLJOB.TMP", false);
    const bool built = gCorWiredVolume(file, mode, resolution);
    std::string relief;
    WorkReliefName(relief);
    if (built) CopyFileBlocks(relief, "VOLUME.TMR", false);
    return built;
}

test::CsRecs CorPart(f32 side, f32 frs) {
    test::TCsBlock b;
    b.tool = "Mill";
    b.frs = frs;
    b.snr = 5;
    b.sequence = 4;  // a mark of an earlier sort, cleared in the copy only
    b.path = test::CsSquare(0, 0, side);
    return test::CsPathBlock(b, 5, 5);
}

std::string CorOpen(const std::string& name) {
    const TButtonRec f = FileDialogLayout().nameField;
    std::string s = test::TapCentre(f) + "key End\n";
    for (int k = 0; k < 40; ++k) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

std::string CorTapEntry(TMenuList& m, int entry) {
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    return test::TapCentre(lay.entries[std::size_t(entry - 1)]);
}

void CorEntryCentre(TMenuList& m, int entry, i16& x, i16& y) {
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    const TButtonRec& r = lay.entries[std::size_t(entry - 1)];
    x = i16((r.left + r.right) / 2);
    y = i16((r.top + r.bottom) / 2);
}

class CamSortObjectsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gCorShots = RunDir();
        WriteAll(RunPath("PARTA.TM1"), test::CsBytes(CorPart(20, 3)));
        WriteAll(RunPath("PARTB.TM1"), test::CsBytes(CorPart(30, 1)));
        test::ReliefSpec spec{.rows = 8, .columns = 9, .zmin = -10, .zmax = 7, .dx = 1, .dy = 1, .dz = 0.01f};
        std::vector<i16> heights(72, 0);
        heights[5] = 300;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, heights));
    }
};

TEST_F(CamSortObjectsRun, GatheredPlacedPreviewedAndVolumeShown) {
    const std::string partA = ReadAll(RunPath("PARTA.TM1")), partB = ReadAll(RunPath("PARTB.TM1"));
    const std::string relief = ReadAll(RunPath("RELAR0.TMR"));
    ShellServices.startWindow = [] {
        ShortString<255> folder(WorkDir);
        WriteParamRecord(TParamRecord(9), &folder, 256);
        WriteCamSortSettings(TCamSortSettings{0x4203, 3, 1, 1, 5000, 10.0f});
        gCorPlate = LayoutLimits;
        // The volume over the plate as well as the paths (the limits mode 0
        // kept in record 5): its uncut top is the plate's.
        std::vector<u8> view(std::size_t(ParamRecordSize(5)));
        ReadParamRecord(5, view.data(), i32(view.size()));
        PutVolumeSettings(TVolumeViewSettings{}, view);
        WriteParamRecord(5, view.data(), i32(view.size()));
        gCorWiredVolume = ExportAidsServices.volumeRelief;
        ExportAidsServices.volumeRelief = CorWatchedVolume;
        const f32 w = gCorPlate.max.x - gCorPlate.min.x, h = gCorPlate.max.y - gCorPlate.min.y;
        char typed[64];
        std::snprintf(typed, sizeof typed, "%.1f %.1f", double(gCorPlate.min.x + 0.08f * w),
                      double(gCorPlate.min.y + 0.1f * h));
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        // Part A by a click in the middle of the view.
        const i32 cx = (ViewLeft + ViewRight) / 2 + 20, cy = (ViewTop + ViewBottom) / 2;
        s += test::MenuListEntry(kCamSortMenuSet, 3402) + "wait 300\n" + CorOpen("PARTA.TM1") + "move " +
             std::to_string(cx - 30) + " " + std::to_string(cy) + "\nwait 100\nmove " + std::to_string(cx) + " " +
             std::to_string(cy) + "\nwait 100\n" + test::Tap(cx, cy) + "wait 300\n";
        // Part B turned once by F3 and placed by typed coordinates.
        s += test::MenuListEntry(kCamSortMenuSet, 3402) + "wait 300\n" + CorOpen("PARTB.TM1") +
             "key F3\nwait 100\ntext " + typed + "\nwait 50\npng " + gCorShots + "placing.png\nkey Enter\nwait 500\npng " +
             gCorShots + "placed.png\n";
        // A third one cancelled with Esc: gathered, then removed again.
        s += test::MenuListEntry(kCamSortMenuSet, 3402) + "wait 300\n" + CorOpen("PARTA.TM1") + "key Esc\nwait 300\n";
        // The job preview, its volume view: display as relief, then OK.
        TMenuList preview;
        BuildJobPreviewMenu(preview);
        i16 px = 0, py = 0;
        CorEntryCentre(preview, 5, px, py);
        s += test::MenuListEntry(kCamSortMenuSet, 3412) + "wait 500\n" + CorTapEntry(preview, 5) + "wait 300\n";
        const i16 savedX = CursorPosX, savedY = CursorPosY;
        CursorPosX = px;
        CursorPosY = py;
        TVolumeViewSettings vs;
        TMenuList settings;
        BuildVolumeSettingsMenu(vs, settings);
        i16 dx = 0, dy = 0;
        CorEntryCentre(settings, 3, dx, dy);
        s += CorTapEntry(settings, 3) + "wait 300\n";
        vs.display = 1;
        CursorPosX = dx;
        CursorPosY = dy;
        BuildVolumeSettingsMenu(vs, settings);
        s += CorTapEntry(settings, 4) + "wait 1500\npng " + gCorShots + "volume.png\nkey Esc\nwait 500\n";
        CursorPosX = savedX;
        CursorPosY = savedY;
        // Print (entry 7): the print settings and the print setup taken as
        // they are; the entry ends the preview.
        s += "png " + gCorShots + "preview.png\n" + CorTapEntry(preview, 7) +
             "wait 500\nkey F1\nwait 500\nkey F1\nwait 1500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    const test::PrintQueueFolder queue(RunDir());
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    // The preview's print reached the printer's queue as one page.
    EXPECT_EQ(queue.JobCount(), 1) << log;
    EXPECT_FALSE(queue.Job(1, "pdf").empty());
    for (const char* png : {"placing.png", "placed.png", "volume.png", "preview.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
    EXPECT_EQ(ReadAll(RunPath("PARTA.TM1")), partA);
    EXPECT_EQ(ReadAll(RunPath("PARTB.TM1")), partB);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);

    std::vector<TCamSortObject> table;
    ReadCamSortObjects(RunPath(kCamSortFile), table);
    ASSERT_EQ(table.size(), 2u) << log;
    EXPECT_NEAR(table[0].third.value, 0, 1e-6);
    EXPECT_NEAR(table[1].third.value, 10 * 0.017453292519943295769, 1e-5);
    // The typed point took the reference record 6.
    EXPECT_NEAR(table[1].reference.x, gCorPlate.min.x + 0.08f * (gCorPlate.max.x - gCorPlate.min.x), 0.06);
    // Frames apart and on the plate (shapely).
    std::string py = "from shapely.geometry import Polygon, box\nf=[]\n";
    for (const TCamSortObject& e : table) {
        const auto fr = CamSortFrame(e);
        py += "f.append(Polygon([";
        for (int k = 0; k < 4; ++k) py += "(" + std::to_string(fr[k].x) + "," + std::to_string(fr[k].y) + "),";
        py += "]))\n";
    }
    py += "plate=box(" + std::to_string(gCorPlate.min.x) + "," + std::to_string(gCorPlate.min.y) + "," +
          std::to_string(gCorPlate.max.x) + "," + std::to_string(gCorPlate.max.y) + ")\n";
    py += "print(int(not f[0].intersects(f[1])), int(plate.covers(f[0])), int(plate.covers(f[1])))\n";
    std::ofstream(RunPath("frames.py")) << py;
    ASSERT_EQ(std::system((quor::test::OraclePython() + " '" + RunPath("frames.py") + "' > '" + RunPath("frames.txt") + "'").c_str()),
              0);
    EXPECT_EQ(ReadAll(RunPath("frames.txt")), "1 1 1\n") << py;
    // The milled volume: within one grid step and one height step of the
    // job's paths swept with their tools' profiles.
    ASSERT_TRUE(Exists(RunPath("VOLUME.TMR"))) << log;
    const std::string sweep = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                              "/tests/jobs/oracles/volume_sweep.py' '" + RunPath("VOLJOB.TMP") + "' '" +
                              RunPath("VOLUME.TMR") + "' '" + RunPath("sweep.txt") + "'";
    ASSERT_EQ(std::system(sweep.c_str()), 0) << sweep;
    std::istringstream got(ReadAll(RunPath("sweep.txt")));
    std::string w;
    long cells = 0, cut = 0, bad = -1;
    double worst = -1;
    got >> w >> cells >> w >> cut >> w >> bad >> w >> worst;
    EXPECT_GT(cut, 0) << ReadAll(RunPath("sweep.txt"));
    EXPECT_EQ(bad, 0) << ReadAll(RunPath("sweep.txt"));
    EXPECT_FALSE(LogHas("#3402", "not available")) << log;
    EXPECT_FALSE(LogHas("#3412", "not available")) << log;
}

// The assembly menu as it opens beside its 400 x 400 preview window.
TMenuList CorAssemblyMenu() {
    const i32 w = ScreenWidth < 551 ? ScreenWidth - 150 : 400, h = ScreenHeight < 403 ? ScreenHeight - 2 : 400;
    const i32 left = ScreenWidth / 2 - 75 - w / 2, top = (ScreenHeight - h) / 2;
    TMenuList m;
    InitMenuList(m);
    m.X = i16(left + w - 1 + 8);
    m.Y = i16(top);
    m.DimScreen = 0;
    m.Title = MessageText(kMsgAssembleTitle, -kMessageTextLength);
    m.Captions[0] = MessageText(kMsgAssembleAddFile, -kMessageTextLength);
    m.Captions[1] = MessageText(kMsgAssembleAddFolder, -kMessageTextLength);
    m.Captions[2] = MessageText(kMsgAssembleDone, -kMessageTextLength);
    m.Keywords[0] = "IMPORT";
    m.Keywords[1] = "IMPORT";
    m.Keywords[2] = "OK";
    return m;
}

// 3403: a right click in the assembly menu gathers nothing and leaves the
// assembly file empty; then parts A and B assembled, Done, the part placed
// by typed coordinates as one object holding both.
TEST_F(CamSortObjectsRun, AssembledFromTwoPartFiles) {
    const std::string partA = ReadAll(RunPath("PARTA.TM1")), partB = ReadAll(RunPath("PARTB.TM1"));
    ShellServices.startWindow = [] {
        ShortString<255> folder(WorkDir);
        WriteParamRecord(TParamRecord(9), &folder, 256);
        WriteCamSortSettings(TCamSortSettings{0x4203, 3, 1, 1, 5000, 10.0f});
        TMenuList m = CorAssemblyMenu();
        const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
        const TButtonRec add = lay.entries[0], done = lay.entries[2];
        // Back from the file dialog the menu takes a click where the mouse
        // went first.
        const auto tap = [](const TButtonRec& r) { return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
        std::string s = "wait 500\n" + test::BarMenuEntry('K', 37, kCamSortCommand) + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3403) + "wait 500\n" + tap(add) + "wait 300\n" +
             CorOpen("PARTA.TM1") + "wait 300\n" +
             "move " + std::to_string((add.left + add.right) / 2) + " " + std::to_string((add.top + add.bottom) / 2) +
             "\nwait 100\n" + test::DownUp((add.left + add.right) / 2, (add.top + add.bottom) / 2, "right") + "wait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 3403) + "wait 500\n" + tap(add) + "wait 300\n" +
             CorOpen("PARTA.TM1") + "wait 300\n" + tap(add) + "wait 300\n" + CorOpen("PARTB.TM1") +
             "wait 300\npng " + gCorShots + "assembly.png\n" + test::kRest + tap(done) +
             "wait 500\ntext 60 40\nwait 50\nkey Enter\nwait 500\n";
        s += test::MenuListEntry(kCamSortMenuSet, 9900) + "wait 500\nquit\n";
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_TRUE(Exists(RunPath("assembly.png")));
    EXPECT_EQ(ReadAll(RunPath("PARTA.TM1")), partA);
    EXPECT_EQ(ReadAll(RunPath("PARTB.TM1")), partB);
    std::vector<TCamSortObject> table;
    ReadCamSortObjects(RunPath(kCamSortFile), table);
    ASSERT_EQ(table.size(), 1u) << log;
    const i32 both = i32((partA.size() + partB.size()) / sizeof(TVectorRecord));
    EXPECT_EQ(table[0].count, 7 + both);
    EXPECT_EQ(i64(ReadAll(RunPath(kCamSortAssemblyFile)).size()), i64(both) * i64(sizeof(TVectorRecord)));
    // Reference mode 3: the reference record (0, 0) went to the typed point.
    EXPECT_NEAR(+table[0].reference.x, 60, 1e-3);
    EXPECT_NEAR(+table[0].reference.y, 40, 1e-3);
    EXPECT_FALSE(LogHas("#3403", "not available")) << log;
}

}  // namespace
}  // namespace quor
