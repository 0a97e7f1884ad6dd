// Fonts from other sources in scripted runs of the whole program: in the
// font editor, Import font converts a packed font (over an existing font of
// the same name: the question answered yes), its short variant and a record
// font; in the drawing, three letters become the glyphs A, B and C of the
// edited font, and the next-glyph command puts a glyph into the current
// layer and the reference glyph into layer 8, both undone in one step.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/SelectionState.h"
#include "fonts/DrawingGlyphCommands.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphExchange.h"
#include "fonts/OldFontImportCommands.h"
#include "fonts/QzeFont.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/PictureStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::ReadRecords;
using test::Records;
using test::WriteRecords;

// ---- import of the old formats ----

std::vector<std::string> gGsFiles;
// Filled by GsImportProbe with one entry per import, in the order of the script.
std::vector<std::string> gGsTargets;

// Stands in for the file dialog and hands out the names in gGsFiles one by one. Once the list is
// used up it returns an empty name.
void GsChooseFile(const std::string&, const std::string&, u8, u8, std::string& name) {
    name.clear();
    if (gGsFiles.empty()) return;
    name = gGsFiles.front();
    gGsFiles.erase(gGsFiles.begin());
}

// A letter and two coordinates of 14 bits each: 0x2000 is the sign, the lower 13 bits are the
// magnitude (up to 8191), not a two's complement number. Each is split into two 7-bit bytes, high
// part first: 600 gives 4 and 88, -600 gives 68 and 88.
std::string GsPackedPoint(char c, int x, int y) {
    std::string s(1, c);
    for (int v : {x, y}) {
        const int p = (v < 0 ? 0x2000 : 0) | (std::abs(v) & 0x1FFF);
        s += char((p >> 7) & 0x7F);
        s += char(p & 0x7F);
    }
    return s;
}

// A packed font with 'L' (and a glyph at source code 1 for the short variant).
std::string GsPackedFont() {
    std::string header(kPackedHeaderSize, '\0'), data;
    auto put = [&](int code, const std::string& program) {
        // Positions count from 1, which leaves 0 in the table for codes without a glyph. 'L' takes
        // 1 + 4 * 5 = 21 bytes, so its entry is 1 and the next one 22.
        const i32 off = i32(data.size()) + 1;
        data += '\x80' + program;
        std::memcpy(&header[std::size_t(kPackedOffsetTable + 4 * code)], &off, 4);
    };
    put('L', GsPackedPoint('M', 600, 6000) + GsPackedPoint('D', 600, 0) + GsPackedPoint('D', 3600, 0) + GsPackedPoint('E', 0, 0));
    put(1, GsPackedPoint('M', 0, 0) + GsPackedPoint('D', 2400, 2400) + GsPackedPoint('E', 0, 0));
    return header + data;
}

// A count of 1, one 20-byte entry and the records. The entry holds the letter at byte 4, the
// number of its first record (from 1) at byte 8 and the record count at byte 16. Its other bytes
// are zero, so the advance of 6 expected later can only come from the width of the drawn T.
std::string GsLz1Font() {
    const std::vector<TVectorRecord> t = {MakeRecord(11, 0, 10), MakeRecord(10, 6, 10), MakeRecord(11, 3, 10), MakeRecord(10, 3, 0)};
    std::string s(4 + 20, '\0');
    const i32 n = 1, first = 1, count = i32(t.size());
    std::memcpy(&s[0], &n, 4);
    s[4] = 'T';
    std::memcpy(&s[8], &first, 4);
    std::memcpy(&s[16], &count, 4);
    return s + std::string(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(TVectorRecord));
}

void GsWriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

// Runs as a font editor command after each import. The suffix keeps an import that left no font in
// the editor from matching an expected name.
void GsImportProbe() { gGsTargets.push_back(TargetFont.name.Str() + (TargetFont.state == 1 ? "" : " (none)")); }

