// Whole-relief transforms in scripted runs of the whole program, and their
// kernels beside them.
//
// Tilt: the working relief is one column 1 mm high on a flat ground (grid
// 0.1 mm); from the Views menu, Distort relief (1813) opens the side menu,
// its tilt entry the angle dialog (X 5 and Y 10 as stored; X typed as 20
// and stepped to 30, Y stepped to 0, each step by a press that one read
// of the input sees or by Enter over the box; confirmed with F1), and its
// last entry leans the relief: the column's top moves 1 sin 30 /
// 0.1 = 5 cells along x with its height kept, the cells between rise in a
// straight ramp ((k + 0.5) m / t), as the model of the shear gives;
// record 66 keeps the tilt as the chosen transform. Both angles 0 leave the
// relief as it was; a positive Y angle leans towards the top.
//
// Tool envelope: from the Milling menu, Tool envelope (1756) replaces a
// random relief by the surface a 1.6 mm ball's tip follows over it at full
// resolution; it equals scipy's grey dilation with the negated cutter table
// (tests/relief/oracles/envelope_dilation.py) within one z step. On a
// reduced copy ('N') the grid of 0.125 mm is halved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReduction.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefToolMenus.h"
#include "relief/ToolEnvelope.h"
#include "relief_workspace/ReliefMillingTestSupport.h"
#include "relief_workspace/ReliefTransformCommands.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

constexpr i32 kTfRows = 21, kTfColumns = 41;

std::string TfColumnRelief() {
    std::vector<i16> h(std::size_t(kTfRows * kTfColumns), 0);
    h[std::size_t(10 * kTfColumns + 10)] = 100;
    return test::ReliefFileBytes(test::ReliefSpec{.rows = kTfRows, .columns = kTfColumns, .zmin = 0, .zmax = 100,
                                                  .dx = 0.1f, .dy = 0.1f, .dz = 0.01f},
                                 h);
}

std::vector<i16> TfHeights(const std::string& bytes) {
    return test::FromRawI16(bytes.substr(std::size_t(kReliefHeaderSize)));
}

// The model of the shear for one column of height m (raw) at column j0,
// leaning t = m dz sin a / dx cells: the ramp (k + 0.5) m / t over the t
// cells from the column on, the top m at j0 + round(t).
std::vector<i16> TfShearModel(i32 j0, i32 m, f64 degrees, i32 n) {
    const f64 t = m * 0.01 * std::sin(degrees * 3.14159265358979 / 180.0) / 0.1;
    std::vector<i16> line(std::size_t(n), 0);
    for (i32 k = 0; f64(k) + 0.5 < t; ++k) line[std::size_t(j0 + k)] = i16(std::lround((k + 0.5) * m / t));
    line[std::size_t(j0 + std::lround(t))] = i16(m);
    return line;
}

