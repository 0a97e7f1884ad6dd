// The picture engravings in a scripted run of the whole program: Grittex
// from the photo menu (1792) loads a PIL two-tone picture, sizes it to 80 x
// 60 mm in the size window, dots it with the machine tool and writes the NC
// program of dialect 58, which rs274 reads with one plunge per dot. Then, on
// that picture, the raster cut and the dither cut run through their dialogs
// and the dither picture (1793) through its menu, each leaving WLayer0.TMP
// as the raster oracle and PIL predict (the raster-photo workspace that
// dispatches these three is hung on File, Open, one per press), and the STL
// preview of the file dialogs draws a lit model. The steps leave PNGs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoSettings.h"
#include "nc/NcFileNames.h"
#include "pictures/raster_photo/DotEngraveCommand.h"
#include "pictures/raster_photo/DotEngravingCommands.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterCut.h"
#include "pictures/raster_photo/RasterCutDialog.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "platform/Image.h"
#include "relief/ReliefGrid.h"
#include "shell/MainLoop.h"
#include "shell/PLayerFiles.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/FileDialog.h"
#include "ui/FilePreviews.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::kProbe;
using test::ScriptAt;

struct PeRun {
    std::string dir;
    int probe = 0;
    std::string machineDots, rasterCut, ditherCut, ditherDots;
    bool rasterRan = false, ditherRan = false, dotsRan = false;
    TReliefHeader header{};
    f32 origin[2] = {0, 0};  // record 14's first two reals after Grittex
    int litFaces[4] = {};     // brightness of the pyramid's left, top, right, bottom faces in the preview
};

int PeBrightness(u32 pixel) { return int(pixel & 0xFF) + int((pixel >> 8) & 0xFF) + int((pixel >> 16) & 0xFF); }
PeRun gPe;

std::string PeReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string PeClick(const TButtonRec& e) {
    const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " + ScriptAt(x, y) +
           "\nwait 300\n";
}

std::string PeFileName(const std::string& name) {
    return "wait 500\n" + test::TapCentre(FileDialogLayout().nameField) + "text " + name +
           "\nwait 20\nkey Enter\nwait 800\n";
}

std::string PeRetype(const std::string& value) {
    std::string s = "key End\n";
    for (int k = 0; k < 12; ++k) s += "key Back\n";
    return s + "text " + value + "\nwait 20\nkey Enter\nwait 50\n";
}

// A pyramid 20 x 20 mm, 8 mm high, as a binary STL.
std::string PePyramid() {
    std::string b(80, '\0');
    const f32 p[5][3] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}, {10, 10, 8}};
    const int tri[6][3] = {{0, 2, 1}, {0, 3, 2}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
    const u32 n = 6;
    b.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& t : tri) {
        const f32 normal[3] = {0, 0, 0};
        b.append(reinterpret_cast<const char*>(normal), 12);
        for (int v : t) b.append(reinterpret_cast<const char*>(p[v]), 12);
        b.append(2, '\0');
    }
    return b;
}

// One press of the probe: the raster cut, the dither cut, the dither
// picture, the STL preview.
void PeProbe() {
    const int step = gPe.probe++;
    if (step == 0) {
        gPe.machineDots = PeReadAll(gPe.dir + "WLayer0.TMP");
        ReadWorkReliefHeader(gPe.header);
        std::vector<u8> nc(std::size_t(kDinIsoSettingsSize), 0);
        ReadParamRecord(kDinIsoSettingsRecord, nc.data(), kDinIsoSettingsSize);
        std::memcpy(gPe.origin, nc.data(), 8);
        SetRasterCutSeed(11);
        gPe.rasterRan = RasterCutCommand(kRasterCutMode);
        gPe.rasterCut = PeReadAll(gPe.dir + "WLayer0.TMP");
    } else if (step == 1) {
        gPe.ditherRan = RasterCutCommand(kDitherCutMode);
        gPe.ditherCut = PeReadAll(gPe.dir + "WLayer0.TMP");
        ClearRasterCutSeed();
    } else if (step == 2) {
        PutTool(BuiltInHatchTool(), 0);
        gPe.dotsRan = DitherDotsCommand();
        gPe.ditherDots = PeReadAll(gPe.dir + "WLayer0.TMP");
    } else {
        PreviewStlFile("PYRAMID.STL", ButtonRec(1, 300, 200, 500, 400), 15, true);
        const Image& screen = test::RunningBackend->Screen();
        const i32 at[4][2] = {{340, 300}, {400, 240}, {455, 300}, {400, 355}};
        for (int k = 0; k < 4; ++k) gPe.litFaces[k] = PeBrightness(screen.At(at[k][0], at[k][1]));
    }
}

