// The relief views on the headless screen against numpy models written from
// their description (tests/relief/oracles/relief_display.py): every pixel
// of the grey views (plain, zero background, contrast), the cut level and
// the slope view, in a view zoomed in, zoomed out and with the relief's left
// edge outside it; the brightness raster of the point light; the edge
// cases of the views, the shadow and the sanity check of the working
// relief; and the redraw modes that show the relief through the drawing's
// services, with a PNG per display mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "drawing/DrawingServices.h"
#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefDisplayMenus.h"
#include "shell/BackgroundPicture.h"
#include "support/Headless.h"
#include "support/OraclePython.h"
#include "support/Recorders.h"
#include "support/ViewSetup.h"
#include "ui/Palettes.h"

namespace quor::test {
namespace {

constexpr i32 kRows = 23, kColumns = 37;
constexpr i16 kZmin = -340, kZmax = 1180;

// The test relief: a ramp, a zero area, holes, and two damaged heights
// outside the header's range.
std::vector<i16> TestHeights() {
    std::vector<i16> h(std::size_t(kRows * kColumns));
    for (i32 r = 0; r < kRows; ++r)
        for (i32 c = 0; c < kColumns; ++c) h[std::size_t(r * kColumns + c)] = i16(30 * c - 20 * r + 100);
    for (i32 r = 5; r <= 9; ++r)
        for (i32 c = 20; c <= 27; ++c) h[std::size_t(r * kColumns + c)] = 0;
    const std::pair<i32, i32> holes[] = {{3, 4}, {3, 5}, {12, 30}, {22, 0}, {0, 36}};
    for (const auto& [r, c] : holes) h[std::size_t(r * kColumns + c)] = kReliefUnset;
    h[std::size_t(15 * kColumns + 10)] = -2000;
    h[std::size_t(16 * kColumns + 11)] = 5000;
    return h;
}

ReliefSpec TestSpec() {
    return ReliefSpec{.rows = kRows, .columns = kColumns, .zmin = kZmin, .zmax = kZmax, .dx = 2, .dy = 2, .dz = 0.01f,
                      .x0 = 10, .y0 = 8, .z0 = 1.5f};
}

std::string Num(f64 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

class ReliefDisplay : public HeadlessTest {
protected:
    ReliefDisplay() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        // The views poll Esc on every row: hours of virtual time, no input.
        Backend().SetWatchdog(3600000);
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        // Ramp entries that no other entry shows: a pixel names its index.
        std::vector<u8> rgb;
        for (int n = 32; n < 256; ++n) {
            rgb.push_back(u8(n));
            rgb.push_back(u8(7));
            rgb.push_back(u8(255 - n));
        }
        SetPaletteEntries(rgb.data(), 32, 224);
        PaletteOffset = 42;
        PaletteEntryCount = 245;
        PlaceView(kView640);
        ViewBackColor = 257;
        ReliefObjectLayerVisible = 0;
        CurrentReliefFile = "RELAR0.TMR";
        // The screen pixel of each index, drawn at the screen's corner.
        for (int i = 0; i < 256; ++i) {
            const u8 px[4] = {u8(i), 0, 0, 0};
            DrawGreyImage(0, 0, TGreyImage{1, 1, px});
            colour_[std::size_t(i)] = Pixel(0, 0) & 0xFFFFFF;
            index_[colour_[std::size_t(i)]] = i;
        }
        ASSERT_EQ(index_.size(), 256u) << "every palette entry shows its own colour";
        ASSERT_EQ(index_.count(ReliefViewBackgroundPixel()), 0u) << "the view's background is no palette entry";
        ClearScreen(kBackPixel);
    }
    void WriteRelief(const ReliefSpec& s, const std::vector<i16>& h) {
        spec_ = s;
        heights_ = h;
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(s, h));
    }
    void SetMode(u8 mode, u8 slopeStep = 0) {
        u8 record[kReliefDisplayRecordBytes] = {};
        ReadParamRecord(kReliefDisplayRecord, record, kReliefDisplayRecordBytes);
        record[kReliefDisplayModeByte] = mode;
        record[kReliefSlopeContrastByte] = slopeStep;
        WriteParamRecord(kReliefDisplayRecord, record, kReliefDisplayRecordBytes);
    }
    // The transform: pixels per mm and the world point at the lower left.
    static void Transform(f32 scale, f32 ox, f32 oy) {
        ViewScaleX = ViewScaleY = scale;
        ViewOriginX = ox;
        ViewOriginY = oy;
        ViewMaxX = ox + f32(ViewRight - ViewLeft) / scale;
        ViewMaxY = oy + f32(ViewBottom - ViewTop) / scale;
    }
    // The parameters of a model: view, header, palette and the given
    // settings.
    std::string ModelParams(const std::map<std::string, f64>& extra) {
        std::string p;
        const std::map<std::string, f64> base = {
            {"left", ViewLeft}, {"top", ViewTop}, {"right", ViewRight}, {"bottom", ViewBottom},
            {"scale_x", ViewScaleX}, {"scale_y", ViewScaleY}, {"origin_x", ViewOriginX}, {"origin_y", ViewOriginY},
            {"max_x", ViewMaxX}, {"max_y", ViewMaxY}, {"rows", spec_.rows}, {"columns", spec_.columns},
            {"zmin", spec_.zmin}, {"zmax", spec_.zmax}, {"dx", spec_.dx}, {"dy", spec_.dy}, {"dz", spec_.dz},
            {"x0", spec_.x0}, {"y0", spec_.y0}, {"z0", spec_.z0}, {"offset", PaletteOffset},
            {"colours", PaletteEntryCount}};
        for (const auto& [k, v] : base) p += k + " " + Num(v) + "\n";
        for (const auto& [k, v] : extra) p += k + " " + Num(v) + "\n";
        return p;
    }
    // The model's result at once.
    std::vector<i16> Model(const std::string& view, const std::map<std::string, f64>& extra) {
        WriteAll(RunPath("model.par"), ModelParams(extra));
        WriteAll(RunPath("model.hgt"), ReliefFileBytes(spec_, heights_).substr(128));
        std::vector<std::string> argv = {OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/relief_display.py",
                                         view, RunPath("model.par"), RunPath("model.hgt"), RunPath("model.out")};
        if (view == "slopes") argv.insert(argv.begin() + 5, RunPath("model.cells"));
        const ArgvResult r = RunArgv(argv);
        EXPECT_EQ(r.code, 0) << r.err;
        const std::string out = ReadAll(RunPath("model.out"));
        std::vector<i16> v(out.size() / 2);
        if (!v.empty()) std::memcpy(v.data(), out.data(), v.size() * 2);
        return v;
    }
    // Palette index of every screen pixel of rows 0..bottom, columns
    // 0..right: -1 untouched, -2 the view's background colour.
    std::vector<i16> Screenshot() {
        if (lookup_.empty()) {
            lookup_.assign(std::size_t(1) << 24, 999);
            for (const auto& [px, i] : index_) lookup_[px] = i16(i);
        }
        std::vector<i16> v;
        v.reserve(std::size_t(ViewBottom + 1) * std::size_t(ViewRight + 1));
        const u32 back = ReliefViewBackgroundPixel();
        for (i32 y = 0; y <= ViewBottom; ++y)
            for (i32 x = 0; x <= ViewRight; ++x) {
                const u32 px = Pixel(x, y) & 0xFFFFFF;
                if (px == (kBackPixel & 0xFFFFFF)) {
                    v.push_back(-1);
                } else if (px == back) {
                    v.push_back(-2);
                } else {
                    v.push_back(lookup_[px]);
                }
            }
        return v;
    }
    // The screen as drawn now, to be compared with the model of the view
    // when CompareWithModels runs every queued model in one oracle call.
    void ExpectModel(const std::string& view, const std::map<std::string, f64>& extra, const std::string& what) {
        const std::string n = std::to_string(queued_.size());
        const std::string heights = RunPath("model-" + n + ".hgt"), params = RunPath("model-" + n + ".par");
        WriteAll(params, ModelParams(extra));
        WriteAll(heights, ReliefFileBytes(spec_, heights_).substr(128));
        jobs_ += view + " " + params + " " + heights + " " + RunPath("model-" + n + ".out") + "\n";
        queued_.push_back(Queued{what, Screenshot(), RunPath("model-" + n + ".out")});
    }
    void CompareWithModels() {
        WriteAll(RunPath("models.txt"), jobs_);
        const ArgvResult r = RunArgv({OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/relief/oracles/relief_display.py",
                                      "batch", RunPath("models.txt")});
        ASSERT_EQ(r.code, 0) << r.err;
        for (const Queued& q : queued_) {
            const std::string out = ReadAll(q.out);
            std::vector<i16> want(out.size() / 2);
            if (!want.empty()) std::memcpy(want.data(), out.data(), want.size() * 2);
            ExpectSame(q.got, want, q.what);
        }
        queued_.clear();
        jobs_.clear();
    }
    // Every pixel equal; the first few differences reported.
    void ExpectSame(const std::vector<i16>& got, const std::vector<i16>& want, const std::string& what) {
        ASSERT_EQ(got.size(), want.size()) << what;
        int bad = 0, drawn = 0;
        std::string first;
        for (std::size_t k = 0; k < got.size(); ++k) {
            drawn += want[k] != -1;
            if (got[k] == want[k]) continue;
            if (++bad <= 5)
                first += " (" + std::to_string(k % std::size_t(ViewRight + 1)) + "," +
                         std::to_string(k / std::size_t(ViewRight + 1)) + ") got " + std::to_string(got[k]) +
                         " want " + std::to_string(want[k]);
        }
        EXPECT_EQ(bad, 0) << what << ":" << first;
        EXPECT_GT(drawn, 0) << what << ": the model draws something";
    }
    void Png(const std::string& name) { Backend().DumpPng(RunPath(name)); }
    u32 IndexPixel(int i) { return colour_[std::size_t(i)]; }

