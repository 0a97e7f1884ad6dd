// Record widths, conversions, point extents, wildcard existence and
// progress over a value range of the file-exchange services.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/base/KernelSignals.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "support/OraclePython.h"

namespace quor::test {
namespace {

class RecordConversionTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
};

std::string ConvBytes(const void* p, std::size_t n) { return std::string(static_cast<const char*>(p), n); }

std::string Records13(const std::vector<TVectorRecord>& rs) { return ConvBytes(rs.data(), rs.size() * 13); }

std::string Records9(const std::vector<TVectorRecord>& rs) {
    std::string s;
    for (const TVectorRecord& r : rs) s += ConvBytes(&r, 9);
    return s;
}

std::string Widened(const std::vector<TVectorRecord>& rs) {
    std::vector<TVectorRecord> w = rs;
    for (TVectorRecord& r : w) r.value = 0.0f;
    return Records13(w);
}

// n records of every kind with varied coordinates and values.
std::vector<TVectorRecord> ConvRecords(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-5000.0f, 5000.0f);
    std::vector<TVectorRecord> rs(n);
    for (std::size_t i = 0; i < n; ++i) {
        const u8 kind = u8(rng() & 0xFF);
        const float x = d(rng);
        const float y = d(rng);
        const float value = d(rng);
        rs[i] = MakeRecord(kind, x, y, value);
    }
    return rs;
}

