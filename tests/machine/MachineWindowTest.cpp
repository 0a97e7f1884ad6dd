// The machine window without a whole program: the type argument, the entry
// states per type, the tool-length and probing entries on machines without
// tool places or lengths, the tools of the job by job state, and entries
// nobody provides yet saying so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../toolpath/PathRecordFiles.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolDefaults.h"
#include "machine/MachineWindow.h"
#include "shell/MenuBar.h"
#include "shell/CommandTable.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

std::string WindowText(i16 n) { return MessageText(n, -kMessageTextLength); }

class MachineWindowTest : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        DefaultMachineSetupParams();
        ClearMachineActions();
        OpenMenuFile();
        EnsureCommandTable();
    }
    void TearDown() override {
        ClearMachineActions();
        CloseMenuFile();
        FreeMenuTables();
        HeadlessTest::TearDown();
    }
    TMachineWindow Window(u8 type, u8 places) {
        TMachineWindow w;
        w.setup = ReadMachineSetup();
        w.setup.MachineType = type;
        w.setup.ToolPlaces = places;
        w.type = type;
        return w;
    }
};

TEST_F(MachineWindowTest, TypeArgumentAndAJobThatCannotRun) {
    TMachineSetup stored = ReadMachineSetup();
    stored.MachineType = kMachineZrk;
    WriteMachineSetup(stored);
    WriteRecordFile(RunPath("EMPTY.TMP"), {});
    struct Case {
        i16 argument;
        const char* shown;
    } const cases[] = {{-1, "Machine:TARM ZRK"}, {0, "Machine:MIMAKI"}, {9, "Machine:Roland 3D"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        BoxRecorder boxes;
        // An empty job: its message, and the window closes without its loop
        // (nothing in the script to read).
        MachineWindow("EMPTY.TMP", c.argument);
        EXPECT_EQ(CurrentMenuSet, kMachineMenuSet);
        EXPECT_EQ(MenuListEntries[0].caption.Str(), c.shown);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(WindowText(42)), std::string::npos);
        // The stored type stays.
        EXPECT_EQ(ReadMachineSetup().MachineType, kMachineZrk);
    }
}

TEST_F(MachineWindowTest, EntryStatesAndNamesByType) {
    const char* const names[] = {"MIMAKI",   "undef",     "TARM ZRK",   "DIN/ISO",   "vhf cnc750", "Kuhlmann",
                                 "PC - NC",  "isel CPM",  "Gravograph", "Roland 3D", "Roland 2D",  "undef"};
    for (u8 type = 0; type <= 11; ++type) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(MachineTypeName(type), names[type]);
        const bool plotting = type == 4 || type == 8 || type == 9 || type == 10;
        for (int entry : {4, 10}) EXPECT_EQ(MachineMenuEntryEnabled(entry, type), !plotting) << entry;
        EXPECT_EQ(MachineMenuEntryEnabled(14, type), type == 2);
        for (int entry : {1, 2, 3, 5, 6, 7, 9, 11, 12, 13, 15}) EXPECT_TRUE(MachineMenuEntryEnabled(entry, type));
    }
}

TEST_F(MachineWindowTest, ToolLengthEntriesWithoutPlacesOrLengths) {
    const std::string noPlaces =
        WindowText(kMsgNoToolPlaces1) + "\r\n" + WindowText(kMsgNoToolPlaces2) + "\r\n" + WindowText(kMsgNoToolPlaces3);
    const std::string noLengths = WindowText(kMsgNoToolLengths1) + "\r\n" + WindowText(kMsgNoToolLengths2);
    static int wizardRuns = 0;
    RegisterMachineAction(TMachineAction::ToolProbeWizard, [](TMachineWindow&, i16) { ++wizardRuns; });
    struct Case {
        u8 type, places;
        void (*entry)(TMachineWindow&);
        std::string box;  // empty: no box
        int wizard;
    } const cases[] = {
        {kMachineZrk, 0, MachineToolLengthMenu, noPlaces, 0},
        {kMachineZrk, 0, MachineToolProbeEntry, noPlaces, 0},
        {kMachineVhf, 4, MachineToolLengthMenu, noLengths, 0},
        {kMachineRoland2D, 0, MachineToolProbeEntry, noLengths, 0},
        {kMachinePcNc, 3, MachineToolProbeEntry, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        wizardRuns = 0;
        BoxRecorder boxes;
        TMachineWindow w = Window(c.type, c.places);
        c.entry(w);
        if (c.box.empty()) {
            EXPECT_TRUE(boxes.Texts().empty());
        } else {
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], c.box);
        }
        EXPECT_EQ(wizardRuns, c.wizard);
    }
}

