// The scan raster in a scripted run of the whole program: a 1-bit TIFF read
// into the scan (as the scanner tools do) shows behind the drawing when the
// view option asks for it, and follows the tool bar's zoom to a window and
// zoom out in whole steps, each with a PNG; the scan written as PCX reads
// back in PIL as the scan.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/Redraw.h"
#include "drawing/ScanFixtures.h"
#include "drawing/ScanViewCommands.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/OwnButtons.h"

namespace quor {
namespace {

using test::ClickCentreAndRestNearer;
using test::DownUp;
using test::kProbe;
using test::kRestNearer;
using test::ScriptAt;

struct ScanSnapshot {
    i32 factor = 0;
    bool reduces = false;
    int black = 0;  // scan pixels shown black in the view
};

std::vector<ScanSnapshot> gScanSnapshots;
std::string gScanRunDir;
i16 gScanReadResult = 99;
bool gScanPcxWritten = false;

int ScanBlackPixels() {
    const Image& screen = test::RunningBackend->Screen();
    const u32 black = GreyTable[kScanBlackPixel] & 0xFFFFFF;
    int n = 0;
    for (int y = ViewTop + 1; y < ViewBottom; ++y)
        for (int x = ViewLeft + 1; x < ViewRight; ++x) n += (screen.At(x, y) & 0xFFFFFF) == black;
    return n;
}

void ProbeScan() { gScanSnapshots.push_back({ScanZoomFactor, ScanZoomReduces, ScanBlackPixels()}); }

void ArrangeScan() {
    ReadTiffToScan(test::ScanFixtureDir() + "ii_g4.tif", false, gScanReadResult);
    ScanDpi = 75;  // 1008 x 37 pixels of a third of a mm
    StoreScanSettings();
    gScanPcxWritten = ScanToPcxFile(gScanRunDir + "scan.pcx", ScanWidth, ScanHeight);
    ViewOptions |= kShowScan;
    ShellServices.redrawScreen(2);
    const std::string png = "png " + gScanRunDir;
    // The zoom window over the left end of the scan.
    i16 x1, y1, x2, y2;
    WorldToScreen(1, 1, x1, y1);
    WorldToScreen(60, 12, x2, y2);
    const std::string script =
        kProbe + png + "scan-full.png\n" +
        // zoom to a window: click, move, click
        ClickCentreAndRestNearer(StatusButtons[4]) + DownUp(x1, y1) + "move " + ScriptAt(x2, y2) + "\nwait 50\n" +
        DownUp(x2, y2) + kRestNearer + png + "scan-zoomed.png\n" + kProbe +
        // zoom out
        ClickCentreAndRestNearer(StatusButtons[3]) + png + "scan-zoomed-out.png\n" + kProbe;
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "quit\n"));
}

class ScanViewSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gScanSnapshots.clear();
        gScanRunDir = RunDir();
        gScanReadResult = 99;
        gScanPcxWritten = false;
        RegisterCommandHandler(3011, 3011, ProbeScan);
        ShellServices.startWindow = ArrangeScan;
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

TEST_F(ScanViewSession, TiffScanShowsZoomsAndWritesPcx) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(gScanReadResult, 0);
    ASSERT_EQ(gScanSnapshots.size(), 3u) << ReadAll(RunPath("MENUREC.TXT"));
    const ScanSnapshot& full = gScanSnapshots[0];
    const ScanSnapshot& zoomed = gScanSnapshots[1];
    const ScanSnapshot& out = gScanSnapshots[2];
    EXPECT_GT(full.black, 500) << "the scan shows behind the drawing";
    EXPECT_TRUE(!zoomed.reduces && zoomed.factor >= 1);
    EXPECT_GT(zoomed.black, full.black) << "zoomed in, the black runs cover more pixels";
    EXPECT_LT(out.black, zoomed.black);
    EXPECT_TRUE(out.reduces || out.factor < zoomed.factor) << out.factor;
    // The PCX written during the run reads back in PIL as the scan.
    ASSERT_TRUE(gScanPcxWritten);
    const test::PilScan pil = test::PilReadsScan(RunPath("scan.pcx"));
    EXPECT_EQ(pil.width, 1008);
    EXPECT_EQ(pil.height, 37);
    EXPECT_TRUE(pil.bits == ReadAll(RunPath("Scan0.TMP")));
    for (const char* png : {"scan-full.png", "scan-zoomed.png", "scan-zoomed-out.png"})
        EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