TEST_F(RecordConversionTest, ClassByName) {
    const struct {
        const char* name;
        i32 cls;
    } cases[] = {
        {"A.TMP", 0}, {"a.tm1", 0}, {"X.Q2R.TMP", 0}, {"X.TMP.Q2R", 0}, {"C:\\W\\B.q2r", 1}, {"B.PLI", 1},
        {"B.DXF", 2}, {"TMP", 2},   {"A.TM", 2},       {"", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(VectorFileClass(c.name), c.cls) << c.name;
}

// The conversions between the widths, by the classes of the names and the
// mode, at and around the block edges of the copies.
TEST_F(RecordConversionTest, ConvertByClassesAndModes) {
    // Whole records in either width (9 x 13 bytes): an append goes on after them.
    const std::string old(117, '\x33');
    struct Case {
        const char* source;
        const char* target;
        u8 mode;
        std::size_t records;
    };
    const Case cases[] = {
        {"S.TMP", "T.Q2R", 1, 10},   {"S.TMP", "T.Q2R", 4, 2000},  {"S.PLI", "T.TM1", 5, 4000},
        {"S.PLI", "T.TM1", 8, 1999}, {"S.TMP", "T.TM1", 1, 2001},  {"S.Q2R", "T.PLI", 4, 3},
        {"S.TMP", "T.Q2R", 1, 0},    {"S.PLI", "T.TMP", 1, 4001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target + " mode " + std::to_string(c.mode) + ", " +
                     std::to_string(c.records));
        const std::vector<TVectorRecord> rs = ConvRecords(c.records, unsigned(c.records + c.mode));
        const bool wideSource = VectorFileClass(c.source) == 0, wideTarget = VectorFileClass(c.target) == 0;
        WriteAll(RunPath(c.source), wideSource ? Records13(rs) : Records9(rs));
        WriteAll(RunPath(c.target), old);
        std::string expected = wideTarget ? (wideSource ? Records13(rs) : Widened(rs)) : Records9(rs);
        if ((c.mode & 1) == 0) expected = old + expected;
        CorrIoState = 5;
        ConvertVectorFile(c.source, c.target, c.mode);
        EXPECT_EQ(CorrIoState, 0);
        EXPECT_TRUE(ReadAll(RunPath(c.target)) == expected);
        EXPECT_FALSE(Exists(RunPath(std::string(c.target) + ".part")));
    }
    // A byte copy of exactly one copy block.
    const std::string block(65535, '\x5a');
    WriteAll(RunPath("B.TMP"), block);
    ConvertVectorFile("B.TMP", "C.TM1", 1);
    EXPECT_EQ(ReadAll(RunPath("C.TM1")), block);
    // A trailing part record of the source is left out when converting.
    const std::vector<TVectorRecord> rs = ConvRecords(3, 9);
    WriteAll(RunPath("P.TMP"), Records13(rs) + "abc");
    ConvertVectorFile("P.TMP", "P.Q2R", 1);
    EXPECT_EQ(ReadAll(RunPath("P.Q2R")), Records9(rs));
    // Appending to a target that is not there creates it.
    ConvertVectorFile("P.TMP", "NEW.PLI", 8);
    EXPECT_EQ(ReadAll(RunPath("NEW.PLI")), Records9(rs));
}

// Refusals leave both files byte for byte: unknown widths, a target that
// is the source, a source that is missing or cannot be read.
TEST_F(RecordConversionTest, RefusalsLeaveBothFiles) {
    const std::string src = Records13(ConvRecords(5000, 3)), tgt = "TARGET";
    struct Case {
        const char* name;
        const char* source;
        const char* target;
        u8 mode;
        faults::Op fault;
        i16 state;
    };
    const Case cases[] = {
        {"DXF source", "S.DXF", "T.Q2R", 1, faults::Op::Any, 1},
        {"DXF target", "S.TMP", "T.DXF", 1, faults::Op::Any, 1},
        {"onto itself", "S.TMP", "s.tmp", 1, faults::Op::Any, 1},
        {"appended to itself", "S.TMP", "S.TMP", 4, faults::Op::Any, 1},
        {"missing source, narrowing", "NONE.TMP", "T.Q2R", 1, faults::Op::Any, 1001},
        {"missing source, widening", "NONE.PLI", "T.TMP", 5, faults::Op::Any, 1001},
        {"missing source, copy", "NONE.TMP", "T.TM1", 1, faults::Op::Any, 1001},
        {"unreadable source", "S.TMP", "T.Q2R", 1, faults::Op::Read, 1011},
        {"aside file cannot be written", "S.TMP", "T.Q2R", 1, faults::Op::Write, 1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath("S.TMP"), src);
        WriteAll(RunPath("S.DXF"), src);
        for (const char* t : {"T.Q2R", "T.DXF", "T.TMP", "T.TM1"}) WriteAll(RunPath(t), tgt);
        if (c.fault == faults::Op::Read) faults::FailOperation("S.TMP", 2, EIO, c.fault);
        if (c.fault == faults::Op::Write) faults::FailOperation("T.Q2R.part", 2, ENOSPC, c.fault);
        ConvertVectorFile(c.source, c.target, c.mode);
        faults::ClearFaults();
        EXPECT_EQ(CorrIoState, c.state);
        EXPECT_TRUE(ReadAll(RunPath("S.TMP")) == src);
        if (!SameFileName(c.source, c.target) && Exists(RunPath(c.target))) {
            EXPECT_TRUE(ReadAll(RunPath(c.target)) == tgt);
        }
        EXPECT_FALSE(Exists(RunPath("T.Q2R.part")));
    }
    // The width conversions refuse a target that reaches the source on
    // their own too.
    WriteAll(RunPath("S.TMP"), src);
    WidenRecordFile("S.TMP", "S.TMP", true);
    EXPECT_EQ(CorrIoState, 1);
    NarrowRecordFile("S.TMP", "s.TMP", false);
    EXPECT_EQ(CorrIoState, 1);
    EXPECT_TRUE(ReadAll(RunPath("S.TMP")) == src);
}

// The widening of the drawing copy and the conversion agree record for
// record on the records the copy keeps unchanged.
TEST_F(RecordConversionTest, AgreesWithTheDrawingCopy) {
    std::vector<TVectorRecord> rs = ConvRecords(12000, 11);
    for (TVectorRecord& r : rs) r.kind = u8(10 + r.kind % 3);
    WriteAll(RunPath("S.PLI"), Records9(rs));
    ConvertVectorFile("S.PLI", "A.TMP", 1);
    ASSERT_TRUE(TransferVectorFile("S.PLI", "B.TMP", kTransferReplace, 0));
    EXPECT_TRUE(ReadAll(RunPath("A.TMP")) == ReadAll(RunPath("B.TMP")));
    ConvertVectorFile("A.TMP", "A.Q2R", 1);
    ASSERT_TRUE(TransferVectorFile("A.TMP", "B.Q2R", kTransferReplace, 0));
    EXPECT_TRUE(ReadAll(RunPath("A.Q2R")) == ReadAll(RunPath("B.Q2R")));
}

std::string OracleLines(const std::string& path, int width) {
    const ArgvResult r = RunArgv({quor::test::OraclePython(), std::string(QUOR_SOURCE_DIR) + "/tests/exchange/record_oracle.py",
                                  std::to_string(width), path});
    EXPECT_EQ(r.code, 0) << r.err;
    return r.out;
}

std::string ExpectedLine(const TVectorRecord& r, bool withValue) {
    char buf[64];
    u32 x, y, v;
    std::memcpy(&x, &r.x, 4);
    std::memcpy(&y, &r.y, 4);
    std::memcpy(&v, &r.value, 4);
    if (withValue) std::snprintf(buf, sizeof buf, "%u %08x %08x %08x\n", unsigned(r.kind), x, y, v);
    else std::snprintf(buf, sizeof buf, "%u %08x %08x\n", unsigned(r.kind), x, y);
    return buf;
}

// A layer file of 10,000 records narrowed and widened again, read back by
// a struct reader of its own.
TEST_F(RecordConversionTest, RoundTripReadByAnIndependentReader) {
    const std::vector<TVectorRecord> rs = ConvRecords(10000, 21);
    WriteAll(RunPath("LAYER.TMP"), Records13(rs));
    ConvertVectorFile("LAYER.TMP", "LAYER.Q2R", 1);
    ConvertVectorFile("LAYER.Q2R", "BACK.TM1", 1);
    ASSERT_EQ(CorrIoState, 0);
    std::string narrow, wide;
    for (const TVectorRecord& r : rs) {
        narrow += ExpectedLine(r, false);
        TVectorRecord w = r;
        w.value = 0.0f;
        wide += ExpectedLine(w, true);
    }
    EXPECT_TRUE(OracleLines(RunPath("LAYER.Q2R"), 9) == narrow);
    EXPECT_TRUE(OracleLines(RunPath("BACK.TM1"), 13) == wide);
}

// Points of kinds 10..12 only; extent records, other kinds and numbers
// that are not numbers leave the extent as the comparisons leave it.
TEST_F(RecordConversionTest, PointExtentAndBoxTest) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    std::vector<TVectorRecord> rs = {
        MakeRecord(1, -900, -900), MakeRecord(5, 900, 900),  // a stale extent pair
        MakeRecord(10, 1, 2),      MakeRecord(11, -3, 7),    MakeRecord(12, 5, -4),
        MakeRecord(13, 100, 100),  MakeRecord(0, -100, 50),  MakeRecord(10, nan, 3),
        MakeRecord(12, 2, nan),
    };
    WriteAll(RunPath("P.TMP"), Records13(rs) + "xyz");
    TExtent2D e;
    PointFileExtent("P.TMP", e);
    EXPECT_EQ(e.min.kind, 1);
    EXPECT_EQ(e.max.kind, 5);
    EXPECT_EQ(f32(e.min.x), -3.0f);
    EXPECT_EQ(f32(e.min.y), -4.0f);
    EXPECT_EQ(f32(e.max.x), 5.0f);
    EXPECT_EQ(f32(e.max.y), 7.0f);
    EXPECT_FALSE(VectorFileOutsideBox("P.TMP", e));  // the border is inside
    TExtent2D smaller = e;
    smaller.max.x = 4.999f;
    EXPECT_TRUE(VectorFileOutsideBox("P.TMP", smaller));
    InflateBoundingBox(smaller, 0.5f);
    EXPECT_EQ(f32(smaller.min.x), -3.5f);
    EXPECT_EQ(f32(smaller.max.y), 7.5f);
    EXPECT_FALSE(VectorFileOutsideBox("P.TMP", smaller));

    // Empty, point-free and missing files: the empty extent, never outside.
    TExtent2D empty;
    InitBoundingBox(empty);
    WriteAll(RunPath("E.TMP"), "");
    WriteAll(RunPath("F.TMP"), Records13({MakeRecord(13, 1, 1), MakeRecord(128, 2, 2)}));
    for (const char* name : {"E.TMP", "F.TMP", "NONE.TMP"}) {
        SCOPED_TRACE(name);
        PointFileExtent(name, e);
        EXPECT_EQ(std::memcmp(&e, &empty, sizeof e), 0);
        EXPECT_FALSE(VectorFileOutsideBox(name, empty));
    }
    // Huge values are points like any other.
    WriteAll(RunPath("H.TMP"), Records13({MakeRecord(10, 1e30f, -1e30f)}));
    PointFileExtent("H.TMP", e);
    EXPECT_EQ(f32(e.max.x), 1e30f);
    EXPECT_EQ(f32(e.min.y), -1e30f);
    EXPECT_TRUE(VectorFileOutsideBox("H.TMP", smaller));
}

// A file larger than any allocation: the extent and the box test read it
// in blocks; a whole load is refused before anything is allocated.
TEST_F(RecordConversionTest, SizesBeyondThe32BitRange) {
    const std::string path = RunPath("HUGE.TMP");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    // Sparse: no disk space is used.
    ASSERT_EQ(truncate(path.c_str(), off_t(13) * 0x80000000LL), 0);
    TRecordBuffer b;
    LoadRecordFile("HUGE.TMP", b);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.records, nullptr);
    ReleaseRecordBuffer(b);
    // Point scans of a 2.6 GB file read it whole: long, run on request.
    if (std::getenv("QUOR_LONG_TESTS")) {
        ASSERT_EQ(truncate(path.c_str(), off_t(13) * 200000000LL), 0);
        TExtent2D e;
        PointFileExtent("HUGE.TMP", e);
        EXPECT_EQ(f32(e.min.x), kEmptyExtentMin);
    }
}