void ArrangeOldFontImport() {
    const std::string dir = sys::FromOsPath(std::filesystem::current_path().string()) + "\\";
    GsWriteBytes("OLDPACK.BIN", GsPackedFont());
    GsWriteBytes("OLDREC.LZ1", GsLz1Font());
    // Any file of this name is enough to bring up the question before the first import. The second
    // import meets the result of the first. OLDREC.QZE does not exist yet, so the third script
    // step has no answer.
    GsWriteBytes("OLDPACK.QZE", "an older font of the same name");
    // One name per import, in script order. The packed file appears twice because the full and the
    // short variant are read from the same source.
    gGsFiles = {dir + "OLDPACK.BIN", dir + "OLDPACK.BIN", dir + "OLDREC.LZ1"};
    SelectFileHook = GsChooseFile;
    RegisterFontEditorCommand(8987, 8987, GsImportProbe);

    const auto lines = ReadMenuRecord(kFontEditorMenuSet);
    i32 row = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 8971) row = i32(k);
    TMenuList list;
    // Builds the submenu at the place where the program opens it, beside the row of command 8971
    // with 17 pixels per row. The layout then gives the rectangles to tap. If the menu changes,
    // the taps follow, but the entry numbers 2, 3 and 5 below do not.
    FillImportFontMenu(list, (MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * (row + 1) + 8);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    // Opens the import submenu anew and taps the middle of its entry k.
    auto entry = [&](int k) {
        const TButtonRec& r = lay.entries[std::size_t(k)];
        return test::MenuListEntry(kFontEditorMenuSet, 8971) + "wait 300\n" + test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    const std::string probe = test::MenuListEntry(kFontEditorMenuSet, 8987);
    const std::string script = "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
                               entry(2) + "answer yes\nwait 500\npng old-font-packed.png\n" + probe +  // full variant
                               entry(3) + "answer yes\nwait 500\n" + probe +                           // short variant
                               entry(5) + "wait 500\npng old-font-records.png\n" + probe +             // record font
                               test::MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class OldFontImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gGsTargets.clear();
        // The arranging waits for this hook, as it needs the running program's menus and backend.
        ShellServices.startWindow = ArrangeOldFontImport;
    }
};

TEST_F(OldFontImportRun, PackedShortAndRecordFontsFromTheImportMenu) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gGsTargets.size(), 3u);
    EXPECT_EQ(gGsTargets[0], "OLDPACK.QZE");
    EXPECT_EQ(gGsTargets[1], "OLDPACK.QZE");
    EXPECT_EQ(gGsTargets[2], "OLDREC.QZE");
    // The short variant replaced the full one: only codes 32..63.
    FreeFontCache();
    LoadFont("OLDPACK");
    EXPECT_FALSE(GlyphPresent('L'));
    // Source code 1 ends up at 32 + 1 = 33, the diagonal put there by GsPackedFont.
    EXPECT_TRUE(GlyphPresent(33));
    // Emptied before each load, so the checks read the files the program wrote.
    FreeFontCache();
    LoadFont("OLDREC");
    EXPECT_TRUE(GlyphPresent('T'));
    EXPECT_NEAR(GlyphAdvance('T'), 6.0, 0.01);
    EXPECT_NEAR(GlyphAdvance(' '), 3.0, 0.01);
    for (const char* f : {"old-font-packed.png", "old-font-records.png"}) EXPECT_TRUE(Exists(RunPath(f))) << f;
}

// ---- glyphs drawn in the drawing ----

struct GsSnap {
    Records layer0, layer8;
    u16 current = 0;
};
std::vector<GsSnap> gGsSnaps;
// Set by each test before Run and called by GsProbe at the first probe, since click positions can
// be worked out only then.
std::string (*gGsScript)() = nullptr;

// Three letters, each one contour: a triangle at x 10, 25 and 40, y 20 to 28.
Records GsLetter(f32 x0) {
    return {MakeRecord(11, x0, 20), MakeRecord(10, x0 + 6, 20), MakeRecord(10, x0 + 3, 28), MakeRecord(10, x0, 20)};
}

// Converts through the current view, so the result is valid only if the view is set and does not
// change before the click is played.
std::string GsClickAt(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(x, y, sx, sy);
    return "move " + test::ScriptAt(sx, sy) + "\nwait 100\nclick left " + test::ScriptAt(sx, sy) + "\nwait 300\n";
}

std::string GsGraphicScript() {
    std::string s = test::BarMenuEntry('K', 37, kCmdGraphicToFont) + "wait 500\nkey Enter\nwait 500\n";
    // Clicks the tip of each triangle, at x = 13, 28 and 43 and y = 28, and confirms with Enter.
    for (f32 x0 : {10.0f, 25.0f, 40.0f})
        s += GsClickAt(x0 + 3, 28) + "wait 300\npng graphic-to-font-" + std::to_string(int(x0)) + ".png\nkey Enter\nwait 500\n";
    // Nothing picked: asked whether to end; no goes on, yes ends.
    s += GsClickAt(70, 70) + "answer no\nwait 300\n" + GsClickAt(70, 70) + "answer yes\nwait 500\n";
    return s + test::kProbe;
}

// One probe after the command and one after the undo. With the first probe of the run that makes
// three snapshots.
std::string GsNextScript() {
    return test::BarMenuEntry('K', 37, kCmdNextGlyphInDrawing) + "wait 500\nkey Enter\nwait 500\npng next-glyph.png\n" +
           test::kProbe + test::kUndo + "wait 300\n" + test::kProbe;
}

// The first call records the starting state and adds the test's own script, and later calls only
// record. The script from ArrangeDrawnGlyphs contains no quit, so the run ends only through the
// one added here.
void GsProbe() {
    if (gGsSnaps.empty() && gGsScript != nullptr) {
        // The view is set now: the clicks can be placed.
        gGsSnaps.push_back({ReadRecords("Layer0.TMP"), ReadRecords("Layer8.TMP"), TargetFont.current});
        ASSERT_TRUE(test::RunningBackend->AddScript(gGsScript() + "quit\n"));
        return;
    }
    gGsSnaps.push_back({ReadRecords("Layer0.TMP"), ReadRecords("Layer8.TMP"), TargetFont.current});
}

