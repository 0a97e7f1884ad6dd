// The set-up dialogs from scripted keys: the forced line values that stay
// in the copy after Esc, the Mimaki parity that reopens the dialog, the
// port each type allows, the resolution button on a hidden-field layout,
// ToolPlaces to 0, and the masked text box with its geometry.
#include <gtest/gtest.h>

#include <string>

#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineSetupDialog.h"
#include "machine/MachineWindow.h"
#include "support/Headless.h"
#include "support/MenuScript.h"
#include "support/Recorders.h"
#include "ui/MenuLists.h"
#include "ui/TextInputBox.h"

namespace quor::test {
namespace {

// Runs the set-up dialogs of the machine window on scripted input and checks where each change
// ends up. A TMachineWindow carries its own copy of the set-up beside the stored record, and the
// tests compare the two after leaving with F1, Enter or Esc. Both start out equal, so a difference
// afterwards comes from the dialog. Input has to be queued before the dialog is called, because
// the call returns only when the dialog is over. Message boxes are caught by a BoxRecorder, which
// also supplies the answer.
class MachineSetupScreen : public HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        // A block left by an earlier test is reused, and the defaults written next remove the
        // values that test stored in the machine set-up.
        if (!ParamBlock) NewParamBlock();
        DefaultMachineSetupParams();
    }
    // A window copy of the given type; record 22 holds the same.
    TMachineWindow Window(u8 type) {
        TMachineWindow w;
        w.setup = ReadMachineSetup();
        w.setup.MachineType = type;
        w.type = type;
        // Written after the type is set, so that record and copy agree. A test that changes
        // w.setup later has to write it again, or the dialog starts from two different states.
        WriteMachineSetup(w.setup);
        return w;
    }
    void Keys(const std::string& keys) { Script("polls 20\n" + keys + "\n"); }
};

TEST_F(MachineSetupScreen, KuhlmannEscKeepsForcedValuesInTheCopyOnly) {
    TMachineWindow w = Window(kMachineKuhlmann);
    // 4800 differs from the 9600 this type forces. After Esc the copy shows 9600 and 'O' while the
    // record still shows 4800, which proves that forcing happens on the copy and that Esc skips
    // the write.
    w.setup.Com.Baud = 4800;
    WriteMachineSetup(w.setup);
    Keys("key Esc");
    MachineInterfaceSettings(w);
    EXPECT_EQ(u32(w.setup.Com.Baud), 9600u);
    EXPECT_EQ(w.setup.Com.Parity, 'O');
    EXPECT_EQ(u32(ReadMachineSetup().Com.Baud), 4800u);
}

TEST_F(MachineSetupScreen, PortZeroOnlyWhereTheCommandFileExists) {
    // The same four types have 0 as their lowest port in the table of InterfaceForcedValues.
    for (u8 type : {kMachineRoland2D, kMachineVhf, kMachineGravograph, kMachineRoland3D}) {
        SCOPED_TRACE(int(type));
        TMachineWindow w = Window(type);
        Keys(TypedField("0") + "key F1");
        MachineInterfaceSettings(w);
        EXPECT_EQ(int(ReadMachineSetup().Com.Port), 0);
    }
    // The Kuhlmann dialog refuses 0: the field keeps asking, Esc leaves.
    TMachineWindow w = Window(kMachineKuhlmann);
    w.setup.Com.Port = 1;
    WriteMachineSetup(w.setup);
    Keys(TypedField("0") + "key F1\nwait 100\nkey Esc\nwait 100\nkey Esc");
    MachineInterfaceSettings(w);
    EXPECT_EQ(int(ReadMachineSetup().Com.Port), 1);
    // The refused 0 must not stay behind in the copy either, although Esc skips the record.
    EXPECT_GE(int(w.setup.Com.Port), 1);
}

