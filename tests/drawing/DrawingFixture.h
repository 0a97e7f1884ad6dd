// Small helpers of the drawing core's tests: vector records to and from
// file bytes, record lists joined, golden bytes written as hex, the bytes of
// an undo level, contours and points.
#pragma once

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "drawing/UndoLevel.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/view/View.h"

namespace quor::test {

using Records = std::vector<TVectorRecord>;

inline Records operator+(Records a, const Records& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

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

// A record file as it lies on disk (empty when missing), and written whole.
inline Records ReadRecords(const std::string& name) {
    std::string bytes;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return Unpack(bytes);
}

inline void WriteRecords(const std::string& name, const Records& r) {
    if (FILE* f = std::fopen(name.c_str(), "wb")) {
        const std::string bytes = Pack(r);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// A contour through pixel positions of the view as the program shows it.
inline Records Through(std::initializer_list<std::pair<int, int>> pixels) {
    Records r;
    for (const auto& [px, py] : pixels) {
        f32 x, y;
        ScreenToWorld(px, py, x, y);
        r.push_back(MakeRecord(r.empty() ? 11 : 10, x, y));
    }
    return r;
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

// A position as the searches and picks take it.
inline TQ2RRecord At(f32 x, f32 y) {
    TQ2RRecord p;
    p.kind = 10;
    p.x = x;
    p.y = y;
    return p;
}

}  // namespace quor::test
