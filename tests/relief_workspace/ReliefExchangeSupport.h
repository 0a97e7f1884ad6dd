// Helpers of the relief exchange tests: reliefs written as files, the
// working relief read back, and the Python oracles of
// tests/relief_workspace/oracles with their "key value" answers.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {

// DXF text of code/value pairs, lines ended by CR LF.
inline std::string DxfPairs(const std::vector<std::pair<int, std::string>>& groups) {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + "\r\n" + value + "\r\n";
    return s;
}
// One 3DFACE with four corners (x, y, z each) and extra groups before them.
inline std::string DxfFace(const std::vector<std::array<double, 3>>& corners,
                           const std::vector<std::pair<int, std::string>>& extra = {}) {
    std::vector<std::pair<int, std::string>> g = {{0, "3DFACE"}, {8, "Relief"}};
    g.insert(g.end(), extra.begin(), extra.end());
    for (std::size_t k = 0; k < corners.size(); ++k)
        for (int a = 0; a < 3; ++a) {
            std::ostringstream v;
            v.precision(9);
            v << corners[k][std::size_t(a)];
            g.push_back({10 * (a + 1) + int(k), v.str()});
        }
    return DxfPairs(g);
}
// The entities section around the text, and EOF.
inline std::string DxfInEntities(const std::string& entities) {
    return DxfPairs({{0, "SECTION"}, {2, "ENTITIES"}}) + entities + DxfPairs({{0, "ENDSEC"}, {0, "EOF"}});
}

class ReliefExchangeTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        signals_ = KernelSignals;
        KernelSignals.escPressed = nullptr;
        CamError = 0;
        ReliefIoState = 0;
    }
    void TearDown() override {
        KernelSignals = signals_;
        RunDirTest::TearDown();
    }

    // A relief of rows x columns with the height of (column, row) from f,
    // row 0 the top row, written under the name.
    ReliefSpec WriteRelief(const std::string& name, ReliefSpec spec, const std::function<i16(i32, i32)>& f) {
        std::vector<i16> h;
        for (i32 r = 0; r < spec.rows; ++r)
            for (i32 c = 0; c < spec.columns; ++c) h.push_back(f(c, r));
        WriteAll(RunPath(name), ReliefFileBytes(spec, h));
        return spec;
    }
    void ReadRaster(const std::string& name, TReliefRaster& raster) { ReadReliefRecord(RunPath(name), raster); }

    // Runs an oracle script of tests/relief_workspace/oracles; its answer
    // as key -> value (the test fails when the script fails).
    std::map<std::string, std::string> Oracle(const std::string& script, std::vector<std::string> args) {
        std::vector<std::string> argv = {OraclePython(),
                                         std::string(QUOR_SOURCE_DIR) + "/tests/relief_workspace/oracles/" + script};
        argv.insert(argv.end(), args.begin(), args.end());
        const ArgvResult r = RunArgv(argv);
        EXPECT_EQ(r.code, 0) << script << ": " << r.err;
        std::map<std::string, std::string> out;
        std::istringstream in(r.out);
        std::string line;
        while (std::getline(in, line)) {
            const std::size_t sp = line.find(' ');
            if (sp == std::string::npos) continue;
            const std::string key = line.substr(0, sp);
            if (key == "face") out["face" + std::to_string(faceLines_++)] = line.substr(sp + 1);
            else out[key] = line.substr(sp + 1);
        }
        faceLines_ = 0;
        return out;
    }
    static long Num(const std::map<std::string, std::string>& m, const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? -1 : std::stol(it->second);
    }
    static double Real(const std::map<std::string, std::string>& m, const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? NAN : std::stod(it->second);
    }

private:
    int faceLines_ = 0;
    TKernelSignals signals_{};
};

}  // namespace quor::test
