// The factory bytes of the parameter records. Expected records are written
// in a field notation ("offset type value; ...") and built independently of
// the code under test; every byte not listed must be zero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/LayerColors.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

using Bytes = std::vector<u8>;

// Copies n raw bytes to off, in the machine's own byte order. The bound is checked before the
// copy, so a field that would run past the record's end fails the test and writes nothing. The
// assertion leaves only this helper; Apply carries on with its next field.
void Put(Bytes& b, int off, const void* p, int n) {
    ASSERT_LE(off + n, int(b.size())) << "offset " << off;
    std::memcpy(b.data() + off, p, std::size_t(n));
}

// Applies "off type value; off type value; ..." at base within b.
void Apply(Bytes& b, int base, const std::string& spec) {
    std::stringstream all(spec);
    std::string item;
    // Each piece between semicolons is one field and is parsed in a stream of its own, so a badly
    // read value cannot upset the next field.
    while (std::getline(all, item, ';')) {
        std::stringstream in(item);
        int off;
        std::string type;
        // A piece without an offset and a type is passed over, such as the blanks left after a
        // last semicolon.
        if (!(in >> off >> type)) continue;
        // Offsets in the notation count from the start of an entry. With base 29 and "5 i32 50"
        // the value lands at byte 34.
        off += base;
        if (type == "byte") {
            // Read as an int because extraction into a u8 would take a single character: "byte 65"
            // has to store the number 65, not the digit '6'.
            int v;
            in >> v;
            u8 x = u8(v);
            Put(b, off, &x, 1);
        } else if (type == "char") {
            // Extraction skips the blank after the type, so "char J" stores the letter itself as
            // one byte.
            char c;
            in >> c;
            Put(b, off, &c, 1);
        } else if (type == "i16") {
            int v;
            in >> v;
            // Negative values keep their two's complement form: "i16 -1" stores the bytes FF FF.
            i16 x = i16(v);
            Put(b, off, &x, 2);
        } else if (type == "i32") {
            long v;
            in >> v;
            i32 x = i32(v);
            Put(b, off, &x, 4);
        } else if (type == "f32") {
            // Parsed as a double and then rounded to f32, so a decimal such as 0.1 becomes the
            // nearest f32. The records are compared byte by byte, with no tolerance, so the
            // rounding has to give the very same bits.
            double v;
            in >> v;
            f32 x = f32(v);
            Put(b, off, &x, 4);
        } else if (type == "string") {
            std::string rest;
            std::getline(in, rest);
            // The text runs from the first quote to the last one, which keeps blanks inside a
            // path.
            std::size_t q1 = rest.find('"'), q2 = rest.rfind('"');
            // With no quote both searches give npos, and with a single quote both give the same
            // position; either way the field is refused.
            ASSERT_NE(q1, q2) << item;
            std::string s = rest.substr(q1 + 1, q2 - q1 - 1);
            // Strings are stored with a length byte in front and no terminator: "TXT" becomes 3,
            // 'T', 'X', 'T'. One byte can count at most 255 characters. Bytes behind the text are
            // not touched and keep the zeros of the fresh buffer.
            u8 len = u8(s.size());
            Put(b, off, &len, 1);
            Put(b, off + 1, s.data(), int(s.size()));
        } else {
            // An unknown type ends the whole call, so the fields after it are not applied either.
            FAIL() << "bad field " << item;
        }
    }
}

// Takes a record out of the parameter block as the store hands it over. The buffer gets its length
// from ParamRecordSize, so a record's full extent is read, including bytes that no field covers.
Bytes Record(TParamRecord n) {
    Bytes b(std::size_t(ParamRecordSize(n)));
    ReadParamRecord(n, b.data(), i32(b.size()));
    return b;
}

void ExpectSame(TParamRecord n, const Bytes& want) {
    Bytes got = Record(n);
    // The sizes must agree before the loop, since want is indexed by positions in got.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "record " << n << " byte " << i << ": got " << int(got[i])
                          << ", want " << int(want[i]);
            // Only the first difference is reported. One misplaced field would otherwise produce a
            // message for every byte it shifts.
            return;
        }
}

// Builds the expected record from zeros plus the listed fields. Because the gaps are zero here,
// comparing the whole record also catches a default written to a place the list does not name.
Bytes Listed(TParamRecord n, const std::string& spec) {
    Bytes b(std::size_t(ParamRecordSize(n)));
    Apply(b, 0, spec);
    return b;
}

