// Mutations of outside files for the fuzz tests: bit flips, cuts inside a
// record, values that are no number, infinite or far, a record repeated
// many times, stray kinds, everything on one point, bytes appended, and
// huge counts in the leading words. Records are recordSize bytes with the
// kind in the first byte and floats from byte 1 on; the other file kinds
// take the same mutations on their bytes. variants limits the mutations to
// the first ones (the record fuzz tests of the layer kernels use six).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor::test {

inline std::string MutateOutsideBytes(std::string bytes, std::mt19937& rng, std::size_t recordSize = 13,
                                      int variants = 8) {
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t(0) : std::size_t(rng() % n); };
    const int kind = int(rng() % unsigned(variants));
    const std::size_t records = recordSize == 0 ? 0 : bytes.size() / recordSize;
    switch (kind) {
        case 0:  // bit flips anywhere
            for (int k = 0; k < 1 + int(rng() % 8); ++k)
                if (!bytes.empty()) bytes[pick(bytes.size())] ^= char(1u << (rng() % 8));
            break;
        case 1:  // cut inside a record
            bytes.resize(pick(bytes.size() + 1));
            break;
        case 2: {  // coordinates that are no number, infinite or huge
            const f32 values[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                                  -std::numeric_limits<f32>::infinity(), 3.0e38f, -3.0e38f, 1e-38f};
            for (int k = 0; k < 1 + int(rng() % 4) && records > 0 && recordSize >= 9; ++k) {
                const f32 v = values[rng() % 6];
                const std::size_t rec = pick(records);
                std::memcpy(&bytes[rec * recordSize + 1 + 4 * (rng() % 2)], &v, 4);
            }
            break;
        }
        case 3:  // a record repeated many times (zero-length steps)
            if (records > 0) {
                const std::string r = bytes.substr(pick(records) * recordSize, recordSize);
                std::string run;
                for (int k = 0; k < 50; ++k) run += r;
                bytes.insert(pick(records) * recordSize, run);
            }
            break;
        case 4:  // stray kinds
            for (int k = 0; k < 3 && records > 0; ++k) bytes[pick(records) * recordSize] = char(rng() % 256);
            break;
        case 5:  // everything on one point or one line
            for (std::size_t r = 1; r < records && recordSize >= 9; ++r)
                std::memcpy(&bytes[r * recordSize + 5], &bytes[5], 4);
            break;
        case 6:  // bytes appended
            for (int k = 0, n = 1 + int(rng() % 40); k < n; ++k) bytes.push_back(char(rng()));
            break;
        default: {  // a huge or negative count in one of the leading words
            const i32 counts[] = {std::numeric_limits<i32>::max(), std::numeric_limits<i32>::min(), -1, 0x7FFF,
                                  0xFFFF, 1 << 30};
            const std::size_t span = std::min<std::size_t>(bytes.size(), 512);
            if (span >= 4) {
                const i32 v = counts[rng() % 6];
                std::memcpy(&bytes[pick(span - 3)], &v, 4);
            }
            break;
        }
    }
    return bytes;
}

// The files every reader's fuzz target meets besides its mutations: the
// seed cut at 10, 50, 75 and 90 % (cut set), its header (the first
// headerBytes) all 0xFF, a file of 0xFF bytes as long as the seed, and count
// bombs: each 16-bit word of the header 0xFFFF and each 32-bit word 2^31 - 1.
struct TFuzzEdgeFile {
    std::string what;
    std::string bytes;
    bool cut = false;  // a strict prefix of the seed
};
inline std::vector<TFuzzEdgeFile> FuzzEdgeFiles(const std::string& seed, std::size_t headerBytes = 32) {
    std::vector<TFuzzEdgeFile> files;
    for (const std::size_t percent : {10u, 50u, 75u, 90u})
        files.push_back({"cut at " + std::to_string(percent) + " %", seed.substr(0, seed.size() * percent / 100), true});
    const std::size_t head = std::min(headerBytes, seed.size());
    std::string ff = seed;
    std::fill(ff.begin(), ff.begin() + std::ptrdiff_t(head), '\xFF');
    files.push_back({"header of 0xFF", ff, false});
    files.push_back({"all 0xFF", std::string(seed.size(), '\xFF'), false});
    const i32 most = std::numeric_limits<i32>::max();
    for (std::size_t at = 0; at + 2 <= head; at += 2) {
        std::string b = seed;
        b[at] = b[at + 1] = '\xFF';
        files.push_back({"0xFFFF at byte " + std::to_string(at), b, false});
        if (at % 4 != 0 || at + 4 > head) continue;
        std::string c = seed;
        std::memcpy(&c[at], &most, 4);
        files.push_back({"2^31 - 1 at byte " + std::to_string(at), c, false});
    }
    return files;
}

// The number of cases of a fuzz test: fallback, or the value of the
// environment variable for long runs.
inline int FuzzCases(const char* variable, int fallback) {
    const char* env = std::getenv(variable);
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : fallback;
}

}  // namespace quor::test
