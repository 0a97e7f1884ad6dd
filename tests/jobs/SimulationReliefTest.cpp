// The user's relief across the simulation runs on the headless screen: a
// normal end, Esc, a tool without a profile, a damaged path, the form
// rendered lit, the plain 2D player and the form without light,
// each with a relief backup of the user's own: afterwards the working
// relief and the backup are byte for byte what they were, and nothing is
// left parked. A run cut off leaves the parked relief, which the next
// start puts back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SimulationTestSupport.h"
#include "foundation/base/CamState.h"
#include "foundation/base/StandIns.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "jobs/SimulationMenu.h"
#include "jobs/SimulationRelief.h"
#include "relief/ReliefTestFiles.h"
#include "support/Headless.h"
#include "support/RecordBuilders.h"
#include "support/ViewSetup.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

class SimulationReliefSafety : public test::HeadlessTest {
protected:
    SimulationReliefSafety() : HeadlessTest(640, 480) {}
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        test::LoadTestPalette();
        test::PlaceView(test::kView640);
        CurrentLayer = 0;
        LayoutLimits = MakeBox(0, 0, 40, 30);
        PutTool(test::SimTestTool(0, 0, 1, 1, 0.4f, 1.2f), CurrentLayer);
        // A contour of 60 mm: 3 s at 1.2 m/min.
        const std::string layer = CurrentLayerFile();
        test::WriteSimPath(RunPath(layer.substr(layer.rfind('\\') + 1)), {test::M(5, 5), test::L(25, 5), test::L(25, 15), test::L(5, 15),
                                                test::L(5, 5)});
        ClearStandInCalls();
    }
    void TearDown() override {
        CamError = 0;
        HeadlessTest::TearDown();
    }
    std::string UserRelief(i16 base) {
        test::ReliefSpec spec{.rows = 6, .columns = 7, .zmin = base, .zmax = i16(base + 41), .dx = 2, .dy = 2};
        std::vector<i16> h(42);
        for (i32 k = 0; k < 42; ++k) h[std::size_t(k)] = i16(base + k);
        return test::ReliefFileBytes(spec, h);
    }
};

