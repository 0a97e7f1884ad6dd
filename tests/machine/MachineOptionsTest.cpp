// The tool-probe, job-repeat, display and further option dialogs of the
// machine window: the per-type field masks as one table, the job repeats
// that exclude an array, and the tool-probe dialog's refusals before a jog
// from scripted keys on the headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineOps.h"
#include "machine/MachineOptionsDialog.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineSetupValues.h"
#include "machine/MachineWindow.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"

namespace quor::test {
namespace {

using Fields = std::vector<int>;

TEST(MachineOptionMasks, ShownFieldsPerTypeAndDialog) {
    const Fields probeAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const Fields repeatAll = {1, 2, 3, 4, 5, 6, 7, 8, 9}, repeatMost = {1, 2, 3, 4, 5, 6, 7, 9};
    const Fields furtherAll = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    const struct {
        TSetupDialog dialog;
        u8 type;
        Fields shown;
    } cases[] = {
        {TSetupDialog::ToolProbe, 0, {1, 3, 6, 7, 8, 9, 10, 11}},
        {TSetupDialog::ToolProbe, 1, {}},
        {TSetupDialog::ToolProbe, 2, {1, 2, 3, 6, 7, 8, 9, 10, 11}},
        {TSetupDialog::ToolProbe, 3, {}},
        {TSetupDialog::ToolProbe, 4, probeAll},
        {TSetupDialog::ToolProbe, 5, {1, 3, 4, 6, 7, 8, 9, 10, 11}},
        {TSetupDialog::ToolProbe, 6, probeAll},
        {TSetupDialog::ToolProbe, 10, probeAll},
        {TSetupDialog::JobRepeat, 0, repeatMost},
        {TSetupDialog::JobRepeat, 2, repeatMost},
        {TSetupDialog::JobRepeat, 5, repeatMost},
        {TSetupDialog::JobRepeat, 6, repeatAll},
        {TSetupDialog::JobRepeat, 7, repeatAll},
        {TSetupDialog::JobRepeat, 8, repeatAll},
        {TSetupDialog::JobRepeat, 9, repeatMost},
        {TSetupDialog::JobRepeat, 10, repeatMost},
        {TSetupDialog::JobRepeat, 11, repeatAll},
        {TSetupDialog::JobRepeat, 200, repeatAll},
        {TSetupDialog::Display, 2, {1, 2, 4}},
        {TSetupDialog::Display, 9, {1, 2, 4}},
        {TSetupDialog::Further, 0, {3, 6, 7}},
        {TSetupDialog::Further, 1, {1, 2, 3, 6}},
        {TSetupDialog::Further, 2, {1, 2, 3, 4, 5, 6, 7, 13}},
        {TSetupDialog::Further, 3, {2, 6}},
        {TSetupDialog::Further, 4, {1, 2, 3, 6, 7, 11}},
        {TSetupDialog::Further, 5, {1, 2, 3, 4, 5, 6, 7}},
        {TSetupDialog::Further, 6, furtherAll},
        {TSetupDialog::Further, 7, furtherAll},
        {TSetupDialog::Further, 8, {3, 6, 7, 11}},
        {TSetupDialog::Further, 10, {3, 6, 7, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dialog " + std::to_string(int(c.dialog)) + " type " + std::to_string(c.type));
        EXPECT_EQ(ShownSetupFields(SetupFieldMask(c.dialog, c.type)), c.shown);
    }
    // Every field of the four dialogs has its place in the record.
    const struct {
        TSetupDialog dialog;
        std::size_t fields;
        i16 firstOffset, lastOffset;
    } layouts[] = {{TSetupDialog::ToolProbe, 11, 395, 422},
                   {TSetupDialog::JobRepeat, 9, 3894, 3911},
                   {TSetupDialog::Display, 4, 3913, 0},
                   {TSetupDialog::Further, 13, 3925, 3946}};
    for (const auto& l : layouts) {
        const auto& defs = SetupFieldDefs(l.dialog);
        ASSERT_EQ(defs.size(), l.fields);
        EXPECT_EQ(defs.front().offset, l.firstOffset);
        EXPECT_EQ(defs.back().offset, l.lastOffset);
    }
}

TEST(MachineOptionMasks, ReferenceStationOnlyInsideTheTable) {
    TMachineSetup s{};
    for (const auto& [stored, station] : std::vector<std::pair<i16, int>>{{1, 1}, {99, 99}, {0, 0}, {100, 0}, {-3, 0}}) {
        s.MeasureStation = stored;
        EXPECT_EQ(ReferenceStation(s), station) << stored;
    }
}

class MachineOptionsScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        if (!ParamBlock) NewParamBlock();
        DefaultMachineSetupParams();
    }
    TMachineWindow Window(u8 type) {
        TMachineWindow w;
        w.setup = ReadMachineSetup();
        w.setup.MachineType = type;
        w.type = type;
        WriteMachineSetup(w.setup);
        return w;
    }
    void Keys(const std::string& keys) { Script("polls 20\n" + keys + "\n"); }
    static std::string Downs(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "key Down\nwait 20\n";
        return s;
    }
};

TEST_F(MachineOptionsScreen, RepeatsSwitchTheArrayOff) {
    const struct {
        char arrayMode;
        std::string count;
        i16 wantCount;
        char wantArray;
        bool box;
    } cases[] = {{'J', "5", 5, 'N', true}, {'J', "0", 0, 'J', false}, {'N', "7", 7, 'N', false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.arrayMode) + " " + c.count);
        TMachineWindow w = Window(kMachineZrk);
        w.setup.ArrayMode = c.arrayMode;
        w.setup.RepeatCount = 3;
        WriteMachineSetup(w.setup);
        BoxRecorder boxes(kIdOk);
        // Field 9 is the eighth shown on a ZRK (field 8 hidden).
        Keys(Downs(7) + TypedField(c.count));  // Enter on the last field confirms
        JobRepeatSettings(w);
        EXPECT_TRUE(Backend().ScriptEmpty());
        const TMachineSetup stored = ReadMachineSetup();
        EXPECT_EQ(i16(stored.RepeatCount), c.wantCount);
        EXPECT_EQ(stored.ArrayMode, c.wantArray);
        ASSERT_EQ(boxes.Boxes().size(), c.box ? 1u : 0u);
        if (c.box) {
            EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgArrayAndRepeats, -kMessageTextLength) + "\r\n" +
                                            MessageText(kMsgArrayAndRepeats2, -kMessageTextLength));
        }
    }
    // Esc writes nothing.
    TMachineWindow w = Window(kMachineZrk);
    w.setup.RepeatCount = 2;
    WriteMachineSetup(w.setup);
    Keys(Downs(7) + "key Ctrl+Y\nwait 20\ntext 9\nwait 20\nkey Esc");
    JobRepeatSettings(w);
    EXPECT_EQ(i16(ReadMachineSetup().RepeatCount), 2);
}