// The names that forward to the file layer behave as the layer does.
TEST_F(RecordConversionTest, BuffersNamesAndPatterns) {
    const std::vector<TVectorRecord> rs = ConvRecords(7, 5);
    TRecordBuffer b;
    b.count = 7;
    ReserveRecordBuffer(b);
    ASSERT_EQ(b.capacity, 7);
    std::memcpy(b.records, rs.data(), 7 * 13);
    i32 written = 0;
    SaveRecordFile("R.TMP", b, written);
    EXPECT_EQ(written, 7);
    AppendRecordFile("R.TMP", b, written);
    EXPECT_EQ(written, 7);
    EXPECT_EQ(RecordFileLength("R.TMP"), 14);
    ReleaseRecordBuffer(b);
    EXPECT_EQ(b.records, nullptr);
    WriteAll(RunPath("R.TMP"), ReadAll(RunPath("R.TMP")) + "part");
    LoadRecordFile("R.TMP", b);
    ASSERT_EQ(b.count, 14);
    EXPECT_EQ(ConvBytes(b.records, 14 * 13), Records13(rs) + Records13(rs));
    ReleaseRecordBuffer(b);
    MakeEmptyFile("R.TMP");
    EXPECT_EQ(ReadAll(RunPath("R.TMP")), "");
    LoadRecordFile("R.TMP", b);
    EXPECT_EQ(b.count, 0);
    TVectorRecord r = MakeRecord(10, 1, 2, 3);
    ClearVectorRecord(r);
    EXPECT_EQ(ConvBytes(&r, 13), std::string(13, '\0'));

    WriteAll(RunPath("AB.TMP"), "x");
    const struct {
        const char* name;
        bool exists;
    } names[] = {{"*.TMP", true}, {"AB.*", true}, {"*.Q2R", false}, {"A?.TMP", false}, {"A*.TMP", false}, {"AB.TMP", true}};
    for (const auto& n : names) EXPECT_EQ(FileOrPatternExists(n.name), n.exists) << n.name;

    const struct {
        i16 n;
        const char* name;
    } layers[] = {{7, "WLayer7.TMP"}, {123, "WLayer12.TMP"}, {-1, "WLayer-1.TMP"}, {0, "WLayer0.TMP"}, {-25, "WLayer-2.TMP"}};
    for (const auto& l : layers) {
        std::string out;
        WLayerFileName(l.n, out);
        EXPECT_EQ(out, l.name);
    }
}

