// The .PSP reader and the plane text parser over damaged input: seeds from
// the writer mutated (bit flips, cuts, values that are no number, records
// repeated, bytes appended) and plane lines with wrong columns, huge or
// non-numeric fields, binary bytes and no end. Whatever comes, a file is
// either taken whole or refused with every plane at the default, nothing
// past the plane blocks of the record changes, and no plane holds a number
// that is not finite (the sanitizer build watches the reads).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "projection/LayerPlanes.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"

namespace quor {
namespace {

class PlaneFileFuzz : public test::RunDirTest {};

bool PlanesFinite(const TProjectionSettings& s) {
    for (int n = 0; n < kLayerPlaneCount; ++n) {
        const TLayerPlane p = LayerPlaneOf(s, n);
        for (int k = 0; k < 3; ++k) {
            const f32 d = p.depth[k], x = p.point[k].x, y = p.point[k].y;
            if (!std::isfinite(d) || !std::isfinite(x) || !std::isfinite(y)) return false;
        }
    }
    return true;
}

// Everything outside the plane blocks is as it was.
bool RestKept(const TProjectionSettings& a, const TProjectionSettings& b) {
    const u8* x = reinterpret_cast<const u8*>(&a);
    const u8* y = reinterpret_cast<const u8*>(&b);
    return std::memcmp(x, y, kLayerPlanesAt) == 0 &&
           std::memcmp(x + kLayerPlanesAt + kPlaneFileBytes, y + kLayerPlanesAt + kPlaneFileBytes,
                       sizeof(TProjectionSettings) - std::size_t(kLayerPlanesAt + kPlaneFileBytes)) == 0;
}

TEST_F(PlaneFileFuzz, DamagedPlaneFilesAreTakenWholeOrRefused) {
    TExtent2D layout{};
    layout.min = {1, 0, 0};
    layout.max = {5, 120, 80};
    TProjectionSettings seed{};
    std::memset(&seed, 0x5A, sizeof seed);
    SetDefaultLayerPlanes(seed, layout);
    for (int n = 0; n < 7; ++n) {
        TLayerPlane p = LayerPlaneOf(seed, n);
        for (int k = 0; k < 3; ++k) {
            p.point[k].kind = 10;
            p.point[k].x = f32(10 * n + 7 * k);
            p.point[k].y = f32(3 * k * k + n);
            p.depth[k] = 0.5f * f32(k + n);
        }
        SetLayerPlane(seed, n, p);
        ComputeLayerPlane(seed, n, layout);
    }
    ASSERT_TRUE(SavePlaneFile("seed.PSP", seed));
    std::ifstream f("seed.PSP", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    const TLayerPlane def = DefaultLayerPlane(layout);
    // Cut files, 0xFF headers and count bombs: taken only as whole blocks.
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(bytes)) {
        SCOPED_TRACE(edge.what);
        WriteAll(RunPath("case.PSP"), edge.bytes);
        TProjectionSettings s = seed;
        const bool taken = LoadPlaneFile("case.PSP", s, layout);
        EXPECT_TRUE(RestKept(s, seed));
        EXPECT_TRUE(PlanesFinite(s));
        if (edge.cut) { EXPECT_FALSE(taken); }
    }
    std::mt19937 rng(20261217);
    for (int c = 0; c < 300; ++c) {
        std::string mutated = test::MutateOutsideBytes(c % 2 ? bytes : bytes.substr(0, 48 * (c % 9)), rng, 48);
        {
            std::ofstream out("case.PSP", std::ios::binary | std::ios::trunc);
            out.write(mutated.data(), std::streamsize(mutated.size()));
        }
        TProjectionSettings s = seed;
        const bool taken = LoadPlaneFile("case.PSP", s, layout);
        EXPECT_TRUE(RestKept(s, seed)) << c;
        EXPECT_TRUE(PlanesFinite(s)) << c;
        if (taken) {
            EXPECT_EQ(mutated.size() % 48, 0u) << c;
            EXPECT_LE(mutated.size(), 2448u) << c;
            EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&s) + kLayerPlanesAt, mutated.data(), mutated.size()), 0)
                << c;
        } else {
            for (int n = 0; n < kLayerPlaneCount; ++n)
                EXPECT_EQ(std::memcmp(reinterpret_cast<const u8*>(&s) + kLayerPlanesAt + 48 * n, &def, 48), 0) << c;
        }
    }
}

TEST_F(PlaneFileFuzz, PlaneLinesWithWrongColumnsAndFields) {
    TExtent2D layout{};
    layout.min = {1, 0, 0};
    layout.max = {5, 120, 80};
    TProjectionSettings seed{};
    SetDefaultLayerPlanes(seed, layout);
    const auto lines = PlaneTextLines(seed, 5);
    const char* const fields[] = {"nan", "inf", "-inf", "1e40", "1e39*1e39", "abc", "", "        ", "9999999999",
                                  "-0", "1/0", "((((", "2+", "\x01\xff", "3.5.5"};
    std::mt19937 rng(4242);
    for (int c = 0; c < 2000; ++c) {
        std::string line = lines[rng() % lines.size()];
        switch (rng() % 5) {
        case 0: {
            const std::size_t at = std::min<std::size_t>(line.size(), 10 + 11 * (rng() % 3));
            line.replace(at, 8, fields[rng() % 15]);
            break;
        }
        case 1: {
            const std::size_t at = rng() % (line.size() + 1);
            const std::size_t len = 1 + rng() % 300;
            line.insert(at, std::string(len, char(rng() % 256)));
            break;
        }
        case 2: line.resize(rng() % (line.size() + 1)); break;
        case 3: {
            const std::size_t at = rng() % (line.size() + 1);
            line.erase(at, 1 + rng() % 4);
            break;
        }
        default:
            for (char& ch : line)
                if (rng() % 6 == 0) ch = char(rng() % 256);
            break;
        }
        TProjectionSettings s = seed;
        ParsePlaneLine(line, s);
        EXPECT_TRUE(RestKept(s, seed)) << line;
        for (int n = 0; n < kLayerPlaneCount; ++n) {
            const TLayerPlane p = LayerPlaneOf(s, n);
            for (int k = 0; k < 3; ++k) {
                const f32 d = p.depth[k], x = p.point[k].x, y = p.point[k].y;
                ASSERT_TRUE(std::isfinite(d) && std::isfinite(x) && std::isfinite(y)) << line;
            }
        }
    }
}

}  // namespace
}  // namespace quor