    ReliefSpec spec_;
    std::vector<i16> heights_;
    std::unordered_map<u32, int> index_;
    std::array<u32, 256> colour_{};
    std::vector<i16> lookup_;  // palette index by screen pixel
    struct Queued {
        std::string what;
        std::vector<i16> got;
        std::string out;
    };
    std::vector<Queued> queued_;
    std::string jobs_;
};

struct ViewCase {
    const char* name;
    f32 scale, ox, oy;
};
// Zoomed in (8 pixels a cell), zoomed out (several cells a pixel), and the
// relief's left part outside the view.
constexpr ViewCase kViews[] = {{"in", 4.0f, 0, 0}, {"out", 0.4f, -100, -150}, {"left", 6.0f, 30, 2}};

TEST_F(ReliefDisplay, GreyViewsEqualTheModelPixelForPixel) {
    WriteRelief(TestSpec(), TestHeights());
    for (const ViewCase& v : kViews) {
        Transform(v.scale, v.ox, v.oy);
        struct ModeCase {
            u8 mode;
            i32 zero;
        } modes[] = {{0, -1}, {1, -1}, {10, 25}, {11, 10}};
        for (const ModeCase& m : modes) {
            SetMode(m.mode);
            ClearScreen(kBackPixel);
            DrawRelief();
            Png(std::string("relief-grey-") + v.name + "-mode" + std::to_string(m.mode) + ".png");
            ExpectModel("grey", {{"zero", m.zero}}, std::string(v.name) + " mode " + std::to_string(m.mode));
        }
        // The contrast view of a relief file behind the drawing.
        BackgroundPaletteLevel = -25;
        ClearScreen(kBackPixel);
        DrawGreyReliefFileContrast("RELAR0.TMR");
        ExpectModel("grey", {{"contrast", 2.5}}, std::string(v.name) + " contrast");
        BackgroundPaletteLevel = 5;
        // Cut levels: inside the range, at and below zmin, above zmax (only
        // the cells at zmax keep the colour above).
        const std::pair<f32, u8> levels[] = {{2.5f, 0}, {2.5f, 1}, {0.0f, 1}, {-3.4f, 0}, {-20.0f, 0}, {30.0f, 0}};
        for (const auto& [z, sign] : levels) {
            ZSignMode = sign;
            ClearScreen(kBackPixel);
            DrawReliefCutLevel(z);
            ExpectModel("cut", {{"level", z}, {"z_sign", sign}},
                        std::string(v.name) + " cut " + std::to_string(z) + " sign " + std::to_string(sign));
        }
        ZSignMode = 0;
    }
    CompareWithModels();
    // The relief's left edge outside the view: the run starts at the view's
    // left edge.
    Transform(6.0f, 30, 2);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, width = 0;
    ReliefScreenWindow(h, range, visible, screenX, width);
    EXPECT_EQ(screenX, ViewLeft);
    EXPECT_EQ(range.FirstColumn, 10);
}

TEST_F(ReliefDisplay, TheRunIsCappedAt3198Pixels) {
    ViewLeft = 0;
    ViewRight = 9000;
    Transform(50.0f, 0, 0);
    TReliefHeader h{};
    InitReliefHeader(h, 10, 100, 0, 10, 1.0f, 1.0f, 0.01f, 1.0f, 1.0f, 0.0f, "T");
    TReliefVisibleRange range;
    i32 visible = 0, screenX = 0, width = 0;
    ReliefScreenWindow(h, range, visible, screenX, width);
    EXPECT_EQ(screenX, 25);
    EXPECT_EQ(width, kReliefPixelRunMax);
    TColumnMap map{};
    BuildColumnMap(width, h.columns, screenX, map, h.x0, h.dx);
    EXPECT_EQ(map[std::size_t(width - 1)], 63);
    EXPECT_EQ(map[kColumnMapEntries - 1], 63);
}

TEST_F(ReliefDisplay, SlopeViewEqualsTheModelForEveryContrast) {
    WriteRelief(TestSpec(), TestHeights());
    for (const ViewCase& v : kViews) {
        Transform(v.scale, v.ox, v.oy);
        for (u8 step = 1; step <= 5; ++step) {
            SetMode(kReliefModeSlope, step);
            ClearScreen(kBackPixel);
            DrawRelief();
            if (step == 3) Png(std::string("relief-slope-") + v.name + ".png");
            ExpectModel("slope", {{"slope_step", step}}, std::string(v.name) + " step " + std::to_string(step));
        }
    }
    CompareWithModels();
    // A flat relief is uniformly the top of the scale; one whose range is
    // empty is not drawn.
    Transform(4.0f, 0, 0);
    SetMode(kReliefModeSlope, 2);
    WriteRelief(ReliefSpec{.rows = 6, .columns = 8, .zmin = 0, .zmax = 10, .dx = 2, .dy = 2, .x0 = 10, .y0 = 10},
                std::vector<i16>(48, 7));
    ClearScreen(kBackPixel);
    DrawSlopeShadedRelief();
    // Run x 76..139, rows 366..414; the last column compares with the row
    // buffer's fill right of the visible run and shows as steep.
    const u32 flat = IndexPixel(PaletteEntryCount);
    EXPECT_EQ(CountPixels(flat, 80, 370, 130, 410), 51 * 41);
    EXPECT_EQ(Pixel(138, 390), IndexPixel(PaletteOffset));
    WriteRelief(ReliefSpec{.rows = 6, .columns = 8, .zmin = 7, .zmax = 7, .dx = 2, .dy = 2, .x0 = 10, .y0 = 10},
                std::vector<i16>(48, 7));
    ClearScreen(kBackPixel);
    DrawSlopeShadedRelief();
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);
}

