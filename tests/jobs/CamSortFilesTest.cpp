// The stored arrangements of the CAM-sort workspace: saved and loaded byte
// for byte with the layout limits, damaged files refused with the work file
// left as it was (a table of damages, then mutated seeds), the object names
// of the headers and the object list text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "CamSortFixture.h"
#include "foundation/base/CamState.h"
#include "foundation/settings/ParamStore.h"
#include "jobs/CamSortFiles.h"
#include "jobs/CamSortSettings.h"
#include "jobs/CamSortWorkspace.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::CsObject;
using test::CsRecs;
using test::CsSquare;
using test::TCsBlock;

// Gives each test its own parameter block and two builders of test data: an arrangement of two
// objects, and the limits that are stored in front of it.
class CamSortFiles : public test::RunDirTest {
protected:
    // CamError and the parameters are shared state that outlives a single test, so both are set
    // afresh here. SettingsRecordRoundTrip relies on the defaults being in place.
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        CamError = 0;
    }
    static TCsBlock Square(const char* tool, f32 side) {
        TCsBlock b;
        b.tool = tool;
        b.path = CsSquare(0, 0, side);
        return b;
    }
    // The first object takes 25 records: 7 of header, then one block of 12 header records, 5 path
    // points and an end record. The second has two such blocks, 7 + 36 = 43. The byte offsets and
    // sizes in the tests below rest on this layout.
    static CsRecs Arrangement() {
        CsRecs r = CsObject("Sign plate", 10, 20, {Square("A", 30)});
        const CsRecs b = CsObject("Disc", 60, 20, {Square("B", 10), Square("C", 5)});
        r.insert(r.end(), b.begin(), b.end());
        return r;
    }
    // The lower corner must be a record of kind 1 and the upper one of kind 5, the two records
    // that open a stored arrangement.
    static TExtent2D Limits(f32 x0, f32 y0, f32 x1, f32 y1) {
        TExtent2D e{};
        e.min = {1, x0, y0};
        e.max = {5, x1, y1};
        return e;
    }
};

TEST_F(CamSortFiles, SavedAndLoadedByteForByteWithTheLimits) {
    const std::string work = test::CsBytes(Arrangement());
    WriteAll(RunPath("CAMSortDat.TM1"), work);
    ASSERT_TRUE(SaveArrangement("CAMSortDat.TM1", "PLATE.FPR", Limits(-5, -10, 400, 300)));
    // The 26 extra bytes are the two limit records of 13 bytes each, put before the 68 records of
    // the work file: 884 + 26 = 910.
    EXPECT_EQ(ReadAll(RunPath("PLATE.FPR")).size(), work.size() + 26);
    WriteAll(RunPath("CAMSortDat.TM1"), "");  // a new arrangement
    // Start values unlike the saved ones, so the checks below pass only if the load fills them in.
    TExtent2D limits = Limits(0, 0, 1, 1);
    ASSERT_EQ(LoadArrangement("PLATE.FPR", "CAMSortDat.TM1", limits), TArrangementCheck::Ok);
    EXPECT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), work);
    EXPECT_EQ(limits.min.kind, 1);
    // The unary plus passes a copy of the value; in a 13-byte record the coordinate is not
    // aligned, and the macro would otherwise bind a reference to it.
    EXPECT_EQ(+limits.min.x, -5.0f);
    EXPECT_EQ(+limits.min.y, -10.0f);
    EXPECT_EQ(limits.max.kind, 5);
    EXPECT_EQ(+limits.max.x, 400.0f);
    EXPECT_EQ(+limits.max.y, 300.0f);
}

