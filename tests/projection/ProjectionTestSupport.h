// Helpers of the projection tests: raw record files written and read
// without the program's file code, and the numpy reader of
// tests/projection/oracles/records.py.
#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

inline TVectorRecord Rec(u8 kind, f32 x, f32 y, f32 value = 0) {
    TVectorRecord r{};
    r.kind = kind;
    r.x = x;
    r.y = y;
    r.value = value;
    return r;
}

inline void PutRecords(const std::string& path, const std::vector<TVectorRecord>& recs) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (const TVectorRecord& r : recs) f.write(reinterpret_cast<const char*>(&r), sizeof r);
}

inline std::vector<TVectorRecord> GetRecords(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string b((std::istreambuf_iterator<char>(f)), {});
    std::vector<TVectorRecord> out(b.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), b.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

// One python run (of a script in tests/projection/oracles/); the answers
// of each query as lines.
inline std::vector<std::vector<std::string>> AskRecordOracle(const std::string& dir,
                                                             const std::vector<std::string>& queries,
                                                             const std::string& script = "records.py") {
    std::string cmd = "cd '" + dir + "' && " + OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                      "/tests/projection/oracles/" + script + "' oracle-answers.txt";
    for (const std::string& q : queries) cmd += " '" + q + "'";
    std::vector<std::vector<std::string>> out;
    if (std::system(cmd.c_str()) != 0) return out;
    std::ifstream in(dir + "oracle-answers.txt");
    std::string line;
    out.emplace_back();
    while (std::getline(in, line)) {
        if (line == "--") out.emplace_back();
        else out.back().push_back(line);
    }
    out.pop_back();
    return out;
}

}  // namespace quor::test