Bytes PathRecord(const std::string& path) {
    // A path record is 256 bytes: the length byte and room for 255 characters.
    Bytes b(256);
    Apply(b, 0, "0 string \"" + path + "\"");
    return b;
}

// Gives every test a block filled with the factory values. Tests read records from that block and
// build their expectations separately.
class ParamDefaultsTest : public test::RunDirTest {
protected:
    // The run directory as a system path.
    std::string CurrentDirWithSlashForTest() const {
        std::string d = RunDir();
        // The path records store backslashes, so the separators are turned round before the text
        // is used as an expectation.
        for (char& c : d)
            if (c == '/') c = '\\';
        return d;
    }

    void SetUp() override {
        // The order matters: the run directory has to exist first because several defaults contain
        // its path, and the block has to exist before DefaultAllParams can fill it.
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
    }
};

// Pairs a record number with its non-zero bytes in the notation that Apply reads.
struct ListedRecord {
    TParamRecord n;
    const char* fields;
};

// The fields are packed without padding, so an f32 may start at an odd offset. In record 4 the
// string at 134 takes a length byte and 12 characters, 13 bytes in all, and the next f32 follows
// directly at 147. Entries that give zero, such as "0 f32 0.0" in record 24, change nothing in the
// expected bytes and merely show that a field is there.
const ListedRecord kListed[] = {
    {0, "4 f32 1.0; 8 i16 3; 10 f32 0.5; 14 f32 1.0; 18 byte 2; 19 f32 0.1; 23 f32 0.1; 27 f32 0.01; 31 byte 5; 56 byte 2; 61 f32 1.0; 65 i16 2; 67 f32 30.0; 71 f32 90.0; 75 f32 2.0; 79 f32 2.0; 87 i16 1; 89 i16 3; 91 f32 1.0; 95 f32 0.1; 99 f32 0.001; 103 char N; 104 char J; 105 i32 16000; 109 i32 8000; 113 byte 8; 114 byte 12; 116 byte 2; 117 byte 1; 118 byte 1; 119 f32 0.01; 123 byte 1; 124 f32 0.5; 128 byte 1; 137 f32 1.0; 141 f32 0.2; 146 i16 1; 148 i16 1; 150 byte 2; 151 f32 10.0; 155 f32 10.0; 159 byte 2; 160 byte 2; 161 i16 4"},
    {3, "8 byte 26; 9 byte 10; 11 i16 5; 13 byte 2; 24 f32 100.0; 28 f32 100.0; 32 byte 7; 33 f32 10.0; 37 f32 11.0; 42 f32 10.0; 46 f32 9.0; 50 i16 1006; 52 byte 2; 58 i16 -1; 60 i16 32; 62 byte 1; 63 byte 2; 64 char J; 65 char N; 66 char N; 67 char N; 72 char J; 73 i16 1; 75 i16 1024; 77 i16 768; 79 i16 50; 82 byte 1; 83 byte 1; 84 byte 1; 85 byte 1; 86 byte 1; 87 byte 1; 88 i16 15; 90 byte 1; 91 byte 76; 92 f32 10.0; 96 f32 10.0; 100 i16 10; 102 byte 1; 103 i16 1; 105 byte 2; 106 i16 1; 116 i16 2; 118 i16 2; 120 i16 2; 124 i16 9"},
    {4, "0 f32 15.0; 4 byte 65; 5 byte 65; 6 byte 65; 7 byte 77; 8 byte 122; 17 f32 100.0; 25 byte 79; 26 f32 50.0; 30 f32 180.0; 38 byte 65; 39 f32 10.0; 43 f32 8.0; 51 byte 1; 52 char J; 53 f32 5.0; 57 f32 5.0; 65 byte 1; 66 char N; 67 f32 1.0; 71 f32 3.5; 79 byte 1; 80 char N; 85 f32 3.5; 93 byte 1; 94 char N; 99 f32 3.5; 107 byte 1; 108 char N; 109 f32 10.0; 113 char N; 114 byte 72; 115 i32 1; 119 i32 1; 130 f32 4.999; 134 string \"G1500010.QZE\"; 147 f32 10.999; 151 string \"G1500010.QZE\"; 164 string \"G1500010.QZE\"; 185 f32 3.25; 189 f32 2.0; 193 f32 86.8"},
    {6, "0 f32 1.0; 4 f32 1.0; 8 f32 1.0"},
    {8, "0 i32 1; 4 i32 1; 8 i32 300; 12 byte 1; 14 char N; 15 i32 100; 19 i32 6; 23 i32 6; 27 i32 6"},
    {16, "12 f32 10.0; 16 f32 10.0; 24 f32 1.0; 28 f32 1.0; 32 f32 3.0; 36 f32 10.0"},
    {18, "0 byte 1; 2 byte 2; 3 f32 1.0; 7 f32 0.75; 11 f32 -0.25; 56 byte 2; 57 f32 2.0; 61 f32 1.4; 65 f32 -0.6; 110 byte 4; 111 f32 1.0; 115 f32 0.5; 119 f32 -0.25; 127 f32 -0.25; 164 byte 4; 165 f32 2.1; 169 f32 1.0; 173 f32 -0.5; 177 f32 0.1; 181 f32 -0.5"},
    {23, "0 f32 50000.0; 4 f32 0.001; 8 f32 4.0; 12 f32 0.05; 16 byte 1; 17 f32 50.0; 21 f32 0.1; 25 byte 1; 26 char J; 27 char J"},
    {24, "0 f32 0.0; 4 f32 100.0; 8 f32 100.0; 12 f32 0.0; 16 f32 1.0; 20 f32 0.5; 28 byte 1; 32 char J; 33 byte 4"},
    {27, "0 f32 0.05; 4 f32 45.0; 8 f32 32.0; 12 i16 1; 18 f32 0.5; 22 f32 0.1; 284 f32 1.0; 288 f32 1.0; 292 char N; 293 char N; 294 i16 1; 296 i16 1006; 302 f32 0.3; 317 f32 150.0; 321 f32 2.0; 325 f32 10.0; 329 f32 80.0; 343 i16 5; 345 f32 45.0; 351 f32 1.0; 355 f32 0.01; 359 f32 1.0; 365 f32 2.0"},
    {28, "0 string \"#Rad003.000\"; 256 byte 5; 257 byte 1; 258 byte 3; 259 f32 0.2; 263 f32 10.0; 271 f32 0.1; 275 f32 0.0390625; 279 f32 1.0; 283 f32 1.0"},
    {29, "0 char J; 1 char J; 2 f32 100.0; 6 f32 100.0; 10 char J; 11 f32 100.0; 15 f32 100.0"},
    {30, "2 i16 1; 4 i16 2; 10 f32 0.5; 14 f32 0.1; 18 f32 0.5"},
    {31, "0 i16 4; 2 f32 360.0; 6 char N"},
    {32, "6 i16 1; 8 i16 1; 10 i16 1; 12 i16 1; 14 i16 1; 20 f32 20.0; 24 f32 20.0; 28 i16 16; 30 char N; 31 f32 50.0; 39 byte 1; 40 byte 1; 41 byte 1; 42 i16 1; 48 char J; 66 i16 1; 68 f32 0.05; 72 byte 1; 73 f32 1.0; 77 f32 1.0; 81 i32 10; 85 f32 0.2; 89 f32 -1.0; 97 f32 100.0; 101 char N; 102 f32 8.0; 106 f32 1.0; 110 char N; 111 i16 1; 113 f32 5.0; 117 char N; 118 char N"},
    {33, "0 f32 25.0; 4 f32 20.0; 9 f32 10.0; 13 f32 11.0; 18 f32 10.0; 22 f32 9.0; 26 i16 20; 36 i16 3; 44 f32 0.0; 48 f32 100.0; 52 string \"G1500010.QZE\"; 65 byte 75; 66 f32 4.0; 70 byte 86; 71 f32 1.0; 83 f32 2.5; 87 byte 154; 96 byte 80; 97 f32 15.0; 204 byte 179; 205 byte 126"},
    {35, "0 f32 0.5; 4 f32 5.0; 8 f32 90.0; 12 f32 3.2; 16 f32 0.5; 24 f32 100.0; 32 f32 20.0; 36 byte 1; 37 i16 1; 39 f32 100.0; 43 i16 1; 47 f32 90.0; 51 f32 3.0; 55 f32 0.2; 59 f32 1.0; 63 f32 1.0; 67 f32 10.0; 71 f32 1.5; 75 f32 50.0; 79 f32 20.0; 83 char J; 84 char J; 85 char N; 86 i16 1"},
    {36, "0 f32 0.15; 4 f32 0.1; 8 byte 1; 9 byte 68"},
    {42, "0 f32 10.0; 4 f32 0.5; 8 f32 1.0; 12 f32 2.0; 16 f32 5.0; 20 f32 10.0; 24 f32 20.0; 28 f32 50.0; 32 f32 100.0; 36 f32 200.0; 40 f32 500.0; 44 f32 1000.0; 48 f32 2000.0; 52 f32 5000.0; 56 f32 10000.0; 60 f32 5.0; 64 f32 10.0; 68 f32 20.0; 72 f32 30.0; 76 f32 40.0; 80 f32 50.0; 84 f32 60.0; 88 f32 70.0; 92 f32 80.0; 96 f32 90.0; 100 f32 95.0; 104 f32 100.0; 108 f32 100.0; 112 f32 100.0"},
    {45, "10 f32 10.0; 14 f32 3.0; 18 f32 1.0; 22 f32 0.1; 34 f32 2.0; 38 f32 0.1; 46 f32 1.0; 50 f32 1.0; 54 f32 1.2; 62 f32 10.0; 66 f32 8.0; 70 f32 1.0; 331 byte 1; 332 f32 1.0; 340 f32 2.0; 344 f32 90.0; 352 f32 0.5; 360 f32 1.5; 364 f32 -90.0; 372 f32 1.0; 380 f32 2.0; 388 f32 90.0; 396 f32 90.0; 400 f32 1.0; 416 f32 90.0"},
    {47, "0 byte 1; 1 byte 1; 3 byte 1; 4 byte 1; 5 byte 1; 6 byte 1; 7 byte 1; 8 byte 1; 9 byte 1; 10 byte 1"},
    {48, "0 f32 2.0; 4 f32 1.0; 8 i16 1; 10 i16 2; 12 i16 1; 14 i16 1; 16 f32 0.1"},
    {52, "516 byte 4"},
    {53, "260 byte 4"},
    {54, "0 f32 1.0; 9 byte 4"},
    {55, "0 i16 2; 2 i16 1; 4 f32 0.01"},
    {57, "0 byte 1; 9 f32 50.0; 13 f32 10.0; 21 f32 100.0; 25 byte 1; 26 f32 90.0; 30 f32 30.0; 34 f32 105.0; 38 f32 75.0"},
    {58, "0 f32 50.0; 4 f32 10.0; 8 byte 1; 9 byte 1; 10 byte 3; 11 byte 3; 12 f32 1.0; 16 f32 0.5; 20 i16 1100; 22 i16 400; 24 i16 1; 91 i16 -1; 107 i16 1; 121 byte 1; 122 byte 1; 123 byte 1; 124 i16 9; 126 byte 1"},
    {59, "0 f32 50.0; 4 f32 30.0; 8 f32 5.0; 12 byte 5"},
    {60, "0 char N; 1 f32 0.05; 5 byte 1; 6 char N; 7 byte 3; 8 f32 30.0; 12 f32 0.01; 18 i16 1"},
    {62, "0 f32 1.0; 4 f32 1.0; 12 byte 2; 13 byte 1; 14 byte 4"},
    {63, "4 f32 1.0; 8 f32 1.0; 12 byte 4; 13 byte 2; 14 byte 1"},
    {66, "0 f32 1.0; 4 f32 1.0; 8 f32 1.0; 12 f32 1.0; 24 byte 4; 25 byte 1"},
    {68, "0 f32 100.0; 4 f32 100.0; 8 f32 10.0; 12 f32 11.0; 16 f32 10.0; 20 f32 9.0; 24 string \"G1500010.QZE\"; 65 i32 4; 69 f32 45.0; 73 byte 90; 82 i32 3; 86 i32 5; 106 f32 100.0; 110 f32 100.0; 114 f32 5.0; 118 f32 5.0; 122 f32 5.0; 126 f32 5.0; 130 f32 5.0; 134 f32 5.0; 140 i16 8; 142 i32 1; 154 i16 1; 156 i16 1; 158 i16 1; 160 i16 1"},
    {69, "0 byte 1"},
    {71, "1 f32 1.0; 5 byte 1"},
    {74, "16 f32 100.0; 33 f32 127.0; 50 f32 127.0; 54 f32 -127.0; 58 f32 -127.0; 75 f32 127.0; 79 f32 -127.0; 83 f32 127.0; 104 f32 127.0; 125 f32 127.0; 129 f32 127.0; 133 f32 -127.0; 150 f32 127.0; 154 f32 40.0; 158 f32 -127.0; 166 f32 40.0; 175 f32 127.0; 179 f32 112.0; 183 f32 -127.0; 187 f32 -20.0; 200 f32 127.0; 204 f32 112.0; 208 f32 -10.0; 212 f32 -30.0; 225 f32 127.0; 229 f32 90.0; 233 f32 50.0; 237 f32 -40.0; 241 f32 20.0; 250 f32 127.0; 254 f32 50.0; 258 f32 60.0; 262 f32 -40.0; 266 f32 20.0; 275 f32 127.0; 279 f32 40.0; 283 f32 -30.0; 287 f32 -20.0; 291 f32 -100.0; 300 f32 -127.0; 304 f32 127.0; 308 f32 127.0; 312 f32 -10.0; 325 f32 -120.0; 329 f32 69.0; 333 f32 71.0; 337 f32 -30.0"},
    {76, "0 i32 16911; 4 i16 2; 6 i16 1; 8 i16 1; 10 i32 5000; 14 f32 30.0"},
    {78, "2 i16 1; 4 i16 1; 6 f32 1.0"},
    {82, "4 i32 16; 8 f32 1.0; 12 f32 3.0; 16 i32 5; 20 i32 2; 24 i32 2; 28 i32 1; 32 i32 1"},
    {83, "0 f32 95.0; 4 f32 45.0; 8 f32 60.0; 12 f32 150.0; 16 i16 16; 18 string \"Layer16.TMP\""},
};

}  // namespace

