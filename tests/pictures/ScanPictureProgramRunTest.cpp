// The scan commands in a scripted run of the whole program: a user loads a
// 1-bit PCX logo (8201, the file named in the file dialog), thickens it by
// one pixel (8215, answered yes) and traces it as the vectorise command does
// (method 2, quality 2); the outlines agree with potrace's on the thickened
// picture. The scanner workspace that will dispatch these codes is not
// built yet: the run hangs the scan command table on File, Open (the tests'
// probe), one code per press. Each step leaves a PNG.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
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

// One press of the probe: the next scan command; after them, the trace.
void ScanRunProbe() {
    if (!gScanRunCodes.empty()) {
        const i16 code = gScanRunCodes.front();
        gScanRunCodes.erase(gScanRunCodes.begin());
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
    const std::string script = kProbe + "wait 500\n" + test::TapCentre(name) + "text logo.pcx\nwait 20\nkey Enter\nwait 800\n" +
                               png + "scan-loaded.png\n" + kProbe + "answer yes\nwait 300\n" + png + "scan-thick.png\n" +
                               kProbe + "wait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + script + "quit\n"));
}

class ScanPictureSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 1);
        gScanRunDir = RunDir();
        gScanRunCodes = {8201, 8215};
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
    ASSERT_EQ(gScanRunStates.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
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
    for (const char* png : {"scan-loaded.png", "scan-thick.png"}) EXPECT_TRUE(Exists(RunPath(png))) << png;
}

}  // namespace
}  // namespace quor