Records gGsLayer0, gGsLayer8;

void ArrangeDrawnGlyphs() {
    LayerCount = 8;
    CurrentLayer = 0;
    WriteRecords("Layer0.TMP", gGsLayer0);
    WriteRecords("Layer8.TMP", gGsLayer8);
    WriteRecords("VekAR1.TMP", {});
    SelectionPresent = 0;
    // Comes after the layer files are written, so that the counts match their new contents.
    CountAllLayerRecords();
    TargetFont.name = "G1500010.QZE";
    TargetFont.state = 1;
    // One below 'A' (65), so the first glyph stored or fetched is 'A'.
    TargetFont.current = 64;
    BackgroundFont = TBackgroundFont{};
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + test::kRest + test::kProbe));
}

class DrawnGlyphsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        // GsProbe recognises its first call by the empty list. Snapshots left from another test
        // would keep the script from being added.
        gGsSnaps.clear();
        RegisterCommandHandler(3011, 3011, GsProbe);
        ShellServices.startWindow = ArrangeDrawnGlyphs;
    }
    // The handler table outlives the fixture, so the command is given back before the base class
    // cleans up.
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
};

// Reads the glyph from the font file as the run left it, not from a cached font, and returns it as
// records.
Records GsGlyphOf(const std::string& font, int code) {
    FreeFontCache();
    LoadFont(font);
    ExportGlyph("GLYPHOUT.TMP", code);
    return ReadRecords("GLYPHOUT.TMP");
}

TEST_F(DrawnGlyphsRun, ThreeLettersBecomeABC) {
    gGsLayer0 = GsLetter(10);
    for (f32 x : {25.0f, 40.0f})
        for (const TVectorRecord& r : GsLetter(x)) gGsLayer0.push_back(r);
    // The layers are globals shared with the other test, so this one is emptied explicitly.
    gGsLayer8.clear();
    gGsScript = GsGraphicScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gGsSnaps.size(), 2u);
    // The stored letters left the drawing.
    EXPECT_LT(gGsSnaps[1].layer0.size(), 2u);
    const char codes[] = {'A', 'B', 'C'};
    for (int k = 0; k < 3; ++k) {
        const Records g = GsGlyphOf("G1500010", codes[k]);
        ASSERT_EQ(g.size(), 4u) << codes[k];
        f32 minX = 1e9f;
        for (const TVectorRecord& r : g) minX = std::min(minX, f32(r.x));
        EXPECT_NEAR(minX, 0.0f, 1e-3) << codes[k];  // moved to start at 0, heights kept (above)
        EXPECT_NEAR(+g[2].x, 3.0f, 1e-3);
        // The tip was at (x0 + 3, 28). Only x0 is taken off, and the advance is the triangle's
        // width of 6.
        EXPECT_NEAR(+g[2].y, 28.0f, 1e-3);
        EXPECT_NEAR(GlyphAdvance(codes[k]), 6.0f, 0.01f);
    }
    EXPECT_TRUE(Exists(RunPath("graphic-to-font-40.png")));
}

TEST_F(DrawnGlyphsRun, NextGlyphFillsTwoLayersAndUndoBringsThemBack) {
    gGsLayer0 = {MakeRecord(11, 5, 5)};
    gGsLayer8 = {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)};
    gGsScript = GsNextScript;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gGsSnaps.size(), 3u);
    const Records a = GsGlyphOf("G1500010", 'A');
    // More than two records means that the old contents of either layer, one and two records,
    // cannot pass the size checks below.
    ASSERT_GT(a.size(), 2u);
    // The target's A in the current layer, the default font's A in layer 8.
    const GsSnap& after = gGsSnaps[1];
    EXPECT_EQ(after.current, 'A');
    ASSERT_GE(after.layer0.size(), a.size());
    // The last record is compared because the layer may hold further records before the glyph.
    EXPECT_NEAR(+after.layer0.back().x, +a.back().x, 1e-3);
    EXPECT_NEAR(+after.layer0.back().y, +a.back().y, 1e-3);
    ASSERT_GE(after.layer8.size(), a.size());
    EXPECT_NEAR(+after.layer8.back().x, +a.back().x, 1e-3);
    // One undo level holds both layers.
    const GsSnap& undone = gGsSnaps[2];
    ASSERT_EQ(undone.layer0.size(), 1u);
    EXPECT_EQ(+undone.layer0[0].x, 5.0f);
    ASSERT_EQ(undone.layer8.size(), 2u);
    EXPECT_EQ(+undone.layer8[1].x, 2.0f);
    EXPECT_TRUE(Exists(RunPath("next-glyph.png")));
}

}  // namespace
}  // namespace quor
