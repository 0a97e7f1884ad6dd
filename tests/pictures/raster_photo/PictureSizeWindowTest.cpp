// A picture as the working relief with its size window, under a script:
// with proportions kept, width 100 -> 200 gives height 100; without, the
// two values are independent; cancelling keeps the converted size. A
// picture the converter refuses leaves the working relief and the relief
// objects' layers as they were; an accepted one replaces the layers.
#include <gtest/gtest.h>

#include <string>

#include "foundation/base/CamState.h"
#include "pictures/raster_photo/PictureEngraveSupport.h"
#include "pictures/raster_photo/PictureSizeWindow.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

class PictureSizeRun : public HeadlessTest {
protected:
    // The width or height field retyped with value and left with Enter.
    static std::string Retype(const std::string& value) {
        std::string s = "key End\n";
        for (int k = 0; k < 12; ++k) s += "key Back\n";
        return s + "text " + value + "\nwait 20\nkey Enter\nwait 50\n";
    }
};

TEST_F(PictureSizeRun, ProportionsCoupleTheValuesOnlyWhenKept) {
    struct Case {
        std::string script;
        f32 width, height;
        u8 result;
    } cases[] = {
        // Proportions kept: Enter to the width, 200, OK with F1.
        {"wait 200\npng " + RunPath("size-window.png") + "\nkey Enter\nwait 50\n" + Retype("200") + "key F1\n", 200,
         100, kSizeWindowConfirmed},
        // Proportions off: the width and then the height typed.
        {"wait 200\ntext N\nwait 50\n" + Retype("200") + Retype("30") + "key F1\n", 200, 30,
         kSizeWindowConfirmed},
        // Typed and then cancelled with the right button: written back all
        // the same.
        {"wait 200\nkey Enter\nwait 50\n" + Retype("300") + "down right 100 900\nwait 50\nup right 100 900\n", 300,
         150, kSizeWindowCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        f32 w = 100, h = 50;
        u8 result = 0;
        Script(c.script);
        PictureSizeWindow("Size", w, h, result);
        EXPECT_FLOAT_EQ(w, c.width);
        EXPECT_FLOAT_EQ(h, c.height);
        EXPECT_EQ(result, c.result);
        Drain(Backend());
    }
    EXPECT_TRUE(Exists(RunPath("size-window.png")));
}

TEST_F(PictureSizeRun, CancelKeepsTheConvertedSizeAndRefusedPicturesChangeNothing) {
    ASSERT_TRUE(MakeEngravePicture(RunPath("P.BMP"), "photo", 41, 31, 2000));
    WriteAll(RunPath("RO1.TMR"), "a relief object's layer");
    WriteAll(RunPath("RELAR0.TMR"), "the user's relief");
    // A damaged picture: refused by the converter, nothing touched.
    WriteAll(RunPath("BAD.BMP"), ReadAll(RunPath("P.BMP")).substr(0, 80));
    {
        BoxRecorder boxes;
        EXPECT_FALSE(LoadPictureAsRelief("BAD.BMP"));
    }
    EXPECT_EQ(ReadAll(RunPath("RO1.TMR")), "a relief object's layer");
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "the user's relief");
    EXPECT_FALSE(LoadPictureAsRelief(""));
    // Accepted and the size window cancelled: the converted size stays.
    Script("wait 200\ndown right 100 900\nwait 50\nup right 100 900\nwait 100\n");
    EXPECT_FALSE(LoadPictureAsRelief("P.BMP"));
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_EQ(h.columns, 41);
    EXPECT_FLOAT_EQ(h.dx, 0.5f);
    EXPECT_FALSE(Exists(RunPath("RO1.TMR")));
    // Accepted with the width typed as 80 mm: the height follows (60 mm).
    Drain(Backend());
    Script("wait 200\nkey Enter\nwait 50\n" + Retype("80") + "key F1\nwait 100\n");
    EXPECT_TRUE(LoadPictureAsRelief("P.BMP"));
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    EXPECT_FLOAT_EQ(h.dx * 40, 80.0f);
    EXPECT_FLOAT_EQ(h.dy * 30, 60.0f);
}

}  // namespace
}  // namespace quor::test