TEST_F(ReliefDisplay, PointLightBrightnessEqualsTheAngleToTheLight) {
    std::vector<i16> h = TestHeights();
    for (i16& v : h)
        if (v < kReliefUnsetBelow || v == 5000 || v == -2000) v = 100;  // the shading reads every height
    WriteRelief(TestSpec(), h);
    const TVectorRecord light = ReliefLight();
    for (const bool zero : {false, true}) {
        TReliefRaster raster;
        ReadReliefRecord("RELAR0.TMR", raster);
        ASSERT_EQ(raster.Rows(), kRows);
        ASSERT_TRUE(zero ? ShadeReliefPointLightZeroBackground(raster, light) : ShadeReliefPointLight(raster, light));
        const std::vector<i16> want = Model("lit", {{"lx", f64(light.x)}, {"ly", f64(light.y)}, {"lz", f64(light.value)},
                                                    {"zero_bg", zero ? 1 : 0}});
        ASSERT_EQ(want.size(), std::size_t(kRows * kColumns));
        i32 worst = 0, top = 0;
        for (i32 r = 0; r < kRows; ++r)
            for (i32 c = 0; c < kColumns; ++c) {
                const i32 got = raster.Row(r)[c], w = want[std::size_t(r * kColumns + c)];
                worst = std::max(worst, std::abs(got - w));
                top = std::max(top, got);
            }
        EXPECT_LE(worst, 1) << "zero background " << zero;
        EXPECT_EQ(raster.header.zmin, zero ? -1 : 0);
        EXPECT_EQ(raster.header.zmax, top);
        EXPECT_GT(top, 10000);
    }
    // Mode 30: the zero area in palette index 25, the rest lit.
    SetMode(kReliefModeLitZero25);
    ClearScreen(kBackPixel);
    DrawRelief();
    Png("relief-lit-mode30.png");
    i16 sx = 0, sy = 0;
    WorldToScreen(10 + 2 * 23, 8 + 2 * (kRows - 1 - 7), sx, sy);
    EXPECT_EQ(Pixel(sx, sy), IndexPixel(25));
    WorldToScreen(10 + 2 * 5, 8 + 2 * 5, sx, sy);
    EXPECT_NE(Pixel(sx, sy), IndexPixel(25));
    EXPECT_NE(Pixel(sx, sy), kBackPixel);
}

