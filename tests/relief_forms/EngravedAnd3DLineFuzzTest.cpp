// Broken input of the engraved line and the 3D line under the sanitizers:
// selection files of random and mutated records (odd kinds, numbers that
// are none, cut records) through the normal form, the height ramp and the
// sweep; node lists of any values through the spline rebuild; record 28 of
// random bytes. Nothing reads or writes outside its buffers, nothing hangs.
// QUOR_RELIEF_FUZZ_CASES sets the number of cases for long runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "relief_forms/EngravedLineRecord.h"
#include "relief_forms/EngravedLineForm.h"
#include "relief_forms/Line3DForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"

namespace quor {
namespace {

// Random numbers become random records, the records become the bytes of VekAR1.TMP, and the calls
// under test run on that file in a fixed order. Most of them check nothing by value: returning
// without a crash is the result, and the few assertions state bounds that hold for any input. The
// generators are seeded with constants and draw case after case, so a longer run starts with the
// same cases as a short one and a reported case number can be replayed.
class RelLinesFuzz : public test::FormToolTest {};

// One draw in four comes from the odd table; the rest lie in -5 to 25, so that lines cross the
// edges of the test relief as well as its inside.
f32 LfReal(std::mt19937& rng) {
    static const f32 odd[] = {0.0f, -0.0f, 1e-7f, 0.001f, 1e9f, -1e9f, 3e38f, -10000.0f, -1001.0f,
                              std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(),
                              -std::numeric_limits<f32>::infinity()};
    if (rng() % 4 == 0) return odd[rng() % std::size(odd)];
    return std::uniform_real_distribution<f32>(-5.0f, 25.0f)(rng);
}

std::vector<TVectorRecord> LfRecords(std::mt19937& rng) {
    static const u8 kinds[] = {10, 11, 12, 0, 13, 99};
    std::vector<TVectorRecord> r;
    for (int n = int(rng() % 40); n > 0; --n) {
        // One record in five takes its kind from the table, and half of that table is 10 to 12
        // again, so about one record in ten has an odd kind. More would leave few lines that get
        // as far as the sweep.
        const u8 kind = rng() % 5 == 0 ? kinds[rng() % std::size(kinds)] : u8(10 + rng() % 3);
        // Drawn into locals first because C++ leaves the evaluation order of call arguments open,
        // which would let the same seed give different records.
        const f32 x = LfReal(rng);
        const f32 y = LfReal(rng);
        const f32 value = LfReal(rng);
        r.push_back(MakeRecord(kind, x, y, value));
    }
    return r;
}

TEST_F(RelLinesFuzz, MutatedSelectionsNormaliseRampAndSweepWithoutHarm) {
    std::mt19937 rng(20261217);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 80);
    WriteAll(RunPath("P.TM1"), test::RecordBytes({MakeRecord(11, 0, 1), MakeRecord(10, 1, 0.5f),
                                                  MakeRecord(10, 2, 0)}));
    test::BoxRecorder boxes;
    for (int k = 0; k < cases; ++k) {
        std::string bytes = test::RecordBytes(LfRecords(rng));
        if (rng() % 3 == 0) bytes = test::MutateOutsideBytes(bytes, rng);
        // The new length is always shorter, may be 0 and may end inside a record. The empty check
        // also keeps the modulo from dividing by zero.
        if (rng() % 4 == 0 && !bytes.empty()) bytes.resize(rng() % bytes.size());
        WriteAll(RunPath("VekAR1.TMP"), bytes);
        std::vector<TVectorRecord> ends;
        NormaliseLine3D(&ends);
        const f32 z0 = LfReal(rng);
        const f32 z1 = LfReal(rng);
        ApplyLineZRamp(z0, z1);
        // Whatever kinds went in, only 11 and 12 may be left after normalising and the ramp; an
        // empty file passes too.
        for (const TVectorRecord& r : test::RecordsOf(ReadAll(RunPath("VekAR1.TMP"))))
            ASSERT_TRUE(r.kind == 11 || r.kind == 12) << "case " << k;
        TLine3DParams p;
        p.profile = "P.TM1";
        p.endType = u8(rng() % 2);
        p.variant = i16(rng() % 4);
        TReliefRaster layer;
        i32 row = 0;
        OpenLayer(layer, row);
        FillLine3DLayer(p, layer, row);
        // -32767 marks an unset cell, so the one value this rules out is -32768.
        for (i16 v : test::LayerValues(layer)) ASSERT_GE(v, -32767) << "case " << k;
        // Global state: an error raised by this case must not carry over into the next one.
        CamError = 0;
    }
}

TEST_F(RelLinesFuzz, MutatedNodeListsRebuildAndRecordsOfAnyBytesRead) {
    std::mt19937 rng(20261216);
    const int cases = test::FuzzCases("QUOR_RELIEF_FUZZ_CASES", 80);
    for (int k = 0; k < cases; ++k) {
        std::vector<TVectorRecord> nodes = LfRecords(rng);
        const f32 x = LfReal(rng);
        const f32 y = LfReal(rng);
        // The list starts like a stored object's contour, kind 11 with the tag -1001, before
        // mutation may damage it.
        nodes.insert(nodes.begin(), MakeRecord(11, x, y, -1001));
        std::string bytes = test::RecordBytes(nodes);
        if (rng() % 3 == 0) bytes = test::MutateOutsideBytes(bytes, rng);
        WriteAll(RunPath("VekAR1.TMP"), bytes);
        RebuildLineSpline();
        KeepLineNodes();
        DropLineNodes();
        std::string record(kEngravedLineRecordSize, '\0');
        for (char& c : record) c = char(rng());
        WriteParamRecord(kEngravedLineRecord, record.data(), i32(record.size()));
        const TEngravedLineParams p = ReadValidEngravedLineParams();
        ASSERT_TRUE(EngravedLineParamsValid(p)) << "case " << k;
        TEngravedLineParams q = p;
        // The step goes either way at random, and the clamp comes before the gauge is read, so 0
        // to 14 is checked for clamped depths only.
        StepEngravedLineDepth(q, rng() % 2 == 0);
        ClampEngravedLineDepth(q);
        ASSERT_GE(EngravedLineGaugeBar(q), 0);
        ASSERT_LE(EngravedLineGaugeBar(q), 14);
    }
}

}  // namespace
}  // namespace quor
