// Milling from the dental workspace's menu in a scripted run of the whole
// program: a project of one numpy-made crown (the crown oracle) left by an
// earlier visit, the workspace entered from the Workspaces menu, "Mill
// object" (3513) chosen and the object clicked, the summary confirmed, the
// workspace left (9900). Layers 8 to 11 hold the stages, layer 12 stays
// empty (no margin mesh), the five stage slots carry their names and the
// object is milled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DentalMenuSupport.h"
#include "DentalProjectSupport.h"
#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "shell/MainLoop.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"
#include "support/MenuScript.h"
#include "support/ProgramRun.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

std::string DmrEntry(TCommandCode code) { return test::DentalMenuEntry(code); }

struct DmrSeen {
    int entries = 0, milled = 0;
    i32 numberAfter = 0;
    i64 records[5] = {};
    std::string names[5];
    TCommandHandler enter = nullptr;
    TCommandHandler mill = nullptr;
};
DmrSeen DmrLook;

void DmrSession() {
    test::LeaveProjectInWorkFiles("crown.QPR");
    DmrLook.enter = CommandHandlerOf(3498);
    RegisterCommandHandler(3498, 3498, [] {
        ++DmrLook.entries;
        test::RunningBackend->AddScript("wait 800\n" + DmrEntry(3513));
        DmrLook.enter();
    });
    DmrLook.mill = DentalHandlerOf(3513);
    // The real handler runs; the wrapper clicks into the object first and
    // looks at the layers after.
    RegisterDentalCommand(3513, [] {
        i16 sx = 0, sy = 0;
        WorldToScreen(0.0f, 0.0f, sx, sy);
        test::RunningBackend->AddScript("wait 300\n" + test::MoveTap(sx, sy) + "wait 300\nanswer ok\nwait 300\n");
        DmrLook.mill();
        ++DmrLook.milled;
        for (int k = 0; k < 5; ++k) {
            DmrLook.records[k] = std::max<i64>(FileSizeOf(LayerTmpName(8 + k)), 0) / 13;
            TToolRecord t;
            GetTool(t, 8 + k);
            DmrLook.names[k] = std::string(t.Nam.View());
        }
        if (DentalProjectTable && DentalProjectTable->Count() > 0)
            DmrLook.numberAfter = DentalProjectTable->objects[0].number;
        test::RunningBackend->AddScript("png dental-milled.png\n" + DmrEntry(9900) + "answer no\nwait 400\nquit\n");
    });
    test::RunningBackend->AddScript("wait 2500\n" + test::BarMenuEntry('K', 37, 3498));
}

class DentalMillingProgramRun : public test::ProgramRun {};

TEST_F(DentalMillingProgramRun, MillObjectFromTheMenuFillsTheStageLayers) {
    WriteParams(1, 0);
    DmrLook = DmrSeen{};
    std::filesystem::create_directories(RunPath("QDental"));
    test::CrownOracle(RunDir(), "make crown crown.TMP");
    ASSERT_TRUE(test::PackCrownProject(RunDir(), 1, "crown.QPR", test::ReadVectorRecords, -2.75f));
    // Record 75: blank 1 and coarse cells, record 9 the run folder.
    TDentalJobParams job = test::FactoryDentalJob();
    job.BLANKNR = 1;
    job.RELVAUF = 0.2f;
    job.RELSAUF = 0.1f;
    WriteAll(RunPath("QUOR.PAR"), test::WithDentalJob(ReadAll(RunPath("QUOR.PAR")), job, true));

    EXPECT_EQ(Run("", [] { ShellServices.startWindow = DmrSession; }, false), kExitQuitMessage);
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    ASSERT_EQ(DmrLook.milled, 1) << log;
    const std::string workLog = ReadAll(RunPath("QDental/ARBEIREC.TXT"));
    for (int k = 0; k < 4; ++k) EXPECT_GT(DmrLook.records[k], 20) << "layer " << 8 + k << "\n" << workLog;
    EXPECT_EQ(DmrLook.records[4], 0);
    EXPECT_EQ(DmrLook.names[0], "0\xB0   Vorfr\xE4sen");
    EXPECT_EQ(DmrLook.names[4], "180\xB0 Feinschlichten");
    EXPECT_EQ(DmrLook.numberAfter, -1);
    EXPECT_TRUE(Exists(RunPath("dental-milled.png")));
}

}  // namespace
}  // namespace quor