TEST_F(ParamDefaultsTest, ListedRecordsHoldExactlyTheirFields) {
    for (const ListedRecord& r : kListed) {
        // ExpectSame and Apply can fail deep inside a helper; the trace adds the record number to
        // such a message.
        SCOPED_TRACE(r.n);
        ExpectSame(r.n, Listed(r.n, r.fields));
    }
    // These records have no field other than zero. The list includes -1, the first record of the
    // block.
    for (TParamRecord n : {-1, 37, 40, 41, 46, 56, 64, 72, 81}) ExpectSame(n, Listed(n, ""));
}

TEST_F(ParamDefaultsTest, RepeatedEntryRecords) {
    // Ten entries of 3 bytes fill 16 to 45, so the three letters start directly behind them at 46.
    // Only entry 0 holds 0 in its i16; the other nine hold -1.
    Bytes r17 = Listed(17, "46 char Z; 47 char S; 48 char E");
    for (int k = 0; k < 10; ++k)
        Apply(r17, 16 + 3 * k, k == 0 ? "0 i16 0; 2 byte 51" : "0 i16 -1; 2 byte 51");
    ExpectSame(17, r17);

    // The length 51 is written out instead of being taken from ParamRecordSize, so the size
    // comparison in ExpectSame checks the record's length as well as its bytes.
    Bytes r19(51, 1);
    ExpectSame(19, r19);

    // Three entries of 29 bytes, alike except for byte 27, which is 1 in the middle one only. That
    // field stands last in the notation so its value can be appended; the order of fields within a
    // spec has no effect as long as they do not overlap.
    Bytes r25 = Listed(25, "");
    for (int k = 0; k < 3; ++k)
        Apply(r25, 29 * k,
              std::string("0 i16 -1; 2 byte 2; 3 char R; 4 char A; 5 i32 50; 9 i16 1; 11 char J; "
                          "12 char N; 13 char J; 18 f32 5.0; 22 char N; 23 f32 0.5; 28 byte 1; 27 byte ") +
                  (k == 1 ? "1" : "0"));
    ExpectSame(25, r25);

    // Here the values lie in three parallel arrays rather than in entries: 11 i16 at 0 to 21, 11
    // letters at 22 to 32 and 11 f32 at 33 to 76. Each array therefore needs its own stride.
    Bytes r43 = Listed(43, "");
    for (int k = 0; k < 11; ++k) {
        Apply(r43, 2 * k, "0 i16 1");
        Apply(r43, 22 + k, "0 char L");
        Apply(r43, 33 + 4 * k, "0 f32 45.0");
    }
    ExpectSame(43, r43);

    // Each entry is 47 bytes long and holds its string at offset 6, so the length bytes fall on 6,
    // 53, 100 and so on up to 429.
    Bytes r65 = Listed(65, "");
    for (int k = 0; k < 10; ++k) Apply(r65, 47 * k, "6 string \"leer\"");
    ExpectSame(65, r65);

    // 51 equal entries of 75 bytes make up the whole record, 3825 bytes.
    Bytes r80 = Listed(80, "");
    for (int k = 0; k < 51; ++k)
        Apply(r80, 75 * k,
              "0 i16 -1; 2 i16 -1; 8 i16 1; 10 i16 2; 12 i16 1; 14 f32 20.0; 18 i16 1; 20 f32 20.0; "
              "24 f32 20.0; 28 char N; 33 f32 1.0; 37 f32 30.0; 41 char N; 42 i16 2; 44 i16 1; "
              "46 f32 100.0; 50 char N; 51 i16 1; 53 f32 5.0; 57 char N; 58 char N; 59 f32 95.0; "
              "63 f32 60.0; 67 f32 50.0; 71 f32 150.0");
    ExpectSame(80, r80);

    // 110 values of 4 bytes end at byte 439; whatever the record holds behind them must be zero.
    // The same expectation serves records 1 and 44, which therefore must also have the same
    // length.
    Bytes help = Listed(1, "");
    for (int k = 0; k < 110; ++k) Apply(help, 4 * k, "0 f32 -10000.0");
    ExpectSame(1, help);
    ExpectSame(44, help);
}

