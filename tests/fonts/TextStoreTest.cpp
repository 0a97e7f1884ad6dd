/*
 * Checks the text store in HS01.TMP down to its bytes: a header, then slots of equal size, one per
 * line. The tests build a store with MakeStore or WriteTextLine, run the store functions on it,
 * and compare the raw file, the live TextBlockHeader and the lines read back. TextBlockHeader is
 * shared state, so a test that lets a call rewrite the file loads the header again before it
 * checks the count. Damaged records are patched into the file as raw bytes. The two tests at the
 * end use a plainer fixture and cover a fresh local header and the default line kept in the
 * parameters.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "fonts/FontFixture.h"
#include "fonts/TextStore.h"
#include "foundation/files/MessageTexts.h"

namespace quor::test {
namespace {

// Gives two upper-case digits per byte, high half first, so byte n of a record starts at digit 2n.
// The loop variable is unsigned because a negative char would index before the digit table.
std::string Hex(const std::string& s) {
    static const char* d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}
// Copies the memory image of a value, sizeof v bytes. This suits only flat records that the file
// holds exactly as they lie in memory.
template <class T>
std::string Bytes(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
// Stands for n zero bytes in the notation of Hex, which makes 2n digits.
std::string Z(int n) { return std::string(std::size_t(n) * 2, '0'); }

// The default line at the middle of the 100 x 100 layout limits, 10 mm
// below the top.
const std::string kDefaultLine =
    "00004842" "0000B442" "0C" "473135303030313" "02E515A45" "4B" "00002041" "56" "0000803F" "0000803F"
    "00000000" "00002040" "5A" "00000000" "00000000" "50" "00007041" + Z(101) + "0000";

// A fresh header counts the current line (1) through the file-note reset.
const std::string kNewHeader =
    "01" "00000000" "00000000" "05" "0000C842" "0000C842" + Z(16) + "07" "0000" "00001643" "00009642"
    "00004842" "00004842" "00001643" "00002041" "0000803F" "0000DC42" "00001643" "00002041" + Z(16) +
    "01000000" + Z(72) + "00004040" "00" "08" + Z(204);

// Lines start as the default line with only text and layer changed, so whole records can be
// compared byte by byte.
class TextStoreTest : public FontTest {
protected:
    TTextLine Line(const char* text, int layer = 0) {
        TTextLine l;
        InitTextLine(l);
        l.text = text;
        l.layer = u16(layer);
        return l;
    }
    // A store of n lines written straight into the file.
    void MakeStore(int n, int countInHeader) {
        // The count in the header is independent of the number of slots written, so a test can
        // build a store that claims more lines than it holds.
        TTextBlockHeader h{};
        InitTextBlockHeader(h);
        h.lineCount = i16(countInHeader);
        std::string s = Bytes(h);
        TTextLine l = Line("L");
        for (int i = 1; i <= n; ++i) {
            l.text = "L" + std::to_string(i);
            // The extra bytes belong to the slot. Without them every line after the first would
            // start too early.
            s += Bytes(l) + std::string(kTextExtraSize, '\0');
        }
        WriteAll(RunPath("HS01.TMP"), s);
        // The file was written past the store functions, so the live header must be loaded before
        // line numbers are checked against its count.
        LoadTextBlockHeader();
    }
    std::string StoredText(int n) {
        TTextLine l;
        ReadTextLine(n, l);
        return l.text.Str();
    }
};

TEST_F(TextStoreTest, NewStoreHeaderAndDefaultLineBytes) {
    LoadTextBlockHeader();
    EXPECT_EQ(Hex(ReadAll(RunPath("HS01.TMP"))), kNewHeader);
    EXPECT_FALSE(TextStoreHasData());
    TTextLine l;
    ReadTextLine(1, l);
    EXPECT_EQ(Hex(Bytes(l)), kDefaultLine);
}

TEST_F(TextStoreTest, WrittenLineFillsOneSlot) {
    LoadTextBlockHeader();
    TTextLine l = Line("AB", 3);
    ASSERT_TRUE(WriteTextLine(1, l));
    std::string file = ReadAll(RunPath("HS01.TMP"));
    ASSERT_EQ(file.size(), std::size_t(kTextHeaderSize + kTextSlotSize));
    std::string expect = kDefaultLine;
    // The text field starts at byte 57, which is digit 114: length 2, then 'A' (41) and 'B' (42).
    // The layer is the last field, at byte 158, low byte first, so layer 3 reads 0300.
    expect.replace(57 * 2, 6, "024142");
    expect.replace(158 * 2, 4, "0300");
    EXPECT_EQ(Hex(file.substr(kTextHeaderSize)), expect + Z(kTextExtraSize));
    // Byte 35 is the low byte of lineCount, so writing the line has also raised the count in the
    // file.
    EXPECT_EQ(file[35], 1);
    EXPECT_TRUE(TextStoreHasData());
    EXPECT_EQ(StoredText(1), "AB");
}

TEST_F(TextStoreTest, LineLimitKeepsTheFullStore) {
    MakeStore(kMaxTextLines, kMaxTextLines);
    const std::string before = ReadAll(RunPath("HS01.TMP"));
    TTextLine l = Line("past the end");
    // A refused line must leave exactly one message and an untouched file, header included.
    EXPECT_FALSE(WriteTextLine(kMaxTextLines + 1, l));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Text store full: 4001 lines at most");
    EXPECT_EQ(ReadAll(RunPath("HS01.TMP")), before);
    // The start-up repair keeps all 4001 lines.
    int repaired = -1;
    RepairTextStore(repaired);
    EXPECT_EQ(repaired, 0);
    LoadTextBlockHeader();
    // The unary plus passes a copy. EXPECT_EQ binds its arguments by reference, and lineCount sits
    // at an odd offset in a packed header.
    EXPECT_EQ(+TextBlockHeader.lineCount, kMaxTextLines);
    EXPECT_EQ(StoredText(4001), "L4001");
    EXPECT_EQ(CountTextLines(-1), kMaxTextLines);
    // Until the repair, a count past the last slot reads no line twice.
    TextBlockHeader.lineCount = kMaxTextLines + 4;
    WriteTextBlockHeader(TextBlockHeader, 0);
    EXPECT_EQ(CountTextLines(-1), kMaxTextLines);
    // No line is empty here, so the return value reports the corrected count alone. Afterwards the
    // file equals the one from the start again.
    EXPECT_TRUE(CompactTextStore());
    LoadTextBlockHeader();
    EXPECT_EQ(+TextBlockHeader.lineCount, kMaxTextLines);
    EXPECT_TRUE(ReadAll(RunPath("HS01.TMP")) == before);
    // A count beyond the slots is cut to them, not to 0.
    MakeStore(3, 30000);
    // Only three slots exist, yet the count becomes 4001 and not 3: the repair limits it by the
    // slots a store may have, not by the file size.
    RepairTextStore(repaired);
    EXPECT_EQ(repaired, 1);
    LoadTextBlockHeader();
    EXPECT_EQ(+TextBlockHeader.lineCount, kMaxTextLines);
    EXPECT_EQ(StoredText(2), "L2");
}

TEST_F(TextStoreTest, LineOffsets) {
    OpenMessageFile();
    TextBlockHeader.lineCount = 4004;
    EXPECT_EQ(TextLineOffset(4005), 876000);
    EXPECT_EQ(TextLineOffset(0), 0);
    EXPECT_EQ(TextLineOffset(-3), 0);
    EXPECT_TRUE(Boxes().empty());
    TextBlockHeader.lineCount = 10;
    EXPECT_EQ(TextLineOffset(4005), 11 * 219);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Error: text line #4005!") << "the screen in English, the log as before";
    EXPECT_EQ(ReadAll(RunPath("MENUREC.TXT")), "#0000 : Fehler: TextZeile #4005!\r\n");
    // Reading a line more than one past the next goes through the same report.
    ClearBoxes();
    TTextLine l;
    ReadTextLine(11, l);
    EXPECT_TRUE(Boxes().empty());
    // The message names 14, not 15, because the start of a line is looked up through the number
    // before it. The caller still gets a line, with empty text.
    ReadTextLine(15, l);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "Error: text line #14!");
    EXPECT_EQ(l.text.len, 0);
}

TEST_F(TextStoreTest, LineRepairsMakeTheLineValid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(TTextLine&)> damage;
        std::function<bool(const TTextLine&)> repaired;
        // Counts repairs, not lines: the NaN height alone adds 2. A case with 0 holds an unusual
        // value that must survive.
        int count;
    };
    // The width factor is judged by its magnitude, so -0.005 is replaced while -2 stays mirrored.
    // Text length 120 and font length 20 are length bytes larger than their fields, which hold 100
    // and 12 characters.
    const Case cases[] = {
        {"height 0.007", [](TTextLine& l) { l.height = 0.007f; }, [](const TTextLine& l) { return l.height == 10; }, 1},
        {"height NaN", [&](TTextLine& l) { l.height = nan; }, [](const TTextLine& l) { return l.height == 10; }, 2},
        {"width factor 0.005", [](TTextLine& l) { l.widthFactor = -0.005f; },
         [](const TTextLine& l) { return l.widthFactor == 1; }, 1},
        {"mirrored stays", [](TTextLine& l) { l.widthFactor = -2; }, [](const TTextLine& l) { return l.widthFactor == -2; }, 0},
        {"radius 0.5", [](TTextLine& l) { l.radius = 0.5f; }, [](const TTextLine& l) { return l.radius == 0; }, 1},
        {"alignment 77", [](TTextLine& l) { l.alignment = 77; }, [](const TTextLine& l) { return l.alignment == 90; }, 1},
        {"alignment 76", [](TTextLine& l) { l.alignment = 76; }, [](const TTextLine& l) { return l.alignment == 76; }, 0},
        {"slant 60", [](TTextLine& l) { l.slant = 60; }, [](const TTextLine& l) { return l.slant == 0; }, 1},
        {"spacing -1", [](TTextLine& l) { l.spacing = -1; }, [](const TTextLine& l) { return l.spacing == 2.5f; }, 1},
        {"x 20000", [](TTextLine& l) { l.x = 20000; }, [](const TTextLine& l) { return l.x == 0; }, 1},
        {"angle 400", [](TTextLine& l) { l.angle = 400; }, [](const TTextLine& l) { return l.angle == 0; }, 1},
        {"text length 120", [](TTextLine& l) { l.text.len = 120; }, [](const TTextLine& l) { return l.text.len == 0; }, 1},
        {"font length 20", [](TTextLine& l) { l.font.len = 20; }, [](const TTextLine& l) { return l.font.len == 12; }, 1},
        {"case x", [](TTextLine& l) { l.caseMode = 'x'; }, [](const TTextLine& l) { return l.caseMode == 'K'; }, 1},
        {"width mode x", [](TTextLine& l) { l.widthMode = 'x'; }, [](const TTextLine& l) { return l.widthMode == 'V'; }, 1},
        {"direction Q", [](TTextLine& l) { l.direction = 'Q'; }, [](const TTextLine& l) { return l.direction == 'P'; }, 1},
        {"negative gap stays", [](TTextLine& l) { l.lineGap = -20; }, [](const TTextLine& l) { return l.lineGap == -20; }, 0},
        {"layer 60", [](TTextLine& l) { l.layer = 60; }, [](const TTextLine& l) { return l.layer == 0; }, 1},
    };
    for (const Case& c : cases) {
        MakeStore(2, 2);
        TTextLine l = Line("X");
        c.damage(l);
        std::string file = ReadAll(RunPath("HS01.TMP"));
        // Only the record part of the second slot is replaced, so the file keeps its size and the
        // extra bytes stay.
        file.replace(std::size_t(kTextHeaderSize + kTextSlotSize), kTextLineSize, Bytes(l));
        WriteAll(RunPath("HS01.TMP"), file);
        int count = -1;
        RepairTextStore(count);
        EXPECT_EQ(count, c.count) << c.what;
        TTextLine back;
        // The record is copied straight from the file, so nothing ReadTextLine does can hide a
        // missed repair. The string from ReadAll lives until the end of this statement, hence the
        // copy within it.
        std::memcpy(&back, ReadAll(RunPath("HS01.TMP")).data() + kTextHeaderSize + kTextSlotSize, kTextLineSize);
        EXPECT_TRUE(c.repaired(back)) << c.what;
        EXPECT_FALSE(TextLineInvalid(back)) << c.what;
        TTextLine again = back;
        // A second repair must change nothing, otherwise the line would drift with each run.
        RepairTextLine(again);
        EXPECT_EQ(Bytes(again), Bytes(back)) << c.what;
        EXPECT_EQ(StoredText(1), "L1") << c.what;
    }
}

TEST_F(TextStoreTest, HeaderRepairs) {
    struct Case {
        const char* what;
        std::function<void(TTextBlockHeader&)> damage;
        std::function<bool(const TTextBlockHeader&)> repaired;
        int count;
    };
    // Zero is valid for Ne but not for Gr or Nr, so the fields have limits of their own. A
    // replaced section offset becomes 9999999, not 0.
    const Case cases[] = {
        {"Sv 60", [](TTextBlockHeader& h) { h.Sv = 60; }, [](const TTextBlockHeader& h) { return h.Sv == 0; }, 1},
        {"Ne 0 stays", [](TTextBlockHeader& h) { h.Ne = 0; }, [](const TTextBlockHeader& h) { return h.Ne == 0; }, 0},
        {"Ne -5", [](TTextBlockHeader& h) { h.Ne = -5; }, [](const TTextBlockHeader& h) { return h.Ne == 10; }, 1},
        {"Gr 0", [](TTextBlockHeader& h) { h.Gr = 0; }, [](const TTextBlockHeader& h) { return h.Gr == 100; }, 1},
        {"Wa 200", [](TTextBlockHeader& h) { h.Wa = 200; }, [](const TTextBlockHeader& h) { return h.Wa == 1; }, 1},
        {"Nr 0", [](TTextBlockHeader& h) { h.Nr = 0; }, [](const TTextBlockHeader& h) { return h.Nr == 1; }, 1},
        {"offset -1", [](TTextBlockHeader& h) { h.sectionOffsets[2] = -1; },
         [](const TTextBlockHeader& h) { return h.sectionOffsets[2] == 9999999; }, 1},
        {"limit inf", [](TTextBlockHeader& h) { h.limitMax.x = std::numeric_limits<float>::infinity(); },
         [](const TTextBlockHeader& h) { return h.limitMax.x == 0; }, 1},
    };
    for (const Case& c : cases) {
        MakeStore(2, 2);
        TTextBlockHeader h;
        std::memcpy(&h, ReadAll(RunPath("HS01.TMP")).data(), kTextHeaderSize);
        c.damage(h);
        std::string file = ReadAll(RunPath("HS01.TMP"));
        file.replace(0, kTextHeaderSize, Bytes(h));
        WriteAll(RunPath("HS01.TMP"), file);
        int count = -1;
        RepairTextStore(count);
        EXPECT_EQ(count, c.count) << c.what;
        std::memcpy(&h, ReadAll(RunPath("HS01.TMP")).data(), kTextHeaderSize);
        EXPECT_TRUE(c.repaired(h)) << c.what;
        // Damage elsewhere in the header must not cost the store its lines.
        EXPECT_EQ(+h.lineCount, 2) << c.what;
    }
}

TEST_F(TextStoreTest, CompactionBlankingAndLayers) {
    MakeStore(3, 3);
    TTextLine l = Line("", 0);
    // An empty text still occupies its slot until compaction. CountTextLines leaves it out, while
    // CountTextPerLayer includes it.
    ASSERT_TRUE(WriteTextLine(2, l));
    TTextLine l3 = Line("third", 7);
    ASSERT_TRUE(WriteTextLine(3, l3));
    EXPECT_EQ(CountTextLines(-1), 2);
    EXPECT_EQ(CountTextLines(7), 1);
    TTextLayerCount table[kTextLayers];
    CountTextPerLayer(table);
    EXPECT_EQ(+table[0].lines, 2);  // the empty line counts as a line
    // The two characters come from "L1"; the empty line adds none.
    EXPECT_EQ(+table[0].characters, 2);
    EXPECT_EQ(+table[7].characters, 5);
    EXPECT_TRUE(CompactTextStore());
    LoadTextBlockHeader();
    EXPECT_EQ(+TextBlockHeader.lineCount, 2);
    EXPECT_EQ(StoredText(2), "third");
    EXPECT_FALSE(CompactTextStore());

    // Texts become one blank rather than empty, so the lines still count and compaction would not
    // remove them.
    BlankAllTexts();
    EXPECT_EQ(CountTextLines(-1), 2);
    EXPECT_EQ(StoredText(1), " ");

    // The blanked line kept its layer 7 and is found by it. The line left over is the one on layer
    // 0.
    EXPECT_TRUE(DeleteLayerTexts(7));
    LoadTextBlockHeader();
    EXPECT_EQ(+TextBlockHeader.lineCount, 1);
    i16 layers[1];
    ReadTextLineLayers("HS01.TMP", 1, layers);
    EXPECT_EQ(layers[0], 0);
}

TEST_F(TextStoreTest, ShortStoreYieldsDefaultLines) {
    MakeStore(1, 3);
    EXPECT_EQ(StoredText(1), "L1");
    TTextLine l;
    ReadTextLine(3, l);
    EXPECT_EQ(Hex(Bytes(l)), kDefaultLine);
}

TEST_F(TextStoreTest, ResetKeepsBlockValuesAndLogsThem) {
    MakeStore(2, 2);
    // A value other than the default shows whether the reset carries it over; the count and the
    // lines must go.
    TextBlockHeader.Gr = 120;
    WriteTextBlockHeader(TextBlockHeader, 0);
    ResetTextStore();
    EXPECT_EQ(ReadAll(RunPath("HS01.TMP")).size(), std::size_t(kTextHeaderSize));
    EXPECT_EQ(+TextBlockHeader.lineCount, 0);
    EXPECT_EQ(CurrentTextLineNo, 1);
    LogTextParams();
    EXPECT_EQ(ReadAll(RunPath("MENUREC.TXT")),
              "#9805 : SPar Gr=120.000 Kl=75.000 Ho=50.000 Ti=50.000 Ve=150.000\r\n"
              "#9806 : SPar Ne=10.000 Sp=150.000 Sv=10.000 Wa=100.000 Nr=1.000\r\n");
}

}  // namespace
}  // namespace quor::test

namespace quor {
namespace {

// The parameters are not assumed to be loaded here, so the repair test loads them itself.
class TextStoreMends : public test::RunDirTest {};

// Making a fresh header for a local record leaves the document's note in the
// live header alone.
TEST_F(TextStoreMends, FreshLocalHeaderKeepsTheLiveNote) {
    TextBlockHeader.FileNote[0] = "customer note";
    TTextBlockHeader local{};
    // A stale note in the passed record must be cleared, which shows that the call works on its
    // argument and not on the live header.
    local.FileNote[1] = "stale";
    InitTextBlockHeader(local);
    EXPECT_EQ(TextBlockHeader.FileNote[0].Str(), "customer note");
    EXPECT_EQ(local.FileNote[1].Str(), "");
}

// A line whose height or width factor is 0 gets those of the user's default
// line, not fixed values.
TEST_F(TextStoreMends, RepairTakesTheDefaultLinesHeightAndWidth) {
    LoadParams();
    TTextLine d;
    // Parameter record 38 holds the default line. Its height and width factor are set to 6.5 and
    // 0.8 so that the usual 10 and 1 cannot pass by chance.
    ReadParamRecord(38, &d, kTextLineSize);
    d.height = 6.5f;
    d.widthFactor = 0.8f;
    WriteParamRecord(38, &d, kTextLineSize);
    TTextLine l = d;
    l.height = 0.0f;
    l.widthFactor = 0.0f;
    RepairTextLine(l);
    EXPECT_EQ(+l.height, 6.5f);
    EXPECT_EQ(+l.widthFactor, 0.8f);
}

}  // namespace
}  // namespace quor

