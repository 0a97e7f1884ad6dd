// The special deep cut from its command under a script: the shapes toggled
// to raised in the dialog's menu, OK stores record 7 and the cut runs down
// to the cutting height; an ending without a choice stores nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/screen/MainWindow.h"
#include "pictures/stamp/DeepCutDialog.h"
#include "pictures/stamp/StampTestSupport.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "toolpath/CorrFiles.h"
#include "ui/ButtonBox.h"

namespace quor::test {
namespace {

class DeepCutDialogRun : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        PutTool(StampTool(0.3f, 0.0f, 0.0f, 1.0f), 1);
        PutStampRecords(RunPath("VekARH0.TMP"), StampShapes());
        TPathParams p = StampPathParams();
        TDeepCutSettings s = DeepCutSettingsOf(p);
        s.slot = 1;
        s.height = 2.0f;
        s.zStep = 1.0f;
        s.angle = 10.0f;
        s.method = 'K';
        s.raised = 'V';
        PutDeepCutSettings(p, s);
        StorePathParams(p);
        CamError = 0;
        CorrIoState = 0;
        MouseY = 400;
    }
    // A click on an entry of the menu as it shows the settings; the menu
    // opens above the mouse, so the next one opens where this click was.
    static std::string EntryClick(const TDeepCutSettings& s, int entry) {
        TMenuList list;
        BuildDeepCutMenu(list, s);
        const TButtonRec e = LayoutMenuList(list, 21, 0, 2).entries[std::size_t(entry - 1)];
        const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
        MouseY = i16(y);
        return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " +
               ScriptAt(x, y) + "\nwait 300\n";
    }
    TDeepCutSettings Stored() {
        TDeepCutSettings s = DeepCutSettingsOf(StampPathParams());
        return s;
    }
};

TEST_F(DeepCutDialogRun, RaisedShapesChosenAndCut) {
    TDeepCutSettings shown = Stored();
    TToolRecord tool;
    GetTool(tool, 1);
    shown.tipOffset = DeepCutTipOffset(tool);
    std::string script = EntryClick(shown, 10);
    shown.raised = 'E';
    script += EntryClick(shown, 11);
    MouseY = 400;
    Script(script);
    DeepCutCommand();
    EXPECT_EQ(CamError, 0);
    const TDeepCutSettings after = Stored();
    EXPECT_EQ(after.raised, 'E');
    std::set<i32> depths;
    for (const TVectorRecord& r : PointRecordsOf(GetStampRecords(RunPath("WLayer0.TMP"))))
        if (r.kind == 12) depths.insert(i32(std::lround(r.value * 1000)));
    EXPECT_EQ(depths, (std::set<i32>{1000, 2000}));
}

TEST_F(DeepCutDialogRun, EndingWithoutAChoiceStoresNothing) {
    Script("wait 100\nkey Esc\nwait 100\n");
    TPathParams record{};
    EXPECT_FALSE(DeepCutDialog(record));
    EXPECT_EQ(Stored().raised, 'V');
    EXPECT_FALSE(Exists(RunPath("WLayer0.TMP")));
}

}  // namespace
}  // namespace quor::test
