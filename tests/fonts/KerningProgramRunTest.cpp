// Kerning and reworking fonts in scripted runs of the whole program. In the
// text workspace "AVA" is typed and Ctrl+B opens the spacing editor on the
// "V": start offset 0.5 moves the glyph 0.5 left and shortens its advance by
// 0.5 (PNGs of the preview before and after). In the font editor the default
// font is kerned (8986, gap 0.2), every glyph's contour direction corrected
// (8979, entry 3; the "O" was reversed beforehand) and the font normalised
// (8995): every closed contour then runs as shapely expects, every glyph
// starts at x = 0 with its width as advance, and the kerning matrix stays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontRework.h"
#include "fonts/FontReworkCommands.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphMetrics.h"
#include "fonts/KerningCommands.h"
#include "fonts/QzeFont.h"
#include "foundation/files/FileChannels.h"
#include "foundation/view/View.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"
#include "support/OraclePython.h"

namespace quor {
namespace {

// A file that cannot be opened gives an empty string, not an error, so callers check for emptiness
// or compare sizes.
std::string KrLoad(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes after the last whole record are dropped by the division. The bytes are copied instead of
// cast because a string gives no alignment for records.
std::vector<TVectorRecord> KrRecords(const std::string& bytes) {
    std::vector<TVectorRecord> out(bytes.size() / sizeof(TVectorRecord));
    if (!out.empty()) std::memcpy(static_cast<void*>(out.data()), bytes.data(), out.size() * sizeof(TVectorRecord));
    return out;
}

i32 KrX(const TButtonRec& r) { return (r.left + r.right) / 2; }
i32 KrY(const TButtonRec& r) { return (r.top + r.bottom) / 2; }

// ArrangeSpacing fills both during the run, and the test body compares against them once Run has
// returned.
std::string gKrOriginalV;
f32 gKrAdvanceV = 0;

// Takes the "V" and its advance before the script can change them. The cache is freed again
// afterwards so that the program does not start on the font loaded here.
void ArrangeSpacing() {
    FreeFontCache();
    LoadFont("G1500010");
    ExportGlyph("VORIG.TMP", 'V');
    gKrOriginalV = KrLoad("VORIG.TMP");
    gKrAdvanceV = GlyphAdvance('V');
    FreeFontCache();
    TMenuList list;
    FillSpacingMenu(list, 0, 0);
    // The click points come from the program's own layout call, so they follow the menu when its
    // entries change size. Entry 0 takes the start offset, entry 2 applies it.
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec start = lay.entries[0], apply = lay.entries[2];
    const i32 vx = ViewLeft + 500, vy = ViewBottom - 60;
    // Home and one Right put the cursor behind the first "A", so Ctrl+B acts on the "V". The
    // offset is typed after the click on its entry, and the second PNG is taken before the apply
    // entry is clicked.
    const std::string script =
        "wait 2500\nkey Alt+K\nwait 200\nkey A\nwait 500\ntext AVA\nwait 200\nkey Home\nwait 50\nkey Right\nwait 50\n"
        "key Ctrl+B\nwait 500\npng spacing-preview.png\n" +
        test::MoveClick(KrX(start), KrY(start), 300) + "text 0.5\nwait 100\n" + test::MoveClick(vx, vy, 300) +
        "png spacing-moved.png\n" + test::MoveClick(KrX(apply), KrY(apply), 500) +
        "key Esc\nwait 100\nkey B\nwait 500\n" + test::kProbeWait100 + "quit\n";
    // A failed ASSERT returns from this function alone, which must be void for that; the test body
    // still goes on to its own checks.
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class KerningRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
    }
};

TEST_F(KerningRun, CtrlBInTheTextWorkspaceMovesTheCharacterAndItsAdvance) {
    // Must be set before Run, because the hook hands its script to the backend of the running
    // program.
    ShellServices.startWindow = ArrangeSpacing;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(RunPath("spacing-preview.png")));
    EXPECT_TRUE(Exists(RunPath("spacing-moved.png")));
    ASSERT_FALSE(gKrOriginalV.empty());
    // Dropping the cache forces the font to be read from disk, so the checks see what the program
    // saved and not what it held in memory.
    FreeFontCache();
    InitFontCache();
    LoadFont("G1500010");
    VectorBuffers(1, true);
    ExportGlyph("V.TMP", 'V');
    VectorBuffers(1, false);
    const auto before = KrRecords(gKrOriginalV), after = KrRecords(KrLoad(RunPath("V.TMP")));
    // The loop below indexes both lists by the length of one, so unequal sizes have to stop the
    // test here.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t k = 0; k < after.size(); ++k) {
        // A point at x = 3.0 must come back at 2.5, with its y untouched.
        EXPECT_FLOAT_EQ(after[k].x, f32(before[k].x - 0.5f)) << k;
        EXPECT_FLOAT_EQ(after[k].y, before[k].y) << k;
    }
    EXPECT_NEAR(GlyphAdvance('V'), gKrAdvanceV - 0.5f, 0.006f);
}

