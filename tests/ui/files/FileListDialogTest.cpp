// The file list dialog (the library): paging, choosing by a click on a
// thumbnail or its name line, the right button's pop-up, the pattern's
// first eight extensions, thumbnails of .JPEG and .TIFF files, and names
// of any length coming back whole.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/base/DisplayText.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "platform/ImageFiles.h"
#include "platform/TextRender.h"
#include "ui/FileListDialog.h"
#include "ui/FilePreviews.h"
#include "ui/UiFixture.h"

namespace quor {
namespace {

class FileListDialogs : public test::UiTest {
protected:
    void Folder(const std::string& name, const std::vector<std::string>& files) {
        MakeDir(name);
        for (const std::string& f : files) WriteAll(RunPath(name + "/" + f), "x");
    }
    static std::vector<std::string> Numbered(int n, const char* ext) {
        std::vector<std::string> out;
        for (int i = 1; i <= n; ++i) out.push_back((i < 10 ? "f0" : "f") + std::to_string(i) + ext);
        return out;
    }
    static std::string Tap(const TButtonRec& r) { return ClickOn(r) + "wait 50\n"; }
    TButtonRec Cell(int k) { return FileListCells(1, TopStripHeight + 1)[std::size_t(k)]; }
    // A click on a cell's name line, below its box.
    std::string NameLine(int k) {
        const TButtonRec c = Cell(k);
        const std::string at = std::to_string(c.left + 20) + " " + std::to_string(c.bottom + 8) + "\n";
        return "down left " + at + "polls 3\nup left " + at + "wait 50\n";
    }
    std::string Ok() {
        const i32 top = TopStripHeight + 1 + 464;
        return Click("left", 772 - 224 + 40, top + 14) + "wait 50\n";
    }
    bool Run(const std::string& folder, const std::string& patterns, const std::string& script, std::string& name) {
        Script("wait 300\n" + script);
        return FileListDialog(WorkDir + folder + "\\", patterns, name, 1023);
    }
};

TEST_F(FileListDialogs, ThirteenFilesPageForwardToTheSixth) {
    Folder("lib", Numbered(13, ".tm1"));
    std::string name;
    EXPECT_TRUE(Run("lib", "*.tm1", "wheel -120\nwait 50\n" + NameLine(0) + Ok(), name));
    EXPECT_EQ(name, WorkDir + "lib\\f06.tm1");
    // A row forward from the start with the arrow button.
    TButtonRec arrows[4];
    DrawScrollArrows(772 - 8, TopStripHeight + 1 + 32, TopStripHeight + 1 + 448, 17, arrows[0], arrows[1], arrows[2],
                     arrows[3]);
    EXPECT_TRUE(Run("lib", "*.tm1", Tap(arrows[3]) + Tap(Cell(0)) + Ok(), name));
    EXPECT_EQ(name, WorkDir + "lib\\f05.tm1");
}

TEST_F(FileListDialogs, FiveFilesDoNotPage) {
    Folder("five", Numbered(5, ".tm1"));
    std::string name;
    EXPECT_TRUE(Run("five", "*.tm1", "wheel -120\nwait 50\n" + Tap(Cell(4)) + Ok(), name));
    EXPECT_EQ(name, WorkDir + "five\\f05.tm1");
    // A cell without an entry chooses nothing; OK without a choice stays.
    EXPECT_TRUE(Run("five", "*.tm1", Tap(Cell(7)) + Ok() + Tap(Cell(1)) + Ok(), name));
    EXPECT_EQ(name, WorkDir + "five\\f02.tm1");
}

std::vector<std::u32string> gDrawn;
void NoteDrawn(i32, i32, std::u32string_view s) { gDrawn.emplace_back(s); }
bool WasDrawn(const std::string& ascii) {
    const std::u32string want(ascii.begin(), ascii.end());
    for (const std::u32string& s : gDrawn)
        if (s.find(want) != std::u32string::npos) return true;
    return false;
}

// The pop-up and the caption in the default set's words, the folder with
// slashes.
TEST_F(FileListDialogs, RightButtonWithoutSelectionChoosesNothing) {
    Folder("r", Numbered(3, ".sld"));
    std::string name = "old";
    gDrawn.clear();
    text::SetTextWatcher(NoteDrawn);
    EXPECT_FALSE(Run("r", "*.sld", Click("right", 400, 300) + "polls 5\nkey Esc\n", name));
    text::SetTextWatcher(nullptr);
    EXPECT_EQ(name, "");
    EXPECT_TRUE(WasDrawn("Cancel"));
    EXPECT_FALSE(WasDrawn("Bibliothek"));
    EXPECT_TRUE(WasDrawn("[" + DisplayPath(WorkDir + "r\\") + "]"));
    const i32 cancelX = 772 - 124 + 40, cancelY = TopStripHeight + 1 + 478;
    EXPECT_FALSE(Run("r", "*.sld", Tap(Cell(0)) + Click("left", cancelX, cancelY), name));
    EXPECT_EQ(name, "");
}

TEST_F(FileListDialogs, OnlyTheFirstEightExtensionsCount) {
    const std::string patterns = "*.a1;*.a2;*.a3;*.a4;*.a5;*.a6;*.a7;*.a8;*.a9;*.a10;*.a11;*.a12";
    const TExtensionSlots slots = ParsePatternExtensions(patterns);
    EXPECT_EQ(slots, (TExtensionSlots{".A1", ".A2", ".A3", ".A4", ".A5", ".A6", ".A7", ".A8"}));
    EXPECT_EQ(ParsePatternExtensions("*.sld;*.tm1;*.q2r")[2], ".Q2R");
    EXPECT_EQ(ParsePatternExtensions("*.jpg;*.jpeg")[1], ".JPEG");
    Folder("ext", {"x.a1", "y.A8", "z.a9", "w.a12", "noext", "v.a1x"});
    EXPECT_EQ(ListFolderFiles(WorkDir + "ext\\", slots), (std::vector<std::string>{"x.a1", "y.A8"}));
}

TEST_F(FileListDialogs, JpegAndTiffFilesGetThumbnails) {
    FilePreviewServices.tiffToRelief = [](const std::string&, const std::string& target) {
        std::string g(128, '\0');
        g[2] = 40, g[4] = 40, g[8] = 9;
        g += std::string(2 * 40 * 40, '\x03');
        std::ofstream(target, std::ios::binary) << g;
        return true;
    };
    Folder("pics", {});
    Image img(40, 30);
    for (u32& p : img.px) p = 0x404040;
    ASSERT_TRUE(SaveJpeg(RunPath("pics/a.JPEG"), img, 90));
    WriteAll(RunPath("pics/b.TIFF"), std::string(100, 'x'));
    Script("polls 5\n");
    TButtonRec cells[2] = {Cell(0), Cell(1)};
    std::string name;
    const Image shot = WhileOpen([&] {
        Script("key F9\npolls 3\nkey Esc\npolls 5\nkey Esc\n");
        FileListDialog(WorkDir + "pics\\", "*.jpeg;*.tiff", name, 1023);
    });
    for (const TButtonRec& c : cells) {
        int marked = 0;
        for (i32 y = c.top + 2; y < c.bottom - 1; ++y)
            for (i32 x = c.left + 2; x < c.right - 1; ++x) marked += shot.At(x, y) != shot.At(c.left + 170, c.top + 110);
        EXPECT_GT(marked, 100);
    }
}

TEST_F(FileListDialogs, LongNamesComeBackWhole) {
    const std::string longName = std::string(116, 'n') + ".sld";
    Folder("long", {longName});
    std::string name;
    EXPECT_TRUE(Run("long", "*.sld", Tap(Cell(0)) + Ok(), name));
    EXPECT_EQ(name, WorkDir + "long\\" + longName);
    // A caller's limit below the name refuses it.
    EXPECT_FALSE([&] {
        Script("wait 300\n" + Tap(Cell(0)) + Ok() + "answer ok\n");
        return FileListDialog(WorkDir + "long\\", "*.sld", name, 100);
    }());
    EXPECT_EQ(name, "");
}

TEST_F(FileListDialogs, NamesSortStablyWithUmlautsFolded) {
    std::vector<std::string> names = {"b.sld", "\xC4x.sld", "ax.sld", "Ax.sld", "\xE9t\xE9.sld", "et.sld"};
    SortFileNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"\xC4x.sld", "ax.sld", "Ax.sld", "b.sld", "et.sld", "\xE9t\xE9.sld"}));
}

TEST_F(FileListDialogs, ProjectFolderListPutsTheScreenBack) {
    ViewTop = 51;
    RightColumnLeft = 624;
    Folder("PROJECT", {"one.pro", "two.sld"});
    const Image before = StripedScreen();
    ShowProjectFolderList();
    EXPECT_FALSE(SameScreen(before));
    CloseProjectFolderList();
    EXPECT_TRUE(SameScreen(before));
}

}  // namespace
}  // namespace quor