TEST_F(MachineSetupScreen, MimakiParityReopensUntilALetterFits) {
    TMachineWindow w = Window(kMachineMimaki);
    // Two Enters pass port and baud to reach parity, the third field. The reopened dialog starts
    // at the first field again, so the second round repeats them before typing the letter.
    Keys("key Enter\nkey Enter\n" + TypedField("x") + "key F1\nwait 200\nkey Enter\nkey Enter\n" + TypedField("n") +
         "key F1");
    MachineInterfaceSettings(w);
    // An empty script shows that the second round of keys was used up, so the dialog did open
    // twice. The small 'n' is stored as 'N'.
    EXPECT_TRUE(Backend().ScriptEmpty());
    EXPECT_EQ(ReadMachineSetup().Com.Parity, 'N');
}

TEST_F(MachineSetupScreen, ResolutionButtonOnRoland2D) {
    // Fields 1, 2, 5, 6, 9: F2 on the third shown is the X resolution.
    for (const char* end : {"key F1", "key Esc"}) {
        SCOPED_TRACE(end);
        TMachineWindow w = Window(kMachineRoland2D);
        w.setup.MmPerStep[0] = 0.05f;
        WriteMachineSetup(w.setup);
        Keys(std::string("key Enter\nkey Enter\nkey F2\nwait 200\n") + end);
        MachineAxesDialog(w);
        const bool esc = std::string(end) == "key Esc";
        // F1 keeps the 0.01 brought by the button in both places. Esc takes the copy back to 0.05
        // too, unlike the forced line values of the interface dialog.
        EXPECT_FLOAT_EQ(f32(ReadMachineSetup().MmPerStep[0]), esc ? 0.05f : 0.01f);
        EXPECT_FLOAT_EQ(f32(w.setup.MmPerStep[0]), esc ? 0.05f : 0.01f);
    }
}

TEST_F(MachineSetupScreen, ToolPlacesToZeroInTheGeneralDialog) {
    // Mimaki shows fields 1, 2, 3, 11, 12, 13, 14: ToolPlaces is the last.
    TMachineWindow w = Window(kMachineMimaki);
    w.setup.ToolPlaces = 6;
    w.setup.ToolLengthMode = 1;
    w.setup.Stations[3].Length = 9.0f;
    w.setup.ToolChangerPresent = 'J';
    WriteMachineSetup(w.setup);
    // Six Enters pass the first six of the seven shown fields. No F1 is scripted after the last
    // one, yet the record must hold the new values when the dialog returns.
    Keys("key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n" + TypedField("0"));
    MachineGeneralDialog(w);
    const TMachineSetup s = ReadMachineSetup();
    EXPECT_EQ(int(s.ToolPlaces), 0);
    // Going from 6 places to 0 also switches the length mode from 1 to 3, clears the station
    // lengths and sets the changer to 'N'. These follow from the new count, since none of them is
    // typed here.
    EXPECT_EQ(int(s.ToolLengthMode), 3);
    EXPECT_FLOAT_EQ(f32(s.Stations[3].Length), 0.0f);
    EXPECT_EQ(s.ToolChangerPresent, 'N');
}

TEST_F(MachineSetupScreen, MaskedTextBox) {
    ShortStr text;
    text = "ABCDEFGHIJKLMNOPQRSTUVWXY";  // 25 characters
    Keys("key Esc");
    TextInputBox("Code", "Machine code:", text, 15, 15);
    EXPECT_EQ(text.Str(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    Keys("png " + RunPath("masked-box.png") + "\nkey Enter");
    TextInputBox("Code", "Machine code:", text, 15, 15);
    EXPECT_EQ(text.Str(), "ABCDEFGHIJKLMNO");  // the 20-character copy cut to 15
    EXPECT_TRUE(Exists(RunPath("masked-box.png")));
    // The Enter before has cut the text to 15 characters, so the full 25 are needed again to show
    // the next limit.
    text = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    Keys("key Enter");
    TextInputBox("Code", "Machine code:", text, 22, 30);
    EXPECT_EQ(text.Str(), "ABCDEFGHIJKLMNOPQRST");  // never more than the copy
}

// The Kuhlmann code from the parameter-file menu: 14 characters are stored
// as typed and the box says the code is not whole.
TEST_F(MachineSetupScreen, KuhlmannCodeOfFourteenCharacters) {
    BoxRecorder boxes;
    TMachineWindow w = Window(kMachineKuhlmann);
    TMenuList m = MachineParamFilesMenu(kMachineKuhlmann);
    const TMenuListLayout l = LayoutMenuList(m, 21, 2, 0);
    std::string keys = TapCentre(l.entries[3]) + "wait 200\nkey End\n";
    // Empties the field first, otherwise the typed code would be added to the text the field
    // opened with.
    for (int k = 0; k < 20; ++k) keys += "key Back\n";
    Keys(keys + "text ABCDEFGHIJKLMN\nwait 20\nkey Enter");
    MachineParameterFiles(w);
    EXPECT_EQ(ReadMachineSetup().KuhlReference.Str(), "ABCDEFGHIJKLMN");
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], MessageText(kMsgKuhlCodeShort, -kMessageTextLength));
}

