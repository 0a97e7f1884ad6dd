// Shared by the WMF import's tests: the fixtures of tests/exchange/
// wmf_fixtures.py, wmf2svg's outlines of a metafile (wmf_oracle.py), the
// fit of our contours onto them, and metafile bytes built record by record.
#pragma once

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ExchangeArgv.h"
#include "foundation/files/VectorRecords.h"
#include "support/OraclePython.h"

namespace quor::test {

struct WmfFixture {
    std::string name;
    double unitsPerInch = 600;
    double yMax = 0, firstX = 0, firstY = 0;  // metafile units
    std::vector<int> contours;                // point counts in order
};

inline std::string WmfScript(const std::string& name) {
    return std::string(QUOR_SOURCE_DIR) + "/tests/exchange/" + name;
}

// wmf2svg --version prints its library version and ends with code 2.
inline bool Wmf2SvgInstalled() { return RunArgv({"wmf2svg", "--version"}).out.find("libwmf") != std::string::npos; }

// Writes the fixtures into folder (with a trailing '/') and lists them.
inline std::vector<WmfFixture> WriteWmfFixtures(const std::string& folder) {
    std::vector<WmfFixture> list;
    if (RunArgv({quor::test::OraclePython(), WmfScript("wmf_fixtures.py"), folder}).code != 0) return list;
    std::istringstream in(RunArgv({quor::test::OraclePython(), WmfScript("wmf_fixtures.py"), folder, "list"}).out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        WmfFixture f;
        l >> f.name >> f.unitsPerInch >> f.yMax >> f.firstX >> f.firstY;
        for (int n; l >> n;) f.contours.push_back(n);
        list.push_back(f);
    }
    return list;
}

struct WmfOraclePoint {
    bool start;
    double x, y;
};

// wmf2svg's outlines of the file, in SVG units; empty when it fails.
inline std::vector<WmfOraclePoint> WmfOracle(const std::string& file, std::string& err) {
    const ArgvResult r = RunArgv({quor::test::OraclePython(), WmfScript("wmf_oracle.py"), file});
    err = r.err;
    std::vector<WmfOraclePoint> out;
    if (r.code != 0) return out;
    std::istringstream in(r.out);
    for (std::string tag; in >> tag;) {
        WmfOraclePoint p{tag == "M", 0, 0};
        in >> p.x >> p.y;
        out.push_back(p);
    }
    return out;
}

// The least-squares fit v ~ a u + b over the pairs; the largest residual.
inline double WmfFitAxis(const std::vector<double>& u, const std::vector<double>& v, double& a, double& b) {
    const double n = double(u.size());
    double su = 0, sv = 0, suu = 0, suv = 0;
    for (std::size_t k = 0; k < u.size(); ++k) su += u[k], sv += v[k], suu += u[k] * u[k], suv += u[k] * v[k];
    const double d = n * suu - su * su;
    a = d == 0 ? 0 : (n * suv - su * sv) / d;
    b = (sv - a * su) / n;
    double worst = 0;
    for (std::size_t k = 0; k < u.size(); ++k) worst = std::max(worst, std::fabs(a * u[k] + b - v[k]));
    return worst;
}

// Metafile bytes record by record: the 6-byte head with the size in words,
// then the words.
inline std::string WmfRecordBytes(unsigned function, const std::vector<int>& words, long long sizeWords = -1) {
    std::string s;
    auto put16 = [&](unsigned v) {
        s.push_back(char(v & 0xFF));
        s.push_back(char((v >> 8) & 0xFF));
    };
    const unsigned long long size = sizeWords < 0 ? 3 + words.size() : (unsigned long long)sizeWords;
    put16(unsigned(size & 0xFFFF));
    put16(unsigned((size >> 16) & 0xFFFF));
    put16(function);
    for (int w : words) put16(unsigned(w) & 0xFFFF);
    return s;
}

// A standard header of type 1 or 2 (9 words), after an optional placeable
// header with the box (left, top, right, bottom) and units per inch.
inline std::string WmfHeaderBytes(int type, bool placeable, int bottom = 1000, unsigned inch = 1440) {
    std::string s;
    if (placeable) {
        for (int w : {0xCDD7, 0x9AC6, 0, 0, 0, 1000, bottom, int(inch), 0, 0, 0}) s += WmfRecordBytes(0, {w}).substr(6);
    }
    for (int w : {type, 9, 0x0300, 0, 0, 1, 0, 0, 0}) s += WmfRecordBytes(0, {w}).substr(6);
    return s;
}

}  // namespace quor::test
