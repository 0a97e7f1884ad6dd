// Helpers of the DXF import tests: DXF text from group pairs, one read of
// a DXF text through ReadDxfFile with its records and text lines, the
// ezdxf fixtures and the flattened drawing as the oracle reads it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DxfExportSupport.h"
#include "drawing/VectorFlattening.h"
#include "exchange/DxfReader.h"
#include "fonts/TextStore.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "support/OraclePython.h"

namespace quor::test {

// Group pairs as a DXF file: {code, value} lines ended by CR LF.
inline std::string DxfGroups(const std::vector<std::pair<int, std::string>>& groups) {
    std::string s;
    for (const auto& [code, value] : groups) s += std::to_string(code) + "\r\n" + value + "\r\n";
    return s;
}

// The entities section around the groups, and EOF.
inline std::string DxfEntities(const std::vector<std::pair<int, std::string>>& groups) {
    return DxfGroups({{0, "SECTION"}, {2, "ENTITIES"}}) + DxfGroups(groups) + DxfGroups({{0, "ENDSEC"}, {0, "EOF"}});
}

// Blocks B0 (one LINE) to B<levels>, each inserting the one below it ten
// times, and an entities section that inserts the top block between two
// lines: 10^levels lines from a few kilobytes.
inline std::string DxfNestedInserts(int levels) {
    std::vector<std::pair<int, std::string>> chain = {{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {2, "B0"},
                                                      {0, "LINE"},    {8, "0"},      {11, "1"},   {0, "ENDBLK"}};
    for (int level = 1; level <= levels; ++level) {
        chain.push_back({0, "BLOCK"});
        chain.push_back({2, "B" + std::to_string(level)});
        for (int k = 0; k < 10; ++k) {
            chain.push_back({0, "INSERT"});
            chain.push_back({8, "0"});
            chain.push_back({2, "B" + std::to_string(level - 1)});
            chain.push_back({10, std::to_string(k)});
        }
        chain.push_back({0, "ENDBLK"});
    }
    chain.push_back({0, "ENDSEC"});
    return DxfGroups(chain) + DxfEntities({{0, "LINE"}, {8, "0"}, {11, "1"}, {0, "INSERT"}, {8, "0"},
                                           {2, "B" + std::to_string(levels)}, {0, "LINE"}, {8, "0"}, {11, "2"}});
}

template <class T>
std::vector<T> DxfReadStructs(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> v(bytes.size() / sizeof(T));
    if (!v.empty()) std::memcpy(static_cast<void*>(v.data()), bytes.data(), v.size() * sizeof(T));
    return v;
}

struct DxfRead {
    std::vector<TVectorRecord> records;
    std::vector<TTextLine> texts;
    std::vector<TDxfLineTypeRecord> lineTypes;
    TDxfInfoFlags flags = 0;
    TDxfReadError error = kDxfOk;
};

// The layer name a pair of kind 152/153 records holds.
inline std::string DxfLayerName(const TVectorRecord& a, const TVectorRecord& b) {
    const u8* p = reinterpret_cast<const u8*>(&a) + 1;
    const u8* q = reinterpret_cast<const u8*>(&b) + 1;
    std::string s(reinterpret_cast<const char*>(p + 1), 10);
    s += std::string(reinterpret_cast<const char*>(q + 1), std::min<std::size_t>(q[0], 11));
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

class DxfImportTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        DxfReaderEscPressed = [] { return false; };
        DxfReadLimits = TDxfLimits{};
        CamError = 0;
    }
    void TearDown() override {
        DxfReaderEscPressed = nullptr;
        DxfReadLimits = TDxfLimits{};
        CamError = 0;
        RunDirTest::TearDown();
    }
    // Reads a DXF file of the run directory.
    DxfRead ReadFile(const std::string& name) {
        DxfRead r;
        ReadDxfFile(RunPath(name), RunPath("v.tmp"), RunPath("t.tmp"), RunPath("l.tmp"), r.flags, r.error);
        r.records = DxfReadStructs<TVectorRecord>(RunPath("v.tmp"));
        r.texts = DxfReadStructs<TTextLine>(RunPath("t.tmp"));
        r.lineTypes = DxfReadStructs<TDxfLineTypeRecord>(RunPath("l.tmp"));
        return r;
    }
    DxfRead ReadText(const std::string& text) {
        WriteAll(RunPath("in.dxf"), text);
        return ReadFile("in.dxf");
    }
    // The ezdxf fixtures, written once per test into the run directory.
    bool WriteFixtures() {
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/exchange/dxf_import_fixtures.py' '" + RunDir() + "' 2>&1";
        const std::string said = DxfRunCommand(cmd);
        EXPECT_TRUE(said.empty()) << said;
        return Exists(RunPath("geom.dxf"));
    }
    // The drawing of a read by layer name as the oracle reads it, its arcs
    // and ellipse arcs flattened far finer than the oracle's tolerance.
    std::string FlattenedDump(const std::string& vectorFile) {
        const auto recs = DxfReadStructs<TVectorRecord>(vectorFile);
        std::ostringstream out;
        out.precision(10);
        f64 cx = 0, cy = 0, rx = 0, ry = 0;
        auto arc = [&](f64 ax, f64 ay, f64 start, f64 sweep) {
            const f64 ox = cx - ax * std::cos(start), oy = cy - ay * std::sin(start);
            const int steps = std::max(8, int(std::ceil(std::fabs(sweep) * 2000)));
            for (int k = 1; k <= steps; ++k) {
                const f64 t = start + sweep * k / steps;
                out << "D " << ox + ax * std::cos(t) << " " << oy + ay * std::sin(t) << "\n";
            }
            cx = ox + ax * std::cos(start + sweep);
            cy = oy + ay * std::sin(start + sweep);
        };
        for (std::size_t k = 0; k < recs.size(); ++k) {
            const TVectorRecord r = recs[k];
            if (r.kind == 152 && k + 1 < recs.size()) {
                out << "L " << DxfLayerName(r, recs[k + 1]) << "\n";
            } else if (r.kind == 11 || r.kind == 10 || r.kind == 12) {
                out << (r.kind == 11 ? "M " : "D ") << r.x << " " << r.y << "\n";
                cx = r.x;
                cy = r.y;
            } else if (r.kind == 13) {
                arc(r.x, r.x, r.y, r.value);
            } else if (r.kind == 20) {
                rx = r.x;
                ry = r.y;
            } else if (r.kind == 21) {
                arc(rx, ry, r.x, r.y);
            }
        }
        return out.str();
    }
};

}  // namespace quor::test
