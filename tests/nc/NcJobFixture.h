// The job the start and positioning block tests write for: two path
// blocks, tool 1 ("Engraver 30", 18000 rpm, offset 2) and tool 3
// ("Cutter 3mm", 12000 rpm), the first move at (12.5, 7.25), extent
// (0, -2) .. (40, 20), greatest depth 1.5. The context is scanned as the
// writer scans, and stands as the program header leaves it before the
// start block: position at the start position and the safety height.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "nc/NcOutput.h"
#include "NcTestSupport.h"

namespace quor::test {

inline TVectorRecord NcNameRecord(u8 kind, const std::string& piece) {
    TVectorRecord r{};
    r.kind = kind;
    u8* bytes = reinterpret_cast<u8*>(&r) + 1;
    bytes[0] = u8(piece.size());
    std::memcpy(bytes + 1, piece.data(), piece.size() > 11 ? 11 : piece.size());
    return r;
}

// The 12 header records and the end record of one path block around its
// path records.
inline void AddNcPathBlock(std::vector<TVectorRecord>& v, const std::string& name, float tipWidth, float radius,
                           float depth, float offset, float speed, float station,
                           const std::vector<TVectorRecord>& path) {
    v.push_back(MakeRecord(1, 0, 0, 0));
    v.push_back(MakeRecord(5, 0, 0, 0));
    v.push_back(MakeRecord(6, 0, 0, 0));
    v.push_back(MakeRecord(7, 0, 0, 0));
    v.push_back(MakeRecord(150, 0.1f, tipWidth, 30.0f));
    v.push_back(MakeRecord(151, radius, 0, 0));
    v.push_back(NcNameRecord(152, name.substr(0, 10)));
    v.push_back(NcNameRecord(153, name.size() > 10 ? name.substr(10) : std::string()));
    v.push_back(MakeRecord(154, 0, 0, 0));
    v.push_back(MakeRecord(155, 0, 0, 0.3f));
    v.push_back(MakeRecord(156, 1.2f, depth, offset));
    v.push_back(MakeRecord(157, speed, 0, station));
    for (const TVectorRecord& r : path) v.push_back(r);
    v.push_back(MakeRecord(9, 0, 0, 0));
}

inline std::vector<TVectorRecord> NcFixtureJob() {
    std::vector<TVectorRecord> v;
    AddNcPathBlock(v, "Engraver 30", 0.2f, 0.0f, 0.5f, 2.0f, 18000, 1,
                   {MakeRecord(11, 12.5f, 7.25f, 0), MakeRecord(10, 40, 7.25f, 0.5f), MakeRecord(10, 40, 20, 0.5f)});
    AddNcPathBlock(v, "Cutter 3mm", 1.5f, 1.5f, 1.5f, 3.0f, 12000, 3,
                   {MakeRecord(11, 0, -2, 0), MakeRecord(10, 10, 5, 1.5f)});
    return v;
}

// A context for dialect d on the fixture job: numbering mode as given, the
// start position (5, 6) or not set, the writer's start values otherwise,
// CoolantPending 0 (so that the block's own R shows).
inline std::unique_ptr<TNcExportContext> MakeNcJobContext(TDinIsoDialect d, int numberingMode, bool startSet) {
    auto ctx = MakeNcContext(d, numberingMode);
    TJobScanState st;
    BeginJobScan(*ctx, st);
    const std::vector<TVectorRecord> job = NcFixtureJob();
    ScanJobRecords(*ctx, st, job.data(), int(job.size()));
    EndJobScan(*ctx, st);
    TDinIsoSettings& s = ctx->DinIsoSettings;
    s.StartPosX = startSet ? 5.0f : kNcPositionNotSet;
    s.StartPosY = startSet ? 6.0f : kNcPositionNotSet;
    ctx->ProgramName = "PART1";
    ctx->SpindleLimitWarned = 1;  // dialect 5's note is a box
    ctx->CoolantPending = 0;
    ctx->LastWritten = MakeRecord(0, s.StartPosX, s.StartPosY, -s.SafetyHeight);
    return ctx;
}

}  // namespace quor::test
