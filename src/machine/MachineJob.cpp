/*
 * Scans a job file once, record by record, into one tool and one path entry per path block, the
 * extent and a status, and can put a default header in front of a job that has none. TJobScan
 * carries the state between records and writes to the entry at pathCount, which therefore has to
 * exist at all times. The repair builds on the scan: UseDefaultJobTool fills entry 0, then
 * ApplyDefaultPathHeader writes the header from that entry and the scanned extent and sets the
 * start values anew. File errors are reported through the global CamError.
 */
#include "machine/MachineJob.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "toolpath/PathBlocks.h"

namespace quor {

namespace {

// The X and Y extents start inside out, minimum 10000 and maximum -10000, so that an extent
// nothing has widened can be told by minimum >= maximum.
constexpr f32 kJobExtentStart = 10000.0f;

// A value of the file as a finite f32 (non-finite ones count as 0, huge
// ones are held at the f32 range), so that sums and extents stay finite.
f32 JobFinite(f64 v) {
    if (!std::isfinite(v)) return 0.0f;
    // Converting a double beyond the f32 range is undefined in C++, so 1e300 is first held at
    // FLT_MAX.
    return f32(std::clamp(v, -f64(FLT_MAX), f64(FLT_MAX)));
}

// Min and max by value: the record fields are packed.
f32 JobMin(f32 a, f32 b) { return b < a ? b : a; }
f32 JobMax(f32 a, f32 b) { return b > a ? b : a; }

bool JobPointUsable(const TVectorRecord& r, bool withZ) {
    return std::isfinite(r.x) && std::isfinite(r.y) && (!withZ || std::isfinite(r.value));
}

// The running state of one scan.
struct TJobScan {
    TMachineJob& job;
    bool withExtent;
    // Replaces the clearance of each tool when above 0; otherwise the record's own value counts.
    f32 fixedOff;
    bool toolSeen = false;      // a kind-157 record was read
    bool afterMove = false;     // the next line or point starts a contour
    bool havePrevious = false;  // a previous point exists
    f64 px = 0, py = 0, pz = 0;
    f64 milled = 0;             // of the current path
    i32 index = 0;              // running record index

    // Looked up anew on each call, because NextPath grows the lists and a reference taken before
    // it may dangle.
    TToolRecord& Tool() { return job.tools[std::size_t(job.pathCount)]; }
    TJobPathInfo& Path() { return job.paths[std::size_t(job.pathCount)]; }

    void WidenXY(f32 x, f32 y) {
        job.extentMin.x = JobMin(job.extentMin.x, x);
        job.extentMin.y = JobMin(job.extentMin.y, y);
        job.extentMax.x = JobMax(job.extentMax.x, x);
        job.extentMax.y = JobMax(job.extentMax.y, y);
    }

    // The sum runs in f64 and is narrowed only for storing, so that many short segments do not add
    // up rounding errors.
    void StoreMilled() { SetJobMilledLength(Tool(), JobFinite(milled)); }

    // The path gets its deepest depth as all five cut depths. Must run while pathCount still
    // points at this path.
    void ClosePath() {
        StoreMilled();
        const f32 depth = Path().pathDepth;
        for (int k = 0; k < 5; ++k) Tool().depth[k] = depth;  // packed: by index
    }

    // The new entries are appended after the count goes up, so Tool() and Path() are valid again
    // only at the end. The milled length starts at 0, but the previous point and afterMove carry
    // over into the new path.
    void NextPath() {
        ClosePath();
        ++job.pathCount;
        TToolRecord fresh{};
        InitToolRecord(fresh, i16(LayerColor(0)));
        job.tools.push_back(fresh);
        job.paths.push_back(TJobPathInfo{});
        milled = 0;
    }

    // A flat line at the tool's depth FEt; the record's value is ignored. The plunge counts once
    // per contour: with FEt 2, a move to (0,0) and a line to (3,4) make 2 + 5 = 7.
    void Line(const TVectorRecord& r) {
        if (!JobPointUsable(r, false)) return;
        WidenXY(r.x, r.y);
        TToolRecord& tool = Tool();
        TJobPathInfo& path = Path();
        if (afterMove) {
            const f32 plunge = JobFinite(tool.FEt);
            milled += plunge;
            ++path.contourCount;
            path.pathDepth = std::max(path.pathDepth, plunge);
            afterMove = false;
        }
        if (havePrevious) milled += std::hypot(f64(r.x) - px, f64(r.y) - py);
        px = r.x, py = r.y, pz = 0;
        havePrevious = true;
        StoreMilled();
    }