TEST_F(SimulationReliefSafety, EveryEndGivesTheUsersReliefBack) {
    struct Case {
        const char* what;
        bool withBackup;
        std::string script;
        std::function<void()> run;
        std::function<void()> check;
    };
    const std::string damaged = "DAMAGED.TMP";
    const std::string degenerate = "NOPROF.TMP";
    test::WriteSimPath(damaged, {test::M(5, 5), test::L(std::nanf(""), 5)});
    // The file's own tool has no shaft: its profile is empty.
    test::WriteSimPath(degenerate, {test::R(150, 0, 1, 0), test::R(151, 0, 0, 0), test::R(156, 1.2f, 0.4f, 0),
                                    test::R(157, 20000, 0, 1), test::M(5, 5), test::L(25, 5), test::R(9, 0, 0)});
    const std::vector<Case> cases = {
        {"3D to the end", true, "",
         [] { Run3DSimulation(CurrentLayerFile(), 2, false, 1.0f, 80, 2); },
         [] {
             f64 total = 0, processed = 0;
             LastSimulationLengths(total, processed);
             EXPECT_NEAR(total, 60.0, 1e-3);
             EXPECT_NEAR(processed, 60.0, 1e-3);
             EXPECT_EQ(CamError, 0);
         }},
        {"3D to the end, no backup before", false, "",
         [] { Run3DSimulation(CurrentLayerFile(), 2, true, 1.0f, 80, 2); }, [] {}},
        {"3D with Esc", true, "move 1 1\nwait 1000\nkey Esc\nanswer yes\n",
         [] { Run3DSimulation(CurrentLayerFile(), 2, false, 1.0f, 80, 2); },
         [] {
             f64 total = 0, processed = 0;
             LastSimulationLengths(total, processed);
             EXPECT_EQ(CamError, 1);
             EXPECT_GT(processed, 5.0);
             EXPECT_LT(processed, 40.0);
         }},
        {"3D with a tool without profile", true, "",
         [&] { Run3DSimulation(degenerate, 2, false, 1.0f, 80, 2); },
         [] { EXPECT_EQ(CamError, 1); }},
        {"3D with a damaged path", true, "answer ok\n",
         [&] { Run3DSimulation(damaged, 2, false, 1.0f, 80, 2); }, [] { EXPECT_GT(CamError, 0); }},
        {"2D over the form", true, "",
         [] { PlayPathFile(CurrentLayerFile(), 12, true, 4.0f, true, 2, false, false); },
         [] { EXPECT_EQ(CamError, 0); }},
        {"2D over the form, lit", true, "",
         [] { PlayPathFile(CurrentLayerFile(), 12, true, 4.0f, true, 2, true, false); },
         [] {
             // The light option renders the milled relief lit.
             EXPECT_FALSE(StandInCalled("SimulationServices.renderLitRelief"));
             EXPECT_EQ(CamError, 0);
         }},
        {"2D plain with Esc", true, "move 1 1\nwait 500\nkey Esc\nanswer yes\n",
         [] { PlayPathFile(CurrentLayerFile(), 12, false, 1.0f, false, 1, false, true); },
         [] { EXPECT_EQ(CamError, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string mine = UserRelief(10), backup = UserRelief(500);
        WriteAll(RunPath("RELAR0.TMR"), mine);
        if (c.withBackup) {
            WriteAll(RunPath("RELAR0.BAK"), backup);
        } else {
            std::remove(RunPath("RELAR0.BAK").c_str());
        }
        if (!c.script.empty()) Script(c.script);
        CamError = 0;
        c.run();
        c.check();
        EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
        if (c.withBackup) {
            EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), backup);
        } else {
            EXPECT_FALSE(Exists(RunPath("RELAR0.BAK")));
        }
        EXPECT_FALSE(Exists(RunPath(kSimParkedRelief)));
        EXPECT_FALSE(Exists(RunPath(kSimParkedReliefBak)));
        test::Drain(Backend());
    }
}

TEST_F(SimulationReliefSafety, ARunCutOffIsPutRightAtTheNextStart) {
    const std::string mine = UserRelief(10), backup = UserRelief(500);
    WriteAll(RunPath("RELAR0.TMR"), mine);
    WriteAll(RunPath("RELAR0.BAK"), backup);
    {
        // What a crash in the middle leaves: both parked, the scratch and a
        // milled form in their places.
        TSimulationReliefGuard parked(true);
        WriteAll(RunPath("RELAR0.TMR"), UserRelief(-300));
        WriteAll(RunPath("RELAR0.BAK"), UserRelief(-600));
        ASSERT_EQ(ReadAll(RunPath(kSimParkedRelief)), mine);
        // The guard's end is the normal way out; a crash never gets there,
        // so the parked files are copied back as the crash left them.
        const std::string parkedRelief = ReadAll(RunPath(kSimParkedRelief));
        const std::string parkedBak = ReadAll(RunPath(kSimParkedReliefBak));
        parked.Restore();
        WriteAll(RunPath(kSimParkedRelief), parkedRelief);
        WriteAll(RunPath(kSimParkedReliefBak), parkedBak);
        WriteAll(RunPath("RELAR0.TMR"), UserRelief(-300));
    }
    RecoverSimulationRelief();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), mine);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.BAK")), backup);
    EXPECT_FALSE(Exists(RunPath(kSimParkedRelief)));
    // Without a working relief before the run, none after it.
    std::remove(RunPath("RELAR0.TMR").c_str());
    {
        TSimulationReliefGuard parked(false);
        WriteAll(RunPath("RELAR0.TMR"), UserRelief(-300));
    }
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
}

}  // namespace
}  // namespace quor
