// The pattern tool from the pattern menu in a headless run: item 3 opens
// it, the picker chooses form 12 (an outline form swept with the standard
// profile the tool offers), the distances are typed, a preview is taken
// (PNG) and the pattern applied; the stored object rebuilds into the same
// relief, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "relief_tools/PatternLine.h"
#include "relief_tools/PatternLineMenu.h"
#include "relief_tools/PatternTool.h"
#include "relief_tools/PatternToolMenu.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/ReliefWorkspaceRunSupport.h"

namespace quor {
namespace {

class PatternMenuRun : public test::FormToolTest {
protected:
    static std::string Typed(int entry, const char* value) {
        return Entry(entry) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
    }
    // Object 1 computed anew from its line over the flat relief.
    std::string Rebuilt(const std::string& flat) {
        ::remove(Cache(1).c_str());
        WriteAll(RunPath("RELAR0.TMR"), flat);
        RebuildReliefFromObjects(1);
        return Relief();
    }
};

TEST_F(PatternMenuRun, PatternMenuItemThreeLaysTheGridAndTheRebuildRepeatsIt) {
    RegisterReliefObjectType(kPatternOp, {.tool = ReliefToolPattern, .reEdit = nullptr,
                                          .reapply = ReapplyPatternObject});
    std::vector<TVectorRecord> pool = test::Square(2, 2, 7);
    for (const TVectorRecord& r : test::Square(10, 10, 8)) pool.push_back(r);
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(pool));
    const std::string flat = Relief();
    // Menu item 3; the form entry (2) opens the picker: 11 times "next",
    // then OK; distances 4 and 3; preview; apply.
    std::string script = Entry(3) + Entry(2);
    for (int k = 0; k < 11; ++k) script += Entry(1);
    // The layout dialog: seed 7 in its fifth field.
    script += Entry(3) + Typed(4, "4") + Typed(5, "3") + Entry(6) +
              "wait 100\nkey Enter\nkey Enter\nkey Enter\nkey Enter\ntext 7\nkey Enter\nkey Enter\nkey Enter\n"
              "key Enter\nwait 200\n" +
              Entry(11) + "wait 3000\npng pattern-preview.png\n" + Entry(12) + "wait 3000\n";
    Script(script);
    ReliefPatternMenu();
    test::Drain(Backend());
    const std::string applied = Relief();
    EXPECT_NE(applied, flat);
    EXPECT_NE(Store().find("MUSTFL 12 4 3 1 1 7 "), std::string::npos) << Store();
    EXPECT_TRUE(Exists(RunPath("pattern-preview.png")));
    // The rebuild computes the object anew from its line.
    ::remove(Cache(1).c_str());
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), applied);
    // Re-edit without a change: the stored line stays, the rebuild repeats
    // the seeded pattern.
    PickObject(1);
    Script(Entry(12) + "wait 500\n");
    ReliefToolPattern(0);
    test::Drain(Backend());
    EXPECT_NE(Store().find("MUSTFL 12 4 3 1 1 7 "), std::string::npos) << Store();
    ::remove(Cache(1).c_str());
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), applied);
}

// The pattern tool as it runs, watched: the source panel before every pass
// of its menu, and the interactive flag of every build.
std::vector<bool> PmrPanels;
std::vector<int> PmrFlags;
TReliefToolDescriptor PmrWatched() {
    TReliefToolDescriptor t = PatternTool();
    // A new pattern of solid form 3 (library form 46).
    t.defaults = [](TReliefToolValues& v) {
        PatternTool().defaults(v);
        v.numbers[0] = v.numbers[15] = 46.0f;
    };
    t.beforeMenu = [](const TReliefToolValues&) {
        const TScreenWindow& w = ReliefToolProfilePanel();
        PmrPanels.push_back(w.right > w.left);
    };
    t.computeLayerFlag = [](const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex, u8 interactive) {
        PmrFlags.push_back(interactive);
        PatternTool().computeLayerFlag(v, layer, rowIndex, interactive);
    };
    return t;
}
const TReliefToolDescriptor kPmrWatched = PmrWatched();

