// The scan raster tests' pictures: 1-bit TIFFs written by PIL and byte by
// byte (tests/drawing/oracles/scan_pictures.py) into a folder made once per
// process, and what PIL reads from a picture as packed scan rows.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "platform/Pascal.h"
#include "support/OraclePython.h"

namespace quor::test {

// The folder with the fixtures (trailing '/'): NAME.tif and, for the ones
// PIL reads, NAME.bits with its decoding.
inline const std::string& ScanFixtureDir() {
    static const std::string dir = [] {
        const std::string d = ::testing::TempDir() + "quor_scan_tiffs_" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/drawing/oracles/scan_pictures.py' fixtures '" + d + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return d + "/";
    }();
    return dir;
}

// What PIL reads from a picture: its size and its rows packed as scan rows.
struct PilScan {
    i32 width = 0, height = 0;
    std::string bits;
};

inline PilScan PilReadsScan(const std::string& path) {
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/drawing/oracles/scan_pictures.py' dump '" + path + "'";
    PilScan out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    pclose(p);
    std::istringstream in(text);
    std::string key, hex;
    while (in >> key) {
        if (key == "size") {
            in >> out.width >> out.height;
        } else if (key == "row" && in >> hex) {
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                out.bits.push_back(char(std::stoi(hex.substr(k, 2), nullptr, 16)));
        }
    }
    return out;
}

}  // namespace quor::test
