// Reading and writing the 13-byte record files of the path tests, and
// counting the records of a kind.
#pragma once

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolDefaults.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {

// How many records of a kind a list holds.
inline int CountKind(const std::vector<TVectorRecord>& recs, u8 kind) {
    int n = 0;
    for (const TVectorRecord& r : recs) n += r.kind == kind ? 1 : 0;
    return n;
}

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

// The test tool: 2 mm deep, radius 1.5, station 3.
inline TToolRecord TestTool() {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.FEt = 2.0f;
    t.FrS = 1.5f;
    t.WSt = 3;
    return t;
}

// A milling block of the test tool through the points: a move to the
// first, lines to the rest.
inline std::vector<TVectorRecord> TestMillingBlock(const std::vector<std::pair<f32, f32>>& points) {
    TToolRecord t = TestTool();
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    for (std::size_t i = 0; i < points.size(); ++i)
        r.push_back(MakeRecord(i == 0 ? 11 : 10, points[i].first, points[i].second));
    r.push_back(h[12]);
    return r;
}

}  // namespace quor::test
