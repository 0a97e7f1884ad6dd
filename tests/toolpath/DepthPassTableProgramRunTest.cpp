// Scripted runs of the whole program: command 2006 (Stamp, Depth passes)
// opens the pass table of the stamp-layer files; OK stores the edited table
// in record 43, Esc leaves the record as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/MenuScript.h"
#include "PathRecordFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"
#include "toolpath/CamCycleSettings.h"
#include "toolpath/DepthPassTableDialog.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

using Recs = std::vector<TVectorRecord>;
using Bytes = std::vector<u8>;

std::vector<Bytes> gRecords;  // record 43 at each probe
std::function<std::string()> gTableScript;  // made once the menu file is open
TStampPassSettings gStored{};
std::string gStampFile;  // the second stamp-layer file

// Command 3011 (File, Open) takes a copy of record 43.
void ProbeRecord43() {
    Bytes b(sizeof(TStampPassSettings));
    ReadParamRecord(43, b.data(), i32(b.size()));
    gRecords.push_back(b);
}

TStampPassSettings FromBytes(const Bytes& b) {
    TStampPassSettings s{};
    std::memcpy(&s, b.data(), sizeof s);
    return s;
}

using test::kProbe;
using test::MenuListEntry;
using test::Tap;

// Photo, Stamp, Depth passes. The test lets the stamp entry (9929) open
// only the workspace's menu set, so that the probe of the File menu still
// reaches the drawing workspace around the table.
std::string OpenTable() {
    return "key Alt+H\nwait 300\n" + MenuListEntry(30, 9929) + "wait 300\n" + MenuListEntry(29, 2006) + "wait 300\n";
}

// A milling block of a 2 mm deep tool along a 20 mm line.
Recs LineBlock() { return test::TestMillingBlock({{0, 0}, {20, 0}}); }

TStampPassSettings Defaults() {
    TStampPassSettings s{};
    for (int n = 0; n < 11; ++n) {
        s.passCount[n] = 1;
        s.division[n] = 'L';
        s.rampAngle[n] = 45.0f;
    }
    return s;
}

// Only the second stamp-layer file holds a path: row 1 is edited without a
// tool, row 2 with its tool, row 3 falls to the mirror depth.
class PassTableSession : public test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        WriteParams(1, 0);
        gRecords.clear();
        gStored = Defaults();
        gStampFile = RunPath("WLayer1.TMP");
        RegisterCommandHandler(3011, 3011, ProbeRecord43);
        RegisterCommandHandler(9929, 9929, [] { SelectMenu(29); });
        ShellServices.startWindow = [] {
            test::WriteRecordFile(gStampFile, LineBlock());
            WriteParamRecord(43, &gStored, sizeof gStored);
            EXPECT_TRUE(test::RunningBackend->AddScript("wait 2500\n" + kProbe + gTableScript() + kProbe + "quit\n"));
        };
    }
    void TearDown() override {
        RegisterCommandHandler(3011, 3011, nullptr);
        RegisterCommandHandler(9929, 9929, nullptr);
        ProgramRun::TearDown();
    }
};

// The second entry of the division list of table row 2 (window in the
// top-left corner: the list stands under the row's division cell).
std::string SecondDivision() {
    TMenuList list = DivisionMenuList(8 * 18, 16 * 4 + 18);
    const TMenuListLayout lay = LayoutMenuList(list, 21, 2, 0);
    const TButtonRec& e = lay.entries[1];
    return Tap((e.left + e.right) / 2, (e.top + e.bottom) / 2);
}

// Row 1: 3 passes, 'v' typed in lower case, 30 degrees. Row 2: 0 and 95 are
// refused and asked again, F2 picks the second division from the list.
// Row 3 has no file: its edit is the mirror depth.
std::string EditRows(const std::string& png) {
    return "text 3\nkey Enter\nwait 50\nkey v\nwait 50\ntext 30\nkey Enter\nwait 50\n"
           "text 0\nkey Enter\nwait 50\ntext 7\nkey Enter\nwait 50\nkey F2\nwait 300\n" + SecondDivision() + "wait 300\n"
           "text 95\nkey Enter\nwait 50\ntext 12.5\nkey Enter\nwait 50\ntext 1.25\nkey Enter\nwait 100\n" +
           (png.empty() ? std::string() : "png " + png + "\n");
}

TEST_F(PassTableSession, OkStoresTheEditedTableInRecord43) {
    const std::string png = RunPath("review-depth-pass-table.png");
    gTableScript = [png] { return OpenTable() + EditRows(png) + "key F1\nwait 500\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gRecords.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TStampPassSettings s = FromBytes(gRecords[1]);
    EXPECT_EQ(+s.passCount[0], 3);
    EXPECT_EQ(s.division[0], 'V');
    EXPECT_FLOAT_EQ(+s.rampAngle[0], 30.0f);
    EXPECT_EQ(+s.passCount[1], 7);
    EXPECT_EQ(s.division[1], 'V');
    EXPECT_FLOAT_EQ(+s.rampAngle[1], 12.5f);
    EXPECT_FLOAT_EQ(+s.mirrorDepth, 1.25f);
    for (int n = 2; n < 11; ++n) {
        EXPECT_EQ(+s.passCount[n], 1) << n;
        EXPECT_EQ(s.division[n], 'L') << n;
        EXPECT_FLOAT_EQ(+s.rampAngle[n], 45.0f) << n;
    }
    EXPECT_TRUE(sys::FileExists(png));
    // The file with a path was split into its passes: more records than before.
    EXPECT_GT(test::ReadRecordFile(RunPath("WLayer1.TMP")).size(), LineBlock().size());
}

TEST_F(PassTableSession, EscLeavesRecord43ByteForByte) {
    gStored.passCount[4] = 9;
    gStored.division[4] = 'V';
    gStored.mirrorDepth = 0.5f;
    gTableScript = [] { return OpenTable() + EditRows("") + "key Esc\nwait 500\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gRecords.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    EXPECT_EQ(gRecords[1], gRecords[0]);
    EXPECT_EQ(test::BytesOfRecords(test::ReadRecordFile(RunPath("WLayer1.TMP"))), test::BytesOfRecords(LineBlock()));
}

// A damaged record shows values within the fields' limits: OK at once stores
// them brought into range.
TEST_F(PassTableSession, OutOfRangeStoredValuesAreClampedIntoTheFields) {
    gStored.passCount[0] = 0;
    gStored.rampAngle[0] = 200.0f;
    gStored.division[0] = 'x';
    gStored.passCount[1] = 150;
    gStored.rampAngle[1] = 1.0f;
    gStored.mirrorDepth = -3.0f;
    gTableScript = [] { return OpenTable() + "key F1\nwait 500\n"; };
    EXPECT_EQ(Run("", nullptr, false), kExitQuitMessage);
    ASSERT_EQ(gRecords.size(), 2u) << ReadAll(RunPath("MENUREC.TXT"));
    const TStampPassSettings s = FromBytes(gRecords[1]);
    EXPECT_EQ(+s.passCount[0], 1);
    EXPECT_FLOAT_EQ(+s.rampAngle[0], 90.0f);
    EXPECT_EQ(s.division[0], 'L');
    EXPECT_EQ(+s.passCount[1], 99);
    EXPECT_FLOAT_EQ(+s.rampAngle[1], 5.0f);
    EXPECT_FLOAT_EQ(+s.mirrorDepth, 0.0f);
}

}  // namespace
}  // namespace quor
