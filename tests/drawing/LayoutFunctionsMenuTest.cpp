// The layout-functions menu: the layer mode shown in every entry's colour
// and in entry 1's caption, and the row of copies through its service
// (missing: the "not available" line; present: the layers recounted and
// the entry logged).
#include <gtest/gtest.h>

#include <string>

#include "drawing/DrawingFixture.h"
#include "drawing/LayoutFunctionsMenu.h"
#include "drawing/LayoutTransforms.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "shell/ShellToolServices.h"
#include "support/Fixture.h"

namespace quor {
namespace {

class LayoutFunctionsMenuTest : public test::RunDirTest {};

TEST_F(LayoutFunctionsMenuTest, TheModeShowsInEveryColourAndInTheFirstCaption) {
    CurrentLayer = 3;
    const std::array<ShortString<39>, 11> lines = LayoutFunctionsTextLines();
    const struct {
        u8 mode;
        i16 state;
        const char* caption;
        const char* keyword;
    } cases[] = {{0, 17, "Current layer #3", "AktLayerNr"}, {1, 65, "All layers", "LayerNummer"}};
    for (const auto& c : cases) {
        AllLayersMode = c.mode;
        TMenuList m;
        FillLayoutFunctionsList(m, lines.data());
        EXPECT_EQ(m.Captions[0].Str(), c.caption);
        EXPECT_EQ(m.Keywords[0].Str(), c.keyword);
        for (int k = 0; k < kLayoutFunctionEntries; ++k) EXPECT_EQ(m.States[std::size_t(k)], c.state) << k + 1;
        EXPECT_TRUE(m.Captions[kLayoutFunctionEntries].Str().empty());
        // Entry 10's text is cut to 19 characters, the others to 20.
        for (int k = 1; k < kLayoutFunctionEntries; ++k)
            EXPECT_LE(m.Captions[std::size_t(k)].Str().size(), k == 9 ? 19u : 20u) << k + 1;
    }
}

TEST_F(LayoutFunctionsMenuTest, RowOfCopiesSaysWhenItIsMissingAndRecountsWhenItRan) {
    TransformLogNumber = 26;
    TransformLogText = LayoutFunctionCaption(13);
    LayerCount = 0;
    CurrentLayer = 0;
    test::WriteRecords("Layer0.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0)});
    CountAllLayerRecords();
    ShellToolServices.layerArrayList = [](u8) { return false; };  // a program without the command
    RunLayoutFunction(13);
    std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#0026 : Row of copies: " + MessageText(6000, -39)), std::string::npos) << log;
    EXPECT_EQ(LayerRecordCounts[0], 2);

    ShellToolServices.layerArrayList = [](u8 flags) {
        EXPECT_EQ(flags, 4);  // the drawing layers with their text lines
        test::WriteRecords("Layer0.TMP", {MakeRecord(11, 0, 0), MakeRecord(10, 5, 0), MakeRecord(11, 10, 0),
                                          MakeRecord(10, 15, 0)});
        return true;
    };
    RunLayoutFunction(13);
    EXPECT_EQ(LayerRecordCounts[0], 4);
    log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#0026 : Row of copies\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace quor
