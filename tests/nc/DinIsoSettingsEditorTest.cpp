// The DIN/ISO settings screen driven by scripts: every way to cancel after
// the dialect and options were changed, the diameter row of a controller
// without a rotary axis, clamped values, the coolant letters, the numbering
// list, the options button of controllers without options, and the options
// forms as a table over the controllers. With QUOR_TEST_PNG_DIR set the
// screen and two options dialogs are also written there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "nc/DinIsoDialectWindow.h"
#include "nc/DinIsoSettingsEditor.h"
#include "nc/NcFileNames.h"
#include "platform/ImageFiles.h"
#include "Record14.h"
#include "support/Headless.h"

namespace quor::test {
namespace {

class DinIsoEditorTest : public HeadlessTest {
protected:
    DinIsoEditorTest() : HeadlessTest(1024, 768) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        ReadParamRecord(kDinIsoSettingsRecord, &s_, kDinIsoSettingsSize);
        LayoutDinIsoEditor(lay_);
    }
    void Store() { StoreRecord14(s_); }
    static TDinIsoSettings Stored() { return StoredRecord14(); }
    static std::string ClickAt(int x, int y, const char* button = "left") {
        const std::string at = std::string(button) + " " + std::to_string(x) + " " + std::to_string(y) + "\n";
        return "polls 5\ndown " + at + "polls 3\nup " + at + "polls 5\n";
    }
    static std::string ClickOn(const TButtonRec& r, const char* button = "left") {
        return ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2, button);
    }
    std::string Button(int b) const { return ClickOn(lay_.buttons[std::size_t(b)]); }
    // A click into a value row's box.
    std::string Row(int b) const {
        return ClickAt(int(DinIsoEditorValueColumn(lay_)) * 8 + 20, int(DinIsoEditorRow(lay_, b)) * 16 + 8);
    }
    static std::string Type(const std::string& text) { return "polls 5\ntext " + text + "\npolls 5\n"; }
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
        const TDinIsoDialect d = EditDinIsoSettings();
        EXPECT_TRUE(Backend().ScriptEmpty());
        EXPECT_EQ(DinIsoEditor, nullptr);
        for (const std::string& name : Dumps(script)) {
            Image img;
            EXPECT_TRUE(LoadImageFile(RunPath(name + ".png"), img)) << name;
            if (const char* dir = std::getenv("QUOR_TEST_PNG_DIR")) {
                EXPECT_TRUE(SavePng(std::string(dir) + "/dinis-settings-" + name + ".png", img));
            }
        }
        return d;
    }

    TDinIsoSettings s_{};
    TDinIsoEditorState lay_{};
};

std::string PickerRow(int k) {
    const TDinIsoPickerLayout p = LayoutDinIsoPicker();
    const TButtonRec& r = p.rows[k - 1];
    const TButtonRec& ok = p.ok;
    auto at = [](const TButtonRec& b) {
        return std::to_string((b.left + b.right) / 2) + " " + std::to_string((b.top + b.bottom) / 2) + "\n";
    };
    return "polls 5\ndown left " + at(r) + "polls 3\nup left " + at(r) + "polls 5\ndown left " + at(ok) +
           "polls 3\nup left " + at(ok) + "polls 5\n";
}

TEST_F(DinIsoEditorTest, EveryCancelLeavesRecord14AsItWas) {
    const std::vector<u8> before = Record14();
    // Dialect 4 from the picker (row 5), its options confirmed with F1 and a
    // new safety height, then each way out without OK.
    const std::string changes = Button(kEdDialect) + PickerRow(5) + Button(kEdOptions) + "polls 5\nkey F1\n" +
                                Row(14) + Type("77") + "key Esc\npolls 5\n";
    const struct {
        const char* what;
        std::string out;
    } cases[] = {
        {"right button", ClickOn(lay_.buttons[kEdOk], "right")},
        {"small cancel icon", Button(kEdCancelIcon)},
        {"bottom cancel button", Button(kEdCancel)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(changes + c.out), -1);
        EXPECT_EQ(Record14(), before);
    }
    // The same changes kept with OK.
    EXPECT_EQ(Run(changes + Dump("changed") + Button(kEdOk)), 4);
    EXPECT_EQ(+Stored().CurrentDialect, 4);
    EXPECT_FLOAT_EQ(+Stored().SafetyHeight, 77.0f);
}