void PeArrange() {
    ShortString<255> folder(WorkDir);
    WriteParamRecord(10, &folder, 256);
    WriteParamRecord(kNcFolderRecord, &folder, 256);
    const std::string png = "png " + gPe.dir;
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    const std::string picture = WorkDir + "_BildDat1.gif";
    // Grittex: picture, size window (80 mm, the height follows), its menu
    // confirmed, the question answered yes, the NC file named.
    std::string s = test::BarMenuEntry('H', 30, kMachineDotsCommand) + PeFileName("dots.bmp") + "wait 300\n" + png +
                    "size-window.png\nkey Enter\nwait 50\n" + PeRetype("80") + "key F1\nwait 500\n" + png +
                    "grittex-menu.png\n";
    TMenuList list;
    BuildDotMenu(list, kDotMachine, kMachineDotToolSlot, p.DotOrder, p.InvertPicture);
    s += PeClick(LayoutMenuList(list, 21, 0, 2).entries[3]) + "answer yes\nwait 300\n" + PeFileName("dots.nc");
    // The raster cut from its defaults.
    RasterDialogState st;
    RasterStateFromParams(p, st);
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kRasterCutPicture, picture);
    BuildRasterCutMenu(list, st, RasterStepOf(st), picture);
    s += kProbe + "wait 500\n" + png + "raster-cut-menu.png\n" + PeClick(LayoutMenuList(list, 21, 0, 2).entries[7]);
    // The dither cut (its method 9).
    st.RasterMethod = 9;
    ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kDitherCutPicture, picture);
    BuildDitherCutMenu(list, st, picture);
    EraseIfExists(picture);
    s += kProbe + "wait 500\n" + png + "dither-cut-menu.png\n" + PeClick(LayoutMenuList(list, 21, 0, 2).entries[11]);
    // The dither picture with tool 0, and the STL preview.
    BuildDotMenu(list, kDotDitherPicture, 0, p.DotOrder, p.InvertPicture);
    s += kProbe + "wait 500\n" + png + "dither-picture-menu.png\n" + PeClick(LayoutMenuList(list, 21, 0, 2).entries[4]);
    s += kProbe + "wait 500\n" + png + "stl-preview.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + s + "quit\n"));
}

class PictureEngraveSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gPe = PeRun{};
        gPe.dir = RunDir();
        RegisterCommandHandler(3011, 3011, PeProbe);
        ShellServices.startWindow = PeArrange;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    // The records of a layer file after its layer header.
    static std::vector<TVectorRecord> Body(const std::string& bytes, std::size_t head) {
        std::vector<TVectorRecord> v;
        for (std::size_t at = head * 13; at + 13 <= bytes.size(); at += 13) {
            TVectorRecord r{};
            std::memcpy(&r, bytes.data() + at, 13);
            v.push_back(r);
        }
        return v;
    }
};

