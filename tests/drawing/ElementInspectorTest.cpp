// The element inspector's routines without a window: the row text of every
// kind, the point editor's line, the direction readout, the browse stepping,
// and rows of damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "drawing/ElementInspector.h"
#include "drawing/ElementInspectorWindow.h"

namespace quor {
namespace {

// Feeds hand-built records, typed lines and page counters to the inspector's routines and compares
// the text, record or position that comes back, with no window involved. The row tests turn
// records into text, first well-formed ones and then damaged or random bytes. The editor tests
// parse lines into records and also read the editor's own text back. IntRecord and NameRecord
// supply the records that MakeRecord cannot express, those holding an integer or a string instead
// of numbers.
TVectorRecord IntRecord(u8 kind, f32 x, f32 y, i32 v) {
    TVectorRecord r = MakeRecord(kind, x, y);
    SetRecordInt(r, v);
    return r;
}

// Lays a string with a leading length byte over the bytes after the kind. The length is given
// apart from the text so that a test can claim more characters than there are, and the copy stops
// at 11 bytes so that it stays inside the record.
TVectorRecord NameRecord(u8 kind, u8 length, const char* text) {
    TVectorRecord r{};
    r.kind = kind;
    u8* bytes = reinterpret_cast<u8*>(&r) + 1;
    bytes[0] = length;
    std::memcpy(bytes + 1, text, std::min<std::size_t>(std::strlen(text), 11));
    return r;
}

TEST(InspectorRows, EveryKindOfTheTable) {
    // A quarter turn in radians. The kind 131 rows show degrees, so halfPi is expected as 90.000
    // and half of it as 45.000.
    const f32 halfPi = f32(std::acos(0.0));
    // The rows fix the column rules. Large numbers lose decimals to keep the width, and they are
    // cut, not rounded: -123.4567 gives -123.45. A name shows one character less than its length
    // byte, so length 4 with ABCD gives ABC. For kind 10 the values -917 and -901 appear as words
    // while -900 stays a number, and kind 42, which has no name, shows its own number.
    const struct {
        TVectorRecord r;
        const char* row;
    } cases[] = {
        {MakeRecord(10, 12.5f, -3.25f), "PE  12.500  -3.250  0"},
        {MakeRecord(11, 1000.0f, 0.5f, 7.25f), "PA 1000.00   0.500  7.250"},
        {MakeRecord(12, -123.4567f, 1.0f, -2.5f), "P3 -123.45   1.000 -2.500"},
        {IntRecord(1, 0, 0, 5), "R0   0.000   0.000       5"},
        {MakeRecord(1, 2, 3, 4), "R0   2.000   3.000  4.000"},
        {IntRecord(7, 0, 0, 1234), "O3   0.000   0.000    1234"},
        {MakeRecord(131, halfPi, 0, 0), "W5  90.000   0.000"},
        {MakeRecord(131, 0, halfPi, halfPi / 2), "W5   0.000  90.000 45.000"},
        {IntRecord(151, 1, 0, 0x0000FF), "T2   1.000   0.000 12"},
        {NameRecord(152, 4, "ABCD"), "T3   \"ABC\""},
        {MakeRecord(157, 1500, 2, 3), "T8    1500   2.000  3.000"},
        {IntRecord(255, 0, 0, 200), "PP   0.000   0.000 HaltS"},
        {IntRecord(255, 0, 0, 0x107), "PP   0.000   0.000 007"},
        {MakeRecord(10, 1, 1, -917), "PE   1.000   1.000  AkE"},
        {MakeRecord(10, 1, 1, -901), "PE   1.000   1.000  ReP"},
        {MakeRecord(10, 1, 1, -900), "PE   1.000   1.000 -900.0"},
        {MakeRecord(128, 0, 0, 3), "Bl   0.000   0.000  3.000"},
        {MakeRecord(42, 0, 0, 0), "42   0.000   0.000  0"},
        {MakeRecord(14, 0, 0, 0), "B1   0.000   0.000  0"},
    };
    for (const auto& c : cases) EXPECT_EQ(InspectorRowText(c.r), c.row) << int(c.r.kind);
}

// Damaged records: a length byte beyond the record, non-finite numbers.
TEST(InspectorRows, DamagedRecordsStayInsideTheRecord) {
    // The claimed 250 is held to the 11 characters the record has room for, and with one character
    // less shown, as for ABCD above, ten remain.
    const std::string longName = InspectorRowText(NameRecord(153, 250, "ABCDEFGHIJK"));
    EXPECT_EQ(longName, "T4   \"ABCDEFGHIJ\"");
    // Non-finite numbers have no fixed text here; the test asks that a row comes back at all.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), inf = std::numeric_limits<f32>::infinity();
    EXPECT_FALSE(InspectorRowText(MakeRecord(157, nan, inf, -inf)).empty());
    EXPECT_FALSE(InspectorRowText(MakeRecord(10, 3e38f, -3e38f, nan)).empty());
    // Mutated records of every kind: a row comes back, never longer than
    // the column holds.
    std::mt19937 rng(4711);
    int runs = 600;
    // The variable can raise the number of runs but not lower it: a smaller value, or text that
    // atoi reads as 0, leaves 600.
    if (const char* e = std::getenv("QUOR_FUZZ_RUNS")) runs = std::max(runs, std::atoi(e));
    for (int k = 0; k < runs; ++k) {
        TVectorRecord r{};
        u8* bytes = reinterpret_cast<u8*>(&r);
        for (std::size_t b = 0; b < sizeof r; ++b) bytes[b] = u8(rng());
        // Every third record is forced into kinds 150 to 157, which include the name kinds 152 and
        // 153; a random kind byte would hit each of them just once in 256 tries.
        if (k % 3 == 0) r.kind = u8(150 + k % 8);
        const std::string row = InspectorRowText(r);
        EXPECT_LE(row.size(), 40u) << k;
    }
}

TEST(InspectorPointEditor, LinesGiveTheRecordOrLeaveIt) {
    // The value -1007 shows both outcomes: an accepted PE or PA line resets it to 0, a refused
    // line leaves it with the rest of the record.
    const TVectorRecord start = MakeRecord(10, 9, 9, -1007);
    const struct {
        const char* line;
        bool taken;
        TVectorRecord out;
    } cases[] = {
        {"PE 5 7", true, MakeRecord(10, 5, 7, 0)},
        {"PE = 5 7", true, MakeRecord(10, 5, 7, 0)},
        {"pe = 5 7", true, MakeRecord(10, 5, 7, 0)},
        {"PA = 1 2", true, MakeRecord(11, 1, 2, 0)},
        {"P3 = 1 2 3", true, MakeRecord(12, 1, 2, 3)},
        {"P3 = 1 2", false, start},
        {"PE", false, start},
        {"PE = 5", false, start},
        {"XX 1 2", false, start},
        {"", false, start},
        {"PE = 2 -50000000", false, start},
        {"PE = 1000000 2", false, start},
        {"PE = 999999 -999999", true, MakeRecord(10, 999999, -999999, 0)},
    };
    for (const auto& c : cases) {
        TVectorRecord r = start;
        EXPECT_EQ(ReadPointEditLine(c.line, r), c.taken) << c.line;
        EXPECT_EQ(std::memcmp(&r, &c.out, sizeof r), 0) << c.line;
    }
    // The editor's own text reads back to the record.
    for (const TVectorRecord& r : {MakeRecord(10, 1.25f, -2.5f), MakeRecord(11, 0, 100), MakeRecord(12, 3, 4, -1.5f)}) {
        // The target starts with kind 0 and zero coordinates, so kind and numbers can match only
        // if they came out of the text.
        TVectorRecord back = MakeRecord(0, 0, 0);
        ASSERT_TRUE(ReadPointEditLine(PointEditText(r), back)) << PointEditText(r);
        EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0) << PointEditText(r);
    }
    EXPECT_EQ(PointEditText(MakeRecord(10, 1.25f, -2.5f)), "PE =     1.2500    -2.5000");
    // Kind 151 is not a point the editor handles, and the empty text says so.
    EXPECT_EQ(PointEditText(MakeRecord(151, 1, 1)), "");
}

TEST(InspectorReadout, DirectionChangeOfTwoDrawSegments) {
    // A right angle in the plane: u = (1, 0, 0), v = (0, 1, 0).
    const std::vector<TVectorRecord> recs = {MakeRecord(11, 0, 0), MakeRecord(10, 1, 0), MakeRecord(10, 1, 1),
                                             MakeRecord(11, 5, 5)};
    // About 0.84090, the square root of the cosine of 45 degrees. It is the same for x and y
    // because the turn from u to v treats the two axes alike.
    const double d = std::pow(0.5, 0.25);
    char expect[80];
    std::snprintf(expect, sizeof expect, "dfx=%.5f dfy=%.5f dfz=0.00000", d, d);
    EXPECT_EQ(DirectionReadout(recs, 1), expect);
    EXPECT_EQ(DirectionReadout(recs, 0), "") << "a move is no draw record";
    EXPECT_EQ(DirectionReadout(recs, 2), "") << "the successor is a move";
    EXPECT_EQ(DirectionReadout({MakeRecord(10, 0, 0), MakeRecord(10, 1, 0)}, 1), "") << "no successor";
}

TEST(InspectorBrowse, StepsPagesAndEnds) {
    // One record: forward does nothing past record 0, back nothing.
    TInspectorBrowse one{1, 10};
    bool page = false;
    // Browsing begins ahead of the list, so the first Forward lands on record 0 and the second
    // finds nothing more.
    EXPECT_TRUE(one.Forward(page));
    EXPECT_FALSE(one.Forward(page));
    EXPECT_FALSE(one.Back(page));
    EXPECT_EQ(one.index, 0);
    EXPECT_EQ(one.row, TInspectorBrowse::kFirstRow);
    // 25 records on pages of 10 rows.
    TInspectorBrowse b{25, 10};
    // Ten steps end on record 9, the last row of the first page; the flag stays false because no
    // new page was needed.
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(b.Forward(page));
    EXPECT_FALSE(page);
    EXPECT_EQ(b.row, b.LastRow());
    ASSERT_TRUE(b.Forward(page));
    EXPECT_TRUE(page) << "past the last row a new page starts";
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.row, TInspectorBrowse::kFirstRow);
    ASSERT_TRUE(b.Back(page));
    EXPECT_TRUE(page) << "above the first row the previous page is listed";
    EXPECT_EQ(b.index, 9);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.row, b.LastRow());
    // Back near the start lists from record 0 with the row where it is.
    TInspectorBrowse c{25, 10};
    // Four steps reach record 3, and StartPage then makes it the top of a page. Going back a full
    // page of 10 would start below record 0, so the list starts at 0 and record 2 stands two rows
    // below the first.
    for (int k = 0; k < 4; ++k) c.Forward(page);
    c.StartPage();
    ASSERT_TRUE(c.Back(page));
    EXPECT_TRUE(page);
    EXPECT_EQ(c.top, 0);
    EXPECT_EQ(c.row, TInspectorBrowse::kFirstRow + 2);
}

}  // namespace
}  // namespace quor
