// Helpers of the SOR tests: program lines, job records, the fixture with the
// parameters loaded and the arc fitting off, and shapely as the judge of how
// far two drawings lie apart.
#pragma once

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <initializer_list>
#include <string>
#include <vector>

#include "DxfExportSupport.h"
#include "exchange/SorExport.h"
#include "exchange/SorImport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/OraclePython.h"

namespace quor::test {

// The vector's memory is the file image, so the bytes follow the struct's layout exactly;
// SorReadRecords undoes this with the same sizeof.
inline std::string SorRecordBytes(const std::vector<TVectorRecord>& v) {
    return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(TVectorRecord));
}

// A missing file yields no bytes and so an empty vector, the same as an empty file; a partial
// record at the end is dropped by the integer division.
inline std::vector<TVectorRecord> SorReadRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<TVectorRecord> r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

inline TVectorRecord SorRec(u8 kind, f32 x, f32 y, f32 value = 0) { return TVectorRecord{kind, x, y, value}; }

// Lines joined with CR LF, each ended by it.
inline std::string SorLines(std::initializer_list<const char*> lines) {
    std::string s;
    for (const char* l : lines) s += std::string(l) + "\r\n";
    return s;
}

class SorTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        SetDxfArcTolerance(0);
        // Both Escape checks are hooks that outlive the fixture. The stubs keep a key press from
        // cancelling an export or import, and TearDown has to put KernelEscPressed back for later
        // tests.
        SorEscPressed = [] { return false; };
        SorReadEscPressed = [] { return false; };
        CamError = 0;
    }
    void TearDown() override {
        SorEscPressed = KernelEscPressed;
        SorReadEscPressed = KernelEscPressed;
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    void PutJob(const std::vector<TVectorRecord>& recs, const std::string& name = "VekAR1.TMP") {
        WriteAll(RunPath(name), SorRecordBytes(recs));
    }
    // ReadSorText always fills the locals; words and code are copied out just for callers that
    // pass a pointer.
    static std::vector<TVectorRecord> Read(const std::string& text, std::string* words = nullptr,
                                           i16* code = nullptr, const TSorLimits& limits = TSorLimits{}) {
        std::vector<TVectorRecord> out;
        std::string w;
        i16 c = 0;
        ReadSorText(text, out, w, c, limits);
        if (words) *words = w;
        if (code) *code = c;
        return out;
    }
};

// The contours of records as WKT line strings (a contour starts at a move).
inline std::string SorWkt(const std::vector<TVectorRecord>& recs) {
    std::string wkt = "MULTILINESTRING (";
    std::string part;
    int points = 0;
    bool first = true;
    auto close = [&] {
        // A line string needs two points, so a lone move is dropped: kinds 11 (0,0), 11 (5,5), 10
        // (6,5) give one part, from 5 5 to 6 5. Clearing first only when a part is written keeps
        // the commas right.
        if (points >= 2) {
            wkt += (first ? "(" : ", (") + part + ")";
            first = false;
        }
        part.clear();
        points = 0;
    };
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) close();
        // Other kinds are skipped without ending the contour. Kind 12 counts as a plain point, its
        // depth left out, so the comparison is in x and y alone.
        if (r.kind != 10 && r.kind != 11 && r.kind != 12) continue;
        part += (points ? ", " : "") + std::to_string(r.x) + " " + std::to_string(r.y);
        ++points;
    }
    // No move follows the last contour, so it is closed here.
    close();
    return wkt + ")";
}

// The Hausdorff distance shapely finds between two drawings; -1 when it fails.
inline double SorHausdorff(const std::string& dir, const std::vector<TVectorRecord>& a,
                           const std::vector<TVectorRecord>& b) {
    // The names are appended directly, so dir must end in a separator.
    const std::string fa = dir + "a.wkt", fb = dir + "b.wkt";
    // Each temporary stream closes at the end of its statement, so both files are complete before
    // Python reads them.
    std::ofstream(fa, std::ios::binary | std::ios::trunc) << SorWkt(a);
    std::ofstream(fb, std::ios::binary | std::ios::trunc) << SorWkt(b);
    const std::string out = DxfRunCommand(
        quor::test::OraclePython() + " -c \"import sys; from shapely import wkt; "
        "a = wkt.loads(open(sys.argv[1]).read()); b = wkt.loads(open(sys.argv[2]).read()); "
        "print(a.hausdorff_distance(b))\" '" + fa + "' '" + fb + "' 2>&1");
    double d = -1;
    // Python's error text arrives in out as well and fails to parse as a number. Callers must test
    // for d >= 0 too, since -1 would pass an upper limit alone.
    if (std::sscanf(out.c_str(), "%lf", &d) != 1) return -1;
    return d;
}

}  // namespace quor::test
