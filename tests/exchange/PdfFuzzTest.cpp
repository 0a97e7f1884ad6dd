// The PDF reader takes files from anywhere: mutated fixture files (bit
// flips, cuts, huge counts and lengths, numbers beyond the float range,
// repeated and removed operators, damaged compressed streams) converted
// without a picture must end without a fault or a hang and leave a result
// file of whole records with finite coordinates. QUOR_PDF_FUZZ_CASES sets
// the number of mutated files for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "exchange/ExchangeServices.h"
#include "exchange/PdfImport.h"
#include "support/Fixture.h"
#include "PdfImportSupport.h"

namespace quor {
namespace {

std::string PdfFuzzRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the text at a random occurrence of one of the PDF's own words.
void PdfFuzzReplaceWord(std::string& bytes, std::mt19937& rng) {
    static const char* const kWords[] = {"/Length ", "/Count ", " re", " cm", " Do", " q", " Q", " c", "obj", "xref",
                                         "/MediaBox [", "/Size ", "stream", "/Filter"};
    static const char* const kInto[] = {"/Length 999999999 ", "/Count 2147483647 ", " 1e400 re",
                                        " 1000000000000000000000000000000000000000.0 0 0 1 0 0 cm", " Do Do",
                                        " q q q q", " Q Q Q", " -0 nan c", "ob", "xre", "/MediaBox [0 0 -1e39 ",
                                        "/Size -5 ", "strea", "/Filter /Nope"};
    const std::size_t w = rng() % std::size(kWords);
    std::vector<std::size_t> at;
    for (std::size_t p = bytes.find(kWords[w]); p != std::string::npos; p = bytes.find(kWords[w], p + 1)) at.push_back(p);
    if (at.empty()) return;
    const std::size_t p = at[rng() % at.size()];
    bytes.replace(p, std::string(kWords[w]).size(), kInto[w]);
}

std::string PdfFuzzMutate(const std::string& seed, std::mt19937& rng) {
    std::string bytes = seed;
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps && !bytes.empty(); ++s) {
        switch (rng() % 5) {
        case 0: bytes[rng() % bytes.size()] ^= char(1 << (rng() % 8)); break;
        case 1: bytes.resize(rng() % bytes.size()); break;
        case 2: PdfFuzzReplaceWord(bytes, rng); break;
        case 3: {  // a run of bytes copied elsewhere
            const std::size_t from = rng() % bytes.size();
            const std::size_t len = std::min<std::size_t>(bytes.size() - from, 1 + rng() % 200);
            bytes.insert(rng() % bytes.size(), bytes.substr(from, len));
            break;
        }
        default: {  // a run of bytes removed
            const std::size_t from = rng() % bytes.size();
            bytes.erase(from, std::min<std::size_t>(bytes.size() - from, 1 + rng() % 50));
            break;
        }
        }
    }
    return bytes;
}

class PdfFuzzTest : public test::RunDirTest {};

TEST_F(PdfFuzzTest, MutatedFilesEndWithoutFault) {
    ExchangeServices.showPdfErrors = [](const std::string&) {};
    PdfImportDir = sys::FromOsPath(RunDir());
    std::vector<std::string> seeds;
    for (const char* f : {"paths.pdf", "forms.pdf", "three.pdf", "objstm.pdf", "aes.pdf", "ps2pdf.pdf", "nest31.pdf",
                          "text.pdf", "rotate.pdf"})
        seeds.push_back(PdfFuzzRead(test::PdfFixture(f)));
    int cases = 300;
    if (const char* env = std::getenv("QUOR_PDF_FUZZ_CASES")) cases = std::atoi(env);
    std::mt19937 rng(20261214);
    const std::string file = RunPath("fuzz.pdf");
    for (int k = 0; k < cases; ++k) {
        const std::string& seed = seeds[std::size_t(k) % seeds.size()];
        WriteAll(file, PdfFuzzMutate(seed, rng));
        PdfSplineResolution = 1 + k % 12;
        ConvertPdfPage(sys::FromOsPath(file), PdfImportDir + "ergp.tks", "", 1 + k % 3);
        const std::string out = ReadAll(RunPath("ergp.tks"));
        ASSERT_EQ(out.size() % sizeof(TPdfVectorRecord), 0u) << "case " << k;
        for (const test::PdfRec& r : test::ReadPdfResult(RunPath("ergp.tks"))) {
            ASSERT_TRUE(std::isfinite(r.x) && std::isfinite(r.y)) << "case " << k;
            ASSERT_TRUE(r.code == kPdfMoveTo || r.code == kPdfDrawTo) << "case " << k;
        }
        ASSERT_NE(PdfImportLog.find("Number of vectors: "), std::string::npos) << "case " << k;
    }
}

}  // namespace
}  // namespace quor
