// "Type plate" (Draw more, 1318) in scripted runs of the whole program:
// the layout limits and then the layer and tool (each dialog cancelled)
// move the job to its text stage, a right click leaves the menu with the
// stage kept; the text step moves it on to the output stage. The relief
// display mode of record 58 is put back after the job and when the
// program is ended while the job menu is open (read from the parameter
// file the run leaves). The menu of each stage as a PNG.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/settings/ParamStore.h"
#include "shell/MainLoop.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "text/GuidedSignJobCommand.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

constexpr u8 kJobRunDisplay = 3;
std::string (*gJobScript)() = nullptr;
struct TJobLook {
    u8 stage = 255;
    u8 display = 255;
};
std::vector<TJobLook> gJobLooks;

void JobLookProbe() {
    TJobLook l;
    l.stage = GuidedJobStage;
    u8 rec[kReliefDisplayModeByte + 1] = {};
    ReadParamRecord(kReliefDisplayRecordNo, rec, i32(sizeof rec));
    l.display = rec[kReliefDisplayModeByte];
    gJobLooks.push_back(l);
}

const std::string kJobOpen = "move 600 500\nwait 50\nkey Alt+R\nwait 100\nkey T\nwait 400\n";

std::string JobEntry(u8 stage, int k) {
    TMenuList m = GuidedJobMenuList(stage);
    const TButtonRec r = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
    return test::MoveTap((r.left + r.right) / 2, (r.top + r.bottom) / 2) + "wait 300\n";
}

const std::string kJobRightClick = "move 500 500\nwait 50\nclick right 500 500\nwait 300\n";

class GuidedJobRun : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        std::string par = ReadAll(RunPath("QUOR.PAR"));
        par[std::size_t(ParamRecordOffset(3) + 87)] = 1;  // no save question on quitting
        par[std::size_t(ParamRecordOffset(kReliefDisplayRecordNo) + kReliefDisplayModeByte)] = char(kJobRunDisplay);
        WriteAll(RunPath("QUOR.PAR"), par);
        GuidedJobStage = 0;
        gJobLooks.clear();
        RegisterCommandHandler(3011, 3011, JobLookProbe);
        ShellServices.startWindow = [] {
            ShellServices.redrawScreen(2);
            ASSERT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + gJobScript()));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        ProgramRun::TearDown();
    }
    u8 StoredDisplay() {
        const std::string par = ReadAll(RunPath("QUOR.PAR"));
        const std::size_t at = std::size_t(ParamRecordOffset(kReliefDisplayRecordNo) + kReliefDisplayModeByte);
        return par.size() > at ? u8(par[at]) : 255;
    }
};

TEST_F(GuidedJobRun, LimitsAndToolThenTextMoveTheStages) {
    gJobScript = [] {
        return kJobOpen + "png job-stage-0.png\n" + JobEntry(0, 2) + "key Esc\nwait 300\n" + JobEntry(0, 3) +
               "key Esc\nwait 300\nkey Esc\nwait 300\npng job-stage-1.png\n" + kJobRightClick + test::kProbe +
               kJobOpen + JobEntry(1, 5) + "png job-text.png\nkey Esc\nwait 100\nkey B\nwait 300\n" +
               "png job-stage-2.png\n" + kJobRightClick + test::kProbe + "quit\n";
    };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_NE(log.find("#1318"), std::string::npos) << log;
    ASSERT_EQ(gJobLooks.size(), 2u) << log;
    EXPECT_EQ(+gJobLooks[0].stage, 1) << "limits and tool done: the text stage, kept after the right click";
    EXPECT_EQ(+gJobLooks[0].display, +kJobRunDisplay);
    EXPECT_EQ(+gJobLooks[1].stage, 2) << "after the text: the output stage";
    EXPECT_EQ(+StoredDisplay(), +kJobRunDisplay);
}

TEST_F(GuidedJobRun, QuittingInsideTheJobPutsTheDisplayBack) {
    gJobScript = [] { return kJobOpen + "png job-open.png\nquit\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    EXPECT_EQ(+StoredDisplay(), +kJobRunDisplay);
}

TEST_F(GuidedJobRun, EndEntryStartsTheNextJobFromTheBeginning) {
    GuidedJobStage = 2;
    gJobScript = [] { return kJobOpen + JobEntry(2, 9) + test::kProbe + "quit\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gJobLooks.size(), 1u);
    EXPECT_EQ(+gJobLooks[0].stage, 0);
    EXPECT_EQ(+gJobLooks[0].display, +kJobRunDisplay);
}

}  // namespace
}  // namespace quor