TEST_F(ReliefDisplay, PointLightLimitsAndEsc) {
    WriteAll(RunPath("MENUREC.TXT"), "");
    {
        // 32768 x 16384 points are 2^30 bytes: told, logged, back to grey.
        BoxRecorder boxes;
        SetMode(kReliefModeLit);
        TReliefRaster big;
        InitReliefHeader(big.header, 32768, 16384, 0, 100, 1, 1, 0.01f, 0, 0, 0, "BIG");
        EXPECT_FALSE(ShadeReliefPointLight(big, ReliefLight()));
        EXPECT_EQ(ReliefDisplayMode(), kReliefModeGrey);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "Relief raster too large for the memory!\r\nThe relief is shown in grey instead.");
        EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("#1105 : Relief raster too large for the memory! The relief"),
                  std::string::npos)
            << ReadAll(RunPath("MENUREC.TXT"));
    }
    // Under 2 x 2 is left as it is.
    WriteRelief(ReliefSpec{.rows = 1, .columns = 5, .zmax = 4}, {0, 1, 2, 3, 4});
    TReliefRaster one;
    ReadReliefRecord("RELAR0.TMR", one);
    EXPECT_FALSE(ShadeReliefPointLight(one, ReliefLight()));
    EXPECT_EQ(one.Row(0)[4], 4);
    // Esc after the first row: the row after it repeats it, the rest are 0.
    WriteRelief(TestSpec(), std::vector<i16>(std::size_t(kRows * kColumns), 50));
    TReliefRaster raster;
    ReadReliefRecord("RELAR0.TMR", raster);
    BoxRecorder yes(kIdYes);
    PushKey(27);
    CamError = 0;
    EXPECT_TRUE(ShadeReliefPointLight(raster, ReliefLight()));
    EXPECT_EQ(CamError, 1);
    CamError = 0;
    EXPECT_GT(raster.Row(0)[3], 0);
    EXPECT_EQ(raster.Row(1)[3], raster.Row(0)[3]);
    for (i32 r = 2; r < kRows; ++r)
        for (i32 c = 0; c < kColumns; ++c) ASSERT_EQ(raster.Row(r)[c], 0) << r << "," << c;
}

