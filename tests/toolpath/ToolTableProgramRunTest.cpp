// The tool table in scripted runs of the whole program: from the menu and
// the tool-bar button, a type chosen and kept in QUOR.PAR, a cancel that
// leaves record 15 alone, a library saved and loaded through the file
// dialog, and the tools of a layer's path blocks edited and adopted.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/ProgramRun.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathRecordFiles.h"
#include "toolpath/ToolTable.h"
#include "ui/FileDialog.h"

namespace quor {
namespace {

std::string TableTap(i32 x, i32 y) {
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    return "wait 50\ndown left " + at + "polls 3\nup left " + at + "wait 100\n";
}
std::string TableTap(const TButtonRec& r) { return TableTap((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

const std::string kStart = "wait 2500\n";
// The Tool table entry of the Tool paths menu (the last line of its list).
const std::string kToolTableMenu = "key Alt+P\nwait 300\n" + TableTap(1160, 450) + "wait 300\n";
const std::string kToolButton = TableTap(1242, 12) + "wait 200\n";
const std::string kDialogOk = TableTap(603, 15);
const std::string kDialogCancel = TableTap(625, 15);

class ToolTableProgramRun : public test::ProgramRun {
protected:
    TToolRecord StoredTool(int n) {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        TToolRecord t{};
        if (par.size() >= std::size_t(ParamRecordOffset(15) + kToolTableSize))
            std::memcpy(&t, par.data() + ParamRecordOffset(15) + n * 140, 140);
        return t;
    }
    std::string Record15() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        return par.size() >= std::size_t(ParamRecordOffset(15) + kToolTableSize)
                   ? par.substr(std::size_t(ParamRecordOffset(15)), kToolTableSize)
                   : std::string();
    }
};

TEST_F(ToolTableProgramRun, MenuTypeWindowAndOkStoreTheTool) {
    WriteParams(1, 0);
    Run(kStart);
    const TToolRecord before = StoredTool(0);
    Run(kStart + kToolTableMenu + "png " + RunPath("tooltable.png") + "\n" + TableTap(450, 299) + "png " +
        RunPath("tooltypes.png") + "\n" + TableTap(575, 400) + kDialogOk);
    const TToolRecord after = StoredTool(0);
    EXPECT_EQ(+after.FrK, 3.0f);
    EXPECT_EQ(+after.SnR, 3.0f);
    EXPECT_EQ(+after.Spd, 40000.0f);
    EXPECT_EQ(+after.WSt, 1);
    EXPECT_EQ(+after.colour, +before.colour);
}

TEST_F(ToolTableProgramRun, ToolButtonCancelLeavesRecord15) {
    WriteParams(1, 0);
    Run(kStart);
    const std::string base = Record15();
    ASSERT_EQ(base.size(), std::size_t(kToolTableSize));
    Run(kStart + kToolButton + "text Changed\nkey Enter\nwait 50\n" + kDialogCancel);
    EXPECT_EQ(Record15(), base);
    Run(kStart + kToolButton + "text Changed\nkey Enter\nwait 50\n" + kDialogOk);
    EXPECT_EQ(StoredTool(0).Nam.View(), "Changed");
}

TEST_F(ToolTableProgramRun, LibrarySavedAndLoadedRestoresTheTable) {
    WriteParams(1, 0);
    Run(kStart);
    const TFileDialogLayout L = FileDialogLayout();
    Run(kStart + kToolTableMenu + "text Saved\nkey Enter\nwait 50\n" + kDialogOk +  //
        "key Alt+F\nwait 50\nkey T\nwait 300\n" + TableTap(L.nameField) +
        "text TOOLS1\nwait 20\nkey Enter\nwait 300\n" + kToolTableMenu + "text Other\nkey Enter\nwait 50\n" +
        kDialogOk +  //
        "key Alt+F\nwait 50\nkey B\nwait 300\n" + TableTap(L.nameField) +
        "text TOOLS1\nwait 20\nkey Enter\nwait 300\n");
    EXPECT_EQ(StoredTool(0).Nam.View(), "Saved");
}

std::vector<TVectorRecord> TwoBlocks(bool sameTool) {
    std::vector<TVectorRecord> r = {{11, 0, 0, 0}, {10, 5, 5, 0}};
    for (int i = 0; i < 2; ++i) {
        TToolRecord t{};
        InitToolRecord(t, 9);
        t.Nam = i == 0 ? "V30" : "V31";
        t.FrS = 0.1f;
        t.FWi = sameTool || i == 0 ? 30.0f : 20.0f;
        t.FEt = 0.2f;
        t.WSt = 2;
        TPathHeader h;
        BuildPathHeader(u16(i + 1), t, h, 50);
        for (const TVectorRecord& x : h.rec) r.push_back(x);
        r.push_back({11, 1, f32(i), 0});
        r.push_back({10, 9, f32(i), 0});
        r.push_back({9, 0, 0, 0});
    }
    return r;
}

std::map<std::string, int> KindCounts(const std::vector<TVectorRecord>& r) {
    std::map<std::string, int> m;
    for (const TVectorRecord& x : r) ++m[std::to_string(x.kind)];
    return m;
}

TEST_F(ToolTableProgramRun, PathToolsEditedAndAdopted) {
    WriteParams(1, 0);
    Run(kStart);
    const std::string layer = RunPath("Layer0.TMP");

    // 945 on a layer with path headers lists their tools; OK writes them
    // back without losing a record.
    const std::vector<TVectorRecord> two = TwoBlocks(false);
    test::WriteRecordFile(layer, two);
    Run(kStart + kToolButton + "png " + RunPath("pathtools.png") + "\nkey Enter\nwait 50\ntext 3\nkey Enter\nwait 50\n" + kDialogOk);
    std::vector<TVectorRecord> edited = test::ReadRecordFile(layer);
    ASSERT_EQ(edited.size(), two.size());
    EXPECT_EQ(KindCounts(edited), KindCounts(two));
    TToolRecord first{};
    ToolFromHeaderRecords(edited.data() + 2 + 4, first);
    EXPECT_EQ(+first.SnR, 3.0f);

    // 946 with different tools: the two lines (an information box, which a
    // quiet program leaves out), then the path tool list.
    test::WriteRecordFile(layer, two);
    Run(kStart + "wait 50\ndown right 1242 12 shift\npolls 3\nup right 1242 12 shift\nwait 300\n" + kDialogCancel);
    EXPECT_EQ(test::ReadRecordFile(layer).size(), two.size());

    // 946 with one tool: one question, and yes leaves plain contours.
    test::WriteRecordFile(layer, TwoBlocks(true));
    Run(kStart + "wait 50\ndown right 1242 12 shift\npolls 3\nup right 1242 12 shift\nwait 100\nanswer yes\nwait 300\n");
    const std::vector<TVectorRecord> plain = test::ReadRecordFile(layer);
    for (const TVectorRecord& x : plain) EXPECT_TRUE(x.kind == 10 || x.kind == 11) << int(x.kind);
    EXPECT_EQ(plain.size(), 6u);
    EXPECT_EQ(+StoredTool(0).FWi, 30.0f);
}

}  // namespace
}  // namespace quor