    void Move(const TVectorRecord& r) {
        if (!JobPointUsable(r, false)) return;
        WidenXY(r.x, r.y);
        // The next segment is measured from here, so the rapid move itself adds no milled length.
        px = r.x, py = r.y, pz = 0;
        havePrevious = true;
        afterMove = true;
    }

    // Unlike Line, adds no separate plunge: a move leaves pz at 0, so the way down is part of the
    // first 3D distance. A move to (0,0), then points (0,0,2) and (3,4,2), give 2 + 5 = 7.
    void Point(const TVectorRecord& r) {
        if (!JobPointUsable(r, true)) return;
        TJobPathInfo& path = Path();
        if (afterMove) {
            ++path.contourCount;
            afterMove = false;
        }
        if (havePrevious) {
            const f64 dx = f64(r.x) - px, dy = f64(r.y) - py, dz = f64(r.value) - pz;
            milled += std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        px = r.x, py = r.y, pz = r.value;
        havePrevious = true;
        WidenXY(r.x, r.y);
        path.pathDepth = JobMax(path.pathDepth, r.value);
        // The Z extent includes the tool's clearance, so the kind-156 record has to come before
        // the points for Off to be the path's own.
        const f32 z = JobFinite(f64(r.value) + f64(Tool().Off));
        job.extentMin.value = JobMin(job.extentMin.value, z);
        job.extentMax.value = JobMax(job.extentMax.value, z);
        StoreMilled();
    }

    void Record(const TVectorRecord& r) {
        TToolRecord& tool = Tool();
        switch (r.kind) {
        case 1:
            // The first block uses the entry made before the scan; a kind-1 record opens another
            // only after a tool was read. The reference tool must not be used after this call, as
            // the list may have moved.
            if (toolSeen) NextPath();
            if (withExtent && JobPointUsable(r, false)) WidenXY(r.x, r.y);
            break;
        case 5:
            if (withExtent && JobPointUsable(r, false)) WidenXY(r.x, r.y);
            break;
        case 10: Line(r); break;
        case 11: Move(r); break;
        case 12: Point(r); break;
        case 150:
            tool.SnR = JobFinite(r.x);
            tool.FrS = JobFinite(r.y);
            tool.FWi = JobFinite(r.value);
            Path().headerRecord = index;
            break;
        case 151:
            tool.FrK = JobFinite(r.x);
            tool.colour = RecordColor(r);
            break;
        case 152: tool.Nam = RecordNamePiece(r); break;
        // Appends to the name begun by kind 152, so the order of the records matters.
        case 153: tool.Nam.Append(RecordNamePiece(r)); break;
        case 155: tool.EVZ = JobFinite(r.value); break;
        case 156: {
            tool.VXY = JobFinite(r.x);
            tool.FEt = JobFinite(r.y);
            // Off has to be set before the top is formed from it: FEt 2 and Off 1 raise the Z
            // maximum to at least 3.
            tool.Off = fixedOff > 0 ? fixedOff : JobFinite(r.value);
            const f32 top = JobFinite(f64(tool.FEt) + f64(tool.Off));
            job.extentMax.value = JobMax(job.extentMax.value, top);
            break;
        }
        case 157: {
            tool.Spd = JobFinite(r.x);
            tool.StZ = JobFinite(r.y);
            // The station code may carry a changer prefix (9005 is station 5);
            // a negative code is no station.
            const f64 code = std::isfinite(r.value) ? std::fmod(std::round(f64(r.value)), 100.0) : 0.0;
            // The remainder keeps the sign of the code, and a negative value must not be converted
            // to u16. Thus -3 and 9000 both give station 0, and 12.4 is rounded to 12.
            tool.WSt = u16(code > 0 ? code : 0);
            toolSeen = true;
            break;
        }
        default: break;
        }
    }
};

}  // namespace

f32 FixedSafetyDistance(const TMachineSetup& setup) {
    return setup.FixedSafetyHeight == 'J' ? f32(setup.SafetyDistance) : 0.0f;
}

void ResetJobStart(TMachineJob& job) {
    job.startPath = 1;
    job.startCutDepth = 1;
    job.startContour = 1;
    // Opens and reads the job file, so jobFile must be set before the reset.
    job.startRecord = FirstPathRecord(job);
    job.endRecord = kJobToTheEnd;
    job.startColumn = 1;
    job.startRow = 1;
    job.savedStartPath = 1;
    job.savedStartCutDepth = 1;
    job.savedStartContour = 1;
    job.savedStartColumn = 1;
    job.savedStartRow = 1;
    job.savedStartRecord = kJobFirstRecordDefault;
}

i32 FirstPathRecord(const TMachineJob& job) {
    if (!sys::FileExists(job.jobFile)) return kJobFirstRecordDefault;
    TFile f;
    Assign(f, job.jobFile);
    Reset(f, 13, 0);
    if (!f.IsOpen()) return kJobFirstRecordDefault;
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kJobReadBlock));
    u16 got = 0;
    BlockRead(f, block.data(), u16(kJobReadBlock), got);
    Close(f);
    // Searches only the records really read. A tool record at index 11 gives 12, the same as the
    // default.
    for (i32 k = 0; k < i32(got); ++k)
        if (block[std::size_t(k)].kind == kKindToolLast) return k + 1;
    return kJobFirstRecordDefault;
}

