// Packed relief files: the coded bytes of typical rows and headers, round
// trips byte for byte on random and shaded reliefs, the reference codec in
// tests/relief/oracles/qrp_codec.py decoding our files and ours decoding
// its files, and damaged or interrupted runs that must leave the target as
// it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "platform/PascalFile.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefSpec;

// The loop variable is unsigned so that bytes from 80 up do not turn into negative indexes into
// digits when shifted.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The buffer is first sized for the longest coding a row of this length can have, then cut to the
// length the coder returns.
std::string CodedRow(const std::vector<i16>& row) {
    std::string out(QrpCodedRowCapacity(i32(row.size())), '\0');
    out.resize(QrpCodeRow(row.data(), i32(row.size()), reinterpret_cast<u8*>(out.data())));
    return out;
}

// A shaded dome over a slope: long runs, small differences, some steps.
std::vector<i16> DomeHeights(i32 rows, i32 columns) {
    std::vector<i16> v(std::size_t(rows) * std::size_t(columns));
    for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < columns; ++c) {
            // Both coordinates are measured from the centre in units of a third of the size, so d
            // is positive inside an ellipse and the height is its dome. With 90 rows and 131
            // columns, row 45 and column 65 give about 19999. Outside, the height rises by 300
            // every 40 columns: column 85 gives 2 * 300 = 600.
            const f64 x = (c - columns / 2.0) / (columns / 3.0), y = (r - rows / 2.0) / (rows / 3.0);
            const f64 d = 1.0 - x * x - y * y;
            v[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                i16(d > 0 ? std::lround(20000.0 * std::sqrt(d)) : (c / 40) * 300);
        }
    return v;
}

// A random walk in which each height starts from the one before, so that differences, repeats and
// jumps are mixed within a row. The casts to i32 come before the subtractions because rng() is
// unsigned and would wrap. The clamp keeps the walk within i16 and leaves out -32768.
std::vector<i16> NoisyHeights(std::size_t n, std::mt19937& rng) {
    std::vector<i16> v(n);
    i32 at = 0;
    for (auto& h : v) {
        switch (rng() % 4) {
        case 0: at += i32(rng() % 255) - 127; break;                   // a small difference
        case 1: break;                                                 // a repeat
        case 2: at = i32(rng() % 60001) - 30000; break;                // a jump
        default: at += (rng() % 2) ? 1 : 0; break;
        }
        at = std::clamp(at, -32767, 32767);
        h = i16(at);
    }
    return v;
}

// The signal hooks and injected faults are global, so they are reset here even when a test stops
// early; otherwise the next test would inherit them. ReliefIoState is not reset here, so tests
// that change it clear it themselves.
class QrpPack : public test::RunDirTest {
protected:
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        faults::ClearFaults();
        test::RunDirTest::TearDown();
    }
    // Leaves in.QRL and out.QRP in the run folder, and the round trip test goes on to use both.
    std::string Pack(const std::string& qrl) {
        WriteAll(RunPath("in.QRL"), qrl);
        EXPECT_TRUE(PackReliefFile(RunPath("in.QRL"), RunPath("out.QRP")));
        return ReadAll(RunPath("out.QRP"));
    }
};

