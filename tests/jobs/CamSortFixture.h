// Shared helpers of the CAM-sort tests: path blocks with a tool, sequence
// number and on/off state, objects of the work file (seven header records,
// then their blocks moved to where the object was placed), whole
// arrangements, and the independent reader of a job file (a Python script
// with struct).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/CamSortData.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor::test {

using CsRecs = std::vector<TVectorRecord>;

struct TCsBlock {
    const char* tool = "T";
    f32 frs = 0.5f, fwi = 0.0f, frk = 0.0f, snr = 3.0f;
    u16 station = 0;
    f32 sequence = 0.0f;
    bool on = true;
    f32 smx = 0.0f, etw = 0.0f;
    CsRecs path;  // in the part's own coordinates
};

inline TToolRecord CsTool(const TCsBlock& b) {
    TToolRecord t{};
    InitToolRecord(t, 1);
    t.Nam = b.tool;
    t.FrS = b.frs;
    t.FWi = b.fwi;
    t.FrK = b.frk;
    t.SnR = b.snr;
    t.WSt = b.station;
    t.FEt = 0.5f;
    t.VXY = 1.0f;
    t.EVZ = 0.3f;
    t.Spd = 12000.0f;
    return t;
}

// A path block moved by (dx, dy): 12 header records, the path, the end.
inline CsRecs CsPathBlock(const TCsBlock& b, f32 dx, f32 dy) {
    TPathHeader h{};
    BuildPathHeader(0, CsTool(b), h, kPathKindMilling);
    h[5].y = b.smx;
    h[8] = MakeRecord(154, b.sequence, b.on ? 1.0f : -1.0f, b.etw);
    CsRecs r(&h[0], &h[0] + kPathHeaderRecords);
    for (TVectorRecord p : b.path) {
        p.x = p.x + dx;
        p.y = p.y + dy;
        r.push_back(p);
    }
    r.push_back(h[12]);
    SetRecordInt(r[0], i32(r.size()));
    return r;
}

// A square path from (x, y) with side s, at depth 0.5.
inline CsRecs CsSquare(f32 x, f32 y, f32 s) {
    return {MakeRecord(11, x, y, 0), MakeRecord(10, x + s, y, 0.5f), MakeRecord(10, x + s, y + s, 0.5f),
            MakeRecord(10, x, y + s, 0.5f), MakeRecord(10, x, y, 0.5f)};
}

// An object of the work file: its blocks placed at (dx, dy).
inline CsRecs CsObject(const std::string& name, f32 dx, f32 dy, const std::vector<TCsBlock>& blocks) {
    CsRecs body;
    for (const TCsBlock& b : blocks) {
        const CsRecs r = CsPathBlock(b, dx, dy);
        body.insert(body.end(), r.begin(), r.end());
    }
    f32 x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const TVectorRecord& r : body)
        if ((r.kind >= 10 && r.kind <= 13) || r.kind == 27) {
            x0 = std::min(x0, +r.x);
            y0 = std::min(y0, +r.y);
            x1 = std::max(x1, +r.x);
            y1 = std::max(y1, +r.y);
        }
    CsRecs o = {MakeRecord(97, x0, y0, 0), MakeRecord(96, x1, y1, 0), MakeRecord(98, 0, 0, 0)};
    const i32 n = i32(body.size());
    std::memcpy(reinterpret_cast<char*>(&o[2]) + 1, &n, 4);
    std::array<TVectorRecord, 3> names{};
    EncodeCamSortName(name, names);
    o.insert(o.end(), names.begin(), names.end());
    o.push_back(MakeRecord(99, x0, y0, 0));
    o.insert(o.end(), body.begin(), body.end());
    return o;
}

inline std::string CsBytes(const CsRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

inline CsRecs CsFromBytes(const std::string& bytes) {
    CsRecs r(bytes.size() / sizeof(TVectorRecord));
    if (!r.empty()) std::memcpy(static_cast<void*>(r.data()), bytes.data(), r.size() * sizeof(TVectorRecord));
    return r;
}

// The blocks of a job file as the independent reader sees them: one line
// per block, "<sequence> <on> <name>|<x> <y>;<x> <y>;..." over the path's
// move and line records.
inline std::vector<std::string> CsReadJob(const std::string& dir, const std::string& job) {
    const std::string out = dir + "job-read.txt";
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/jobs/oracles/camsort_job.py' '" + job + "' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

// The line the reader gives for a block placed at (dx, dy).
inline std::string CsExpectedLine(const TCsBlock& b, f32 dx, f32 dy) {
    std::ostringstream s;
    s << b.tool << "|";
    bool first = true;
    for (const TVectorRecord& p : b.path) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s%.3f %.3f", first ? "" : ";", double(p.x + dx), double(p.y + dy));
        s << buf;
        first = false;
    }
    return s.str();
}

}  // namespace quor::test
