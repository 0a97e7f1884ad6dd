// The raster cut engine: the header block and the marks of the edge cases
// record by record (method 1 black band, drill matrices in both directions,
// dither orientation and brightness), the band and cell rules, refusals of
// damaged records and reliefs, and the marks of PIL pictures against numpy's
// band and cell means, read back through the DIN/ISO writer by rs274.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "nc/DinIsoJob.h"
#include "nc/DinIsoWriter.h"
#include "pictures/raster_photo/RasterCutTestSupport.h"
#include "relief/PicturesToRelief.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

constexpr f64 kRcPi = 3.14159265358979323846;

class RasterCutEngine : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        params = DefaultRasterParams();
        CamError = 0;
        SetRasterCutSeed(20261216);
    }
    template <class F>
    void Relief(i32 rows, i32 columns, f32 dx, f32 dy, F height, i16 zmax = 255, i16 zmin = 0) {
        WriteAll(RunPath("RELAR0.TMR"), RasterRelief(rows, columns, dx, dy, height, zmax, zmin));
    }
    std::vector<TVectorRecord> Run() {
        RasterCutRun(WLayerTmpName(0), params);
        return ReadVectorRecords(RunPath("WLayer0.TMP"));
    }
    // The sizes of methods 1..4 and 5..10 from the record, computed here.
    f32 Cot() const {
        const f64 a = f64(params.FlankAngle) * kRcPi / 180.0;
        return f32(std::cos(a) / std::sin(a));
    }
    f64 Q() const { return f64(params.MaxDepth) / f64(Cot()) + f64(params.TipWidth); }

    TRasterPhotoParams params;
};

void ExpectRecord(const TVectorRecord& r, u8 kind, f64 x, f64 y, f64 v, const std::string& what) {
    EXPECT_EQ(r.kind, kind) << what;
    EXPECT_NEAR(r.x, x, 2e-6) << what;
    EXPECT_NEAR(r.y, y, 2e-6) << what;
    EXPECT_NEAR(r.value, v, 2e-6) << what;
}

TEST_F(RasterCutEngine, HeaderAndOneBlackBandOfThreeCellsRecordByRecord) {
    // 20 columns of 0.1 mm: three cells close, the fourth is dropped; 8 rows:
    // the first band is cut, the second is never finished.
    Relief(8, 20, 0.1f, 0.1f, [](i32, i32) { return i16(0); });
    const std::vector<TVectorRecord> r = Run();
    const f32 S = f32(std::sqrt(32.0) * f64(0.05f)), R = 2 * S, cot = Cot();
    ASSERT_EQ(r.size(), 12u + 7u);
    ExpectRecord(r[0], 1, 0, 0, 0, "extent minimum");
    EXPECT_EQ(RecordInt(r[0]), 0);
    ExpectRecord(r[1], 5, f32(20 * f64(0.1f)), f32(8 * f64(0.1f)), f64(S) * cot, "extent maximum");
    ExpectRecord(r[2], 6, 1, 0, 0, "6");
    ExpectRecord(r[3], 7, 1, 0, 0, "block number");
    ExpectRecord(r[4], 150, 2.0, 0.05f, 45.0, "tool shape");
    EXPECT_EQ(r[5].kind, 151);
    EXPECT_EQ(f32(r[5].x), 0.0f);
    EXPECT_EQ(RecordInt(r[5]), 8388608);
    const u8* name = reinterpret_cast<const u8*>(&r[6]) + 1;
    EXPECT_EQ(r[6].kind, 152);
    EXPECT_EQ(name[0], 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), 11), std::string("RasterCut2\0", 11));
    EXPECT_EQ(r[7].kind, 153);
    EXPECT_EQ(RecordNamePiece(r[7]), "   0.566");
    EXPECT_EQ(RecordNamePiece(r[7]), FormatReal(8, 3, R));
    ExpectRecord(r[8], 154, 0, 0, 0, "154");
    ExpectRecord(r[9], 155, 0, 0, 5.0, "plunge feed");
    ExpectRecord(r[10], 156, 5.0, 0.1f, 0.5f, "feed, depth, offset");
    ExpectRecord(r[11], 157, 30000.0, 0, 1.0, "speed, station");
    const f64 y = f64(f32(8 * f64(0.1f))) - (f64(R) - f64(S));
    const f64 d = f64(f32(f64(S) * cot));
    ExpectRecord(r[12], 11, S, y, 0, "run start");
    ExpectRecord(r[13], 11, S, y, 0, "cell 0");
    ExpectRecord(r[14], 12, S, y, d, "cell 0 depth");
    ExpectRecord(r[15], 11, 3 * f64(S), y, 0, "cell 1");
    ExpectRecord(r[16], 12, 3 * f64(S), y, d, "cell 1 depth");
    ExpectRecord(r[17], 11, 5 * f64(S), y, 0, "cell 2");
    ExpectRecord(r[18], 12, 5 * f64(S), y, d, "cell 2 depth");
    EXPECT_EQ(CamError, 0);
}