// Reset asks first: "no" keeps copy and record, "yes" brings the defaults.
TEST_F(MachineSetupScreen, ResetAsksFirst) {
    for (i32 answer : {kIdNo, kIdYes}) {
        SCOPED_TRACE(answer);
        BoxRecorder boxes(answer);
        TMachineWindow w = Window(kMachineRoland3D);
        // 123 is not a default, so it shows whether the reset ran. The default is 480, not the 407
        // that choosing Roland 3D from the type menu sets.
        w.setup.Travel[0] = 123.0f;
        WriteMachineSetup(w.setup);
        TMenuList m = MachineParamFilesMenu(w.setup.MachineType);
        const TMenuListLayout l = LayoutMenuList(m, 21, 2, 0);
        Keys(TapCentre(l.entries[2]));
        MachineParameterFiles(w);
        EXPECT_EQ(boxes.Texts().size(), 1u);
        const f32 want = answer == kIdNo ? 123.0f : 480.0f;
        EXPECT_FLOAT_EQ(f32(w.setup.Travel[0]), want);
        EXPECT_FLOAT_EQ(f32(ReadMachineSetup().Travel[0]), want);
    }
}

TEST_F(MachineSetupScreen, MaskedTextBoxGeometry) {
    struct Case {
        std::string caption, label;
        i16 width;
    } const cases[] = {
        {"Code", "A rather long label for the code:", 15},  // the label sets the width
        {"A very long caption of the box that is wider than anything", "L:", 4},
        {"Code", "L:", 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption + " / " + c.label);
        const TMaskedBoxLayout b = MaskedTextBoxLayout(c.caption, c.label, c.width);
        // The label width plus 30 is rounded down to a multiple of 8 before the field is added. A
        // label of 100 with width 15 gives 128 + 120 + 16 = 264.
        const i32 byLabel = (TextWidthSmall(c.label) + 30) / 8 * 8 + 8 * c.width + 16;
        const i32 byCaption = TextWidthSmall(c.caption) + 64;
        EXPECT_EQ(b.right - b.left, std::max(byLabel, byCaption));
        EXPECT_EQ(b.bottom - b.top, 94);
        EXPECT_EQ(b.left % 8, 0);
        EXPECT_EQ(b.top % 16, 0);
        // Text rows are 16 high and the top lies on a row boundary, so the division is exact: a
        // top of 160 puts the field on row 13.
        EXPECT_EQ(b.fieldRow, b.top / 16 + 3);
    }
    EXPECT_GT(MaskedTextBoxLayout("Code", "A rather long label for the code:", 15).right -
                  MaskedTextBoxLayout("Code", "L:", 15).right,
              0);
    // With so short a label and field the caption decides the width, which checks the other branch
    // of the maximum.
    EXPECT_EQ(MaskedTextBoxLayout(cases[1].caption, "L:", 4).right - MaskedTextBoxLayout(cases[1].caption, "L:", 4).left,
              TextWidthSmall(cases[1].caption) + 64);
}

}  // namespace
}  // namespace quor::test
