// Small helpers of the drawing core's tests: vector records to and from
// file bytes, golden bytes written as hex, the bytes of an undo level.
#pragma once

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/UndoLevel.h"
#include "foundation/files/VectorRecords.h"

namespace quor::test {

inline std::string Pack(const std::vector<TVectorRecord>& records) {
    std::string s(records.size() * sizeof(TVectorRecord), '\0');
    if (!records.empty()) std::memcpy(s.data(), records.data(), s.size());
    return s;
}

inline std::vector<TVectorRecord> Unpack(const std::string& bytes) {
    std::vector<TVectorRecord> v(bytes.size() / sizeof(TVectorRecord));
    if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * sizeof(TVectorRecord));
    return v;
}

// "80 000080BF" -> the bytes 0x80 0x00 0x00 0x80 0xBF (blanks are ignored).
inline std::string Hex(std::string_view hex) {
    std::string out, digits;
    for (char c : hex)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

// The whole stream of a level; its position is put back to 0.
inline std::string LevelBytes(TUndoLevel& level) {
    std::string s(std::size_t(level.size), '\0');
    UndoLevelSeek(level, 0);
    s.resize(std::size_t(UndoLevelRead(level, s.data(), level.size)));
    UndoLevelSeek(level, 0);
    return s;
}

// A contour of n points along x, starting at (x0, y).
inline std::vector<TVectorRecord> Contour(int n, f32 x0, f32 y = 0.0f) {
    std::vector<TVectorRecord> v;
    for (int i = 0; i < n; ++i) v.push_back(MakeRecord(i == 0 ? 11 : 10, x0 + f32(i), y));
    return v;
}

}  // namespace quor::test
