// Shared pieces of the stamp job tests: tools in the tool table, the path
// and correction settings, and the source shapes (a raised "E" and a ring)
// written as the stamp source or as a drawing layer.
#pragma once

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "foundation/settings/ToolRecord.h"
#include "toolpath/CorrectionSettings.h"
#include "toolpath/PathParams.h"
#include "toolpath/ToolTable.h"

namespace quor::test {

inline void PutStampRecords(const std::string& path, const std::vector<TVectorRecord>& recs) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(recs.data()), std::streamsize(recs.size() * sizeof(TVectorRecord)));
}

inline std::vector<TVectorRecord> GetStampRecords(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    std::vector<TVectorRecord> recs(bytes.size() / sizeof(TVectorRecord));
    if (!recs.empty()) std::memcpy(recs.data(), bytes.data(), recs.size() * sizeof(TVectorRecord));
    return recs;
}

inline std::vector<TVectorRecord> PointRecordsOf(const std::vector<TVectorRecord>& recs) {
    std::vector<TVectorRecord> out;
    for (const TVectorRecord& r : recs)
        if (r.kind == 10 || r.kind == 11 || r.kind == 12) out.push_back(r);
    return out;
}

// A complete tool: tip width (radius bytes), flank angle, corner radius,
// depth, shaft radius 3, feeds and a station.
inline TToolRecord StampTool(f32 tip, f32 flank, f32 corner, f32 depth, u16 station = 1) {
    TToolRecord t;
    InitToolRecord(t, 12);
    t.Nam = "Stamp tool";
    t.FrS = tip;
    t.FWi = flank;
    t.FrK = corner;
    t.FEt = depth;
    t.SnR = 3.0f;
    t.Spd = 18000;
    t.WSt = station;
    return t;
}

// A closed polygon as a contour (the first point repeated at the end).
inline void AddPolygon(std::vector<TVectorRecord>& recs, const std::vector<std::pair<f32, f32>>& pts) {
    recs.push_back(MakeRecord(11, pts[0].first, pts[0].second));
    for (std::size_t i = 1; i < pts.size(); ++i) recs.push_back(MakeRecord(10, pts[i].first, pts[i].second));
    recs.push_back(MakeRecord(10, pts[0].first, pts[0].second));
}

inline void AddCircle(std::vector<TVectorRecord>& recs, f32 cx, f32 cy, f32 r, int n, bool clockwise) {
    std::vector<std::pair<f32, f32>> pts;
    for (int i = 0; i < n; ++i) {
        const double a = (clockwise ? -1.0 : 1.0) * 2.0 * 3.14159265358979 * i / n;
        pts.emplace_back(f32(cx + r * std::cos(a)), f32(cy + r * std::sin(a)));
    }
    AddPolygon(recs, pts);
}

// A raised "E" (20 x 30 mm at the origin) and a ring (outer radius 8,
// inner 4) beside it: the shapes of the geometry checks.
inline std::vector<TVectorRecord> StampShapes() {
    std::vector<TVectorRecord> recs;
    AddPolygon(recs, {{0, 0}, {20, 0}, {20, 6}, {6, 6}, {6, 12}, {16, 12}, {16, 18}, {6, 18}, {6, 24}, {20, 24},
                      {20, 30}, {0, 30}});
    AddCircle(recs, 40, 15, 8, 48, false);
    AddCircle(recs, 40, 15, 4, 32, true);
    return recs;
}

inline TPathParams StampPathParams() { return ReadPathParams(); }
inline void StorePathParams(const TPathParams& p) { WriteParamRecord(kPathParamsRecord, &p, i32(sizeof p)); }

}  // namespace quor::test
