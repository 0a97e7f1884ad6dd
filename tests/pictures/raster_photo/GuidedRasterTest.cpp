// The guided raster sequences' steps and the one-step raster cut (1703):
// the forward and back entries beep at the ends and keep the step, steps
// chosen out of turn do nothing, a missing relief falls back to step 0 and
// an export without work layer data to step 3; 1703 refuses an empty path
// (2357), a .JPG (silently), a missing or damaged picture (the relief
// unchanged) and
// a picture of one row or a size of 0 (2359), and from a PIL
// made 8-bit BMP writes the stored NC file, which rs274 reads with one
// plunge per mark the oracle predicts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoSettings.h"
#include "nc/Record14.h"
#include "pictures/raster_photo/GuidedRasterCommands.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "pictures/raster_photo/RasterPhotoRecord.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class GuidedRaster : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        params = DefaultRasterParams();
        CamError = 0;
        GuidedStep = kGuidedLoad;
    }
    void Store() { StoreRasterPhotoParams(params); }
    TRasterPhotoParams params;
};

TEST_F(GuidedRaster, StepEntriesFollowTheirTurn) {
    // Without a working relief.
    const struct {
        u8 step;
        i16 entry;
        u8 after;
        bool goesOn;
    } cases[] = {
        {kGuidedExport, 6, kGuidedExport, true},  // beeps
        {kGuidedLoad, 7, kGuidedLoad, true},      // beeps
        {kGuidedFilter, 6, kGuidedMirror, true},
        {kGuidedCompute, 7, kGuidedMirror, true},
        {kGuidedLoad, 2, kGuidedLoad, true},      // out of turn
        {kGuidedMirror, 5, kGuidedMirror, true},  // out of turn
        {kGuidedFilter, 2, kGuidedLoad, true},    // no relief
        {kGuidedMirror, 3, kGuidedLoad, true},
        {kGuidedCompute, 4, kGuidedLoad, true},
        {kGuidedExport, 5, kGuidedCompute, true},  // no work layer data
        {kGuidedCompute, 9, kGuidedLoad, false},
    };
    for (const auto& c : cases) {
        GuidedStep = c.step;
        f32 depth = 20.0f;
        i16 kind = 0;
        EXPECT_EQ(GuidedEntry(c.entry, false, depth, kind, 0, 0), c.goesOn) << int(c.step) << " " << c.entry;
        EXPECT_EQ(GuidedStep, c.after) << int(c.step) << " " << c.entry;
        EXPECT_EQ(kind, 0);
    }
}

TEST_F(GuidedRaster, TheMenuEnablesTheCurrentStep) {
    for (u8 step = kGuidedLoad; step <= kGuidedExport; ++step) {
        GuidedStep = step;
        for (bool hatch : {false, true}) {
            TMenuList m;
            BuildGuidedMenu(m, hatch);
            for (i16 e = 0; e < kGuidedEntries; ++e) {
                const i16 want = e == step ? kGuidedStateCurrent : e >= 5 ? kGuidedStateOther : kGuidedStateOff;
                EXPECT_EQ(m.States[std::size_t(e)], want) << int(step) << " entry " << e + 1;
            }
            EXPECT_EQ(m.Keywords[3].View(), hatch ? "_KREUZSCHRAFFUR" : "RasterCut");
        }
    }
}

TEST_F(GuidedRaster, OneStepRefusals) {
    BoxRecorder boxes;
    // No picture named.
    params.PicturePath = "";
    Store();
    EXPECT_FALSE(OneStepRasterCut());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgOneStepNoPicture, -39));
    // Another picture kind: nothing, not even a message.
    boxes.Clear();
    WriteAll(RunPath("photo.jpg"), "not read");
    params.PicturePath = "photo.jpg";
    Store();
    EXPECT_FALSE(OneStepRasterCut());
    EXPECT_TRUE(boxes.Texts().empty());
    // A missing picture: the converter's message, the relief as it was.
    const std::string relief = RasterRelief(4, 5, 0.5f, 0.5f, [](i32 c, i32 r) { return i16(c * 10 + r); });
    WriteAll(RunPath("RELAR0.TMR"), relief);
    params.PicturePath = "gone.BMP";
    Store();
    EXPECT_FALSE(OneStepRasterCut());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind(MessageText(kMsgOneStepPictureMissing, -39), 0), 0u) << boxes.Texts()[0];
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
    // A damaged picture: the converter's own message, the relief as it was.
    boxes.Clear();
    WriteAll(RunPath("bad.BMP"), std::string("BM") + std::string(60, '\x7f'));
    params.PicturePath = "bad.BMP";
    Store();
    EXPECT_FALSE(OneStepRasterCut());
    EXPECT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
}