TEST_F(ReliefDisplay, EdgeCasesOfTheViews) {
    WriteRelief(TestSpec(), TestHeights());
    i16 sx = 0, sy = 0;
    WorldToScreen(10 + 2 * 15, 8 + 2 * 10, sx, sy);  // a point inside the relief
    // Mode 5 (and any mode outside the table, as a damaged record holds)
    // draws the grey picture of mode 1, the overlays over it.
    const TVectorRecord line[2] = {MakeRecord(11, 0, 30), MakeRecord(10, 100, 30)};
    static_assert(sizeof line == 26);
    WriteAll(RunPath(kParkedContoursFile), std::string(reinterpret_cast<const char*>(line), sizeof line));
    i16 lx = 0, ly = 0;
    WorldToScreen(50, 30, lx, ly);
    SetMode(kReliefModeGrey);
    ClearScreen(kBackPixel);
    DrawRelief();
    const u32 grey = Pixel(sx, sy);
    EXPECT_NE(grey, kBackPixel);
    for (const u8 mode : {u8(5), u8(99)}) {
        SetMode(mode);
        ClearScreen(kBackPixel);
        DrawRelief();
        EXPECT_EQ(Pixel(sx, sy), grey) << int(mode);
        EXPECT_EQ(Pixel(lx, ly), TestPaletteColour(11)) << int(mode);
    }
    // Parked contours hidden: the relief alone.
    ReliefShowParkedContours = 0;
    ClearScreen(kBackPixel);
    DrawRelief();
    EXPECT_EQ(Pixel(sx, sy), grey);
    EXPECT_NE(Pixel(lx, ly), TestPaletteColour(11));
    ReliefShowParkedContours = 1;
    // The shadow: four pixels along the right and the bottom edge.
    ClearScreen(kBackPixel);
    DrawReliefShadow();
    i16 minX = 0, minY = 0, maxX = 0, maxY = 0;
    WorldToScreen(10, 8, minX, minY);
    WorldToScreen(10 + 2 * (kColumns - 1), 8 + 2 * (kRows - 1), maxX, maxY);
    const u32 shadow = 0x505096;
    const int right = (maxX + 3 - (maxX - 1) + 1) * (minY + 4 - (maxY + 3) + 1);
    const int bottom = (maxX - (minX + 3) + 1) * (minY + 4 - (minY - 1) + 1);
    const int overlap = (maxX - (maxX - 1) + 1) * (minY + 4 - (minY - 1) + 1);
    EXPECT_EQ(CountPixels(shadow, 0, 0, 639, 479), right + bottom - overlap);
    EXPECT_EQ(Pixel(maxX + 1, (maxY + minY) / 2), shadow);
    EXPECT_EQ(Pixel((minX + maxX) / 2, minY + 2), shadow);
    // A raster in a screen rectangle: one grid point a pixel, holes in the
    // background colour, damaged heights at the table's ends.
    TReliefRaster raster;
    ReadReliefRecord("RELAR0.TMR", raster);
    ClearScreen(kBackPixel);
    DrawReliefRasterInRect(raster, TButtonRec{1, 100, 50, 200, 90});
    std::array<u8, 65536> table{};
    BuildHeightColourTable(kZmax, kZmin, table);
    EXPECT_EQ(Pixel(100 + 4, 51 + 3), ReliefViewBackgroundPixel());
    EXPECT_EQ(Pixel(100 + 10, 51 + 15), IndexPixel(table[0]));
    EXPECT_EQ(Pixel(100 + 11, 51 + 16), IndexPixel(255));
    EXPECT_EQ(Pixel(100 + 2, 51 + 1), IndexPixel(table[std::size_t(30 * 2 - 20 + 100 - kZmin)]));
    EXPECT_EQ(CountPixels(kBackPixel, 100, 80, 200, 80), 101) << "the rows end with the raster";
    EXPECT_EQ(CountPixels(kBackPixel, 136, 51, 200, 51), 65) << "columns - 1 pixels a row";
    // Grid-point boxes and the palette rule.
    EXPECT_EQ(HeightToPaletteIndex(100, 0, 1.0), 132);
    EXPECT_EQ(HeightToPaletteIndex(-5, 0, 1.0), 32);
    EXPECT_EQ(HeightToPaletteIndex(1000, 0, 1.0), 245);
    TReliefHeader h{};
    ASSERT_TRUE(ReadWorkReliefHeader(h));
    ClearScreen(kBackPixel);
    FillGridPointBox(h, 0, kRows - 1, 5, 1, 1, 1, 1);
    i32 gx = 0, gy = 0;
    WorldToScreen32(10, 8, gx, gy);
    EXPECT_EQ(Pixel(gx + 1, gy), TestPaletteColour(5));
    ClearScreen(kBackPixel);
    XorGridPointBox(h, 0, 0, 500, 2, 2, 2);  // leaves the view: nothing
    EXPECT_EQ(CountPixels(kBackPixel, 0, 0, 639, 479), 640 * 480);
}

