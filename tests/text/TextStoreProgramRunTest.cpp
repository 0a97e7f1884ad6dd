// "Import sign" (Draw more, 1382) in scripted runs of the whole program: a
// sign of three lines takes a tab-separated export of three columns (the
// chosen file shown in the editor, numbered, row 1 poured in at once), and
// "next row" takes row 2; a sign of six lines takes two rows a time, and
// after the last row the proposal stays on it; in a 12,000-row export the
// row typed into the dialog, 10,500, is the one taken. The state is read
// from the parameter file the run leaves; the menu and the dialog as PNGs.
// Replacing the texts from a file and appending one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "fonts/TextLayoutSupport.h"
#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "text/SpreadsheetRows.h"
#include "text/TextBlocks.h"
#include "text/TextStoreMenu.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

int gStoreLines = 3;
std::string (*gStoreScript)() = nullptr;

const i16 kStoreMouseX = 700, kStoreMouseY = 400;

// The menu opened from Draw more with the mouse at rest, and entry k tapped.
std::string StoreMenuEntry(int k) {
    TMenuList m = TextStoreMenuList(ScreenWidth, i16(kStoreMouseY - 32));
    const TButtonRec r = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
    return "move " + test::ScriptAt(kStoreMouseX, kStoreMouseY) + "\nwait 50\nkey Alt+R\nwait 100\nkey M\nwait 400\n" +
           test::MoveTap(r.right - 8, (r.top + r.bottom) / 2) + "wait 300\n";
}

std::string StoreFileName(const std::string& name) {
    std::string s = test::TapCentre(FileDialogLayout().nameField) + "key End\n";
    for (int i = 0; i < 60; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 500\n";
}

std::string StoreDialogOk() { return test::TapCentre(ChooseRowDialogLayout().ok) + "wait 300\n"; }

std::string StoreTypedRow(int row) {
    return test::TapCentre(ChooseRowDialogLayout().valueBox) + "key End\nkey Back\nkey Back\nkey Back\nkey Back\n"
           "key Back\ntext " + std::to_string(row) + "\nwait 20\nkey Enter\nwait 300\n" + StoreDialogOk();
}

class TextStoreRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;  // no save question on quitting
        WriteAll(RunPath("QUOR.PAR"), par);
        ShellServices.startWindow = [] {
            test::PutFile("T.QZE", test::TestFontBytes());
            std::vector<TTextLine> lines;
            for (int k = 0; k < gStoreLines; ++k) lines.push_back(test::TestLine("old", 76, 20, 80.0f - 12 * k));
            test::PutFile(kTextStoreName, test::StoreBytes(test::TestHeader(), lines));
            LoadTextBlockHeader();
            ShortString<255> folder;
            folder = WorkDir;
            WriteParamRecord(50, &folder, 256);
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gStoreScript()));
        };
    }
    std::vector<std::string> Texts() {
        const std::string b = ReadAll(RunPath(kTextStoreName));
        TTextBlockHeader h{};
        std::vector<std::string> out;
        if (b.size() < std::size_t(kTextHeaderSize)) return out;
        std::memcpy(&h, b.data(), kTextHeaderSize);
        for (int i = 0; i < h.lineCount; ++i) {
            TTextLine l{};
            const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(i) * kTextSlotSize;
            if (b.size() < at + sizeof l) break;
            std::memcpy(&l, b.data() + at, sizeof l);
            out.emplace_back(l.text.View());
        }
        return out;
    }
    // Row count and last row of record 4 in the parameter file.
    std::pair<i32, i32> State() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        std::pair<i32, i32> s{-1, -1};
        const std::size_t at = std::size_t(ParamRecordOffset(4) + kSpreadsheetStateAt);
        if (par.size() < at + 8) return s;
        std::memcpy(&s.first, par.data() + at, 4);
        std::memcpy(&s.second, par.data() + at + 4, 4);
        return s;
    }
};

