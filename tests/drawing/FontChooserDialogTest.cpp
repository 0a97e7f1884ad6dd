// The font chooser driven by script: keys, the scroll arrows, a double
// click and the right button, with a picture of the list and preview; and
// the font substitution of a document being read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingDocument.h"
#include "drawing/FontCatalogue.h"
#include "drawing/FontChooserDialog.h"
#include "DrawingFixture.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"
#include "toolpath/PropertyStore.h"

namespace quor::test {
namespace {

constexpr int kFonts = 40;

std::string FontFile(int k) { return "F" + std::string(k < 10 ? "0" : "") + std::to_string(k) + ".QZE"; }

class FontChooserTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        ApplyParamsToGlobals();
        const std::string font = ReadAll(RunPath("G1500010.QZE"));
        for (int k = 1; k <= kFonts; ++k) WriteAll(RunPath(FontFile(k)), font);
        BuildFontCatalogue(true);
    }
    i32 Left() const { return ScreenWidth - kChooserWidth + 1; }
    // The middle of list row r (0-based).
    std::string Row(int r) const {
        return std::to_string(Left() + 60) + " " + std::to_string(kChooserTop + 30 + r * kChooserRowHeight + 8);
    }
    std::string Choose(const std::string& current, const std::string& script) {
        Script("polls 5\n" + script);
        std::string result = current;
        ChooseFont(result, "");
        EXPECT_TRUE(Backend().ScriptEmpty());
        return result;
    }
};