void ReleaseMachineJob(TMachineJob& job) {
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<TToolRecord>().swap(job.tools);
    std::vector<TJobPathInfo>().swap(job.paths);
    job.pathCount = 0;
    job.status = kMachineJobNotPrepared;
}

void ScanMachineJob(TMachineJob& job, bool withExtent, f32 fixedOff) {
    TToolRecord fresh{};
    InitToolRecord(fresh, i16(LayerColor(0)));
    // Entry 0 exists before the first record, since Tool() and Path() index the lists without a
    // check.
    job.tools.assign(1, fresh);
    job.paths.assign(1, TJobPathInfo{});
    ResetJobStart(job);
    job.repetition = 0;
    job.pathCount = 0;
    job.status = kMachineJobUsable;
    // The Z minimum starts at 0, not at the inside-out value, so it never ends above 0.
    job.extentMin = MakeRecord(1, kJobExtentStart, kJobExtentStart, 0.0f);
    job.extentMax = MakeRecord(5, -kJobExtentStart, -kJobExtentStart, -kJobExtentStart);

    TJobScan scan{job, withExtent, std::isfinite(fixedOff) ? fixedOff : 0.0f};
    if (sys::FileExists(job.jobFile)) {
        TFile f;
        Assign(f, job.jobFile);
        Reset(f, 13, 0);
        if (f.IsOpen()) {
            std::vector<TVectorRecord> block(static_cast<std::size_t>(kJobReadBlock));
            u16 got = 0;
            do {
                BlockRead(f, block.data(), u16(kJobReadBlock), got);
                // The index runs on across the blocks and also counts records that are passed
                // over, so headerRecord is a position in the whole file.
                for (i32 k = 0; k < i32(got); ++k, ++scan.index) scan.Record(block[std::size_t(k)]);
            } while (got == u16(kJobReadBlock));
            Close(f);
        }
    }
    // NextPath closes a path only when another follows, so the last one is closed here, before
    // pathCount moves past it.
    scan.ClosePath();
    if (scan.toolSeen) {
        // The list keeps one entry past the last path, as during the scan.
        ++job.pathCount;
        job.tools.push_back(fresh);
        job.paths.push_back(TJobPathInfo{});
    }
    // Empty only when neither direction has a size: a job of one straight line along X is usable,
    // a single point is not.
    if (job.extentMin.x >= job.extentMax.x && job.extentMin.y >= job.extentMax.y) job.status = kMachineJobEmpty;
    // Set last so that the missing header overrides the empty state.
    if (!scan.toolSeen) job.status = kMachineJobNoHeader;
}

void DefaultJobTool(TToolRecord& t) {
    InitToolRecord(t, i16(LayerColor(0)));
    t.Nam = "Export Grafik";
    t.FEt = 1.0f;
    t.Off = 1.0f;
    t.FrS = 0.1f;
    t.FWi = 10.0f;
    t.FrK = 0.0f;
    t.SnR = 2.0f;
    t.VXY = 1.0f;
    t.EVZ = 0.8f;
    t.Spd = 10000.0f;
    t.StZ = 0.0f;
    t.WSt = 1;
}

