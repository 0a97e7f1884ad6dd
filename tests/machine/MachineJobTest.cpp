// The prepared machine job: the scan of a job file (tools, paths, lengths,
// depths, extent, status), the first path record, and the default header a
// job without one gets from the question, read back by a separate reader;
// a failed header write keeps the job byte for byte. Damaged job files give
// a status or finite figures, never a crash (QUOR_JOB_FUZZ_CASES sets the
// number of mutated files).
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "machine/MachineJob.h"
#include "machine/MachineJobDialog.h"
#include "platform/PascalFile.h"
#include "support/Headless.h"
#include "toolpath/PathBlocks.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

constexpr const char* kJobName = "JOB.TMP";

// A path header for a tool: depth fet, clearance off, station code.
std::vector<TVectorRecord> JobHeader(f32 fet, f32 off, f32 station) {
    TToolRecord t{};
    InitToolRecord(t, 2);
    t.Nam = "Cutter twenty chars";
    t.FEt = fet;
    t.Off = off;
    t.FrS = 0.2f;
    t.WSt = 1;
    TPathHeader h{};
    BuildPathHeader(0, t, h, kPathKindMilling);
    // Record 11 is the one of kind 157. The station goes straight into it, after the header is
    // built, so that a test can store codes such as 9005.
    h[11].value = station;
    return std::vector<TVectorRecord>(&h[0], &h[0] + kPathHeaderRecords);
}

void Append(std::vector<TVectorRecord>& to, const std::vector<TVectorRecord>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Five records: a move-to (kind 11) and four lines (kind 10) back to the start, so the contour is
// closed and 4 * side long.
std::vector<TVectorRecord> Square(f32 x, f32 y, f32 side) {
    return {MakeRecord(11, x, y), MakeRecord(10, x + side, y), MakeRecord(10, x + side, y + side),
            MakeRecord(10, x, y + side), MakeRecord(10, x, y)};
}

// Closes a path with its end record. A header, a square and this record make 18 records, the
// figure the tests use to find later paths.
std::vector<TVectorRecord> WithEnd(std::vector<TVectorRecord> r) {
    r.push_back(MakeRecord(kKindBlockEnd, 0, 0));
    return r;
}

class MachineJobTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ResetParamsToDefaults();
        CamError = 0;
    }
    void TearDown() override {
        // An injected write failure must not outlive its test and hit the file work of the next
        // one.
        faults::ClearFaults();
        HeadlessTest::TearDown();
    }
    // Writes the records as the job file and scans them with a fresh job, so nothing from an
    // earlier scan can leak into the result.
    TMachineJob Scan(const std::vector<TVectorRecord>& recs, bool withExtent = false, f32 fixedOff = 0) {
        WriteRecordFile(RunPath(kJobName), recs);
        TMachineJob job;
        job.jobFile = kJobName;
        ScanMachineJob(job, withExtent, fixedOff);
        return job;
    }
    // The kinds of the job file as a separate reader sees them.
    std::vector<std::string> ReadBack(const std::string& extra = "") {
        // The numbers in extra are record indexes counted from 0. The reader prints one line with
        // the kinds of the whole file, then one line of three fields for each index.
        const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                                "/tests/machine/job_records.py' '" + RunPath(kJobName) + "' " + extra;
        std::vector<std::string> lines;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[65536];
            while (std::fgets(buf, sizeof buf, p)) {
                std::string line = buf;
                if (!line.empty() && line.back() == '\n') line.pop_back();
                lines.push_back(line);
            }
            // A reader that fails ends with a nonzero status and fails the test, even if it
            // printed some lines before.
            EXPECT_EQ(pclose(p), 0) << cmd;
        }
        return lines;
    }
};

// One row of the scan table: file builds the records, check judges the scanned job, and the last
// two fields are handed on to the scan.
struct ScanCase {
    const char* what;
    std::function<std::vector<TVectorRecord>()> file;
    std::function<void(const TMachineJob&)> check;
    bool withExtent = false;
    f32 fixedOff = 0;
};

