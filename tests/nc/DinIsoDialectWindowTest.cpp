// The dialect picker driven by scripts: the choice by number and by name,
// the scroll strip, wheel and keys, the choice kept over a scroll, a
// duplicated name, every way out, and the 127 names in name order against a
// golden list. With QUOR_TEST_PNG_DIR set the window is also written there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoDialectWindow.h"
#include "platform/ImageFiles.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

class DinIsoPickerTest : public HeadlessTest {
protected:
    DinIsoPickerTest() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        ReadParamRecord(kDinIsoSettingsRecord, &settings_, kDinIsoSettingsSize);
    }
    static std::string ClickOn(const TButtonRec& r, const char* button = "left") {
        const std::string at = std::string(button) + " " + std::to_string((r.left + r.right) / 2) + " " +
                               std::to_string((r.top + r.bottom) / 2) + "\n";
        return "polls 5\ndown " + at + "polls 3\nup " + at + "polls 5\n";
    }
    std::string Row(int k) const { return ClickOn(lay_.rows[k - 1]); }
    // A screen dump, read back by Run.
    std::string Dump(const std::string& name) const {
        return "polls 3\npng " + RunPath(name + ".png") + "\npolls 3\n";
    }
    // The names of the screen dumps a script takes.
    std::vector<std::string> Dumps(const std::string& script) const {
        std::vector<std::string> names;
        const std::string lead = "png " + RunPath("");
        for (std::size_t at = script.find(lead); at != std::string::npos; at = script.find(lead, at + 1))
            names.push_back(script.substr(at + lead.size(), script.find(".png\n", at) - at - lead.size()));
        return names;
    }
    TDinIsoDialect Run(const std::string& script) {
        Script("polls 10\n" + script);
        const TDinIsoDialect d = ChooseDinIsoDialect();
        EXPECT_TRUE(Backend().ScriptEmpty());
        EXPECT_EQ(d, DinIsoChosenDialect);
        for (const std::string& name : Dumps(script)) {
            const char* dir = std::getenv("QUOR_TEST_PNG_DIR");
            Image img;
            EXPECT_TRUE(LoadImageFile(RunPath(name + ".png"), img)) << name;
            if (dir) {
                EXPECT_TRUE(SavePng(std::string(dir) + "/dialect-picker-" + name + ".png", img));
            }
        }
        return d;
    }
    TDinIsoDialect NumberOf(const std::string& name) const {
        for (TDinIsoDialect d = 0; d < kDinIsoDialectCount; ++d)
            if (DinIsoDialectName(settings_, d) == name) return d;
        return -1;
    }

    TDinIsoSettings settings_{};
    TDinIsoPickerLayout lay_ = LayoutDinIsoPicker();
};

TEST_F(DinIsoPickerTest, ChoicesByNumberAndByName) {
    const std::vector<std::string> byName = DinIsoDialectList(settings_, true);
    const std::vector<std::string> byNumber = DinIsoDialectList(settings_, false);
    // Sorted by name, the first row gives the alphabetically first name.
    const TDinIsoDialect first = Run(ClickOn(lay_.byName) + Row(1) + Dump("by-name") + ClickOn(lay_.ok));
    EXPECT_EQ(first, NumberOf(byName[0]));
    EXPECT_NE(first, 0);
    EXPECT_EQ(DinIsoChosenName.View(), byName[0]);
    // By number, row 5 gives 4; Enter is OK.
    EXPECT_EQ(Run(Row(5) + "key Enter\n"), 4);
    // The strip's last arrow shows entries 109..126: rows 1 and 18.
    EXPECT_EQ(Run(ClickOn(lay_.arrows[3]) + Row(1) + Dump("at-109") + ClickOn(lay_.ok)), 109);
    EXPECT_EQ(Run(ClickOn(lay_.arrows[3]) + Row(18) + ClickOn(lay_.ok)), 126);
    // Page down twice (18 + 18), one row up by key and one by the strip: row 1 is 34.
    EXPECT_EQ(Run("key PgDn\nkey PgDn\npolls 3\nkey Up\n" + ClickOn(lay_.arrows[1]) + Row(1) + ClickOn(lay_.ok)), 34);
    // Two wheel notches towards the user scroll by 6; back to the top by the first arrow.
    EXPECT_EQ(Run("wheel -240\npolls 5\n" + Row(1) + ClickOn(lay_.ok)), 6);
    EXPECT_EQ(Run("key PgDn\n" + ClickOn(lay_.arrows[0]) + Row(2) + ClickOn(lay_.ok)), 1);
    // The choice stays over a scroll; the sort buttons clear it.
    EXPECT_EQ(Run(Row(3) + "key PgDn\nkey PgDn\n" + Dump("kept") + ClickOn(lay_.ok)), 2);
    EXPECT_EQ(Run(Row(3) + ClickOn(lay_.byName) + ClickOn(lay_.ok)), -1);
    EXPECT_EQ(Run(ClickOn(lay_.byName) + ClickOn(lay_.byNumber) + Row(8) + ClickOn(lay_.ok)), 7);
    EXPECT_EQ(byNumber[7], DinIsoDialectName(settings_, 7));
}

TEST_F(DinIsoPickerTest, WaysOutWithoutAChoice) {
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"OK at once", ClickOn(lay_.ok)},
        {"Esc button", Row(4) + ClickOn(lay_.cancel)},
        {"Esc key", Row(4) + "key Esc\n"},
        {"right button", Row(4) + ClickOn(lay_.rows[0], "right")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.script), -1);
        EXPECT_TRUE(DinIsoChosenName.View().empty());
    }
}

TEST_F(DinIsoPickerTest, ADuplicatedNameGivesTheLowerNumber) {
    settings_.DinIsoDialectNames[50] = settings_.DinIsoDialectNames[10];
    WriteParamRecord(kDinIsoSettingsRecord, &settings_, kDinIsoSettingsSize);
    EXPECT_EQ(DinIsoDialectByName(settings_, settings_.DinIsoDialectNames[50]), 10);
    // Row 15 after scrolling to 36 is entry 50.
    EXPECT_EQ(Run("key PgDn\nkey PgDn\n" + Row(15) + ClickOn(lay_.ok)), 10);
    // The length byte counts: a name cut short is none of the stored ones.
    ShortString<kDinIsoNameLength> cut = settings_.DinIsoDialectNames[10];
    cut.SetLength(cut.Length() - 1);
    EXPECT_EQ(DinIsoDialectByName(settings_, cut), -1);
    EXPECT_EQ(DinIsoDialectByName(settings_, ShortString<kDinIsoNameLength>()), -1);
}

TEST_F(DinIsoPickerTest, TheNamesInNameOrderAsTheGoldenListHoldsThem) {
    const std::string path = GoldenPath("dialects_by_name.txt");
    const std::vector<std::string> got = DinIsoDialectList(settings_, true);
    ASSERT_EQ(got.size(), 127u);
    if (std::getenv("QUOR_UPDATE_GOLDEN")) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& name : got) out << NumberOf(name) << " " << name << "\n";
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> want;
    for (std::string line; std::getline(in, line);) want.push_back(line);
    ASSERT_EQ(want.size(), got.size()) << path;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(std::to_string(NumberOf(got[i])) + " " + got[i], want[i]);
}

}  // namespace
}  // namespace quor::test
