// Relief clearing drivers: every strategy letter through both stage drivers
// on an analytic relief (flat passes cover the area, shapely; the stage lies
// on the surface, numpy), the letters the drivers refuse, the boundary pass
// rules, the helix lines and the hatch of the rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ReliefPaths.h"
#include "clearing/ReliefClearing.h"
#include "foundation/base/CamState.h"

namespace quor::test {
namespace {

const TReliefSurface kStageSurface = {"paraboloid", 5.5, 0.16, 0.12, -0.004};

class ReliefClearingTest : public ReliefPathTest {
protected:
    void SetUp() override {
        ReliefPathTest::SetUp();
        header_ = PutFloatRelief("STAGE.QRL", kStageSurface);
        // The selected contours of the letters that clear inside them: an
        // outer contour with an island, and a slanted area beside it.
        ClearRecords sel;
        AddClearPolyline(sel, {{3, 3}, {24, 3}, {24, 27}, {3, 27}, {3, 3}});
        AddClearPolyline(sel, {{10, 12}, {16, 12}, {16, 18}, {10, 18}, {10, 12}});
        AddClearPolyline(sel, {{28, 5}, {37.48, 7}, {36.5, 25}, {29, 23}, {28, 5}});
        Put("SEL.TMP", sel);
        CamError = 0;
    }
    void TearDown() override {
        CamError = 0;
        ReliefPathTest::TearDown();
    }
    static TReliefStageParams Params(char letter, char dir = 'A') {
        TReliefStageParams p;
        p.letter = letter;
        p.direction = dir;
        p.tipWidth = 0.5f;
        p.radius = 1.0f;
        p.stepPercent = 60;  // s = 0.9
        p.levelCount = 1;
        p.rampAngle = 90;
        p.rounding = 2;
        p.spiralAngleStep = 0.05f;
        p.tolerance = 0.01f;
        return p;
    }
    TReliefHeader header_{};
};

TEST_F(ReliefClearingTest, EveryLetterCoversTheAreaAndLiesOnTheRelief) {
    const std::string letters = "HIhVWvRKLktCTrsBYb";
    // The letters that clear inside the selected contours; y (finishing
    // only) runs along the contours themselves.
    const std::string inside = "AaZzDEFGQUqu";
    // Every stage and its flat passes are kept under a name of their own
    // and read by the oracle in one run at the end.
    std::string commands;
    std::vector<std::pair<std::string, bool>> asked;  // case, coverage asked
    int n = 0;
    const f64 top = f64(header_.zmaxMm);
    for (const bool finishing : {false, true}) {
        for (const char letter : letters + inside + (finishing ? "y" : "")) {
            for (const char dir : {'A', 'B'}) {
                // Hatches and the contours themselves have no direction.
                if (dir == 'B' && std::string("AaZzEFy").find(letter) != std::string::npos) continue;
                const std::string name = std::string(finishing ? "finish " : "clear ") + letter + dir;
                SCOPED_TRACE(name);
                ReliefIoState = 0;
                std::remove(RunPath("STAGE.TMP").c_str());
                const TReliefStageParams p = Params(letter, dir);
                if (finishing)
                    FinishReliefStage("STAGE.QRL", "STAGE.TMP", "SEL.TMP", p);
                else
                    ClearReliefStage("STAGE.QRL", "STAGE.TMP", "SEL.TMP", p);
                ASSERT_EQ(ReliefIoState, 0);
                ASSERT_LE(CamError, 0);
                ASSERT_FALSE(Get("STAGE.TMP").empty());
                const std::string stage = RunPath("S" + std::to_string(n) + ".TMP");
                const std::string flat = RunPath("P" + std::to_string(n) + ".TMP");
                ++n;
                WriteAll(stage, ReadAll(RunPath("STAGE.TMP")));
                WriteAll(flat, ReadAll(RunPath(kStagePassFile)));
                commands += "surface " + stage + " " + std::to_string(top) + " " + std::to_string(kStageSurface.a) +
                            " " + std::to_string(kStageSurface.b) + " " + std::to_string(kStageSurface.c) + " " +
                            std::to_string(kStageSurface.d) + " 0.05 0.05 39.95 29.95\n";
                if (letter == 'y') {
                    // The contours themselves, flat.
                    const ClearRecords pass = Get(kStagePassFile), sel = Get("SEL.TMP");
                    ASSERT_EQ(pass.size(), sel.size());
                    for (std::size_t i = 0; i < sel.size(); ++i) {
                        EXPECT_EQ(pass[i].kind, sel[i].kind);
                        EXPECT_EQ(f64(pass[i].x), f64(sel[i].x));
                        EXPECT_EQ(f64(pass[i].value), 0.0);
                    }
                }
                // The flat passes widened by the tool radius cover the
                // usable rectangle, or the area inside the contours, less
                // one step-over (K: the inscribed ellipse by design).
                const bool cover = letter != 'K' && letter != 'y';
                if (cover)
                    commands += inside.find(letter) != std::string::npos
                                    ? "coverin " + flat + " " + RunPath("SEL.TMP") + " 1.0 0.9\n"
                                    : "cover " + flat + " 0.4 0.4 39.6 29.6 1.0 0.9\n";
                asked.emplace_back(name, cover);
            }
        }
    }
    WriteAll(RunPath("ASK.TXT"), commands);
    const std::vector<double> o = OracleNumbers("batch " + RunPath("ASK.TXT"));
    std::size_t at = 0;
    for (const auto& [name, cover] : asked) {
        SCOPED_TRACE(name);
        ASSERT_LE(at + (cover ? 4 : 3), o.size());
        EXPECT_LE(o[at], 0.0015) << "a stage point off the relief";
        EXPECT_GT(o[at + 2], 0);
        at += 3;
        if (cover) {
            EXPECT_LT(o[at], 1e-3) << "area left uncleared";
            ++at;
        }
    }
    EXPECT_EQ(at, o.size());
}

TEST_F(ReliefClearingTest, RefusedLettersAppendNothingAndSayWhy) {
    struct {
        char letter;
        bool finishing;
    } const cases[] = {{'J', false}, {'X', false}, {'J', true}, {'X', true}, {'S', false}, {'?', true}, {'\0', false},
                       {'y', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + (c.finishing ? " finish" : " clear"));
        ReliefIoState = 0;
        WriteAll(RunPath("STAGE.TMP"), "HEAD");
        if (c.finishing)
            FinishReliefStage("STAGE.QRL", "STAGE.TMP", "", Params(c.letter));
        else
            ClearReliefStage("STAGE.QRL", "STAGE.TMP", "", Params(c.letter));
        EXPECT_EQ(ReliefIoState, kReliefIoUnknownStrategy);
        EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
    }
    // A step-over of 0 or below, or no number, is refused before any loop.
    for (const f32 pct : {0.0f, -5.0f, NAN}) {
        ReliefIoState = 0;
        TReliefStageParams p = Params('H');
        p.stepPercent = pct;
        ClearReliefStage("STAGE.QRL", "STAGE.TMP", "", p);
        EXPECT_EQ(ReliefIoState, kReliefIoRefused);
        EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
    }
    // The letters that work inside contours, without contours to work on.
    ClearRecords three;
    AddClearPolyline(three, {{3, 3}, {24, 3}, {24, 27}});
    Put("FEW.TMP", three);
    for (const char letter : {'A', 'D', 'E', 'G', 'U', 'q', 'y'}) {
        for (const char* contours : {"FEW.TMP", "MISSING.TMP"}) {
            SCOPED_TRACE(std::string(1, letter) + " " + contours);
            ReliefIoState = 0;
            FinishReliefStage("STAGE.QRL", "STAGE.TMP", contours, Params(letter));
            EXPECT_EQ(ReliefIoState, kReliefIoRefused);
            EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
        }
    }
    // A state already raised: nothing happens.
    ReliefIoState = 1;
    ClearReliefStage("STAGE.QRL", "STAGE.TMP", "", Params('H'));
    EXPECT_EQ(ReliefIoState, 1);
    EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
}

TEST_F(ReliefClearingTest, FinishingRAndSBothRunTheLinePairs) {
    FinishReliefStage("STAGE.QRL", "R.TMP", "", Params('R'));
    FinishReliefStage("STAGE.QRL", "S.TMP", "", Params('S'));
    ASSERT_EQ(ReliefIoState, 0);
    EXPECT_FALSE(ReadAll(RunPath("R.TMP")).empty());
    EXPECT_EQ(ReadAll(RunPath("R.TMP")), ReadAll(RunPath("S.TMP")));
}

TEST_F(ReliefClearingTest, FirstDepthLeavesTheTopLayerOfTheToleranceUncut) {
    // The paraboloid's top lies inside the area: without the flag the stage
    // cuts there; with it no point is less than t + 0.0002 deep (the entry
    // point after a move-to starts where the path left the level, at the
    // depth it had there).
    for (const bool flag : {false, true}) {
        for (const char letter : {'H', 'G'}) {
            SCOPED_TRACE(std::string(1, letter) + (flag ? " first depth" : ""));
            ReliefIoState = 0;
            std::remove(RunPath("FD.TMP").c_str());
            TReliefStageParams p = Params(letter);
            p.tolerance = 0.05f;
            p.firstDepth = flag;
            FinishReliefStage("STAGE.QRL", "FD.TMP", "SEL.TMP", p);
            ASSERT_EQ(ReliefIoState, 0);
            const ClearRecords out = Get("FD.TMP");
            int shallow = 0, points = 0;
            for (std::size_t i = 1; i < out.size(); ++i) {
                if (out[i].kind != 12 || out[i - 1].kind == 11) continue;
                ++points;
                shallow += f64(out[i].value) < 0.05 + 0.0002 - 1e-6;
            }
            EXPECT_GT(points, 50);
            if (flag)
                EXPECT_EQ(shallow, 0);
            else
                EXPECT_GT(shallow, 0);
        }
    }
}

TEST_F(ReliefClearingTest, HelixLinesHaveNoRampsAndEndWithTheHalfLine) {
    HelixLines('r', "HEL.TMP", 0, 0, 10, 4.7, 1);
    ClearRecords h = Get("HEL.TMP");
    // Lines from y 4.7, 3.7 .. 1.7 (ends 3.7 .. 0.7; the next end -0.3 is
    // not above the bottom), then the half line from 0.7 to the middle.
    ASSERT_EQ(h.size(), 10u);
    EXPECT_NEAR(h[0].y, 4.7, 1e-6);
    EXPECT_NEAR(h[1].y, 3.7, 1e-6);
    EXPECT_NEAR(h[8].y, 0.7, 1e-6);
    EXPECT_NEAR(h[9].x, 5.0, 1e-6);
    EXPECT_NEAR(h[9].y, 0.2, 1e-6);
    HelixLines('s', "HEL.TMP", 0, 0, 10, 4.2, 1);
    h = Get("HEL.TMP");
    ASSERT_EQ(h.size(), 8u) << "lines ending 1, 2, 3, 4; next start 4 is not s/2 below 4.2";
    EXPECT_NEAR(h[7].y, 4.0, 1e-6);
    // Through the driver with steep ramps asked for, the stage has none: one
    // move-to per draped line.
    TReliefStageParams p = Params('r');
    p.levelCount = 3;
    p.rampAngle = 10;
    ClearReliefStage("STAGE.QRL", "STAGE.TMP", "", p);
    ASSERT_EQ(ReliefIoState, 0);
    const ClearRecords flat = Get(kStagePassFile);
    TReliefStageParams q = p;
    q.letter = 'H';  // a letter with ramps, for contrast
    ClearReliefStage("STAGE.QRL", "RAMPS.TMP", "", q);
    EXPECT_GT(Get("RAMPS.TMP").size(), 0u);
    for (const TVectorRecord& r : Get("STAGE.TMP")) EXPECT_TRUE(r.kind == 11 || r.kind == 12);
    EXPECT_FALSE(flat.empty());
}

TEST_F(ReliefClearingTest, BoundaryPassOnlyOutsideInWithAUsableLevelDepth) {
    struct {
        char letter, dir;
        f32 percent;
        bool made;
    } const cases[] = {{'H', 'A', 50, true},  {'H', 'B', 50, false}, {'H', 'A', 9.999f, false},
                       {'H', 'A', 999, false}, {'k', 'A', 50, false}, {'K', 'A', 50, true},
                       {'S', 'A', 50, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter) + c.dir + " " + std::to_string(c.percent));
        ReliefIoState = 0;
        std::remove(RunPath("BND.TMP").c_str());
        ReliefBoundaryPass("STAGE.QRL", "BND.TMP", c.percent, Params(c.letter, c.dir));
        EXPECT_EQ(ReliefIoState, 0);
        EXPECT_EQ(!Get("BND.TMP").empty(), c.made);
    }
    // The ellipse of K closes on its start.
    ReliefBoundaryPass("STAGE.QRL", "BND.TMP", 50, Params('K'));
    const ClearRecords e = Get(kStagePassFile);
    ASSERT_EQ(e.size(), 73u);
    EXPECT_NEAR(f64(e.front().x), f64(e.back().x), 1e-4);
    EXPECT_NEAR(f64(e.front().y), f64(e.back().y), 1e-4);
    EXPECT_LT(f64(e[1].y), f64(e[0].y)) << "clockwise";
}

TEST_F(ReliefClearingTest, FailedHatchStopsTheStageWithItsOwnCode) {
    // The hatch of the rectangle and the hatches inside the contours (the
    // offset pass of E would otherwise still make a stage).
    for (const char letter : {'B', 'A', 'z', 'E', 'F'}) {
        SCOPED_TRACE(std::string(1, letter));
        ReliefIoState = 0;
        CamError = 0;
        TReliefStageParams p = Params(letter);
        p.hatchAngle = NAN;
        WriteAll(RunPath("STAGE.TMP"), "HEAD");
        ClearReliefStage("STAGE.QRL", "STAGE.TMP", "SEL.TMP", p);
        EXPECT_EQ(ReliefIoState, kReliefIoHatchFailed) << "a failure, not a cancel";
        EXPECT_EQ(CamError, 25 + 20) << "the hatch's angle error + 20";
        EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
        EXPECT_TRUE(Get(kStagePassFile).empty());
    }
}

TEST_F(ReliefClearingTest, AGroupThatCannotBeClearedStopsTheStage) {
    // The second area, an L, cannot be spiralled from its middle.
    ClearRecords sel;
    AddClearPolyline(sel, {{3, 15}, {13, 15}, {13, 27}, {3, 27}, {3, 15}});
    AddClearPolyline(sel, {{20, 2}, {36, 2}, {36, 6}, {24, 6}, {24, 20}, {20, 20}, {20, 2}});
    Put("L.TMP", sel);
    WriteAll(RunPath("STAGE.TMP"), "HEAD");
    ClearReliefStage("STAGE.QRL", "STAGE.TMP", "L.TMP", Params('U'));
    EXPECT_EQ(ReliefIoState, kReliefIoContourClearingFailed);
    EXPECT_GT(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("STAGE.TMP")), "HEAD");
    // G clears the same areas.
    CamError = 0;
    ReliefIoState = 0;
    ClearReliefStage("STAGE.QRL", "STAGE.TMP", "L.TMP", Params('G'));
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_GT(ReadAll(RunPath("STAGE.TMP")).size(), 4u);
}

}  // namespace
}  // namespace quor::test