TEST_F(ParamDefaultsTest, LayoutDependentRecord5) {
    // The listed fields leave two holes, 26 to 43 and 133 to 2628, which are filled in below from
    // the layout limits.
    Bytes r = Listed(5,
        "0 f32 0.5; 8 f32 2.0; 17 f32 0.1; 21 f32 0.1; 25 char W; 44 byte 72; 45 f32 0.5; "
        "49 f32 1.0; 53 f32 5.0; 57 char N; 58 f32 50.0; 62 f32 50.0; 70 f32 50.0; 74 f32 1.0; "
        "82 f32 1.0; 86 char N; 87 f32 30.0; 91 f32 30.0; 95 f32 30.0; 99 f32 -30.0; 103 f32 9999.0; "
        "115 i16 1; 117 byte 1; 118 byte 1; 119 byte 2; 120 byte 1; 121 f32 10000.0; 125 i16 1; "
        "127 i16 1; 129 i16 2; 2629 f32 50; 2633 f32 25; 2637 f32 50; 2641 byte 1; 2642 byte 1; "
        "2643 f32 50; 2647 f32 50; 2651 f32 25; 2655 f32 25; 2659 f32 50; 2663 f32 50; 2667 f32 50; "
        "2671 f32 50; 2675 f32 25; 2679 f32 50; 2683 f32 50; 2687 f32 50; 2691 f32 25; "
        "2695 f32 16.666666666666667; 2699 f32 50; 2703 f32 33.333333333333333; 2707 byte 1; "
        "2709 byte 1; 2711 f32 50; 2715 f32 50; 2724 f32 1.0; 2728 f32 5.0; 2732 f32 30.0; "
        "2736 f32 2.3094012; 2740 f32 10.0; 2744 f32 5.0; 2748 f32 2.0; 2752 f32 8.0; "
        "2768 f32 0.1; 2772 char J; 2774 f32 0.5; 2779 f32 1.5707963267948966; "
        "2783 f32 -1.5707963267948966; 2787 f32 1.5707963267948966; 2791 f32 -1.5707963267948966; "
        "2803 f32 1.0; 2807 i16 1; 2809 i16 1; 2815 f32 100.0; 2819 f32 1.0; "
        "2823 f32 1.5707963267948966; 2827 f32 -1.5707963267948966; 2831 f32 1.5707963267948966; "
        "2835 f32 -1.5707963267948966; 2843 i16 1");
    // The layout limits (0, 0)..(100, 100) as stored: kinds 0, then x, y.
    Apply(r, 26, "0 byte 0; 1 f32 0; 5 f32 0; 9 byte 0; 10 f32 100; 14 f32 100");
    // One entry is 48 bytes long. It holds three pairs of limits, with a spare byte before each
    // pair's second half and between the pairs, so the offsets step by 4 and 5 in turn.
    const char* entry = "13 f32 0; 17 f32 100; 22 f32 100; 26 f32 100; 31 f32 0; 35 f32 0";
    Apply(r, 133, entry);
    // The entry at 133 ends where this run starts, 133 + 48 = 181. The 51 entries here end at 181
    // + 48 * 51 = 2629, exactly where the listed fields go on.
    for (int k = 0; k <= 50; ++k) Apply(r, 181 + 48 * k, entry);
    ExpectSame(5, r);
}