// The drill matrices of a black cell, as the patterns are given, in the
// band walked towards +x and the one walked back.
TEST_F(RasterCutEngine, DrillMatricesOfBlackCellsInBothDirections) {
    struct Offset {
        f64 hx, hy;
    };
    struct Case {
        i16 method;
        f64 sFactor, hxDivisor, hyDivisor;
        std::vector<Offset> forward, backward;
    };
    const Case cases[] = {
        {5, 1.55, 2, 3, {{0, 0}, {0, -2}, {1, -1}}, {{2, -1}, {1, -2}, {1, 0}}},
        {6, 2.4, 4, 3, {{-1, 1}, {1, 1}, {0, 0}, {-1, -1}, {1, -1}, {2, 0}},
         {{3, 0}, {2, -1}, {0, -1}, {1, 0}, {2, 1}, {0, 1}}},
    };
    for (const Case& c : cases) {
        params.RasterMethod = c.method;
        const f32 S = f32(c.sFactor * Q()), R = 2 * S;
        const f64 hx = f64(f32(f64(R) / c.hxDivisor)), hy = f64(f32(f64(R) / c.hyDivisor));
        // Two bands of two cells.
        const i32 rows = i32(std::floor(2 * f64(R) / 0.1)) + 1, columns = i32(std::floor(2 * f64(R) / 0.1)) + 2;
        Relief(rows, columns, 0.1f, 0.1f, [](i32, i32) { return i16(0); });
        const std::vector<TVectorRecord> r = Run();
        const f64 Y = f32(rows * f64(0.1f));
        const f64 y1 = Y - (f64(R) - f64(S)), y2 = Y - (2 * f64(R) - f64(S));
        std::vector<TVectorRecord> want;
        auto drills = [&](f64 x, f64 y, const std::vector<Offset>& pattern) {
            for (const Offset& o : pattern) {
                want.push_back(MakeRecord(11, f32(x + hx * o.hx), f32(y + hy * o.hy)));
                want.push_back(MakeRecord(10, f32(x + hx * o.hx), f32(y + hy * o.hy)));
            }
        };
        const f64 x0 = S, x1 = f64(R) + f64(S);
        want.push_back(MakeRecord(11, f32(x0), f32(y1)));
        drills(x0, y1, c.forward);
        drills(x1, y1, c.forward);
        want.push_back(MakeRecord(11, f32(x1), f32(y2)));
        drills(x1, y2, c.backward);
        drills(x0, y2, c.backward);
        ASSERT_EQ(r.size(), 12 + want.size()) << "method " << c.method;
        for (std::size_t k = 0; k < want.size(); ++k)
            ExpectRecord(r[12 + k], want[k].kind, want[k].x, want[k].y, 0,
                         "method " + std::to_string(c.method) + " record " + std::to_string(k));
    }
}