std::string TfDir;
std::string TfRead(const std::string& name) {
    std::ifstream f(TfDir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The side menu's entry k (1-based) as the run lays it out.
std::string TfMenuEntry(int k) {
    TReliefTransforms t;
    LoadReliefTransforms(t);
    TMenuList m;
    BuildReliefTransformMenu(m, t, true);
    const TMenuListLayout lay = LayoutMenuList(m, 32, kSidePanelWidth, 2);
    return test::TapCentre(lay.entries[std::size_t(k - 1)]);
}

TReliefTransforms TfStored{};

void TfTiltSession() {
    RegisterReliefWorkspaceCommand(1813, 1813, [] {
        ReliefTransformMenu(true);
        ReadParamRecord(kReliefTransformRecord, &TfStored, i32(sizeof TfStored));
    });
    TReliefTransforms t;
    LoadReliefTransforms(t);
    t.tiltX = 5.0f;
    t.tiltY = 10.0f;
    t.transform = kTransformScale;
    SaveReliefTransforms(t);
    // In the dialog: X typed as 20, then one step up by a press that one
    // read sees and one by Enter over the plus box (30); Y down the same
    // two ways (0).
    TStepperField x, y;
    PlaceTiltStepper(0, x);
    PlaceTiltStepper(1, y);
    const std::string steps = test::QuickTapCentre(x.valueBox) + "text 20\nkey Enter\nwait 200\n" +
                              test::QuickTapCentre(x.plusBox) + test::EnterOver(x.plusBox) +
                              test::QuickTapCentre(y.minusBox) + test::EnterOver(y.minusBox);
    ASSERT_TRUE(test::RunningBackend->AddScript(
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" + test::BarMenuEntry('V', 49, 1813) +
        "wait 500\npng transform-menu.png\n" + TfMenuEntry(9) + "wait 500\n" + steps +
        "png tilt-preview.png\nkey F1\nwait 500\n" + TfMenuEntry(10) + "wait 1000\npng tilted.png\nquit\n"));
}

class ReliefTransformRun : public test::ProgramRun {};

TEST_F(ReliefTransformRun, TiltFromTheMenuLeansTheColumnAsAShear) {
    WriteParams(1, 1);
    WriteAll(RunPath("RELAR0.TMR"), TfColumnRelief());
    TfStored = TReliefTransforms{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = TfTiltSession; }, false), kExitQuitMessage);
    const std::vector<i16> got = TfHeights(ReadAll(RunPath("RELAR0.TMR")));
    ASSERT_EQ(got.size(), std::size_t(kTfRows * kTfColumns)) << ReadAll(RunPath("MENUREC.TXT"));
    const std::vector<i16> want = TfShearModel(10, 100, 30.0, kTfColumns);
    for (i32 j = 0; j < kTfColumns; ++j)
        EXPECT_NEAR(got[std::size_t(10 * kTfColumns + j)], want[std::size_t(j)], 1) << "column " << j;
    // Every other row stays flat.
    for (i32 i = 0; i < kTfRows; ++i) {
        if (i == 10) continue;
        for (i32 j = 0; j < kTfColumns; ++j) EXPECT_EQ(got[std::size_t(i * kTfColumns + j)], 0) << i << " " << j;
    }
    EXPECT_EQ(TfStored.transform, kTransformTilt);
    EXPECT_EQ(TfStored.runMark, 0);
    EXPECT_EQ(test::Val(TfStored.tiltX), 30.0f);
    EXPECT_EQ(test::Val(TfStored.tiltY), 0.0f);
}

// The scale dialog (x 100 %, y 50 %, z 200 %; x typed as 150 with
// proportional J), then the reduction typed as 50 and "Calculate": record
// 66 holds the scale, the reduction and code 3, the relief is unchanged.
void TfScaleSession() {
    RegisterReliefWorkspaceCommand(1813, 1813, [] {
        ReliefTransformMenu(true);
        ReadParamRecord(kReliefTransformRecord, &TfStored, i32(sizeof TfStored));
    });
    TReliefTransforms t;
    LoadReliefTransforms(t);
    t.scaleX = 1.0f;
    t.scaleY = 0.5f;
    t.scaleZ = 2.0f;
    t.transform = kTransformTilt;
    SaveReliefTransforms(t);
    // The captions change with the values: entry 2 is laid out after the
    // scale, entry 10 after the reduction.
    TReliefTransforms after = t;
    after.scaleX = 1.5f;
    after.scaleY = 0.75f;
    after.scaleZ = 3.0f;
    after.transform = kTransformScale;
    SaveReliefTransforms(after);
    const std::string reduceEntry = TfMenuEntry(2);
    after.reduction = 0.5f;
    after.transform = kTransformReduce;
    SaveReliefTransforms(after);
    const std::string endEntry = TfMenuEntry(10);
    SaveReliefTransforms(t);
    ASSERT_TRUE(test::RunningBackend->AddScript(
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" + test::BarMenuEntry('V', 49, 1813) +
        "wait 500\n" + TfMenuEntry(1) + "wait 500\nkey Enter\nwait 200\ntext 150\nkey Enter\nwait 200\n" +
        "png scale-dialog.png\nkey F1\nwait 500\n" + reduceEntry + "wait 500\ntext 50\nwait 200\n" +
        "png reduce-dialog.png\nkey F1\nwait 500\n" + endEntry + "wait 1000\nquit\n"));
}