TEST_F(CamSortFiles, DamagedArrangementsAreRefusedAndChangeNothing) {
    std::string good = test::CsBytes({MakeRecord(1, 0, 0, 0), MakeRecord(5, 100, 100, 0)}) + test::CsBytes(Arrangement());
    // Overwrites one float in a fresh copy of the good bytes. A record is a kind byte and three
    // floats, so record 1, field 1 (y of the upper limit) starts at 13 + 1 + 4 = 18.
    auto with = [&](std::size_t rec, int field, f32 v) {
        std::string s = good;
        std::memcpy(s.data() + rec * 13 + 1 + 4 * field, &v, 4);
        return s;
    };
    // Byte 53 lies behind the two limits, the first two header records of the first object and one
    // kind byte. There the third header record keeps its count as an integer in place of x.
    auto count = [&](i32 n) {
        std::string s = good;
        std::memcpy(s.data() + 2 * 13 + 2 * 13 + 1, &n, 4);
        return s;
    };
    std::string kindless = good;
    kindless[(2 + 3) * 13] = 0;  // the first name record of the first object
    // Each case carries one damage and the exact refusal expected. Cutting 5 bytes leaves 905,
    // which is 69 records and 8 bytes, hence NotRecords; an empty file divides evenly and is
    // refused as TooShort instead.
    struct Case {
        const char* what;
        std::string bytes;
        TArrangementCheck want;
    } cases[] = {
        {"a cut record", good.substr(0, good.size() - 5), TArrangementCheck::NotRecords},
        {"one record", good.substr(0, 13), TArrangementCheck::TooShort},
        {"empty", "", TArrangementCheck::TooShort},
        {"NaN limit", with(0, 0, NAN), TArrangementCheck::BadLimits},
        {"infinite limit", with(1, 1, INFINITY), TArrangementCheck::BadLimits},
        {"inverted limits", with(0, 0, 500), TArrangementCheck::BadLimits},
        {"count past the end", count(100000), TArrangementCheck::BadObjects},
        {"negative count", count(-1), TArrangementCheck::BadObjects},
        {"a header record missing", kindless, TArrangementCheck::BadObjects},
        {"a header cut short", good.substr(0, good.size() - 13 * 30), TArrangementCheck::BadObjects},
    };
    const std::string work = "work file before";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check on bytes alone and the load from disk must give the same verdict.
        EXPECT_EQ(CheckArrangementBytes(std::vector<u8>(c.bytes.begin(), c.bytes.end())), c.want);
        WriteAll(RunPath("BAD.FPR"), c.bytes);
        WriteAll(RunPath("CAMSortDat.TM1"), work);
        TExtent2D limits = Limits(1, 2, 3, 4);
        EXPECT_EQ(LoadArrangement("BAD.FPR", "CAMSortDat.TM1", limits), c.want);
        EXPECT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), work);
        // A refused load must leave the caller's limits alone too, not only the work file.
        EXPECT_EQ(+limits.max.x, 3.0f);
    }
    TExtent2D limits = Limits(1, 2, 3, 4);
    EXPECT_EQ(LoadArrangement("MISSING.FPR", "CAMSortDat.TM1", limits), TArrangementCheck::Missing);
    EXPECT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), work);
}

TEST_F(CamSortFiles, LoaderFuzz) {
    const std::string seed = test::CsBytes({MakeRecord(1, 0, 0, 0), MakeRecord(5, 100, 100, 0)}) + test::CsBytes(Arrangement());
    int cases = 400;
    // Text that is not a number reads as 0, so the lower bound of 1 keeps the loop from passing
    // without a single case.
    if (const char* env = std::getenv("QUOR_FUZZ_CASES")) cases = std::max(1, std::atoi(env));
    // A fixed seed repeats the same mutations in every run, so a failing case can be reproduced.
    std::mt19937 rng(1303);
    const std::string work = "unchanged";
    for (int c = 0; c < cases; ++c) {
        std::string m = seed;
        switch (rng() % 4) {
        case 0:
            // The bound is drawn again before each pass, which gives one to four bit flips.
            for (int k = 0; k < 1 + int(rng() % 4); ++k) m[rng() % m.size()] ^= char(1 << (rng() % 8));
            break;
        // The new length is always shorter than the seed and may still fall on a record boundary.
        case 1: m.resize(rng() % m.size()); break;
        case 2: {
            const i32 v = i32(rng());
            // Replaces the first object's count, at byte 53 as above, with any 32-bit value,
            // negative ones included.
            std::memcpy(m.data() + (2 + 2) * 13 + 1, &v, 4);
            break;
        }
        default: {
            const f32 v = (rng() % 2) ? NAN : -INFINITY;
            const std::size_t rec = rng() % (m.size() / 13);
            const std::size_t field = rng() % 3;
            std::memcpy(m.data() + rec * 13 + 1 + 4 * field, &v, 4);
            break;
        }
        }
        WriteAll(RunPath("F.FPR"), m);
        WriteAll(RunPath("CAMSortDat.TM1"), work);
        TExtent2D limits = Limits(1, 2, 3, 4);
        const TArrangementCheck r = LoadArrangement("F.FPR", "CAMSortDat.TM1", limits);
        // A mutation may be harmless, so both outcomes are allowed, but nothing between them:
        // either everything after the 26 bytes of limits arrives, or the work file stays as it
        // was.
        if (r == TArrangementCheck::Ok) {
            ASSERT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), m.substr(26));
            // Also fails for a NaN limit, since no comparison with NaN holds.
            ASSERT_LE(+limits.min.x, +limits.max.x);
        } else {
            ASSERT_EQ(ReadAll(RunPath("CAMSortDat.TM1")), work);
        }
        std::vector<TCamSortObjectEntry> table;
        // No result is expected here; the reader only has to come back from whatever the work file
        // now holds, even text shorter than one record.
        ReadCamSortObjects("CAMSortDat.TM1", table);
    }
}

