// Turning relief files over: the row transforms of all four modes against
// numpy (fliplr, flipud, inversion with holes kept) on random reliefs with
// holes, odd sizes and dx != dy; the small table of the four modes; a range
// wider than 15 bits negated; inversion twice giving the bytes back; the
// second relief transformed with only its own range rescanned; rotations
// against np.rot90; failed transforms that leave the relief as it was; and
// the rotate and mirror menu, each entry undone again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefReshapeTestSupport.h"
#include "relief/ReliefReshapeCommands.h"
#include "relief/ReliefRotateMirror.h"
#include "relief/ReliefTransforms.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"

namespace quor {
namespace {

using test::ReliefSpec;
constexpr i16 kRrmU = kReliefUnset;

// The texts of the message boxes shown, each answered with OK.
std::vector<std::string> gRrmBoxes;

class ReliefRotateMirror : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        saved_ = GetMessageBoxHooks();
        TMessageBoxHooks h = saved_;
        h.show = [](std::string_view, std::string_view text, u16) {
            gRrmBoxes.emplace_back(text);
            return 1;
        };
        SetMessageBoxHooks(h);
        gRrmBoxes.clear();
    }
    void TearDown() override {
        SetMessageBoxHooks(saved_);
        ReliefIoState = 0;
        CamError = 0;
        test::HeadlessTest::TearDown();
    }
    static bool Shown(i16 message) {
        const std::string text = MessageText(message, -39);
        return std::find(gRrmBoxes.begin(), gRrmBoxes.end(), text) != gRrmBoxes.end();
    }
    TMessageBoxHooks saved_;
    std::string Relief(const std::string& name, const ReliefSpec& spec, const std::vector<i16>& heights) {
        const std::string bytes = test::ReliefFileBytes(spec, heights);
        WriteAll(RunPath(name), bytes);
        return bytes;
    }
};

// Random reliefs of odd sizes with holes: each mode equals the numpy model,
// header included (the header is copied).
TEST_F(ReliefRotateMirror, RowTransformsEqualNumpy) {
    std::mt19937 rng(1738);
    struct Shape {
        i32 rows, columns, lo, hi;
    };
    const Shape shapes[] = {{7, 11, -3000, 9000}, {1, 5, 0, 100}, {13, 1, -50, 50}, {9, 8, -20000, 20000}};
    test::ReshapeOracle oracle(RunPath(""));
    std::vector<std::string> sources;
    std::vector<std::vector<i16>> grids;
    int n = 0;
    for (const Shape& s : shapes) {
        const std::vector<i16> v = test::RandomHeights(rng, s.rows, s.columns, s.lo, s.hi, 6);
        i16 zmin = 0, zmax = 0;
        test::SetRange(v, zmin, zmax);
        const ReliefSpec spec{.rows = s.rows, .columns = s.columns, .zmin = zmin, .zmax = zmax, .dx = 0.3f,
                              .dy = 0.7f, .x0 = 2, .y0 = -1};
        const std::string src = "S" + std::to_string(n) + ".TMR";
        sources.push_back(Relief(src, spec, v));
        grids.push_back(v);
        oracle.Grid("g" + std::to_string(n) + ".raw", v);
        for (int mode = 1; mode <= 4; ++mode)
            oracle.Job("flip " + oracle.Path("g" + std::to_string(n) + ".raw") + " " + std::to_string(s.rows) + " " +
                       std::to_string(s.columns) + " " + std::to_string(mode) + " " + std::to_string(zmin) + " " +
                       std::to_string(zmax) + " " + oracle.Path("w" + std::to_string(n) + "_" + std::to_string(mode)));
        ++n;
    }
    ASSERT_TRUE(oracle.Run());
    for (int k = 0; k < n; ++k) {
        for (int mode = 1; mode <= 4; ++mode) {
            SCOPED_TRACE("relief " + std::to_string(k) + " mode " + std::to_string(mode));
            TransformReliefRows("S" + std::to_string(k) + ".TMR", "OUT.TMR", TTransformMode(mode));
            ASSERT_EQ(ReliefIoState, 0);
            EXPECT_EQ(CamError, 0);
            const std::string out = ReadAll(RunPath("OUT.TMR"));
            EXPECT_EQ(out.substr(0, 128), sources[std::size_t(k)].substr(0, 128));
            EXPECT_EQ(test::ReliefHeights(out), oracle.Result("w" + std::to_string(k) + "_" + std::to_string(mode)));
        }
    }
}

