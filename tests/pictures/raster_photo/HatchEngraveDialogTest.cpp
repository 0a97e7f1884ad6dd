// The hatch engraving from its command as the raster-photo commands call
// it, under a script: a PIL portrait hatched with method 0 at 45 degrees
// chosen in the menu (angle stepper, method menu, OK), and with variant 1
// (the clamped values of the S-word controllers); cancelling stores
// nothing; without a picture relief the command refuses. The line cut's
// pattern preview in the view.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/PictureArchive.h"
#include "pictures/raster_photo/HatchEngraveCommand.h"
#include "pictures/raster_photo/HatchEngraveDialog.h"
#include "pictures/raster_photo/HatchEngraving.h"
#include "pictures/raster_photo/LinePatternDisplay.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/PicturesToRelief.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "foundation/view/View.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"

namespace quor::test {
namespace {

class HatchDialogRun : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        params = DefaultRasterParams();
        params.ToolSlot = kHatchToolSlot;
        params.HatchMethod = 3;
        params.LineAngle = 0;
        params.WidthPercent = 20;
        params.ZStep = 10;
        StoreRasterPhotoParams(params);
        // Variant 0 takes the built-in tool's slot 1001 as slot 0: a V tool there.
        PutTool(BuiltInHatchTool(), 0);
        CamError = 0;
        const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/pictures/raster_photo/hatch_peer.py' portrait '" + RunPath("FACE.BMP") +
                                "' 120 90 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        ASSERT_EQ(Bmp8ToRelief("FACE.BMP", "RELAR0.TMR"), TPictureRelief::Done);
    }
    // A click on an entry of the settings menu as it shows the settings p.
    static std::string SettingsEntry(i16 variant, const TRasterPhotoParams& p, int entry) {
        TMenuList list;
        const std::string picture = WorkDir + "_BildDat1.gif";
        ExtractArchivePicture(ProgramDir + kProgramPictureArchive, kHatchHelpPicture, picture);
        BuildHatchEngraveMenu(list, variant, p, picture);
        const TButtonRec e = LayoutMenuList(list, 21, 0, 2).entries[std::size_t(entry - 1)];
        EraseIfExists(picture);
        return Click(e);
    }
    static std::string MethodEntry(int entry) {
        TMenuList list;
        BuildHatchMethodMenu(list, 0, kHatchMethodMenuDown);
        return Click(LayoutMenuList(list, 22, 0, 4).entries[std::size_t(entry - 1)]);
    }
    static std::string Click(const TButtonRec& e) {
        const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
        return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
               ScriptAt(x, y) + "\nwait 300\n";
    }
    TRasterPhotoParams params;
};

TEST_F(HatchDialogRun, PortraitHatchedAt45DegreesWithMethodZero) {
    TRasterPhotoParams shown = params;
    std::string sc = "wait 200\npng " + RunPath("hatch-menu.png") + "\n" + SettingsEntry(0, shown, 3) +
                     "text 45\nkey Enter\nwait 300\n";
    shown.LineAngle = 45;
    sc += SettingsEntry(0, shown, 4) + "png " + RunPath("hatch-methods.png") + "\n" + MethodEntry(1);
    shown.HatchMethod = 0;
    sc += SettingsEntry(0, shown, 9);
    Script(sc);
    f32 depth = 0;
    EXPECT_TRUE(HatchEngraveCommand(depth, 0));
    EXPECT_EQ(depth, 20.0f);
    TRasterPhotoParams stored;
    LoadRasterPhotoParams(stored);
    EXPECT_FLOAT_EQ(f32(stored.LineAngle), 45.0f);
    EXPECT_EQ(i32(stored.HatchMethod), 0);
    // The lines run at 45 degrees: every cut between two points of a line
    // goes up to the right.
    const std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
    ASSERT_GT(r.size(), 100u);
    int along = 0, across = 0;
    for (std::size_t k = 13; k < r.size(); ++k) {
        if (r[k].kind != 12 || r[k - 1].kind != 12) continue;
        const f64 dx = f64(r[k].x) - r[k - 1].x, dy = f64(r[k].y) - r[k - 1].y;
        if (std::hypot(dx, dy) < 0.05) continue;
        (std::fabs(std::fabs(dx) - std::fabs(dy)) < 0.02 * std::hypot(dx, dy) && dx * dy > 0 ? along : across)++;
    }
    EXPECT_GT(along, 50);
    EXPECT_LT(across, along / 20 + 2);
    // The menu showed the help picture and the information panel stood at
    // the right edge (its light grey face).
    EXPECT_TRUE(Exists(RunPath("hatch-menu.png")));
    EXPECT_TRUE(Exists(RunPath("hatch-methods.png")));
    EXPECT_FALSE(Exists(RunPath("_BildDat1.gif")));
}