TEST_F(MachineOptionsScreen, ToolProbeDialogPerType) {
    // Types 1 and 3 open nothing (an open dialog would wait for keys that
    // never come: the watchdog fails the test).
    for (u8 type : {kMachineNone, kMachineDinIso}) {
        TMachineWindow w = Window(type);
        w.setup.ProbeHeight = 4.0f;
        ToolProbeSettings(w);
        EXPECT_FLOAT_EQ(f32(ReadMachineSetup().ProbeHeight), 2.0f) << int(type);
    }
    // A ZRK's dialog: the height typed into field 11 (the ninth shown) is
    // stored scaled by the length factor.
    TMachineWindow w = Window(kMachineZrk);
    w.setup.SetupValue5 = 2.0f;
    w.setup.ProbePosX = 12.0f;
    WriteMachineSetup(w.setup);
    Keys(Downs(8) + TypedField("3.5"));
    ToolProbeSettings(w);
    EXPECT_TRUE(Backend().ScriptEmpty());
    const TMachineSetup stored = ReadMachineSetup();
    EXPECT_FLOAT_EQ(f32(stored.ProbeHeight), 7.0f);
    EXPECT_FLOAT_EQ(f32(stored.ProbePosX), 12.0f);
    EXPECT_EQ(u8(stored.ProbeMode), u8(w.setup.ProbeMode));
}

// Teaching the probe height (F2 on field 11) reads the reference tool's
// Length, never its X: a station with an X but no length asks first (no:
// nothing moves, nothing is written). A station number outside 1..99 is
// refused with its box.
TEST_F(MachineOptionsScreen, HeightTeachingReadsTheStationLength) {
    const struct {
        i16 stored, used;
    } cases[] = {{3, 3}, {42, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TMachineWindow w = Window(kMachineZrk);
        for (TToolStation& st : w.setup.Stations) st.Length = 1;
        w.setup.MeasureStation = c.stored;
        w.setup.Stations[c.used - 1].X = 5.0f;
        w.setup.Stations[c.used - 1].Length = 0.0f;
        w.setup.ProbeHeight = 2.0f;
        WriteMachineSetup(w.setup);
        BoxRecorder boxes(kIdNo);
        Keys(Downs(8) + "key F2");
        CamError = 0;
        ToolProbeSettings(w);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgNoReferenceLength, -kMessageTextLength) + "\r\n" +
                                        MessageText(kMsgNoReferenceLength2, -kMessageTextLength) + "\r\n" +
                                        MessageText(kMsgProbeContinueAnyway, -kMessageTextLength));
        EXPECT_FLOAT_EQ(f32(ReadMachineSetup().ProbeHeight), 2.0f);
        EXPECT_EQ(MachineErrorState, 0);
    }
    for (i16 stored : {i16(0), i16(100), i16(-1)}) {
        TMachineSetup s{};
        s.MeasureStation = stored;
        BoxRecorder boxes(kIdOk);
        EXPECT_TRUE(RefuseReferenceStation(s));
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgReferenceStationRange, -kMessageTextLength));
    }
}

TEST_F(MachineOptionsScreen, DisplayAndFurtherOptions) {
    // Display: the two switches stored on OK; the third byte is not shown.
    TMachineWindow w = Window(kMachineZrk);
    w.setup.GraphicOutput = 'J';
    w.setup.TableView = 'N';
    w.setup.PreviewRecord = 'J';
    WriteMachineSetup(w.setup);
    Keys("key F1");
    DisplayOptions(w);
    TMachineSetup stored = ReadMachineSetup();
    EXPECT_EQ(stored.GraphicOutput, 'J');
    EXPECT_EQ(stored.TableView, 'N');
    EXPECT_EQ(stored.PreviewRecord, 'J');
    // Further options of a ZRK: the second spindle offset is its eighth field.
    w = Window(kMachineZrk);
    Keys(Downs(7) + TypedField("-12.5"));
    FurtherOptions(w);
    EXPECT_TRUE(Backend().ScriptEmpty());
    stored = ReadMachineSetup();
    EXPECT_FLOAT_EQ(f32(stored.SecondSpindleOffset), -12.5f);
    // Esc keeps the record.
    Keys(Downs(7) + "key Ctrl+Y\nwait 20\ntext 30\nwait 20\nkey Esc");
    FurtherOptions(w);
    EXPECT_FLOAT_EQ(f32(ReadMachineSetup().SecondSpindleOffset), -12.5f);
}

}  // namespace
}  // namespace quor::test