void UseDefaultJobTool(TMachineJob& job) {
    if (job.tools.empty()) job.tools.resize(1);
    if (job.paths.empty()) job.paths.resize(1);
    // The milled length lives in the tool record itself, so it is saved across the refill with
    // default values.
    const f32 milled = JobMilledLength(job.tools[0]);
    DefaultJobTool(job.tools[0]);
    SetJobMilledLength(job.tools[0], milled);
    job.pathCount = 1;
    // Keeps the rule that the lists hold one entry past the last path, here for a job of one path.
    if (job.tools.size() < 2) {
        TToolRecord fresh{};
        InitToolRecord(fresh, i16(LayerColor(0)));
        job.tools.push_back(fresh);
        job.paths.push_back(TJobPathInfo{});
    }
}

bool InsertDefaultPathHeader(const TMachineJob& job) {
    if (job.tools.empty()) return false;
    // Cleared so that the checks below see only errors of this call. The earlier value returns on
    // success; on failure the new error stays for the caller.
    const i32 before = CamError;
    CamError = 0;
    TFile in;
    Assign(in, job.jobFile);
    Reset(in, 13, 0);
    if (!in.IsOpen() || CamError > 0) {
        if (CamError <= 0) CamError = kErrReset;
        return false;
    }
    const i32 count = FileSize(in);
    TPathHeader header{};
    BuildPathHeader(0, job.tools[0], header, kPathKindExport);
    TExtent2D extent{};
    extent.min = TQ2RRecord{1, job.extentMin.x, job.extentMin.y};
    extent.max = TQ2RRecord{5, job.extentMax.x, job.extentMax.y};
    // The last argument is also the index the end record gets in the new file, counted from 0: the
    // header records and the old records come before it.
    CompletePathHeader(header, extent, 0, kPathHeaderRecords + std::max<i32>(count, 0));

    TFile out;
    Assign(out, sys::BesideName(job.jobFile));
    Rewrite(out, 13);
    bool whole = out.IsOpen() && CamError <= 0;
    u16 done = 0;
    if (whole) {
        BlockWrite(out, &header[0], u16(kPathHeaderRecords), done);
        // A short write counts as a failure even when no error was raised.
        whole = CamError <= 0 && done == u16(kPathHeaderRecords);
    }
    std::vector<TVectorRecord> block(static_cast<std::size_t>(kJobReadBlock));
    i32 left = count;
    while (whole && left > 0) {
        u16 got = 0;
        BlockRead(in, block.data(), u16(std::min(left, kJobReadBlock)), got);
        // Without the check for 0, a file that ends before count records would keep the loop
        // running, as left would no longer fall.
        if (got == 0 || CamError > 0) {
            whole = false;
            break;
        }
        BlockWrite(out, block.data(), got, done);
        whole = CamError <= 0 && done == got;
        left -= got;
    }
    if (whole) {
        // The block's last record goes behind the copied records, so it closes the path that the
        // header opens.
        BlockWrite(out, &header[kPathBlockRecords - 1], 1, done);
        whole = CamError <= 0 && done == 1;
    }
    Close(in);
    // Both files are closed before the new one takes the job's place, and CamError is looked at
    // again afterwards, so an error while closing also keeps the job file as it was.
    if (out.IsOpen()) Close(out);
    // Otherwise the job stays as it was; the beside-file goes.
    if (!PlaceBeside(job.jobFile, whole && CamError <= 0, false)) {
        // A false result with entry 0 present always comes with a CamError above 0.
        if (CamError <= 0) CamError = kErrBlock;
        return false;
    }
    CamError = before;
    return true;
}

void ApplyDefaultPathHeader(TMachineJob& job) {
    if (job.tools.empty()) return;
    TToolRecord& tool = job.tools[0];
    // Must precede InsertDefaultPathHeader, which builds the header from this tool entry. With the
    // default tool the depths are 1 and the Z maximum becomes at least 1 + 1 = 2.
    for (int k = 0; k < 5; ++k) tool.depth[k] = tool.FEt;  // packed: by index
    const f32 top = JobFinite(f64(tool.FEt) + f64(tool.Off));
    job.extentMax.value = JobMax(job.extentMax.value, top);
    if (InsertDefaultPathHeader(job)) {
        job.status = kMachineJobUsable;
        // The paths now start after the header.
        ResetJobStart(job);
    }
}

}  // namespace quor
