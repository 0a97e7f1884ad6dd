// The job start chooser driven by script: a stepper moves the position to
// the second block and confirming cuts the job file there; Esc leaves the
// file as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "drawing/JobFixture.h"
#include "drawing/JobStart.h"
#include "drawing/JobStartCommands.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

// The point of a "click left X Y" line.
i16 LastX(const std::string &click) { return i16(std::stoi(click.substr(11))); }
i16 LastY(const std::string &click) {
  return i16(std::stoi(click.substr(click.find(' ', 11) + 1)));
}

class JobStartChooser : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    NewParamBlock();
    DefaultAllParams();
    ApplyParamsToGlobals();
    PlaceView(kView640);
    WriteRecords("JOB.TMP", TwoBlockJob());
  }
  // A "click" line on the middle of row k (1-based) of the menu opened
  // with the mouse at (mx, my): the menu opens where the mouse is.
  std::string Row(int k, i16 mx, i16 my) {
    const i16 oldX = MouseX, oldY = MouseY;
    MouseX = mx;
    MouseY = my;
    TJobStatistics s;
    BuildJobStatistics(TwoBlockJob(), s);
    TJobPosition p;
    p.record = s.contours[0].start;
    const std::array<ShortString<39>, 11> help = JobStartHelpLines();
    TMenuList m;
    BuildJobStartMenu(m, s, p, 1, help.data());
    const TMenuListLayout lay = LayoutMenuList(m, 21, 2, 0);
    MouseX = oldX;
    MouseY = oldY;
    const TButtonRec &e = lay.entries[std::size_t(k - 1)];
    return "click left " + std::to_string((e.left + e.right) / 2) + " " +
           std::to_string((e.top + e.bottom) / 2) + "\npolls 3\n";
  }
};

TEST_F(JobStartChooser, StepToTheSecondBlockAndCut) {
  const std::string first = Row(3, MouseX, MouseY);
  const std::string second = Row(7, LastX(first), LastY(first));
  Script("polls 5\n" + first +
         "polls 5\ntext 2\npolls 5\nkey Enter\npolls 5\npng " +
         RunPath("job-start.png") + "\n" + second + "answer yes\n");
  ChooseJobStart("JOB.TMP");
  EXPECT_TRUE(Backend().ScriptEmpty());
  TJobStatistics s;
  const Records job = TwoBlockJob();
  BuildJobStatistics(job, s);
  const Records cut = JobCutAt(job, s, {1, 1, 16, 20});
  const Records got = ReadRecords("JOB.TMP");
  ASSERT_EQ(got.size(), cut.size());
  EXPECT_EQ(0, std::memcmp(got.data(), cut.data(),
                           cut.size() * sizeof(TVectorRecord)));
}

TEST_F(JobStartChooser, EscLeavesTheJobAsItWas) {
  const std::string before = ReadAll(RunPath("JOB.TMP"));
  Script("polls 5\n" + Row(3, MouseX, MouseY) +
         "polls 5\ntext 2\npolls 5\nkey Enter\npolls 5\nkey Esc\n");
  ChooseJobStart("JOB.TMP");
  EXPECT_TRUE(Backend().ScriptEmpty());
  EXPECT_EQ(ReadAll(RunPath("JOB.TMP")), before);
}

} // namespace
} // namespace quor::test