TEST_F(MachineWindowTest, ToolsOfTheJobByState) {
    struct Case {
        i16 status;
        i16 message;
    } const cases[] = {{kMachineJobNotPrepared, 840}, {kMachineJobEmpty, 42}, {kMachineJobNoHeader, 42}, {5, 42}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        BoxRecorder boxes;
        TMachineWindow w = Window(kMachineZrk, 1);
        w.job.status = c.status;
        MachineJobTools(w);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_NE(boxes.Texts()[0].find(WindowText(c.message)), std::string::npos);
    }
}

TEST_F(MachineWindowTest, ToolChangesThatConcernTheRun) {
    TToolRecord base{};
    InitToolRecord(base, 3);
    base.Nam = "V-cutter";
    struct Case {
        const char* what;
        void (*edit)(TToolRecord&);
        bool changed;
    } const cases[] = {
        {"nothing", [](TToolRecord&) {}, false},
        {"name", [](TToolRecord& t) { t.Nam = "Other"; }, true},
        {"station", [](TToolRecord& t) { t.WSt = 7; }, true},
        {"depth", [](TToolRecord& t) { t.FEt = 3; }, true},
        {"clearance", [](TToolRecord& t) { t.Off = 9; }, true},
        {"tool life", [](TToolRecord& t) { t.StZ = 500; }, true},
        {"plunge feed", [](TToolRecord& t) { t.EVZ = 0.25f; }, true},
        {"colour only", [](TToolRecord& t) { t.colour = 12; }, false},
        {"cut depths only", [](TToolRecord& t) { t.depth[2] = 4; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TToolRecord edited = base;
        c.edit(edited);
        EXPECT_EQ(JobToolChanged(edited, base), c.changed);
    }
}

// Entries another module provides answer "not available" until it
// registers, and run its handler once it has.
TEST_F(MachineWindowTest, EntriesOfOtherModules) {
    for (TCommandCode code : {3208, 3209, 3223, 3224, 3225, 3226, 3227, 3228, 3229}) {
        SCOPED_TRACE(code);
        TMachineWindow w = Window(kMachineZrk, 1);
        CurrentCommand = code;
        const u8 view = ViewKind;
        RunMachineWindowCommand(w, i16(code));
        EXPECT_EQ(ViewKind, view);
        const std::string log = ReadAll(RunPath("MENUREC.TXT"));
        EXPECT_NE(log.find("#" + std::to_string(code)), std::string::npos);
    }
    static std::vector<i16> kinds;
    kinds.clear();
    RegisterMachineAction(TMachineAction::JobCommand, [](TMachineWindow&, i16 kind) {
        kinds.push_back(kind);
        EXPECT_EQ(ViewKind, 97);
    });
    RegisterMachineAction(TMachineAction::ToolChange, [](TMachineWindow&, i16 kind) { kinds.push_back(kind); });
    TMachineWindow w = Window(kMachineZrk, 1);
    for (i16 code : {3224, 3225, 3226, 3227, 3223}) RunMachineWindowCommand(w, code);
    EXPECT_EQ(kinds, (std::vector<i16>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ViewKind, 20);
}

}  // namespace
}  // namespace quor::test
