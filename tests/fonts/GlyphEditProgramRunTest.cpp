// Glyph editing in a scripted run of the whole program: in the font editor
// the glyph of "A" is fetched (the chooser strip left as a PNG), its left
// edge moved by a typed 1.5 and the glyph stored as "B"; afterwards the font
// holds "A" and "B" as the shifted glyph with their advances, and "AB" laid
// out in a text line gives the strokes of "A" twice, the second time moved
// on by the new advance. A second run
// shifts all characters by one and renames the font through the font info
// dialog, the class kerning matrix behind the glyph data kept byte for byte;
// a third run cancels the second font choice of "characters from a font".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/FontCatalogue.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphExchange.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/screen/ScreenState.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "TextLayoutSupport.h"

namespace quor {
namespace {

std::string gGeOriginalA, gGeOriginalD;
f32 gGeAdvanceA = 0, gGeAdvanceD = 0;

std::string GeRead(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<TVectorRecord> GeRecords(const std::string& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

void ArrangeGlyphEdit() {
    FreeFontCache();
    LoadFont("G1500010");
    ExportGlyph("AORIG.TMP", 'A');
    gGeOriginalA = GeRead("AORIG.TMP");
    gGeAdvanceA = GlyphAdvance('A');
    ExportGlyph("DORIG.TMP", 'D');
    gGeOriginalD = GeRead("DORIG.TMP");
    gGeAdvanceD = GlyphAdvance('D');
    TargetFont.name = "G1500010.QZE";
    TargetFont.state = 1;
    TargetFont.current = 65;
    const i32 x = (ViewLeft + ViewRight) / 2, y = (ViewTop + ViewBottom) / 2;
    const std::string click = "move " + std::to_string(x) + " " + std::to_string(y) + "\nwait 100\nclick left " +
                              std::to_string(x) + " " + std::to_string(y) + "\n";
    using test::MenuListEntry;
    const std::string script =
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
        MenuListEntry(kFontEditorMenuSet, 8974) + "wait 300\npng glyph-chooser.png\nkey Enter\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 8976) + "wait 300\nkey Enter\nwait 300\ntext 1.5\nwait 100\n" + click +
        "answer yes\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 8975) + "wait 300\ntext B\nwait 100\npng glyph-chooser-b.png\nkey Enter\nwait 300\n" +
        // The advance of C typed, then D copied onto q (which has a glyph:
        // the overwrite question), then E deleted.
        MenuListEntry(kFontEditorMenuSet, 8977) + "wait 300\ntext C\nkey Enter\nwait 300\ntext 7.25\nwait 100\n" + click +
        "answer yes\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 8981) + "wait 300\ntext D\nkey Enter\nwait 300\ntext q\nkey Enter\nanswer yes\nwait 300\n" +
        "key Esc\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 8982) + "wait 300\ntext E\nkey Enter\nanswer yes\nwait 300\nkey Esc\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

// The strokes of a text line of height 10 at (0, 0), left aligned, in the
// default font.
std::vector<TVectorRecord> GeLaidOut(const std::string& text) {
    TTextBlockHeader header = test::TestHeader();
    TTextLine line = test::TestLine(text);
    line.font = "G1500010.QZE";
    i32 ch = 0;
    OpenChannel("LINE.TMP", 2, ch, 2);
    TTextFrame frame{};
    ComputeTextLineFrame(header, line, frame, false, 0, 0);
    EXPECT_TRUE(TextLineToVectors(header, line, frame, ch));
    CloseChannel(ch);
    return test::RecordsOf(GeRead("LINE.TMP"));
}

class GlyphEditRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = ArrangeGlyphEdit;
    }
};

TEST_F(GlyphEditRun, FetchMoveLeftEdgeAndStoreAsAnotherCharacter) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(RunPath("glyph-chooser.png")));
    EXPECT_TRUE(Exists(RunPath("glyph-chooser-b.png")));
    ASSERT_FALSE(gGeOriginalA.empty());