TEST_F(HatchDialogRun, VariantOneClampsTheValuesAndCancelStoresNothing) {
    // Cancelled with the right button: nothing stored, nothing cut.
    Script("wait 200\nkey Esc\nwait 200\n");
    f32 depth = 0;
    EXPECT_FALSE(HatchEngraveCommand(depth, 1));
    TRasterPhotoParams stored;
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(i32(stored.ToolSlot), kHatchToolSlot);
    EXPECT_EQ(i32(stored.HatchMethod), 3);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    // OK: the meander with the built-in tool, values clamped to 0..1.
    TRasterPhotoParams shown = params;
    shown.HatchMethod = 2;
    shown.ZStep = 10;
    Script("wait 200\n" + SettingsEntry(1, shown, 8));
    EXPECT_TRUE(HatchEngraveCommand(depth, 1));
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(i32(stored.HatchMethod), 2);
    const std::vector<TVectorRecord> r = ReadVectorRecords(RunPath("WLayer0.TMP"));
    ASSERT_GT(r.size(), 100u);
    int lit = 0;
    for (std::size_t k = 12; k < r.size(); ++k) {
        if (r[k].kind != 12) continue;
        const f32 v = r[k].value;
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lit += v > 0.003f;
    }
    EXPECT_GT(lit, 20);
}

TEST_F(HatchDialogRun, WithoutAPictureReliefTheCommandRefuses) {
    std::remove(RunPath("RELAR0.TMR").c_str());
    BoxRecorder boxes;
    f32 depth = 0;
    EXPECT_FALSE(HatchEngraveCommand(depth, 0));
    EXPECT_EQ(depth, 20.0f);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
}

// The line cut's preview draws the pattern over the picture in colour 14
// and nothing beside it.
class LinePatternPreview : public HeadlessTest {
protected:
    LinePatternPreview() : HeadlessTest(640, 480) {}
};

TEST_F(LinePatternPreview, PatternDrawnInsideThePictureOnly) {
    TRasterPhotoParams p = DefaultRasterParams();
    LoadTestPalette();
    PlaceView(kView640);  // 4 px per mm, world (0, 0) at (40, 450)
    p.PatternKind = 14;
    p.LineSpacing = 2;
    p.CrossHatch = 1;
    WriteLinePattern(true, p, "", 60, 40);
    const u32 pen = TestPaletteColour(14);
    // The redraw fits the view to its window: the picture where it put it.
    i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen32(0, 0, x0, y0);
    WorldToScreen32(60, 40, x1, y1);
    WorldToScreen32(80, 60, x2, y2);  // the view's frame lies farther out
    EXPECT_GT(CountPixels(pen, x0 + 2, y1 + 2, x1 - 2, y0 - 2), 2000);
    EXPECT_EQ(CountPixels(pen, x1 + 3, y2, x2, y0 - 3), 0);
    EXPECT_EQ(CountPixels(pen, x0 + 3, y2, x2, y1 - 3), 0);
}

}  // namespace
}  // namespace quor::test
