// The export aids menu on a two-block job, entry by entry as the user
// clicks them, with the program's wiring: the statistics listing of the job
// (not of the drawing), the start chooser cutting the job at the second
// block, the single tool block keeping the second tool, the point smoothing
// with the stored tolerance (and stored back), and Esc in its dialog.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "drawing/CornerSmoothing.h"
#include "drawing/JobFixture.h"
#include "drawing/JobStart.h"
#include "drawing/JobStartCommands.h"
#include "exchange/ExportAidsMenu.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "support/Headless.h"
#include "support/ViewSetup.h"
#include "toolpath/PointCleanup.h"
#include "ui/MenuLists.h"

namespace quor::test {
namespace {

constexpr i16 kAidsMouseX = 700, kAidsMouseY = 200;

// The centre of a menu list's entry k (1-based).
std::pair<int, int> EntryCentre(TMenuList& m, int k) {
  const TButtonRec e = LayoutMenuList(m, 21, 2, 0).entries[std::size_t(k - 1)];
  return {(e.left + e.right) / 2, (e.top + e.bottom) / 2};
}

std::string ClickAt(std::pair<int, int> p) {
  return "click left " + std::to_string(p.first) + " " + std::to_string(p.second) + "\npolls 3\n";
}

// The job with a jittered line in its second block, so that smoothing
// has something to do.
Records TwoBlockAidsJob() {
  Records job = TwoBlockJob();
  job.pop_back();  // block 1's end record
  for (int i = 1; i <= 8; ++i) job.push_back(MakeRecord(10, 30 + f32(i), 5 + (i % 2 ? 0.04f : -0.04f)));
  job.push_back(MakeRecord(10, 40, 5));
  job.push_back(MakeRecord(9, 0, 0));
  return job;
}

f32 StoredPointTolerance() {
  std::array<u8, kAidsSmoothingRecordSize> r{};
  ReadParamRecord(kSmoothingRecord, r.data(), kAidsSmoothingRecordSize);
  f32 v;
  std::memcpy(&v, r.data() + kPointToleranceByte, 4);
  return v;
}

void StorePointTolerance(f32 v) {
  std::array<u8, kAidsSmoothingRecordSize> r{};
  ReadParamRecord(kSmoothingRecord, r.data(), kAidsSmoothingRecordSize);
  std::memcpy(r.data() + kPointToleranceByte, &v, 4);
  WriteParamRecord(kSmoothingRecord, r.data(), kAidsSmoothingRecordSize);
}

class ExportAids : public HeadlessTest {
protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    NewParamBlock();
    DefaultAllParams();
    ApplyParamsToGlobals();
    PlaceView(kView640);
    MouseX = kAidsMouseX;
    MouseY = kAidsMouseY;
  }
  // Where entry k of the aids menu is, opened at the mouse's height.
  std::pair<int, int> AidsEntry(int k) {
    TMenuList m;
    BuildExportAidsMenu(m);
    return EntryCentre(m, k);
  }
};

TEST_F(ExportAids, EntriesActOnTheJob) {
  const Records job = TwoBlockAidsJob();
  TJobStatistics stats;
  BuildJobStatistics(job, stats);
  i32 secondHeader = -1;  // the kind-150 record of block 1
  for (std::size_t i = 0, seen = 0; i < job.size(); ++i)
    if (job[i].kind == 150 && seen++ == 1) secondHeader = i32(i);
  ASSERT_GT(secondHeader, 0);
  // The start chooser's rows, as it opens at the click on entry 4.
  auto chooserRow = [&](int k, std::pair<int, int> at) {
    const i16 keepX = MouseX, keepY = MouseY;
    MouseX = i16(at.first);
    MouseY = i16(at.second);
    TJobPosition p;
    p.record = stats.contours[0].start;
    const std::array<ShortString<39>, 11> help = JobStartHelpLines();
    TMenuList m;
    BuildJobStartMenu(m, stats, p, 1, help.data());
    const std::pair<int, int> c = EntryCentre(m, k);
    MouseX = keepX;
    MouseY = keepY;
    return c;
  };
  const std::pair<int, int> e4 = AidsEntry(4), row3 = chooserRow(3, e4), row7 = chooserRow(7, row3);
  Records smoothed;
  {
    WriteRecords("SMOOTH.TMP", job);
    SmoothPathPoints("SMOOTH.TMP", 0.05f);
    smoothed = ReadRecords("SMOOTH.TMP");
  }
  const struct {
    const char *what;
    int entry;
    std::string after;  // the script behind the click on the entry
    std::function<void(const Records &)> check;
  } cases[] = {
      {"statistics", 2, "key F1\npolls 10\nkey Esc\npolls 5\n",
       [&](const Records &after) {
         EXPECT_EQ(Pack(after), Pack(job));
         const std::string report = ReadAll(RunPath("LAYERINH.TXT"));
         // The job's section, both of its blocks, its record count.
         EXPECT_NE(report.find(std::string(kAidsJobFile) + "    " + MessageText(1773, -39)), std::string::npos)
             << report;
         std::size_t blocks = 0;
         for (std::size_t at = 0; (at = report.find(MessageText(1771, -39), at)) != std::string::npos; ++at) ++blocks;
         EXPECT_EQ(blocks, 2u) << report;
         char records[64];
         std::snprintf(records, sizeof records, "%s%9d", MessageText(1780, -39).c_str(), int(job.size()));
         EXPECT_NE(report.find(records), std::string::npos) << report;
         EXPECT_EQ(report.find(MessageText(1511, -39)), std::string::npos) << "the drawing's layers\n" << report;
       }},
      {"start at the second block", 4,
       ClickAt(row3) + "polls 5\ntext 2\npolls 5\nkey Enter\npolls 5\n" + ClickAt(row7) + "answer yes\npolls 5\n",
       [&](const Records &after) {
         EXPECT_EQ(Pack(after), Pack(JobCutAt(job, stats, {1, 1, 16, 20})));
       }},
      {"keep the second tool", 5,
       "polls 5\nkey PgDn\npolls 5\nwait 50\ndown left 603 15\npolls 3\nup left 603 15\nwait 50\npolls 5\n",
       [&](const Records &after) { EXPECT_EQ(Pack(after), Pack(JobToolBlock(job, secondHeader))); }},
      {"smooth the points", 6, "polls 5\nkey Enter\npolls 5\n",
       [&](const Records &after) {
         EXPECT_NE(Pack(after), Pack(job));
         EXPECT_EQ(Pack(after), Pack(smoothed));
         EXPECT_EQ(StoredPointTolerance(), 0.05f);
       }},
      {"smoothing cancelled", 6, "polls 5\nkey Esc\npolls 5\n",
       [&](const Records &after) {
         EXPECT_EQ(Pack(after), Pack(job));
         EXPECT_EQ(StoredPointTolerance(), 0.05f);
       }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    WriteRecords(kAidsJobFile, job);
    std::remove(RunPath("LAYERINH.TXT").c_str());
    StorePointTolerance(0.05f);
    MouseX = kAidsMouseX;
    MouseY = kAidsMouseY;
    const std::pair<int, int> entry = AidsEntry(c.entry);
    // The menu opens again at the height of the entry's click: Esc closes it.
    Script("move " + std::to_string(kAidsMouseX) + " " + std::to_string(kAidsMouseY) + "\npolls 3\n" +
           ClickAt(entry) + c.after + "png " + RunPath(std::string("aids-") + std::to_string(c.entry) + ".png") +
           "\nkey Esc\npolls 5\n");
    ExportAidsMenu(kAidsJobFile);
    EXPECT_TRUE(Backend().ScriptEmpty());
    c.check(ReadRecords(kAidsJobFile));
  }
}

}  // namespace
}  // namespace quor::test