// What the progress signals were given.
std::vector<i32> ConvProgressTotals, ConvProgressShown;

class ProgressRangeTest : public RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ConvProgressTotals.clear();
        ConvProgressShown.clear();
        KernelSignals.progressBeginPart = [](i32 total) { ConvProgressTotals.push_back(total); };
        KernelSignals.progressShow = [](i32 position) { ConvProgressShown.push_back(position); };
    }
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        RunDirTest::TearDown();
    }
};

// The percentage shown for a value of the range.
TEST_F(ProgressRangeTest, PercentOfTheRange) {
    struct Case {
        f32 from, to, value;
        i32 percent;
    };
    const Case cases[] = {
        {0, 200, 50, 25},     {10, 20, 25, 100},   {10, 20, 5, -50},      {5, 5.0005f, 5.5f, 50},
        {0, 8, 0.1f, 1},      {0, 8, 0.2f, 2},     {0, 200, 1, 0},        {0, 200, 3, 2},  // halves to even
        {20, 10, 15, 50},     {0, 1, 1e30f, 100},  {0, 1, -1e30f, std::numeric_limits<i32>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " at " + std::to_string(c.value));
        f32 start = -1, factor = -1;
        ConvProgressTotals.clear();
        ConvProgressShown.clear();
        BeginProgressRange(start, factor, c.from, c.to);
        EXPECT_EQ(start, c.from);
        ShowProgressValue(c.value, start, factor);
        EXPECT_EQ(ConvProgressTotals, std::vector<i32>{100});
        EXPECT_EQ(ConvProgressShown, std::vector<i32>{c.percent});
    }
    EXPECT_EQ(ProgressRangePercent(std::numeric_limits<f32>::quiet_NaN(), 0, 1), 0);
}

