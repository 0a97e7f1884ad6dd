// The colour schemes, the settings dialogs on their records, the layer
// count and the text defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/ByteFile.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/PascalFile.h"
#include "shell/ColourSchemes.h"
#include "shell/IconPanel.h"
#include "shell/MenuBar.h"
#include "shell/SettingsMenu.h"
#include "support/Headless.h"
#include "ui/Frames.h"

namespace quor {
namespace {

TEST(ColourSchemes, EveryInterfaceColourFollowsTheGoldenTable) {
    std::ifstream in(test::GoldenPath("colour_schemes.txt"));
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        int n = 0;
        ls >> n;
        std::vector<i32> want;
        std::string hex;
        while (ls >> hex) want.push_back(i32(std::stoul(hex, nullptr, 16)));
        ASSERT_EQ(want.size(), 16u) << line;
        SetColourScheme(-1);  // something else first: every colour must be set
        SetColourScheme(n);
        const std::vector<i32> got = {MenuBackColor, IconKeyColor,    SchemeColor510, InsetShadowColor,
                                      InsetLightColor, ViewBaseColor, ViewGradientColor, TopStripColor,
                                      RulerColor,    PanelColor,      LayerListColor, SchemeColor511,
                                      SunkenPanelColor, FaceColor,    FaceColorAlt,   SchemeColor509};
        EXPECT_EQ(got, want) << "scheme " << n;
        ++rows;
    }
    EXPECT_EQ(rows, 14);
}

TEST(ColourSchemes, PictureCells) {
    const struct {
        i32 x, y;
        int cell;
    } cases[] = {
        {3, 0, 0},      {138, 109, 0},  {139, 0, 1},   {412, 0, 2},  {413, 0, 3},   {549, 331, 11},
        {413, 221, 11}, {412, 221, 10}, {3, 110, 4},   {2, 50, -1},  {553, 50, -1}, {100, -1, -1},
        {100, 332, -1}, {550, 10, -1},  {552, 300, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(SchemeCellAt(+c.x, +c.y), c.cell) << +c.x << "," << +c.y;
}

// The boxes shown, answered OK.
std::vector<std::string> gBoxes;
i32 RecordBox(std::string_view, std::string_view text, u16) {
    gBoxes.emplace_back(text);
    return kIdOk;
}

class SettingsDialogs : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        TMessageBoxHooks hooks = GetMessageBoxHooks();
        hooks.show = RecordBox;
        SetMessageBoxHooks(hooks);
        gBoxes.clear();
    }
    template <typename T>
    static T Get(int record, int at) {
        T v;
        std::memcpy(&v, ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, sizeof v);
        return v;
    }
    template <typename T>
    static void Put(int record, int at, T v) {
        std::memcpy(ParamBlock + ParamRecordOffset(TParamRecord(record)) + at, &v, sizeof v);
    }
    // Keys a few polls apart: the key queue is short.
    void Keys(std::string script) {
        for (std::size_t at = 0; (at = script.find('\n', at)) != std::string::npos; at += 9)
            script.insert(at + 1, "polls 5\n");
        Script("polls 20\n" + script + "\n");
    }
    // Layer names are in the program's system form.
    static void WriteFile(const std::string& name, int bytes) {
        const std::string data(std::size_t(bytes), '\1');
        ASSERT_TRUE(bytefile::Create(name, data.data(), bytes));
    }
    static bool Exists(const std::string& name) { return bytefile::Exists(name); }
    void LayersUpTo(int last) {
        LayerCount = u8(last);
        for (int k = 0; k <= last; ++k) WriteFile(LayerTmpName(k), 0);
    }
};

TEST_F(SettingsDialogs, MillingKeepsOnlyBitsOneToThreeOfByte113) {
    Put<u8>(0, 113, 0xFF);
    Put<u8>(0, 114, 0x1C);
    Put<i32>(0, 105, 16000);
    Put<i32>(0, 109, 8000);
    Keys("key F1");
    EXPECT_FALSE(MillingSettingsDialog(0));
    EXPECT_EQ(Get<u8>(0, 113), 0x0E);
    EXPECT_EQ(Get<u8>(0, 114), 0x1C);
}

TEST_F(SettingsDialogs, MillingCancelChangesNothingAndAListChangeAsksForARedraw) {
    Put<u8>(0, 113, 0xFF);
    Keys("key Esc");
    EXPECT_FALSE(MillingSettingsDialog(0));
    EXPECT_EQ(Get<u8>(0, 113), 0xFF);
    // Bits cleared by their fields, then the dot mode one entry down.
    Put<u8>(0, 114, 0x1C);
    Put<i32>(0, 105, 16000);
    Put<i32>(0, 109, 8000);
    Keys("key N\nkey Tab\nkey N\nkey Tab\nkey Tab\nkey Tab\nkey Tab\nkey Enter\nkey Enter\nkey Down\nkey F1");
    EXPECT_TRUE(MillingSettingsDialog(0));
    EXPECT_EQ(Get<u8>(0, 113), 0x06);
    EXPECT_EQ(Get<u8>(0, 114), 0x18);
    EXPECT_EQ(Get<u8>(3, 102), 1);
    EXPECT_EQ(Get<i32>(0, 105), 16000);
}

TEST_F(SettingsDialogs, FewerLayersAreRefusedWhileADroppedLayerHoldsRecords) {
    LayersUpTo(20);
    WriteFile(LayerTmpName(18), 13);
    EXPECT_FALSE(ApplyLayerCount(17));
    for (int k = 0; k <= 20; ++k) EXPECT_TRUE(Exists(LayerTmpName(k))) << k;
    // Through the dialog: the error box, nothing stored.
    Put<i16>(3, 60, 21);
    Keys("key 1\nkey 7\nkey F1");
    EXPECT_FALSE(ProgramSettingsDialog());
    EXPECT_EQ(gBoxes.size(), 1u);
    EXPECT_NE(gBoxes.empty() ? std::string::npos : gBoxes[0].find(MessageText(626, -kMessageTextLength)),
              std::string::npos);
    EXPECT_EQ(LayerCount, 20);
    EXPECT_EQ(Get<i16>(3, 60), 21);

    WriteFile(LayerTmpName(18), 0);
    EXPECT_TRUE(ApplyLayerCount(17));
    for (int k = 0; k <= 20; ++k) EXPECT_EQ(Exists(LayerTmpName(k)), k < 17) << k;
    EXPECT_TRUE(ApplyLayerCount(25));
    for (int k = 0; k <= 24; ++k) EXPECT_TRUE(Exists(LayerTmpName(k))) << k;
}

TEST_F(SettingsDialogs, ProgramSettingsStoreTheLayerCountAndTheIconPanelMode) {
    LayersUpTo(20);
    CurrentLayer = 19;
    Put<i16>(3, 60, 21);
    Keys("key 1\nkey 7\nkey F1");
    EXPECT_TRUE(ProgramSettingsDialog());
    EXPECT_TRUE(gBoxes.empty());
    EXPECT_EQ(LayerCount, 16);
    EXPECT_EQ(CurrentLayer, 0);
    EXPECT_EQ(Get<i16>(3, 60), 17);
    EXPECT_EQ(Get<u8>(3, 63), 2);
    EXPECT_FALSE(Exists(LayerTmpName(17)));
}

TEST_F(SettingsDialogs, TextDefaultsWriteTheHeaderOnceWithItsLines) {
    TTextBlockHeader h;
    InitTextBlockHeader(h);
    h.lineCount = 3;
    {
        std::ofstream out(kTextStoreName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&h), kTextHeaderSize);
        out << std::string(3 * kTextSlotSize, '\0');
    }
    // A second write to the store fails (a full disk): a header written
    // with no lines first would stay so.
    faults::FailOperation(kTextStoreName, 2, 28, faults::Op::Write);
    Keys("key 2\nkey 0\nkey 0\nkey F1");
    TextDefaultsDialog();
    TTextBlockHeader got;
    ReadTextBlockHeader(got);
    EXPECT_EQ(+got.lineCount, 3);
    EXPECT_EQ(+got.Gr, 200.0f);
    EXPECT_EQ(+got.Kl, +h.Kl);
}

}  // namespace
}  // namespace quor
