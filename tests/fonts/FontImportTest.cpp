// Outline fonts imported as .QZE fonts: glyphs decoded from the written font
// against fontTools' outlines (DejaVu Sans as TrueType, Nimbus Sans as Type 1
// text and .pfb), the eexec layer against fontTools, the code places, names,
// metrics parsing, result codes and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/FontFixture.h"
#include "fonts/FontImport.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/geometry/CurveFlattening.h"
#include "platform/Cp1252.h"
#include "platform/OutlineFonts.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// The tests read fonts installed on the system. If one is missing, FiCopy throws or the face fails
// to open, and the test fails rather than being skipped.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNimbusDir = "/usr/share/fonts/type1/urw-base35/";

// Collects the standard output of a shell command. The exit status is not looked at and a failed
// start gives an empty string, so a broken oracle shows up later as a missing glyph or a text that
// differs.
std::string FiRun(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
}

// Ends in a blank, so that the caller can append the mode and its arguments.
std::string FiOracle() { return quor::test::OraclePython() + " " + std::string(QUOR_SOURCE_DIR) + "/tests/fonts/oracles/font_outlines.py "; }

// Writes the decoded glyph of code of the font file as polylines into
// name.txt for the oracle.
void FiDumpGlyph(const std::string& font, int code, const std::string& name) {
    // The Type 1 test writes NIMBUS.QZE twice under the same name. Without dropping the cache, the
    // second round could compare glyphs kept from the first.
    FreeFontCache();
    LoadFont(font);
    i32 ch = 0;
    OpenChannel("GLYPH.TMP", 2, ch, 2);
    TGlyphPlacement p{};
    p.channel = u16(ch);
    p.code = u16(code);
    // Scale and width factor 1 leave the glyph in the units of the font, where capitals are 10
    // high. The limits of the comparison are meant in these units.
    p.scale = 1;
    p.widthFactor = 1;
    DecodeGlyph(p);
    // Closed before the stream below opens the same file, so that it finds all records.
    CloseChannel(ch);
    std::ifstream in("GLYPH.TMP", std::ios::binary);
    std::ofstream out(name + ".txt");
    TVectorRecord r;
    while (in.read(reinterpret_cast<char*>(&r), sizeof r)) {
        // Kind 11 starts a new contour. The mark keeps the oracle from joining the end of one
        // contour to the start of the next.
        if (r.kind == 11) out << "M\n";
        out << r.x << " " << r.y << "\n";
    }
}

// Reads pairs of glyph name and deviation, and stops at the first text that does not fit. A glyph
// the oracle did not report is absent from the map, so callers test for it before they call at().
std::map<std::string, double> FiCompare(const std::string& font, const std::string& shift, const std::string& names) {
    std::map<std::string, double> d;
    std::istringstream lines(FiRun(FiOracle() + "outline '" + font + "' " + shift + " " + names));
    std::string name;
    double v = 0;
    while (lines >> name >> v) d[name] = v;
    return d;
}

// Runs the steps of a TrueType import without its dialogs. The set comes back scaled, swapped and
// shifted, so a caller can also look at the glyphs behind the image.
std::vector<u8> FiTrueTypeImage(const std::string& file, TImportGlyphSet& set) {
    outline::Face face;
    std::string error;
    EXPECT_TRUE(face.Open(file, 0, error)) << error;
    TTFParRec p;
    p.face = &face;
    ReadFaceGlyphs(p, set);
    // The height is measured in the units of the face and scaled to 10, for DejaVu Sans by 10 /
    // 1493. This comes before the shift, because the shift compares heights with the fixed limit
    // -0.1, which would mean something else in unscaled units.
    ScaleImportGlyphs(set, 10.0 / ImportCapHeight(set));
    SwapImportUmlauts(set);
    ShiftImportLeftEdges(set);
    return ImportedFontImage(set, "DejaVu Sans");
}

