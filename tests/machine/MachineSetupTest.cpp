// Setting up the machine without a screen: the type choice and its
// defaults, the field masks and length scaling of the set-up dialogs, the
// axis assignment, the line values each type forces, and the machine
// parameter files (.PAM) with their check, the aside write and a fuzz of
// mutated images (QUOR_PAM_FUZZ_CASES sets the number of cases).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/MachineParamFiles.h"
#include "machine/MachineSetupValues.h"
#include "machine/ComPort.h"
#include "support/Fixture.h"
#include "support/PtyPeer.h"

namespace quor::test {
namespace {

// Checks the rules behind the set-up dialogs directly on TMachineSetup values, without a window.
// Tests start from a fresh default image or a zeroed one, change their own copy and pass it to the
// function under test, so the stored record stays out of the comparison. The parameter-file tests
// treat the same structure as raw bytes: they save it, damage it and load it back, and a refused
// file must leave the target untouched. The last test carries a loaded handshake value on to an
// open line.
TMachineSetup DefaultSetupImage() {
    if (!ParamBlock) NewParamBlock();
    DefaultMachineSetupParams();
    return ReadMachineSetup();
}

// Comparing whole images also catches a change in a field that no test names, and it works for
// NaN, which is unequal to itself as a number.
std::string SetupBytes(const TMachineSetup& s) { return std::string(reinterpret_cast<const char*>(&s), sizeof s); }

class MachineSetupValuesTest : public RunDirTest {};

// One row per choice: the entry, the type active before, and what the copy
// holds after (a NaN expectation: the field must keep the start value).
TEST_F(MachineSetupValuesTest, TypeChoiceTable) {
    // NaN can mark "unchanged" because no row expects it as a result. It has to be recognised with
    // isnan, since a comparison with == would fail.
    const f32 keep = std::numeric_limits<f32>::quiet_NaN();
    struct Case {
        i16 entry;
        // The type in use before the choice. It is passed separately from the copy, and a choice
        // equal to it reports changed as false.
        u8 active;
        u8 type;
        bool changed;
        // Checked against Travel[0], Travel[2], MmPerStep[3] and MmPerStep[0]; the A step stands
        // before the X step.
        f32 xTravel, zTravel, aStep, xStep;
        char yLetter;
        u32 baud;
        f32 maxFeed;
    } const cases[] = {
        {6, kMachineRoland2D, kMachineRoland3D, true, 407, 42.5f, 0.01f, 0.01f, 'Y', 19200, 6.0f},
        {5, kMachineRoland3D, kMachineRoland2D, true, 305, keep, keep, 0.01f, 'Y', 9600, 3.0f},
        {3, kMachineZrk, kMachineVhf, true, keep, keep, 0.001f, 0.001f, 'y', 19200, keep},
        {4, kMachineVhf, kMachineGravograph, true, keep, keep, 0.01f, 0.01f, 'Y', 19200, 3.6f},
        {1, kMachineRoland3D, kMachineMimaki, true, keep, keep, keep, keep, 'Y', 1234, keep},
        {2, kMachineMimaki, kMachineZrk, true, keep, keep, keep, keep, 'Y', 1234, keep},
        {6, kMachineRoland3D, kMachineRoland3D, false, keep, keep, keep, keep, 'q', 1234, keep},
        {0, kMachineZrk, kMachineZrk, false, keep, keep, keep, keep, 'q', 1234, keep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " from " + std::to_string(c.active));
        TMachineSetup s = DefaultSetupImage();
        s.MachineType = c.active;
        // The start values differ from what the choices set, so an untouched field can be told
        // from a rewritten one. Entry 3 from a ZRK, for example, leaves both travels at 77 but
        // turns the steps from 0.5 into 0.001, the letter 'q' into 'y' and the baud from 1234 into
        // 19200.
        s.Travel[0] = s.Travel[2] = 77.0f;
        s.MmPerStep[0] = s.MmPerStep[3] = 0.5f;
        s.AxisAssign[1] = 'q';
        s.Com.Baud = 1234;
        s.RapidSpeedText = 9.0f;
        const TMachineTypeChange r = ApplyMachineTypeChoice(s, c.entry, c.active);
        EXPECT_EQ(r.changed, c.changed);
        EXPECT_EQ(s.MachineType, c.type);
        auto expect = [](f32 got, f32 want, f32 start) { EXPECT_FLOAT_EQ(got, std::isnan(want) ? start : want); };
        expect(s.Travel[0], c.xTravel, 77.0f);
        expect(s.Travel[2], c.zTravel, 77.0f);
        expect(s.MmPerStep[3], c.aStep, 0.5f);
        expect(s.MmPerStep[0], c.xStep, 0.5f);
        expect(s.RapidSpeedText, c.maxFeed, 9.0f);
        EXPECT_EQ(s.AxisAssign[1], c.yLetter);
        EXPECT_EQ(u32(s.Com.Baud), c.baud);
    }
}

TEST_F(MachineSetupValuesTest, TypeChoiceSideEffects) {
    // vhf chosen again: stations and baud change, no write, the mark asked for.
    TMachineSetup s = DefaultSetupImage();
    s.MachineType = kMachineVhf;
    s.Com.Baud = 4800;
    TMachineTypeChange r = ApplyMachineTypeChoice(s, 3, kMachineVhf);
    EXPECT_TRUE(r.vhfChosen);
    // changed compares only the types, so it stays false here although the baud went from 4800 to
    // 19200 and the stations were refilled.
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(u32(s.Com.Baud), 19200u);
    EXPECT_FLOAT_EQ(f32(s.Stations[98].X), 1.0f);
    // From a ZRK the station records stay.
    s = DefaultSetupImage();
    s.MachineType = kMachineZrk;
    // A value the vhf station defaults would overwrite if they were applied on this path as well.
    s.Stations[0].X = 5.0f;
    ApplyMachineTypeChoice(s, 3, kMachineZrk);
    EXPECT_FLOAT_EQ(f32(s.Stations[0].X), 5.0f);
    // From types 1 and 3 the probe height and the first zero's Z are reset.
    for (u8 from : {kMachineNone, kMachineDinIso}) {
        s = DefaultSetupImage();
        // Both values lie off their targets of 1 and 0, so the reset is visible. The former type
        // comes in as the third argument; MachineType in the copy is left at its default.
        s.ProbeHeight = 7.0f;
        s.ClampingEntries[0].Z = 3.0f;
        ApplyMachineTypeChoice(s, 2, from);
        EXPECT_FLOAT_EQ(f32(s.ProbeHeight), 1.0f);
        EXPECT_FLOAT_EQ(f32(s.ClampingEntries[0].Z), 0.0f);
    }
    // The copy of the last loop pass is used again. Leaving a ZRK does not reset the probe height,
    // so 7 has to survive.
    s.ProbeHeight = 7.0f;
    ApplyMachineTypeChoice(s, 1, kMachineZrk);
    EXPECT_FLOAT_EQ(f32(s.ProbeHeight), 7.0f);
}

TEST_F(MachineSetupValuesTest, FieldMasksPerTypeAndDialog) {
    using F = std::vector<int>;
    const F all15 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // The row number is the machine type, 0 to 10, and the entries are field numbers counted from
    // 1. A new type needs a row in all four tables and a higher loop limit.
    const F general[11] = {{1, 2, 3, 11, 12, 13, 14}, {3, 11, 12}, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 14},
                           {3, 11, 12}, {3, 6, 7, 11, 12, 14, 15}, {2, 3, 6, 7, 8, 11, 12, 14}, all15, all15,
                           {3, 6, 7, 11, 12, 15}, {3, 6, 7, 11, 12, 15}, {3, 6, 7}};
    const F axesMost = {1, 2, 3, 5, 6, 7, 9}, axesNone = {1, 2, 3, 9}, axesAll = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const F axes[11] = {axesMost, axesNone, axesMost, axesNone, axesMost, axesMost,
                        axesAll,  axesAll,  axesMost, axesMost, {1, 2, 5, 6, 9}};
    const F p3 = {1, 2, 3}, p4 = {1, 2, 3, 4}, p6 = {1, 2, 3, 4, 5, 6};
    const F park[11] = {p3, p4, p4, p4, p3, p3, p6, p6, p3, p3, p3};
    const F a2 = {1, 2}, a3 = {1, 2, 3}, a4 = {1, 2, 3, 4};
    const F assign[11] = {a2, a3, a3, a3, a3, a3, a4, a4, a3, a3, a2};
    for (u8 t = 0; t <= 10; ++t) {
        SCOPED_TRACE("type " + std::to_string(t));
        EXPECT_EQ(ShownSetupFields(SetupFieldMask(TSetupDialog::General, t)), general[t]);
        EXPECT_EQ(ShownSetupFields(SetupFieldMask(TSetupDialog::Axes, t)), axes[t]);
        EXPECT_EQ(ShownSetupFields(SetupFieldMask(TSetupDialog::Park, t)), park[t]);
        EXPECT_EQ(ShownSetupFields(SetupFieldMask(TSetupDialog::AxisAssign, t)), assign[t]);
    }
    // Type 11 is the first past the table and gives an empty mask, so no field is shown.
    EXPECT_EQ(SetupFieldMask(TSetupDialog::General, 11), 0);
    // The field button on a hidden-field layout: Roland 2D's third shown
    // field is the X resolution, the ZRK's fourth.
    EXPECT_EQ(SetupFieldAtPosition(SetupFieldMask(TSetupDialog::Axes, kMachineRoland2D), 3), 5);
    // The ZRK shows 1, 2, 3, 5, 6, 7, 9. The fourth shown is therefore field 5, while a layout
    // without gaps up to there gives position and field the same number.
    EXPECT_EQ(SetupFieldAtPosition(SetupFieldMask(TSetupDialog::Axes, kMachineZrk), 4), 5);
    EXPECT_EQ(SetupFieldAtPosition(SetupFieldMask(TSetupDialog::Axes, kMachinePcNc), 8), 8);
    // Five fields are shown, so position 6 has none and yields 0, which is free for this because
    // fields count from 1.
    EXPECT_EQ(SetupFieldAtPosition(SetupFieldMask(TSetupDialog::Axes, kMachineRoland2D), 6), 0);
}

TEST_F(MachineSetupValuesTest, LengthScalingAndFieldStorage) {
    TMachineSetup s = DefaultSetupImage();
    // The definitions are indexed from 0 while field numbers start at 1: axes[3] is field 4, and
    // general[10] below is field 11.
    const std::vector<TSetupFieldDef>& axes = SetupFieldDefs(TSetupDialog::Axes);
    s.SetupValue5 = 25.4f;
    const f32 factor = SetupLengthFactor(s);
    // The user's value is multiplied on storing and divided on reading: 10 becomes 10 x 25.4 =
    // 254, and 254 is shown as 10 again.
    StoreSetupFieldValue(s, axes[0], 10.0f, factor);  // X travel, scaled
    EXPECT_FLOAT_EQ(f32(s.Travel[0]), 254.0f);
    EXPECT_FLOAT_EQ(SetupFieldValue(s, axes[0], factor), 10.0f);
    StoreSetupFieldValue(s, axes[3], 180.0f, factor);  // A travel, not scaled
    EXPECT_FLOAT_EQ(f32(s.Travel[3]), 180.0f);
    // A damaged factor counts as 1.0 and says so.
    for (f32 bad : {0.0f, -2.0f, std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity()}) {
        s.SetupValue5 = bad;
        bool replaced = false;
        EXPECT_FLOAT_EQ(SetupLengthFactor(s, &replaced), 1.0f);
        EXPECT_TRUE(replaced);
        // Reading divides by the factor, so without the replacement a 0 here would give an
        // infinite field value.
        EXPECT_TRUE(std::isfinite(SetupFieldValue(s, axes[0], SetupLengthFactor(s))));
    }
    // Yes/no: J, O and Y show 1; 1 is stored as 'J', 0 as 'N'. Integers round.
    const std::vector<TSetupFieldDef>& general = SetupFieldDefs(TSetupDialog::General);
    for (char c : {'J', 'O', 'Y'}) {
        s.FixedSafetyHeight = c;
        EXPECT_FLOAT_EQ(SetupFieldValue(s, general[10], 1.0f), 1.0f);
    }
    // A letter outside the three counts as no, so damaged content shows 0 instead of failing.
    s.FixedSafetyHeight = 'x';
    EXPECT_FLOAT_EQ(SetupFieldValue(s, general[10], 1.0f), 0.0f);
    StoreSetupFieldValue(s, general[10], 1.0f, 1.0f);
    EXPECT_EQ(s.FixedSafetyHeight, 'J');
    // 499.6 would become 499 if it were cut, and 7.4 below would become 8 if it were rounded up.
    // Together they pin down rounding to the nearest.
    StoreSetupFieldValue(s, general[12], 499.6f, 1.0f);
    EXPECT_EQ(int(s.MimakiJogResendMs), 500);
    StoreSetupFieldValue(s, general[13], 7.4f, 1.0f);
    EXPECT_EQ(s.ToolPlaces, 7);
}

TEST_F(MachineSetupValuesTest, ToolPlacesToZeroClearsProbing) {
    TMachineSetup s = DefaultSetupImage();
    s.ToolLengthMode = 1;
    s.Stations[42].Length = 12.0f;
    s.ToolChangerPresent = 'J';
    const TMachineSetup before = s;
    ApplyToolPlacesChange(s, 0);  // 0 to 0: nothing
    EXPECT_EQ(SetupBytes(s), SetupBytes(before));
    // The copy already holds the new count and the argument is the old one, so this is the change
    // from 6 to 0. The order matters to callers: the field is stored first, then the change is
    // applied.
    s.ToolPlaces = 0;
    ApplyToolPlacesChange(s, 6);
    EXPECT_EQ(s.ToolLengthMode, 3);
    EXPECT_FLOAT_EQ(f32(s.Stations[42].Length), 0.0f);
    EXPECT_EQ(s.ToolChangerPresent, 'N');
}

// A text needs a sign and a known axis letter, and the sign ends up in the case of the letter:
// "-y" gives 'y', "+X" gives 'X'. The set is judged as a whole: two axes must be X and Y, three
// must be X, Y and Z, in any order, and no axis may appear twice, even with opposite signs.
TEST_F(MachineSetupValuesTest, AxisAssignmentTable) {
    struct Case {
        std::vector<std::string> texts;
        bool usable;
        std::string letters;
    } const cases[] = {
        {{"+X", "-y"}, true, "Xy"},
        {{"+X", "Y"}, false, ""},
        {{"+X", "-X"}, false, ""},
        {{"+Y", "+X", "-Z"}, true, "YXz"},
        {{"+X", "+Y", "+A"}, false, ""},
        {{"+X", "+Z"}, false, ""},
        {{"+X", "+Y", "+Z", "+A"}, true, "XYZA"},
        {{"+X", "+Y", "+Z", "-z"}, false, ""},
        {{"*X", "+Y"}, false, ""},
        {{"+Q", "+Y"}, false, ""},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& t : c.texts) trace += t + " ";
        SCOPED_TRACE(trace);
        std::array<char, 4> letters{};
        bool ok = true;
        // Stops at the first text that does not parse. The set check after it is then skipped,
        // because the remaining letters are still zero.
        for (std::size_t k = 0; k < c.texts.size() && ok; ++k) ok = ParseAxisText(c.texts[k], letters[k]);
        ok = ok && AxisSetUsable(letters, int(c.texts.size()));
        EXPECT_EQ(ok, c.usable);
        // The letters are compared only for a usable set, since a refused one may be partly
        // filled.
        if (c.usable) {
            EXPECT_EQ(std::string(letters.data(), c.texts.size()), c.letters);
        }
    }
    EXPECT_EQ(AxisTextOfLetter('y'), "-Y");
    EXPECT_EQ(AxisTextOfLetter('X'), "+X");
}