TEST_F(MachineJobTest, ScanTable) {
    const ScanCase cases[] = {
        {"station code 9005 is station 5",
         [] { return WithEnd([] { auto r = JobHeader(1, 1, 9005); Append(r, Square(0, 0, 10)); return r; }()); },
         [](const TMachineJob& j) {
             EXPECT_EQ(j.status, kMachineJobUsable);
             ASSERT_EQ(j.pathCount, 1);
             EXPECT_EQ(int(j.tools[0].WSt), 5);
             // The name set in the header has 19 characters; it comes back filled up with a blank
             // to 20.
             EXPECT_EQ(j.tools[0].Nam.Str(), "Cutter twenty chars ");
         }},
        {"a 10 x 10 square with FEt 1 mills 41 mm",
         [] { return WithEnd([] { auto r = JobHeader(1, 1, 1); Append(r, Square(0, 0, 10)); return r; }()); },
         [](const TMachineJob& j) {
             // The contour is 4 * 10 = 40 mm long, and the depth of 1 mm is added once for its
             // single contour.
             EXPECT_FLOAT_EQ(JobMilledLength(j.tools[0]), 41.0f);
             EXPECT_EQ(j.paths[0].contourCount, 1);
             EXPECT_FLOAT_EQ(j.paths[0].pathDepth, 1.0f);
             for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(f32(j.tools[0].depth[k]), 1.0f);
             // Index 4 is the record of kind 150, behind the four records of kinds 1, 5, 6 and 7;
             // milling starts at index 12, after the header.
             EXPECT_EQ(j.paths[0].headerRecord, 4);
             EXPECT_EQ(j.startRecord, 12);
         }},
        {"a path of points only: its deepest z, one contour per move-to",
         [] {
             // The tool's own depth of 0.3 is smaller than the deepest point, so a scan that took
             // the depth from the header would be noticed.
             auto r = JobHeader(0.3f, 1, 2);
             Append(r, {MakeRecord(11, 0, 0), MakeRecord(12, 1, 0, 0.5f), MakeRecord(12, 2, 0, 1.5f),
                        MakeRecord(11, 5, 5), MakeRecord(12, 6, 5, 0.7f), MakeRecord(12, 7, 5, 0.2f)});
             return WithEnd(r);
         },
         [](const TMachineJob& j) {
             EXPECT_FLOAT_EQ(j.paths[0].pathDepth, 1.5f);
             EXPECT_EQ(j.paths[0].contourCount, 2);
             // Z of the points plus the clearance 1; the minimum starts at 0.
             EXPECT_FLOAT_EQ(f32(j.extentMax.value), 2.5f);
             EXPECT_FLOAT_EQ(f32(j.extentMin.value), 0.0f);
         }},
        {"the Z minimum never rises above 0",
         [] {
             auto r = JobHeader(2, 3, 1);
             Append(r, {MakeRecord(11, 0, 0), MakeRecord(12, 4, 0, 5.0f), MakeRecord(12, 4, 4, 6.0f)});
             return WithEnd(r);
         },
         [](const TMachineJob& j) {
             // The points lie at 5 and 6, yet the minimum stays at its starting value 0; the
             // maximum is 6 plus the clearance 3.
             EXPECT_FLOAT_EQ(f32(j.extentMin.value), 0.0f);
             EXPECT_FLOAT_EQ(f32(j.extentMax.value), 9.0f);
         }},
        {"a fixed safety distance replaces every clearance",
         [] { return WithEnd([] { auto r = JobHeader(1, 7, 1); Append(r, Square(0, 0, 5)); return r; }()); },
         [](const TMachineJob& j) {
             // The header says 7, but the fixed distance 2.5 wins and also enters the extent:
             // depth 1 + 2.5 = 3.5.
             EXPECT_FLOAT_EQ(f32(j.tools[0].Off), 2.5f);
             EXPECT_FLOAT_EQ(f32(j.extentMax.value), 3.5f);
         },
         false, 2.5f},
        {"two paths: one entry each, the header records where they are",
         [] {
             auto r = WithEnd([] { auto a = JobHeader(1, 1, 3); Append(a, Square(0, 0, 10)); return a; }());
             Append(r, WithEnd([] { auto a = JobHeader(2, 1, 4); Append(a, Square(20, 0, 5)); return a; }()));
             return r;
         },
         [](const TMachineJob& j) {
             ASSERT_EQ(j.pathCount, 2);
             EXPECT_EQ(int(j.tools[0].WSt), 3);
             EXPECT_EQ(int(j.tools[1].WSt), 4);
             // The first path fills records 0 to 17, so the second header begins at 18 and its
             // kind 150 record is at 22.
             EXPECT_EQ(j.paths[1].headerRecord, 18 + 4);
             // Four sides of 5 mm plus the depth of 2 mm give 22.
             EXPECT_FLOAT_EQ(JobMilledLength(j.tools[1]), 22.0f);
             EXPECT_FLOAT_EQ(j.paths[1].pathDepth, 2.0f);
             EXPECT_FLOAT_EQ(f32(j.extentMax.x), 25.0f);
         }},
        {"plain contours: no path header",
         [] { return Square(0, 0, 10); },
         [](const TMachineJob& j) { EXPECT_EQ(j.status, kMachineJobNoHeader); }},
        {"a header without points: empty",
         [] { return WithEnd(JobHeader(1, 1, 1)); },
         [](const TMachineJob& j) { EXPECT_EQ(j.status, kMachineJobEmpty); }},
        {"an empty file: no header wins",
         [] { return std::vector<TVectorRecord>{}; },
         [](const TMachineJob& j) { EXPECT_EQ(j.status, kMachineJobNoHeader); }},
        {"extent records widen the extent only when asked",
         [] {
             auto r = JobHeader(1, 1, 1);
             // The first two header records carry the lower and upper extent. Both values lie
             // outside the square's 0 to 10, so the result shows where the extent came from.
             r[0].x = -50;
             r[1].x = 90;
             Append(r, Square(0, 0, 10));
             return WithEnd(r);
         },
         [](const TMachineJob& j) {
             EXPECT_FLOAT_EQ(f32(j.extentMin.x), -50.0f);
             EXPECT_FLOAT_EQ(f32(j.extentMax.x), 90.0f);
         },
         true},
    };
    for (const ScanCase& c : cases) {
        // Names the table row in a failure message, as all rows share the same check loop.
        SCOPED_TRACE(c.what);
        const TMachineJob job = Scan(c.file(), c.withExtent, c.fixedOff);
        c.check(job);
    }
}