void ArrangeRework() {
    FreeFontCache();
    LoadFont("G1500010");
    // The "O" turned round, so that the direction command has work.
    ExportGlyph(kGlyphWorkFile, 'O');
    // The turned "O" goes through the work file: exported, reversed in place, then put back into
    // the font by ReplaceGlyph.
    ReverseGlyph(kGlyphWorkFile);
    ASSERT_TRUE(ReplaceGlyph(kGlyphWorkFile, 'O'));
    TargetFont.name = "G1500010.QZE";
    TargetFont.state = 1;
    TargetFont.current = 65;
    using test::MenuListEntry;
    // The direction menu opens at the tap that chose 8979.
    const std::string direction = MenuListEntry(kFontEditorMenuSet, 8979);
    i32 tx = 0, ty = 0;
    // The tap position is read from the start of the script text. If that text did not begin with
    // "down left", tx and ty would stay 0 and the entry below would be looked for in the wrong
    // place.
    std::sscanf(direction.c_str(), "down left %d %d", &tx, &ty);
    TMenuList list;
    FillDirectionMenu(list, tx, ty);
    const TButtonRec all = LayoutMenuList(list, 21, 2, 0).entries[2];
    // Kerning comes first, so that the direction correction and the normalising have a matrix to
    // preserve.
    const std::string script =
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" + MenuListEntry(kFontEditorMenuSet, 8986) +
        // Every pair polls for Esc, and every poll moves the virtual clock.
        "wait 300\n" + test::TypedField("0.2") + "wait 30000\n" + direction + "wait 300\n" +
        test::MoveClick(KrX(all), KrY(all), 5000) + MenuListEntry(kFontEditorMenuSet, 8995) +
        "wait 300\nkey Enter\nwait 100\nkey Enter\nwait 100\nkey Enter\nwait 1000\npng font-reworked.png\n" +
        MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

TEST_F(KerningRun, FontEditorKernsCorrectsAndNormalisesTheFont) {
    ShellServices.startWindow = ArrangeRework;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_TRUE(Exists(RunPath("font-reworked.png")));
    FreeFontCache();
    InitFontCache();
    LoadFont("G1500010");
    // The typed gap of 0.2 is held in hundredths: 0.2 * 100 = 20.
    EXPECT_EQ(FontHeader.kernFactor, 20);
    // The matrix survived the direction correction and the rebuild.
    EXPECT_EQ(KrLoad(RunPath("G1500010.QZE")).size(),
              std::size_t(kQzeHeaderSize + GlyphDataSize(FontHeader) + kKernMatrixSize));
    ASSERT_FALSE(KerningTable.empty());
    ASSERT_TRUE(KerningTable[0].valid);
    // The slanted sides of "A" and "V" let them stand closer than two upright stems. Comparing the
    // two values avoids fixing either number.
    EXPECT_LT(KerningValue('A', 'V'), KerningValue('H', 'H'));

    VectorBuffers(1, true);
    std::ostringstream contours;
    int closed = 0;
    for (int code = 33; code <= 255; ++code) {
        if (!GlyphPresent(code)) continue;
        ExportGlyph("G.TMP", code);
        const auto recs = KrRecords(KrLoad(RunPath("G.TMP")));
        const TGlyphXRange range = MeasureGlyphX("G.TMP");
        EXPECT_NEAR(range.minimum, 0, 1e-3) << code;
        EXPECT_NEAR(GlyphAdvance(code), range.width, 0.006) << code;
        contours << "glyph\n";
        std::vector<std::pair<double, double>> pts;
        // Ends a contour. It is written as one line of x y pairs if it has at least four points
        // and its ends meet within 0.05 in x and y; a triangle with its start repeated just
        // qualifies. Open strokes are dropped, and the points are cleared either way.
        auto flush = [&] {
            if (pts.size() > 3 && std::fabs(pts.front().first - pts.back().first) <= 0.05 &&
                std::fabs(pts.front().second - pts.back().second) <= 0.05) {
                for (const auto& [x, y] : pts) contours << x << ' ' << y << ' ';
                contours << '\n';
                ++closed;
            }
            pts.clear();
        };
        for (const TVectorRecord& r : recs) {
            // A move (11) starts a new contour, so the previous one is flushed before the point is
            // added. The first flush finds no points and does nothing.
            if (r.kind == 11) flush();
            if (r.kind == 10 || r.kind == 11) pts.emplace_back(double(r.x), double(r.y));
        }
        // No move follows the last contour of a glyph, so it needs its own flush.
        flush();
    }
    VectorBuffers(1, false);
    // Without closed contours the verdict checks below would pass on nothing.
    ASSERT_GT(closed, 5);
    // The temporary stream closes the file at the end of this statement, before the script opens
    // it.
    std::ofstream(RunPath("contours.txt")) << contours.str();
    const std::string cmd = quor::test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/fonts/oracles/contour_direction.py' '" + RunPath("contours.txt") + "' > '" +
                            RunPath("verdicts.txt") + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::istringstream verdicts(KrLoad(RunPath("verdicts.txt")));
    int lines = 0;
    for (std::string l; std::getline(verdicts, l); ++lines) EXPECT_EQ(l, "ok");
    // The loop checks the lines that are there; this catches verdicts that are absent.
    EXPECT_EQ(lines, closed);
}

}  // namespace
}  // namespace quor
