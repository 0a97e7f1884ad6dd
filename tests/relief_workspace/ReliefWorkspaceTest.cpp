// The relief workspace's command table and the steps of one command: every
// row reaches its handler (a probe) with the steps its flags name, or the
// not-available line while nothing is registered; the guarded rows, the
// back command and the menu switch; every code of the relief menu sets has
// a row. The count of the entry panel over parked selections, and the
// overlay switches kept per layer.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/DrawingServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_workspace/ParkedContourCount.h"
#include "relief_workspace/ReliefWorkspace.h"
#include "shell/CommandTable.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

struct TProbe {
    int calls = 0;
    u8 flag = 255;
    TCommandCode code = 0;
};
TProbe Probe;
int Rebuilds = 0, ReliefDraws = 0;

void ProbeHandler() {
    ++Probe.calls;
    Probe.flag = ReliefToolEntryFlag;
    Probe.code = CurrentCommand;
    CamError = 7;  // the loop reports and clears it
    ReliefIoState = 3;
}

class ReliefWorkspaceTable : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        Probe = TProbe{};
        Rebuilds = ReliefDraws = 0;
        ReliefAutoRebuildHook = [] { ++Rebuilds; };
        AutoRebuildObjects = 1;
        DrawingServices.drawRelief = [] { ++ReliefDraws; };
        WriteAll(RunPath("MENUREC.TXT"), "");
        OpenMenuFile();
        EnsureCommandTable();
    }
    void MarkStagePaths(u8 mark) {
        std::vector<u8> record(std::size_t(ParamRecordSize(kStagePathRecord)), 0);
        ReadParamRecord(kStagePathRecord, record.data(), i32(record.size()));
        record[std::size_t(kStagePathsFromReliefByte)] = mark;
        WriteParamRecord(kStagePathRecord, record.data(), i32(record.size()));
    }
    void StagePathData(bool present) {
        if (present) WriteVectorRecords(PLayerTmpName(0), {{11, 0, 0, 0}, {10, 5, 0, 0}});
        else CreateEmptyFile(PLayerTmpName(0));
    }
    void Run(TCommandCode code, i16 workspace = 44) {
        CurrentCommand = code;
        RunReliefCommand(workspace);
    }
};

// Every row with a probe registered: the probe runs with the row's flag,
// then the steps the row names, and the error and I/O state are cleared.
TEST_F(ReliefWorkspaceTable, EveryRowReachesItsHandlerWithTheStepsOfItsFlags) {
    MarkStagePaths(1);
    StagePathData(true);
    for (const TReliefCommandRow& row : ReliefCommandRows()) {
        if (row.steps & kRowLoop) continue;
        for (const TCommandCode code : {row.first, row.last}) {
            SCOPED_TRACE(code);
            RegisterReliefWorkspaceCommand(code, code, ProbeHandler);
            Probe = TProbe{};
            Rebuilds = ReliefDraws = 0;
            StagePathsPresent = 0;
            SetLayerContourSwitch(CurrentLayer, 0);
            ShowLayerContours = 1;
            BoxRecorder boxes;
            Run(code);
            EXPECT_EQ(Probe.calls, 1);
            EXPECT_EQ(Probe.code, code);
            EXPECT_EQ(Probe.flag, (row.steps & kRowNewObject) ? 1 : 0);
            EXPECT_EQ(Rebuilds, (row.steps & kRowRefresh) ? 1 : 0);
            EXPECT_EQ(ReliefDraws > 0, (row.steps & kRowRedraw) != 0);
            EXPECT_EQ(StagePathsPresent, (row.steps & kRowStagePaths) ? 1 : 0);
            EXPECT_EQ(ShowLayerContours, (row.steps & kRowContours) ? 0 : 1);
            EXPECT_EQ(CamError, 0);
            EXPECT_EQ(ReliefIoState, 0);
            EXPECT_EQ(WheelZoomEnabled, 1);
            EXPECT_EQ(ReliefToolEntryFlag, 0);
        }
    }
}

// Without a registration a row shows the not-available line; a code without
// a row runs only the steps after every command.
TEST_F(ReliefWorkspaceTable, UnregisteredRowsSayNotAvailableAndCodesWithoutARowDoNothing) {
    ClearReliefWorkspaceCommands();
    MarkStagePaths(1);
    StagePathData(true);
    for (const TCommandCode code : {TCommandCode(1757), TCommandCode(11), TCommandCode(3123)}) {
        Run(code);
        EXPECT_EQ(ReliefRowHandler(code), CommandNotAvailable);
    }
    const std::string log = ReadAll(RunPath("MENUREC.TXT"));
    for (const char* key : {"#1757 : ", "#0011 : ", "#3123 : "})
        EXPECT_NE(log.find(std::string(key)), std::string::npos) << key << log;
    EXPECT_NE(log.find("not available yet"), std::string::npos) << log;
    for (const TCommandCode code : {TCommandCode(1745), TCommandCode(1810), TCommandCode(1901)}) {
        EXPECT_EQ(ReliefCommandRowOf(code), nullptr);
        EXPECT_EQ(ReliefRowHandler(code), nullptr);
        CamError = 5;
        ReliefIoState = 2;
        BoxRecorder boxes;
        const std::size_t before = ReadAll(RunPath("MENUREC.TXT")).size();
        Run(code);
        EXPECT_EQ(CamError, 0);
        EXPECT_EQ(ReliefIoState, 0);
        EXPECT_EQ(CurrentCommand, code);
        // Only the cancel of the error report is logged.
        EXPECT_EQ(ReadAll(RunPath("MENUREC.TXT")).find("not available", before), std::string::npos);
    }
}

