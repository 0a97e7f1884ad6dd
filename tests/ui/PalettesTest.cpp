// The palette: fixed colours, the ramp of every preset and the colour tables
// of exported bitmaps against golden tables (tests/golden/palettes.txt,
// computed apart from this code from the same formulas), height tables,
// the view colour layouts, the contrast ramps and the palette strip.
#include <array>
#include <cstring>
#include <map>
#include <sstream>

#include "foundation/files/LayerColors.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "ui/Frames.h"
#include "ui/Palettes.h"
#include "UiFixture.h"

namespace quor::test {
namespace {

constexpr TPaletteEntry kSentinel{0x12, 0x34, 0x56, 0};

class Palettes : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        // "default", "preset 1001 245", "inverted 1010 245", "bitmap 1001",
        // then the colours as RRGGBB.
        std::istringstream in(ReadAll(GoldenPath("palettes.txt")));
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream words(line);
            std::string w, key;
            std::vector<u32> colours;
            while (words >> w) {
                if (w.size() == 6 && w.find_first_not_of("0123456789ABCDEF") == std::string::npos)
                    colours.push_back(u32(std::stoul(w, nullptr, 16)));
                else key += (key.empty() ? "" : " ") + w;
            }
            golden_[key] = colours;
        }
    }
    void Fill(i16 count) {
        PaletteEntryCount = count;
        PaletteBuffer.assign(256, kSentinel);
    }
    static std::vector<u32> Entries(int first, int last) {
        std::vector<u32> out;
        for (int k = first; k <= last; ++k) {
            const TPaletteEntry& e = PaletteBuffer[std::size_t(k)];
            out.push_back((u32(e.r) << 16) | (u32(e.g) << 8) | e.b);
        }
        return out;
    }
    static bool Untouched(int first, int last) {
        for (int k = first; k <= last; ++k)
            if (PaletteBuffer[std::size_t(k)].r != kSentinel.r || PaletteBuffer[std::size_t(k)].b != kSentinel.b)
                return false;
        return true;
    }
    void SetRecord3(i32 at, const void* value, i32 size) {
        std::vector<u8> r(static_cast<std::size_t>(ParamRecordSize(3)));
        ReadParamRecord(3, r.data(), i32(r.size()));
        std::memcpy(r.data() + at, value, std::size_t(size));
        WriteParamRecord(3, r.data(), i32(r.size()));
    }
    std::map<std::string, std::vector<u32>> golden_;
};

TEST_F(Palettes, DefaultColoursAndEveryPresetFollowTheTables) {
    Fill(245);
    BuildDefaultPalette();
    EXPECT_EQ(Entries(0, 31), golden_.at("default"));
    EXPECT_EQ(Entries(32, 245), golden_.at("preset 1006 245"));  // the grey ramp
    for (i16 n = 1001; n <= 1023; ++n)
        for (i16 count : {i16(245), i16(32), i16(31)}) {
            SCOPED_TRACE(std::to_string(n) + " at " + std::to_string(count));
            Fill(count);
            SelectPalettePreset(n);
            EXPECT_TRUE(Untouched(0, 31));
            EXPECT_TRUE(Untouched(std::max(32, count + 1), 255));
            if (count >= 32) {
                EXPECT_EQ(Entries(32, count), golden_.at("preset " + std::to_string(n) + " " + std::to_string(count)));
            }
        }
    // Numbers outside the presets give the black-to-white ramp.
    Fill(245);
    SelectPalettePreset(0);
    EXPECT_EQ(Entries(32, 245), golden_.at("preset 1005 245"));
}

// With its invert flag a curve preset runs from table entry 255 down to 0.
TEST_F(Palettes, InvertedCurvePresetRunsBackwards) {
    TCurvePresets p = ReadCurvePresets();
    p.preset[0].invert = 1;
    WriteCurvePresets(p);
    Fill(245);
    SelectPalettePreset(1010);
    EXPECT_EQ(Entries(32, 245), golden_.at("inverted 1010 245"));
}

TEST_F(Palettes, BitmapColourTablesFollowTheConfiguredPreset) {
    for (i16 n = 1001; n <= 1023; ++n) {
        SCOPED_TRACE(n);
        SetRecord3(50, &n, 2);
        std::array<u8, 1078> header{};
        header[0] = 'B';
        BitmapColourTable(header);
        EXPECT_EQ(header[0], 'B');
        std::vector<u32> quads;
        for (std::size_t i = 0; i < 256; ++i) {
            const u8* q = &header[54 + 4 * i];
            ASSERT_EQ(q[3], 0);
            quads.push_back((u32(q[2]) << 16) | (u32(q[1]) << 8) | q[0]);
        }
        EXPECT_EQ(quads, golden_.at("bitmap " + std::to_string(n)));
    }
}