TEST_F(ReliefTransformRun, ScaleFollowsTheTypedValueAndTheReductionIsStored) {
    WriteParams(1, 1);
    const std::string relief = TfColumnRelief();
    WriteAll(RunPath("RELAR0.TMR"), relief);
    TfStored = TReliefTransforms{};
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = TfScaleSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_FLOAT_EQ(test::Val(TfStored.scaleX), 1.5f) << log;
    EXPECT_FLOAT_EQ(test::Val(TfStored.scaleY), 0.75f);
    EXPECT_FLOAT_EQ(test::Val(TfStored.scaleZ), 3.0f);
    EXPECT_FLOAT_EQ(test::Val(TfStored.reduction), 0.5f);
    EXPECT_EQ(TfStored.transform, kTransformReduce);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), relief);
}

// 1756 with the first stage block as stored: tool 1 (a ball of the
// radius), exact shape, full resolution or a reduced copy.
char TfFull = 'J';
f32 TfBall = 0.8f;
void TfEnvelopeSession() {
    test::PutStationedMillTool(1, 0.0f, TfBall);
    TReliefStages st{};
    LoadReliefStages(st);
    st.stage[0].tool = 1;
    st.stage[0].toolKind = 2;
    st.stage[0].fullEnvelope = TfFull;
    SaveReliefStages(st);
    // The quit once the envelope is done.
    RegisterReliefWorkspaceCommand(1756, 1756, [] {
        ReliefToolEnvelope();
        ASSERT_TRUE(test::RunningBackend->AddScript("wait 500\nquit\n"));
    });
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 1500\n" + test::BarMenuEntry('K', 37, 9944) + "wait 1500\n" +
                                                test::BarMenuEntry('M', 47, 1756) +
                                                "wait 3000\npng envelope-dialog.png\nkey F1\n"));
}

TEST_F(ReliefTransformRun, ToolEnvelopeFromTheMenuIsTheGreyDilation) {
    WriteParams(1, 1);
    constexpr i32 n = 48;
    std::mt19937 rng(1756);
    std::uniform_int_distribution<int> dist(0, 2000);
    std::vector<i16> h(std::size_t(n * n));
    for (i16& v : h) v = i16(dist(rng));
    const test::ReliefSpec spec{.rows = n, .columns = n, .zmin = 0, .zmax = 2000, .dx = 0.1f, .dy = 0.1f, .dz = 0.001f};
    const std::string original = test::ReliefFileBytes(spec, h);
    WriteAll(RunPath("RELAR0.TMR"), original);
    TfFull = 'J';
    TfBall = 0.8f;
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = TfEnvelopeSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    const std::string result = ReadAll(RunPath("RELAR0.TMR"));
    ASSERT_NE(result, original) << log;
    // The exit procedure erases the backup; the run kept it until then.
    TReliefHeader header{};
    std::memcpy(&header, original.data(), sizeof header);
    TToolFootprint fp;
    ASSERT_TRUE(BuildToolFootprint(header, 0.0f, 0.0f, 0.8f, 0.8f, fp));
    WriteAll(RunPath("src.raw"), test::RawI16(h));
    WriteAll(RunPath("table.raw"), std::string(reinterpret_cast<const char*>(fp.entries.data()), fp.entries.size() * 4));
    ASSERT_TRUE(test::RunReliefOracle("envelope_dilation.py", "'" + RunPath("src.raw") + "' 48 48 '" +
                                                                 RunPath("table.raw") + "' " + std::to_string(fp.ny) +
                                                                 " " + std::to_string(fp.nx) + " 2 '" +
                                                                 RunPath("want.raw") + "'"));
    const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
    TReliefHeader out{};
    std::memcpy(&out, result.data(), sizeof out);
    const std::vector<i16> got = test::FromRawI16(result.substr(std::size_t(kReliefHeaderSize)));
    ASSERT_EQ(got.size(), want.size());
    // Heights in mm on both sides (the result may carry its own origin).
    int off = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const f64 a = f64(out.z0) + f64(out.dz) * got[k], b = f64(header.z0) + f64(header.dz) * want[k];
        if (std::fabs(a - b) > f64(header.dz) * 1.01) ++off;
    }
    EXPECT_EQ(off, 0) << log;
}