// Code 00 opens a row with its first value, low byte first. Codes from 40 announce differences,
// from 80 repeats, each with the count less one added, and 3F is a single literal inside a row. So
// 100, 101, 103 and three more 103s give 00 64 00, then 41 01 02 for two differences, then 82 for
// three repeats. A lone zero difference stays in its run because splitting 42 01 00 01 would give
// 40 01 80 40 01, one byte longer.
TEST_F(QrpPack, RowsAreCodedAsRunsDifferencesAndLiterals) {
    struct Case {
        const char* what;
        std::vector<i16> row;
        const char* hex;
    };
    const Case cases[] = {
        {"differences then a repeat run", {100, 101, 103, 103, 103, 103}, "00 64 00 41 01 02 82"},
        {"one zero difference stays inside the run", {5, 6, 6, 7}, "00 05 00 42 01 00 01"},
        {"a jump above 127 is a literal", {0, 128, 128}, "00 00 00 3F 80 00 80"},
        {"a step of -127 is still a difference", {200, 73}, "00 C8 00 40 81"},
        {"one value", {-2}, "00 FE FF"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(CodedRow(c.row)), c.hex) << c.what;
    // 65 equal values after the first: a full run of 64, then one of 1.
    EXPECT_EQ(Hex(CodedRow(std::vector<i16>(66, 7))), "00 07 00 BF 80");
}

TEST_F(QrpPack, AllZeroReliefPacksLaterRowsToOneByte) {
    // 129 columns are the first value plus two full runs of 64, so the first row ends exactly on
    // BF BF. The two rows after it equal the row before and take one byte 0B each.
    const ReliefSpec spec{.rows = 3, .columns = 129, .dx = 0.5f, .dy = 0.5f, .dz = 0.001f, .name = "Z"};
    const std::string packed = Pack(ReliefFileBytes(spec, std::vector<i16>(3 * 129, 0)));
    // The temporary file string lives until the end of the full expression, so the header pointer
    // is still valid while QrpHeaderBytes reads it.
    const std::string header = QrpHeaderBytes(*reinterpret_cast<const TReliefHeader*>(ReliefFileBytes(spec, {}).data()));
    ASSERT_EQ(packed.substr(0, header.size()), header);
    EXPECT_EQ(Hex(packed.substr(header.size())), "00 00 00 BF BF 0B 0B");
}

// Neighbours differ by 40000, far beyond a one-byte difference, so coding would take three bytes
// for each of the ten values, 30 in all. The raw form takes 21: the code 10 and twenty bytes of
// heights.
TEST_F(QrpPack, RowWithBigDifferencesEverywhereIsWrittenRaw) {
    std::vector<i16> row;
    for (int k = 0; k < 10; ++k) row.push_back(i16(k % 2 ? 20000 : -20000));
    const std::string packed = Pack(ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 10, .zmin = -20000, .zmax = 20000}, row));
    // Counted from the end, so the test does not depend on the length of the packed header.
    const std::size_t body = packed.size() - 21;
    EXPECT_EQ(u8(packed[body]), 10);
    // A relief file's heights start after its 128-byte header. The range missing from this spec
    // therefore does not matter to the comparison.
    EXPECT_EQ(packed.substr(body + 1), ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 10}, row).substr(128));
}

TEST_F(QrpPack, HeaderCarriesOnlyTheFieldsThatMatter) {
    TReliefHeader h{};
    h.kind = 2;
    h.rows = 2;
    h.columns = 3;
    h.zmax = 9;
    h.dx = h.dy = 1.0f;
    h.dz = 0.5f;
    h.name = std::string(63, 'n');
    std::string bytes = QrpHeaderBytes(h);
    // kind, rows, columns, zmax, dx, dy, dz, name, end: no zmin, sub-kind, origin, label.
    EXPECT_EQ(Hex(bytes.substr(0, 13)), "01 02 00 03 02 00 04 03 00 06 09 00 07");
    // The last 66 bytes are the name tag 0E, the length 3F, 63 letters and the end byte, so the
    // first three show the tag, the length 63 and the first "n".
    EXPECT_EQ(Hex(bytes.substr(bytes.size() - 66, 3)), "0E 3F 6E");
    // 13 bytes reach up to and including the tag of dx; then come its 4 value bytes, 5 each for dy
    // and dz, 2 for the name's tag and length, 63 letters and the end byte, 93 in all.
    EXPECT_EQ(bytes.size(), 13u + 4 + 5 + 5 + 2 + 63 + 1);
    h.x0 = 5.0f;
    h.zmin = -1;
    h.subKind = 255;
    h.label = "LBL";
    bytes = QrpHeaderBytes(h);
    // The search runs over the whole header and not just its tags, so for the check on 11 below no
    // field value may contain that byte.
    for (u8 tag : {2, 5, 10, 13}) EXPECT_NE(bytes.find(char(tag)), std::string::npos) << int(tag);
    EXPECT_EQ(bytes.find(char(11)), std::string::npos);  // y0 and z0 stay 0
}

