#include <gtest/gtest.h>

#include <string>

#include "foundation/base/CamState.h"
#include "foundation/screen/Clipboard.h"
#include "support/Fixture.h"

using namespace quor;

namespace {
class Clipboard : public quor::test::RunDirTest {};
TClipboardBitmap gBitmap;
int gPaletteSaves = 0, gPaletteRestores = 0;
}  // namespace

TEST_F(Clipboard, BitmapBecomesTheScanFile) {
    TClipboardHooks old = GetClipboardHooks();
    EXPECT_FALSE(ClipboardBitmapToScanFile());  // nothing on the clipboard
    TClipboardHooks h;
    h.hasBitmap = [] { return true; };
    h.getBitmap = [](TClipboardBitmap& b) { b = gBitmap; return true; };
    h.savePalette = [] { ++gPaletteSaves; };
    h.restorePalette = [] { ++gPaletteRestores; };
    SetClipboardHooks(h);
    for (u8 bpp : {u8(1), u8(24)}) {
        SCOPED_TRACE(int(bpp));
        gBitmap = TClipboardBitmap{};
        gBitmap.width = 10;
        gBitmap.height = 3;
        gBitmap.bitsPerPixel = bpp;
        u32 white = bpp == 1 ? 1u : 0xFFFFFFu, black = bpp == 1 ? 0u : 0u;
        gBitmap.pixels.assign(30, white);
        gBitmap.pixels[0] = black;       // row 0, x 0
        gBitmap.pixels[10 + 9] = black;  // row 1, x 9
        gPaletteSaves = gPaletteRestores = 0;
        ASSERT_TRUE(ClipboardBitmapToScanFile());
        EXPECT_EQ(ScanWidth, 16);
        EXPECT_EQ(ScanHeight, 3);
        EXPECT_EQ(ReadAll(RunPath("Scan0.TMP")), std::string("\x80\x00\x00\x40\x00\x00", 6));
        EXPECT_EQ(gPaletteSaves, 1);
        EXPECT_EQ(gPaletteRestores, 1);
    }
    EXPECT_EQ(CamError, 0);
    SetClipboardHooks(old);
}
