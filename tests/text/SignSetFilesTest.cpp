// Sign-set files: the three kinds against golden files (sizes and bytes),
// read back into the same record 68 and tables, the refusal of damaged
// files (record and tables unchanged), and a fuzz of the reader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/TextStore.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "text/SignSetFileMenu.h"
#include "text/SignSetFiles.h"
#include "text/SignSets.h"

namespace quor {
namespace {

// Builds the string from the iterator range, so zero bytes inside a file survive; a C string
// constructor would stop at the first one.
std::string AsText(const std::vector<u8>& b) { return std::string(b.begin(), b.end()); }

// Each test starts from the same single sign, table sign and line measures, encodes them, and
// compares what the decoder returns with these fields. The global AutoSignState is freed before
// and after, so no table of one test reaches the next.
class SignSetFiles : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::ResetFontTestState();
        FreeAutoSignState();
        p = ReadSignSetParams();
        lines = std::make_unique<TSignLineTable>();
        columns = std::make_unique<TSignColumnTable>();
        InitLineCells(*lines, p);
        SetLineHeight(*lines, p, 1, 12);
        InitColumnCells(*columns, p, kSignColumnShare);
        SetColumnWidth(*columns, p.columns, 0, 30);
        (*columns)[2].alignment = 'L';
        // Derives line height and gap from the share. The table and plate encoders take both as
        // arguments, so h and g must be set before a test encodes.
        LineFromShare(p, h, g);
    }
    void TearDown() override {
        FreeAutoSignState();
        RunDirTest::TearDown();
    }
    TSignSetParams p{};
    std::unique_ptr<TSignLineTable> lines;
    std::unique_ptr<TSignColumnTable> columns;
    f32 h = 0, g = 0;
};

TEST_F(SignSetFiles, GoldenFilesAndReadBack) {
    const std::vector<u8> s = EncodeSignSetS(p, *lines), k = EncodeSignSetK(p, *columns, h, g),
                          m = EncodeSignSetM(p, kPlateSingleSigns, lines.get(), nullptr, h, g);
    // The S size is 9 bytes of magic (length byte and 8 characters), 74 of parameters and 4 cells
    // of 14: 139. The K size is 106 bytes before the cells and 5 cells of 11: 161.
    EXPECT_EQ(s.size(), 139u);
    EXPECT_EQ(k.size(), 161u);
    EXPECT_EQ(m.size(), 181u);
    test::ExpectGolden(AsText(s), "signsets/single4.SLA");
    test::ExpectGolden(AsText(k), "signsets/table3x5.SLA");
    test::ExpectGolden(AsText(m), "signsets/plate-single4.SLA");
    // The first three entries of the table sign are its columns.
    EXPECT_EQ(std::memcmp(k.data() + 106, columns->data(), 33), 0);

    // The second argument supplies the fields a file does not carry. With a blank one, the 74
    // equal bytes can only have come from the file.
    TSignSetParams blank{};
    TSignSetFile d;
    ASSERT_TRUE(DecodeSignSetFile(s, blank, d));
    EXPECT_EQ(d.kind, 'S');
    EXPECT_EQ(std::memcmp(&d.params, &p, 74), 0);  // sizes, font, lines, share, alignment
    ASSERT_EQ(d.lines.size(), 4u);
    EXPECT_EQ(std::memcmp(d.lines.data(), lines->data(), 4 * 14), 0);

    // Here the base is p itself, so the whole record can be compared, including what a K file
    // leaves out.
    ASSERT_TRUE(DecodeSignSetFile(k, p, d));
    EXPECT_EQ(d.kind, 'K');
    EXPECT_EQ(std::memcmp(&d.params, &p, sizeof p), 0);
    EXPECT_EQ(std::memcmp(d.columns.data(), columns->data(), 5 * 11), 0);
    EXPECT_EQ(d.lineHeight, h);

    // The plate fields differ from the base p passed to the decoder, so equality proves that they
    // were read from the file.
    TSignSetParams plate = p;
    plate.plateWidth = 321;
    plate.signCount = 6;
    const std::vector<u8> m2 = EncodeSignSetM(plate, kPlateSingleSigns, lines.get(), nullptr, h, g);
    ASSERT_TRUE(DecodeSignSetFile(m2, p, d));
    EXPECT_EQ(std::memcmp(&d.params, &plate, sizeof plate), 0);
    EXPECT_EQ(d.plateSignKind, kPlateSingleSigns);
}