    FreeFontCache();
    InitFontCache();
    LoadFont("G1500010");
    VectorBuffers(1, true);
    ExportGlyph("A.TMP", 'A');
    ExportGlyph("B.TMP", 'B');
    VectorBuffers(1, false);
    const auto original = GeRecords(gGeOriginalA);
    const auto a = GeRecords(ReadAll(RunPath("A.TMP")));
    ASSERT_EQ(a.size(), original.size());
    f32 reach = -900;
    for (std::size_t k = 0; k < a.size(); ++k) {
        const TVectorRecord& o = original[k];
        const bool point = o.kind != 13 && o.kind != 128;
        EXPECT_EQ(+a[k].kind, +o.kind) << k;
        EXPECT_EQ(+a[k].x, point ? f32(o.x - 1.5f) : +o.x) << k;
        EXPECT_EQ(+a[k].y, +o.y) << k;
        if (point && a[k].x > reach) reach = a[k].x;
    }
    EXPECT_EQ(GeRecords(ReadAll(RunPath("B.TMP"))).size(), a.size());
    EXPECT_EQ(ReadAll(RunPath("B.TMP")), ReadAll(RunPath("A.TMP")));
    EXPECT_NEAR(GlyphAdvance('A'), gGeAdvanceA - 1.5f, 0.006f);
    EXPECT_NEAR(GlyphAdvance('B'), reach, 0.006f);

    EXPECT_FLOAT_EQ(GlyphAdvance('C'), 7.25f);
    VectorBuffers(1, true);
    ExportGlyph("Q.TMP", 'q');
    VectorBuffers(1, false);
    EXPECT_EQ(ReadAll(RunPath("Q.TMP")), gGeOriginalD);
    EXPECT_EQ(GlyphAdvance('q'), gGeAdvanceD);
    EXPECT_TRUE(GlyphPresent('D'));
    EXPECT_FALSE(GlyphPresent('E'));
    // "AB" in a text line: the strokes of "A", then the same strokes moved
    // on by the advance of the edited "A" at the line's scale.
    const auto one = GeLaidOut("A");
    const auto two = GeLaidOut("AB");
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(two.size(), 2 * one.size());
    f32 glyphMin = 1e9f, glyphMax = -1e9f, laidMin = 1e9f, laidMax = -1e9f;
    for (std::size_t k = 0; k < a.size(); ++k)
        if (a[k].kind != 13 && a[k].kind != 128) {
            glyphMin = std::min(glyphMin, +a[k].x);
            glyphMax = std::max(glyphMax, +a[k].x);
        }
    for (const TVectorRecord& r : one) {
        laidMin = std::min(laidMin, +r.x);
        laidMax = std::max(laidMax, +r.x);
    }
    ASSERT_GT(glyphMax - glyphMin, 1.0f);
    const f32 scale = (laidMax - laidMin) / (glyphMax - glyphMin);
    const f32 step = scale * GlyphAdvance('A');
    for (std::size_t k = 0; k < one.size(); ++k) {
        EXPECT_EQ(+two[k].kind, +one[k].kind) << k;
        EXPECT_NEAR(two[k].x, one[k].x, 1e-4f) << k;
        EXPECT_NEAR(two[k].y, one[k].y, 1e-4f) << k;
        EXPECT_EQ(+two[one.size() + k].kind, +one[k].kind) << k;
        EXPECT_NEAR(two[one.size() + k].x, one[k].x + step, 2e-3f) << k;
        EXPECT_NEAR(two[one.size() + k].y, one[k].y, 1e-4f) << k;
    }
}

// The bytes of a class kerning matrix, none of them a repeat of its
// neighbour's, so a shifted or cut matrix shows.
std::string GeKernMatrix() {
    std::string m(kKernMatrixSize, '\0');
    for (int i = 0; i < kKernMatrixSize; ++i) m[std::size_t(i)] = char(i * 7 % 251);
    return m;
}

std::string gGeShiftA, gGeShiftB;
f32 gGeShiftAdvanceA = 0, gGeShiftAdvanceB = 0;

// The default font with a kerning matrix right behind its glyph data; "A" is
// the current character of the font editor.
void GeFontWithMatrix() {
    FreeFontCache();
    LoadFont("G1500010");
    const std::string font = GeRead("G1500010.QZE").substr(0, std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader)));
    std::ofstream("G1500010.QZE", std::ios::binary | std::ios::trunc) << font << GeKernMatrix();
    FreeFontCache();
    LoadFont("G1500010");
    TargetFont.name = "G1500010.QZE";
    TargetFont.state = 1;
    TargetFont.current = 65;
}

