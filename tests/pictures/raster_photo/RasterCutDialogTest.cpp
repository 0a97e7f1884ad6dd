// The raster cut and dither cut dialogs under a script, on a PIL picture:
// from the defaults (step 0.566, depth 0.516) OK cuts what the engine cuts
// for the stored record, the dither cut what the raster oracle predicts; the step set to 50 moves the tip width to 0.142
// and the density to its cap 31000; a step below four tip widths is stored
// as density 4; cancelling leaves record 27 byte for byte as it
// was; the dither dialog opened on a raster
// method starts with method 9; a damaged record opens with limit values.
// The couplings of the steppers and the counts of the information window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/PictureArchive.h"
#include "foundation/settings/ParamStore.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/RasterCutDialog.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/PicturesToRelief.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "ui/ButtonBox.h"

namespace quor::test {
namespace {

std::vector<u8> RasterRecordBytes() {
    std::vector<u8> b(std::size_t(kRasterPhotoBytes), 0);
    ReadParamRecord(kRasterPhotoRecord, b.data(), kRasterPhotoBytes);
    return b;
}

RasterDialogState StateOf(const TRasterPhotoParams& p) {
    RasterDialogState s;
    RasterStateFromParams(p, s);
    return s;
}

TEST(RasterDialogCouplings, StepDepthCapAndTheClosingStep) {
    const TRasterPhotoParams defaults = DefaultRasterParams();
    RasterDialogState s = StateOf(defaults);
    f32 step = RasterStepOf(s);
    EXPECT_EQ(FormatReal(0, 3, step), "0.566");
    EXPECT_EQ(FormatReal(0, 3, RasterDepthOf(s, step)), "0.516");
    // The step entry at 50 would need a density of 250000.
    step = 50;
    CoupleRasterStep(s, step);
    EXPECT_EQ(FormatReal(0, 3, s.TipWidth), "0.142");
    EXPECT_NEAR(s.RasterDensity, 31000.0f, 1.0f);
    EXPECT_NEAR(step, 50.0f, 1e-3f);
    // A smaller tip keeps the step until the cap takes over.
    s = StateOf(defaults);
    step = RasterStepOf(s);
    s.TipWidth = 0.02f;
    CoupleTipWidth(s, step);
    EXPECT_NEAR(step, 0.5657f, 1e-3f);
    EXPECT_NEAR(s.RasterDensity, 200.0f, 0.1f);
    step = 50;
    s.TipWidth = 0.01f;
    CoupleTipWidth(s, step);
    EXPECT_NEAR(s.RasterDensity, 31000.0f, 1.0f);
    EXPECT_NEAR(step, 2.0f * std::sqrt(31000.0f) * 0.01f, 1e-4f);
    // Leaving with a step below four tip widths.
    s = StateOf(defaults);
    step = 0.1f;
    CloseRasterStep(s, step);
    EXPECT_FLOAT_EQ(step, 0.2f);
    EXPECT_FLOAT_EQ(s.RasterDensity, 4.0f);
    // The dither cut width and the information window's counts.
    s = StateOf(defaults);
    EXPECT_NEAR(DitherCutWidthOf(s), 0.05 + 2 * 0.1 * 1.0, 1e-6);
    EXPECT_EQ(RasterInfoCount(80, 0.5657f), 141);
    EXPECT_EQ(RasterInfoCount(60, 0.5657f), 106);
    EXPECT_EQ(RasterInfoCount(80, 0), 0);
    EXPECT_EQ(RasterInfoCount(80, std::nanf("")), 0);
}

class RasterDialogRun : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        params = DefaultRasterParams();
        SetRasterCutSeed(7);
        ASSERT_TRUE(MakeEngravePicture(RunPath("P.BMP"), "photo", 161, 121, 10000));
        ASSERT_EQ(PictureToRelief("P.BMP", "RELAR0.TMR"), TPictureRelief::Done);
    }
    void TearDown() override {
        ClearRasterCutSeed();
        HeadlessTest::TearDown();
    }
    // A click on an entry of a menu as the dialog shows it for state s.
    static std::string Entry(u8 mode, const RasterDialogState& s, f32 step, int entry) {
        TMenuList list;
        const std::string picture = WorkDir + "_BildDat1.gif";
        ExtractArchivePicture(ProgramDir + kProgramPictureArchive,
                              mode == kRasterCutMode ? kRasterCutPicture : kDitherCutPicture, picture);
        if (mode == kRasterCutMode) BuildRasterCutMenu(list, s, step, picture);
        else BuildDitherCutMenu(list, s, picture);
        const TButtonRec e = LayoutMenuList(list, 21, 0, 2).entries[std::size_t(entry - 1)];
        EraseIfExists(picture);
        const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
        return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
               ScriptAt(x, y) + "\nwait 300\n";
    }
    // A click on the close button of the menu (the cancel).
    static std::string Close(u8 mode, const RasterDialogState& s) {
        TMenuList list;
        const std::string picture = WorkDir + "_BildDat1.gif";
        ExtractArchivePicture(ProgramDir + kProgramPictureArchive,
                              mode == kRasterCutMode ? kRasterCutPicture : kDitherCutPicture, picture);
        if (mode == kRasterCutMode) BuildRasterCutMenu(list, s, RasterStepOf(s), picture);
        else BuildDitherCutMenu(list, s, picture);
        EraseIfExists(picture);
        const TButtonRec e = LayoutMenuList(list, 21, 0, 2).close;
        const i32 x = (e.left + e.right) / 2, y = (e.top + e.bottom) / 2;
        return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
               ScriptAt(x, y) + "\nwait 300\n";
    }
    // The raster oracle on WLayer0.TMP for the stored record.
    void ExpectOracleCut() {
        TRasterPhotoParams p{};
        LoadRasterPhotoParams(p);
        std::string out;
        const std::string args = "check '" + RunPath("P.BMP") + "' '" + RunPath("WLayer0.TMP") +
                                 "' method=" + std::to_string(p.RasterMethod) + " tip=" + FormatReal(0, 6, p.TipWidth) +
                                 " angle=" + FormatReal(0, 6, p.FlankAngle) + " density=" +
                                 FormatReal(0, 6, p.RasterDensity) + " depth=" + FormatReal(0, 6, p.MaxDepth) +
                                 " offset=" + FormatReal(0, 6, p.ToolOffset) + " scatter=" +
                                 FormatReal(0, 6, p.DitherScatter);
        EXPECT_EQ(RunRasterOracle(args, out), 0) << out;
    }
    TRasterPhotoParams params;
};