// A uniform band of four cells shows the four mirror images of the fill
// order; with brightness 0.5 the grey cells get no dots but still advance
// the orientation.
TEST_F(RasterCutEngine, DitherCellsMirrorFromCellToCell) {
    params.RasterMethod = 9;
    params.DitherScatter = 0;
    const f32 S = f32(2.0 * Q()), R = 2 * S, u = f32(f64(R) / 4);
    const f64 order[16][2] = {{-0.5, 0.5},  {1.5, -1.5}, {-1.5, -1.5}, {1.5, 1.5},  {-1.5, 1.5}, {0.5, -0.5},
                              {-1.5, -0.5}, {1.5, 0.5},  {-0.5, -1.5}, {-0.5, 1.5}, {-0.5, -0.5}, {0.5, 0.5},
                              {-1.5, 0.5},  {0.5, 1.5},  {1.5, -0.5},  {0.5, -1.5}};
    const i32 signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    // Four cells of 0.6 mm: columns 0..6, 7..12, 13..18, 19..24; one band of 7 rows.
    const i32 columns = 26, rows = 7;
    auto band = [&](bool brightness) {
        std::vector<TVectorRecord> want;
        const f64 y = f64(f32(rows * f64(0.1f))) - (f64(R) - f64(S));
        for (i32 k = 0; k < 4; ++k) {
            const f64 x = k * f64(R) + f64(S);
            if (k == 0) want.push_back(MakeRecord(11, f32(x), f32(y)));
            if (brightness && k % 2 == 1) continue;
            for (i32 j = 0; j < 8; ++j) {
                const f32 px = f32(x + f64(u) * order[j][0] * signs[k][0]);
                const f32 py = f32(y + f64(u) * order[j][1] * signs[k][1]);
                want.push_back(MakeRecord(11, px, py));
                want.push_back(MakeRecord(10, px, py));
            }
        }
        return want;
    };
    // Grey 128 of 255: darkness 0.498, 8 of 16 dots.
    Relief(rows, columns, 0.1f, 0.1f, [](i32, i32) { return i16(128); });
    std::vector<TVectorRecord> want = band(false), r = Run();
    ASSERT_EQ(r.size(), 12 + want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        ExpectRecord(r[12 + k], want[k].kind, want[k].x, want[k].y, 0, "uniform, record " + std::to_string(k));
    // Black cells 0 and 2 (darkness 1 less 0.5: 8 dots), grey cells 1 and 3
    // (0.498 less 0.5: none).
    params.DitherBrightness = 0.5f;
    Relief(rows, columns, 0.1f, 0.1f, [](i32 c, i32) { return i16((c < 7 || (c >= 13 && c < 19)) ? 0 : 128); });
    want = band(true);
    r = Run();
    ASSERT_EQ(r.size(), 12 + want.size());
    for (std::size_t k = 0; k < want.size(); ++k)
        ExpectRecord(r[12 + k], want[k].kind, want[k].x, want[k].y, 0, "brightness, record " + std::to_string(k));
}

// Bands come from the rows read: a band is cut once a row beyond its edge
// was read, so a picture exactly two steps high loses its second band; a
// band without rows neither cuts nor turns the walk (method 7 turns it).
TEST_F(RasterCutEngine, BandsFollowTheRowsRead) {
    params.RasterDensity = 25;  // S = 0.25, R = 0.5
    auto black = [](i32, i32) { return i16(0); };
    Relief(8, 10, 0.125f, 0.125f, black);
    EXPECT_EQ(MarkBands(Run()).size(), 1u);
    Relief(9, 10, 0.125f, 0.125f, black);
    EXPECT_EQ(MarkBands(Run()).size(), 2u);

    // Rows of 0.75 mm and a step of 0.5 mm: the fourth band holds no row.
    Relief(4, 10, 0.125f, 0.75f, black);
    std::vector<TVectorRecord> r = Run();
    std::vector<std::vector<f32>> xs;  // per band the x of its marks
    f32 lastY = -1;
    for (std::size_t k = 12; k < r.size(); ++k) {
        if (r[k].kind != 12) continue;
        if (xs.empty() || r[k].y != lastY) xs.emplace_back();
        xs.back().push_back(f32(r[k].x));
        lastY = r[k].y;
    }
    ASSERT_EQ(xs.size(), 4u);  // bands 1, 2, 3 and 5
    EXPECT_LT(xs[0][0], xs[0][1]);
    EXPECT_GT(xs[1][0], xs[1][1]);
    EXPECT_LT(xs[2][0], xs[2][1]);
    EXPECT_GT(xs[3][0], xs[3][1]);  // the empty band did not turn the walk

    // Method 7 has its own step (R = 0.27 mm): rows of 0.4 mm leave its
    // fourth band empty.
    params.RasterMethod = 7;
    Relief(4, 10, 0.125f, 0.4f, black);
    r = Run();
    std::vector<f32> firstX;  // the first plunge of each band
    for (std::size_t k = 12; k < r.size(); k += 2)
        if (k == 12 || r[k].y != r[k - 2].y) firstX.push_back(f32(r[k].x));
    ASSERT_EQ(firstX.size(), 4u);
    // A black band plunges every third column: from the left at 3, 6, 9 or
    // from the right at 6, 3, 0 (columns of 0.125 mm).
    EXPECT_FLOAT_EQ(firstX[0], 3 * 0.125f);
    EXPECT_FLOAT_EQ(firstX[1], 6 * 0.125f);
    EXPECT_FLOAT_EQ(firstX[2], 3 * 0.125f);
    EXPECT_FLOAT_EQ(firstX[3], 3 * 0.125f);  // the empty band turned it
}

// A cell narrower than a column can close without one: its mean is 0, so it
// counts as black, while the white cells around it stay empty.
TEST_F(RasterCutEngine, CellWithoutColumnCountsAsBlack) {
    Relief(1, 5, 1.0f, 1.0f, [](i32, i32) { return i16(255); });
    const std::vector<TVectorRecord> r = Run();
    const f32 S = f32(std::sqrt(32.0) * f64(0.05f)), R = 2 * S;
    std::vector<f32> marked;
    for (const TVectorRecord& v : r)
        if (v.kind == 12) marked.push_back(f32(v.x));
    // Cells 2, 4 and 6 close with no column (columns 0 | 1 | - | 2 | - | 3 | - | 4).
    ASSERT_EQ(marked.size(), 3u);
    for (i32 k = 0; k < 3; ++k) EXPECT_NEAR(marked[std::size_t(k)], (2 + 2 * k) * f64(R) + S, 1e-5) << k;
}

TEST_F(RasterCutEngine, WhiteThresholdCountsForTheDrillAndDotMethodsOnly) {
    Relief(12, 14, 0.1f, 0.1f, [](i32, i32) { return i16(200); });
    struct Case {
        i16 method, white;
        bool marks;
    };
    const Case cases[] = {{5, 0, true}, {5, 60, false}, {6, 60, false}, {7, 0, true}, {7, 60, false}, {1, 60, true}};
    for (const Case& c : cases) {
        params.RasterMethod = c.method;
        params.WhiteThreshold = c.white;
        EXPECT_EQ(Run().size() > 12, c.marks) << "method " << c.method << " threshold " << c.white;
    }
}

TEST_F(RasterCutEngine, ASecondRunLeavesOnlyItsOwnBlockAndEmptiesTheWorkLayers) {
    Relief(12, 14, 0.1f, 0.1f, [](i32 c, i32) { return i16(c * 18); });
    Run();
    WriteAll(RunPath("WLayer7.TMP"), std::string(26, 'x'));
    params.RasterMethod = 3;
    const std::vector<TVectorRecord> r = Run();
    EXPECT_EQ(CountKind(r, 1), 1);
    EXPECT_EQ(CountKind(r, 11), i32(MarkBands(r).size()));  // one run start per band, no plunges
    EXPECT_TRUE(ReadAll(RunPath("WLayer7.TMP")).empty());
}

// A record without a usable step is refused with CamError 51; every work
// layer is then empty. Damaged records loaded through the loader run.
TEST_F(RasterCutEngine, RecordsWithoutAStepAreRefused) {
    Relief(12, 14, 0.1f, 0.1f, [](i32, i32) { return i16(0); });
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        const char* what;
        i16 method;
        f32 tip, density, angle, ditherDensity;
    };
    const Case cases[] = {
        {"tip width 0", 1, 0, 32, 45, 0},          {"tip width NaN", 1, nan, 32, 45, 0},
        {"density 0", 2, 0.05f, 0, 45, 0},         {"density NaN", 3, 0.05f, nan, 45, 0},
        {"dither density -1", 9, 0.05f, 32, 45, -1}, {"flank angle 0", 1, 0.05f, 32, 0, 0},
        {"flank angle NaN", 8, 0.05f, 32, nan, 0},   {"tip width 0, drill", 5, 0, 32, 45, 0},
    };
    for (const Case& c : cases) {
        TRasterPhotoParams p = params;
        p.RasterMethod = c.method;
        p.TipWidth = c.tip;
        p.MaxDepth = 0;
        p.RasterDensity = c.density;
        p.FlankAngle = c.angle;
        p.DitherDensity = c.ditherDensity;
        WriteAll(RunPath("WLayer0.TMP"), std::string(13, '\1'));
        WriteAll(RunPath("WLayer15.TMP"), std::string(13, '\1'));
        CamError = 0;
        RasterCutRun(WLayerTmpName(0), p);
        EXPECT_EQ(CamError, 51) << c.what;
        EXPECT_TRUE(ReadAll(RunPath("WLayer0.TMP")).empty()) << c.what;
        EXPECT_TRUE(ReadAll(RunPath("WLayer15.TMP")).empty()) << c.what;
        // The same record through the store and its loader is cut.
        StoreRasterPhotoParams(p);
        TRasterPhotoParams loaded;
        LoadRasterPhotoParams(loaded);
        CamError = 0;
        RasterCutRun(WLayerTmpName(0), loaded);
        EXPECT_EQ(CamError, 0) << c.what;
        EXPECT_GT(ReadAll(RunPath("WLayer0.TMP")).size(), 12u * 13u) << c.what;
    }
}

