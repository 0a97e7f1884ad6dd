// The track display on the headless screen at 4 px per mm: the track of a
// line, a circle and a path file is as wide as the tool cuts (twice the
// width from the tool axis, times the scale, within a pixel); a tool
// without station or of width up to 0.0011 mm leaves the bare contour; a
// closed contour marked -1 or -2 is offset to one side whatever its
// direction, the same side by correction and by plain outline, also when
// it is longer than the in-memory block; the limits of the tool window.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TrackFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/MillingTrackCommands.h"
#include "jobs/MillingTrackToolWindow.h"
#include "drawing/SelectionState.h"
#include "shell/MainLoop.h"
#include "text/TextWorkspace.h"
#include "support/Headless.h"
#include "support/TextStoreFiles.h"
#include "support/ViewSetup.h"
#include "toolpath/DrillProperties.h"
#include "toolpath/PropertyStore.h"
#include "toolpath/ToolTable.h"

namespace quor::test {
namespace {

constexpr u32 kTrackBack = 0;

class MillingTracks : public HeadlessTest {
protected:
    MillingTracks() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        LoadTestPalette();
        PlaceView(kView640);
        ClearScreen(kTrackBack);
        SelectionPresent = 0;
        LayerCount = 15;
        for (u8& v : LayerVisible) v = 0;
        LayerVisible[0] = 1;
        CurrentLayer = 0;
        SetOptions(0, 0);
    }
    void SetOptions(u8 b113, u8 b114) {
        std::array<u8, kTrackOptionBytes> rec{};
        ReadParamRecord(0, rec.data(), kTrackOptionBytes);
        rec[113] = b113;
        rec[114] = b114;
        WriteParamRecord(0, rec.data(), kTrackOptionBytes);
    }
    void SetTool(f32 frs, u16 station) {
        TToolRecord t{};
        GetTool(t, 0);
        t.WSt = station;
        t.FrS = frs;
        t.FWi = 0.0f;
        t.FrK = 0.0f;
        t.SnR = 5.0f;
        t.FEt = 1.0f;
        t.Sof = 0.0f;
        PutTool(t, 0);
    }
    void Draw(const TrackRecs& layer) {
        ClearScreen(kTrackBack);
        WriteTrackFile(RunPath("Layer0.TMP"), layer);
        CamError = 0;
        DrawMillingTracks();
    }
    i32 Sx(f32 x) { return RoundPixel(x * ViewScaleX) + ViewLeft; }
    i32 Sy(f32 y) { return ViewBottom - RoundPixel(y * ViewScaleY); }
    bool PaintedAt(f32 x, f32 y) { return Pixel(Sx(x), Sy(y)) != kTrackBack; }
    // The painted pixels of a screen column between two world heights.
    int Run(f32 x, f32 y1, f32 y2) {
        int n = 0;
        for (i32 y = Sy(y2); y <= Sy(y1); ++y) n += Pixel(Sx(x), y) != kTrackBack;
        return n;
    }
};

// A path block: header records with the tool values (tip 1.0 from the
// axis, depth 1, station 1), then a cut at full depth.
TrackRecs TrackPathBlock() {
    return {MakeRecord(150, 3.0f, 1.0f, 0.0f), MakeRecord(156, 1.0f, 1.0f, 0.0f), MakeRecord(157, 0.0f, 0.0f, 1.0f),
            MakeRecord(11, 20, 50, 0.0f),       MakeRecord(12, 20, 50, 1.0f),       MakeRecord(12, 120, 50, 1.0f),
            MakeRecord(9, 0, 0)};
}

TEST_F(MillingTracks, TrackWidthIsTheCutAtTheViewScale) {
    struct Case {
        const char* name;
        TrackRecs layer;
        f32 frs;
        u16 station;
        f32 x, y1, y2;  // the column measured
        int pixels;     // -1: only the contour's line
    } cases[] = {
        {"line", TrackPolygon({{20, 50}, {120, 50}}), 1.5f, 1, 70, 40, 60, 12},
        {"circle", TrackCircle(70, 50, 20, 180), 1.5f, 1, 70, 62, 78, 12},
        {"path file", TrackPathBlock(), 1.5f, 1, 70, 40, 60, 8},  // the header's tool
        {"no station", TrackPolygon({{20, 50}, {120, 50}}), 1.5f, 0, 70, 40, 60, -1},
        {"width 0.001", TrackPolygon({{20, 50}, {120, 50}}), 0.001f, 1, 70, 40, 60, -1},
        {"width 0.0011", TrackPolygon({{20, 50}, {120, 50}}), 0.0011f, 1, 70, 40, 60, -1},
    };
    for (const Case& c : cases) {
        SetTool(c.frs, c.station);
        // Path files keep the layer colour here, so black colour records
        // cannot hide the track.
        SetOptions(8, 0);
        Draw(c.layer);
        const int run = Run(c.x, c.y1, c.y2);
        if (c.pixels < 0) {
            EXPECT_GE(run, 1) << c.name << ": the contour is drawn";
            EXPECT_LE(run, 2) << c.name;
        } else {
            EXPECT_NEAR(run, c.pixels, 1) << c.name;
        }
        EXPECT_EQ(CamError, 0) << c.name;
    }
}

TEST_F(MillingTracks, SideMarksOffsetToOneSideWhateverTheDirection) {
    SetTool(2.0f, 1);
    struct Seen {
        bool outside, inside;
    };
    // Mark, exact correction: the side seen for both directions.
    for (const bool exact : {false, true}) {
        SetOptions(0, exact ? 8 : 0);
        std::array<Seen, 2> byMark{};
        for (int m = 0; m < 2; ++m) {
            const f32 mark = m == 0 ? kTrackMarkLeft : kTrackMarkRight;
            std::array<Seen, 2> byDirection{};
            for (int d = 0; d < 2; ++d) {
                Draw(TrackRectangle(40, 30, 80, 70, d == 0, mark));
                // 3 mm beside the left edge: inside the band of an offset
                // to that side, outside a centre track.
                byDirection[std::size_t(d)] = {PaintedAt(37, 50), PaintedAt(43, 50)};
                EXPECT_EQ(CamError, 0);
            }
            SCOPED_TRACE(std::string(exact ? "exact" : "plain") + " mark " + std::to_string(int(mark)));
            EXPECT_EQ(byDirection[0].outside, byDirection[1].outside);
            EXPECT_EQ(byDirection[0].inside, byDirection[1].inside);
            EXPECT_NE(byDirection[0].outside, byDirection[0].inside) << "one side only";
            byMark[std::size_t(m)] = byDirection[0];
        }
        EXPECT_NE(byMark[0].outside, byMark[1].outside) << "the marks offset to opposite sides";
        // -1 cuts inside the contour, -2 outside.
        EXPECT_TRUE(byMark[0].inside);
        EXPECT_TRUE(byMark[1].outside);
    }
}

// A contour longer than the memory block keeps its mark: the track lies
// where the short contour's does, not on the contour itself.
TEST_F(MillingTracks, LongMarkedContourKeepsItsOffset) {
    SetTool(2.0f, 1);
    for (const bool exact : {false, true}) {
        SetOptions(0, exact ? 8 : 0);
        std::vector<std::array<bool, 2>> seen;
        for (const int points : {180, 2 * kTrackContourBlock + 600}) {
            Draw(TrackCircle(70, 50, 20, points, kTrackMarkRight));
            seen.push_back({PaintedAt(70, 73), PaintedAt(70, 69)});
        }
        EXPECT_EQ(seen[0], seen[1]) << (exact ? "exact" : "plain");
        EXPECT_TRUE(seen[1][0]) << "3 mm outside lies in the offset track";
        EXPECT_FALSE(seen[1][1]) << "1 mm inside lies outside it";
    }
}

// Hidden layers and a present selection: only what is shown is drawn, the
// selection in colour 12 alone.
TEST_F(MillingTracks, SelectionAloneAndHiddenLayersLeftOut) {
    SetTool(1.5f, 1);
    WriteTrackFile(RunPath("VekAR1.TMP"), TrackPolygon({{20, 20}, {120, 20}}));
    SelectionPresent = 1;
    Draw(TrackPolygon({{20, 50}, {120, 50}}));
    EXPECT_EQ(Run(70, 40, 60), 0) << "the layer is not drawn beside the selection";
    EXPECT_NEAR(Run(70, 10, 30), 12, 1);
    SelectionPresent = 0;
    LayerVisible[0] = 0;
    Draw(TrackPolygon({{20, 50}, {120, 50}}));
    EXPECT_EQ(Run(70, 40, 60), 0);
}

// Contours linked to machining properties show the path their machining
// takes: a drill point its hole, a pocket its passes; a drill property on
// a contour that is no point draws nothing of it, a pocket of three
// records stays a centre track.
TEST_F(MillingTracks, PropertyContoursShowTheirMachiningPaths) {
    SetTool(1.0f, 1);
    CreatePropertyStore();
    auto link = [](i32 n, TPropertyType type, const std::string& value) {
        TPropertyLines lines;
        ClearPropertyLines(lines);
        SetPropertyEntry(lines, PropertyTypeCode(type), value);
        EXPECT_TRUE(WritePropertyBlock(n, lines));
        return -f32(n + 1000);
    };
    const f32 hole = link(1, ptBohrun, DrillValue(5.0f));
    const f32 pocket = link(2, ptTasche, "");
    struct Case {
        const char* name;
        TrackRecs layer;
        f32 x, y;
        bool painted;
    } cases[] = {
        {"hole ring", {MakeRecord(11, 50, 50, hole), MakeRecord(10, 50, 50)}, 54, 50, true},
        {"hole outside", {MakeRecord(11, 50, 50, hole), MakeRecord(10, 50, 50)}, 57, 50, false},
        {"drill on a line", {MakeRecord(11, 50, 50, hole), MakeRecord(10, 60, 50), MakeRecord(10, 70, 50)}, 60, 50.75f,
         false},
        {"pocket middle", TrackRectangle(40, 30, 70, 60, true, pocket), 55, 45, true},
        {"pocket outside", TrackRectangle(40, 30, 70, 60, true, pocket), 55, 62, false},
        {"short pocket", {MakeRecord(11, 40, 20, pocket), MakeRecord(10, 80, 20), MakeRecord(10, 80, 21)}, 60, 20.9f,
         true},
    };
    for (const Case& c : cases) {
        Draw(c.layer);
        EXPECT_EQ(PaintedAt(c.x, c.y), c.painted) << c.name;
        EXPECT_EQ(CamError, 0) << c.name;
    }
}

// Layer files are outside input: mutated layers and path files (bit flips,
// cuts inside a record, huge and non-finite numbers, random kinds) are
// drawn without a crash or a hang, by plain outline and by correction, and
// the drawing leaves the file as it was.
TEST_F(MillingTracks, MutatedLayersAreDrawnAndLeftAlone) {
    const char* env = std::getenv("QUOR_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 200;
    SetTool(1.0f, 1);
    QuietMode = true;  // correction errors would ask for a box each
    std::mt19937 rng(20261214);
    TrackRecs contours = TrackRectangle(20, 20, 50, 40, true, kTrackMarkLeft);
    for (const TrackRecs& more : {TrackRectangle(60, 20, 90, 40, false, kTrackMarkRight), TrackCircle(70, 70, 12, 90),
                                  TrackPolygon({{10, 80}, {40, 90}, {30, 60}}, kTrackMarkRight)})
        contours.insert(contours.end(), more.begin(), more.end());
    const TrackRecs seeds[2] = {contours, TrackPathBlock()};
    const f32 specials[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 0.0f, 1e-30f, -1.0f, -2.0f, -1001.0f};
    for (int c = 0; c < cases; ++c) {
        const TrackRecs& seed = seeds[c % 2];
        std::string bytes(reinterpret_cast<const char*>(seed.data()), seed.size() * 13);
        const int changes = 1 + int(rng() % 8);
        for (int k = 0; k < changes && !bytes.empty(); ++k) {
            const std::size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0: bytes[at] = char(bytes[at] ^ (1 << (rng() % 8))); break;
                case 1: {
                    const std::size_t rec = at / 13 * 13;
                    const f32 v = specials[rng() % (sizeof specials / sizeof specials[0])];
                    if (rec + 13 <= bytes.size()) std::memcpy(&bytes[rec + 1 + 4 * (rng() % 3)], &v, 4);
                    break;
                }
                case 2: bytes[at / 13 * 13] = char(rng() % 256); break;
                default: bytes.resize(std::max<std::size_t>(1, at)); break;
            }
        }
        WriteAll(RunPath("Layer0.TMP"), bytes);
        SetOptions(c % 3 == 0 ? 8 : 0, u8((c % 4 == 1 ? 8 : 0) | (c % 5 == 2 ? 4 : 0) | (c % 7 == 3 ? 0x10 : 0)));
        ClearScreen(kTrackBack);
        CamError = 0;
        DrawMillingTracks();
        EXPECT_LE(CamError, 1) << "case " << c;
        EXPECT_EQ(ReadAll(RunPath("Layer0.TMP")), bytes) << "case " << c;
    }
    QuietMode = false;
}

// The text lines of a visible layer get tracks of their layer's tool; a
// tool without station leaves them without.
TEST_F(MillingTracks, TextLinesGetTheirLayersTrack) {
    auto painted = [&](bool blank, u16 station) {
        SetTool(1.0f, station);
        WriteAll(RunPath("HS01.TMP"), StoreNeedingRepair(blank));
        Draw({});
        return CountPixels(kTrackBack, ViewLeft, ViewTop, ViewRight, ViewBottom);
    };
    const int area = (ViewRight - ViewLeft + 1) * (ViewBottom - ViewTop + 1);
    const int blank = area - painted(true, 1), bare = area - painted(false, 0), tracks = area - painted(false, 1);
    EXPECT_EQ(blank, 0);
    EXPECT_GT(tracks, bare + 2000) << "strokes of 8 mm letters with a pen 2 mm wide";
    EXPECT_EQ(CamError, 0);
}

// The program's wiring: the drawing workspace and the text workspace reach
// the same track display.
TEST_F(MillingTracks, BothWorkspacesReachTheTrackDisplay) {
    EXPECT_EQ(CommandHandlerOf(1306), &DrawMillingTracks);
    EXPECT_EQ(TextWorkspaceHandlerOf(1306), &DrawMillingTracks);
    EXPECT_EQ(CommandHandlerOf(1305), &MillingTrackToolCommand);
}

TEST(MillingTrackToolLimits, FieldsRefuseAboveTheirLimits) {
    TToolRecord t{};
    t.SnR = 2.5f;
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(1, t), 2.5f);
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(2, t), 89.0f);
    EXPECT_FLOAT_EQ(TrackToolFieldLimit(3, t), 99.999f);
}

}  // namespace
}  // namespace quor::test
