// Record files of the clipping, tiling and export-aids tests: records to
// bytes and back, written and read past the system's own file layer.
#pragma once

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"

namespace quor::test {

inline std::string ClipRecordBytes(const std::vector<TVectorRecord>& records) {
    std::string bytes(records.size() * sizeof(TVectorRecord), '\0');
    if (!records.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    return bytes;
}

inline void WriteClipRecords(const std::string& path, const std::vector<TVectorRecord>& records) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << ClipRecordBytes(records);
}

inline std::vector<TVectorRecord> ReadClipRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

// Records of these kinds, in order.
inline std::vector<TVectorRecord> ClipKindsOnly(const std::vector<TVectorRecord>& records,
                                                std::initializer_list<u8> kinds) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : records)
        for (u8 k : kinds)
            if (r.kind == k) out.push_back(r);
    return out;
}

}  // namespace quor::test