// round(i x scale + offset) kept within 0..255, at both ends.
TEST_F(Palettes, HeightTablesStayWithinTheirClamps) {
    PaletteEntryCount = 245;
    PaletteOffset = 42;
    EXPECT_FLOAT_EQ(ColourScale(1000, 0), 213.0f / 1000.0f);
    EXPECT_FLOAT_EQ(ColourScale(5, 5), 213.0f);
    std::array<u8, 65536> table{};
    BuildHeightColourTable(1000, 0, table);
    EXPECT_EQ(table[0], 42);
    EXPECT_EQ(table[500], 148);  // 0.213 in single precision: just below 106.5 + 42
    EXPECT_EQ(table[1000], 255);
    EXPECT_EQ(table[65535], 255);
    BuildHeightColourTableScaled(1000, 0, table, -1.0f);
    EXPECT_EQ(table[100], 21);  // 42 - 21.3
    EXPECT_EQ(table[198], 0);   // 42 - 42.17
    EXPECT_EQ(table[65535], 0);
    PaletteEntryCount = 20;
    EXPECT_FLOAT_EQ(ColourScale(10, 0), 2.0f);
    std::array<i32, 256> grey{};
    GreyRgbTable(grey);
    EXPECT_EQ(grey[0], 0);
    EXPECT_EQ(grey[255], 0xFFFFFF);
    EXPECT_EQ(grey[16], 0x101010);
}

// Record 3 byte 52 (low three bits) sets the view's colours.
TEST_F(Palettes, ViewColourLayouts) {
    ViewBaseColor = 0x111111;
    FaceColorAlt = 0x222222;
    SchemeColor511 = 0x333333;
    const struct {
        u8 layout;
        i16 back, xorCode;
        u8 grid;
        i32 gradient;
        i16 accent;
    } cases[] = {
        {0, 261, 261, 1, 0x111111, 5}, {1, 261, 261, 0, 0x111111, 5}, {2, 261, 261, 1, 0x111111, 5},
        {3, 511, 511, 0, 0x111111, 5}, {4, 274, 261, 0, 0, 7},        {5, 261, 261, 0, 0x222222, 5},
        {6, 261, 261, 1, 0x222222, 5}, {7, 511, 511, 0, 0x333333, 5}, {8 + 4, 274, 261, 0, 0, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.layout));
        SetRecord3(52, &c.layout, 1);
        ApplyPaletteLayout();
        EXPECT_EQ(ViewBackColor, c.back);
        EXPECT_EQ(XorColor, c.xorCode);
        EXPECT_EQ(WorkAreaGridOn, c.grid);
        EXPECT_EQ(ViewGradientColor, c.gradient);
        EXPECT_EQ(AccentColor, c.accent);
    }
}

// The shading contrast: below 0 the inverse grey, one level per entry from
// white; else the gamma grey of |contrast / 10|, kept within 0.1..1 and
// within 0..255.
TEST_F(Palettes, ContrastRamps) {
    Fill(245);
    StartupSettings.ShadeContrast = -1;
    ApplyContrastRamp();
    EXPECT_EQ(Entries(32, 34), (std::vector<u32>{0xFFFFFF, 0xFEFEFE, 0xFDFDFD}));
    EXPECT_EQ(Entries(245, 245), std::vector<u32>{0x2A2A2A});
    const struct {
        i16 contrast;
        u32 at32, at40, at245;
    } cases[] = {
        {5, 0x808080, 0x909090, 0xFFFFFF},   // 127.5 -> 128 (half to even), 16 + 127.5 -> 144
        {10, 0x000000, 0x080808, 0xD5D5D5},  // the plain ramp, one level per entry
        {30, 0x000000, 0x080808, 0xD5D5D5},  // 3 is kept at 1
        {0, 0xE6E6E6, 0xFFFFFF, 0xFFFFFF},   // 0 is kept at 0.1: 229.5 -> 230, then 255
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contrast);
        StartupSettings.ShadeContrast = c.contrast;
        ApplyContrastRamp();
        EXPECT_EQ(Entries(32, 32)[0], c.at32);
        EXPECT_EQ(Entries(40, 40)[0], c.at40);
        EXPECT_EQ(Entries(245, 245)[0], c.at245);
    }
}

// The strip: the background behind it, the ramp from the top entry down,
// ticks and labels; nothing without room or with 16 entries or fewer.
TEST_F(Palettes, PaletteStripInTheMenuBar) {
    PaletteEntryCount = 245;
    PaletteBuffer.assign(246, TPaletteEntry{});
    BuildDefaultPalette();
    ClearScreen(0x102030);
    PaletteStripX = 0;
    DrawPaletteStrip();
    EXPECT_EQ(CountPixels(0x102030, 0, 0, 799, 30), 800 * 31);
    EXPECT_EQ(PaletteStripShown, 0);
    PaletteStripX = 300;
    DrawPaletteStrip();
    EXPECT_EQ(PaletteStripShown, 1);
    EXPECT_EQ(Pixel(295, 20), ColorRefToPixel(u32(TopStripColor)));
    EXPECT_EQ(Pixel(300, 0), 0xFFFFFFu);    // row 0: entry 245
    EXPECT_EQ(Pixel(315, 25), 0x000000u);   // row 25: entry 32
    EXPECT_EQ(Pixel(316, 12), ColorRefToPixel(u32(TopStripColor)));  // the line's last pixel is not drawn
    EXPECT_EQ(CountPixels(0x000000, 296, 0, 299, 0), 4);  // the tick of length 4 at the top
    const Image before = ClearScreen(0x102030);
    PaletteEntryCount = 16;
    DrawPaletteStrip();
    DrawPaletteBar(100, 100, 25, 16);
    EXPECT_TRUE(SameScreen(before));
}

}  // namespace
}  // namespace quor::test