TEST_F(ReliefRotateMirror, SmallTableAndWideRange) {
    const ReliefSpec spec{.rows = 2, .columns = 3, .zmin = 1, .zmax = 6};
    Relief("T.TMR", spec, {1, 2, 3, 4, 5, 6});
    const std::vector<i16> want[4] = {{3, 2, 1, 6, 5, 4}, {4, 5, 6, 1, 2, 3}, {6, 5, 4, 3, 2, 1}, {4, 5, 6, 1, 2, 3}};
    for (int mode = 1; mode <= 4; ++mode) {
        TransformReliefRows("T.TMR", "OUT.TMR", TTransformMode(mode));
        EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("OUT.TMR"))), want[mode - 1]) << "mode " << mode;
    }
    // A range wider than 15 bits: every value negated, holes kept; the
    // rescan gives the same range again.
    const ReliefSpec wide{.rows = 1, .columns = 4, .zmin = -20000, .zmax = 20000};
    Relief("RELAR1.TMR", wide, {-20000, kRrmU, 20000, 7});
    TransformRelief("RELAR1.TMR", kInvertHeights);
    ASSERT_EQ(ReliefIoState, 0);
    const std::string out = ReadAll(RunPath("RELAR1.TMR"));
    EXPECT_EQ(test::ReliefHeights(out), (std::vector<i16>{20000, kRrmU, -20000, -7}));
    EXPECT_EQ(test::GetLe<i16>(out, 6), -20000);
    EXPECT_EQ(test::GetLe<i16>(out, 8), 20000);
}

// Inversion twice gives back the file byte for byte; the second relief keeps
// its old content in RELAR1.BAK, only its own range is rescanned and the
// working relief stays as it was.
TEST_F(ReliefRotateMirror, InversionTwiceAndSecondRelief) {
    std::mt19937 rng(3);
    const std::vector<i16> v = test::RandomHeights(rng, 6, 9, 100, 900, 5);
    i16 zmin = 0, zmax = 0;
    test::SetRange(v, zmin, zmax);
    const std::string start = Relief("RELAR0.TMR", ReliefSpec{.rows = 6, .columns = 9, .zmin = zmin, .zmax = zmax,
                                                              .dx = 0.5f, .dy = 0.25f}, v);
    TransformRelief("RELAR0.TMR", kInvertHeights);
    ASSERT_EQ(ReliefIoState, 0);
    EXPECT_NE(ReadAll(RunPath("RELAR0.TMR")), start);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), start);
    TransformRelief("RELAR0.TMR", kInvertHeights);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), start);

    // The second relief: a stale header range that the rescan mends.
    std::vector<i16> s(8 * 10, 25);
    s[0] = 10;
    s[1] = 20;
    s[2] = kRrmU;
    s[3] = 40;
    const std::string second =
        Relief("RELAR1.TMR", ReliefSpec{.rows = 8, .columns = 10, .zmin = 0, .zmax = 50}, s);
    TransformRelief("RELAR1.TMR", kInvertHeights);
    ASSERT_EQ(ReliefIoState, 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR1.BAK")), second);
    const std::string out = ReadAll(RunPath("RELAR1.TMR"));
    std::vector<i16> inverted(8 * 10, 25);
    inverted[0] = 40;
    inverted[1] = 30;
    inverted[2] = kRrmU;
    inverted[3] = 10;
    EXPECT_EQ(test::ReliefHeights(out), inverted);
    EXPECT_EQ(test::GetLe<i16>(out, 6), 10);
    EXPECT_EQ(test::GetLe<i16>(out, 8), 40);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), start);
}