// More paths than a fixed list of 200 would hold: every path keeps its tool.
TEST_F(MachineJobTest, LongJobsAreListedWhole) {
    std::vector<TVectorRecord> recs;
    // The stations run from 1 to 99 and start again, so the last path, p = 449, has station 449 %
    // 99 + 1 = 54.
    for (int p = 0; p < 450; ++p)
        Append(recs, WithEnd([&] { auto a = JobHeader(1, 1, f32(p % 99 + 1)); Append(a, Square(f32(p), 0, 1)); return a; }()));
    const TMachineJob job = Scan(recs);
    ASSERT_EQ(job.pathCount, 450);
    EXPECT_EQ(int(job.tools[449].WSt), 449 % 99 + 1);
    EXPECT_EQ(job.paths[449].headerRecord, 449 * 18 + 4);
}

TEST_F(MachineJobTest, FirstPathRecord) {
    TMachineJob job;
    job.jobFile = kJobName;
    WriteRecordFile(RunPath(kJobName), Square(0, 0, 1));
    // Without a header in the file the answer is still 12, the length of one header.
    EXPECT_EQ(FirstPathRecord(job), 12);
    auto recs = Square(0, 0, 1);
    // Three contour records now stand before the header, so the path begins at 3 + 12 = 15.
    recs.resize(3);
    Append(recs, JobHeader(1, 1, 1));
    WriteRecordFile(RunPath(kJobName), recs);
    EXPECT_EQ(FirstPathRecord(job), 3 + 12);
    // A file that does not exist gives the same 12 as one without a header.
    job.jobFile = "MISSING.TMP";
    EXPECT_EQ(FirstPathRecord(job), 12);

    ResetJobStart(job);
    EXPECT_EQ(job.savedStartRecord, 12);
    EXPECT_EQ(job.endRecord, kJobToTheEnd);
}