// The guarded rows and the stage path output: 1254 without the mark, 42
// with the mark and no path data, the handler with both.
TEST_F(ReliefWorkspaceTable, GuardedRowsNeedTheMarkAndTheOutputNeedsPathData) {
    struct Case {
        TCommandCode code;
        u8 mark;
        bool data;
        const char* box;  // empty: the handler runs
    } cases[] = {
        {9926, 0, true, "Paths were not made from the relief!"},
        {9926, 1, false, "No data to work on"},
        {9926, 1, true, ""},
        {1201, 0, true, "Paths were not made from the relief!"},
        {1201, 1, false, ""},
        {3123, 0, false, "Paths were not made from the relief!"},
        {3123, 1, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " mark " + std::to_string(c.mark) + " data " + std::to_string(c.data));
        RegisterReliefWorkspaceCommand(c.code, c.code, ProbeHandler);
        MarkStagePaths(c.mark);
        StagePathData(c.data);
        Probe = TProbe{};
        BoxRecorder boxes;
        Run(c.code);
        if (*c.box) {
            EXPECT_EQ(Probe.calls, 0);
            ASSERT_FALSE(boxes.Boxes().empty());
            EXPECT_NE(boxes.Boxes()[0].text.find(c.box), std::string::npos) << boxes.Boxes()[0].text;
        } else {
            EXPECT_EQ(Probe.calls, 1);
        }
    }
}

// 9900 leaves from the workspace's own set and goes back to set 44 from
// any other; 9901-9925 and 9927-9950 switch the menu set.
TEST_F(ReliefWorkspaceTable, BackLeavesOrReturnsToSet44AndMenuCodesSwitchTheSet) {
    struct Case {
        i16 workspace, shown;
        TCommandCode code;
        TCommandCode after;
        i16 set;
    } cases[] = {
        {44, 44, 9900, kLeaveWorkspace, 44},
        {44, 48, 9900, 9900, 44},
        {48, 48, 9900, kLeaveWorkspace, 48},
        {45, 49, 9900, 9900, 44},
        {44, 44, 9948, 9948, 48},
        {44, 48, 9945, 9945, 45},
        {44, 44, 9925, 9925, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.workspace) + " in " + std::to_string(c.shown) + ": " + std::to_string(c.code));
        SelectMenu(c.shown);
        Run(c.code, c.workspace);
        EXPECT_EQ(CurrentCommand == kLeaveWorkspace, c.after == kLeaveWorkspace);
        EXPECT_EQ(CurrentMenuSet, c.set);
    }
}

// Every entry of the relief menu sets names a code of the loop's table;
// no entry takes V or X, which leave the workspace.
TEST_F(ReliefWorkspaceTable, EveryCodeOfTheReliefMenuSetsHasARow) {
    int entries = 0;
    for (i16 set = 44; set <= 50; ++set) {
        const auto lines = ReadMenuRecord(set);
        for (const TMenuLine& l : lines) {
            const TCommandCode code = TCommandCode(l.Number());
            if (code == 0) continue;
            ++entries;
            EXPECT_NE(ReliefCommandRowOf(code), nullptr) << "set " << set << ": " << code << " " << l.Caption(18);
            if (set != 44) {
                EXPECT_TRUE(l.HotKey() != 'V' && l.HotKey() != 'X') << code;
            }
        }
        if (set >= 45) {
            bool back = false;
            for (const TMenuLine& l : lines) back = back || l.Number() == 9900;
            EXPECT_TRUE(back || set == 46) << "set " << set << " has no Back entry";
        }
    }
    EXPECT_GT(entries, 60);
}

// The overlay switch of a layer: a layer number past the table (from a
// damaged project) reads as on and writes nothing.
TEST_F(ReliefWorkspaceTable, LayerContourSwitchesStayInsideTheirTable) {
    const std::array<u8, kMaxLayers> before = [] {
        std::array<u8, kMaxLayers> a{};
        std::memcpy(a.data(), LayerContourSwitches, kMaxLayers);
        return a;
    }();
    for (const int layer : {-1, kMaxLayers, 255, 100000}) {
        SetLayerContourSwitch(layer, 0);
        EXPECT_EQ(LayerContourSwitch(layer), 1);
    }
    EXPECT_EQ(std::memcmp(before.data(), LayerContourSwitches, kMaxLayers), 0);
    SetLayerContourSwitch(kMaxLayers - 1, 0);
    EXPECT_EQ(LayerContourSwitch(kMaxLayers - 1), 0);
    CurrentLayer = u8(kMaxLayers - 1);
    ShowLayerContours = 1;
    TakeLayerContourSwitch();
    EXPECT_EQ(ReliefObjectLayerVisible, 0);
    CurrentLayer = 200;  // a damaged project's layer
    TakeLayerContourSwitch();
    EXPECT_EQ(ReliefObjectLayerVisible, 1);
    CurrentLayer = 0;
}