// Damaged or odd reliefs: the block stays empty or keeps its header alone,
// and nothing is read past the grid.
TEST_F(RasterCutEngine, DamagedReliefsGiveAnEmptyOrHeaderOnlyBlock) {
    auto black = [](i32, i32) { return i16(0); };
    const std::string good = RasterRelief(12, 14, 0.1f, 0.1f, black);
    auto withHeader = [&](std::size_t at, const void* bytes, std::size_t n) {
        std::string b = good;
        std::memcpy(b.data() + at, bytes, n);
        return b;
    };
    const u16 zero = 0;
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), huge = 1e30f, negative = -0.1f;
    const i16 flat = 0;
    struct Case {
        const char* what;
        std::string file;
        std::size_t records;  // 0 empty, 12 the header alone
    };
    const Case cases[] = {
        {"missing", "", 0},
        {"header of 100 bytes", good.substr(0, 100), 0},
        {"rows 0", withHeader(2, &zero, 2), 12},
        {"columns 0", withHeader(4, &zero, 2), 12},
        {"dx NaN", withHeader(10, &nan, 4), 12},
        {"dy huge", withHeader(14, &huge, 4), 12},
        {"dx negative", withHeader(10, &negative, 4), 12},
        {"flat (zmax = zmin)", withHeader(8, &flat, 2), 12},
        {"one cell across", RasterRelief(12, 8, 0.1f, 0.1f, black), 12},
    };
    for (const Case& c : cases) {
        if (c.file.empty()) std::remove(RunPath("RELAR0.TMR").c_str());
        else WriteAll(RunPath("RELAR0.TMR"), c.file);
        CamError = 0;
        EXPECT_EQ(Run().size(), c.records) << c.what;
    }
    // A file shorter than its rows: the complete bands of what is there.
    std::string cut = RasterRelief(40, 14, 0.1f, 0.1f, black);
    cut.resize(128 + 14 * 2 * 13 + 5);
    WriteAll(RunPath("RELAR0.TMR"), cut);
    EXPECT_EQ(MarkBands(Run()).size(), 2u);
    // Wider than 32768 columns: per-column arrays sized from the header.
    Relief(7, 40000, 0.1f, 0.1f, black);
    const std::vector<TVectorRecord> wide = Run();
    const f32 S = f32(std::sqrt(32.0) * f64(0.05f)), R = 2 * S;
    // The cell bounds add up in single precision, as the cut walks them.
    i32 cells = 0;
    for (f32 e = R; 39999 * f64(0.1f) > f64(e); e += R) ++cells;
    EXPECT_EQ(CountKind(wide, 12), cells);
    EXPECT_NEAR(f64(wide.back().x), (cells - 1) * f64(R) + S, 1e-3);
}