// Record 15 is an array of 140-byte tools, while record 70 holds one tool of the same size behind
// a head of 20 bytes.
TEST_F(ParamDefaultsTest, ToolTableAndToolInRecord70) {
    Bytes table = Record(15);
    for (int slot = 0; slot < kToolSlots; ++slot) {
        Bytes want(140);
        Apply(want, 0, "0 byte 53; 46 f32 1.0; 62 f32 2.0; 66 f32 2.0; 70 f32 1.0");
        // The colour is the one field that differs between slots. Its expected value comes from
        // LayerColor itself, so this loop proves that the slot number is used as the layer, and
        // the fixed numbers after the loop pin the colours.
        Apply(want, 0, "84 i16 " + std::to_string(LayerColor(i16(slot))));
        // All 140 bytes are compared, including 134 to 137, which InitToolRecord leaves as it
        // finds them. They are zero here because the block was zero before the defaults went in.
        ASSERT_EQ(0, std::memcmp(table.data() + 140 * slot, want.data(), 140)) << "slot " << slot;
    }
    // On a light background layer 0 is dark grey, and layers repeat every 50.
    EXPECT_EQ(table[84], 8);
    // Slot 38 starts at 5320, so its colour lies at 5404. Reading one byte is enough, since the
    // code is below 256 and the low byte of the i16 comes first.
    EXPECT_EQ(table[140 * 38 + 84], 16);

    Bytes r70 = Listed(70, "0 i16 16; 6 f32 20.0; 10 i16 45; 12 f32 10.0; 16 i16 2; 18 char N; 19 char N");
    // Offsets count from the tool's start, so its colour at 84 is byte 104 of the record. This
    // tool has values of its own, for example 0.5 at 46 where the table's tools have 1.0.
    Apply(r70, 20, "0 byte 53; 42 f32 0.1; 46 f32 0.5; 50 f32 0.05; 54 f32 20.0; 62 f32 2.0; "
                   "66 f32 1.0; 70 f32 0.5; 74 f32 30000.0; 82 i16 1; 84 i16 8");
    ExpectSame(70, r70);
}