// Rotations equal np.rot90 (k = 1 counterclockwise, -1 clockwise) with rows,
// columns, dx and dy exchanged; two counterclockwise turns equal both
// mirrors; +90 then -90 gives the working relief back byte for byte.
TEST_F(ReliefRotateMirror, RotationsEqualRot90) {
    std::mt19937 rng(90);
    const i32 rows = 7, columns = 4;
    const std::vector<i16> v = test::RandomHeights(rng, rows, columns, -500, 500, 4);
    i16 zmin = 0, zmax = 0;
    test::SetRange(v, zmin, zmax);
    const ReliefSpec spec{.rows = rows, .columns = columns, .zmin = zmin, .zmax = zmax, .dx = 0.2f, .dy = 0.9f,
                          .x0 = 5, .y0 = 6};
    const std::string start = Relief("RELAR0.TMR", spec, v);
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = oracle.Grid("g.raw", v);
    oracle.Job("rot90 " + g + " 7 4 1 " + oracle.Path("ccw"));
    oracle.Job("rot90 " + g + " 7 4 -1 " + oracle.Path("cw"));
    oracle.Job("rot90 " + g + " 7 4 2 " + oracle.Path("half"));
    ASSERT_TRUE(oracle.Run());
    for (bool ccw : {true, false}) {
        SCOPED_TRACE(ccw ? "counterclockwise" : "clockwise");
        RotateReliefFile("RELAR0.TMR", "OUT.TMR", ccw);
        ASSERT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("OUT.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result(ccw ? "ccw" : "cw"));
        EXPECT_EQ(test::GetLe<u16>(out, 2), columns);
        EXPECT_EQ(test::GetLe<u16>(out, 4), rows);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 10), 0.9f);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(out, 14), 0.2f);
        EXPECT_EQ(out.substr(22, 106), start.substr(22, 106));  // origin, heights and name unchanged
    }
    TReliefRaster twice, mirrored;
    LoadRaster("RELAR0.TMR", twice);
    LoadRaster("RELAR0.TMR", mirrored);
    RotateRaster90(twice, true);
    RotateRaster90(twice, true);
    MirrorRasterColumns(mirrored);
    MirrorRasterRows(mirrored);
    EXPECT_EQ(test::LayerValues(twice), test::LayerValues(mirrored));
    EXPECT_EQ(test::LayerValues(twice), oracle.Result("half"));

    RotateWorkingRelief(true);
    ASSERT_EQ(ReliefIoState, 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), start);
    RotateWorkingRelief(false);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), start);

    // Rotations whose result would be wider than 32768 columns are refused.
    TReliefRaster tall;
    ASSERT_TRUE(test::MakeLayer(tall, 32769, 1, std::vector<i16>(32769, 3)));
    RotateRaster90(tall, true);
    EXPECT_EQ(ReliefIoState, kReliefIoTooWide);
    EXPECT_EQ(tall.Rows(), 32769);
}