void ArrangeShiftAndRename() {
    GeFontWithMatrix();
    ExportGlyph("AORIG.TMP", 'A');
    gGeShiftA = GeRead("AORIG.TMP");
    gGeShiftAdvanceA = GlyphAdvance('A');
    ExportGlyph("BORIG.TMP", 'B');
    gGeShiftB = GeRead("BORIG.TMP");
    gGeShiftAdvanceB = GlyphAdvance('B');
    using test::MenuListEntry;
    // "A" to "B": every character one code up; the list of the shift is
    // shown and closed. Then the font's name is cleared and typed anew and
    // the dialog closed with its OK button.
    const std::string script =
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" + MenuListEntry(kFontEditorMenuSet, 8990) +
        "wait 300\ntext A\nkey Enter\nwait 300\ntext B\nkey Enter\nwait 300\nkey Esc\nwait 300\n" +
        MenuListEntry(kFontEditorMenuSet, 8987) + "wait 300\nkey Ctrl+A\nwait 50\ntext Glyph Run\nwait 100\n" +
        test::ScriptClick(416 - 48 + 11, 4 + 11) + "wait 300\n" + MenuListEntry(kFontEditorMenuSet, 9900) +
        "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class GlyphShiftRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = ArrangeShiftAndRename;
    }
};

TEST_F(GlyphShiftRun, ShiftAllCharactersAndRenameKeepTheKerningMatrix) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_FALSE(gGeShiftA.empty());
    ASSERT_FALSE(gGeShiftB.empty());

    FreeFontCache();
    InitFontCache();
    LoadFont("G1500010");
    EXPECT_EQ(FontHeader.fontName.Str(), "Glyph Run");
    VectorBuffers(1, true);
    ExportGlyph("B.TMP", 'B');
    ExportGlyph("C.TMP", 'C');
    VectorBuffers(1, false);
    EXPECT_EQ(ReadAll(RunPath("B.TMP")), gGeShiftA);
    EXPECT_EQ(ReadAll(RunPath("C.TMP")), gGeShiftB);
    EXPECT_EQ(GlyphAdvance('B'), gGeShiftAdvanceA);
    EXPECT_EQ(GlyphAdvance('C'), gGeShiftAdvanceB);
    const std::string after = ReadAll(RunPath("G1500010.QZE"));
    ASSERT_EQ(after.size(), std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
    EXPECT_EQ(after.substr(after.size() - kKernMatrixSize), GeKernMatrix());
    EXPECT_FALSE(Exists(RunPath("VerschCharListe.txt")));
}

std::vector<std::pair<std::string, std::string>> gGeFontsBefore;

void ArrangeCancelledSecondFont() {
    GeFontWithMatrix();
    // A target no chooser offers: the first choice must replace it.
    TargetFont.name = "OTHER.QZE";
    gGeFontsBefore.clear();
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().extension() == ".QZE") gGeFontsBefore.emplace_back(e.path().filename().string(), GeRead(e.path().string()));
    using test::MenuListEntry;
    // The first font chosen with Enter, the second choice cancelled.
    const std::string script = "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
                               MenuListEntry(kFontEditorMenuSet, 8983) + "wait 300\nkey Enter\nwait 300\nkey Esc\n" +
                               "wait 300\n" + MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" +
                               test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class GlyphCopyCancelRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        ShellServices.startWindow = ArrangeCancelledSecondFont;
    }
};

TEST_F(GlyphCopyCancelRun, CancelledSecondFontLeavesEveryFontAndTakesTheFirstAsTarget) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_FALSE(gGeFontsBefore.empty());
    for (const auto& [name, bytes] : gGeFontsBefore) EXPECT_EQ(ReadAll(RunPath(name)), bytes) << name;
    const TFontCatalogue catalogue = ReadFontCatalogue(true);
    ASSERT_FALSE(catalogue.fileNames.empty());
    EXPECT_EQ(TargetFont.name.Str(), catalogue.fileNames.front());
}

}  // namespace
}  // namespace quor
