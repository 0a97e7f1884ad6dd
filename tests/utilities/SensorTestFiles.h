// Helpers of the sensor-chart tests: the Python side (sensor_oracle.py),
// the settings file that names the gateway's folders, and layer files read
// back as records.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

inline std::string FileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::string SensorOracle() { return std::string(QUOR_SOURCE_DIR) + "/tests/utilities/sensor_oracle.py"; }

// Runs the oracle with the arguments; its output, or a failure.
inline std::string RunSensorOracle(const std::string& args, const std::string& outFile) {
    const std::string cmd = OraclePython() + " '" + SensorOracle() + "' " + args + " > '" + outFile + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return FileBytes(outFile);
}

// QUORWEB.TXT in the run directory naming the three folders below it
// (created): "nubo/", "export/" and "history/".
inline void WriteSensorFolders(const std::string& runDir) {
    for (const char* d : {"nubo", "export", "history"}) std::filesystem::create_directories(runDir + d);
    std::ofstream f(runDir + "QUORWEB.TXT", std::ios::binary);
    f << "SensorFolder=" << runDir << "nubo\r\nDailyExportFolder=" << runDir << "export\r\n"
      << "SensorHistoryFolder=" << runDir << "history\r\n";
}

inline std::vector<TVectorRecord> LayerRecords(const std::string& path) {
    const std::string bytes = FileBytes(path);
    std::vector<TVectorRecord> out(bytes.size() / 13);
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * 13);
    return out;
}

}  // namespace quor::test
