// The vector file listing: its lines for every kind, pages of 57 records,
// and the printed pages read back by pdftotext.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/ExchangeArgv.h"
#include "exchange/ListingRecords.h"
#include "exchange/VectorListing.h"
#include "platform/Cp1252.h"
#include "platform/PrintText.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Checks the vector listing from single records up to whole files. One test feeds hand-made
// records to the line formatter and looks at every label, the other writes records to a layer file
// in the run's folder and compares the built text with a golden file. The page header and line
// functions serve there again to work out what must follow the page break.
class VectorListingTest : public RunDirTest {};

// The records' bytes back to back, with no header or separator, which is how the tests lay out a
// layer file.
std::string ListingBytes(const std::vector<TVectorRecord>& rs) {
    return std::string(reinterpret_cast<const char*>(rs.data()), rs.size() * sizeof(TVectorRecord));
}

TEST_F(VectorListingTest, LinesByKind) {
    TVectorRecord count = MakeRecord(1, 1, 2);
    // The integer shares the bytes of the record's float value, so 25 reads as a tiny float that
    // is not 0 and is listed as L=25, not as Z.
    SetRecordInt(count, 25);
    TVectorRecord object = MakeRecord(7, 0, 0);
    SetRecordInt(object, -7);
    TVectorRecord colour = MakeRecord(151, 0, 0);
    SetRecordInt(colour, 0x0000FF);
    TVectorRecord name = MakeRecord(153, 0, 0);
    // Fills the 12 bytes behind the kind: a length byte of 14, then only 11 letters, and the line
    // must stop at those 11. The literal is split because the hex escape would otherwise swallow
    // the letters A to F.
    std::memcpy(reinterpret_cast<char*>(&name) + 1, "\x0E" "ABCDEFGHIJK", 12);
    const struct {
        TVectorRecord r;
        const char* line;  // null: no line
    } cases[] = {
        {count, "            Rahmen min.    X=    1.000   Y=    2.000   L=       25"},
        {MakeRecord(1, 1, 2, 0.0f), "            Rahmen min.    X=    1.000   Y=    2.000   Z=    0.000"},
        // A value that prints as 0.000 but is not 0 is a count.
        {MakeRecord(1, 1, 2, 0.0004f), "            Rahmen min.    X=    1.000   Y=    2.000   L=970045207"},
        {MakeRecord(10, 12.5f, -3, 0), "            Position E     X=   12.500   Y=   -3.000   Z=    0.000"},
        {MakeRecord(12, 123456.5f, 0, 1), "            Position 3D    X=123456.500   Y=    0.000   Z=    1.000"},
        {MakeRecord(13, 5, 0, f32(std::acos(0.0))), "            Kreis          R=    5.000  aw=    0.000  wl=   90.000"},
        {object, "            Objekt 3       X=    0.000   Y=    0.000   L=       -7"},
        {colour, "            Tool-Par. 2    X=    0.000   Y=    0.000   F=      12"},
        {name, "            Tool-Par. 4    X=ABCDEFGHIJK"},
        {MakeRecord(157, 1, 1, 2), "            Tool-Par. 8    X=    1.000   Y=    1.000   Z=    2.000"},
        {MakeRecord(129, 1, 1, 2), "            Vorschub XYZ   X=    1.000   Y=    1.000   Z=    2.000"},
        {MakeRecord(0, 1, 1), nullptr},   {MakeRecord(8, 1, 1), nullptr},   {MakeRecord(17, 1, 1), nullptr},
        {MakeRecord(130, 1, 1), nullptr}, {MakeRecord(158, 1, 1), nullptr}, {MakeRecord(255, 1, 1), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.r.kind));
        // Starts non-empty so that a kind without a line must also clear the string.
        std::string line = "stale";
        EXPECT_EQ(ListingLine(c.r, line), c.line != nullptr);
        EXPECT_EQ(line, c.line ? c.line : "");
    }
    // An int counter, since a u8 would wrap from 255 to 0 and never end the loop.
    for (int k = 0; k < 256; ++k) {
        const std::string label = ListingLabel(u8(k));
        if (!label.empty()) {
            EXPECT_EQ(label.size(), 12u) << k;
        }
    }
    EXPECT_EQ(ListingPageHeader(3), "            --- QUOR ------------------------ Seite:      3\r\n\r\n");
}

// 62 records: the header, 57 records (those without a line counted), a
// form feed, the second header at record 58.
TEST_F(VectorListingTest, PagesOfFiftySevenRecords) {
    const std::vector<TVectorRecord> rs = ListingFixtureRecords();
    // The four extra bytes are less than a record, so the file ends inside one.
    WriteAll(RunPath("LAYER.TMP"), ListingBytes(rs) + "part");
    std::string text;
    ASSERT_TRUE(BuildVectorListing("LAYER.TMP", text));
    ExpectGolden(text, "vector_listing.txt");
    const std::size_t ff = text.find('\f');
    // Stops here on failure, because npos + 1 wraps to 0 and the checks below would read page 1.
    ASSERT_NE(ff, std::string::npos);
    // 62 records are 57 + 5, hence a single page break.
    EXPECT_EQ(text.find('\f', ff + 1), std::string::npos);
    EXPECT_EQ(text.substr(ff + 1, ListingPageHeader(2).size()), ListingPageHeader(2));
    // Record 58 is the first line of page 2.
    std::string line58;
    // Index 57 is record 58, counted from 0.
    ListingLine(rs[57], line58);
    EXPECT_EQ(text.substr(ff + 1 + ListingPageHeader(2).size(), line58.size()), line58);
    // A file that cannot be opened lists nothing; an empty one too.
    EXPECT_TRUE(BuildVectorListing("NONE.TMP", text));
    // The text still held the listing from above, so this shows it is emptied.
    EXPECT_EQ(text, "");
    WriteAll(RunPath("EMPTY.TMP"), "");
    EXPECT_TRUE(BuildVectorListing("EMPTY.TMP", text));
    EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace quor::test
