// Menu lists stay readable in every colour scheme: the text of every live
// entry state reaches 4.5 : 1 against its background, and the grey states
// callers use for entries out of reach still look different from live ones.
#include <gtest/gtest.h>

#include "foundation/screen/ColorScheme.h"
#include "shell/ColourSchemes.h"
#include "support/Fixture.h"
#include "ui/MenuLists.h"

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

}  // namespace
}  // namespace quor
