// Helpers of the whole-relief operation tests: random reliefs with holes,
// raw grids, and one run of tests/relief/oracles/reshape_oracle.py over a
// list of jobs (one Python start per test; another oracle script of the
// same job-file form may be named).
#pragma once

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"

namespace quor::test {

// Heights in lo..hi with about one hole in holeEvery points (0: none).
inline std::vector<i16> RandomHeights(std::mt19937& rng, i32 rows, i32 columns, i32 lo, i32 hi, i32 holeEvery) {
    std::uniform_int_distribution<int> h(lo, hi), hole(0, std::max(holeEvery - 1, 0));
    std::vector<i16> v(std::size_t(rows) * std::size_t(columns));
    for (i16& x : v) x = holeEvery > 0 && hole(rng) == 0 ? kReliefUnset : i16(h(rng));
    return v;
}

// The set range of heights (0, 0 when none is set).
inline void SetRange(const std::vector<i16>& v, i16& zmin, i16& zmax) {
    i32 lo = 32767, hi = -32768;
    for (i16 x : v)
        if (x >= kReliefUnsetBelow) {
            lo = std::min<i32>(lo, x);
            hi = std::max<i32>(hi, x);
        }
    if (lo > hi) lo = hi = 0;
    zmin = i16(lo);
    zmax = i16(hi);
}

class ReshapeOracle {
public:
    explicit ReshapeOracle(std::string dir, std::string script = "reshape_oracle.py")
        : dir_(std::move(dir)), script_(std::move(script)) {}
    // A grid file in the run folder; returns its path.
    std::string Grid(const std::string& name, const std::vector<i16>& values) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(values.data()),
                                                    std::streamsize(values.size() * 2));
        return path;
    }
    std::string Path(const std::string& name) const { return dir_ + name; }
    void Job(const std::string& line) { jobs_ += line + "\n"; }
    bool Run() {
        const std::string list = dir_ + "reshape-jobs.txt";
        std::ofstream(list) << jobs_;
        jobs_.clear();
        return RunReliefOracle(script_, "'" + list + "'");
    }
    std::vector<i16> Result(const std::string& name) const {
        std::ifstream f(dir_ + name, std::ios::binary);
        const std::string b((std::istreambuf_iterator<char>(f)), {});
        return FromRawI16(b);
    }
    std::string Text(const std::string& name) const {
        std::ifstream f(dir_ + name);
        std::string s;
        std::getline(f, s);
        return s;
    }

private:
    std::string dir_, script_, jobs_;
};

}  // namespace quor::test
