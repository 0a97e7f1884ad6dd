// Automatic sign sets in a scripted run of the whole program: the single
// sign's dialog with a fixed line height, accepted, leaves the sign's lines
// in the store; the table sign's dialog with a changed row count; both
// saved as sign-set files through the file dialog and read back; a damaged
// file is refused with its message and changes nothing. PNGs of both
// dialogs with their previews are written into the run directory. The
// files go through the sign-set file menu.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/settings/ParamStore.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/ProgramRun.h"
#include "text/SignDialog.h"
#include "text/SignPreviewPanel.h"
#include "text/SignSetFileMenu.h"
#include "text/SignSets.h"
#include "ui/FileDialog.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

struct SignRunState {
    bool acceptedS = false, acceptedK = false;
    std::vector<TTextLine> afterS, afterK, afterReadS;
    TSignLayoutFlags readS = 0, readK = 0, readBad = 0;
    TSignSetParams paramsBeforeBad{}, paramsAfterBad{};
    int linesAfterK = 0;
    bool cancelledS = false;
    std::vector<TTextLine> afterCancel;
    TSignSetParams paramsAfterCancel{};
    f32 heightAfterCancel = 0;
    std::string storeBeforeBad, storeAfterBad;
} gSign;

std::string SignFileBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

std::vector<TTextLine> SignStoreLines() {
    const std::string b = SignFileBytes(kTextStoreName);
    TTextBlockHeader h{};
    if (b.size() < std::size_t(kTextHeaderSize)) return {};
    std::memcpy(&h, b.data(), kTextHeaderSize);
    std::vector<TTextLine> out;
    for (int i = 0; i < h.lineCount; ++i) {
        TTextLine l{};
        const std::size_t at = std::size_t(kTextHeaderSize) + std::size_t(i) * kTextSlotSize;
        if (b.size() < at + sizeof l) break;
        std::memcpy(&l, b.data() + at, sizeof l);
        out.push_back(l);
    }
    return out;
}

std::string SignClick(const TButtonRec& r) {
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) + "\n";
    return "down left " + at + "polls 3\nup left " + at + "wait 80\n";
}

std::string SignFileName(const std::string& name) {
    std::string s = SignClick(FileDialogLayout().nameField) + "key End\n";
    for (int i = 0; i < 40; ++i) s += "key Back\n";
    return s + "text " + name + "\nwait 20\nkey Enter\nwait 300\n";
}

void RunSignSets() {
    // The sign-set folder: the work directory.
    ShortString<255> folder;
    folder = WorkDir;
    WriteParamRecord(kSignSetFolderRecord, &folder, 256);
    std::ofstream(std::string("BAD.SLA"), std::ios::binary) << std::string("\x08TEKVOL_S\x01\x02", 11);
    i32 left = 0, top = 0;
    SignDialogCorner(left, top);
    const i32 okX = left + kSignDialogWidth - 1 - 48 + 11, okY = top + 4 + 11;
    const std::string ok = "wait 50\nmove " + std::to_string(okX) + " " + std::to_string(okY) +
                           "\nwait 50\nclick left " + std::to_string(okX) + " " + std::to_string(okY) + "\nwait 300\n";
    std::string script =
        // S: lines, share, alignment, then line 1's weight and height 12.
        "wait 300\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Tab\nwait 50\n"
        "text 12\nwait 50\nkey Enter\nwait 200\npng sign-single.png\n" + ok +
        // K: rows 4, then through the line height, share, header and footer
        // (the gaps are greyed) to column 1's width: 30, its fixed flag left
        // as it was (a right click closes the list).
        "wait 300\nkey Enter\nwait 50\ntext 4\nwait 50\nkey Enter\nwait 200\n"
        "key Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\nkey Enter\nwait 50\n"
        "text 30\nwait 50\nkey Enter\nwait 300\nclick right 100 100\nwait 300\npng sign-table.png\n" + ok +
        // S again: six lines, then Esc.
        "wait 300\ntext 6\nwait 50\nkey Enter\nwait 200\nkey Esc\nwait 300\n";
    ASSERT_TRUE(test::RunningBackend->AddScript(script));
    gSign.acceptedS = SignDialogS();
    gSign.afterS = SignStoreLines();
    gSign.acceptedK = SignDialogK();
    gSign.afterK = SignStoreLines();
    gSign.cancelledS = !SignDialogS();
    gSign.afterCancel = SignStoreLines();
    gSign.paramsAfterCancel = ReadSignSetParams();
    gSign.heightAfterCancel = (*AutoSignState->lines)[0].height;

    // Through the file menu: an entry of the list, then the file's name.
    auto menu = [](TSignLayoutFlags& flags, int entry, const std::string& name, const std::string& after) {
        TMenuList list = SignSetFileMenuList(flags);
        const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
        const std::string s = "wait 200\n" + SignClick(lay.entries[std::size_t(entry - 1)]) + "wait 200\n" +
                              SignFileName(name) + after;
        EXPECT_TRUE(test::RunningBackend->AddScript(s));
        SignSetFileMenu(flags);
    };
    TSignLayoutFlags flags = kSignLaidOutS | kSignLaidOutK;
    menu(flags, 2, "single.SLA", "");
    menu(flags, 3, "table.SLA", "");
    flags = 0;
    menu(flags, 1, "single.SLA", "png sign-read.png\n");
    gSign.readS = flags;
    gSign.afterReadS = SignStoreLines();
    DrawSignLineFrames();
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 50\npng sign-frames.png\n"));
    menu(flags, 1, "table.SLA", "");
    gSign.readK = flags;
    gSign.linesAfterK = int(SignStoreLines().size());
    gSign.paramsBeforeBad = ReadSignSetParams();
    gSign.storeBeforeBad = SignFileBytes(kTextStoreName);
    flags = 7;
    menu(flags, 1, "BAD.SLA", "answer ok\nwait 200\n");
    gSign.readBad = flags;
    gSign.paramsAfterBad = ReadSignSetParams();
    gSign.storeAfterBad = SignFileBytes(kTextStoreName);
    ASSERT_TRUE(test::RunningBackend->AddScript("wait 200\nquit\n"));
}

class SignSetsRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gSign = SignRunState{};
    }
};

TEST_F(SignSetsRun, DialogsFilesAndTheStore) {
    ShellServices.startWindow = RunSignSets;
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    // The single sign: four lines, the first fixed at 12, the others 8.
    EXPECT_TRUE(gSign.acceptedS);
    ASSERT_EQ(gSign.afterS.size(), 4u);
    const f32 heights[4] = {12, 8, 8, 8};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(gSign.afterS[std::size_t(k)].height, heights[k], 1e-4) << k;
        EXPECT_TRUE(IsSignPlaceholder(gSign.afterS[std::size_t(k)])) << k;
    }
    // The table sign: 3 columns of 4 rows, column 1 widened to 30 from the
    // free gaps (8 - 8.667 / 2 each).
    EXPECT_TRUE(gSign.acceptedK);
    ASSERT_EQ(gSign.afterK.size(), 12u);
    EXPECT_NEAR(gSign.afterK[0].lineWidth, 30, 1e-3);
    EXPECT_NEAR(gSign.afterK[4].x, 10 + 30 + (8 - 8.6667f / 2) + 21.3333f / 2, 1e-3);
    // A cancelled single sign changes neither the store, the record nor the table.
    EXPECT_TRUE(gSign.cancelledS);
    EXPECT_EQ(gSign.afterCancel.size(), 12u);
    EXPECT_EQ(+gSign.paramsAfterCancel.lineCount, 4);
    EXPECT_NEAR(gSign.heightAfterCancel, 12, 1e-4);
    // Both files written and read back.
    EXPECT_EQ(ReadAll(RunPath("single.SLA")).size(), 139u);
    EXPECT_EQ(ReadAll(RunPath("table.SLA")).size(), 106u + 4 * 11);
    EXPECT_EQ(gSign.readS, kSignLaidOutS);
    ASSERT_EQ(gSign.afterReadS.size(), 4u);
    EXPECT_NEAR(gSign.afterReadS[0].height, 12, 1e-4);
    EXPECT_EQ(gSign.readK, kSignLaidOutK);
    EXPECT_EQ(gSign.linesAfterK, 12);
    // The damaged file: refused, flags and record as they were.
    EXPECT_EQ(gSign.readBad, 7u);
    EXPECT_EQ(std::memcmp(&gSign.paramsBeforeBad, &gSign.paramsAfterBad, sizeof(TSignSetParams)), 0);
    EXPECT_FALSE(gSign.storeBeforeBad.empty());
    EXPECT_EQ(gSign.storeAfterBad, gSign.storeBeforeBad);
}

}  // namespace
}  // namespace quor
