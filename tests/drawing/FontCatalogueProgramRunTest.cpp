// The font catalogue in a scripted run of the whole program: started
// without QUORQZE.PAR, the program builds it, sorted by file name, and gives
// a font whose name is too long for a text line a short one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/FontCatalogue.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

class FontCatalogueRun : public test::ProgramRun {};

TEST_F(FontCatalogueRun, StartUpBuildsAMissingCatalogue) {
    WriteParams(1, 1);
    const std::string font = ReadAll(RunPath("G1500010.QZE"));
    WriteAll(RunPath("AVeryLongFontName.QZE"), font);
    ASSERT_FALSE(Exists(RunPath(kFontCatalogueFile)));
    EXPECT_EQ(Run("wait 500\n"), kExitQuitMessage);
    ASSERT_TRUE(Exists(RunPath(kFontCatalogueFile)));
    EXPECT_TRUE(Exists(RunPath("AVeryLongFon.QZE")));
    const TFontCatalogue c = ReadFontCatalogue(true);
    ASSERT_GE(c.fileNames.size(), 2u);
    EXPECT_EQ(c.fileNames[0], "AVeryLongFon.QZE") << "sorted by file name";
    EXPECT_EQ(c.fileNames[1], "G1500010.QZE");
    EXPECT_EQ(c.fontNames[0], c.fontNames[1]);
    EXPECT_FALSE(c.fontNames[0].empty());
}

}  // namespace
}  // namespace quor