// Mutated vector files through every reader of the module: no crash, no
// hang, and a conversion never writes more records than the source holds.
TEST_F(RecordConversionTest, FuzzedFiles) {
    const char* env = std::getenv("QUOR_FUZZ_ITERATIONS");
    const int iterations = env ? std::atoi(env) : 300;
    std::mt19937 rng(1234);
    const std::vector<TVectorRecord> seedRecs = ConvRecords(40, 77);
    const std::string seeds[] = {Records13(seedRecs), Records9(seedRecs)};
    TExtent2D box;
    InitBoundingBox(box);
    box.min.x = box.min.y = -100;
    box.max.x = box.max.y = 100;
    for (int it = 0; it < iterations; ++it) {
        std::string s = seeds[it % 2];
        switch (rng() % 5) {
            case 0:
                for (int k = 0; k < 8; ++k) s[rng() % s.size()] ^= char(1u << (rng() % 8));
                break;
            case 1: s.resize(rng() % s.size()); break;
            case 2: {  // non-finite and huge floats
                const f32 vals[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), -1e38f, 1e30f};
                for (int k = 0; k < 6 && s.size() >= 5; ++k) {
                    const f32 v = vals[rng() % 4];
                    std::memcpy(&s[rng() % (s.size() - 4)], &v, 4);
                }
                break;
            }
            case 3: {
                const std::size_t len = rng() % 40;
                s += std::string(len, char(rng()));
                break;
            }
            default: s = s.substr(0, rng() % 20) + s; break;
        }
        WriteAll(RunPath("F.TMP"), s);
        WriteAll(RunPath("F.PLI"), s);
        ConvertVectorFile("F.TMP", "G.Q2R", u8(1 + 3 * (it % 2)));
        ConvertVectorFile("F.PLI", "G.TM1", 1);
        EXPECT_EQ(ReadAll(RunPath("G.TM1")).size(), s.size() / 9 * 13);
        TExtent2D e;
        PointFileExtent("F.TMP", e);
        VectorFileOutsideBox("F.TMP", box);
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace quor::test