// A write that fails ends the run: the block keeps the records written
// before it and never continues behind a gap.
TEST_F(RasterCutEngine, AFailedWriteEndsTheBlockWithoutAGap) {
    Relief(7, 40000, 0.1f, 0.1f, [](i32, i32) { return i16(0); });
    const std::string full = (Run(), ReadAll(RunPath("WLayer0.TMP")));
    ASSERT_GT(full.size(), 2u * 5000u * 13u);  // three writes
    faults::FailOperation(WLayerTmpName(0), 2, ENOSPC, faults::Op::Write);
    CamError = 0;
    RasterCutRun(WLayerTmpName(0), params);
    faults::ClearFaults();
    EXPECT_NE(CamError, 0);
    const std::string part = ReadAll(RunPath("WLayer0.TMP"));
    EXPECT_GE(part.size(), 4990u * 13u);
    EXPECT_LE(part.size(), 5000u * 13u);
    EXPECT_EQ(part, full.substr(0, part.size()));
}

// ---- PIL pictures against numpy ---------------------------------------------

struct OracleCase {
    const char* picture;  // gradient, text or photo
    i16 method;
    const char* settings;  // name=value pairs for the oracle and the record
};

void ApplySettings(TRasterPhotoParams& p, const std::string& settings) {
    std::size_t at = 0;
    while (at < settings.size()) {
        std::size_t end = settings.find(' ', at);
        if (end == std::string::npos) end = settings.size();
        const std::string pair = settings.substr(at, end - at);
        at = end + 1;
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = pair.substr(0, eq);
        const f32 v = std::stof(pair.substr(eq + 1));
        if (key == "tip") p.TipWidth = v;
        else if (key == "angle") p.FlankAngle = v;
        else if (key == "density") p.RasterDensity = v;
        else if (key == "corr") p.DepthCorrection = v;
        else if (key == "offset") p.ToolOffset = v;
        else if (key == "depth") p.MaxDepth = v;
        else if (key == "white") p.WhiteThreshold = i16(v);
        else if (key == "ddens") p.DitherDensity = v;
        else if (key == "scatter") p.DitherScatter = v;
        else if (key == "bright") p.DitherBrightness = v;
        else if (key == "grad") p.Gradation = v;
        else if (key == "invert") p.InvertPicture = u8(v);
        else ADD_FAILURE() << "unknown setting " << key;
    }
}

