// The scan commands in a scripted run of the whole program: a user loads a
// 1-bit PCX logo (8201, the file named in the file dialog), thickens it by
// one pixel (8215, answered yes) and traces it as the vectorise command does
// (method 2, quality 2); the outlines agree with potrace's on the thickened
// picture. Then the raster is saved as PCX (8203), thinned (8205), kept as
// outline (8207), thinned towards the skeleton once (8206) and twice more
// (8221, two passes typed) and doubled from the smoothing menu (8217). The
// run hangs the scan command table on File, Open (the tests' probe), one
// code per press, so that the raster can be kept after each step (the
// scanner workspace dispatches the same table). The steps leave PNGs.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanFixtures.h"
#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/ScanTestSupport.h"
#include "pictures/scan/ContourTracers.h"
#include "pictures/scan/ScanPictureCommands.h"
#include "pictures/scan/ScanPictures.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::kProbe;

std::vector<i16> gScanRunCodes;
std::string gScanRunDir;
struct ScanRunState {
    i32 width = 0, height = 0;
    std::string bits;
};
std::vector<ScanRunState> gScanRunStates;
i32 gScanTraceError = -1;

// One press of the probe: the next scan command; code 0 the trace.
void ScanRunProbe() {
    if (gScanRunCodes.empty()) return;
    const i16 code = gScanRunCodes.front();
    gScanRunCodes.erase(gScanRunCodes.begin());
    if (code != 0) {
        const TScanCommandRoutine routine = ScanCommandFor(code);
        ASSERT_NE(routine, nullptr) << code;
        routine();
        gScanRunStates.push_back({ScanWidth, ScanHeight, test::ScanFileBytes(gScanRunDir + "Scan0.TMP")});
        return;
    }
    LoadScanSettings();
    ScanQuality = 2;
    ScanMethod = 2;
    const f32 p = ScanMmPerPixel();
    TraceScanContours(0, 0, false, p, p, p / 2, -p / 2, WorkDir + "LOGO.VEC");
    gScanTraceError = CamError;
}

void ArrangeScanRun() {
    // The picture folder (record 10): the run directory.
    u8 r[kScanFolderRecordBytes] = {};
    r[0] = u8(WorkDir.size());
    std::memcpy(r + 1, WorkDir.data(), WorkDir.size());
    WriteParamRecord(kScanFolderRecord, r, kScanFolderRecordBytes);
    const std::string png = "png " + gScanRunDir;
    const TButtonRec& name = FileDialogLayout().nameField;
    // The smoothing menu opens at the mouse: its second entry doubles.
    MouseX = 600;
    MouseY = 500;
    TMenuList menu;
    BuildScanSmoothMenu(menu);
    const TMenuListLayout lay = LayoutMenuList(menu, 21, 0, 2);
    const std::string script =
        kProbe + "wait 500\n" + test::TapCentre(name) + "text logo.pcx\nwait 20\nkey Enter\nwait 800\n" + png +
        "scan-loaded.png\n" + kProbe + "answer yes\nwait 300\n" + png + "scan-thick.png\n" + kProbe + "wait 300\n" +
        // 8203: saved as copy.pcx
        kProbe + "wait 500\n" + test::TapCentre(name) + "text copy.pcx\nwait 20\nkey Enter\nwait 800\n" +
        // 8205, 8207, 8206: each answered yes
        kProbe + "answer yes\nwait 300\n" + kProbe + "answer yes\nwait 300\n" + png + "scan-outline.png\n" + kProbe +
        "answer yes\nwait 300\n" +
        // 8221: two passes
        kProbe + "wait 300\n" + test::TypeAndEnter("2") + "wait 300\n" + png + "scan-skeleton.png\n" +
        // 8217: the menu at (600, 500), its second entry
        "move 600 500\nwait 50\n" + kProbe + "wait 500\n" + test::TapCentre(lay.entries[1]) + "wait 500\n" + png +
        "scan-doubled.png\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "quit\n"));
}

class ScanPictureSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gScanRunDir = RunDir();
        gScanRunCodes = {8201, 8215, 0, 8203, 8205, 8207, 8206, 8221, 8217};
        gScanRunStates.clear();
        gScanTraceError = -1;
        RegisterCommandHandler(3011, 3011, ScanRunProbe);
        ShellServices.startWindow = ArrangeScanRun;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(ScanPictureSession, ALogoLoadedThickenedAndTracedAgreesWithPotrace) {
    std::string out;
    ASSERT_EQ(test::RunScanOracle("text '" + RunDir() + "' logo /usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf 160 'Q&8%'", &out), 0) << out;
    std::istringstream size(ReadAll(RunPath("logo.size")));
    i32 w = 0, h = 0;
    size >> w >> h;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gScanRunStates.size(), 8u) << ReadAll(RunPath("MENUREC.TXT"));
    // 8201: the picture as it was drawn.
    EXPECT_EQ(gScanRunStates[0].width, w);
    EXPECT_EQ(gScanRunStates[0].height, h);
    EXPECT_TRUE(gScanRunStates[0].bits == ReadAll(RunPath("logo.raw")));
    // 8215: every black area one pixel thicker (more black, same size).
    const std::string& thick = gScanRunStates[1].bits;
    ASSERT_EQ(thick.size(), gScanRunStates[0].bits.size());
    int before = 0, after = 0;
    for (i32 y = 0; y < h; ++y)
        for (i32 x = 0; x < w; ++x) {
            before += test::ScanBit(gScanRunStates[0].bits, w, x, y);
            after += test::ScanBit(thick, w, x, y);
            if (test::ScanBit(gScanRunStates[0].bits, w, x, y) && x > 0 && y > 0 && x < w - 1 && y < h - 1) {
                EXPECT_TRUE(test::ScanBit(thick, w, x, y));
            }
        }
    EXPECT_GT(after, before);
    // The trace against potrace on the thickened picture (a PBM has the
    // raster's own bit layout).
    EXPECT_EQ(gScanTraceError, 0);
    WriteAll(RunPath("thick.pbm"), "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + thick);
    EXPECT_EQ(test::RunScanOracle("compare '" + RunPath("LOGO.VEC") + "' '" + RunPath("thick.pbm") + "' " +
                                  std::to_string(ScanMmPerPixel()), &out), 0) << out;
    // 8203: the copy reads back in PIL as the raster.
    const test::PilScan pil = test::PilReadsScan(RunPath("copy.PCX"));  // the dialog gives the extension in capitals
    EXPECT_EQ(pil.width, w);
    EXPECT_TRUE(pil.bits == thick);
    // 8205: scipy's erosion of the thick picture.
    WriteAll(RunPath("thick.raw"), thick);
    ASSERT_EQ(test::RunScanOracle("morph erode '" + RunPath("thick.raw") + "' " + std::to_string(w) + " " +
                                  std::to_string(h) + " '" + RunPath("thin.raw") + "'", &out), 0) << out;
    EXPECT_TRUE(gScanRunStates[2].bits == thick) << "8203 leaves the raster";
    EXPECT_TRUE(gScanRunStates[3].bits == ReadAll(RunPath("thin.raw")));
    // 8207, 8206, 8221: each keeps a part of the black before it.
    auto blacks = [&](const std::string& b) {
        int n = 0;
        for (i32 y = 0; y < h; ++y)
            for (i32 x = 0; x < w; ++x) n += test::ScanBit(b, w, x, y);
        return n;
    };
    for (std::size_t k = 4; k <= 6; ++k) {
        SCOPED_TRACE(k);
        const std::string& a = gScanRunStates[k - 1].bits;
        const std::string& b = gScanRunStates[k].bits;
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i) ASSERT_EQ(u8(b[i]) & ~u8(a[i]), 0) << i;
        EXPECT_LT(blacks(b), blacks(a));
        EXPECT_GT(blacks(b), 0);
    }
    // 8217, its second entry: doubled.
    const ScanRunState& doubled = gScanRunStates[7];
    EXPECT_EQ(doubled.width, 2 * w);
    EXPECT_EQ(doubled.height, 2 * h);
    for (i32 y = 0; y < 2 * h; y += 7)
        for (i32 x = 0; x < 2 * w; x += 3)
            ASSERT_EQ(test::ScanBit(doubled.bits, 2 * w, x, y), test::ScanBit(gScanRunStates[6].bits, w, x / 2, y / 2));
    for (const char* png : {"scan-loaded.png", "scan-thick.png", "scan-outline.png", "scan-skeleton.png", "scan-doubled.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
