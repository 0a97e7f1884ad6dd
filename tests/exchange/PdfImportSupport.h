// Shared by the PDF import tests: the fixture files (made by pdf_fixtures.py
// at build time, QUOR_PDF_FIXTURES_DIR; without it, once per test process
// into a temporary folder), the result file read back, and running a
// command for its output.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "exchange/PdfImport.h"
#include "platform/PascalFile.h"
#include "support/OraclePython.h"

namespace quor::test {

// The folder of the generated fixtures (an operating-system path with '/').
inline std::string& PdfFixtureDirRef() {
    static std::string dir;  // test-only: made once per process
    return dir;
}

inline const std::string& PdfFixtureDir() {
#ifdef QUOR_PDF_FIXTURES_DIR
    static const std::string dir = QUOR_PDF_FIXTURES_DIR;
#else
    std::string& dir = PdfFixtureDirRef();
    if (dir.empty()) {
        dir = (std::filesystem::temp_directory_path() / ("quor-pdf-" + std::to_string(getpid()))).string() + "/";
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/exchange/pdf_fixtures.py' '" + dir + "' > '" + dir + ".log' 2>&1";
        std::filesystem::create_directories(dir);
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "the PDF fixtures cannot be made: " << cmd;
    }
#endif
    return dir;
}

// Removes the fixtures at the end of the test process.
class PdfFixtureCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        if (!PdfFixtureDirRef().empty()) std::filesystem::remove_all(PdfFixtureDirRef());
    }
};

inline std::string PdfFixture(const std::string& name) { return PdfFixtureDir() + name; }
inline std::string PdfSystemName(const std::string& osPath) { return sys::FromOsPath(osPath); }

// Runs a shell command; its standard output, and its exit status in status.
inline std::string PdfRunCommand(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

// A result record unpacked, so that checks can bind to its fields.
struct PdfRec {
    i16 code;
    f32 x, y;
    u8 zero;
};

inline std::vector<PdfRec> ReadPdfResult(const std::string& osPath) {
    std::ifstream in(osPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<PdfRec> recs;
    for (std::size_t k = 0; k + sizeof(TPdfVectorRecord) <= bytes.size(); k += sizeof(TPdfVectorRecord)) {
        TPdfVectorRecord r;
        std::memcpy(&r, bytes.data() + k, sizeof r);
        recs.push_back(PdfRec{r.code, r.x, r.y, r.zero});
    }
    return recs;
}

}  // namespace quor::test