class RasterCutPictures : public RasterCutEngine {
protected:
    void SetUp() override {
        RasterCutEngine::SetUp();
        std::string out;
        ASSERT_EQ(RunRasterOracle("pictures '" + RunDir() + "'", out), 0) << out;
    }
    // Loads the case's picture as the working relief, cuts it into a file of
    // its own and gives the oracle's arguments for it.
    std::string Cut(const OracleCase& c, int k) {
        // The 8-bit BMP reader keeps the palette index, PIL's grey value.
        EXPECT_EQ(Bmp8ToRelief(std::string(c.picture) + ".BMP", CurrentReliefFile), TPictureRelief::Done);
        params = DefaultRasterParams();
        params.RasterMethod = c.method;
        ApplySettings(params, c.settings);
        CamError = 0;
        RasterCutRun(WLayerTmpName(0), params);
        EXPECT_EQ(CamError, 0) << c.picture << " method " << c.method;
        const std::string vec = RunPath("case" + std::to_string(k) + ".vec");
        WriteAll(vec, ReadAll(RunPath("WLayer0.TMP")));
        return "'" + RunPath(std::string(c.picture) + ".BMP") + "' '" + vec + "' method=" + std::to_string(c.method) +
               " " + c.settings;
    }
    // The oracle's line per case ("ok marks N records R deepest D").
    std::vector<std::string> Check(const std::string& args) {
        std::string out;
        EXPECT_EQ(RunRasterOracle("check " + args, out), 0) << out;
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < out.size()) {
            std::size_t end = out.find('\n', at);
            if (end == std::string::npos) end = out.size();
            const std::string line = out.substr(at, end - at);
            const std::size_t space = line.find(' ', 5);
            if (line.rfind("case ", 0) == 0 && space != std::string::npos) lines.push_back(line.substr(space + 1));
            at = end + 1;
        }
        return lines;
    }
};

