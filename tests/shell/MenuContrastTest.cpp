// Menu lists stay readable in every colour scheme: the text of every live
// entry state reaches 4.5 : 1 against its background, and the grey states
// callers use for entries out of reach still look different from live ones.
#include <gtest/gtest.h>

#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/ColourSchemes.h"
#include "shell/MenuBar.h"
#include "support/Fixture.h"
#include "support/Headless.h"
#include "ui/MenuLists.h"
#include "ui/Palettes.h"

namespace quor {
namespace {

class MenuContrast : public test::RunDirTest {};

TEST_F(MenuContrast, LiveEntriesReachFourAndAHalfToOneInEverySchemeAndGreysStayApart) {
    const i16 backgrounds[] = {0x00, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0x100};
    for (int scheme = 0; scheme <= kColourSchemeCount; ++scheme) {
        SetColourScheme(scheme);
        for (i16 frameStyle : {i16(5), i16(8), i16(20)})
            for (i16 back : backgrounds) {
                for (i16 text = 0; text <= 8; ++text) {
                    if (text == 3) continue;
                    const i16 state = i16(back | text);
                    EXPECT_GE(ContrastRatio(MenuStateTextRgb(state, frameStyle), MenuStateBackRgb(state)),
                              kReadableContrast)
                        << "scheme " << scheme << " frame " << frameStyle << " state " << state;
                }
                // The grey of an entry out of reach is not the live black.
                EXPECT_GT(ContrastRatio(MenuStateTextRgb(i16(back | 3), frameStyle),
                                        MenuStateTextRgb(i16(back | 1), frameStyle)),
                          2.0)
                    << "scheme " << scheme << " background " << back;
            }
    }
    SetColourScheme(0);
}

// The menu list of the right column: the caption of every live entry (a
// command, a link to another menu set, a heading, the entry under the
// pointer) reaches 4.5 : 1 against what it is drawn on, the scheme's menu
// background or the dark band, wherever the letters lie; an entry that is
// off stays apart from a live one.
class RightColumnContrast : public test::HeadlessTest {};

TEST_F(RightColumnContrast, CaptionsReachFourAndAHalfToOneInEverySchemeAndOffEntriesStayApart) {
    PaletteEntryCount = 245;
    PaletteBuffer.assign(246, TPaletteEntry{});
    BuildDefaultPalette();
    // The band as an entry draws it (from its row y + 1); the caption's
    // letters take its rows y + 5 .. y + 15.
    DrawShadedBandDark(10, 40, 1);
    for (int scheme = 0; scheme <= kColourSchemeCount; ++scheme) {
        SetColourScheme(scheme);
        for (i16 code : {i16(0), i16(101), i16(9920)})
            for (bool pressed : {false, true}) {
                SCOPED_TRACE("scheme " + std::to_string(scheme) + " code " + std::to_string(code) +
                             (pressed ? " under the pointer" : ""));
                const i32 text = ColorCodeToRgb(MenuEntryTextColour(code, true, pressed));
                if (code == 0 || pressed) {
                    for (i32 y = 5; y <= 15; ++y)
                        EXPECT_GE(ContrastRatio(text, SwapRedBlue(i32(Pixel(20, y)))), kReadableContrast)
                            << "band row " << y;
                } else {
                    EXPECT_GE(ContrastRatio(text, MenuBackColor), kReadableContrast);
                }
                if (code != 0) {
                    EXPECT_GT(ContrastRatio(ColorCodeToRgb(MenuEntryTextColour(code, false, pressed)), text), 2.0)
                        << "an entry that is off";
                }
            }
    }
    SetColourScheme(0);
}

}  // namespace
}  // namespace quor