TEST_F(ParamDefaultsTest, TextLineAndPathSettings) {
    // The string at 8 takes 13 bytes and ends at 20, so the letter at 21 follows it without a gap.
    ExpectSame(38, Listed(38, "8 string \"G1500010.QZE\"; 21 char K; 22 f32 10.0; 26 char V; 27 f32 1.0; "
                              "31 f32 1.0; 39 f32 2.5; 43 char Z; 52 char P; 53 f32 15.0"));
    // Record 7 is 107 bytes long and byte 106 is its last. The run of ones from 54 to 69 is listed
    // at the end, out of order, which Apply allows.
    ExpectSame(7, Listed(7,
        "0 f32 25.0; 4 f32 25.0; 8 f32 30.0; 12 f32 10.0; 16 f32 1.0; 20 byte 0; 21 byte 2; "
        "22 byte 1; 23 byte 2; 24 byte 1; 25 byte 1; 26 byte 1; 27 byte 0; 28 byte 0; 29 byte 1; "
        "30 f32 0.2; 34 f32 0; 38 i32 3; 42 f32 1.0; 46 byte 1; 47 byte 20; 48 byte 1; 49 byte 30; "
        "50 byte 1; 51 byte 50; 52 byte 0; 53 byte 0; 70 f32 0.5; 74 byte 1; 75 i16 0; 77 f32 10.0; "
        "81 f32 10.0; 85 f32 2.5; 89 i16 4; 91 f32 1.0; 95 f32 0; 99 f32 90.0; 103 byte 90; "
        "104 byte 2; 105 byte 1; 106 byte 86; 54 byte 1; 55 byte 1; 56 byte 1; 57 byte 1; "
        "58 byte 1; 59 byte 1; 60 byte 1; 61 byte 1; 62 byte 1; 63 byte 1; 64 byte 1; 65 byte 1; "
        "66 byte 1; 67 byte 1; 68 byte 1; 69 byte 1"));
}