// 'N': a 1 mm ball on a grid of 1200 x 1200 points of 0.125 mm works on
// a copy reduced to a
// cell of (FrS + FrK) 25 / 100 = 0.25 mm, half the points a side, with the
// tip widened by that cell; the result is the grey dilation of the reduced
// copy with the widened cutter's table.
TEST_F(ReliefTransformRun, ToolEnvelopeOnAReducedCopyHalvesTheGrid) {
    WriteParams(1, 1);
    constexpr i32 n = 1200;
    std::mt19937 rng(1757);
    std::uniform_int_distribution<int> dist(0, 3000);
    std::vector<i16> h(std::size_t(n * n));
    for (i16& v : h) v = i16(dist(rng));
    const test::ReliefSpec spec{.rows = n, .columns = n, .zmin = 0, .zmax = 3000, .dx = 0.125f, .dy = 0.125f,
                                .dz = 0.001f};
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(spec, h));
    WriteAll(RunPath("source.TMR"), test::ReliefFileBytes(spec, h));
    TfFull = 'N';
    TfBall = 1.0f;
    EXPECT_EQ(Run("", [] { ShellServices.startWindow = TfEnvelopeSession; }, false), kExitQuitMessage);
    const std::string result = ReadAll(RunPath("RELAR0.TMR"));
    TReliefHeader out{};
    ASSERT_GT(result.size(), sizeof out) << ReadAll(RunPath("MENUREC.TXT"));
    std::memcpy(&out, result.data(), sizeof out);
    EXPECT_EQ(out.columns, n / 2);
    EXPECT_EQ(out.rows, n / 2);
    EXPECT_FLOAT_EQ(out.dx, 0.25f);
    // The reduced copy as the command made it, and its dilation.
    ReliefIoState = 0;
    ReduceReliefForStep(RunPath("source.TMR"), RunPath("reduced.TMR"), 0.25f);
    ASSERT_EQ(ReliefIoState, 0);
    const std::string reduced = ReadAll(RunPath("reduced.TMR"));
    TReliefHeader rh{};
    std::memcpy(&rh, reduced.data(), sizeof rh);
    ASSERT_EQ(rh.columns, out.columns);
    TToolFootprint fp;
    ASSERT_TRUE(BuildToolFootprint(rh, 0.25f, 0.0f, 1.0f, 1.25f, fp));
    WriteAll(RunPath("src.raw"), reduced.substr(std::size_t(kReliefHeaderSize)));
    WriteAll(RunPath("table.raw"), std::string(reinterpret_cast<const char*>(fp.entries.data()), fp.entries.size() * 4));
    const std::string side = std::to_string(n / 2);
    ASSERT_TRUE(test::RunReliefOracle("envelope_dilation.py", "'" + RunPath("src.raw") + "' " + side + " " + side +
                                                                 " '" + RunPath("table.raw") + "' " +
                                                                 std::to_string(fp.ny) + " " + std::to_string(fp.nx) +
                                                                 " 2 '" + RunPath("want.raw") + "'"));
    const std::vector<i16> want = test::FromRawI16(ReadAll(RunPath("want.raw")));
    const std::vector<i16> got = test::FromRawI16(result.substr(std::size_t(kReliefHeaderSize)));
    ASSERT_EQ(got.size(), want.size());
    int off = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        const f64 a = f64(out.z0) + f64(out.dz) * got[k], b = f64(rh.z0) + f64(rh.dz) * want[k];
        if (std::fabs(a - b) > f64(rh.dz) * 1.01) ++off;
    }
    EXPECT_EQ(off, 0);
}

class ReliefTiltKernel : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