TEST_F(PictureEngraveSession, GrittexToNcThenRasterDitherAndDotsFromTheirDialogs) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    // 161 x 121 pixels at 0.25 mm: 40 x 30 mm, sized to 80 x 60 mm.
    ASSERT_TRUE(test::MakeEngravePicture(RunPath("dots.bmp"), "twotone", 161, 121, 4000));
    ASSERT_TRUE(test::MakeEngravePicture(RunPath("sized.bmp"), "twotone", 161, 121, 2000));
    WriteAll(RunPath("PYRAMID.STL"), PePyramid());
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gPe.probe, 4) << ReadAll(RunPath("MENUREC.TXT"));
    // The picture as the working relief, 80 x 60 mm.
    const i32 columns = gPe.header.columns;
    const f32 hdx = gPe.header.dx, hdy = gPe.header.dy, hx0 = gPe.header.x0, hy0 = gPe.header.y0;
    EXPECT_EQ(columns, 161);
    EXPECT_FLOAT_EQ(hdx * 160, 80.0f);
    EXPECT_FLOAT_EQ(hdy * 120, 60.0f);
    // Grittex: the dots where PIL sees white, each a plunge and a lift.
    const auto dots = test::ExpectedDots(RunPath("dots.bmp"), 0, 0);
    ASSERT_GT(dots.size(), 1000u);
    TToolRecord tool = MachineDotTool();
    WriteLayerHeader(tool, 0, "HEAD.TMP");
    const std::size_t head = std::size_t(FileSizeOf("HEAD.TMP") / 13);
    const std::vector<TVectorRecord> machine = Body(gPe.machineDots, head);
    ASSERT_EQ(machine.size(), 2 * dots.size() + 2);
    const f64 ytop = f64(hy0) + 120.0 * hdy;
    for (std::size_t k = 0; k < dots.size(); k += 97) {
        const TVectorRecord r = machine[1 + 2 * k];
        const f32 rx = r.x, ry = r.y;
        EXPECT_EQ(r.kind, 12);
        EXPECT_FLOAT_EQ(rx, f32(f64(hx0) + dots[k].second * f64(hdx)));
        EXPECT_FLOAT_EQ(ry, f32(ytop - dots[k].first * f64(hdy)));
    }
    EXPECT_EQ(gPe.origin[0], kMachineDotsNoOrigin);
    EXPECT_EQ(gPe.origin[1], kMachineDotsNoOrigin);
    std::string program;
    for (const auto& e : std::filesystem::directory_iterator(RunDir()))
        if (e.path().filename().string().rfind("dots.", 0) == 0 && e.path().extension() != ".bmp")
            program = ReadAll(e.path().string());
    ASSERT_FALSE(program.empty());
    // The dialect opens and closes the program with "%...%" lines, which
    // LinuxCNC does not take: they are left out for it.
    std::string forRs274;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);)
        if (line.empty() || line[0] != '%') forRs274 += line + "\n";
    std::string calls;
    ASSERT_TRUE(test::InterpretWithRs274(RunDir(), forRs274, "T1 P1 D0.002 Z0 ;dots\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    std::size_t plunges = 0;
    f64 z = 1;
    for (const test::TCanonMove& m : test::CanonMoves(calls)) {
        if (m.to.z < -0.05 && z >= -0.05) ++plunges;
        z = m.to.z;
    }
    EXPECT_EQ(plunges, dots.size()) << program.substr(0, 1000);
    // The raster and dither cuts as the raster oracle predicts them.
    EXPECT_TRUE(gPe.rasterRan);
    EXPECT_TRUE(gPe.ditherRan);
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    std::string out;
    for (const auto& [bytes, method] : {std::pair{gPe.rasterCut, 1}, std::pair{gPe.ditherCut, 9}}) {
        WriteAll(RunPath("CUT.VEC"), bytes);
        const std::string args = "check '" + RunPath("sized.bmp") + "' '" + RunPath("CUT.VEC") + "' method=" +
                                 std::to_string(method) + " tip=" + FormatReal(0, 6, p.TipWidth) + " density=" +
                                 FormatReal(0, 6, p.RasterDensity) + " depth=" + FormatReal(0, 6, p.MaxDepth) +
                                 " scatter=" + FormatReal(0, 6, p.DitherScatter);
        EXPECT_EQ(test::RunRasterOracle(args, out), 0) << method << " " << out;
    }
    // The dither picture: a move and a line at each dot.
    EXPECT_TRUE(gPe.dotsRan);
    const std::vector<TVectorRecord> dither = Body(gPe.ditherDots, head);
    ASSERT_EQ(dither.size(), 2 * dots.size() + 1);
    EXPECT_EQ(dither[0].kind, 11);
    EXPECT_EQ(dither[1].kind, 10);
    // The STL preview lit from the upper left: the faces turned toward the
    // light are brighter than those turned away.
    EXPECT_GT(gPe.litFaces[0], gPe.litFaces[2] + 60);
    EXPECT_GT(gPe.litFaces[1], gPe.litFaces[3] + 60);
    for (const char* png : {"size-window.png", "grittex-menu.png", "raster-cut-menu.png", "dither-cut-menu.png",
                            "dither-picture-menu.png", "stl-preview.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