TEST_F(ReliefDisplay, ReliefAreaToGridCountsRowsFromTheTop) {
    WriteRelief(TestSpec(), TestHeights());
    struct Case {
        f32 x1, y1, x2, y2;
        i32 cells[4];
    } cases[] = {
        {10, 8, 82, 52, {0, 1, 36, 22}},      // the whole relief: no 1 subtracted, y0 gives rows, clamped
        {14, 12, 20, 20, {2, 17, 5, 21}},
        {-100, -100, 1000, 1000, {0, 0, 36, 22}},
        {20, 30, 20, 30, {5, 12, 5, 12}},
    };
    for (const Case& c : cases) {
        TExtent2D e{};
        e.min.x = c.x1;
        e.min.y = c.y1;
        e.max.x = c.x2;
        e.max.y = c.y2;
        i32 cells[4] = {-9, -9, -9, -9};
        WorkReliefAreaToGrid(e, cells);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(cells[k], c.cells[k]) << c.x1 << " " << c.y1 << " cell " << k;
    }
    i32 cells[4] = {-9, -9, -9, -9};
    ReliefAreaToGrid("missing.TMR", TExtent2D{}, cells);
    EXPECT_EQ(cells[0] + cells[1] + cells[2] + cells[3], 0);
}

TEST_F(ReliefDisplay, SanityCheckMovesABadReliefToItsBackup) {
    struct Case {
        const char* what;
        ReliefSpec spec;
        bool passes;
    } cases[] = {
        {"plain", ReliefSpec{.rows = 3, .columns = 4, .zmax = 9, .dz = 0.01f}, true},
        {"z0 2000", ReliefSpec{.rows = 3, .columns = 4, .zmax = 9, .dz = 0.01f, .z0 = 2000}, false},
        {"wider than 10 m", ReliefSpec{.rows = 3, .columns = 4, .zmax = 9, .dx = 4000, .dz = 0.01f}, false},
        {"dz 0, repaired", ReliefSpec{.rows = 3, .columns = 4, .zmax = 9, .dz = 0}, true},
        {"height range above 1 m", ReliefSpec{.rows = 3, .columns = 4, .zmax = 30000, .dz = 0.1f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxRecorder boxes;
        WriteAll(RunPath("MENUREC.TXT"), "");
        std::remove(RunPath("RELAR0.BAK").c_str());
        const std::string bytes = ReliefFileBytes(c.spec, std::vector<i16>(12, 3));
        WriteAll(RunPath("RELAR0.TMR"), bytes);
        EXPECT_EQ(CheckWorkReliefSanity(), c.passes);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        if (c.passes) {
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), bytes);
            EXPECT_EQ(log.find("#9944"), std::string::npos);
        } else {
            EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), "");
            EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), bytes) << "the user's relief is kept as the backup";
            EXPECT_NE(log.find("#9944 : Fehler Reliefdatei!"), std::string::npos) << log;
        }
    }
}

