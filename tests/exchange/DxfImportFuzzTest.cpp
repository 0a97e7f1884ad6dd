// Damaged DXF files through the reader: the ezdxf fixtures (R12 and R2000
// with LWPOLYLINE, ELLIPSE, SPLINE, MTEXT and blocks of them) and hand-made
// files with bit flips, cuts, huge counts, values that are no numbers, long
// lines and stray keywords. Nothing crashes or hangs, and every record
// written holds finite numbers; cut seeds are told, insert bombs refused.
// QUOR_DXF_IMPORT_FUZZ_CASES sets the number of cases for longer runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "DxfImportSupport.h"

namespace quor {
namespace {

std::string DxfFuzzMutate(std::string s, std::mt19937& rng) {
    const char* pieces[] = {"\r\n",          "0\r\nINSERT\r\n2\r\nB\r\n", "73\r\n99999999\r\n", "1e999",
                            "nan",           "-inf",                      "0\r\nVERTEX\r\n",     "0\r\nSEQEND\r\n",
                            "0\r\nBLOCK\r\n", "0\r\nENDBLK\r\n",          "42\r\n1e300\r\n",     "41\r\n-1e-300\r\n",
                            "\n",            "\r",                        "0\r\nEOF\r\n",        "2\r\nENTITIES\r\n",
                            // Entities of later releases: huge counts, degree 0, no knots, ratio 0.
                            "0\r\nLWPOLYLINE\r\n90\r\n2147483647\r\n", "71\r\n0\r\n", "72\r\n0\r\n",
                            "0\r\nSPLINE\r\n71\r\n30\r\n", "40\r\n0\r\n", "0\r\nELLIPSE\r\n40\r\n0\r\n",
                            "42\r\n-1e20\r\n", "0\r\nMTEXT\r\n1\r\n\\P{\\S1^2;\r\n"};
    const int steps = 1 + int(rng() % 6);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 5) {
            case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
            case 1: s.resize(at); break;
            case 2: s.insert(at, pieces[rng() % (sizeof pieces / sizeof *pieces)]); break;
            case 3: {
                const std::size_t len = 1 + rng() % 12000;
                s.insert(at, std::string(len, "0123456789 .E-x"[rng() % 15]));
                break;
            }
            default: s.erase(at, 1 + rng() % 40); break;
        }
    }
    return s;
}

class DxfImportFuzzTest : public test::DxfImportTest {};

TEST_F(DxfImportFuzzTest, MutatedFiles) {
    DxfReadLimits.records = 100000;
    DxfReadLimits.arcSegments = 20000;
    ASSERT_TRUE(WriteFixtures());
    std::vector<std::string> seeds;
    for (const char* name : {"geom", "ins21r", "ansi", "r2000", "dashed", "later_mm", "later_in"}) seeds.push_back(ReadAll(RunPath(std::string(name) + ".dxf")));
    seeds.push_back(test::DxfGroups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B"}, {0, "INSERT"}, {8, "0"},
                                     {2, "B"}, {0, "ARC"}, {40, "3"}, {51, "90"}, {0, "ENDBLK"}, {0, "ENDSEC"}}) +
                    test::DxfEntities({{0, "INSERT"}, {2, "B"}, {41, "2"}, {42, "-1"}, {50, "30"}}));
    const char* env = std::getenv("QUOR_DXF_IMPORT_FUZZ_CASES");
    const int cases = env ? std::max(1, std::atoi(env)) : 300;
    std::mt19937 rng(20261215);
    test::BoxRecorder boxes;
    for (int k = 0; k < cases; ++k) {
        const std::string& seed = seeds[std::size_t(k) % seeds.size()];
        const test::DxfRead r = ReadText(DxfFuzzMutate(seed, rng));
        for (const TVectorRecord& x : r.records) {
            if (x.kind != 152 && x.kind != 153) {
                ASSERT_TRUE(std::isfinite(x.x) && std::isfinite(x.y) && std::isfinite(x.value))
                    << "case " << k << " kind " << int(x.kind);
            }
        }
        for (const TTextLine& t : r.texts) ASSERT_TRUE(std::isfinite(t.x) && std::isfinite(t.height)) << "case " << k;
        ASSERT_LE(i64(r.records.size()), DxfReadLimits.records) << "case " << k;
        boxes.Clear();
    }
}

// Every seed cut at 10, 50, 75 and 90 % is told as cut (or refused), never
// read as whole; nested inserts standing for 10^9 lines end at once.
TEST_F(DxfImportFuzzTest, CutSeedsAndInsertBombs) {
    ASSERT_TRUE(WriteFixtures());
    test::BoxRecorder boxes;
    for (const char* name : {"geom", "ins21r", "ansi", "r2000", "dashed"}) {
        const std::string seed = ReadAll(RunPath(std::string(name) + ".dxf"));
        ASSERT_EQ(ReadText(seed).error, kDxfOk) << name;
        EXPECT_EQ(DxfCutLine, -1) << name;
        for (const std::size_t percent : {10u, 50u, 75u, 90u}) {
            const test::DxfRead r = ReadText(seed.substr(0, seed.size() * percent / 100));
            EXPECT_TRUE(r.error != kDxfOk || DxfCutLine >= 0) << name << " cut at " << percent << " %";
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const test::DxfRead bomb = ReadText(test::DxfNestedInserts(9));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(bomb.flags & kDxfRecordsCapped);
}

}  // namespace
}  // namespace quor