TEST_F(DinIsoEditorTest, ADialectWithoutRotaryAxisShowsSkipsAndStoresNoDiameter) {
    s_.CurrentDialect = 39;
    s_.CylinderDiameter = 50;
    s_.CoolantOn = 0;
    Store();
    ASSERT_NE(s_.DialectOptions[39].NoRotary, 0);
    // Enter on the start Y row moves past the diameter to the coolant row.
    EXPECT_EQ(Run(Dump("no-rotary") + Row(9) + "key Enter\npolls 5\nkey Y\nkey Enter\npolls 5\n" + Button(kEdOk)), 39);
    const TDinIsoSettings got = Stored();
    EXPECT_EQ(+got.CylinderDiameter, 0.0f);
    EXPECT_EQ(+got.CoolantOn, 1);
    // Backwards from the park X row: the diameter is skipped again.
    s_ = got;
    s_.CoolantOn = 0;
    Store();
    EXPECT_EQ(Run(Row(12) + "key Up\npolls 5\nkey O\nkey Esc\npolls 5\n" + Button(kEdOk)), 39);
    EXPECT_EQ(+Stored().CoolantOn, 1);
}

TEST_F(DinIsoEditorTest, ValuesOutsideTheLimitsAreClamped) {
    s_.CurrentDialect = 0;
    Store();
    EXPECT_EQ(Run(Row(10) + Type("-2000") + "key Esc\npolls 5\n" + Row(14) + Type("-5") + "key Esc\npolls 5\n" +
                  Row(8) + Type("12345") + "key Esc\npolls 5\n" + Button(kEdOk)),
              0);
    const TDinIsoSettings got = Stored();
    EXPECT_FLOAT_EQ(+got.CylinderDiameter, -999.999f);
    EXPECT_EQ(+got.SafetyHeight, 0.0f);
    EXPECT_FLOAT_EQ(+got.StartPosX, 9999.999f);
}

TEST_F(DinIsoEditorTest, CoolantLettersAndTheNumberingList) {
    const struct {
        const char* letter;
        u8 coolant;
    } letters[] = {{"J", 1}, {"Y", 1}, {"O", 1}, {"N", 0}, {"y", 1}};
    for (const auto& l : letters) {
        SCOPED_TRACE(l.letter);
        s_.CoolantOn = l.coolant ? 0 : 1;
        Store();
        Run(Row(11) + "key " + std::string(l.letter) + "\nkey Esc\npolls 5\n" + Button(kEdOk));
        EXPECT_EQ(+Stored().CoolantOn, l.coolant);
    }
    // The list opens below the row: its fourth entry is "10,20,...". The
    // press on OK ends the next row's field and counts at once.
    const int column = int(DinIsoEditorValueColumn(lay_)), row = int(DinIsoEditorRow(lay_, 15));
    Run(Row(15) + ClickAt(column * 8 + 20, (row + 4) * 16 + 8) + Dump("numbering") + Button(kEdOk));
    EXPECT_EQ(+Stored().NumberingMode, 3);
    EXPECT_EQ(NumberingModeText(3), "10,20,...");
}

TEST_F(DinIsoEditorTest, NoOptionsForControllersThatHaveNone) {
    for (TDinIsoDialect d : {74, 75, 101, 102, 103}) {
        SCOPED_TRACE(d);
        TDialectOptionsForm form;
        EXPECT_FALSE(BuildDialectOptionsForm(s_, d, form));
        s_.CurrentDialect = u16(d);
        Store();
        const std::vector<u8> before = Record14();
        // No dialog opens: the next click reaches OK, which stores what was read.
        EXPECT_EQ(Run(Button(kEdOptions) + Button(kEdOk)), d);
        EXPECT_EQ(Record14(), before);
    }
}