// The solid forms have no source: their panel is closed, the own relief
// file opens it, back to the solid form closes it. Preview and apply build
// with the interactive flag 1, the rebuild's re-application with 0.
TEST_F(PatternMenuRun, SolidFormsCloseTheSourcePanelAndRebuildsAreNotInteractive) {
    RegisterReliefObjectType(kPatternOp, {.tool = nullptr, .reEdit = nullptr,
                                          .reapply = [](i32 n) { ReapplyReliefTool(kPmrWatched, n); }});
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(test::Square(5, 5, 10)));
    const std::string flat = Relief();
    PmrPanels.clear();
    PmrFlags.clear();
    Script(Entry(1) + Entry(1) + Entry(11) + "wait 1000\n" + Entry(12) + "wait 1000\n");
    RunReliefTool(kPmrWatched, 1);
    test::Drain(Backend());
    EXPECT_EQ(PmrPanels, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(PmrFlags, (std::vector<int>{1, 1}));
    EXPECT_NE(Store().find("MUSTFL 46 "), std::string::npos) << Store();
    const std::string applied = Relief();
    EXPECT_NE(applied, flat);
    EXPECT_EQ(Rebuilt(flat), applied);
    EXPECT_EQ(PmrFlags, (std::vector<int>{1, 1, 0}));
}

// Item 6 along an open polyline: the picker chooses solid form 3, the
// distance and scales are typed, preview (PNG), apply; a re-edit changes
// the distance and the rebuild lays the new pattern, the same on a second
// rebuild; a second re-edit picks an own relief file through the file
// dialog.
TEST_F(PatternMenuRun, PatternMenuItemSixPlacesFormsAlongTheLine) {
    RegisterReliefObjectType(kPatternLineOp, {.tool = ReliefToolPatternLine, .reEdit = nullptr,
                                              .reapply = ReapplyPatternLineObject});
    const std::vector<TVectorRecord> pool = {test::Rec(11, 2, 3), test::Rec(10, 9, 8), test::Rec(10, 14, 6),
                                             test::Rec(10, 18, 15)};
    WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(pool));
    const std::string flat = Relief();
    std::string script = Entry(6) + Entry(2) + Entry(1) + Entry(1) + Entry(3) + Typed(4, "3") + Entry(7) +
                         "wait 100\ntext 2\nkey Enter\nwait 50\ntext 2\nkey Enter\nwait 50\nkey Enter\nwait 200\n" +
                         Entry(12) + "wait 3000\npng pattern-line-preview.png\n" + Entry(13) + "wait 3000\n";
    Script(script);
    ReliefPatternMenu();
    test::Drain(Backend());
    const std::string applied = Relief();
    EXPECT_NE(applied, flat);
    EXPECT_NE(Store().find("MUSTLI 3 \"\" 3 1 2 2 1 0 1 N 0 "), std::string::npos) << Store();
    EXPECT_TRUE(Exists(RunPath("pattern-line-preview.png")));
    ::remove(Cache(1).c_str());
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), applied);
    // Re-edit: distance 6, stored; the rebuild lays fewer forms.
    PickObject(1);
    Script(Typed(4, "6") + Entry(13) + "wait 500\n");
    ReliefToolPatternLine(0);
    test::Drain(Backend());
    EXPECT_NE(Store().find("MUSTLI 3 \"\" 6 1 "), std::string::npos) << Store();
    ::remove(Cache(1).c_str());
    WriteAll(RunPath("RELAR0.TMR"), flat);
    RebuildReliefFromObjects(1);
    const std::string again = Relief();
    EXPECT_NE(again, applied);
    EXPECT_NE(again, flat);
    // Re-edit: the switch (1) to an own relief file, the form entry (2)
    // picks it through the file dialog; the rebuild lays its copies, the
    // same on a second rebuild.
    test::ReliefSpec block;
    block.rows = block.columns = 7;
    block.dx = block.dy = 0.5f;
    block.zmax = 60;
    WriteAll(RunPath("FORM.QRL"), test::ReliefFileBytes(block, std::vector<i16>(49, 60)));
    PickObject(1);
    Script(Entry(1) + Entry(2) + test::FileDialogName(RunPath("FORM.QRL")) + Entry(13) + "wait 500\n");
    ReliefToolPatternLine(0);
    test::Drain(Backend());
    // The name as stored (in the program's own spelling of the path).
    EXPECT_NE(Store().find("MUSTLI -1 \""), std::string::npos) << Store();
    EXPECT_NE(Store().find("FORM.QRL\" 6 1 "), std::string::npos) << Store();
    const std::string copies[2] = {Rebuilt(flat), Rebuilt(flat)};
    EXPECT_EQ(copies[0], copies[1]);
    EXPECT_NE(copies[0], again);
    EXPECT_NE(copies[0], flat);
}

}  // namespace
}  // namespace quor