TEST_F(FontChooserTest, KeysArrowsClicksAndTheRightButton) {
    // The catalogue lists F01..F40, then G1500010.QZE and the ring-scale font
    // TM1052.QZE: entry k is Fk.
    struct Case {
        const char* what;
        std::string current, script, expected;
    };
    const Case cases[] = {
        {"preselected, Enter", "F05.QZE", "key Enter\n", "F05.QZE"},
        {"a folder before the name", "\\FONTS\\F05.QZE", "key Enter\n", "F05.QZE"},
        {"unknown name: first entry", "NONE.QZE", "key Enter\n", "F01.QZE"},
        {"cursor keys", "F05.QZE", "key Down\nkey Down\nkey Up\nkey Enter\n", "F06.QZE"},
        {"page keys stop at the ends", "F05.QZE", "key PgDn\nkey PgDn\nkey PgDn\nkey Enter\n", "TM1052.QZE"},
        {"page up to the first", "F20.QZE", "key PgUp\nkey PgUp\nkey Enter\n", "F01.QZE"},
        {"the right button cancels", "F05.QZE", "key Down\nclick right " + Row(1) + "\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Choose(c.current, c.script), c.expected);
    }
}

// Clicks in a chooser of their own: a second press within 0.4 seconds on
// the selected row chooses it, a slower one only selects it again.
TEST_F(FontChooserTest, ADoubleClickChooses) {
    EXPECT_EQ(Choose("", "click left " + Row(2) + "\nwait 100\nclick left " + Row(2) + "\n"), "F03.QZE");
}

TEST_F(FontChooserTest, TwoSlowClicksOnlySelect) {
    EXPECT_EQ(Choose("", "click left " + Row(3) + "\nwait 600\nclick left " + Row(3) + "\nwait 600\nkey Enter\n"),
              "F04.QZE");
}

TEST_F(FontChooserTest, TheArrowsScrollAndThePictureShowsListAndPreview) {
    // One row down by the arrow, then page down held past the repeat delay:
    // the first press and one repeat reach the last page (first row 28).
    const i32 arrowX = Left() + 6 + kChooserListWidth - 11;
    const i32 listBottom = kChooserTop + 30 + kChooserRows * kChooserRowHeight - 1;
    const std::string rowDown = std::to_string(arrowX) + " " + std::to_string(listBottom - 10);
    const std::string pageDown = std::to_string(arrowX) + " " + std::to_string(listBottom - 30);
    const std::string shot = RunPath("chooser.png");
    const std::string result =
        Choose("", "click left " + rowDown + "\nwait 100\ndown left " + pageDown + "\nwait 520\nup left " + pageDown +
                       "\nwait 100\nclick left " + Row(0) + "\nwait 600\npolls 3\npng " + shot + "\npolls 3\nkey Enter\n");
    EXPECT_EQ(result, "F28.QZE") << "entry 28 is on the first row";
    Image img;
    ASSERT_TRUE(LoadPng(shot, img));
    if (const char* dir = std::getenv("QUOR_TEST_PNG_DIR")) SavePng(std::string(dir) + "/font-chooser.png", img);
    const i32 boxTop = kChooserTop + 30 + kChooserRows * kChooserRowHeight + 8;
    int dark = 0;
    for (i32 y = boxTop + 2; y < boxTop + kChooserPreviewHeight - 2; ++y)
        for (i32 x = Left() + 10; x < Left() + kChooserListWidth; ++x)
            if ((img.At(x, y) & 0xFFFFFF) == 0) ++dark;
    EXPECT_GT(dark, 50) << "the sample is drawn in the preview";
    int rowsDrawn = 0;
    for (int r = 0; r < kChooserRows; ++r) {
        const i32 y = kChooserTop + 30 + r * kChooserRowHeight;
        const u32 background = img.At(Left() + 8, y + 1);
        int ink = 0;
        for (i32 yy = y + 2; yy < y + 14; ++yy)
            for (i32 x = Left() + 10; x < Left() + 200; ++x) ink += img.At(x, yy) != background;
        rowsDrawn += ink > 5;
    }
    EXPECT_EQ(rowsDrawn, kChooserRows) << "rows 27..41 show entries";
    EXPECT_EQ(ChooserFirstRow(41, 41), 28);
    EXPECT_EQ(ChooserFirstRow(1, 3), 1);
}

class SubstitutionTest : public FontChooserTest {};

TEST_F(SubstitutionTest, AChosenFontIsRememberedAndAnAbortSkipsTheRest) {
    ResetTextStore();
    for (int n = 0; n <= LayerCount; ++n) WriteRecords(RunPath("Layer" + std::to_string(n) + ".TMP"), {});
    auto line = [](const char* text, const char* font) {
        TTextLine l;
        InitTextLine(l);
        l.font = font;
        l.text = text;
        return std::string(reinterpret_cast<const char*>(&l), sizeof l);
    };
    auto document = [&](const std::vector<std::string>& lines) {
        TTextBlockHeader h;
        InitTextBlockHeader(h);
        h.formatVersion = 10;
        h.lineCount = i16(lines.size());
        std::string doc(reinterpret_cast<const char*>(&h), sizeof h);
        for (const std::string& l : lines) doc += l;
        const Records v = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
        const i32 vectors = i32(doc.size());
        doc += Pack(v);
        const i32 end = i32(doc.size());
        std::memcpy(doc.data() + 77, &vectors, 4);
        for (int at : {81, 85, 89, 97, 101, 105}) std::memcpy(doc.data() + at, &end, 4);
        return doc;
    };
    // The first missing name is chosen in the chooser, the second comes
    // from the table without asking.
    WriteAll(RunPath("A.SLD"), document({line("one", "GONE.QZE"), line("two", "GONE.QZE"), line("ok", "F07.QZE")}));
    Script("polls 5\nkey Down\nkey Down\nkey Enter\n");
    ASSERT_TRUE(ReadDrawingDocument("A.SLD", 0));
    EXPECT_TRUE(Backend().ScriptEmpty());
    std::vector<std::string> fonts;
    for (int n = 1; n <= 3; ++n) {
        TTextLine l;
        ReadStoredTextLine(kTextStoreName, n, l);
        fonts.push_back(TextLineFontName(l));
    }
    EXPECT_EQ(fonts, (std::vector<std::string>{"F03.QZE", "F03.QZE", "F07.QZE"}));
    EXPECT_EQ(ReadRecords(RunPath("Layer" + std::to_string(0) + ".TMP")).size(), 2u);

    // Cancelled and then aborted: the lines read so far stay, the rest of
    // the document is skipped.
    ResetTextStore();
    WriteAll(RunPath("B.SLD"), document({line("kept", "F01.QZE"), line("lost", "GONE.QZE"), line("x", "F01.QZE")}));
    Script("polls 5\nclick right " + Row(0) + "\npolls 5\nanswer yes\n");
    EXPECT_FALSE(ReadDrawingDocument("B.SLD", 0));
    TTextBlockHeader h;
    ReadTextBlockHeader(h);
    EXPECT_EQ(int(h.lineCount), 1);
    EXPECT_TRUE(ReadRecords(RunPath("Layer" + std::to_string(0) + ".TMP")).empty()) << "the vectors are skipped";
}

}  // namespace
}  // namespace quor::test
