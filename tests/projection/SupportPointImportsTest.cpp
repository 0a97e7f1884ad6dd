// Measured points into the working relief, with the relief definition
// answered by script: the depth and start height of the points, a
// cancelled definition or an Esc in the isometric preview that gives back
// the relief and the layout limits byte for byte, a measured hemisphere
// whose heights the relief holds at every measured point, and the relief
// workspace's row 3307 that imports the mirror surface of layer 11.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "projection/SupportPointImportCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"

namespace quor {
namespace {

class SupportPointImports : public test::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    TReliefHeader Header() {
        TReliefHeader h{};
        const std::string bytes = ReadAll(RunPath("RELAR0.TMR"));
        EXPECT_GE(bytes.size(), sizeof h);
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    // The height in mm of the grid point nearest to (x, y); the file's
    // first row is the top one (the largest y).
    f64 HeightAt(f64 x, f64 y) {
        const TReliefHeader h = Header();
        const std::vector<i16> v = test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR")));
        const f32 dx = h.dx, dy = h.dy, x0 = h.x0, y0 = h.y0, z0 = h.z0, dz = h.dz;
        const int columns = h.columns;
        const int c = int(std::lround((x - x0) / dx)), r = int(std::lround((y - y0) / dy));
        const int fileRow = int(h.rows) - 1 - r;
        return f64(z0) + f64(dz) * v[std::size_t(fileRow * columns + c)];
    }
    // A relief and layout limits, then the import refused by the script.
    void RefusedImport(const std::string& script) {
        const std::string before = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 3, .zmax = 9},
                                                         {1, 2, 3, 4, 5, 9});
        WriteAll(RunPath("RELAR0.TMR"), before);
        LayoutLimits.min.x = -7;
        LayoutLimits.max.x = 77;
        LayoutLimits.min.y = -3;
        LayoutLimits.max.y = 33;
        const TExtent2D limits = LayoutLimits;
        WritePoints("VekAR1.TMP", {{11, 0, 0, 0}, {12, 0, 0, 1}, {12, 5, 0, 1}, {11, 0, 5, 0}, {12, 5, 5, 2}});
        Script(script);
        i16 r1 = 4, r2 = 4;
        EXPECT_FALSE(PointsToRelief(RunPath("VekAR1.TMP"), "T", r1, r2, 1, 5, 5));
        test::Drain(Backend());
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
        EXPECT_EQ(std::memcmp(&LayoutLimits, &limits, sizeof limits), 0);
    }
    void WritePoints(const std::string& name, const std::vector<TVectorRecord>& recs) {
        std::string bytes;
        for (const TVectorRecord& r : recs) bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        WriteAll(RunPath(name), bytes);
    }
};

TEST_F(SupportPointImports, DepthAndStartHeightOfThePoints) {
    // Rows along X 1 mm apart, z from 2 to 7.
    std::vector<TVectorRecord> recs;
    for (int r = 0; r <= 5; ++r) {
        recs.push_back({11, 0, f32(r), 0});
        for (int c = 0; c <= 10; ++c) recs.push_back({12, f32(c), f32(r), f32(2 + r)});
    }
    WritePoints("VekAR1.TMP", recs);
    Script("wait 200\nkey F1\nwait 100\n");
    i16 r1 = 4, r2 = 4;
    ASSERT_TRUE(PointsToRelief(RunPath("VekAR1.TMP"), "T", r1, r2, 1, 1, 1));
    test::Drain(Backend());
    const TReliefHeader h = Header();
    const f32 z0 = h.z0, dz = h.dz, dx = h.dx, x0 = h.x0;
    EXPECT_NEAR(z0, 2, 1e-4);
    // Heights over the start height: 7 - z, every row's first point too.
    EXPECT_NEAR(dz * h.zmax, 5, dz);
    for (int r = 0; r <= 5; ++r) EXPECT_NEAR(HeightAt(0, r), 2 + 5 - r, dz + 1e-4) << r;
    EXPECT_NEAR(dx, 1, 1e-4);
    EXPECT_NEAR(x0, 0, 1e-4);
    EXPECT_EQ(h.columns, 11);
    EXPECT_EQ(h.rows, 6);
    const f32 maxX = LayoutLimits.max.x;
    EXPECT_NEAR(maxX, 10, 1e-4);
}