TEST_F(QrpPack, RoundTripsByteForByteAndMatchesTheReferenceCodec) {
    // A fixed seed gives the same noise on every run and platform, since the standard defines the
    // output of mt19937 and NoisyHeights uses no library distribution.
    std::mt19937 rng(152);
    struct Case {
        const char* what;
        ReliefSpec spec;
        std::vector<i16> heights;
    };
    std::vector<Case> cases;
    cases.push_back({"shaded dome",
                     ReliefSpec{.rows = 90, .columns = 131, .zmax = 20000, .dx = 0.25f, .dy = 0.25f, .dz = 0.0005f,
                                .x0 = 12.5f, .y0 = -3.0f, .z0 = 1.0f, .name = "DEFREL"},
                     DomeHeights(90, 131)});
    cases.push_back({"noise", ReliefSpec{.rows = 40, .columns = 333, .zmin = -32767, .zmax = 32767, .name = std::string(63, 'q')},
                     NoisyHeights(40 * 333, rng)});
    // With a single value there are no differences or repeats, so the row is just its opening code
    // and the value.
    cases.push_back({"one point", ReliefSpec{.rows = 1, .columns = 1, .zmin = -5, .zmax = -5}, {-5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string qrl = ReliefFileBytes(c.spec, c.heights);
        Pack(qrl);
        // Noise may not shrink, but a row kept raw costs only one byte more than its heights. For
        // 40 rows that stays within the allowance of 64.
        EXPECT_LT(ReadAll(RunPath("out.QRP")).size(), qrl.size() + 64);
        ASSERT_TRUE(UnpackReliefFile(RunPath("out.QRP"), RunPath("back.QRL")));
        EXPECT_EQ(ReadAll(RunPath("back.QRL")), qrl);
        // The reference decodes ours; ours decodes the reference's coding.
        ASSERT_TRUE(test::RunReliefOracle("qrp_codec.py", "unpack '" + RunPath("out.QRP") + "' '" + RunPath("py.QRL") + "'"));
        EXPECT_EQ(ReadAll(RunPath("py.QRL")), qrl);
        // The two packed files are not compared with each other, only what they unpack to, so the
        // two packers may code a row differently.
        ASSERT_TRUE(test::RunReliefOracle("qrp_codec.py", "pack '" + RunPath("in.QRL") + "' '" + RunPath("py.QRP") + "'"));
        ASSERT_TRUE(UnpackReliefFile(RunPath("py.QRP"), RunPath("back2.QRL")));
        EXPECT_EQ(ReadAll(RunPath("back2.QRL")), qrl);
    }
}

TEST_F(QrpPack, RepairedRangeIsRescannedWithoutUnsetPoints) {
    // Sub-kind 255 in the packed header: the range comes from the set values.
    TReliefHeader h{};
    h.kind = 2;
    h.subKind = 255;
    h.rows = 1;
    h.columns = 4;
    // The header claims the widest range, so the narrow one found below can come only from a scan
    // of the heights.
    h.zmin = -32767;
    h.zmax = 32767;
    h.dx = h.dy = 1.0f;
    h.dz = 0.01f;
    // Both -32767 and -32768 count as unset here, which leaves 40 and -3 as the range. The float
    // at offset 34 is then the lowest height times dz: -3 * 0.01 = -0.03.
    std::string packed = QrpHeaderBytes(h) + CodedRow({-32767, 40, -3, -32768});
    WriteAll(RunPath("r.QRP"), packed);
    ASSERT_TRUE(UnpackReliefFile(RunPath("r.QRP"), RunPath("r.QRL")));
    const std::string got = ReadAll(RunPath("r.QRL"));
    EXPECT_EQ(u8(got[1]), 0);
    EXPECT_EQ(test::GetLe<i16>(got, 6), -3);
    EXPECT_EQ(test::GetLe<i16>(got, 8), 40);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(got, 34), -0.03f);
}

// Every damaged stream is refused with the target left as it was.
TEST_F(QrpPack, DamagedStreamsLeaveTheTargetAsItWas) {
    TReliefHeader h{};
    h.kind = 2;
    h.rows = 2;
    h.columns = 3;
    h.zmax = 9;
    h.dx = h.dy = h.dz = 1.0f;
    const std::string head = QrpHeaderBytes(h);
    // Changes just the column count in an otherwise valid header, so a refusal can be put down to
    // that field.
    auto withColumns = [&](u16 columns) {
        TReliefHeader g = h;
        g.columns = columns;
        return QrpHeaderBytes(g);
    };
    TReliefHeader nanStep = h;
    nanStep.dx = std::nanf("");
    const std::string row = CodedRow({1, 2, 3});
    struct Case {
        const char* what;
        std::string bytes;
        TQrpUnpack want;
    };
    // The oversized header puts four names of 255 letters, 257 bytes each with tag and length,
    // before a valid header. That makes 1028 bytes, so it is refused although good fields and rows
    // follow.
    const Case cases[] = {
        {"one byte", "\x01", TQrpUnpack::Missing},
        {"no columns", withColumns(0) + row + row, TQrpUnpack::BadHeader},
        {"65535 columns", withColumns(65535) + row + row, TQrpUnpack::BadHeader},
        {"step not a number", QrpHeaderBytes(nanStep) + row + row, TQrpUnpack::BadHeader},
        {"a short row", head + row + "\x00\x01\x00\x81", TQrpUnpack::BadData},
        {"one row of two", head + row, TQrpUnpack::BadData},
        {"a literal before any row", head + std::string("\x3F\x01\x00", 3) + row + row, TQrpUnpack::BadData},
        {"raw row cut", head + row + std::string("\x0A\x01\x00", 3), TQrpUnpack::BadData},
        {"header past 1000 bytes", std::string("\x0E\xFF") + std::string(255, 'a') + std::string("\x0E\xFF") +
                                       std::string(255, 'b') + std::string("\x0E\xFF") + std::string(255, 'c') +
                                       std::string("\x0E\xFF") + std::string(255, 'd') + head + row + row,
         TQrpUnpack::BadHeader},
    };
    // A valid relief with a height that occurs in none of the streams, so a partly written target
    // would show.
    const std::string before = ReliefFileBytes(ReliefSpec{.rows = 1, .columns = 1}, {77});
    for (const Case& c : cases) {
        WriteAll(RunPath("bad.QRP"), c.bytes);
        WriteAll(RunPath("t.QRL"), before);
        // Cleared for each case, so that the 2 expected below was set by this call and not by the
        // one before.
        ReliefIoState = 0;
        EXPECT_EQ(UnpackReliefFileResult(RunPath("bad.QRP"), RunPath("t.QRL")), c.want) << c.what;
        EXPECT_EQ(ReliefIoState, 2) << c.what;
        EXPECT_EQ(ReadAll(RunPath("t.QRL")), before) << c.what;
        // The output is built under the .part name beside the target, so a refused stream must
        // remove that file too.
        EXPECT_FALSE(Exists(RunPath("t.QRL.part"))) << c.what;
    }
    ReliefIoState = 0;
    // Rows beyond the header's count, long literal runs and ignored codes are harmless.
    WriteAll(RunPath("long.QRP"), head + row + "\xC5\xFF" + std::string("\x3F\x05\x00\x3F\x06\x00", 6) + row + row);
    ASSERT_TRUE(UnpackReliefFile(RunPath("long.QRP"), RunPath("t.QRL")));
    // The first row is already full when the extra codes arrive, so the literals 5 and 6 must not
    // appear among the heights. The next row then fills the second place, and the last one lies
    // beyond the two rows of the header.
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("t.QRL"))), (std::vector<i16>{1, 2, 3, 1, 2, 3}));
}

