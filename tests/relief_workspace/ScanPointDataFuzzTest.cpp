// Damaged scanner point files and STL meshes through the readers of the
// relief import: scanner files written by the export, mutated (bit flips,
// cuts, inserted header lines, values that are no number, huge or
// negative, long lines); binary and ASCII meshes mutated the same way.
// Nothing crashes or hangs; a scanner file gives a relief that the relief
// check takes or no relief at all, and an STL file gives a usable centre
// and preview or is refused. QUOR_SCAN_FUZZ_CASES sets the number of cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief_workspace/ScanPointData.h"
#include "relief_workspace/StlImportCommands.h"
#include "relief_workspace/StlReliefImport.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

// Applies one to six edits, each at an offset drawn from the text as the earlier edits left it.
// The loop ends early once the text is empty, because rng() % s.size() would then divide by zero.
std::string TextFuzzMutate(std::string s, std::mt19937& rng, const std::vector<const char*>& pieces) {
    const int steps = 1 + int(rng() % 6);
    for (int k = 0; k < steps && !s.empty(); ++k) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 6) {
            case 0: s[at] = char(u8(s[at]) ^ u8(1u << (rng() % 8))); break;
            case 1: s.resize(at); break;
            case 2: s.insert(at, pieces[rng() % pieces.size()]); break;
            // Repeats one character 1 to 3000 times, giving overlong numbers or lines. The literal
            // holds 17 characters, so % 17 reaches indexes 0 to 16 and never its terminating zero.
            case 3: {
                const std::size_t len = 1 + rng() % 3000;
                s.insert(at, std::string(len, "0123456789 .E-x+/"[rng() % 17]));
                break;
            }
            case 4: s = MutateOutsideBytes(std::move(s), rng, 0); break;
            // The offset is below the size, so erase cannot throw, and a count running past the
            // end is clipped there.
            default: s.erase(at, 1 + rng() % 40); break;
        }
    }
    return s;
}

// Both error states are globals that outlive a test, so each test starts with them at zero.
class ReliefImportFuzz : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        OpenMessageFile();
        CamError = 0;
        ReliefIoState = 0;
    }
};

TEST_F(ReliefImportFuzz, MutatedScanPointFiles) {
    std::vector<std::string> seeds;
    for (const auto& [rows, cols] : std::vector<std::pair<i32, i32>>{{3, 4}, {12, 9}, {1, 30}}) {
        std::vector<i16> h;
        // The remainder keeps the heights within the 0 to 899 that the header states. In the
        // one-row shape, column 29 gives 1073 and wraps to 173; the other two shapes stay below
        // 900 anyway.
        for (i32 r = 0; r < rows; ++r)
            for (i32 c = 0; c < cols; ++c) h.push_back(i16((c * 37 + r * 11) % 900));
        WriteAll(RunPath("r.tmr"), ReliefFileBytes(ReliefSpec{.rows = rows, .columns = cols, .zmin = 0, .zmax = 899}, h));
        OutputScanPointFile(RunPath("r.tmr"), RunPath("seed.dat"));
        seeds.push_back(ReadAll(RunPath("seed.dat")));
        // An export that wrote next to nothing would leave the mutations without material, and the
        // cases would pass without testing the reader.
        ASSERT_GT(seeds.back().size(), 200u);
    }
    // The values aim at number limits: 1e999 is beyond a double, -40000 is below the i16 range of
    // the heights. The lone \n and \r break the CR LF pairing of the other lines.
    const std::vector<const char*> pieces = {"\r\n", "**\r\n", "FullRange=\r\n", "FullRange=1e999\r\n",
                                             "NumberDataLines=65534\r\n", "NumberDataInLine=-3\r\n",
                                             "ScanXStep=nan\r\n", "ScanYStep=E\r\n", "1e999 / 50\r\n",
                                             "-40000\r\n", "\n", "\r", "+-.E\r\n"};
    // Cut files, 0xFF headers and count bombs first: a cut file is refused.
    for (const std::string& seed : seeds)
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(seed)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("in.dat"), edge.bytes);
            ReadScanPointFile(RunPath("in.dat"), RunPath("out.tmr"));
            if (edge.cut) { EXPECT_NE(CamError, 0); }
            if (CamError == 0) { EXPECT_EQ(CheckReliefFile(RunPath("out.tmr")), TReliefCheck::Ok); }
            // Cleared by hand so that a refused file is not counted against the next one.
            CamError = 0;
            ReliefIoState = 0;
        }
    const int cases = FuzzCases("QUOR_SCAN_FUZZ_CASES", 400);
    // The fixed seed makes a run repeatable. The generator carries its state from case to case, so
    // a reported case k is reached again only by running the cases before it.
    std::mt19937 rng(20261216);
    for (int k = 0; k < cases; ++k) {
        WriteAll(RunPath("in.dat"), TextFuzzMutate(seeds[std::size_t(k) % seeds.size()], rng, pieces));
        // Puts a known file in place of the last case's output, so an earlier good relief cannot
        // pass for this case's result. It also gives the check for kScanDataEnded a file that must
        // be gone afterwards.
        WriteAll(RunPath("out.tmr"), "old");
        ReadScanPointFile(RunPath("in.dat"), RunPath("out.tmr"));
        const i32 e = CamError;
        // Any other code fails the test, so a new error of the reader has to be added here.
        ASSERT_TRUE(e == 0 || e == kScanDataEnded || e == kScanFileMissing || e == kScanHeaderBad ||
                    e == kScanFileOpen)
            << "case " << k << ": " << e;
        if (e == 0) {
            ASSERT_EQ(CheckReliefFile(RunPath("out.tmr")), TReliefCheck::Ok) << "case " << k;
            const std::vector<i16> v = ReliefHeights(ReadAll(RunPath("out.tmr")));
            TReliefHeader h{};
            ASSERT_TRUE(ReadReliefHeaderFile(RunPath("out.tmr"), h));
            for (const i16 x : v) ASSERT_TRUE(x >= 0 && x <= h.zmax) << "case " << k;
        } else if (e == kScanDataEnded) {
            ASSERT_FALSE(Exists(RunPath("out.tmr"))) << "case " << k;
        }
        CamError = 0;
        ReliefIoState = 0;
    }
}