// Plain contours, the question answered yes and the default tool confirmed
// in the tool dialog: a header in front, one end record behind.
TEST_F(MachineJobTest, DefaultHeaderFromTheQuestion) {
    WriteRecordFile(RunPath(kJobName), Square(0, 0, 10));
    // The answers are queued before the call, because PrepareMachineJob only returns once its
    // question and the tool dialog are done.
    Script("answer yes\nwait 300\nkey F1\n");
    TMachineJob job;
    job.jobFile = kJobName;
    PrepareMachineJob(job, false, 0);
    EXPECT_EQ(job.status, kMachineJobUsable);
    EXPECT_FLOAT_EQ(f32(job.tools[0].FEt), 1.0f);
    for (int k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(f32(job.tools[0].depth[k]), 1.0f);

    const std::vector<std::string> lines = ReadBack("4 10 11");
    ASSERT_EQ(lines.size(), 4u);
    // Twelve header records, the five untouched contour records and the end record of kind 9.
    EXPECT_EQ(lines[0], "1 5 6 7 150 151 152 153 154 155 156 157 11 10 10 10 10 9");
    EXPECT_EQ(lines[1], "150 2.0000 0.1000 10.0000");   // SnR, FrS, FWi
    EXPECT_EQ(lines[2], "156 1.0000 1.0000 1.0000");    // Vxy, FEt, Off
    EXPECT_EQ(lines[3], "157 10000.0000 0.0000 1.0000");  // Spd, StZ, station

    // The repaired job scans as one path at the tool's depth.
    TMachineJob again;
    // A new job object reads the file again, which proves that the header reached the disk and not
    // just the job in memory.
    again.jobFile = kJobName;
    ScanMachineJob(again, false, 0);
    EXPECT_EQ(again.status, kMachineJobUsable);
    EXPECT_EQ(again.pathCount, 1);
    EXPECT_FLOAT_EQ(again.paths[0].pathDepth, 1.0f);
    EXPECT_FLOAT_EQ(JobMilledLength(again.tools[0]), 41.0f);
    EXPECT_EQ(FirstPathRecord(again), 12);
}

TEST_F(MachineJobTest, FailedHeaderWriteKeepsTheJob) {
    const std::vector<TVectorRecord> plain = Square(3, 4, 10);
    WriteRecordFile(RunPath(kJobName), plain);
    const std::string before = ReadAll(RunPath(kJobName));
    // The fault hits the .part file. The new job is built there, so a full disk in the middle of
    // the write leaves the real job file alone.
    faults::FailOperation("JOB.TMP.part", 2, ENOSPC, faults::Op::Write);
    Script("answer yes\nwait 300\nkey F1\n");
    TMachineJob job;
    job.jobFile = kJobName;
    PrepareMachineJob(job, false, 0);
    // The status must not claim a usable job after a failed write; the error shows in CamError,
    // and the half-written .part file is removed.
    EXPECT_EQ(job.status, kMachineJobNoHeader);
    EXPECT_GT(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath(kJobName)), before);
    EXPECT_FALSE(Exists(RunPath("JOB.TMP.part")));
}

// Declining the question leaves the job as it is; an empty job asks nothing.
TEST_F(MachineJobTest, NoHeaderDeclinedOrNothingToMill) {
    WriteRecordFile(RunPath(kJobName), Square(0, 0, 10));
    const std::string before = ReadAll(RunPath(kJobName));
    Script("answer no\n");
    TMachineJob job;
    job.jobFile = kJobName;
    PrepareMachineJob(job, false, 0);
    EXPECT_EQ(job.status, kMachineJobNoHeader);
    EXPECT_EQ(ReadAll(RunPath(kJobName)), before);

    // A record takes 13 bytes, so these 7 do not make a single one.
    WriteAll(RunPath(kJobName), std::string(7, '\x0A'));  // a part of one record
    Script("answer ok\n");
    // The same job object is used again, so the call has to set the status anew from the changed
    // file.
    PrepareMachineJob(job, false, 0);
    EXPECT_LT(job.status, 0);
    EXPECT_EQ(ReadAll(RunPath(kJobName)), std::string(7, '\x0A'));
}

// Unset, unreadable, zero and negative values all give the fallback, so the fuzz loop runs at
// least once for a positive fallback.
int JobFuzzCases(int fallback) {
    const char* env = std::getenv("QUOR_JOB_FUZZ_CASES");
    const int n = env ? std::atoi(env) : 0;
    return n > 0 ? n : fallback;
}

// Holds what must be true of any scan result, however damaged the file was. A failed ASSERT here
// leaves only this helper, and the caller goes on.
void ExpectSaneJob(const TMachineJob& j) {
    EXPECT_TRUE(j.status == 0 || j.status == kMachineJobEmpty || j.status == kMachineJobNoHeader) << j.status;
    // The loop below indexes both lists with the same i, so they must be equally long.
    ASSERT_EQ(j.tools.size(), j.paths.size());
    ASSERT_GE(i64(j.tools.size()), i64(j.pathCount));
    for (const TVectorRecord* e : {&j.extentMin, &j.extentMax})
        EXPECT_TRUE(std::isfinite(e->x) && std::isfinite(e->y) && std::isfinite(e->value));
    for (std::size_t i = 0; i < j.tools.size(); ++i) {
        EXPECT_TRUE(std::isfinite(JobMilledLength(j.tools[i])));
        EXPECT_TRUE(std::isfinite(j.paths[i].pathDepth));
        // Codes above 99, such as 9004 in a seed, must have been reduced to a plain station by the
        // scan.
        EXPECT_LE(j.tools[i].WSt, 99);
    }
    EXPECT_LE(f32(j.extentMin.value), 0.0f);
}

