// Shared by the scan raster tests: the oracle script, a folder of picture
// fixtures made once per process, rasters written as Scan0.TMP and traced
// contour files read back.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/ScanRaster.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "support/OraclePython.h"

namespace quor::test {

inline std::string ScanOracle() {
    return quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/pictures/oracles/scan_oracles.py' ";
}

// Runs a command; its exit code and what it printed.
inline int RunScanOracle(const std::string& args, std::string* output = nullptr) {
    FILE* p = popen((ScanOracle() + args + " 2>&1").c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int rc = pclose(p);
    if (output) *output = text;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The picture fixtures (trailing '/').
inline const std::string& ScanPictureDir() {
    static const std::string dir = [] {
        const std::string d = ::testing::TempDir() + "quor_scan_pictures_" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        EXPECT_EQ(RunScanOracle("pictures '" + d + "'"), 0);
        return d + "/";
    }();
    return dir;
}

inline std::string ScanFileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void ScanFileWrite(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
}

// A width x height raster (width a multiple of 8) whose pixel (x, y) is
// black when black(x, y).
template <class F>
std::string ScanBits(i32 width, i32 height, F black) {
    std::string bytes(std::size_t(width / 8) * std::size_t(height), '\0');
    for (i32 y = 0; y < height; ++y)
        for (i32 x = 0; x < width; ++x)
            if (black(x, y)) bytes[std::size_t(y * (width / 8) + x / 8)] |= char(0x80 >> (x % 8));
    return bytes;
}

inline bool ScanBit(const std::string& bits, i32 width, i32 x, i32 y) {
    return (u8(bits[std::size_t(y * (width / 8) + x / 8)]) & (0x80 >> (x % 8))) != 0;
}

inline std::vector<TVectorRecord> ReadVectorRecords(const std::string& path) {
    const std::string b = ScanFileBytes(path);
    std::vector<TVectorRecord> out(b.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

inline int CountKind(const std::vector<TVectorRecord>& r, u8 kind) {
    int n = 0;
    for (const TVectorRecord& v : r) n += v.kind == kind;
    return n;
}

// Area (shoelace) of each contour of a record list.
inline std::vector<double> ContourAreas(const std::vector<TVectorRecord>& r) {
    std::vector<double> areas;
    std::vector<std::pair<double, double>> ring;
    auto close = [&] {
        if (ring.size() >= 3) {
            double s = 0;
            for (std::size_t k = 0; k < ring.size(); ++k) {
                const auto& a = ring[k];
                const auto& b = ring[(k + 1) % ring.size()];
                s += a.first * b.second - b.first * a.second;
            }
            areas.push_back(s / 2);
        }
        ring.clear();
    };
    for (const TVectorRecord& v : r) {
        if (v.kind == 11) close();
        ring.emplace_back(double(v.x), double(v.y));
    }
    close();
    return areas;
}

}  // namespace quor::test
