// The font editor in a scripted run of the whole program: entered from the
// Workspaces menu with a selection, which becomes the glyph; the glyph view
// with its information line, the overview of the shipped font, a character
// set imported as a font, a font created and one chosen; then the editor is
// left and the selection is back, byte for byte. The glyph view and the
// overview are left as PNGs in the run directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "fonts/CharSets.h"
#include "fonts/FontEditorWorkspace.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "shell/MenuFile.h"
#include "shell/PictureStore.h"
#include "shell/ProgramStart.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::MenuListEntry;

struct EditorSnap {
    std::string glyph;       // the glyph work file
    TExtent2D view{};
    std::string target;
    u8 state = 0;
    u8 viewKind = 0;
    int infoPixels = 0;      // dark pixels of the information line's cells
};

std::string EditorReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void EditorWriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<EditorSnap> gEditorSnaps;
std::deque<std::string> gEditorFiles;
// The selection and its flag back in the drawing workspace (File, Open as the probe).
std::string gSelectionAfter;
u8 gSelectionPresentAfter = 0;
std::string gSelectionBytes;
std::string gEditorDir;

void EditorChooseFile(const std::string&, const std::string&, u8, u8, std::string& name) {
    name.clear();
    if (gEditorFiles.empty()) return;
    name = gEditorFiles.front();
    gEditorFiles.pop_front();
}

// Font info (8987, still to come) stands in as the probe.
void EditorProbe() {
    EditorSnap s;
    s.glyph = EditorReadFile(kGlyphWorkFile);
    s.view = ViewBox;
    s.target = TargetFont.name.Str();
    s.state = TargetFont.state;
    s.viewKind = ViewKind;
    const Image& screen = test::RunningBackend->Screen();
    for (i32 y = 24; y < 56; ++y)
        for (i32 x = 0; x < 500; ++x) {
            const u32 v = screen.Row(y)[x];
            s.infoPixels += ((v & 0xFF) < 0x40 && ((v >> 8) & 0xFF) < 0x40 && ((v >> 16) & 0xFF) < 0x40) ? 1 : 0;
        }
    gEditorSnaps.push_back(s);
}

std::string EditorRecordBytes(const std::vector<TVectorRecord>& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

void ArrangeFontEditor() {
    // The selection: a glyph-sized square in font units.
    gSelectionBytes = EditorRecordBytes({MakeRecord(11, 1, 0), MakeRecord(10, 6, 0), MakeRecord(10, 6, 8), MakeRecord(10, 1, 8),
                                   MakeRecord(10, 1, 0)});
    EditorWriteFile(kSelectionFile, gSelectionBytes);
    SelectionPresent = 1;
    // A character set whose slot 33 ('A') is a triangle.
    EditorWriteFile("TRI.TMP", EditorRecordBytes({MakeRecord(11, 0, 0), MakeRecord(10, 6, 0), MakeRecord(10, 3, 9),
                                                       MakeRecord(10, 0, 0)}));
    int number = 1;
    bool error = false;
    EncodeVectorFileToCharSets("TRI.TMP", "GLYPHS", number, error);
    TargetFont.name = "G1500010.QZE";
    TargetFont.state = 1;
    TargetFont.current = 65;
    gEditorDir = sys::FromOsPath(std::filesystem::current_path().string()) + "\\";
    gEditorFiles = {gEditorDir + "GLYPHS01.ZEI", gEditorDir + "NEWFONT.QZE"};
    SelectFileHook = EditorChooseFile;
    RegisterFontEditorCommand(8987, 8987, EditorProbe);
    RegisterCommandHandler(3011, 3011, [] {
        gSelectionAfter = EditorReadFile(kSelectionFile);
        gSelectionPresentAfter = SelectionPresent;
    });

    // Where the import menu's entry 5 (character set) lies: the list opens
    // at the mouse, which is where the entry 8971 was tapped.
    const auto lines = ReadMenuRecord(kFontEditorMenuSet);
    i32 row = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 8971) row = i32(k);
    TMenuList list;
    FillImportFontMenu(list, (MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * (row + 1) + 8);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& five = lay.entries[4];

    const std::string probe = MenuListEntry(kFontEditorMenuSet, 8987);
    const std::string script =
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" + test::kRest + "png font-editor-glyph.png\n" +
        probe +                                                                       // 0: entered
        MenuListEntry(kFontEditorMenuSet, 8972) + probe +                             // 1: nothing happened
        MenuListEntry(kFontEditorMenuSet, 8988) + "wait 300\n" + test::kRest + "png font-editor-overview.png\n" + probe +  // 2
        MenuListEntry(kFontEditorMenuSet, 1105) + probe +                             // 3: back to the glyph view
        MenuListEntry(kFontEditorMenuSet, 8971) + "wait 300\n" + test::MoveTap((five.left + five.right) / 2, (five.top + five.bottom) / 2) +
        "wait 300\n" + probe +                                                        // 4: the set as a font
        MenuListEntry(kFontEditorMenuSet, 8984) + "wait 300\n" + probe +              // 5: a new font
        MenuListEntry(kFontEditorMenuSet, 8973) + "wait 500\nkey Enter\nwait 500\n" + probe +  // 6: chosen
        MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class FontEditorRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gEditorSnaps.clear();
        ShellServices.startWindow = ArrangeFontEditor;
    }
};

