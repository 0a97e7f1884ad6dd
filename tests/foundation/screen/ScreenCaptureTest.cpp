// Screen captures read back by PIL: the 800 x 600 region from (5, 200) of a
// 640 x 480 screen, so that its right and bottom parts lie beyond the screen
// (black), under the first free five-digit number of the capture folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/screen/ScreenCapture.h"
#include "support/Headless.h"
#include "support/Pil.h"

namespace quor {
namespace {

class ScreenCapture : public test::HeadlessTest {
protected:
    ScreenCapture() : HeadlessTest(640, 480) {}
    // Neighbouring pixels differ, across and down.
    void PaintScreen() {
        Image& s = Screen();
        for (i32 y = 0; y < s.h; ++y)
            for (i32 x = 0; x < s.w; ++x)
                s.px[std::size_t(y * s.w + x)] = (u32(x) * 0x010307u + u32(y) * 0x0B0500u) & 0xFFFFFF;
        ++s.version;
    }
};

TEST_F(ScreenCapture, TheRegionUnderTheFirstFreeNumber) {
    PaintScreen();
    const Image first = Screen();
    ASSERT_TRUE(SaveScreenCapture());
    ASSERT_TRUE(SaveScreenCapture());
    EXPECT_TRUE(Exists(RunPath("Capture/00002.BMP")));
    EXPECT_FALSE(Exists(RunPath("Capture/00003.BMP")));

    const test::PilLines pil = test::PilRead(RunPath("Capture/00001.BMP"));
    ASSERT_EQ(pil.Ints("size"), (std::vector<i32>{kCaptureWidth, kCaptureHeight}));
    EXPECT_EQ(pil.fields.at("mode"), std::vector<std::string>{"RGB"});
    const std::vector<u32> rgb = pil.Hex("rgb");
    ASSERT_EQ(rgb.size(), std::size_t(kCaptureWidth * kCaptureHeight));
    i32 wrong = 0, beyond = 0;
    for (i32 y = 0; y < kCaptureHeight; ++y)
        for (i32 x = 0; x < kCaptureWidth; ++x) {
            const i32 sx = x + kCaptureLeft, sy = y + kCaptureTop;
            const bool on = first.Inside(sx, sy);
            beyond += on ? 0 : 1;
            const u32 want = on ? first.At(sx, sy) : 0;
            if (rgb[std::size_t(y * kCaptureWidth + x)] != want && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(beyond, kCaptureWidth * kCaptureHeight - 635 * 280);

    // A number given up is taken again before the next one up.
    ASSERT_EQ(std::remove(RunPath("Capture/00001.BMP").c_str()), 0);
    EXPECT_EQ(NextCaptureName(), WorkDir + "Capture\\00001.BMP");
}

}  // namespace
}  // namespace quor