TEST_F(DinIsoEditorTest, OptionDialogsOnTheScreen) {
    s_.CurrentDialect = 0;
    Store();
    // Dialect 0's options; then dialect 39 chosen in the picker and its options.
    EXPECT_EQ(Run(Dump("screen") + Button(kEdOptions) + Dump("options-0") + "key F1\npolls 5\n" +
                  Button(kEdDialect) + "key PgDn\npolls 3\nkey PgDn\npolls 3\n" + PickerRow(4) +
                  Button(kEdOptions) + Dump("options-39") + "key F1\npolls 5\n" + Button(kEdOk)),
              39);
}

TEST_F(DinIsoEditorTest, TheExtensionBoxShowsTheDialectsExtension) {
    // The box of a dialect without an extension is empty; equal extensions
    // draw the same pixels, different ones do not.
    auto box = [&](TDinIsoDialect d) {
        s_.CurrentDialect = u16(d);
        Store();
        Run(Dump("ext") + Button(kEdCancel));
        Image img;
        EXPECT_TRUE(LoadImageFile(RunPath("ext.png"), img));
        const TButtonRec& r = lay_.buttons[kEdExtension];
        std::vector<u32> px;
        for (int y = r.top + 2; y < r.bottom - 1; ++y)
            for (int x = r.left + 2; x < r.right - 1; ++x) px.push_back(img.At(x, y));
        return px;
    };
    const std::vector<u32> none = box(12);
    EXPECT_TRUE(NcFileExtension(12).empty());
    for (u32 p : none) EXPECT_EQ(p, none.front());
    const TDinIsoDialect sameAs9 = [] {
        for (TDinIsoDialect d = 10; d < kDinIsoDialectCount; ++d)
            if (NcFileExtension(d) == NcFileExtension(9)) return d;
        return TDinIsoDialect(-1);
    }();
    ASSERT_GE(sameAs9, 0);
    EXPECT_EQ(box(9), box(sameAs9));
    ASSERT_NE(NcFileExtension(22), NcFileExtension(9));
    EXPECT_NE(box(22), box(9));
    ASSERT_NE(NcFileExtension(0), NcFileExtension(22));
    EXPECT_NE(box(0), box(22));
    EXPECT_NE(box(0), none);
}

// ---- The options forms ---------------------------------------------------------

struct FieldWant {
    std::string label;  // the start of the label
    char kind;
    f32 shown;
};

class DinIsoOptionsForm : public RunDirTest {};