void FiWrite(const std::string& name, const std::vector<u8>& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // when the next call reads it.
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void FiCopy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class FontImportTest : public test::FontTest {
protected:
    void SetUp() override {
        test::FontTest::SetUp();
        // Saved and replaced after the base SetUp, which resets the parameters, so that the finer
        // value is the one in force during the test.
        savedSteps_ = CurveSteps;
        CurveSteps = 60;  // fine enough to compare with 0.01 units
    }
    void TearDown() override {
        // CurveSteps is global and would carry over into later tests of the same program. The
        // cache is emptied too, so no font of this run directory stays loaded.
        CurveSteps = savedSteps_;
        FreeFontCache();
        test::FontTest::TearDown();
    }
    u8 savedSteps_ = 10;
};

// The glyphs and their codes in the .QZE fonts: A, O, g, and the umlaut
// places of the font (132 ä, 225 ß); é stays at its Windows place 233 in a
// TrueType import and comes to 130 through the mapping of a Type 1 import.
const struct {
    int code, type1Code;
    const char* name;
} kFiGlyphs[] = {{'A', 'A', "A"}, {'O', 'O', "O"}, {'g', 'g', "g"}, {132, 132, "adieresis"}, {225, 225, "germandbls"}, {233, 130, "eacute"}};

TEST_F(FontImportTest, TrueTypeGlyphsMatchFontToolsOutlines) {
    TImportGlyphSet set;
    FiWrite("DEJAVU.QZE", FiTrueTypeImage(kDejaVu, set));
    std::string names;
    for (const auto& g : kFiGlyphs) {
        FiDumpGlyph("DEJAVU.QZE", g.code, g.name);
        names += std::string(" ") + g.name;
    }
    // Called once all glyphs are dumped, as the oracle compares the text files of all the names in
    // one run.
    const auto d = FiCompare(kDejaVu, "base", names);
    for (const auto& g : kFiGlyphs) {
        ASSERT_TRUE(d.count(g.name)) << g.name;
        // Capitals are 10 units high, so this allows a thousandth of the capital height.
        // Flattening the curves has to stay within it, hence the raised CurveSteps.
        EXPECT_LT(d.at(g.name), 0.01) << g.name;
    }
}

TEST_F(FontImportTest, Type1GlyphsMatchFontToolsOutlinesFromTextAndPfb) {
    FiCopy(std::string(QUOR_SOURCE_DIR) + "/data/fonts/ZUORD.ASC", "ZUORD.ASC");
    FiCopy(kNimbusDir + "NimbusSans-Regular.t1", "NimbusSans-Regular.t1");
    FiCopy(kNimbusDir + "NimbusSans-Regular.afm", "NimbusSans-Regular.afm");
    // Makes the binary form of the same font, so both forms must give the same glyphs. The
    // t1binary tool has to be installed.
    ASSERT_EQ(std::system("t1binary NimbusSans-Regular.t1 NSPFB.pfb"), 0);
    // The metrics are looked up under the base name of the font, so the copy needs its own .afm
    // file.
    FiCopy(kNimbusDir + "NimbusSans-Regular.afm", "NSPFB.afm");
    std::string names;
    for (const auto& g : kFiGlyphs) names += std::string(" ") + g.name;
    for (const std::string base : {"NimbusSans-Regular", "NSPFB"}) {
        std::string error;
        TType1Font kept;
        ASSERT_EQ(ConvertType1Font(base, "NIMBUS.QZE", "NIMBUSS.QZE", "ZUORD.ASC", error, &kept), 0) << base << " " << error;
        EXPECT_EQ(kept.capHeight, 729);
        EXPECT_EQ(kept.skippedCodes, 0);
        for (const auto& g : kFiGlyphs) FiDumpGlyph("NIMBUS.QZE", g.type1Code, g.name);
        // The reference is the text font in both rounds. The dumps of the first round are
        // overwritten by the second, so each comparison sees the glyphs of its own base.
        const auto d = FiCompare(kNimbusDir + "NimbusSans-Regular.t1", "bbox", names);
        for (const auto& g : kFiGlyphs) {
            ASSERT_TRUE(d.count(g.name)) << base << " " << g.name;
            EXPECT_LT(d.at(g.name), 0.01) << base << " " << g.name;
        }
        // Glyphs without a code of the mapping went into the second font,
        // named after the full name.
        FreeFontCache();
        LoadFont("NIMBUSS.QZE");
        EXPECT_EQ(FontHeader.fontName.Str(), "SonderZ. Nimbus Sans");
        // The second font is filled from code 32 on, so this place is taken as soon as there is
        // one glyph without a code.
        EXPECT_TRUE(GlyphPresent(32));
    }
}

TEST_F(FontImportTest, EexecDecryptionAgreesWithFontTools) {
    const std::string font = kNimbusDir + "NimbusSans-Regular.t1";
    const std::string expect = FiRun(FiOracle() + "eexec '" + font + "' 64");
    std::ifstream in(font, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cipher starts behind the word eexec and the blanks or line ends after it. One byte too
    // many or too few would spoil the whole result.
    std::size_t at = bytes.find("eexec") + 5;
    while (bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == ' ') ++at;
    // The key is running state: DecryptType1Byte changes it with each byte, so the bytes have to
    // be taken in order from the first one.
    u16 r = kEexecKey;
    std::string hex;
    char buf[3];
    for (int i = 0; i < 64; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", DecryptType1Byte(u8(bytes[at + std::size_t(i)]), r));
        hex += buf;
    }
    EXPECT_EQ(hex + "\n", expect);
    EXPECT_EQ(CheckType1Eexec(bytes), 0);
    // The charstring layer: the published example of the format (key 4330
    // over a few bytes) round-trips through the same step.
    u16 k1 = kCharStringKey, k2 = kCharStringKey;
    const u8 plain[4] = {0x10, 0xBF, 0x31, 0x70};
    for (u8 p : plain) {
        // With key 4330 (0x10EA) the high byte is 0x10, so the plain byte 0x10 becomes 0x00. The
        // next key is (0 + 4330) x 52845 + 22719, cut to 16 bits: 55393 (0xD861). Its high byte
        // 0xD8 turns 0xBF into 0x67.
        const u8 c = u8(p ^ (k1 >> 8));
        k1 = u16((u32(c) + k1) * 52845u + 22719u);
        EXPECT_EQ(DecryptType1Byte(c, k2), p);
    }
}

TEST_F(FontImportTest, CodesUmlautSwapAdvancesAndCapHeight) {
    outline::Face face;
    std::string error;
    ASSERT_TRUE(face.Open(kDejaVu, 0, error));
    TTFParRec p;
    p.face = &face;
    TImportGlyphSet before;
    ReadFaceGlyphs(p, before);
    // Fetches a glyph by its name and so goes round the code table, which makes it an independent
    // reference for the glyph found at a code.
    auto outlineOf = [&](const char* glyphName) {
        std::vector<outline::OutlinePoint> pts;
        face.LoadOutline(face.GlyphOfName(glyphName), pts, kImportRecordCapacity);
        return pts;
    };
    auto same = [](const std::vector<TVectorRecord>& a, const std::vector<outline::OutlinePoint>& b) {
        // Two empty glyphs do not count as equal; otherwise a glyph missing on both sides would
        // pass. The points are narrowed to f32 before comparing, since the records hold no more
        // than that.
        if (a.size() != b.size() || a.empty()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].x != f32(b[i].x) || a[i].y != f32(b[i].y)) return false;
        return true;
    };
    // Windows-1252 places before the swap.
    EXPECT_TRUE(same(ImportGlyph(before, 0x84), outlineOf("quotedblbase")));
    EXPECT_TRUE(same(ImportGlyph(before, 0x82), outlineOf("quotesinglbase")));
    EXPECT_TRUE(same(ImportGlyph(before, 0xE4), outlineOf("adieresis")));
    // The swap works in place, so it gets a copy and the state before it stays available for
    // comparison.
    TImportGlyphSet after = before;
    SwapImportUmlauts(after);
    // Each pair is a Windows-1252 code and the place the .QZE fonts use, such as 228 and 132 for
    // the a umlaut. The glyphs change places, so nothing is lost: the quotedblbase from 132 is
    // found at 228 afterwards. The loop compares record counts only; the sharp s is compared point
    // by point below.
    const int pairs[7][2] = {{228, 132}, {246, 148}, {252, 129}, {196, 142}, {214, 153}, {220, 154}, {223, 225}};
    for (const auto& pr : pairs) {
        EXPECT_EQ(ImportGlyph(after, pr[1]).size(), ImportGlyph(before, pr[0]).size()) << pr[1];
        EXPECT_EQ(ImportGlyph(after, pr[0]).size(), ImportGlyph(before, pr[1]).size()) << pr[0];
    }
    EXPECT_TRUE(same(ImportGlyph(after, 0xE1), outlineOf("germandbls")));
    EXPECT_TRUE(same(ImportGlyph(after, 0x82), outlineOf("quotesinglbase")));  // not swapped

    // Cap height from F (DejaVu: 1493 units), and the advances.
    EXPECT_DOUBLE_EQ(ImportCapHeight(before), 1493.0);
    TImportGlyphSet set;
    const std::vector<u8> image = FiTrueTypeImage(kDejaVu, set);
    TQzeHeader h;
    std::memcpy(&h, image.data(), sizeof h);
    // The blank has no outline to measure and gets the advance of E. Advances are stored in
    // hundredths, so the limit of 500 below means 5 units, half the capital height.
    EXPECT_EQ(GlyphEntry(h, 32)->advance, GlyphEntry(h, 'E')->advance);
    EXPECT_GT(GlyphEntry(h, 'E')->advance, 500);
    EXPECT_EQ(h.fontName.Str(), "DejaVu Sans");
    // Cap height 10: the top of 'H' lies at 10 after scaling.
    double top = -1;
    // Measures the flattened outline rather than the raw records, so the check covers what is
    // really drawn.
    ForEachFlattenedPoint(ImportGlyph(set, 'H'), [&](double, double y) { top = std::max(top, y); });
    EXPECT_NEAR(top, 10.0, 1e-4);

    // Without E and F, and with too few records, the height is 1000.
    TImportGlyphSet empty;
    EXPECT_DOUBLE_EQ(ImportCapHeight(empty), 1000.0);
    // F is 700 high here, but three records are too few to trust as a letter, so the fallback of
    // 1000 stays.
    ImportGlyph(empty, 'F') = {TVectorRecord{11, 0, 0, 0}, TVectorRecord{10, 0, 700, 0}, TVectorRecord{10, 1, 700, 0}};
    EXPECT_DOUBLE_EQ(ImportCapHeight(empty), 1000.0);
    // A glyph wholly below -0.1 keeps its place; others start at x = 0.
    ImportGlyph(empty, ',') = {TVectorRecord{11, 2, -1, 0}, TVectorRecord{10, 3, -2, 0}};
    // Only points not below -0.1 count for the left edge. The first point lies at y = -1 and is
    // passed over, the smallest x of the others is 3, so the glyph moves left by 3 and its first
    // point goes from 2 to -1.
    ImportGlyph(empty, 'I') = {TVectorRecord{11, 2, -1, 0}, TVectorRecord{10, 3, 0, 0}, TVectorRecord{10, 4, 5, 0}};
    ShiftImportLeftEdges(empty);
    EXPECT_FLOAT_EQ(ImportGlyph(empty, ',')[0].x, 2.0f);
    EXPECT_FLOAT_EQ(ImportGlyph(empty, 'I')[0].x, -1.0f);
}

TEST_F(FontImportTest, FileNamesOfFamiliesAndType1Fonts) {
    const struct {
        const char* family;
        const char* suffix;
        const char* file;
    } names[] = {{"DejaVu Sans", "", "DejaVuSans.QZE"},     {"DejaVu Sans", "B", "DejaVuSansB.QZE"},
                 {"DejaVu Sans", "I", "DejaVuSansI.QZE"},   {"DejaVu Sans", "K", "DejaVuSansK.QZE"},
                 {"Liberation Serif", "K", "LiberationSK.QZE"}, {"A:b/c*d?", "", "Abcd.QZE"}};
    // Blanks and characters not allowed in file names are dropped. "LiberationSerif" is cut after
    // eleven letters before the style letter is added, which gives "LiberationSK".
    for (const auto& n : names) EXPECT_EQ(ImportFontFileName(n.family, n.suffix), n.file) << n.family << n.suffix;
    // The main name is the first eight characters of the file name without folder and extension.
    // The second takes seven of them, filled up with underscores if there are fewer, and adds S.
    // Where the eighth character already is S or s it adds Z: "FreeSans" gives "FreeSanZ", "Ab"
    // gives "Ab_____S".
    const struct {
        const char* file;
        const char* main;
        const char* second;
    } t1[] = {{"C:\\FONTS\\FreeSans.pfb", "FreeSans.QZE", "FreeSanZ.QZE"},
              {"n019003l.pfb", "n019003l.QZE", "n019003S.QZE"},
              {"/x/Ab.t1", "Ab.QZE", "Ab_____S.QZE"},
              {"NimbusSans-Regular.t1", "NimbusSa.QZE", "NimbusSS.QZE"},
              {"abcdefgs.pfa", "abcdefgs.QZE", "abcdefgZ.QZE"}};
    for (const auto& n : t1) {
        std::string a, b;
        Type1FontNames(n.file, a, b);
        EXPECT_EQ(a, n.main) << n.file;
        EXPECT_EQ(b, n.second) << n.file;
        // Names that differ only in case would be the same file on Windows, and the second font
        // would overwrite the main one.
        EXPECT_FALSE(Cp1252EqualNoCase(a, b)) << n.file;
    }
}

TEST_F(FontImportTest, MetricsAndMappingTextsAreBounded) {
    // A mapping entry outside 0..255 is skipped and counted.
    std::string mapping = "C 65 ; N A ;\r\nC 300 ; N B ;\r\nC -4 ; N C ;\r\nC 66 ; N B ;\r\n";
    std::string afm = "StartFontMetrics 2.0\nFullName Test Font\nCapHeight 700\nStartCharMetrics 401\n";
    // Code -1 marks a glyph without a place in the font's own encoding, so these can be matched by
    // name only. None of them is in the mapping, so they all go to the overflow places.
    for (int i = 0; i < 400; ++i) afm += "C -1 ; WX 500 ; N g" + std::to_string(i) + " ; B 10 0 490 700 ;\n";
    // Stands behind the 400 others on purpose: a mapped glyph must still be found after the
    // overflow places are full.
    afm += "C -1 ; WX 600 ; N A ; B 5 0 595 700 ;\nEndCharMetrics\n";
    TType1Font font;
    EXPECT_EQ(ReadAfmMetrics(mapping, afm, true, font), 0);
    EXPECT_EQ(font.skippedCodes, 2);
    EXPECT_EQ(font.capHeight, 700);
    EXPECT_EQ(font.fullName.Str(), "Test Font");
    EXPECT_EQ(font.table[65].urx, 595);  // found by its name
    EXPECT_EQ(font.table[66].urx, 0);    // named, no metrics
    // 256 overflow entries; the rest of the 400 is left out and counted.
    EXPECT_EQ(font.table[511].name.Str(), "g255");
    EXPECT_EQ(font.leftOut, 400 - 256);
    // Only 224 overflow glyphs fit the second font.
    const std::vector<u8> second = WriteType1QzeFont(font, kType1Overflow, "x");
    TQzeHeader h;
    std::memcpy(&h, second.data(), sizeof h);
    // Code 32 holds the first overflow glyph, g0. Widths are brought to a capital height of 10 in
    // hundredths: 480 x 1000 / 700 = 685.7, rounded to 686.
    EXPECT_EQ(GlyphEntry(h, 32)->advance, 686);  // (490 - 10) x 1000 / 700
    // Without StartCharMetrics: -25; without metrics file: height 1000.
    EXPECT_EQ(ReadAfmMetrics(mapping, "FullName X\nCapHeight 700\n", true, font), -25);
    EXPECT_EQ(ReadAfmMetrics("", "", false, font), 0);
    // The same record held 700 from the first call, so this also shows that each call sets the
    // height anew.
    EXPECT_EQ(font.capHeight, 1000);
    // A short mapping ends at its data.
    EXPECT_EQ(ReadAfmMetrics("C 70 ; N F", "", false, font), 0);
    EXPECT_EQ(font.table[70].name.Str(), "F");
}

TEST_F(FontImportTest, ResultCodesOfDamagedOrMissingFiles) {
    FiCopy(std::string(QUOR_SOURCE_DIR) + "/data/fonts/ZUORD.ASC", "ZUORD.ASC");
    std::string error;
    // Mapping and font are both missing here and the result is 1, so the mapping is looked for
    // first. With the mapping in place the missing font gives -1.
    EXPECT_EQ(ConvertType1Font("NONE", "M.QZE", "S.QZE", "NOMAP.ASC", error), 1);
    EXPECT_EQ(ConvertType1Font("NONE", "M.QZE", "S.QZE", "ZUORD.ASC", error), -1);
    std::ofstream("PLAIN.t1") << "%!PS-AdobeFont-1.0: Plain\n/FontName /Plain def\n";
    // There is no eexec part at all, which gives -21. The next file has the word, but what follows
    // does not decrypt to a valid private part, which gives -22.
    EXPECT_EQ(ConvertType1Font("PLAIN", "M.QZE", "S.QZE", "ZUORD.ASC", error), -21);
    std::ofstream("JUNK.t1") << "%!PS-AdobeFont-1.0: Junk\ncurrentfile eexec\nthis is no cipher text at all";
    EXPECT_EQ(ConvertType1Font("JUNK", "M.QZE", "S.QZE", "ZUORD.ASC", error), -22);
    FiCopy(kNimbusDir + "NimbusSans-Regular.t1", "NOAFM.t1");
    std::ofstream("NOAFM.afm") << "StartFontMetrics 2.0\nFullName X\n";
    // Font and mapping are sound; the metrics file exists but has no StartCharMetrics.
    EXPECT_EQ(ConvertType1Font("NOAFM", "M.QZE", "S.QZE", "ZUORD.ASC", error), -25);
    // None of the failed conversions may leave an output file behind, not even an empty or partial
    // one.
    EXPECT_FALSE(std::filesystem::exists("M.QZE"));
    EXPECT_FALSE(std::filesystem::exists("S.QZE"));
    // A font file FreeType refuses after a sound eexec part.
    std::string t1;
    {
        std::ifstream in(kNimbusDir + "NimbusSans-Regular.t1", std::ios::binary);
        t1.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Keeps 40 characters of the start and goes on at "currentfile eexec", so most of the readable
    // header is gone while the encrypted part is whole.
    std::ofstream("CUT.t1", std::ios::binary) << t1.substr(0, 40) + t1.substr(t1.find("currentfile eexec"));
    std::filesystem::remove("NOAFM.afm");
    const int cut = ConvertType1Font("CUT", "M.QZE", "S.QZE", "ZUORD.ASC", error);
    // Whether so short a header is still accepted is up to FreeType, so both outcomes pass. What
    // counts is that the call returns with one of them.
    EXPECT_TRUE(cut == 0 || cut == -22) << cut;
    // A damaged TrueType file gives FreeType's error.
    std::ofstream("BAD.ttf", std::ios::binary) << std::string(100, '\x01');
    outline::Face face;
    EXPECT_FALSE(face.Open(RunPath("BAD.ttf"), 0, error));
    EXPECT_FALSE(error.empty());
}

// Mutated font files (bit flips, cuts, large values) through the import:
// an error or a font, never a crash. QUOR_FUZZ_FONT_IMPORT sets the count.
TEST_F(FontImportTest, MutatedFontFilesFailCleanly) {
    const char* env = std::getenv("QUOR_FUZZ_FONT_IMPORT");
    // Unlike a positive number, 0 or a text that is no number runs no case at all.
    const int cases = env != nullptr ? std::atoi(env) : 200;
    std::mt19937 rng(1234);
    std::string ttf, t1, afm, map;
    auto load = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ttf = load("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    t1 = load(kNimbusDir + "NimbusSans-Regular.t1");
    afm = load(kNimbusDir + "NimbusSans-Regular.afm");
    map = load(std::string(QUOR_SOURCE_DIR) + "/data/fonts/ZUORD.ASC");
    // Works on a copy, so damage does not add up from case to case. The text must not be empty, as
    // positions are taken modulo its size.
    auto mutate = [&](std::string s) {
        const int kind = int(rng() % 4);
        if (kind == 0) {
            for (int i = 0; i < 8; ++i) s[rng() % s.size()] ^= char(1 << (rng() % 8));
        } else if (kind == 1) {
            // The cut may leave nothing, so an empty file is among the inputs.
            s.resize(rng() % s.size());
        } else if (kind == 2) {
            // Keeps room for four bytes. With four bytes or fewer it starts at 0 and the loop
            // stops at the end of the data.
            const std::size_t at = rng() % (s.size() > 4 ? s.size() - 4 : 1);
            for (int i = 0; i < 4 && at + std::size_t(i) < s.size(); ++i) s[at + std::size_t(i)] = '\xFF';
        } else {
            const std::size_t at = rng() % s.size();
            // An insertion moves everything behind it and so breaks stored offsets and lengths. In
            // the text files it also brings in an oversized integer, a number beyond the range of
            // a double, and nan.
            s.insert(at, "99999999 -1e309 nan ");
        }
        return s;
    };
    for (int n = 0; n < cases; ++n) {
        // One of the four files is damaged in each round and the others stay intact, so a bad
        // result points to one reader. The default of 200 gives 50 rounds for each.
        const int which = n % 4;
        std::ofstream("F.ttf", std::ios::binary | std::ios::trunc) << (which == 0 ? mutate(ttf) : ttf);
        if (which == 0) {
            outline::Face face;
            std::string error;
            // A refused face is a good outcome. An accepted one has to get through all later
            // steps, as damage may only show in a single glyph.
            if (face.Open(RunPath("F.ttf"), 0, error)) {
                TTFParRec p;
                p.face = &face;
                TImportGlyphSet set;
                ReadFaceGlyphs(p, set);
                ScaleImportGlyphs(set, 10.0 / ImportCapHeight(set));
                ShiftImportLeftEdges(set);
                (void)ImportedFontImage(set, "x");
            }
            continue;
        }
        std::ofstream("F.t1", std::ios::binary | std::ios::trunc) << (which == 1 ? mutate(t1) : t1);
        std::ofstream("F.afm", std::ios::binary | std::ios::trunc) << (which == 2 ? mutate(afm) : afm);
        std::ofstream("ZUORD.ASC", std::ios::binary | std::ios::trunc) << (which == 3 ? mutate(map) : map);
        std::string error;
        const int r = ConvertType1Font("F", "M.QZE", "S.QZE", "ZUORD.ASC", error);
        // The codes 1 and -1 are not accepted, because mapping and font always exist here, damaged
        // or not. The round number is printed with the result; with the fixed seed the same round
        // fails again.
        EXPECT_TRUE(r == 0 || r == -21 || r == -22 || r == -25) << n << " " << r;
    }
}

}  // namespace
}  // namespace quor