TEST_F(TextStoreRun, ImportThenNextRowFillsTheThreeLines) {
    gStoreLines = 3;
    WriteAll(RunPath("PEOPLE.TXT"), "Anna\tMeier\tRoom 1\r\nBen\tOtt\tRoom 2\r\nCarl\tWeiss\tRoom 3\r\n");
    gStoreScript = [] {
        return StoreMenuEntry(6) + StoreFileName("PEOPLE.TXT") + "png store-editor.png\nkey Esc\nwait 400\n" +
               "png store-row-dialog.png\n" + StoreDialogOk() + "png store-row-1.png\n" + StoreMenuEntry(7) +
               StoreDialogOk() + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1382"), std::string::npos) << log;
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Ben", "Ott", "Room 2"})) << log;
    EXPECT_EQ(State(), (std::pair<i32, i32>{3, 2}));
    EXPECT_EQ(ReadAll(RunPath(kSpreadsheetFile)),
              "0001: Anna\tMeier\tRoom 1\r\n0002: Ben\tOtt\tRoom 2\r\n0003: Carl\tWeiss\tRoom 3\r\n");
    EXPECT_TRUE(Exists(RunPath("store-row-dialog.png")));
}

TEST_F(TextStoreRun, SeveralRowsTakeTwoRowsAndStopAtTheLast) {
    gStoreLines = 6;
    WriteAll(RunPath(kSpreadsheetFile), "0001: a1\tb1\tc1\r\n0002: a2\tb2\tc2\r\n0003: a3\tb3\tc3\r\n"
                                        "0004: a4\tb4\tc4\r\n");
    std::string par = ReadAll(RunPath("QUOR.PAR"));
    const i32 state[2] = {4, 0};
    std::memcpy(&par[std::size_t(ParamRecordOffset(4) + kSpreadsheetStateAt)], state, 8);
    WriteAll(RunPath("QUOR.PAR"), par);
    gStoreScript = [] {
        return StoreMenuEntry(8) + "png store-several.png\n" + StoreDialogOk() + StoreMenuEntry(8) + StoreDialogOk() +
               "png store-rows-3-4.png\n" + StoreMenuEntry(7) + StoreDialogOk() + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // Rows 3 and 4, then row 4 again: one row fills the first three lines.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"a4", "b4", "c4", " ", " ", " "})) << "one row blanks the lines past its cells";
    EXPECT_EQ(State(), (std::pair<i32, i32>{4, 4}));
}

TEST_F(TextStoreRun, ReplaceFromAFileThenAppendOne) {
    gStoreLines = 3;
    WriteAll(RunPath("NAMES.TXT"), "Xaver\r\nYvonne\r\n");
    WriteAll(RunPath("MORE.TXT"), "Zora\r\n");
    gStoreScript = [] {
        return StoreMenuEntry(3) + StoreFileName("NAMES.TXT") + StoreMenuEntry(4) + StoreFileName("MORE.TXT") +
               "png store-appended.png\nquit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // The third line, past the file's lines, is blanked; the appended line follows.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Xaver", "Yvonne", " ", "Zora"}));
}

TEST_F(TextStoreRun, TypedRowPast9999IsTheOneTaken) {
    gStoreLines = 2;
    std::string bytes = "no tabs here\r\n";
    WriteAll(RunPath("PLAIN.TXT"), bytes);
    bytes.clear();
    for (int r = 1; r <= 12000; ++r) bytes += "Plate " + std::to_string(r) + "\t" + std::to_string(r * 7) + "\n";
    WriteAll(RunPath("BIG.TXT"), bytes);
    gStoreScript = [] {
        // A file without tabs is refused first.
        return StoreMenuEntry(6) + StoreFileName("PLAIN.TXT") + "answer ok\nwait 300\n" + StoreMenuEntry(6) +
               StoreFileName("BIG.TXT") + "key Esc\nwait 600\n" + StoreTypedRow(10500) + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Plate 10500", "73500"}));
    EXPECT_EQ(State(), (std::pair<i32, i32>{12000, 10500}));
}

}  // namespace
}  // namespace quor