TEST_F(ReliefTiltKernel, ZeroAnglesKeepTheReliefAndYLeansTowardsTheTop) {
    NewParamBlock();
    ResetParamsToDefaults();
    TfDir = RunPath("");
    const std::string column = TfColumnRelief();
    WriteAll(RunPath("RELAR0.TMR"), column);
    ApplyReliefTilt(0.0f, 0.0f);
    EXPECT_EQ(TfHeights(ReadAll(RunPath("RELAR0.TMR"))), TfHeights(column));
    // Y 30: the top 5 rows nearer the top edge (file row 5), the ramp
    // below it in column 10.
    WriteAll(RunPath("RELAR0.TMR"), column);
    ApplyReliefTilt(0.0f, 30.0f);
    const std::vector<i16> got = TfHeights(TfRead("RELAR0.TMR"));
    const std::vector<i16> want = TfShearModel(0, 100, 30.0, 6);
    for (i32 k = 0; k <= 5; ++k) EXPECT_NEAR(got[std::size_t((10 - k) * kTfColumns + 10)], want[std::size_t(k)], 1) << k;
    EXPECT_EQ(got[std::size_t(11 * kTfColumns + 10)], 0);

    // The preview of a relief that needs no reduction is the result: both
    // angles at once on a relief of a few columns.
    std::vector<i16> h(std::size_t(kTfRows * kTfColumns), 0);
    for (i32 k = 0; k < 6; ++k) h[std::size_t((8 + k % 3) * kTfColumns + 12 + k)] = i16(40 + 10 * k);
    const std::string several = test::ReliefFileBytes(
        test::ReliefSpec{.rows = kTfRows, .columns = kTfColumns, .zmin = 0, .zmax = 90, .dx = 0.1f, .dy = 0.1f,
                         .dz = 0.01f},
        h);
    WriteAll(RunPath("RELAR0.TMR"), several);
    TReliefRaster copy, shown;
    LoadReliefRecord(RunPath("RELAR0.TMR"), copy);
    ASSERT_EQ(copy.Rows(), kTfRows);
    TiltPreviewRaster(copy, shown, 25.0f, -20.0f);
    ApplyReliefTilt(25.0f, -20.0f);
    const std::vector<i16> applied = TfHeights(TfRead("RELAR0.TMR"));
    int differ = 0;
    for (i32 i = 0; i < kTfRows; ++i)
        for (i32 j = 0; j < kTfColumns; ++j) differ += shown.Row(i)[j] != applied[std::size_t(i * kTfColumns + j)];
    EXPECT_EQ(differ, 0);
    EXPECT_NE(applied, TfHeights(several));
}

TEST(ReliefTransformSettings, ProportionalScaleAndStoredValuesKeptWithinLimits) {
    // 50 % -> 100 % doubles the others; 4000 % doubled stays at 10000 %.
    std::array<f32, 3> p = {100.0f, 4000.0f, 2.0f};
    const f32 before = p[0];
    p[0] = 200.0f;
    ScaleProportionally(p, 0, before);
    EXPECT_EQ(p, (std::array<f32, 3>{200.0f, 8000.0f, 4.0f}));
    p = {100.0f, 8000.0f, 1.5f};
    p[1] = 10000.0f;
    ScaleProportionally(p, 1, 8000.0f);
    EXPECT_FLOAT_EQ(p[0], 125.0f);
    EXPECT_FLOAT_EQ(p[2], 1.875f);
    p = {100.0f, 6000.0f, 1.0f};
    p[0] = 1.0f;
    ScaleProportionally(p, 0, 100.0f);
    EXPECT_FLOAT_EQ(p[1], 60.0f);
    EXPECT_FLOAT_EQ(p[2], 1.0f);  // 0.01 % kept at 1 %
    p = {10000.0f, 100.0f, 100.0f};
    p[0] = 20000.0f;
    ScaleProportionally(p, 0, 10000.0f);
    EXPECT_FLOAT_EQ(p[1], 200.0f);

    NewParamBlock();
    ResetParamsToDefaults();
    TReliefTransforms t;
    LoadReliefTransforms(t);
    EXPECT_EQ(test::Val(t.scaleX), 1.0f);
    EXPECT_EQ(t.transform, kTransformScale);
    EXPECT_EQ(t.runMark, 4);
    t.scaleY = std::nanf("");
    t.tiltX = 500.0f;
    t.reduction = 0.0f;
    t.transform = 2;
    WriteParamRecord(kReliefTransformRecord, &t, i32(sizeof t));
    LoadReliefTransforms(t);
    EXPECT_EQ(test::Val(t.scaleY), 1.0f);
    EXPECT_EQ(test::Val(t.tiltX), 90.0f);
    EXPECT_GT(test::Val(t.reduction), 0.0f);
    EXPECT_EQ(t.transform, kTransformScale);
}

}  // namespace
}  // namespace quor