// A damaged working relief (cut short): each transform fails, the working
// relief is back as it was, nothing is left beside it; the row transform
// names the damaged file with CamError 102 (never as a write error), its
// silent form says nothing. A target that cannot be written is message 8.
TEST_F(ReliefRotateMirror, FailedTransformsLeaveTheRelief) {
    const std::string whole =
        test::ReliefFileBytes(ReliefSpec{.rows = 4, .columns = 5, .zmax = 19}, std::vector<i16>(20, 9));
    const std::string cut = whole.substr(0, whole.size() - 7);
    struct Case {
        const char* what;
        void (*run)();
        i32 camError;
    } cases[] = {
        {"mirror left-right", [] { TransformRelief(CurrentReliefFile, kMirrorLeftRight); }, 0},
        {"invert", [] { TransformRelief(CurrentReliefFile, kInvertHeights); }, kCamErrorReliefTransform},
        {"mirror and invert", [] { TransformRelief(CurrentReliefFile, kMirrorAndInvert); }, kCamErrorReliefTransform},
        {"rotate", [] { RotateWorkingRelief(true); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CamError = 0;
        gRrmBoxes.clear();
        WriteAll(RunPath("RELAR0.TMR"), cut);
        c.run();
        EXPECT_NE(ReliefIoState, 0);
        EXPECT_EQ(CamError, c.camError);
        EXPECT_FALSE(Shown(kMsgReliefWriteFailed));
        const std::string damaged = MessageText(kMsgReliefSourceDamaged, -39);
        const bool named = std::any_of(gRrmBoxes.begin(), gRrmBoxes.end(), [&](const std::string& t) {
            return t.rfind(damaged, 0) == 0 && t.find(".BAK") != std::string::npos;
        });
        EXPECT_EQ(named, c.camError != 0) << (gRrmBoxes.empty() ? "no box" : gRrmBoxes.front());
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), cut);
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
    }
    // Between two named files: no target, and the silent copy shows nothing.
    CamError = 0;
    WriteAll(RunPath("CUT.TMR"), cut);
    ReliefMirrorRowsCopy("CUT.TMR", "OUT.TMR");
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
    TransformReliefRows("MISSING.TMR", "OUT.TMR", kMirrorTopBottom);
    EXPECT_EQ(ReliefIoState, kReliefIoMissing);
    EXPECT_EQ(CamError, 0);
    EXPECT_FALSE(Exists(RunPath("OUT.TMR")));
    // A whole source onto a full disk: the write error, the old target kept.
    WriteAll(RunPath("WHOLE.TMR"), whole);
    WriteAll(RunPath("OUT.TMR"), "older");
    gRrmBoxes.clear();
    faults::FailOperation("OUT.TMR.part", 1, ENOSPC, faults::Op::Write, 100);
    TransformReliefRows("WHOLE.TMR", "OUT.TMR", kInvertHeights);
    faults::ClearFaults();
    EXPECT_EQ(CamError, kCamErrorReliefTransform);
    EXPECT_TRUE(Shown(kMsgReliefWriteFailed));
    EXPECT_EQ(ReadAll(RunPath("OUT.TMR")), "older");
    CamError = 0;
}

// Command 1738 through the workspace's command table: each entry on a small
// relief with a hole equals the numpy model, and relief undo gives the
// start back.
TEST_F(ReliefRotateMirror, MenuEntriesAndUndo) {
    const TCommandHandler handler = ReliefWorkspaceHandlerOf(kReliefRotateMirrorCommand);
    ASSERT_TRUE(handler != nullptr);
    const std::vector<i16> v = {5, 6, kRrmU, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const ReliefSpec spec{.rows = 3, .columns = 4, .zmin = 5, .zmax = 16, .dx = 0.5f, .dy = 1.5f};
    const std::string start = test::ReliefFileBytes(spec, v);
    test::ReshapeOracle oracle(RunPath(""));
    const std::string g = oracle.Grid("g.raw", v);
    for (int mode = 1; mode <= 4; ++mode)
        oracle.Job("flip " + g + " 3 4 " + std::to_string(mode) + " 5 16 " + oracle.Path("m" + std::to_string(mode)));
    oracle.Job("rot90 " + g + " 3 4 1 " + oracle.Path("m5"));
    oracle.Job("rot90 " + g + " 3 4 -1 " + oracle.Path("m6"));
    ASSERT_TRUE(oracle.Run());
    for (int entry = 1; entry <= 6; ++entry) {
        SCOPED_TRACE("entry " + std::to_string(entry));
        ClearReliefUndo();
        WriteAll(RunPath("RELAR0.TMR"), start);
        std::string keys = "polls 20\nmove 5 1000\n";
        for (int k = 0; k < entry; ++k) keys += "key Down\n";
        Script(keys + "key Enter\n");
        handler();
        ASSERT_EQ(ReliefIoState, 0);
        const std::string out = ReadAll(RunPath("RELAR0.TMR"));
        EXPECT_EQ(test::ReliefHeights(out), oracle.Result("m" + std::to_string(entry)));
        EXPECT_EQ(test::GetLe<u16>(out, 2), entry >= 5 ? 4 : 3);
        if (entry == 5) Backend().DumpPng(RunPath("rotated.png"));
        ReliefUndo();
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), start);
    }
    // Without a usable working relief: message 42, nothing runs.
    std::remove(RunPath("RELAR0.TMR").c_str());
    gRrmBoxes.clear();
    handler();
    EXPECT_TRUE(Shown(kMsgReliefNothing));
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
}

}  // namespace
}  // namespace quor
