// Reading and writing the 13-byte record files of the path tests.
#pragma once

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"

namespace quor::test {

inline std::vector<TVectorRecord> RecordsOfBytes(const std::string& bytes) {
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

inline std::string BytesOfRecords(const std::vector<TVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<TVectorRecord> ReadRecordFile(const std::string& path) { return RecordsOfBytes(ReadFileBytes(path)); }

inline void WriteRecordFile(const std::string& path, const std::vector<TVectorRecord>& r) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string bytes = BytesOfRecords(r);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline double XYDist(const TVectorRecord& a, const TVectorRecord& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

}  // namespace quor::test