TEST_F(RasterDialogRun, RasterCutFromTheDefaultsCutsWhatTheEngineCuts) {
    RasterDialogState shown = StateOf(params);
    Script("wait 200\npng " + RunPath("raster-cut-menu.png") + "\n" +
           Entry(kRasterCutMode, shown, RasterStepOf(shown), 8));
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    TRasterPhotoParams stored{};
    LoadRasterPhotoParams(stored);
    EXPECT_NEAR(stored.RasterDensity, 32.0f, 1e-3f);
    EXPECT_EQ(stored.RasterMethod, 1);
    // The engine's own cut of the stored record, byte for byte.
    const std::string cut = ReadAll(RunPath("WLayer0.TMP"));
    RasterCutRun(WLayerTmpName(0), stored);
    EXPECT_EQ(ReadAll(RunPath("WLayer0.TMP")), cut);
    EXPECT_GT(cut.size(), 13u * 100u);
    EXPECT_TRUE(Exists(RunPath("raster-cut-menu.png")));
    EXPECT_FALSE(Exists(RunPath("_BildDat1.gif")));
}

TEST_F(RasterDialogRun, StepFiftyMovesTheTipAndASmallStepStoresDensityFour) {
    RasterDialogState shown = StateOf(params);
    f32 step = RasterStepOf(shown);
    std::string sc = "wait 200\n" + Entry(kRasterCutMode, shown, step, 5) + "text 50\nkey Enter\nwait 300\npng " +
                     RunPath("raster-cut-step50.png") + "\n";
    step = 50;
    CoupleRasterStep(shown, step);
    sc += Entry(kRasterCutMode, shown, step, 8);
    Script(sc);
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    TRasterPhotoParams stored{};
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(FormatReal(0, 3, stored.TipWidth), "0.142");
    EXPECT_NEAR(stored.RasterDensity, 31000.0f, 1.0f);
    // From the defaults again, the step typed as 0.1 (two tip widths).
    StoreRasterPhotoParams(params);
    shown = StateOf(params);
    step = RasterStepOf(shown);
    sc = "wait 200\n" + Entry(kRasterCutMode, shown, step, 5) + "text 0.1\nkey Enter\nwait 300\n";
    step = 0.1f;
    CoupleRasterStep(shown, step);
    Script(sc + Entry(kRasterCutMode, shown, step, 8));
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    LoadRasterPhotoParams(stored);
    EXPECT_NEAR(stored.RasterDensity, 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(stored.TipWidth, 0.05f);
    EXPECT_TRUE(Exists(RunPath("raster-cut-step50.png")));
}

TEST_F(RasterDialogRun, CancelLeavesTheRecordUntouched) {
    const std::vector<u8> before = RasterRecordBytes();
    RasterDialogState shown = StateOf(params);
    Script("wait 200\n" + Close(kRasterCutMode, shown));
    EXPECT_FALSE(RasterCutCommand(kRasterCutMode));
    EXPECT_EQ(RasterRecordBytes(), before);
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
    shown.RasterMethod = 9;
    Script("wait 200\n" + Close(kDitherCutMode, shown));
    EXPECT_FALSE(RasterCutCommand(kDitherCutMode));
    EXPECT_EQ(RasterRecordBytes(), before);
}

// Esc in the menu does not leave the dialog: the menu comes back and OK
// still cuts; only the right button (or the close button) cancels.
TEST_F(RasterDialogRun, EscKeepsTheDialogAndTheRightButtonCancels) {
    RasterDialogState shown = StateOf(params);
    Script("wait 200\nmove 10 1000\nwait 50\nkey Esc\nwait 300\n" +
           Entry(kRasterCutMode, shown, RasterStepOf(shown), 8));
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    EXPECT_TRUE(Exists(RunPath("WLayer0.TMP")));
    const std::vector<u8> before = RasterRecordBytes();
    shown = StateOf(params);
    Script("wait 200\nmove 10 1000\nwait 50\nkey Esc\nwait 300\nclick right 10 1000\nwait 300\n");
    EXPECT_FALSE(RasterCutCommand(kRasterCutMode));
    EXPECT_EQ(RasterRecordBytes(), before);
}

TEST_F(RasterDialogRun, DitherDialogOnARasterMethodStartsWithMethodNine) {
    params.RasterMethod = 2;
    StoreRasterPhotoParams(params);
    RasterDialogState shown = StateOf(params);
    shown.RasterMethod = 9;
    // The plunge depth set to 1 mm: dither cells wider than the pixels.
    std::string sc = "wait 200\npng " + RunPath("dither-cut-menu.png") + "\n" + Entry(kDitherCutMode, shown, 0, 4) +
                     "text 1\nkey Enter\nwait 300\n";
    shown.MaxDepth = 1;
    Script(sc + Entry(kDitherCutMode, shown, 0, 12));
    EXPECT_TRUE(RasterCutCommand(kDitherCutMode));
    TRasterPhotoParams stored{};
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(stored.RasterMethod, 9);
    EXPECT_FLOAT_EQ(stored.MaxDepth, 1.0f);
    ExpectOracleCut();
    EXPECT_TRUE(Exists(RunPath("dither-cut-menu.png")));
    // The raster dialog on a dither method starts with method 4.
    shown = StateOf(stored);
    shown.RasterMethod = 4;
    Script("wait 200\n" + Entry(kRasterCutMode, shown, RasterStepOf(shown), 8));
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    LoadRasterPhotoParams(stored);
    EXPECT_EQ(stored.RasterMethod, 4);
}

TEST_F(RasterDialogRun, ADamagedRecordOpensWithLimitValues) {
    std::vector<u8> bad = RasterRecordBytes();
    const f32 zero = 0.0f, nan = std::nanf(""), inf = INFINITY;
    std::memcpy(bad.data() + offsetof(TRasterPhotoParams, TipWidth), &zero, 4);
    std::memcpy(bad.data() + offsetof(TRasterPhotoParams, FlankAngle), &nan, 4);
    std::memcpy(bad.data() + offsetof(TRasterPhotoParams, RasterDensity), &inf, 4);
    WriteParamRecord(kRasterPhotoRecord, bad.data(), kRasterPhotoBytes);
    TRasterPhotoParams loaded{};
    LoadRasterPhotoParams(loaded);
    const RasterDialogState shown = StateOf(loaded);
    for (u8 mode : {kRasterCutMode, kDitherCutMode}) {
        TMenuList list;
        if (mode == kRasterCutMode) BuildRasterCutMenu(list, shown, RasterStepOf(shown), "");
        else BuildDitherCutMenu(list, shown, "");
        for (const auto& c : list.Captions) {
            const std::string t = c.Str();
            EXPECT_EQ(t.find("nan"), std::string::npos) << t;
            EXPECT_EQ(t.find("inf"), std::string::npos) << t;
        }
    }
    EXPECT_FLOAT_EQ(loaded.TipWidth, 0.01f);
    EXPECT_TRUE(std::isfinite(RasterDepthOf(shown, RasterStepOf(shown))));
    EXPECT_TRUE(std::isfinite(DitherCutWidthOf(shown)));
    Script("wait 200\npng " + RunPath("raster-cut-damaged.png") + "\n" +
           Entry(kRasterCutMode, shown, RasterStepOf(shown), 8));
    EXPECT_TRUE(RasterCutCommand(kRasterCutMode));
    TRasterPhotoParams stored{};
    LoadRasterPhotoParams(stored);
    EXPECT_TRUE(std::isfinite(stored.RasterDensity));
    EXPECT_GE(stored.RasterDensity, 4.0f);
}

}  // namespace
}  // namespace quor::test
