// The header-lines dialog driven by scripts: typing, Tab, Down and Up
// between the lines, a click on a line, OK (F1 or the button) storing
// record 56 and cancel (Esc or the button) leaving it; in both cases the
// caller gets the lines as edited. With QUOR_TEST_PNG_DIR set, the open
// window is written there as a PNG file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "nc/NcHeaderLinesDialog.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

class NcHeaderLinesDialogTest : public HeadlessTest {
protected:
    NcHeaderLinesDialogTest() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        TNcHeaderLines stored{};
        stored[0] = "Old one";
        stored[2] = "Third";
        WriteParamRecord(kNcHeaderLinesRecord, stored.data(), i32(sizeof stored));
    }
    static TNcHeaderLines Stored() {
        TNcHeaderLines l{};
        ReadParamRecord(kNcHeaderLinesRecord, l.data(), i32(sizeof l));
        return l;
    }
    static std::string Click(const TButtonRec& r) {
        const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
        return "polls 5\ndown left " + at + "\npolls 3\nup left " + at + "\npolls 5\n";
    }
    // A click on line n (1..4) of the dialog.
    static std::string ClickLine(int n) {
        const TNcHeaderLinesLayout lay = LayoutNcHeaderLines();
        const int y = 16 * (lay.firstRow + n - 1) + 8, x = 8 * lay.column + 40;
        return Click(ButtonRec(1, x, y, x, y));
    }
    // Runs the dialog on a script. A script that ends with a button click
    // leaves the button's release for the next run.
    TNcHeaderLines Run(const std::string& script, bool endsWithClick = false) {
        Script("polls 20\n" + script);
        TNcHeaderLines lines{};
        lines[1] = "given by the caller";  // the dialog starts from record 56
        EditNcHeaderLines("DIN / ISO", lines);
        if (!endsWithClick) {
            EXPECT_TRUE(Backend().ScriptEmpty());
        }
        return lines;
    }
    static std::vector<std::string> Texts(const TNcHeaderLines& l) {
        return {l[0].Str(), l[1].Str(), l[2].Str(), l[3].Str()};
    }
};

// Script lines with time between them, so that the key buffer never
// overflows.
std::string Steps(std::initializer_list<std::string> lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\npolls 5\n";
    return s;
}

// Line 1 gets " more" at its end, Tab goes to line 2, Down to line 3, Up
// back to line 2 (which gets "!"), Up twice stops at line 1.
const std::string kEdits = Steps({"key End", "text  more", "key Tab", "text Two", "key Down", "key End", "text 3",
                                  "key Up", "key End", "text !", "key Up", "key Up", "key Home", "text >"});
const std::vector<std::string> kEdited = {">Old one more", "Two!", "Third3", ""};

TEST_F(NcHeaderLinesDialogTest, OkStoresTheLines) {
    const char* png = std::getenv("QUOR_TEST_PNG_DIR");
    const std::string shot = RunPath("header-lines.png");
    EXPECT_EQ(Texts(Run(kEdits + "png " + shot + "\npolls 3\nkey F1\n")), kEdited);
    EXPECT_EQ(Texts(Stored()), kEdited);
    Image img;
    ASSERT_TRUE(LoadImageFile(shot, img));
    if (png) {
        const TNcHeaderLinesLayout lay = LayoutNcHeaderLines();
        Image window(lay.right - lay.left + 2, lay.bottom - lay.top + 2);
        for (i32 y = 0; y < window.h; ++y)
            for (i32 x = 0; x < window.w; ++x) window.Row(y)[x] = img.At(lay.left + x, lay.top + y);
        EXPECT_TRUE(SavePng(std::string(png) + "/nc-header-lines.png", window));
    }
}

TEST_F(NcHeaderLinesDialogTest, CancelKeepsTheRecordButGivesTheEditedLines) {
    EXPECT_EQ(Texts(Run(kEdits + "key Esc\n")), kEdited);
    EXPECT_EQ(Texts(Stored()), (std::vector<std::string>{"Old one", "", "Third", ""}));
}

TEST_F(NcHeaderLinesDialogTest, ClickedLineAndTheButtons) {
    const TNcHeaderLinesLayout lay = LayoutNcHeaderLines();
    EXPECT_EQ(Texts(Run(ClickLine(4) + Steps({"text Four"}) + Click(lay.ok), true)),
              (std::vector<std::string>{"Old one", "", "Third", "Four"}));
    EXPECT_EQ(Stored()[3].Str(), "Four");
    EXPECT_EQ(Texts(Run(ClickLine(2) + Steps({"text x"}) + Click(lay.cancel), true))[1], "x");
    EXPECT_EQ(Stored()[1].Str(), "");
    // Down and PgDn stop at line 4, PgUp at line 1; a line holds 50 characters.
    TNcHeaderLines stored = Stored();
    stored[3] = std::string(48, 'y');
    WriteParamRecord(kNcHeaderLinesRecord, stored.data(), i32(sizeof stored));
    const auto l = Run(Steps({"key Down", "key PgDn", "key Down", "key Down", "key End", "text zzzz", "key PgUp",
                              "key PgUp", "key PgUp", "key PgUp", "key Home", "text <", "key F1"}));
    EXPECT_EQ(l[3].Str(), std::string(48, 'y') + "zz");
    EXPECT_EQ(l[0].Str(), "<Old one");
}

}  // namespace
}  // namespace quor::test
