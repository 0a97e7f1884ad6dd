// The header of profile files: its bytes for kinds 0, 1 and 3 in 9- and
// 13-byte files (built here record by record), the walk over the four
// records (a short mark, a wrong mirror course with the values read before
// it kept, no header, damaged values clamped), the extension in any letter
// case, a profile written beside an existing file, the values per kind in
// parameter record 45, and the fuzz test of the header reader over mutated
// and cut files.
// QUOR_PROFILE_FUZZ_CASES sets the number of fuzz cases (default 300).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProfileFileHeader.h"
#include "relief/ReliefGuardedIo.h"
#include "support/FuzzMutation.h"
#include "support/Headless.h"

namespace quor {
namespace {

// NaN stands for a damaged value that no range check by comparison can place, as every ordered
// comparison with it is false. The tests expect the kind's default in its stead, not a limit and
// not the caller's value.
constexpr f32 kPhNaN = std::numeric_limits<f32>::quiet_NaN();

// One header record as the file holds it: kind, x, y (and a zero value
// field in 13-byte files).
std::string PhRecord(u8 kind, f32 x, f32 y, std::size_t size) {
    // Zero-filled, so in a 13-byte record bytes 9 to 12 stay zero as the value field; a 9-byte
    // record ends right after y.
    std::string r(size, '\0');
    r[0] = char(kind);
    // Copied bytewise because x and y start at offsets 1 and 5, which are not aligned for a float.
    std::memcpy(&r[1], &x, 4);
    std::memcpy(&r[5], &y, 4);
    return r;
}

class ProfileFileHeader : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
    // Both are globals that outlive a test; a write that fails on purpose must not leave its error
    // to the next one.
    void TearDown() override {
        CamError = 0;
        ReliefIoState = 0;
        test::RunDirTest::TearDown();
    }
};
// Separate fixture, because a wrong mirror course brings up a message that a script has to answer.
class ProfileFileHeaderBoxes : public test::HeadlessTest {};

TEST_F(ProfileFileHeader, HeaderBytesOfEveryKindInBothRecordSizes) {
    const TProfileValues v = {1.5f, 0.25f, 3.0f, 45.0f, 10.0f};
    // Value 4 is negative here since kinds 1 and 3 cap it at 0: +45 would come back as 0 and break
    // the round trip below.
    const TProfileValues odd = {1.5f, 0.25f, 3.0f, -45.0f, 10.0f};
    struct Case {
        u8 kind;
        const char* name;
        bool byMode;
        f32 code;
        u8 third;
        TProfileValues values;
    };
    // Kind 3 mixes the other two: course 1 and third record 137 as in kind 0, but a negative value
    // 4 as in kind 1.
    const Case cases[] = {
        {0, "K0.PLI", false, 1.0f, 137, v},   {1, "K1.PLI", false, 2.0f, 138, odd},
        {3, "K3.PLI", true, 1.0f, 137, odd},  {0, "K0.TM1", true, 1.0f, 137, v},
        {1, "K1.TMP", true, 2.0f, 138, odd},  {3, "K3.TM1", true, 1.0f, 137, odd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool wide = std::string(c.name).find(".TM") != std::string::npos;
        const std::size_t size = wide ? 13 : 9;
        ASSERT_TRUE(c.byMode ? WriteProfileFileByMode(c.values, c.kind, true, c.name)
                             : WriteProfileFile(c.values, c.kind, true, c.name));
        // The values are not stored in order: 136 holds values 1 and 3, the third record values 2
        // and 4, 139 value 5. With 9-byte records the header takes 36 bytes.
        const std::string want = PhRecord(135, 7.0f, c.code, size) + PhRecord(136, 1.5f, 3.0f, size) +
                                 PhRecord(c.third, 0.25f, c.values[3], size) + PhRecord(139, 10.0f, 0.0f, size);
        const std::string got = ReadAll(RunPath(c.name));
        ASSERT_GT(got.size(), want.size());
        EXPECT_EQ(got.substr(0, want.size()), want);
        EXPECT_EQ(got.size() % size, 0u);
        // The curve follows: its shape of the values, ending at the width.
        std::vector<TVectorRecord> shape;
        ASSERT_TRUE(ProfileShapeOfValues(c.values, c.kind, shape));
        EXPECT_EQ(got.size(), want.size() + shape.size() * size);
        f32 lastX = 0;
        // x of the last record, one byte past its kind: 12 bytes before the end in a 13-byte file,
        // 8 in a 9-byte one.
        std::memcpy(&lastX, got.data() + got.size() - size + 1, 4);
        EXPECT_FLOAT_EQ(lastX, 3.0f);
        // What is written reads back the same values, with ok.
        TProfileValues back = DefaultProfileValues(c.kind);
        // Starts false, so the reader itself has to report success.
        bool ok = false;
        ReadProfileHeader(back, c.kind, ok, c.name);
        EXPECT_TRUE(ok);
        EXPECT_EQ(back, c.values);
    }
    // 13-byte files without the header when not asked; 9-byte files by
    // mode always carry it.
    ASSERT_TRUE(WriteProfileFileByMode(v, 0, false, "BARE.TMP"));
    EXPECT_EQ(ReadAll(RunPath("BARE.TMP"))[0], char(11));
    ASSERT_TRUE(WriteProfileFileByMode(v, 0, false, "MODE.PLI"));
    EXPECT_EQ(ReadAll(RunPath("MODE.PLI"))[0], char(135));
    // Unlike the writer by mode, this one leaves the header out of a .PLI when told to.
    ASSERT_TRUE(WriteProfileFile(v, 0, false, "PLAIN.PLI"));
    EXPECT_EQ(ReadAll(RunPath("PLAIN.PLI"))[0], char(11));
    EXPECT_FALSE(WriteProfileFile(v, 0, true, ""));
}

TEST_F(ProfileFileHeader, HeaderWalkKeepsClampsAndStops) {
    // Differs from the wanted result in each value that a case reads, so a kept value cannot pass
    // for a read one.
    const TProfileValues start = {2.0f, 0.5f, 4.0f, 30.0f, -20.0f};
    struct Case {
        const char* what;
        TProfileHeader header;
        u8 kind;
        bool ok;
        TProfileValues want;
    };
    // The short mark ends the walk, so the 9s after it are not taken. A missing mark is no error:
    // the last case starts at 136 and is still read. There kind 1 turns 95 into 0, its upper limit
    // for value 4, and -95 into 0, its lower limit for value 5. In the damaged case NaN becomes
    // the kind-0 defaults 1 and 90, while 1e30 is cut to 1000 for value 3 and to 90 for value 5.
    const Case cases[] = {
        {"a mark with x below 7", {{{135, 6.9f, 1}, {136, 9, 9}, {0, 0, 0}, {0, 0, 0}}}, 0, false, start},
        {"no header", {{{11, 0, 0}, {10, 1, 1}, {10, 2, 2}, {10, 3, 3}}}, 0, true, start},
        {"a whole kind-0 header", {{{135, 7, 1}, {136, 1, 2}, {137, 0.1f, 60}, {139, 5, 0}}}, 0, true,
         {1, 0.1f, 2, 60, 5}},
        {"a kind-1 header", {{{135, 7, 2}, {136, 1, 2}, {138, 0.1f, -60}, {139, 5, 0}}}, 1, true,
         {1, 0.1f, 2, -60, 5}},
        {"a kind-3 header", {{{135, 7, 1}, {136, 1, 2}, {137, 0.1f, -60}, {139, 5, 0}}}, 3, true,
         {1, 0.1f, 2, -60, 5}},
        {"values that are no number or far",
         {{{135, 7, 1}, {136, kPhNaN, 1e30f}, {137, -1e30f, kPhNaN}, {139, 1e30f, 0}}}, 0, true,
         {1.0f, 0.0f, 1000.0f, 90.0f, 90.0f}},
        {"angles beyond the kind's limits", {{{136, 1, 2}, {138, 0, 95}, {139, -95, 0}, {0, 0, 0}}}, 1, true,
         {1, 0, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TProfileValues v = start;
        // Set to the opposite of the wanted result, so a parser that leaves it alone fails either
        // way.
        bool ok = !c.ok;
        ParseProfileHeader(v, c.kind, ok, c.header);
        EXPECT_EQ(ok, c.ok);
        for (std::size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(v[k], c.want[k]) << k;
    }
}

TEST_F(ProfileFileHeaderBoxes, WrongMirrorCourseShowsTheMessageAndKeepsWhatWasRead) {
    struct Case {
        u8 kind;
        f32 code;
    };
    // Kinds 0 and 3 want course 1 and kind 1 wants course 2; kind 2 is refused with course 1 as
    // well.
    for (const Case& c : {Case{0, 2.0f}, Case{1, 1.0f}, Case{3, 2.0f}, Case{2, 1.0f}}) {
        SCOPED_TRACE(int(c.kind));
        // The mark stands second on purpose: 136 before it is already read (1.25 and 2.5), while
        // the 7 in 139 after it must not reach value 5.
        const TProfileHeader header = {{{136, 1.25f, 2.5f}, {135, 7, c.code}, {139, 7, 0}, {0, 0, 0}}};
        TProfileValues v = {2.0f, 0.5f, 4.0f, 0.0f, 0.0f};
        bool ok = true;
        // Queued before the parse, because the message comes up within that call.
        Script("answer ok");
        ParseProfileHeader(v, c.kind, ok, header);
        EXPECT_FALSE(ok);
        EXPECT_FLOAT_EQ(v[0], 1.25f);
        EXPECT_FLOAT_EQ(v[2], 2.5f);
        EXPECT_FLOAT_EQ(v[4], 0.0f);
        test::Drain(Backend());
    }
}

TEST_F(ProfileFileHeader, ExtensionsInAnyCaseAndDamagedFiles) {
    const std::string header = PhRecord(135, 7, 1, 9) + PhRecord(136, 1.5f, 2.5f, 9);
    struct Case {
        const char* name;
        std::string bytes;
        bool changes;
    };
    // Two records, or even one, are enough to be read; the header need not be whole. EIGHT.PLI is
    // one byte short of a record: taken as a mark, its x would be negative, thus below 7, and
    // clear ok. CUT.TMP holds all of x and y but lacks the last byte of its 13, so it does not
    // count either.
    const Case cases[] = {
        {"a.pli", header, true},
        {"B.Q2r", header, true},
        {"c.tm1", PhRecord(135, 7, 1, 13) + PhRecord(136, 1.5f, 2.5f, 13), true},
        {"d.txt", header, false},
        {"EMPTY.PLI", "", false},
        {"EIGHT.PLI", std::string(8, '\x87'), false},
        {"NINE.PLI", PhRecord(136, 1.5f, 2.5f, 9), true},
        {"CUT.TMP", PhRecord(136, 1.5f, 2.5f, 13).substr(0, 12), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAll(RunPath(c.name), c.bytes);
        TProfileValues v = DefaultProfileValues(0);
        bool ok = true;
        ReadProfileHeader(v, 0, ok, c.name);
        EXPECT_TRUE(ok);
        EXPECT_EQ(v[0] == 1.5f && v[2] == 2.5f, c.changes);
    }
    TProfileValues v = DefaultProfileValues(0);
    bool ok = true;
    ReadProfileHeader(v, 0, ok, "MISSING.PLI");
    EXPECT_EQ(v, DefaultProfileValues(0));
}

TEST_F(ProfileFileHeader, AnExistingProfileStaysUntilItsReplacementIsWhole) {
    const TProfileValues v = DefaultProfileValues(0);
    WriteAll(RunPath("OLD.PLI"), "old profile");
    // The scratch beside it cannot be made: the old file stays.
    std::filesystem::create_directory(RunPath("OLD.PLI.part"));
    EXPECT_FALSE(WriteProfileFile(v, 0, true, "OLD.PLI"));
    EXPECT_EQ(ReadAll(RunPath("OLD.PLI")), "old profile");
    std::filesystem::remove(RunPath("OLD.PLI.part"));
    // Cleared between the two writes, so that the second starts without the error state of the
    // refused one.
    CamError = 0;
    ReliefIoState = 0;
    ASSERT_TRUE(WriteProfileFile(v, 0, true, "OLD.PLI"));
    EXPECT_EQ(ReadAll(RunPath("OLD.PLI"))[0], char(135));
    EXPECT_FALSE(Exists(RunPath("OLD.PLI.part")));
}

TEST_F(ProfileFileHeader, ValuesPerKindInTheDialogRecord) {
    EXPECT_EQ(ReadKindProfileValues(0), (TProfileValues{1.0f, 0.0f, 2.0f, 90.0f, 0.0f}));
    EXPECT_EQ(ReadKindProfileValues(3), (TProfileValues{0.5f, 0.0f, 1.5f, -90.0f, 0.0f}));
    EXPECT_EQ(ReadKindProfileValues(1), (TProfileValues{1.0f, 0.0f, 2.0f, 0.0f, 90.0f}));
    // Kind 1 has its five floats at byte 372 of the record; the 1.0 at 332 belongs to another
    // block and must survive this write.
    WriteKindProfileValues(1, {3, 0.5f, 6, -30, 40});
    std::vector<u8> record(420);
    ReadParamRecord(45, record.data(), 420);
    f32 at372 = 0, at332 = 0;
    std::memcpy(&at372, &record[372], 4);
    std::memcpy(&at332, &record[332], 4);
    EXPECT_EQ(at372, 3.0f);
    EXPECT_EQ(at332, 1.0f);
    // Damaged values read back within the limits.
    const f32 bad[5] = {kPhNaN, 1e30f, -5, 200, kPhNaN};
    std::memcpy(&record[352], bad, sizeof bad);
    WriteParamRecord(45, record.data(), 420);
    EXPECT_EQ(ReadKindProfileValues(3), (TProfileValues{0.5f, 1000.0f, 0.01f, 0.0f, 0.0f}));
}

i32 PhFuzzCases() {
    const char* env = std::getenv("QUOR_PROFILE_FUZZ_CASES");
    // Text that is no number counts as 0 and is raised to 1, so at least one case runs.
    return env ? std::max(1, std::atoi(env)) : 300;
}

TEST_F(ProfileFileHeader, FuzzHeaderReaderOverMutatedFiles) {
    ASSERT_TRUE(WriteProfileFile(DefaultProfileValues(0), 0, true, "SEED.PLI"));
    ASSERT_TRUE(WriteProfileFileByMode(DefaultProfileValues(1), 1, true, "SEED.TM1"));
    const std::string seeds[2] = {ReadAll(RunPath("SEED.PLI")), ReadAll(RunPath("SEED.TM1"))};
    // The extensions must match the seeds, since the reader takes the record size from the name.
    const char* names[2] = {"FUZZ.PLI", "FUZZ.TM1"};
    auto readBack = [&](int s, const std::string& bytes) {
        WriteAll(RunPath(names[s]), bytes);
        for (u8 kind : {u8(0), u8(1), u8(3)}) {
            // The reader leaves values it does not find as they were, so the limit check below
            // needs a start that is within the limits.
            TProfileValues v = DefaultProfileValues(kind);
            bool ok = true;
            ReadProfileHeader(v, kind, ok, names[s]);
            for (i32 k = 0; k < 5; ++k) {
                const TProfileValueLimit l = ProfileValueLimit(kind, k);
                EXPECT_GE(v[std::size_t(k)], l.min);
                EXPECT_LE(v[std::size_t(k)], l.max);
            }
        }
        CamError = 0;
        ReliefIoState = 0;
    };
    // The seeds cut at 10, 50, 75 and 90 %, with 0xFF headers and count
    // bombs, then the mutations.
    for (int s = 0; s < 2; ++s)
        for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seeds[s])) {
            SCOPED_TRACE(edge.what);
            readBack(s, edge.bytes);
        }
    // A fixed seed repeats the same mutations in each run, so a failing case can be reproduced.
    std::mt19937 rng(135);
    for (i32 n = 0; n < PhFuzzCases(); ++n) {
        // Even cases take the 9-byte seed, odd ones the 13-byte seed: 150 each at the default of
        // 300.
        const int s = n % 2;
        readBack(s, test::MutateOutsideBytes(seeds[s], rng, s == 0 ? 9 : 13));
    }
}

}  // namespace
}  // namespace quor