TEST_F(QrpPack, EscAndFullDiskLeaveThePackedFileAsItWas) {
    const std::string qrl = ReliefFileBytes(ReliefSpec{.rows = 50, .columns = 20, .zmax = 999}, DomeHeights(50, 20));
    WriteAll(RunPath("in.QRL"), qrl);
    WriteAll(RunPath("out.QRP"), "old packed file");
    // Static so that the hook below can count without capturing anything. It is zeroed separately
    // because a static keeps its value if the test is repeated in the same process.
    static int polls;
    polls = 0;
    // Reports Esc at the tenth poll only, so the run is stopped after it has begun and not at its
    // first check.
    KernelSignals.escPressed = [] { return ++polls == 10; };
    EXPECT_FALSE(PackReliefFile(RunPath("in.QRL"), RunPath("out.QRP")));
    EXPECT_EQ(ReliefIoState, kReliefIoAborted);
    EXPECT_EQ(ReadAll(RunPath("out.QRP")), "old packed file");
    EXPECT_FALSE(Exists(RunPath("out.QRP.part")));
    KernelSignals = TKernelSignals{};
    // The abort is still recorded in this global state and is cleared so that it cannot influence
    // the disk test.
    ReliefIoState = 0;
    // Makes the first write to the .part file fail as if the disk were full. The old packed file
    // must survive because the new content has not replaced it yet.
    faults::FailOperation("out.QRP.part", 1, ENOSPC, faults::Op::Write);
    EXPECT_FALSE(PackReliefFile(RunPath("in.QRL"), RunPath("out.QRP")));
    EXPECT_EQ(ReadAll(RunPath("out.QRP")), "old packed file");
    EXPECT_FALSE(Exists(RunPath("out.QRP.part")));
    // A source cut short packs nothing.
    WriteAll(RunPath("in.QRL"), qrl.substr(0, qrl.size() - 1));
    // The source lacks its last byte, so its final height is incomplete and the existing packed
    // file must stay.
    EXPECT_FALSE(PackReliefFile(RunPath("in.QRL"), RunPath("out.QRP")));
    EXPECT_EQ(ReadAll(RunPath("out.QRP")), "old packed file");
    ReliefIoState = 0;
}

}  // namespace
}  // namespace quor