TEST_F(RasterCutPictures, MarksFollowTheBandAndCellMeans) {
    const OracleCase cases[] = {
        {"gradient", 1, ""},
        {"text", 2, "angle=30 offset=0.3"},
        {"photo", 3, "corr=20"},
        {"gradient", 4, "density=50"},
        {"photo", 5, "depth=0.2 white=20"},
        {"text", 6, ""},
        {"photo", 7, "depth=0.05"},
        {"gradient", 8, "scatter=0"},
        {"photo", 9, "scatter=0 grad=0.3 bright=0.1"},
        {"text", 10, "scatter=0 invert=1 grad=-0.2 ddens=0.2"},
        {"photo", 9, "scatter=1 grad=0.5 bright=-0.2"},
    };
    std::string args;
    for (std::size_t k = 0; k < std::size(cases); ++k) args += (k ? " -- " : "") + Cut(cases[k], int(k));
    const std::vector<std::string> lines = Check(args);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].rfind("ok marks ", 0), 0u) << cases[k].picture << " method " << cases[k].method << " "
                                                       << cases[k].settings << ": " << lines[k];
        EXPECT_EQ(lines[k].rfind("ok marks 0 ", 0), std::string::npos) << cases[k].picture << " " << cases[k].method;
    }
}

// The DIN/ISO program of a raster block reads back in rs274 with one
// plunge per mark, the deepest as deep as the deepest mark.
TEST_F(RasterCutPictures, NcProgramReadsBackInRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0) << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    const std::vector<std::string> lines = Check(Cut({"gradient", 1, ""}, 0));
    ASSERT_EQ(lines.size(), 1u);
    i32 marks = 0, recs = 0;
    f64 deepest = 0;
    ASSERT_EQ(std::sscanf(lines[0].c_str(), "ok marks %d records %d deepest %lf", &marks, &recs, &deepest), 3) << lines[0];
    WriteDinIsoProgram(WLayerTmpName(0), RunPath("RASTER.NC"), "RASTER", true, 0);
    const std::string program = ReadAll(RunPath("RASTER.NC"));
    ASSERT_FALSE(program.empty());
    std::string calls;
    ASSERT_TRUE(InterpretWithRs274(RunDir(), program, "T1 P1 D0.05 Z0 ;raster\n", calls))
        << program.substr(0, 2000) << ReadAll(RunPath("rs274.log"));
    i32 plunges = 0;
    f64 lowest = 0;
    for (const TCanonMove& m : CanonMoves(calls)) {
        lowest = std::min(lowest, m.to.z);
        // The approach to Z 0 is no plunge; the cut below it is.
        if (m.kind == 'F' && m.to.z < m.from.z - 1e-6 && m.to.z < -1e-6 && std::fabs(m.to.x - m.from.x) < 1e-6 &&
            std::fabs(m.to.y - m.from.y) < 1e-6)
            ++plunges;
    }
    EXPECT_EQ(plunges, marks) << program.substr(0, 2000);
    EXPECT_NEAR(lowest, -deepest, 1e-3) << program.substr(0, 2000);
}

}  // namespace
}  // namespace quor::test
