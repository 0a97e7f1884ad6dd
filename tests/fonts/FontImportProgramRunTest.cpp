// The outline-font imports in a scripted run of the whole program: in the
// font editor, Import font, TrueType / OpenType: "DejaVu Sans" searched in
// the font list, its bold style picked (PNG of the list with samples), the
// four steps with the overview (PNG) and the completion box; a text line in
// the new font lays out. Then Import font, Type 1: Nimbus Sans with the
// shipped ZUORD.ASC becomes a main and a second font.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fonts/FontEditorWorkspace.h"
#include "fonts/FontImportCommands.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextLineLayout.h"
#include "foundation/files/FileChannels.h"
#include "foundation/screen/ScreenAreas.h"
#include "platform/PascalFile.h"
#include "shell/MenuFile.h"
#include "shell/PictureStore.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

struct FipSnap {
    std::string target;
    u8 state = 0;
};
std::vector<FipSnap> gFipSnaps;
std::string gFipType1;

void FipProbe() { gFipSnaps.push_back({TargetFont.name.Str(), TargetFont.state}); }

void FipChooseFile(const std::string&, const std::string&, u8, u8, std::string& name) { name = gFipType1; }

i32 FipX(const TButtonRec& r) { return (r.left + r.right) / 2; }
i32 FipY(const TButtonRec& r) { return (r.top + r.bottom) / 2; }

void ArrangeFontImport() {
    const std::string dir = sys::FromOsPath(std::filesystem::current_path().string()) + "\\";
    std::filesystem::copy_file("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", "NimbusSans-Regular.t1");
    std::filesystem::copy_file("/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.afm", "NimbusSans-Regular.afm");
    gFipType1 = dir + "NimbusSans-Regular.t1";
    SelectFileHook = FipChooseFile;
    RegisterFontEditorCommand(8987, 8987, FipProbe);

    const auto lines = ReadMenuRecord(kFontEditorMenuSet);
    i32 row = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].Number() == 8971) row = i32(k);
    TMenuList list;
    FillImportFontMenu(list, (MenuListRect.left + MenuListRect.right) / 2, MenuListRect.top + 17 * (row + 1) + 8);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec type1 = lay.entries[0], trueType = lay.entries[1];
    TfWinFonts form;  // where its controls lie
    const std::string probe = test::MenuListEntry(kFontEditorMenuSet, 8987);
    const std::string script =
        "wait 1500\n" + test::BarMenuEntry('K', 37, 9911) + "wait 500\n" +
        test::MenuListEntry(kFontEditorMenuSet, 8971) + "wait 300\n" + test::MoveTap(FipX(trueType), FipY(trueType)) +
        "wait 500\ntext DejaVu Sans\nkey Enter\nwait 200\n" + test::MoveClick(FipX(form.Label003.rect), FipY(form.Label003.rect), 300) +
        "png font-import-list.png\n" + test::MoveClick(FipX(form.ButtonOK.rect), FipY(form.ButtonOK.rect), 300) +
        "wait 300\npng font-import-overview.png\nanswer ok\nwait 300\n" + probe +
        test::MenuListEntry(kFontEditorMenuSet, 8971) + "wait 300\n" + test::MoveTap(FipX(type1), FipY(type1)) + "wait 500\n" +
        probe + test::MenuListEntry(kFontEditorMenuSet, 9900) + "wait 500\n" + test::kProbeWait100 + "quit\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
}

class FontImportRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gFipSnaps.clear();
        ShellServices.startWindow = ArrangeFontImport;
    }
};

TEST_F(FontImportRun, TrueTypeFromTheListAndType1FromAFile) {
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gFipSnaps.size(), 2u);
    EXPECT_EQ(gFipSnaps[0].target, "DejaVuSansB.QZE");
    EXPECT_EQ(gFipSnaps[0].state, 1);
    EXPECT_EQ(gFipSnaps[1].target, "NimbusSa.QZE");
    EXPECT_EQ(gFipSnaps[1].state, 1);
    for (const char* f : {"DejaVuSansB.QZE", "NimbusSa.QZE", "NimbusSS.QZE", "font-import-list.png", "font-import-overview.png"})
        EXPECT_TRUE(Exists(RunPath(f))) << f;
    // The imported font is bold, kerned and named after its family.
    FreeFontCache();
    LoadFont("DejaVuSansB.QZE");
    EXPECT_EQ(FontHeader.fontName.Str(), "DejaVu Sans");
    EXPECT_TRUE(GlyphPresent('A'));
    EXPECT_TRUE(GlyphPresent(132));
    // A text line "AOg" 10 high in the new font: three glyphs side by side.
    TTextBlockHeader header = test::TestHeader();
    TTextLine line = test::TestLine("AOg");
    line.font = "DejaVuSansB";
    TTextFrame frame{};
    i32 ch = 0;
    OpenChannel("LINE.TMP", 2, ch, 2);
    EXPECT_TRUE(TextLineToVectors(header, line, frame, ch));
    CloseChannel(ch);
    const auto recs = test::RecordsOf(ReadAll(RunPath("LINE.TMP")));
    ASSERT_GT(recs.size(), 30u);
    f32 minX = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const TVectorRecord& r : recs) {
        const f32 x = r.x, y = r.y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    EXPECT_GT(maxX - minX, 20.0f);
    EXPECT_LT(maxX - minX, 30.0f);
    EXPECT_NEAR(maxY, 10.0f, 0.3f);
}

}  // namespace
}  // namespace quor