TEST_F(GuidedRaster, OneStepTooSmallOrNoSize) {
    std::string out;
    ASSERT_EQ(RunRasterOracle("pictures '" + RunDir() + "'", out), 0) << out;
    ASSERT_EQ(std::system((OraclePython() + " -c \"from PIL import Image; Image.new('L', (40, 1), 90).save('" +
                           RunPath("row.BMP") + "')\"")
                              .c_str()),
              0);
    const struct {
        const char* picture;
        f32 width, height;
    } cases[] = {{"row.BMP", 10, 10}, {"gradient.BMP", 0, 8.9f}, {"gradient.BMP", 11.9f, 0}};
    for (const auto& c : cases) {
        BoxRecorder boxes;
        params.PicturePath = c.picture;
        params.PictureWidth = c.width;
        params.PictureHeight = c.height;
        Store();
        EXPECT_FALSE(OneStepRasterCut()) << c.picture << " " << c.width;
        ASSERT_FALSE(boxes.Texts().empty()) << c.picture;
        EXPECT_EQ(boxes.Texts().back(), MessageText(kMsgOneStepTooSmall, -39)) << c.picture << " " << c.width;
    }
}

TEST_F(GuidedRaster, OneStepWritesTheStoredNcFile) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing";
    std::string out;
    ASSERT_EQ(RunRasterOracle("pictures '" + RunDir() + "'", out), 0) << out;
    // 120 x 90 pixels at 0.1 mm: the stored size keeps the picture's step.
    params.PicturePath = "gradient.BMP";
    params.PictureWidth = 11.9f;
    params.PictureHeight = 8.9f;
    params.RasterMethod = 1;
    params.InvertLoaded = 'N';
    params.FilterLoaded = 'N';
    Store();
    TDinIsoSettings d = StoredRecord14();
    d.CurrentDialect = 0;
    d.HandoffNcFile = "ONESTEP.NC";
    StoreRecord14(d);
    SetRasterCutSeed(20261216);
    ASSERT_TRUE(OneStepRasterCut());
    WriteAll(RunPath("onestep.vec"), ReadAll(RunPath("WLayer0.TMP")));
    ASSERT_EQ(RunRasterOracle("check '" + RunPath("gradient.BMP") + "' '" + RunPath("onestep.vec") + "' method=1",
                              out),
              0)
        << out;
    i32 marks = 0, recs = 0;
    f64 deepest = 0;
    const std::size_t at = out.find("ok marks ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "ok marks %d records %d deepest %lf", &marks, &recs, &deepest), 3) << out;
    ASSERT_GT(marks, 0);
    const std::string program = ReadAll(RunPath("ONESTEP.NC"));
    ASSERT_FALSE(program.empty());
    std::string calls;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D0.05 Z0 ;raster\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    i32 plunges = 0;
    for (const TCanonMove& m : CanonMoves(calls))
        if (m.kind == 'F' && m.to.z < m.from.z - 1e-6 && m.to.z < -1e-6 && std::fabs(m.to.x - m.from.x) < 1e-6 &&
            std::fabs(m.to.y - m.from.y) < 1e-6)
            ++plunges;
    EXPECT_EQ(plunges, marks) << program.substr(0, 2000);
}

TEST_F(GuidedRaster, OptionsCancelledChangeNothing) {
    params.InvertLoaded = 'J';
    params.FilterLoaded = 'N';
    Store();
    Script("polls 20\nkey Esc\npolls 5\n");
    OneStepOptions();
    TRasterPhotoParams now{};
    LoadRasterPhotoParams(now);
    EXPECT_EQ(now.InvertLoaded, 'J');
    EXPECT_EQ(now.FilterLoaded, 'N');
}

}  // namespace
}  // namespace quor::test