TEST_F(MachineSetupValuesTest, InterfaceForcedValues) {
    struct Case {
        u8 type;
        u32 baud;
        char parity;
        u8 data, handshake;
        // The smallest port number the dialog accepts; 0 is possible for four of these types.
        int lowestPort;
        std::vector<int> fields;
    } const cases[] = {
        {kMachineMimaki, 9600, 'E', 7, 1, 1, {1, 2, 3, 4, 5, 6, 7}},
        {kMachineZrk, 4711, 'N', 8, 1, 1, {1, 2, 7}},
        {kMachineVhf, 4711, 'N', 8, 1, 0, {1, 2, 7}},
        {kMachineKuhlmann, 9600, 'O', 8, 1, 1, {1, 7}},
        {kMachinePcNc, 115200, 'N', 8, 3, 1, {1, 7}},
        {kMachineIsel, 4711, 'N', 8, 1, 1, {1, 2, 7}},
        {kMachineGravograph, 19200, 'O', 8, 1, 0, {1, 2, 7}},
        {kMachineRoland3D, 19200, 'E', 8, 1, 0, {1, 2, 7}},
        {kMachineRoland2D, 9600, 'N', 8, 1, 0, {1, 2, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        TMachineSetup s{};
        // No type forces these start values, so a baud of 4711 in the table means that the type
        // leaves the rate alone. Port 3 and byte delay 9 must come through for each type.
        s.Com = TComSettings{3, 4711, 'x', 2, 5, 4, 9};
        ForceInterfaceValues(s, c.type);
        EXPECT_EQ(u32(s.Com.Baud), c.baud);
        EXPECT_EQ(s.Com.Parity, c.parity);
        EXPECT_EQ(s.Com.StopBits, 1);
        EXPECT_EQ(s.Com.DataBits, c.data);
        EXPECT_EQ(s.Com.Handshake, c.handshake);
        EXPECT_EQ(s.Com.Port, 3);
        EXPECT_EQ(s.Com.ByteDelay, 9);
        EXPECT_EQ(LowestPortOfType(c.type), c.lowestPort);
        EXPECT_EQ(InterfaceFieldsOfType(c.type), c.fields);
    }
    // These two types have no line to set, so their field list is empty.
    EXPECT_TRUE(InterfaceFieldsOfType(kMachineNone).empty());
    EXPECT_TRUE(InterfaceFieldsOfType(kMachineDinIso).empty());
}

class ParamFileTest : public RunDirTest {};

TEST_F(ParamFileTest, SaveThenLoadGivesTheSetupByteForByte) {
    TMachineSetup s = DefaultSetupImage();
    ApplyMachineTypeChoice(s, 6, s.MachineType);
    s.Travel[0] = 407.0f * 25.4f;
    s.KuhlReference = "ABC";
    ASSERT_TRUE(SaveMachineParamFile(RunPath("m.PAM"), s));
    // The image is first written under the .part name, and after a successful save nothing may
    // remain there.
    EXPECT_FALSE(Exists(RunPath("m.PAM.part")));
    EXPECT_EQ(ReadAll(RunPath("m.PAM")), SetupBytes(s));
    // Starts from the defaults, which differ from s in travel and code, so the equality below can
    // only come from the file.
    TMachineSetup back = DefaultSetupImage();
    ASSERT_EQ(LoadMachineParamFile(RunPath("m.PAM"), back), TParamFileLoad::Loaded);
    EXPECT_EQ(SetupBytes(back), SetupBytes(s));
}

TEST_F(ParamFileTest, FailedSaveKeepsTheOldFile) {
    const TMachineSetup s = DefaultSetupImage();
    ASSERT_TRUE(SaveMachineParamFile(RunPath("keep.PAM"), s));
    const std::string old = ReadAll(RunPath("keep.PAM"));
    // The aside name is a folder: the write fails before anything replaces.
    ASSERT_EQ(std::system(("mkdir '" + RunPath("keep.PAM.part") + "'").c_str()), 0);
    TMachineSetup other = s;
    // Gives the new image other content than the old file, otherwise a replaced file would look
    // the same as a kept one.
    other.Travel[0] = 1.0f;
    // CamError is global and keeps its value, so it is cleared before each failing call to show
    // that this call set it, and once more at the end so that nothing is passed on to later tests.
    CamError = 0;
    EXPECT_FALSE(SaveMachineParamFile(RunPath("keep.PAM"), other));
    EXPECT_GT(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("keep.PAM")), old);
    CamError = 0;
    // A folder that does not exist.
    EXPECT_FALSE(SaveMachineParamFile(RunPath("none/x.PAM"), other));
    EXPECT_GT(CamError, 0);
    CamError = 0;
}

TEST_F(ParamFileTest, DamagedFilesAreRefusedAndChangeNothing) {
    const TMachineSetup good = DefaultSetupImage();
    const std::string bytes = SetupBytes(good);
    // Works on a fresh copy of the good image, so each case has a single damage. The copy is not
    // bounds-checked: at + n must stay within the image.
    auto patched = [&](std::size_t at, const void* v, std::size_t n) {
        std::string b = bytes;
        std::memcpy(b.data() + at, v, n);
        return b;
    };
    const f32 nan = std::numeric_limits<f32>::quiet_NaN(), zero = 0.0f, neg = -0.01f;
    // Type 11 is one above the highest type, and 0 and 21 lie on either side of the clamping
    // entries 1 to 20.
    const u8 type11 = 11, clamp0 = 0, clamp21 = 21, longCode = 16;
    struct Case {
        const char* what;
        std::string content;
    } const cases[] = {
        {"4074 bytes", bytes.substr(0, 4074)},
        {"4076 bytes", bytes + "x"},
        {"empty", ""},
        {"type 11", patched(0, &type11, 1)},
        {"factor 0", patched(5, &zero, 4)},
        {"factor NaN", patched(5, &nan, 4)},
        {"resolution 0", patched(319, &zero, 4)},
        {"resolution negative", patched(331, &neg, 4)},
        {"travel NaN", patched(311, &nan, 4)},
        {"clamping entry 0", patched(2853, &clamp0, 1)},
        {"clamping entry 21", patched(2853, &clamp21, 1)},
        {"code length 16", patched(379, &longCode, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(RunPath("bad.PAM"), c.content);
        TMachineSetup s = good;
        // The target now differs from the image the files were made from, so even a partly copied
        // file would show in the comparison.
        s.Travel[1] = 123.0f;
        const std::string before = SetupBytes(s);
        EXPECT_EQ(LoadMachineParamFile(RunPath("bad.PAM"), s), TParamFileLoad::Refused);
        EXPECT_EQ(SetupBytes(s), before);
    }
    TMachineSetup s = good;
    CamError = 0;
    // A file that cannot be opened is told apart from one with bad content: it gives FileError and
    // sets CamError.
    EXPECT_EQ(LoadMachineParamFile(RunPath("missing.PAM"), s), TParamFileLoad::FileError);
    EXPECT_GT(CamError, 0);
    CamError = 0;
}

// Every length 0..8192 and mutated default images: a file is refused or
// loaded with every checked field in range.
TEST_F(ParamFileTest, FuzzMutatedImages) {
    const TMachineSetup good = DefaultSetupImage();
    const std::string seed = SetupBytes(good);
    int cases = 400;
    // A text that is not a number makes atoi return 0, and the lower limit of 1 still runs one
    // case.
    if (const char* n = std::getenv("QUOR_PAM_FUZZ_CASES")) cases = std::max(1, std::atoi(n));
    // A fixed seed gives the same sequence in each run, so a failing case can be repeated.
    std::mt19937 rng(1302);
    int loaded = 0;
    auto check = [&](const std::string& content) {
        WriteAll(RunPath("f.PAM"), content);
        TMachineSetup s = good;
        const TParamFileLoad r = LoadMachineParamFile(RunPath("f.PAM"), s);
        // Inside the lambda a failed ASSERT leaves just this check; the loops outside go on with
        // the next image.
        ASSERT_NE(r, TParamFileLoad::FileError);
        if (r == TParamFileLoad::Loaded) {
            // An empty text means that the check found nothing to object to. The explicit range
            // tests after it do not rely on that function.
            EXPECT_EQ(CheckMachineSetupImage(s), "");
            EXPECT_LE(s.MachineType, 10);
            for (int k = 0; k < 4; ++k) {
                const f32 v = s.MmPerStep[k];
                EXPECT_TRUE(std::isfinite(v) && v > 0);
            }
            ++loaded;
        } else {
            // A refused file must leave the target at the seed bytes it started with.
            EXPECT_EQ(SetupBytes(s), seed);
        }
    };
    // The length moves in steps of 97 and by 1 close to the true size: 3977 leads to 4074, then
    // 4075 up to 4081 follow singly. Shorter lengths cut the seed and longer ones pad it with 'x',
    // so 4075 is the unchanged image.
    for (std::size_t len = 0; len <= 8192; len += (len < 4070 || len > 4080) ? 97 : 1)
        check(seed.substr(0, std::min(len, seed.size())) + std::string(len > seed.size() ? len - seed.size() : 0, 'x'));
    // 2853 has to stay last: the four-byte values below draw from the first 12 offsets and leave
    // it out, while the single-byte change draws from all 13.
    const std::size_t hot[] = {0, 5, 6, 7, 8, 303, 311, 319, 323, 327, 331, 379, 2853};
    for (int i = 0; i < cases; ++i) {
        std::string b = seed;
        const int kind = int(rng() % 4);
        if (kind == 0) {
            // The limit is drawn again before each pass. The first pass runs in any case and the
            // eighth is the last possible one, so 1 to 8 bits are flipped, and a bit hit twice is
            // back as it was.
            for (int k = 0; k < 1 + int(rng() % 8); ++k) b[rng() % b.size()] ^= char(1u << (rng() % 8));
        } else if (kind == 1) {
            const f32 v[] = {std::numeric_limits<f32>::quiet_NaN(), std::numeric_limits<f32>::infinity(), 0.0f,
                             -1.0f, 1e38f};
            const std::size_t at = hot[rng() % 12];
            std::memcpy(b.data() + at, &v[rng() % 5], 4);
        } else if (kind == 2) {
            b[hot[rng() % 13]] = char(rng() % 256);
        } else {
            // The remainder is below the full size, so the result is at least one byte short and
            // has to be refused.
            b = b.substr(0, rng() % b.size());
        }
        check(b);
    }
    EXPECT_GT(loaded, 0);  // the mutations also reach usable images
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// Follows a handshake value from a saved parameter file to a real write on a pseudo-terminal,
// where the peer shows whether the byte got out.
class StoredHandshakeLine : public PtyPortTest {};

// Handshake 4 as the set-up files store it opens the line without any
// handshake: with CTS and DSR both low a byte still leaves at once.
TEST_F(StoredHandshakeLine, FourFromAParameterFileIsNone) {
    if (!ParamBlock) NewParamBlock();
    DefaultMachineSetupParams();
    TMachineSetup s = ReadMachineSetup();
    s.Com.Handshake = 4;
    ASSERT_TRUE(SaveMachineParamFile(RunPath("hs.PAM"), s));
    // Zeroed instead of filled with defaults, so the 4 checked below must have come from the file.
    TMachineSetup loaded{};
    ASSERT_EQ(LoadMachineParamFile(RunPath("hs.PAM"), loaded), TParamFileLoad::Loaded);
    ASSERT_EQ(int(loaded.Com.Handshake), 4);
    Open(u32(loaded.Com.Baud), loaded.Com.Parity, loaded.Com.StopBits, loaded.Com.DataBits, loaded.Com.Handshake);
    // With both lines low, a hardware handshake would hold the byte back. The state is set after
    // opening and before the write, so that the write meets it.
    SetComLines(false, false);
    EXPECT_FALSE(ComHandshakeBlocked());
    ComError = 0;
    ComWriteByte('n');
    EXPECT_EQ(ComError, 0);
    // The byte reaches the peer with some delay, so the test waits for it before comparing the
    // content.
    ASSERT_TRUE(peer.AwaitReceived(1));
    EXPECT_EQ(peer.Received(), "n");
}

}  // namespace
}  // namespace quor::test
