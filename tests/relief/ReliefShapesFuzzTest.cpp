// Damaged profile and triangle files: mutated seeds (bit flips, cut files,
// header kinds, huge and non-finite floats, appended bytes) through
// LoadProfilePoints / LoadProfileSamples and RasterizeTriangleFile. Every
// case ends with finite samples, a count within the array, and a layer of
// unset points or heights within the range the finite corners allow; the
// sanitizer build watches every read.
// QUOR_RELIEF_SHAPES_FUZZ_CASES sets the number of cases (default 300, fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefShapesTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "relief/TriangleRaster.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class ReliefShapesFuzz : public test::RunDirTest {
protected:
    void TearDown() override {
        ReliefIoState = 0;
        CamError = 0;
        test::RunDirTest::TearDown();
    }
};

i32 ShapesFuzzCases() {
    const char* env = std::getenv("QUOR_RELIEF_SHAPES_FUZZ_CASES");
    return env ? std::max(1, std::atoi(env)) : 300;
}

std::string ShapesMutate(std::string bytes, std::mt19937& rng, i32 recordSize) {
    const f32 odd[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e30f, 1e30f,
                       0.0f, -0.0f};
    const int rounds = 1 + int(rng() % 4);
    for (int r = 0; r < rounds; ++r) {
        switch (rng() % 6) {
        case 0:
            if (!bytes.empty()) {
                const std::size_t at = rng() % bytes.size();
                bytes[at] = char(u8(bytes[at]) ^ u8(1u << (rng() % 8)));
            }
            break;
        case 1: bytes.resize(rng() % (bytes.size() + 1)); break;
        case 2:  // a kind byte: header kinds, moves, lines
            if (bytes.size() >= std::size_t(recordSize)) {
                const u8 kinds[] = {135, 136, 139, 10, 11, 0, 255};
                bytes[std::size_t(recordSize) * (rng() % (bytes.size() / std::size_t(recordSize)))] =
                    char(kinds[rng() % 7]);
            }
            break;
        case 3:  // an odd float in a coordinate
            if (bytes.size() >= 5) {
                const std::size_t at = 1 + std::size_t(rng() % ((bytes.size() - 1) / 4)) * 4;
                if (at + 4 <= bytes.size()) test::PutLe<f32>(bytes, at, odd[rng() % 6]);
            }
            break;
        case 4: bytes += bytes.substr(0, rng() % (bytes.size() + 1)); break;  // repeated records
        default: {  // the byte drawn before the count: one order on every compiler
            const char fill = char(rng());
            bytes.append(std::size_t(rng() % 30), fill);
            break;
        }
        }
    }
    return bytes;
}

