// Damaged address files through the sender reader of the VDA-FS export:
// lines cut, joined, made long, bytes flipped, control characters and
// NUL bytes put in, after the seed cut at 10, 50, 75 and 90 %, its 0xFF
// headers and count bombs. Nothing crashes; the firm and address lines keep at
// most 255 characters without a control character, and the VDA file
// written with them keeps every line at 80 columns. QUOR_VDA_FUZZ_CASES
// sets the number of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "relief/ReliefLayers.h"
#include "relief_workspace/ReliefPatches.h"
#include "ReliefExchangeSupport.h"
#include "support/FuzzMutation.h"

namespace quor::test {
namespace {

class VdaSenderFuzz : public ReliefExchangeTest {};

bool SenderLineSound(const std::string& s) {
    if (s.size() > 255) return false;
    for (const char c : s)
        if (u8(c) < 32) return false;
    return s.empty() || s.back() != ' ';
}

TEST_F(VdaSenderFuzz, MutatedAddressFiles) {
    const std::string seed = "Gravur Meier GmbH\r\nHauptstrasse 1\r\n12345 Musterstadt\r\nTel. 0123 4567\r\nGermany\r\n";
    const std::vector<std::string> pieces = {"\r", "\n", "\r\n", std::string(1, '\0'), "\t", "\x1A", "  ",
                                             std::string(400, 'x'), "\xC4\xD6\xDC"};
    WriteRelief("R.TMR", ReliefSpec{.rows = 8, .columns = 8, .dx = 1, .dy = 1, .dz = 0.01f},
                [](i32 c, i32 r) { return i16(10 * c + r); });
    TReliefRaster raster;
    ReadRaster("R.TMR", raster);
    const int cases = FuzzCases("QUOR_VDA_FUZZ_CASES", 300);
    std::mt19937 rng(20261217);
    // The seed cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs, first (numbered from -1000 down), then the mutations.
    const std::vector<TFuzzEdgeFile> edges = FuzzEdgeFiles(seed);
    const int edgeCount = int(edges.size());
    for (int n = 0; n < edgeCount + cases; ++n) {
        const int k = n < edgeCount ? -1000 - n : n - edgeCount;
        std::string bytes = seed;
        if (n < edgeCount) bytes = edges[std::size_t(n)].bytes;
        else
            for (int m = 0; m < 1 + int(rng() % 4); ++m) {
                const std::size_t at = bytes.empty() ? 0 : rng() % bytes.size();
                if (rng() % 3 == 0) bytes = MutateOutsideBytes(std::move(bytes), rng, 0);
                else bytes.insert(std::min(at, bytes.size()), pieces[rng() % pieces.size()]);
            }
        WriteAll(RunPath(kVdaSenderFile), bytes);
        TVdaSender s;
        const bool firm = ReadVdaSender(RunPath(kVdaSenderFile), s);
        ASSERT_EQ(firm, !s.firm.empty()) << "case " << k;
        ASSERT_TRUE(SenderLineSound(s.firm)) << "case " << k;
        for (const std::string& a : s.address) ASSERT_TRUE(SenderLineSound(a)) << "case " << k;
        if (k % 25 != 0) continue;
        s.program = "QUOR";
        s.dateTime = "17.12.2026 00:00";
        WriteReliefPatchFile(raster, RunPath("out.vda"), 6, s, nullptr, 0.01f);
        const std::string vda = ReadAll(RunPath("out.vda"));
        ASSERT_EQ(vda.size() % 82, 0u) << "case " << k;
        for (std::size_t at = 0; at < vda.size(); at += 82)
            ASSERT_EQ(vda.substr(at + 80, 2), "\r\n") << "case " << k << " line " << at / 82;
    }
}

}  // namespace
}  // namespace quor::test