TEST_F(DinIsoOptionsForm, FieldsShownAndBytesWrittenPerDialect) {
    NewParamBlock();
    ResetParamsToDefaults();
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    s.DialectOptions[60].ToolChangeCode = 4;
    s.DialectOptions[60].RotaryAlong = 0;
    s.RotaryScale = 1.5f;
    s.ToolSensorKind = 0;
    s.WorkOffsetChoice = 9;
    s.DialectOptions[39].SignFactor2 = -1;

    const struct {
        TDinIsoDialect d;
        i16 help;
        std::vector<FieldWant> fields;
    } table[] = {
        {60, 7800, {{"Tool change", 'A', 4}, {"Rotary axis:", 'A', 0},
                    {"Rotary axis replaces", 'A', 2}}},
        {39, 7805, {{"Tool change", 'A', f32(s.DialectOptions[39].ToolChangeCode)}, {"Sign factor B", 'S', -1},
                    {"Sign factor C", 'S', s.DialectOptions[39].SignFactor3}}},
        {100, 7800, {{"Tool change", 'A', f32(s.DialectOptions[100].ToolChangeCode)}}},
        {9, 7800, {{"Tool change", 'A', 0}, {"Rotary axis:", 'A', 0}, {"Rotary axis replaces", 'A', 0},
                   {"Rotary scale", 'S', 1500}}},
        {77, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Tool sensor", 'A', 1}, {"Coolant code", 'A', 0},
                    {"Work offset G54/G59", 'A', 3}, {"Program end M30/M99", 'A', 0}}},
        {126, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Work offset G54..G59", 'A', 7}}},
        {0, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Header lines", 'A', 0}, {"Start block", 'T', 0},
                   {"Arc centre", 'A', 0}, {"Program end", 'T', 0}, {"File extension", 'T', 0}}},
        {55, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Program number", 'I', 0}, {"Coolant", 'A', 0},
                    {"Use snippet", 'B', 0}, {"Retract", 'B', 0}}},
        {86, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"ToolCompens.G43[J/N]:", 'A', 0}}},
        {88, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Coolant code", 'A', 0}}},
        {113, 7800, {{"", 'A', 0}, {"", 'A', 0}, {"", 'A', 0}, {"Header lines", 'A', 0}}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.d);
        TDialectOptionsForm form;
        ASSERT_TRUE(BuildDialectOptionsForm(s, row.d, form));
        EXPECT_EQ(form.helpNumber, row.help);
        ASSERT_EQ(form.count, int(row.fields.size()));
        for (std::size_t k = 0; k < row.fields.size(); ++k) {
            const TParamField& f = form.fields[k];
            const FieldWant& w = row.fields[k];
            EXPECT_EQ(std::string(f.Label.View()).rfind(w.label, 0), 0u) << k << ": " << std::string(f.Label.View());
            EXPECT_EQ(f.Kind, w.kind) << k;
            if (w.shown != 0) {
                EXPECT_FLOAT_EQ(f.Value, w.shown) << k;
            }
        }
        // Unchanged and confirmed: only the normalised values move.
        TDinIsoSettings back = s;
        StoreDialectOptionsForm(form, back);
        if (row.d == 60) {
            EXPECT_EQ(+back.DialectOptions[60].ToolChangeCode, 4);
            EXPECT_EQ(+back.DialectOptions[60].RotaryAlong, 2);
        }
        if (row.d == 9) {
            EXPECT_FLOAT_EQ(+back.RotaryScale, 1.5f);
        }
        if (row.d == 126) {
            EXPECT_EQ(+back.WorkOffsetChoice, 7);
        }
        if (row.d == 77) {
            EXPECT_EQ(+back.ToolSensorKind, 1);
        }
        for (TParamField& f : form.fields)
            if (f.List) DisposePopupList(f.List);
    }
}