// The entry panel of an empty parked selection and of one closed square:
// the values, and a PNG of each.
TEST_F(ReliefWorkspaceTable, EntryPanelShowsWhatThePoolHolds) {
    const std::string none = MessageText(kMsgEmptyValue, -39).substr(0, 11);
    CreateEmptyFile("VekArZw.TMP");
    std::array<std::string, 7> labels, values;
    ReliefEntryInfoTexts(labels, values);
    EXPECT_EQ(values[0].substr(0, 11), none);  // no working relief
    EXPECT_EQ(values[3].substr(0, 11), none);
    EXPECT_EQ(values[4], "0");
    EXPECT_EQ(values[5], "0");
    EXPECT_EQ(values[6], "0");
    ShowReliefEntryInfo();
    Backend().DumpPng(RunPath("entry-empty-pool.png"));
    EXPECT_TRUE(Exists(RunPath("entry-empty-pool.png")));
    WriteVectorRecords("VekArZw.TMP", {{11, 0, 0, 0}, {10, 9, 0, 0}, {10, 9, 9, 0}, {10, 0, 0, 0}});
    ReliefEntryInfoTexts(labels, values);
    EXPECT_EQ(values[3], "");
    EXPECT_EQ(values[4], "4");
    EXPECT_EQ(values[5], "1");
    EXPECT_EQ(values[6], "0");
    ShowReliefEntryInfo();
    Backend().DumpPng(RunPath("entry-closed-pool.png"));
}

// ---- The count of the entry panel -------------------------------------------------------

std::string Records(const std::vector<TVectorRecord>& records) {
    std::string bytes;
    for (const TVectorRecord& r : records) {
        char b[13];
        b[0] = char(r.kind);
        std::memcpy(b + 1, &r.x, 4);
        std::memcpy(b + 5, &r.y, 4);
        std::memcpy(b + 9, &r.value, 4);
        bytes.append(b, 13);
    }
    return bytes;
}

class ParkedContours : public RunDirTest {};

TEST_F(ParkedContours, CountsPointsAndClosedAndOpenContours) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const std::string square = Records({{11, 0, 0, 0}, {10, 5, 0, 0}, {10, 5, 5, 0}, {10, 0, 0, 0}});
    const std::string open = Records({{11, 0, 0, 0}, {10, 5, 0, 0}, {12, 5, 5, 0}});
    struct Case {
        const char* name;
        std::string bytes;
        i64 points, closed, open;
    } cases[] = {
        {"empty", "", 0, 0, 0},
        {"one closed contour, the last of the file", square, 4, 1, 0},
        {"closed then open", square + open, 7, 1, 1},
        {"open then closed", open + square, 7, 1, 1},
        {"other kinds skipped", Records({{11, 0, 0, 0}, {3, 9, 9, 0}, {10, 0, 0, 0}, {200, 1, 1, 0}}), 2, 1, 0},
        {"a lone move-to is no contour", Records({{11, 0, 0, 0}, {11, 4, 4, 0}, {10, 4, 5, 0}}), 3, 0, 1},
        {"a cut record is left out", square + std::string("\x0A\x01\x02", 3), 4, 1, 0},
        {"points without a move-to", Records({{10, 1, 1, 0}, {10, 2, 2, 0}}), 2, 0, 0},
        {"a start that is no number is never the end",
         Records({{11, nan, 0, 0}, {10, 5, 0, 0}, {10, nan, 0, 0}}), 3, 0, 1},
    };
    for (const Case& c : cases) {
        WriteAll(RunPath("VekArZw.TMP"), c.bytes);
        const TParkedContourCount n = CountParkedContours("VekArZw.TMP");
        EXPECT_EQ(n.pointRecords, c.points) << c.name;
        EXPECT_EQ(n.closed, c.closed) << c.name;
        EXPECT_EQ(n.open, c.open) << c.name;
    }
    // A missing file counts nothing; a contour across the 5000-record
    // blocks counts once.
    EXPECT_EQ(CountParkedContours("NoSuch.TMP").pointRecords, 0);
    std::vector<TVectorRecord> long_{{11, 0, 0, 0}};
    for (int k = 1; k < 7000; ++k) long_.push_back({10, f32(k % 50), f32(k / 50), 0});
    long_.push_back({10, 0, 0, 0});
    WriteAll(RunPath("VekArZw.TMP"), Records(long_));
    const TParkedContourCount n = CountParkedContours("VekArZw.TMP");
    EXPECT_EQ(n.pointRecords, 7001);
    EXPECT_EQ(n.closed, 1);
    EXPECT_EQ(n.open, 0);
}

}  // namespace
}  // namespace quor::test
