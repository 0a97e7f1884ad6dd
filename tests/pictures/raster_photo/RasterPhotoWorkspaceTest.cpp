// The raster-photo workspace's own steps under a script: the tool slot the
// dot engraving's machine variant leaves (1002) is reset by the raster,
// dither, hatch, dot and line commands but not by the photo cut; 1705
// changes what the next entry previews, not this loop's preview; the output
// without a relief or without results shows text 42; entry creates an empty
// working relief, and leaving by 9998 or 9999 gives the relief display mode
// and the palette back and leaves the code pending.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "pictures/raster_photo/RasterPhotoWorkspace.h"
#include "relief/ReliefDisplay.h"
#include "shell/MenuFile.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class RasterPhotoWorkspace : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        DefaultRasterParams();
        CamError = 0;
    }
    static i16 Slot() {
        TRasterPhotoParams p{};
        LoadRasterPhotoParams(p);
        return p.ToolSlot;
    }
    static void SetSlot(i16 slot) {
        TRasterPhotoParams p{};
        LoadRasterPhotoParams(p);
        p.ToolSlot = slot;
        StoreRasterPhotoParams(p);
    }
    static i16 Palette() {
        u8 r[52] = {};
        ReadParamRecord(3, r, 52);
        i16 n = 0;
        std::memcpy(&n, r + 50, 2);
        return n;
    }
};

TEST_F(RasterPhotoWorkspace, MachineToolSlotIsResetByEveryCommandButThePhotoCut) {
    // No working relief: each command refuses after the slot check.
    BoxRecorder boxes;
    struct Case {
        TCommandCode code;
        i16 after;
    };
    for (const Case& c : {Case{1763, 0}, Case{1764, 0}, Case{1790, 0}, Case{1793, 0}, Case{1798, 0}, Case{1765, 1002}}) {
        SetSlot(1002);
        EXPECT_TRUE(RasterPhotoDispatch(c.code));
        EXPECT_EQ(Slot(), c.after) << c.code;
    }
    EXPECT_FALSE(RasterPhotoDispatch(1771));
}

TEST_F(RasterPhotoWorkspace, PreviewSettingShowsAtTheNextEntryOnly) {
    TRasterPhotoParams p{};
    LoadRasterPhotoParams(p);
    p.ResultDisplay = 0;
    StoreRasterPhotoParams(p);
    RasterPhoto = TRasterPhotoState{};
    RasterPhoto.ResultDisplay = 0;
    EXPECT_TRUE(RasterPhotoDispatch(1705));
    LoadRasterPhotoParams(p);
    EXPECT_EQ(p.ResultDisplay, 1);
    EXPECT_EQ(RasterPhoto.ResultDisplay, 0);
}

TEST_F(RasterPhotoWorkspace, OutputWithoutReliefOrResultsShowsNoData) {
    BoxRecorder boxes;
    CreateEmptyFile("RELAR0.TMR");
    EXPECT_TRUE(RasterPhotoDispatch(kRasterOutputCommand));
    WriteAll(RunPath("RELAR0.TMR"), RasterRelief(4, 5, 1, 1, [](i32 c, i32) { return i16(c * 60); }));
    for (int n = 0; n < 16; ++n) EraseIfExists(WLayerTmpName(n));
    EXPECT_TRUE(RasterPhotoDispatch(kRasterOutputCommand2));
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    for (const std::string& t : boxes.Texts()) EXPECT_NE(t.find("No data"), std::string::npos) << t;
    EXPECT_FALSE(Exists(RunPath("VekAR1.TMP")) && FileSizeOf("VekAR1.TMP") > 0);
}

TEST_F(RasterPhotoWorkspace, LeavingGivesDisplayModeAndPaletteBack) {
    OpenMenuFile();
    SetReliefDisplayMode(kReliefModeLit);
    u8 r[52] = {};
    ReadParamRecord(3, r, 52);
    const i16 mine = 1234;
    std::memcpy(r + 50, &mine, 2);
    WriteParamRecord(3, r, 52);
    std::remove(RunPath("RELAR0.TMR").c_str());
    CreateFileIfMissing(WLayerTmpName(3));
    Script("wait 500\n" + MenuListEntry(kRasterPhotoMenuSet, 9998));
    EnterRasterPhotoWorkspace(0);
    EXPECT_EQ(CurrentCommand, 9998);
    EXPECT_EQ(ReliefDisplayMode(), kReliefModeLit);
    EXPECT_EQ(Palette(), mine);
    EXPECT_EQ(ActiveWorkspaceCode, 0);
    // Entry made an empty working relief and erased the results.
    EXPECT_TRUE(Exists(RunPath("RELAR0.TMR")));
    EXPECT_FALSE(Exists(RunPath("WLayer3.TMP")));
    // The program's end asked for inside the workspace: the settings come
    // back just the same and 9999 stays for the main loop.
    SetReliefDisplayMode(kReliefModeSlope);
    Script("wait 500\nclose\nanswer yes\nwait 200\n");
    EnterRasterPhotoWorkspace(0);
    EXPECT_EQ(CurrentCommand, 9999);
    EXPECT_EQ(ReliefDisplayMode(), kReliefModeSlope);
    EXPECT_EQ(Palette(), mine);
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// Without a window there is nobody to read commands from: the photo menu's
// entry runs its command and the loop ends instead of spinning.
class RasterPhotoNoWindow : public RunDirTest {};

TEST_F(RasterPhotoNoWindow, LoopEndsAtOnce) {
    DefaultRasterParams();
    BoxRecorder boxes;
    CurrentCommand = kRasterHatchCommand;
    RasterPhotoMenuCommand();
    EXPECT_EQ(CurrentCommand, 9998);
    EXPECT_EQ(ActiveWorkspaceCode, 0);
}

}  // namespace
}  // namespace quor::test