TEST_F(ParamDefaultsTest, RunDirectoryPaths) {
    const std::string dir = CurrentDirWithSlashForTest();
    // Seven records hold the run directory and nothing else, with zeros from the end of the text
    // to byte 255.
    for (TParamRecord n : {9, 10, 11, 12, 13, 20, 26}) ExpectSame(n, PathRecord(dir));
    for (TParamRecord n : {39, 49, 50, 51, 61, 67}) ExpectSame(n, PathRecord(""));
    // The folder name is joined on as it stands, with no separator added in between, and the
    // stored path keeps a backslash at its end.
    ExpectSame(73, PathRecord(dir + "Schilder\\"));
    Bytes r21 = Record(21);
    // The path at 299 is left out here because it is known only at run time. It takes 256 bytes,
    // so the fixed fields resume at 555.
    Bytes want21 = Listed(21,
        "0 string \"TXT\"; 4 i16 -1; 6 char J; 7 byte 76; 8 f32 300.0; 12 f32 300.0; 16 f32 10.0; "
        "20 f32 10.0; 24 byte 1; 281 byte 4; 282 byte 1; 284 byte 1; 285 i16 3006; 287 i16 3008; "
        "289 i16 3026; 291 i16 3107; 293 i16 3106; 295 i16 3193; 297 i16 3006; 555 byte 1; "
        "556 byte 1; 557 byte 1; 558 byte 1; 559 byte 1");
    Apply(want21, 299, "0 string \"" + dir + "PROJECT\\\"");
    ExpectSame(21, want21);
    Bytes want77 = Listed(77, "321 byte 50; 322 i16 2010; 324 i16 1; 326 i16 2; 328 i16 1; 330 string \"leer\"");
    // The path fills the first 256 bytes at most, well before the fixed fields, which begin at
    // 321, so adding it afterwards overwrites none of them.
    Apply(want77, 0, "0 string \"" + dir + "\"");
    ExpectSame(77, want77);
    // The editor path names the system's default editor, or nothing.
    Bytes r34 = Record(34);
    // Byte 0 gives the length and the text starts at byte 1. There is no terminator to rely on, so
    // the string is built from pointer and length.
    const std::string editor(reinterpret_cast<const char*>(r34.data() + 1), r34[0]);
    EXPECT_TRUE(editor.empty() || editor == "\\usr\\bin\\editor") << editor;
}