// Builds the binary STL layout: 80 header bytes, a 32-bit facet count, then 50 bytes for each
// facet (normal 12, corners 36, attribute 2). The 72 facets of the test below make 84 + 3600 =
// 3684 bytes. The header text must fit in 80 bytes, as the copy does not check it.
std::string BinaryStl(const std::vector<std::array<f32, 9>>& facets, const char* header) {
    std::string s(80, ' ');
    std::memcpy(s.data(), header, std::strlen(header));
    const u32 n = u32(facets.size());
    s.append(reinterpret_cast<const char*>(&n), 4);
    for (const auto& f : facets) {
        const f32 normal[3] = {0, 0, 1};
        s.append(reinterpret_cast<const char*>(normal), 12);
        s.append(reinterpret_cast<const char*>(f.data()), 36);
        s.append(2, '\0');
    }
    return s;
}

TEST_F(ReliefImportFuzz, MutatedStlFiles) {
    std::vector<std::array<f32, 9>> facets;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) {
            // Each of the 36 cells gives two triangles. Neighbouring cells need not meet: cell
            // (2,2) ends at height 5 where cell (3,2) starts at 1.
            const f32 x = f32(i), y = f32(j), z = f32((i * j) % 5);
            facets.push_back({x, y, z, x + 1, y, z + 1, x, y + 1, z});
            facets.push_back({x + 1, y, z + 1, x + 1, y + 1, z, x, y + 1, z});
        }
    std::string ascii = "solid fuzz\n";
    for (const auto& f : facets) {
        ascii += "facet normal 0 0 1\nouter loop\n";
        for (int k = 0; k < 3; ++k)
            ascii += "vertex " + std::to_string(f[std::size_t(3 * k)]) + " " + std::to_string(f[std::size_t(3 * k + 1)]) +
                     " " + std::to_string(f[std::size_t(3 * k + 2)]) + "\n";
        ascii += "endloop\nendfacet\n";
    }
    ascii += "endsolid fuzz\n";
    // The second seed is binary but begins with "solid", the word that opens an ASCII file, so the
    // first word alone cannot settle the format.
    const std::vector<std::string> seeds = {BinaryStl(facets, "binary"), BinaryStl(facets, "solid header"), ascii};
    const std::vector<const char*> pieces = {"\n", "vertex nan 1 2\n", "vertex 1e39 0 0\n", "facet normal\n",
                                             "endsolid\n", "solid\n", "outer loop\n", "vertex 1 2\n"};
    // Cut files, 0xFF headers and count bombs first: a cut file is refused
    // or taken with the cut-file notice.
    const std::string cutNotice = MessageText(kMsgFileCut, -39);
    // An empty notice would be found in every text, and any box at all would then count as the
    // cut-file notice.
    ASSERT_FALSE(cutNotice.empty());
    for (const std::string& seed : seeds)
        for (const TFuzzEdgeFile& edge : FuzzEdgeFiles(seed, 84)) {
            SCOPED_TRACE(edge.what);
            WriteAll(RunPath("in.stl"), edge.bytes);
            TStlImport run;
            run.fileName = RunPath("in.stl");
            BoxRecorder boxes;
            const bool taken = ReadStlForImport(run);
            bool told = false;
            for (const std::string& t : boxes.Texts()) told = told || t.find(cutNotice) != std::string::npos;
            if (edge.cut) { EXPECT_TRUE(!taken || told); }
            CamError = 0;
            ReliefIoState = 0;
        }
    const int cases = FuzzCases("QUOR_SCAN_FUZZ_CASES", 400);
    std::mt19937 rng(20261217);
    for (int k = 0; k < cases; ++k) {
        const std::string& seed = seeds[std::size_t(k) % seeds.size()];
        // With three seeds, k % 3 == 2 is exactly the ASCII one, so the text edits go to it and
        // the byte edits to the two binary seeds. Reordering or adding seeds breaks this pairing.
        const std::string bytes = k % 3 == 2 ? TextFuzzMutate(seed, rng, pieces) : MutateOutsideBytes(seed, rng, 0);
        WriteAll(RunPath("in.stl"), bytes);
        TStlImport run;
        run.fileName = RunPath("in.stl");
        // Refusal is a valid outcome; the checks below apply only to meshes that were taken.
        if (!ReadStlForImport(run)) {
            CamError = 0;
            ReliefIoState = 0;
            continue;
        }
        ASSERT_TRUE(std::isfinite(run.centre.x) && std::isfinite(run.centre.y) && std::isfinite(run.centre.value))
            << "case " << k;
        ASSERT_TRUE(run.cube.min.x <= run.centre.x && run.centre.x <= run.cube.max.x) << "case " << k;
        std::vector<TTriangleRecord> preview;
        // The preview and the extent work from kStlTriangleFile rather than from in.stl. An empty
        // preview is accepted; only a negative result fails.
        ASSERT_GE(LoadStlPreviewTriangles(kStlTriangleFile, preview), 0) << "case " << k;
        TExtent3D turned{};
        // The extent is not compared with anything; the call just has to return for whatever
        // triangles were taken.
        RotatedTriangleExtent(kStlTriangleFile, run.centre, 0.3f, 0.2f, 0.1f, turned);
    }
}

}  // namespace
}  // namespace quor::test