TEST_F(SignSetFiles, ReadingTakesTheFileIntoTheRecordAndTables) {
    WriteAll(RunPath(kTextStoreName), "");
    const std::vector<u8> s = EncodeSignSetS(p, *lines);
    // Line count and share differ from the file's, so a match with p afterwards shows that the
    // stored record was really replaced.
    TSignSetParams before = p;
    before.lineCount = 9;
    before.textShare = 70;
    WriteSignSetParams(before);
    TSignSetFile d;
    ASSERT_TRUE(DecodeSignSetFile(s, ReadSignSetParams(), d));
    EXPECT_EQ(ApplySignSetFile(d), kSignLaidOutS);
    const TSignSetParams after = ReadSignSetParams();
    EXPECT_EQ(std::memcmp(&after, &p, sizeof p), 0);
    ASSERT_NE(AutoSignState, nullptr);
    EXPECT_EQ(AutoSignState->linesOutdated, 0);
    EXPECT_EQ(std::memcmp(AutoSignState->lines->data(), lines->data(), 4 * 14), 0);
    // The unary plus makes a plain copy of the field, as EXPECT_EQ takes its arguments by
    // reference.
    EXPECT_EQ(+TextBlockHeader.lineCount, 4);

    // A plate of table signs: flags 0x84 | 2, no text lines laid out.
    const std::vector<u8> m = EncodeSignSetM(p, kPlateTableSigns, nullptr, columns.get(), h, g);
    ASSERT_TRUE(DecodeSignSetFile(m, ReadSignSetParams(), d));
    EXPECT_EQ(ApplySignSetFile(d), kSignLaidOutPlate | kSignPlatePending | kSignLaidOutK);
    EXPECT_EQ(AutoSignState->plateSignKind, kPlateTableSigns);
    EXPECT_EQ(+TextBlockHeader.lineCount, 4);
}

TEST_F(SignSetFiles, MoreColumnsThanRows) {
    // Five columns of two rows store five entries; a file of the old form
    // (two entries) reads with equal surplus columns.
    p.columns = 5;
    p.rows = 2;
    // Widths depend on the column count, so the cells set up for three columns are filled again
    // for five.
    InitColumnCells(*columns, p, kSignColumnShare);
    (*columns)[4].width = 7;
    const std::vector<u8> k = EncodeSignSetK(p, *columns, h, g);
    ASSERT_EQ(k.size(), 106u + 5 * 11);
    TSignSetFile d;
    ASSERT_TRUE(DecodeSignSetFile(k, p, d));
    ASSERT_EQ(d.columns.size(), 5u);
    EXPECT_EQ(+d.columns[4].width, 7);
    // Keeps two of the five entries. The missing columns get an equal share of the usable width,
    // 80 * 0.8 / 5 = 12.8, so column 5 no longer has its edited width of 7.
    std::vector<u8> old(k.begin(), k.begin() + 106 + 2 * 11);
    ASSERT_TRUE(DecodeSignSetFile(old, p, d));
    ASSERT_EQ(d.columns.size(), 5u);
    EXPECT_NEAR(d.columns[4].width, 80 * 0.8 / 5, 1e-4);
    EXPECT_EQ(d.columns[4].alignment, 'Z');
    // A table sign of 200 rows writes the 101 cells the table has.
    p.columns = 1;
    p.rows = 200;
    EXPECT_EQ(EncodeSignSetK(p, *columns, h, g).size(), 106u + 101 * 11);
}

TEST_F(SignSetFiles, FileMenuEntriesFollowTheLayoutFlags) {
    // Entry 1 keeps state 129 whatever the flags; entries 2, 3 and 4 go from 131 to 129 when the
    // S, K or plate flag is set.
    struct Case {
        TSignLayoutFlags flags;
        i16 states[4];
    } cases[] = {{0, {129, 131, 131, 131}},
                 {kSignLaidOutK, {129, 131, 129, 131}},
                 {kSignLaidOutS | kSignLaidOutPlate | kSignPlatePending, {129, 129, 131, 129}}};
    for (const Case& c : cases) {
        const TMenuList m = SignSetFileMenuList(c.flags);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(m.States[std::size_t(k)], c.states[k]) << c.flags << " entry " << k + 1;
    }
}