TEST_F(ParamDefaultsTest, DentalRecord75) {
    Bytes want = Listed(75,
        "768 string \"\"; 1024 string \"\"; 1280 f32 90.4; 1284 f32 72.4; 1288 f32 20.0; 1292 f32 0.8; "
        "1296 i16 2; 1298 f32 1.25; 1302 f32 1.25; 1306 f32 1.25; 1310 i16 -1; 1312 f32 16.0; "
        "1316 f32 20.0; 1328 f32 22.6; 1332 f32 39.0; 1336 f32 53.5; 1340 f32 72.5; 1344 f32 83.0; "
        "1348 f32 90.4; 1352 f32 22.6; 1356 f32 25.0; 1360 f32 28.5; 1364 f32 38.5; 1368 f32 54.0; "
        "1372 f32 72.4; 1376 i16 1; 1378 i16 1; 1380 i16 1; 1382 i16 1; 1384 i16 1; 1386 i16 1; "
        "1388 f32 0.05; 1392 f32 0.015; 1491 f32 0.5; 1495 f32 2.0; 1500 i16 2; 1504 f32 0.1; "
        "1508 f32 0.2; 1512 f32 0.15; 1516 f32 140.0; 1520 i16 2; 1524 f32 20.0; 1528 f32 0.5; "
        "1532 f32 45.0; 1540 i16 3; 1542 i16 60; 1544 i16 1; 1546 f32 30.0; 1550 f32 99.0; "
        "1556 f32 15.0; 1560 f32 40.0; 1564 i16 2; 1570 i16 1; 1572 i16 2; 1574 f32 18.0; "
        "1586 f32 20.0; 1590 i16 6; 1592 i16 2; 1594 i16 2; 1596 f32 18.0; 1604 f32 15.0; "
        "1608 f32 15.0; 1612 f32 0.1; 1620 i32 8; 1624 f32 3.0; 1632 f32 0.2; 1636 i16 1");
    // A third path area, 512 to 767, lies directly in front of the strings at 768 and 1024. It
    // depends on the run directory and is therefore added to the fixed fields.
    Apply(want, 512, "0 string \"" + CurrentDirWithSlashForTest() + "QDental\\MorvelNC.plt\"");
    ExpectSame(75, want);
}