TEST_F(CamSortFiles, ObjectNamesKeepTheirLast36Characters) {
    const std::pair<std::string, std::string> cases[] = {
        {"Short name", "Short name"},
        {"1234567890123456789012345678901234567890", "567890123456789012345678901234567890"},
        {std::string(36, 'x'), std::string(36, 'x')},
    };
    for (const auto& [name, want] : cases) {
        // Three records with 12 bytes each behind the kind byte give the 36 characters. The 40
        // digits therefore lose their first four and begin at 5.
        std::array<TVectorRecord, 3> r{};
        EncodeObjectName(name, r);
        EXPECT_EQ(r[0].kind, 95);
        EXPECT_EQ(r[2].kind, 93);
        EXPECT_EQ(DecodeObjectName(r), want);
    }
}

// The object lines of the list (after the title, its rule and an empty
// line): number, name, reference point, extent and size with the header.
TEST_F(CamSortFiles, ObjectListLines) {
    TCsBlock b;
    b.tool = "A";
    b.path = CsSquare(0, 0, 30);
    // The fill repeats the corner (30, 0), so the block grows to 107 path records plus 13 without
    // changing its 30 x 30 extent.
    b.path.resize(120 - 13, MakeRecord(10, 30, 0, 0.5f));  // a block of 120 records
    CsRecs r = CsObject("Sign plate", 10, 20, {b});
    const CsRecs second = CsObject(std::string(40, 'n') + "END", 60.5f, 20, {Square("B", 10)});
    r.insert(r.end(), second.begin(), second.end());
    WriteAll(RunPath("CAMSortDat.TM1"), test::CsBytes(r));
    std::vector<TCamSortObjectEntry> table;
    ReadCamSortObjects("CAMSortDat.TM1", table);
    ASSERT_EQ(table.size(), 2u);
    // The count in the table includes the header: 7 + 120.
    EXPECT_EQ(table[0].count, 127);
    const std::vector<std::string> lines = ObjectListLines(table, 2);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], std::string(lines[0].size(), '-'));
    EXPECT_EQ(lines[2], "");
    // Mode 2 shows the centre of the extent: 10 + 30 / 2 = 25 and 20 + 30 / 2 = 35.
    EXPECT_EQ(lines[3], "001 Sign plate                            Rx0=  25.000 Ry0=  35.000  dx=  30.000 dy=  30.000 Pos=    127");
    // Of the 43 characters the last 36 remain, 33 times n and END.
    EXPECT_EQ(lines[4], "002 " + std::string(33, 'n') + "END  Rx0=  65.500 Ry0=  25.000  dx=  10.000 dy=  10.000 Pos=     25");
    // The stored reference point for modes 0 and 3.
    EXPECT_NE(ObjectListLines(table, 3)[3].find("Rx0=  10.000 Ry0=  20.000"), std::string::npos);
}

TEST_F(CamSortFiles, SettingsRecordRoundTrip) {
    const TCamSortSettings d = ReadCamSortSettings();
    EXPECT_EQ(d.DisplayStyle, 1);
    TCamSortSettings s{0x4207, 3, 2, 2, 1234, 12.5f};
    // The values pass through the program state and back before they are stored, so a field
    // dropped in either conversion shows up in the comparison.
    CamSortStateFromSettings(s);
    WriteCamSortSettings(CamSortSettingsFromState());
    const TCamSortSettings back = ReadCamSortSettings();
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);
}

}  // namespace
}  // namespace quor