// A refused import gives back the relief and the layout limits byte for
// byte: the relief definition cancelled, or an Esc confirmed while the
// preview draws (it waits in the key buffer; no definition is asked for).
TEST_F(SupportPointImports, CancelledDefinitionRestoresReliefAndLimits) {
    RefusedImport("wait 200\nkey Esc\nwait 100\n");
}

TEST_F(SupportPointImports, EscInThePreviewRestoresReliefAndLimits) {
    RefusedImport("key Esc\nwait 20\nanswer yes\nwait 100\n");
}

TEST_F(SupportPointImports, MeasuredHemisphereBecomesTheRelief) {
    // A 30 x 20 grid, 1 mm steps, over a sphere of radius 20 around
    // (14.5, 8.5); Z words are the probed heights in micrometres below the
    // reference height 30 mm.
    std::string mes = "0 0 0 0 29000 19000 1000 1000 30000\r\n";
    std::vector<f64> probe;
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i) {
            const f64 rr = (i - 14.5) * (i - 14.5) + (j - 8.5) * (j - 8.5);
            const long z = std::lround(std::sqrt(400.0 - rr) * 1000.0);
            probe.push_back(f64(z) * 0.001);
            mes += "X" + std::to_string(i * 1000) + " Y" + std::to_string(j * 1000) + " Z" + std::to_string(z) +
                   "\r\n";
        }
    WriteAll(RunPath("HEMI.MES"), mes);
    Script("wait 5000\nkey F1\nwait 100\n");
    ImportMesPoints(RunPath("HEMI.MES"));
    test::Drain(Backend());
    const TReliefHeader h = Header();
    ASSERT_EQ(h.columns, 30);
    ASSERT_EQ(h.rows, 20);
    const f32 dz = h.dz;
    // The relief keeps the measured surface: the height at each point is
    // the probe's height over the lowest probed point, over the start height.
    f64 low = 1e9, top = -1e9;
    for (f64 p : probe) low = std::min(low, p), top = std::max(top, p);
    const f32 z0 = h.z0;
    EXPECT_NEAR(z0, 30 - top, 1e-3);
    for (int j = 0; j < 20; ++j)
        for (int i = 0; i < 30; ++i) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            EXPECT_NEAR(HeightAt(i, j), f64(z0) + probe[std::size_t(j * 30 + i)] - low, f64(dz) + 0.01);
        }
}

TEST_F(SupportPointImports, MirrorSurfaceOfLayer11FromTheReliefWorkspaceRow) {
    const TCommandHandler row = ReliefRowHandler(3307);
    ASSERT_NE(row, nullptr);
    // An empty layer file: message 42, the relief as it was.
    const std::string before = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 3, .zmax = 9},
                                                     {1, 2, 3, 4, 5, 9});
    WriteAll(RunPath("RELAR0.TMR"), before);
    WriteAll(RunPath("WLayer11.TMP"), "");
    Script("wait 100\nanswer ok\nwait 100\n");
    row();
    test::Drain(Backend());
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    // Rows of points along X 0.01 mm apart, 0.02 mm between the rows (the
    // mirror surface brings no grid steps: the finest raster is taken).
    std::vector<TVectorRecord> recs;
    for (int r = 0; r <= 3; ++r) {
        recs.push_back({11, 0, 0.02f * f32(r), 0});
        for (int c = 0; c <= 8; ++c) recs.push_back({12, 0.01f * f32(c), 0.02f * f32(r), f32(1 + 0.5 * r)});
    }
    WritePoints("WLayer11.TMP", recs);
    Script("wait 200\nkey F1\nwait 100\n");
    row();
    test::Drain(Backend());
    const TReliefHeader h = Header();
    const f32 z0 = h.z0;
    EXPECT_NEAR(z0, 1, 1e-4);
    // Values are depths: the deepest row is the lowest.
    EXPECT_NEAR(HeightAt(0.04, 0.06), 1, f64(h.dz) + 1e-4);
    EXPECT_NEAR(HeightAt(0.04, 0), 2.5, f64(h.dz) + 1e-4);
    const f32 minX = LayoutLimits.min.x, minY = LayoutLimits.min.y;
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
}

}  // namespace
}  // namespace quor