TEST_F(MachineJobTest, DamagedJobFiles) {
    // Seeds: a job of two paths, points without a move-to, header records
    // out of order.
    std::vector<std::vector<TVectorRecord>> seeds;
    {
        auto a = WithEnd([] { auto r = JobHeader(1, 1, 3); Append(r, Square(0, 0, 10)); return r; }());
        Append(a, WithEnd([] {
                   auto r = JobHeader(0.5f, 2, 9004);
                   Append(r, {MakeRecord(11, 1, 1), MakeRecord(12, 2, 2, 0.4f), MakeRecord(12, 3, 1, 0.9f)});
                   return r;
               }()));
        seeds.push_back(a);
    }
    {
        std::vector<TVectorRecord> r = JobHeader(1, 1, 1);
        // Starts with a point (kind 12) and alternates with lines, with no move-to and no end
        // record in 5000 records.
        for (int k = 0; k < 5000; ++k) r.push_back(MakeRecord(k % 2 ? 10 : 12, f32(k % 97), f32(k % 89), 0.1f));
        seeds.push_back(r);
    }
    {
        std::vector<TVectorRecord> r = JobHeader(1, 1, 1);
        // Kind 150 changes places with 157, and kind 1 with 156, so the scan meets the header
        // records in the wrong order.
        std::swap(r[4], r[11]);
        std::swap(r[0], r[10]);
        Append(r, Square(0, 0, 3));
        // Index 12 is the move-to of the square. Index 10 holds the kind 1 record since the swap,
        // so the huge value lands in an extent field.
        r[12].x = std::numeric_limits<f32>::quiet_NaN();
        r[10].y = 1e30f;
        seeds.push_back(r);
    }
    const f32 hostile[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                           -std::numeric_limits<f32>::infinity(), 1e30f, -1e30f, 3.4e38f, -3.4e38f, 0.0f};
    std::mt19937 rng(20261215);
    const int cases = JobFuzzCases(300);
    for (int c = 0; c < cases; ++c) {
        SCOPED_TRACE(c);
        // Each case edits a fresh copy, so damage does not pile up from case to case and a failing
        // case depends on its seed and its edits alone.
        std::vector<TVectorRecord> recs = seeds[std::size_t(c) % seeds.size()];
        std::string bytes = BytesOfRecords(recs);
        const int edits = 1 + int(rng() % 8);
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            switch (rng() % 5) {
            case 0: bytes[rng() % bytes.size()] ^= char(1u << (rng() % 8)); break;
            case 1: bytes.resize(rng() % bytes.size()); break;
            case 2: {  // a hostile value in a field
                // A record is one kind byte and three f32 fields. Record 2, field 1 gives 2 * 13 +
                // 1 + 4 = 31. The index may be one past the last whole record, which the size
                // check below catches.
                const std::size_t rec = rng() % (bytes.size() / 13 + 1);
                const std::size_t at = rec * 13 + 1 + 4 * (rng() % 3);
                if (at + 4 <= bytes.size()) std::memcpy(&bytes[at], &hostile[rng() % 8], 4);
                break;
            }
            // Overwrites a kind byte. With 26 bytes the index can be 2, and 2 * 13 % 26 wraps
            // round to the first record instead of leaving the buffer.
            case 3: bytes[(rng() % (bytes.size() / 13 + 1)) * 13 % bytes.size()] = char(rng() % 256); break;
            default: {  // a kind the scan reads
                const u8 kinds[] = {1, 5, 9, 10, 11, 12, 150, 151, 152, 153, 155, 156, 157};
                bytes[(rng() % (bytes.size() / 13 + 1)) * 13 % bytes.size()] = char(kinds[rng() % 13]);
                break;
            }
            }
        }
        WriteAll(RunPath(kJobName), bytes);
        TMachineJob job;
        job.jobFile = kJobName;
        // The two lowest bits of c go through the four combinations of extent and fixed clearance;
        // with three seeds, all pairings come up within 12 cases.
        ScanMachineJob(job, (c & 1) != 0, (c & 2) ? 1.5f : 0.0f);
        ExpectSaneJob(job);
        // A file without a header also goes through the default tool and header steps, without any
        // dialog, and the job must still hold sane figures afterwards.
        if (job.status == kMachineJobNoHeader) {
            UseDefaultJobTool(job);
            ApplyDefaultPathHeader(job);
            ExpectSaneJob(job);
        }
        // The error is global, so one left by this case would otherwise still be set when the next
        // one starts.
        CamError = 0;
    }
}

}  // namespace
}  // namespace quor::test
