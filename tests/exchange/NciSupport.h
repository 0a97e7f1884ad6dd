// Helpers of the NCI and point-list tests: jobs of path blocks, the fixture
// with the parameters loaded, the arc fitting wired and Esc never pressed.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "SorSupport.h"
#include "drawing/CornerSmoothing.h"
#include "exchange/ExchangeServices.h"
#include "exchange/NciExport.h"
#include "exchange/MastercamCommands.h"
#include "exchange/NciImport.h"
#include "exchange/PointLists.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {

struct NciToolSpec {
    u16 station = 0;
    f32 feed = 1.0f, plunge = 1.0f, depth = 0, clearance = 0, spindle = 1000.0f;
};

// One path block: the tool's header, a move to the first point, line-tos to
// the others, the end record.
inline std::vector<TVectorRecord> NciBlock(const NciToolSpec& s, const std::vector<std::pair<f32, f32>>& pts) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.WSt = s.station;
    t.VXY = s.feed;
    t.EVZ = s.plunge;
    t.FEt = s.depth;
    t.Off = s.clearance;
    t.Spd = s.spindle;
    TPathHeader h{};
    BuildPathHeader(s.station, t, h, kPathKindMilling);
    std::vector<TVectorRecord> r(&h[0], &h[0] + kPathHeaderRecords);
    for (std::size_t i = 0; i < pts.size(); ++i) r.push_back(MakeRecord(i == 0 ? 11 : 10, pts[i].first, pts[i].second));
    r.push_back(h[12]);
    return r;
}

inline std::vector<std::pair<f32, f32>> NciSquare(f32 x, f32 y, f32 side) {
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}};
}

// A circle as a closed polygon of n sides.
inline std::vector<std::pair<f32, f32>> NciCircle(f32 cx, f32 cy, f32 r, int n) {
    std::vector<std::pair<f32, f32>> p;
    for (int k = 0; k <= n; ++k) {
        const double a = 2 * 3.14159265358979323846 * (k % n) / n;
        p.push_back({f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a))});
    }
    return p;
}

// The three-tool job of the round trips and the scripted run.
inline std::vector<TVectorRecord> NciThreeToolJob() {
    std::vector<TVectorRecord> job;
    auto add = [&](const std::vector<TVectorRecord>& b) { job.insert(job.end(), b.begin(), b.end()); };
    add(NciBlock({1, 0.5f, 0.2f, 2.0f, 5.0f, 12000.0f}, NciSquare(0, 0, 20)));
    add(NciBlock({2, 0.8f, 0.3f, 1.5f, 5.0f, 18000.0f}, NciCircle(50, 10, 10, 120)));
    add(NciBlock({3, 1.2f, 0.3f, 0.5f, 5.0f, 24000.0f}, NciSquare(80, 0, 15)));
    return job;
}

inline std::string NciLines(std::initializer_list<const char*> lines) { return SorLines(lines); }

// Records of a read as a drawing: travel points with z start contours.
inline std::vector<TVectorRecord> NciAsContours(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> out;
    for (TVectorRecord r : recs) {
        if (r.kind == 27) r.kind = 11;
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) out.push_back(r);
    }
    return out;
}

class NciTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        SetDxfArcTolerance(0);
        NciEscPressed = [] { return false; };
        PointsEscPressed = [] { return false; };
        savedFit_ = ExchangeServices.reduceAndFitArcs;
        ExchangeServices.reduceAndFitArcs = ReduceAndFitArcs;
        CamError = 0;
    }
    void TearDown() override {
        NciEscPressed = KernelEscPressed;
        PointsEscPressed = KernelEscPressed;
        ExchangeServices.reduceAndFitArcs = savedFit_;
        faults::ClearFaults();
        CamError = 0;
        RunDirTest::TearDown();
    }
    void PutJob(const std::vector<TVectorRecord>& recs, const std::string& name = "VekAR1.TMP") {
        WriteAll(RunPath(name), SorRecordBytes(recs));
    }
    static TNciReadResult Read(const std::string& text, int mode = 1) {
        TNciReadResult r;
        ReadNciText(text, mode, r);
        return r;
    }
    decltype(ExchangeServices.reduceAndFitArcs) savedFit_ = nullptr;
};

}  // namespace quor::test
