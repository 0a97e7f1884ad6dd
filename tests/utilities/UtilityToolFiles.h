// Helpers of the file-tool tests: the settings file naming every folder of
// the tools below the run directory, and small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "SensorTestFiles.h"

namespace quor::test {

// QUORWEB.TXT naming the sensor folders (nubo/, export/, history/) and the
// tools' folders: meter/, daylog/, adr/, profile/, ref/, search/ (created).
inline void WriteToolFolders(const std::string& runDir) {
    WriteSensorFolders(runDir);
    const char* keys[][2] = {{"MeterLogFolder", "meter"},          {"DayLogFolder", "daylog"},
                             {"AddressFolder", "adr"},             {"BrowserProfileFolder", "profile"},
                             {"DuplicateReferenceFolder", "ref"}, {"DuplicateSearchFolder", "search"}};
    std::ofstream f(runDir + "QUORWEB.TXT", std::ios::binary | std::ios::app);
    for (const auto& k : keys) {
        std::filesystem::create_directories(runDir + k[1]);
        f << k[0] << "=" << runDir << k[1] << "\r\n";
    }
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a Python snippet with the oracle interpreter; its standard output.
inline std::string RunPython(const std::string& code, const std::string& scratchDir) {
    const std::string script = scratchDir + "snippet.py", out = scratchDir + "snippet.out";
    WriteFileBytes(script, code);
    const std::string cmd = OraclePython() + " '" + script + "' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << code;
    return FileBytes(out);
}

// Runs map_oracle.py with the arguments; its output.
inline std::string MapOracle(const std::string& args, const std::string& scratchDir) {
    const std::string out = scratchDir + "map.out";
    const std::string cmd = OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) + "/tests/utilities/map_oracle.py' " +
                            args + " > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return FileBytes(out);
}

}  // namespace quor::test