// The drawing's redraw shows the relief through its services: mode 7 in
// each display mode, and mode 5 with the relief behind the drawing.
TEST_F(ReliefDisplay, RedrawModesShowTheReliefInEachDisplayMode) {
    WriteRelief(TestSpec(), TestHeights());
    i16 sx = 0, sy = 0;
    WorldToScreen(10 + 2 * 5, 8 + 2 * 5, sx, sy);
    std::map<u32, int> seen;
    for (const u8 mode : {u8(1), u8(2), u8(3), u8(10), u8(30)}) {
        SetMode(mode);
        ClearScreen(kBackPixel);
        RedrawWithMode(std::string(), kModeReliefSet, 0x80);
        Png("relief-redraw-mode" + std::to_string(mode) + ".png");
        EXPECT_NE(Pixel(sx, sy), kBackPixel) << int(mode);
        ++seen[Pixel(sx, sy)];
    }
    EXPECT_GE(seen.size(), 3u) << "the display modes draw different pictures";
    // The relief behind the drawing (mode 5).
    SetMode(kReliefModeGrey);
    BackgroundFlags = u8(BackgroundFlags | kShowRelief);
    ClearScreen(kBackPixel);
    RedrawWithMode(std::string(), kModeDrawing, 0x80);
    EXPECT_NE(Pixel(sx, sy), kBackPixel);
    Png("relief-redraw-behind-drawing.png");
    // The lit background when the display mode is 3.
    EXPECT_FALSE(UseShadedBackground());
    SetMode(kReliefModeLit);
    EXPECT_TRUE(UseShadedBackground());
    BackgroundFlags = u8(BackgroundFlags & ~kShowRelief);
    EXPECT_FALSE(UseShadedBackground());
}