TEST_F(FontEditorRun, EnterSurveyImportCreateChooseAndLeave) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gEditorSnaps.size(), 7u) << "the probe runs inside the editor";

    // Entered with the selection: it is the glyph, shown in the glyph view
    // with the information line of 'A' of the chosen font.
    const EditorSnap& in = gEditorSnaps[0];
    ASSERT_EQ(in.glyph.size(), gSelectionBytes.size());
    for (std::size_t k = 0; k < in.glyph.size(); k += sizeof(TVectorRecord)) {
        TVectorRecord a, b;
        std::memcpy(&a, in.glyph.data() + k, sizeof a);
        std::memcpy(&b, gSelectionBytes.data() + k, sizeof b);
        EXPECT_EQ(+a.kind, +b.kind) << k;
        EXPECT_NEAR(+a.x, +b.x, 0.001) << k;
        EXPECT_NEAR(+a.y, +b.y, 0.001) << k;
    }
    EXPECT_EQ(in.viewKind, kFontEditorViewKind);
    EXPECT_NEAR(+in.view.min.x, kGlyphBoxMinX, 1e-4);
    EXPECT_NEAR(+in.view.max.y, kGlyphBoxMaxY, 1e-4);
    EXPECT_GT(in.infoPixels, 100) << "the information line is written";
    EXPECT_EQ(in.target, "G1500010.QZE");
    // 8972 changed nothing.
    EXPECT_EQ(gEditorSnaps[1].glyph, in.glyph);
    EXPECT_EQ(gEditorSnaps[1].target, in.target);
    // The overview's window is 24 g x 16 g.
    const TExtent2D& ov = gEditorSnaps[2].view;
    EXPECT_NEAR(+ov.min.x, 0, 1e-4);
    EXPECT_NEAR(+ov.min.y, 0, 1e-4);
    EXPECT_NEAR(+ov.max.x / 24, +ov.max.y / 16, 1e-3);
    EXPECT_GE(+ov.max.x, 48.0f);
    EXPECT_NEAR(+gEditorSnaps[3].view.min.y, kGlyphBoxMinY, 1e-4);

    // The character set became GLYPHS01.QZE, whose 'A' is the triangle.
    EXPECT_EQ(gEditorSnaps[4].target, "GLYPHS01.QZE");
    EXPECT_EQ(gEditorSnaps[4].state, 1);
    ASSERT_TRUE(Exists(RunPath("GLYPHS01.QZE")));
    // The created font: header only, the target.
    EXPECT_EQ(gEditorSnaps[5].target, gEditorDir + "NEWFONT.QZE");
    EXPECT_EQ(ReadAll(RunPath("NEWFONT.QZE")).size(), std::size_t(kQzeHeaderSize));
    // A font was chosen in the chooser.
    EXPECT_FALSE(gEditorSnaps[6].target.empty());
    EXPECT_EQ(gEditorSnaps[6].state, 1);

    // Left without export: the selection is back unchanged, the glyph work
    // files are gone.
    EXPECT_EQ(gSelectionAfter, gSelectionBytes);
    EXPECT_EQ(gSelectionPresentAfter, 1);
    EXPECT_FALSE(Exists(RunPath(kGlyphWorkFile)));
    EXPECT_TRUE(Exists(RunPath("font-editor-glyph.png")));
    EXPECT_TRUE(Exists(RunPath("font-editor-overview.png")));

    // The imported glyph decoded by the font's own decoder.
    FreeFontCache();
    LoadFont("GLYPHS01");
    VectorBuffers(1, true);
    i32 ch = 0;
    OpenChannel("A.TMP", 2, ch, 2);
    TGlyphPlacement p{};
    p.channel = u16(ch);
    p.code = 'A';
    p.scale = 1;
    p.widthFactor = 1;
    DecodeGlyph(p);
    CloseChannel(ch);
    VectorBuffers(1, false);
    const std::string a = ReadAll(RunPath("A.TMP"));
    ASSERT_EQ(a.size(), 4 * sizeof(TVectorRecord));
    std::vector<TVectorRecord> r(4);
    std::memcpy(static_cast<void*>(r.data()), a.data(), a.size());
    const double expect[4][3] = {{11, 0, 0}, {10, 6, 0}, {10, 3, 9}, {10, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(+r[std::size_t(k)].kind, int(expect[k][0])) << k;
        EXPECT_NEAR(+r[std::size_t(k)].x, expect[k][1], 0.005) << k;
        EXPECT_NEAR(+r[std::size_t(k)].y, expect[k][2], 0.005) << k;
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Entered with an arc in the selection; the parked-graphic menu's third
// entry turns the glyph into lines as the parked selection, which comes
// back as the drawing's selection when the editor is left.
void ArrangeGlyphExport() {
    EditorWriteFile(kSelectionFile, EditorRecordBytes({MakeRecord(11, 2, 0), MakeRecord(13, 3, 3.14159265f, -3.14159265f),
                                                       MakeRecord(10, 8, 5)}));
    SelectionPresent = 1;
    RegisterCommandHandler(3011, 3011, [] {
        gSelectionAfter = EditorReadFile(kSelectionFile);
        gSelectionPresentAfter = SelectionPresent;
    });
    const auto lines = ReadMenuRecord(kFontEditorMenuSet);
    i32 row = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 8996) row = i32(k);
    TMenuList list;
    FillParkedGraphicMenu(list, (MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * (row + 1) + 8);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& third = lay.entries[2];
    const std::string script = "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
                               MenuListEntry(kFontEditorMenuSet, 8996) + "wait 300\n" +
                               test::MoveTap((third.left + third.right) / 2, (third.top + third.bottom) / 2) + "wait 300\n" +
                               MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

TEST_F(FontEditorRun, ParkedGraphicExportTurnsTheGlyphIntoTheSelection) {
    gSelectionAfter.clear();
    ShellServices.startWindow = ArrangeGlyphExport;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gSelectionPresentAfter, 1);
    const std::size_t n = gSelectionAfter.size() / sizeof(TVectorRecord);
    ASSERT_GT(n, 4u) << "the arc became lines";
    std::vector<TVectorRecord> r(n);
    std::memcpy(static_cast<void*>(r.data()), gSelectionAfter.data(), n * sizeof(TVectorRecord));
    for (const TVectorRecord& x : r) EXPECT_TRUE(x.kind == 10 || x.kind == 11) << int(x.kind);
    bool top = false;
    for (const TVectorRecord& x : r) top |= std::fabs(x.x - 5) < 0.2 && std::fabs(x.y - 3) < 0.05;
    EXPECT_TRUE(top) << "the arc ran over (5, 3)";
    EXPECT_NEAR(+r.back().x, 8, 0.01);
    EXPECT_NEAR(+r.back().y, 5, 0.01);
}

}  // namespace
}  // namespace quor