// Damaged files: each refused, with nothing taken.
TEST_F(SignSetFiles, DamagedFilesAreRefused) {
    const std::vector<u8> s = EncodeSignSetS(p, *lines), k = EncodeSignSetK(p, *columns, h, g),
                          m = EncodeSignSetM(p, kPlateTableSigns, nullptr, columns.get(), h, g);
    // Takes the bytes by value, so each case damages its own copy. The offset is not checked: at +
    // n must lie within the file.
    auto patched = [](std::vector<u8> b, std::size_t at, const void* v, std::size_t n) {
        std::memcpy(b.data() + at, v, n);
        return b;
    };
    // With three columns, 1400 rows would need 4200 text lines, beyond the store, although the
    // column count alone is valid.
    const i32 hugeLines = 4001, zero = 0, hugeColumns = 101, manyRows = 1400, negative = -1;
    const f32 nan = std::nanf("");
    const u8 longName = 41;
    const i16 badLayer = 60;
    struct Case {
        const char* what;
        std::vector<u8> bytes;
    } cases[] = {
        {"wrong magic", patched(s, 8, "X", 1)},
        {"magic length", patched(s, 0, "\x07", 1)},
        {"S line count above the table", patched(s, 9 + 24, &hugeLines, 4)},
        {"S no lines", patched(s, 9 + 24, &zero, 4)},
        {"S NaN width", patched(s, 9, &nan, 4)},
        {"S NaN cell", patched(s, 9 + 74 + 4, &nan, 4)},
        {"S font length", patched(s, 9 + 33, &longName, 1)},
        {"S extra byte", [&] { auto b = s; b.push_back(0); return b; }()},
        {"K columns above 100", patched(k, 9 + 24, &hugeColumns, 4)},
        {"K grid beyond the store", patched(k, 9 + 28, &manyRows, 4)},
        {"K negative rows", patched(k, 9 + 28, &negative, 4)},
        {"K NaN line height", patched(k, 9 + 48, &nan, 4)},
        {"K font length", patched(k, 9 + 56, &longName, 1)},
        {"M border layer", patched(m, m.size() - 6, &badLayer, 2)},
        {"M NaN plate", patched(m, m.size() - 40, &nan, 4)},
    };
    for (const Case& c : cases) {
        TSignSetFile d;
        EXPECT_FALSE(DecodeSignSetFile(c.bytes, p, d)) << c.what;
    }
    // Tries each shorter length, from empty to one byte missing. The short old form of a K file
    // does not interfere: with 5 rows and 3 columns it has the same five entries as the full file.
    for (const std::vector<u8>* file : {&s, &k, &m})
        for (std::size_t cut = 0; cut < file->size(); ++cut) {
            TSignSetFile d;
            EXPECT_FALSE(DecodeSignSetFile(std::vector<u8>(file->begin(), file->begin() + long(cut)), p, d))
                << "cut at " << cut;
        }
}

// Mutated golden files: the reader never reads out of bounds, and whatever
// it accepts stays within the tables and the store and lays out into valid
// text lines.
TEST_F(SignSetFiles, FuzzedFiles) {
    const char* env = std::getenv("QUOR_SIGNSET_FUZZ_CASES");
    const int cases = env ? std::atoi(env) : 600;
    const std::vector<std::vector<u8>> seeds = {
        EncodeSignSetS(p, *lines), EncodeSignSetK(p, *columns, h, g),
        EncodeSignSetM(p, kPlateSingleSigns, lines.get(), nullptr, h, g),
        EncodeSignSetM(p, kPlateTableSigns, nullptr, columns.get(), h, g)};
    // The fixed seed repeats the same sequence in each run, so a reported case number can be
    // reproduced.
    std::mt19937 rng(1234);
    for (int n = 0; n < cases; ++n) {
        // The four seeds take turns, so case 5 starts from the K file.
        std::vector<u8> b = seeds[std::size_t(n) % seeds.size()];
        const int how = int(rng() % 5);
        if (how == 0) {
            b[rng() % b.size()] ^= u8(1u << (rng() % 8));
        } else if (how == 1) {
            b.resize(rng() % b.size());
        } else if (how == 2 && b.size() > 40) {
            // Values from 0x7FFF0000 to 0x7FFFFFFE stay positive as i32 but overflow when
            // multiplied or added to. They hit one of the two counts at offsets 33 and 37; the
            // last ends at byte 41, hence the size test above.
            const u32 big = 0x7FFF0000u + rng() % 0xFFFF;
            std::memcpy(b.data() + 9 + 24 + 4 * (rng() % 2), &big, 4);
        } else if (how == 3) {
            // 1e38 is finite, so it passes a plain NaN or infinity test and must be caught by
            // range or survive the layout arithmetic.
            const f32 bad[] = {std::nanf(""), INFINITY, -INFINITY, 1e38f};
            // The minimum keeps the four bytes inside the file.
            const std::size_t at = std::min<std::size_t>(9 + 4 * (rng() % 20), b.size() - 4);
            std::memcpy(b.data() + at, &bad[rng() % 4], 4);
        } else {
            for (int k = 0; k < 4; ++k) b.push_back(u8(rng()));
        }
        TSignSetFile d;
        // A refusal is a valid outcome. The base is p, not the record that earlier accepted cases
        // have written, so decoding does not depend on them.
        if (!DecodeSignSetFile(b, p, d)) continue;
        EXPECT_LE(d.lines.size(), std::size_t(kSignMaxLines));
        EXPECT_LE(d.columns.size(), std::size_t(kSignColumnCells));
        EXPECT_LE(+d.params.font.len, 40);
        if (d.kind == 'K') {
            EXPECT_LE(SignTableLineCount(d.params), kMaxTextLines);
        }
        // What is accepted lays out into valid store lines only.
        ApplySignSetFile(d);
        const std::string store = ReadAll(RunPath(kTextStoreName));
        // Starts after the header and visits whole slots only; a store with no lines runs no
        // checks.
        for (std::size_t at = kTextHeaderSize; at + kTextSlotSize <= store.size(); at += kTextSlotSize) {
            TTextLine l;
            std::memcpy(&l, store.data() + at, sizeof l);
            EXPECT_FALSE(TextLineInvalid(l)) << "case " << n << " slot " << (at - kTextHeaderSize) / kTextSlotSize;
        }
    }
}

}  // namespace
}  // namespace quor