TEST_F(ReliefShapesFuzz, DamagedProfileFiles) {
    std::vector<TVectorRecord> tm1 = {MakeRecord(136, 0, 0, 0), MakeRecord(11, 0, 0, 0)};
    for (i32 k = 1; k < 40; ++k) tm1.push_back(MakeRecord(10, f32(k) * 0.25f, std::sqrt(f32(k)), 0));
    std::vector<TQ2RRecord> pli = {{137, 1, 1}, {11, 0, 2}, {10, 1, 1.5f}, {10, 3, 0.5f}, {10, 5, 0}};
    const std::string seeds[] = {
        std::string(reinterpret_cast<const char*>(tm1.data()), tm1.size() * 13),
        std::string(reinterpret_cast<const char*>(pli.data()), pli.size() * 9),
    };
    std::vector<TProfilePoint> points(kProfilePointsMax + 1);
    auto curve = std::make_unique<TProfileCurve>();
    // Cut files, 0xFF headers and count bombs: finite points; a file cut
    // inside a record says so.
    OpenMessageFile();
    const std::string partNotice = MessageText(kMsgProfileRecordCut, -39);
    ASSERT_FALSE(partNotice.empty());
    for (int which = 0; which < 2; ++which)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seeds[which])) {
            SCOPED_TRACE(edge.what);
            const std::string file = RunPath(which == 0 ? "edge.TM1" : "edge.PLI");
            WriteAll(file, edge.bytes);
            test::BoxRecorder boxes;
            i32 count = -1;
            LoadProfilePoints(file, points.data(), count);
            ASSERT_GE(count, 0);
            for (i32 k = 0; k < count; ++k)
                ASSERT_TRUE(std::isfinite(points[std::size_t(k)].x) && std::isfinite(points[std::size_t(k)].y));
            bool told = false;
            for (const std::string& t : boxes.Texts()) told = told || t.find(partNotice) != std::string::npos;
            EXPECT_EQ(told, edge.bytes.size() % (which == 0 ? 13 : 9) != 0);
            ReliefIoState = 0;
        }
    std::mt19937 rng(1147);
    for (i32 n = 0; n < ShapesFuzzCases(); ++n) {
        const bool vector = n % 2 == 0;
        const std::string file = RunPath(vector ? "fuzz.TM1" : "fuzz.PLI");
        WriteAll(file, ShapesMutate(seeds[vector ? 0 : 1], rng, vector ? 13 : 9));
        i32 count = -1;
        LoadProfilePoints(file, points.data(), count);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, kProfilePointsMax);
        for (i32 k = 0; k < count; ++k) {
            ASSERT_TRUE(std::isfinite(points[std::size_t(k)].x) && std::isfinite(points[std::size_t(k)].y)) << n;
        }
        LoadProfileSamples(file, *curve, 1, 1);
        ReliefIoState = 0;
    }
    // Files of 0, 8 and 13 x 2001 bytes.
    for (std::size_t size : {std::size_t(0), std::size_t(8), std::size_t(13 * 2001)}) {
        WriteAll(RunPath("size.TM1"), std::string(size, '\x0a'));
        i32 count = -1;
        LoadProfilePoints(RunPath("size.TM1"), points.data(), count);
        EXPECT_EQ(count, size >= 13 ? 2000 : 0) << size;
    }
}

TEST_F(ReliefShapesFuzz, DamagedTriangleFiles) {
    ASSERT_TRUE(test::RunReliefOracle("triangle_oracle.py", "mesh sphere24 '" + RunPath("seed.tri") + "'"));
    const std::string seed = ReadAll(RunPath("seed.tri"));
    std::mt19937 rng(2147);
    const test::TestGrid g{40, 40, -11, -11, 0.55f, 0.55f, 0, 0.01f};
    for (i32 n = 0; n < ShapesFuzzCases(); ++n) {
        const std::string bytes = ShapesMutate(seed, rng, 39);
        WriteAll(RunPath("fuzz.tri"), bytes);
        // The largest finite |z| of the whole triangles read bounds every
        // height written.
        f64 zmax = 0;
        const std::size_t whole = bytes.size() / 39 * 39;
        for (std::size_t at = 0; at + 13 <= whole; at += 13) {
            const f32 z = test::GetLe<f32>(bytes, at + 9);
            if (std::isfinite(z)) zmax = std::max(zmax, std::fabs(f64(z)));
        }
        TReliefRaster layer;
        ASSERT_TRUE(test::BlankLayer(layer, g));
        const i32 skipped = RasterizeTriangleFile(RunPath("fuzz.tri"), layer, MakeRecord(0, 0, 0, 0), 0.3f, 0, 0, false);
        ASSERT_GE(skipped, 0);
        for (i32 r = 0; r < layer.Rows(); ++r)
            for (i32 c = 0; c < layer.Columns(); ++c) {
                const i16 v = layer.Row(r)[c];
                ASSERT_TRUE(v == kReliefUnset || std::fabs(v * 0.01) <= std::min(zmax, 327.67) + 0.02)
                    << n << ": " << v;
            }
        ReliefIoState = 0;
    }
}

}  // namespace
}  // namespace quor
