// The line and cylinder relief tool through its entry in the relief
// workspace's command table, driven by keys on its side menu: a preview
// then cancel leaves the working relief byte for byte and erases the run's
// own profile copy; the ends toggled twice and the type cycled three times
// come back, and the apply sweeps as the engine does and stores the STRECK
// line; an inactive mode warns before its preview; without the undo copy
// the preview is refused and the relief stays. PNGs of the preview are
// kept in the run directory of a failing run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ProfileSweep.h"
#include "relief/ProfileSweepMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefTestFiles.h"
#include "relief/ReliefToolKit.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "support/Headless.h"
#include "toolpath/PropertyStore.h"

namespace quor {
namespace {

using SmRecs = std::vector<TVectorRecord>;

std::string SmBytes(const SmRecs& r) {
    return std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord));
}

// Two contours: a line and an open corner.
const SmRecs kSmContours = {MakeRecord(11, 3, 3), MakeRecord(10, 12, 5), MakeRecord(11, 4, 12),
                            MakeRecord(10, 9, 9), MakeRecord(10, 14, 13)};

class ProfileSweepMenu : public test::HeadlessTest {
protected:
    void SetUp() override {
        test::HeadlessTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        std::filesystem::create_directories(RunPath("PROJECT"));
        preselect_ = PreselectMode;
        PreselectMode = 1;
        layer_ = CurrentLayer;
        CurrentLayer = 3;
        CreatePropertyStore();
        test::ReliefSpec s;
        s.rows = s.columns = 64;
        s.dx = s.dy = 0.25f;
        s.dz = 0.02f;
        std::vector<i16> h(64 * 64);
        for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 64);
        s.zmax = 63;
        WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(s, h));
        WriteAll(RunPath(ParkedSelectionFile), SmBytes(kSmContours));
    }
    void TearDown() override {
        PreselectMode = preselect_;
        CurrentLayer = layer_;
        CamError = 0;
        ReliefIoState = 0;
        test::HeadlessTest::TearDown();
    }
    // Down n times outlines entry n of the side menu; Enter takes it.
    static std::string Entry(int n) {
        std::string s = "move 10 600\nwait 50\n";
        for (int k = 0; k < n; ++k) s += "key Down\nwait 20\n";
        return s + "key Enter\nwait 200\n";
    }
    static std::string Leave() { return "move 10 600\nwait 50\nkey Esc\nwait 200\n"; }
    void Run() {
        const TCommandHandler h = ReliefWorkspaceHandlerOf(kProfileSweepCommand);
        ASSERT_EQ(h, ProfileSweepCommand);
        h();
        test::Drain(Backend());
    }
    std::string ProjectCopy() { return RunPath("PROJECT/LINE0001.PLI"); }

private:
    i16 preselect_ = 0;
    u8 layer_ = 0;
};

TEST_F(ProfileSweepMenu, PreviewThenCancelLeavesTheReliefAsItWas) {
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    Script(Entry(6) + "png sweep-preview.png\n" + Leave());
    Run();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    // The standard profile's copy of this run is gone; the contours are
    // back in the parked selection.
    EXPECT_FALSE(Exists(ProjectCopy()));
    EXPECT_EQ(ReadAll(RunPath(ParkedSelectionFile)).size(), SmBytes(kSmContours).size());
    EXPECT_EQ(ReadAll(RunPath(kPropertyStoreFile)).find("STRECK"), std::string::npos);
}

TEST_F(ProfileSweepMenu, ToggledEndsAndCycledTypesComeBackAndTheApplySweeps) {
    const std::string start = ReadAll(RunPath("RELAR0.TMR"));
    Script(Entry(2) + Entry(2) + Entry(3) + Entry(3) + Entry(3) + Entry(6) + "png sweep-preview.png\n" + Entry(7));
    Run();
    ASSERT_TRUE(Exists(ProjectCopy()));
    const std::string applied = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_NE(applied, start);
    // The engine on the same start: the same relief.
    WriteAll(RunPath("RELAR0.TMR"), start);
    WriteAll(RunPath(kToolSelectionFile), SmBytes(kSmContours));
    SweepProfileCommand(ReliefProjectFolder() + "LINE0001.PLI", 0, 1, cmAdd, 0, 1, 0);
    EXPECT_EQ(test::ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), test::ReliefHeights(applied));
    // Each contour is an object of its own with the same line.
    EXPECT_EQ(ReadAll(RunPath(kPropertyStoreFile)),
              "#000001\r\nSTRECK \"LINE0001.PLI\" 1 4 0 0\r\n#000002\r\nSTRECK \"LINE0001.PLI\" 1 4 0 0\r\n");
    // Stored in the object layer, each keeps its tag for the rebuild.
    const std::string layer = ReadAll(RunPath(ReliefObjectLayerFile));
    std::vector<f32> tags;
    for (std::size_t at = 0; at + 13 <= layer.size(); at += 13) {
        f32 z = 0;
        std::memcpy(&z, layer.data() + at + 9, 4);
        if (layer[at] == 11) tags.push_back(z);
    }
    EXPECT_EQ(tags, (std::vector<f32>{-1001.0f, -1002.0f}));
}

TEST_F(ProfileSweepMenu, InactiveModeWarnsBeforeItsPreview) {
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    // Entry 5 opens the combine-mode menu; its seventh entry is InActiv.
    Script(Entry(5) + Entry(7) + Entry(6) + "answer ok\nwait 200\n" + Leave());
    Run();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

TEST_F(ProfileSweepMenu, WithoutTheUndoCopyThePreviewIsRefused) {
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    std::filesystem::create_directory(RunPath("RELAR00.BAK"));
    Script("answer ok\nwait 200\n" + Entry(6) + "answer ok\nwait 200\n" + Entry(7) + "answer ok\nwait 200\n" + Leave());
    Run();
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_EQ(ReadAll(RunPath(kPropertyStoreFile)).find("STRECK"), std::string::npos);
}

}  // namespace
}  // namespace quor