// The display modes as the relief workspace's mode menu (command 1116)
// chooses them with scripted clicks: each choice stores record 58 and
// redraws the view in mode 7, where the relief drawn equals the model of
// its mode (the lit ones within one brightness step of the model's light);
// a PNG per mode.
std::function<void()> OnReliefDrawn;

TEST_F(ReliefDisplay, ModesChosenInTheModeMenuEqualTheModels) {
    std::vector<i16> h = TestHeights();
    for (i16& v : h)
        if (v < kReliefUnsetBelow || v == 5000 || v == -2000) v = 100;  // the shading reads every height
    WriteRelief(TestSpec(), h);
    const TVectorRecord light = ReliefLight();
    // Side menu entries: grey, slope with contrast 3, lit, grey with white
    // zero, lit with white zero.
    const struct {
        int entry;
        u8 mode;
    } choices[] = {{4, 1}, {9, 2}, {1, 3}, {5, 10}, {2, 30}};
    // The lit views: within one colour step of the model, which reads the
    // light within one brightness unit.
    const auto expectLit = [&](u8 mode) {
        const std::vector<i16> got = Screenshot();
        const std::vector<i16> want =
            Model("lit_view", {{"lx", f64(light.x)}, {"ly", f64(light.y)}, {"lz", f64(light.value)},
                               {"zero_bg", mode == kReliefModeLitZero25 ? 1 : 0}, {"zero_index", 25}});
        ASSERT_EQ(got.size(), want.size());
        int bad = 0, drawn = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
            drawn += want[k] >= 0;
            if (got[k] != want[k] && !(got[k] >= 0 && want[k] >= 0 && std::abs(got[k] - want[k]) <= 1)) ++bad;
        }
        EXPECT_EQ(bad, 0) << "mode " << int(mode);
        EXPECT_GT(drawn, 1000) << "mode " << int(mode);
    };
    std::vector<u8> drawnModes;
    OnReliefDrawn = [&] {
        const u8 mode = ReliefDisplayMode();
        ClearScreen(kBackPixel);
        DrawRelief();
        Png("relief-menu-mode" + std::to_string(mode) + ".png");
        drawnModes.push_back(mode);
        const std::string what = "mode " + std::to_string(mode);
        if (mode == kReliefModeGrey) ExpectModel("grey", {}, what);
        if (mode == kReliefModeGreyZero25) ExpectModel("grey", {{"zero", 25}}, what);
        if (mode == kReliefModeSlope) ExpectModel("slope", {{"slope_step", 3}}, what);
        if (mode == kReliefModeLit || mode == kReliefModeLitZero25) expectLit(mode);
    };
    DrawingServices.drawRelief = [] { OnReliefDrawn(); };
    // The menu closes after its pick; each one opens where the click
    // before it left the mouse.
    Script("move 320 200\n");
    Drain(Backend());
    i16 x = 320, y = 200;
    for (const auto& c : choices) {
        TMenuList menu;
        BuildReliefDisplayModeMenu(menu, x, y);
        const TButtonRec e = LayoutMenuList(menu, 32, 176, 2).entries[std::size_t(c.entry - 1)];
        x = i16(e.left + 12);
        y = i16((e.top + e.bottom) / 2);
        const std::string at = std::to_string(x) + " " + std::to_string(y);
        // The redraw polls Esc as it draws.
        Script("wait 50\nmove " + at + "\nwait 30\nclick left " + at + "\nwait 3000\n");
        CurrentCommand = 1116;
        ReliefDisplayModeMenu();
    }
    OnReliefDrawn = nullptr;
    ASSERT_EQ(drawnModes, (std::vector<u8>{1, 2, 3, 10, 30}));
    CompareWithModels();
}

}  // namespace
}  // namespace quor::test