TEST_F(DinIsoOptionsForm, EditedValuesAreStoredRoundedAndAsSigns) {
    NewParamBlock();
    ResetParamsToDefaults();
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    auto edit = [&](TDinIsoDialect d, std::vector<f32> values, std::vector<std::string> texts = {}) {
        TDialectOptionsForm form;
        EXPECT_TRUE(BuildDialectOptionsForm(s, d, form));
        for (std::size_t k = 0; k < values.size(); ++k) form.fields[k].Value = values[k];
        for (std::size_t k = 0; k < texts.size(); ++k)
            if (!texts[k].empty()) form.fields[k].Text = texts[k];
        StoreDialectOptionsForm(form, s);
        for (TParamField& f : form.fields)
            if (f.List) DisposePopupList(f.List);
    };
    edit(39, {2.6f, 0.2f, -0.001f});
    EXPECT_EQ(+s.DialectOptions[39].ToolChangeCode, 3);
    EXPECT_EQ(+s.DialectOptions[39].SignFactor2, 1.0f);
    EXPECT_EQ(+s.DialectOptions[39].SignFactor3, -1.0f);
    edit(9, {1, 1, 3, 2500});
    EXPECT_FLOAT_EQ(+s.RotaryScale, 2.5f);
    EXPECT_EQ(+s.DialectOptions[9].RotaryAlong, 3);
    edit(5, {2, 3, 1, 1.25f, -12.5f, 2.4f});
    EXPECT_FLOAT_EQ(+s.DialectOptions[5].DwellTime, 1.25f);
    EXPECT_FLOAT_EQ(+s.KuhlmannZOffset, -12.5f);
    EXPECT_EQ(+s.DialectOptions[5].RadiusCompCode, 2);
    EXPECT_EQ(+s.DialectOptions[5].ToolChangeCode, 2);
    edit(55, {1, 1, 1, 123, 2, 1, 0});
    EXPECT_EQ(+s.ProgramNumber, 123);
    EXPECT_EQ(+s.CoolantCode, 2);
    EXPECT_EQ(+s.UseSnippetFiles, 1);
    EXPECT_EQ(+s.NcMindRetract, 0);
    edit(57, {1, 1, 1, 1, 0});
    EXPECT_EQ(+s.DialectOptions[57].MitsubishiFlag1, 1);
    EXPECT_EQ(+s.DialectOptions[57].MitsubishiFlag2, 0);
    edit(0, {1, 1, 1, 2, 0, 2, 0, 0}, {"", "", "", "", "G90 G17", "", "M30", "NC"});
    EXPECT_EQ(+s.DialectOptions[0].HeaderOption, 2);
    EXPECT_EQ(s.StartBlockLine.View(), "G90 G17");
    EXPECT_EQ(+s.ArcCentreMode, 2);
    EXPECT_EQ(s.ProgramEndLine.View(), "M30");
    EXPECT_EQ(s.NcExtension.View(), "NC");
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The road of an export without a fixed dialect, as far as it is built: the
// settings screen, then the file question. Writing the program is the NC
// writer's and joins this session when it lands.
TEST_F(DinIsoEditorTest, TheExportRoadChoosesWabecoByNameAndASafetyHeight) {
    ASSERT_EQ(StoredDinIsoDialect(s_), 0);
    EXPECT_EQ(Trimmed(std::string(DinIsoDialectName(s_, 0))), "DIN / ISO");
    EXPECT_EQ(NcFileExtension(0), ".TXT");
    const std::vector<std::string> byName = DinIsoDialectList(s_, true);
    int at = -1;
    for (std::size_t i = 0; i < byName.size(); ++i)
        if (Trimmed(byName[i]) == "WABECO") at = int(i);
    ASSERT_GE(at, 0);
    const TDinIsoPickerLayout p = LayoutDinIsoPicker();
    std::string pages;
    for (int k = 0; k < at / kDinIsoPickerRows; ++k) pages += "key PgDn\npolls 3\n";
    const int top = std::min(at / kDinIsoPickerRows * kDinIsoPickerRows, kDinIsoPickerLastTop);
    const std::string choose = Dump("road-screen") + Button(kEdDialect) + ClickOn(p.byName) + pages +
                               ClickOn(p.rows[at - top]) + Dump("road-picker") + ClickOn(p.ok) + Row(14) +
                               Type("25") + "key Esc\npolls 5\n" + Dump("road-chosen");

    const std::vector<u8> before = Record14();
    EXPECT_EQ(Run(choose + Button(kEdCancel)), -1);
    EXPECT_EQ(Record14(), before);

    const TDinIsoDialect d = Run(choose + Button(kEdOk));
    EXPECT_EQ(d, 17);
    const TDinIsoSettings got = Stored();
    EXPECT_EQ(+got.CurrentDialect, 17);
    EXPECT_EQ(+got.SafetyHeight, 25.0f);
    EXPECT_EQ(Trimmed(std::string(DinIsoDialectName(got, 17))), "WABECO");
    EXPECT_EQ(NcFileExtension(d), ".ISO");
}

TEST_F(DinIsoEditorTest, WithNoDialectStoredOkAsksForOneFirst) {
    s_.CurrentDialect = 200;
    Store();
    const TDinIsoPickerLayout p = LayoutDinIsoPicker();
    // OK opens the picker; leaving it without a choice keeps the screen.
    EXPECT_EQ(Run(Dump("no-dialect") + Button(kEdOk) + ClickOn(p.cancel) + Button(kEdOk) + ClickOn(p.rows[2]) +
                  ClickOn(p.ok)),
              2);
    EXPECT_EQ(+Stored().CurrentDialect, 2);
}

}  // namespace
}  // namespace quor::test
