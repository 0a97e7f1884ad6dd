// The 26 machine operations over every type byte: which reach the type's
// driver (a recording driver per type shows routine and arguments) and which
// give the constant result; the setup record's bytes and the station-0 tool.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/StandIns.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/ComPort.h"
#include "machine/MachineOps.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Shared log that ties the recording drivers to the sweep test. A driver routine appends one entry
// through NoteDriverCall, and the sweep empties the log before each operation, then compares it
// whole. A call too many, a missing call and a wrong argument therefore all show up as a mismatch.
std::vector<std::string> gDriverCalls;

// Puts the type byte from the setup record in front of the call, so pausing type 2 is logged as
// "2:Pause". One driver object serves all types in the sweep, and this prefix proves that the
// record reached the driver with its type byte unchanged.
void NoteDriverCall(const TMachineSetup& s, const std::string& call) {
    gDriverCalls.push_back(std::to_string(int(s.MachineType)) + ":" + call);
}

// Joins the values with commas in default stream formatting: 18000 stays "18000" and 12.5 stays
// "12.5", with no trailing zeros. The expected strings in AllOperations and kTypeTable depend on
// this form. The default precision is six significant digits, so test arguments should stay short
// enough not to be rounded.
std::string JoinArgs(std::initializer_list<double> values) {
    std::ostringstream o;
    bool first = true;
    for (double v : values) {
        o << (first ? "" : ",") << v;
        first = false;
    }
    return o.str();
}

// Builds a driver whose routines log their name and arguments. Routines with a result return
// values that differ from the constants an operation gives without a driver, so the result alone
// tells whether the driver was reached. The release routine is not set here; the exit test assigns
// its own.
TMachineDriver RecordingDriver() {
    TMachineDriver d;
    d.open = [](TMachineSetup& s, const TMachineOpenArgs& a) {
        NoteDriverCall(s, "Open(" + JoinArgs({double(a.toolCount), double(a.suctionAtOpen), double(a.sprayAtOpen)}) + ")");
    };
    d.programStop = [](TMachineSetup& s) { NoteDriverCall(s, "ProgramStop"); };
    d.setOutput = [](TMachineSetup& s, f32 m, f32 o) { NoteDriverCall(s, "SetOutput(" + JoinArgs({m, o}) + ")"); };
    d.pause = [](TMachineSetup& s) { NoteDriverCall(s, "Pause"); };
    d.probeZ = [](TMachineSetup& s) {
        NoteDriverCall(s, "ProbeZ");
        // Differs from the -1 of types that cannot probe; it appears as "D12.5" in kTypeTable.
        return 12.5f;
    };
    d.resume = [](TMachineSetup& s) { NoteDriverCall(s, "Resume"); };
    d.probeAt = [](TMachineSetup& s, f32 x, f32 y, f32 z) {
        NoteDriverCall(s, "ProbeAt(" + JoinArgs({x, y, z}) + ")");
        return 7.25f;
    };
    d.moveTo = [](TMachineSetup& s, bool r, f32 x, f32 y, f32 z) {
        NoteDriverCall(s, "MoveTo(" + JoinArgs({double(r), x, y, z}) + ")");
    };
    d.setSpindleSpeed = [](TMachineSetup& s, f32 v) { NoteDriverCall(s, "SetSpindleSpeed(" + JoinArgs({v}) + ")"); };
    d.toolChange = [](u16 t, TMachineSetup& s) { NoteDriverCall(s, "ToolChange(" + JoinArgs({double(t)}) + ")"); };
    d.releaseTool = [](TMachineSetup& s) { NoteDriverCall(s, "ReleaseTool"); };
    d.clampTool = [](TMachineSetup& s) { NoteDriverCall(s, "ClampTool"); };
    d.spindleOn = [](TMachineSetup& s) { NoteDriverCall(s, "SpindleOn"); };
    d.spindleOff = [](TMachineSetup& s) { NoteDriverCall(s, "SpindleOff"); };
    d.nextLineNumber = [](TMachineSetup& s) { NoteDriverCall(s, "NextLineNumber"); };
    d.setFeedXY = [](TMachineSetup& s, f32 v) { NoteDriverCall(s, "SetFeedXY(" + JoinArgs({v}) + ")"); };
    d.setFeedZ = [](TMachineSetup& s, f32 v) { NoteDriverCall(s, "SetFeedZ(" + JoinArgs({v}) + ")"); };
    d.close = [](TMachineSetup& s) { NoteDriverCall(s, "Close"); };
    d.abort = [](TMachineSetup& s) { NoteDriverCall(s, "Abort"); };
    d.joystickOn = [](TMachineSetup& s) { NoteDriverCall(s, "JoystickOn"); };
    // Changes all three reference arguments, so the sweep can tell that the caller's own variables
    // are passed through and not copies. The count goes down by one: the caller's 3 comes back as
    // 2.
    d.readPosition = [](TMachineSetup& s, f32& x, f32& y, i16& n) {
        NoteDriverCall(s, "ReadPosition");
        x = 1.5f;
        y = 2.5f;
        --n;
        return true;
    };
    d.joystickOff = [](TMachineSetup& s) { NoteDriverCall(s, "JoystickOff"); };
    d.hideStatusPanel = [](TMachineSetup& s) { NoteDriverCall(s, "HideStatusPanel"); };
    d.readPoint = [](TVectorRecord& r, TMachineSetup& s) {
        NoteDriverCall(s, "ReadPoint");
        // Sets x alone, which is the one field the MachineReadPoint entry reports; a zeroed record
        // turns from "0" to "4".
        r.x = 4.0f;
    };
    return d;
}

// One operation called with fixed arguments; its result as text.
struct OpCall {
    // Must equal the name in the same row of kTypeTable. The sweep also compares it with
    // "MachineOpen" to pick that operation's special expectations.
    const char* name;
    // Left empty for the MachineHasFeature entries, whose table rows contain no 'D'. For
    // MachineOpen the sweep replaces this text, because the arguments differ by type.
    std::string driverCall;  // what the recording driver notes when it is reached
    // Returns an empty string for operations without a result, which is what a '-' cell or a bare
    // 'D' cell expects.
    std::function<std::string(TMachineSetup&)> call;
};

// Lives at namespace scope because the MachineOpen lambda keeps a pointer to it after
// AllOperations has returned.
const TToolRecord kOpsTestTools[3] = {};

// The order must match kTypeTable row by row. MachineHasFeature takes three rows, one per feature
// number, and MachineCloseDefault expects the same "Close" entry as MachineClose. A new operation
// needs an entry here and a row in the table.
std::vector<OpCall> AllOperations() {
    const TToolRecord* tools = kOpsTestTools;
    return {
        {"MachineOpen", "Open", [tools](TMachineSetup& s) { MachineOpen(s, tools, 3); return std::string(); }},
        {"MachineProgramStop", "ProgramStop", [](TMachineSetup& s) { MachineProgramStop(s); return std::string(); }},
        {"MachineSetOutput", "SetOutput(1,16)", [](TMachineSetup& s) { MachineSetOutput(s, 1, 16); return std::string(); }},
        {"MachinePause", "Pause", [](TMachineSetup& s) { MachinePause(s); return std::string(); }},
        {"MachineProbeZ", "ProbeZ", [](TMachineSetup& s) { return JoinArgs({MachineProbeZ(s)}); }},
        {"MachineResume", "Resume", [](TMachineSetup& s) { MachineResume(s); return std::string(); }},
        {"MachineProbeAt", "ProbeAt(10,20,3)", [](TMachineSetup& s) { return JoinArgs({MachineProbeAt(s, 10, 20, 3)}); }},
        {"MachineMoveTo", "MoveTo(1,10.5,20.25,3)",
         [](TMachineSetup& s) { MachineMoveTo(s, true, 10.5f, 20.25f, 3); return std::string(); }},
        {"MachineSetSpindleSpeed", "SetSpindleSpeed(18000)",
         [](TMachineSetup& s) { MachineSetSpindleSpeed(s, 18000); return std::string(); }},
        {"MachineToolChange", "ToolChange(7)", [](TMachineSetup& s) { MachineToolChange(7, s); return std::string(); }},
        {"MachineReleaseTool", "ReleaseTool", [](TMachineSetup& s) { MachineReleaseTool(s); return std::string(); }},
        {"MachineClampTool", "ClampTool", [](TMachineSetup& s) { MachineClampTool(s); return std::string(); }},
        {"MachineSpindleOn", "SpindleOn", [](TMachineSetup& s) { MachineSpindleOn(s); return std::string(); }},
        {"MachineSpindleOff", "SpindleOff", [](TMachineSetup& s) { MachineSpindleOff(s); return std::string(); }},
        {"MachineNextLineNumber", "NextLineNumber", [](TMachineSetup& s) { MachineNextLineNumber(s); return std::string(); }},
        {"MachineSetFeedXY", "SetFeedXY(25)", [](TMachineSetup& s) { MachineSetFeedXY(s, 25); return std::string(); }},
        {"MachineSetFeedZ", "SetFeedZ(5)", [](TMachineSetup& s) { MachineSetFeedZ(s, 5); return std::string(); }},
        {"MachineClose", "Close", [](TMachineSetup& s) { MachineClose(s); return std::string(); }},
        {"MachineCloseDefault", "Close", [](TMachineSetup& s) { MachineCloseDefault(s); return std::string(); }},
        {"MachineAbort", "Abort", [](TMachineSetup& s) { MachineAbort(s); return std::string(); }},
        {"MachineHasFeature 1", "", [](TMachineSetup& s) { return std::string(MachineHasFeature(s, 1) ? "T" : "F"); }},
        {"MachineHasFeature 2", "", [](TMachineSetup& s) { return std::string(MachineHasFeature(s, 2) ? "T" : "F"); }},
        {"MachineHasFeature 3", "", [](TMachineSetup& s) { return std::string(MachineHasFeature(s, 3) ? "T" : "F"); }},
        {"MachineJoystickOn", "JoystickOn", [](TMachineSetup& s) { MachineJoystickOn(s); return std::string(); }},
        {"MachineReadPosition", "ReadPosition",
         [](TMachineSetup& s) {
             // The start values show whether anything was written. Without a driver they come back
             // as "F,9,9,3"; with the recording driver the text is "T,1.5,2.5,2".
             f32 x = 9, y = 9;
             i16 n = 3;
             const bool ok = MachineReadPosition(s, x, y, n);
             return std::string(ok ? "T" : "F") + "," + JoinArgs({x, y, double(n)});
         }},
        {"MachineJoystickOff", "JoystickOff", [](TMachineSetup& s) { MachineJoystickOff(s); return std::string(); }},
        {"MachineHideStatusPanel", "HideStatusPanel", [](TMachineSetup& s) { MachineHideStatusPanel(s); return std::string(); }},
        {"MachineReadPoint", "ReadPoint",
         [](TMachineSetup& s) {
             // Zeroed first, so a type that does not fill the record yields "0" and not an
             // indeterminate value.
             TVectorRecord r{};
             MachineReadPoint(r, s);
             return JoinArgs({r.x});
         }},
    };
}

// The type table: per operation and type 0..10, 'D' for the driver's
// routine, '-' for nothing, otherwise the constant result. MachineProbeZ is
// -1 wherever a type cannot probe (a 0 would be stored as a length).
const std::vector<std::pair<const char*, std::vector<const char*>>> kTypeTable = {
    {"MachineOpen", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineProgramStop", {"-", "-", "-", "D", "-", "-", "-", "-", "-", "-", "-"}},
    {"MachineSetOutput", {"-", "-", "D", "-", "-", "D", "D", "-", "-", "-", "-"}},
    {"MachinePause", {"D", "-", "D", "-", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineProbeZ", {"-1", "-1", "D12.5", "-1", "-1", "D12.5", "D12.5", "-1", "-1", "-1", "-1"}},
    {"MachineResume", {"D", "-", "D", "-", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineProbeAt", {"0", "0", "D7.25", "0", "0", "0", "0", "0", "0", "0", "0"}},
    {"MachineMoveTo", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineSetSpindleSpeed", {"-", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineToolChange", {"-", "-", "-", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineReleaseTool", {"-", "-", "D", "-", "-", "D", "D", "-", "-", "-", "-"}},
    {"MachineClampTool", {"-", "-", "D", "-", "-", "D", "D", "-", "-", "-", "-"}},
    {"MachineSpindleOn", {"D", "-", "D", "-", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineSpindleOff", {"D", "-", "D", "-", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineNextLineNumber", {"-", "-", "-", "D", "-", "-", "-", "-", "-", "-", "-"}},
    {"MachineSetFeedXY", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineSetFeedZ", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineClose", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineCloseDefault", {"D", "-", "D", "D", "D", "D", "D", "-", "D", "D", "D"}},
    {"MachineAbort", {"-", "-", "-", "-", "-", "D", "D", "-", "-", "-", "-"}},
    {"MachineHasFeature 1", {"F", "F", "T", "F", "F", "F", "F", "F", "F", "F", "F"}},
    {"MachineHasFeature 2", {"F", "F", "T", "F", "F", "T", "F", "F", "F", "F", "F"}},
    {"MachineHasFeature 3", {"F", "F", "F", "F", "F", "F", "F", "F", "F", "F", "F"}},
    {"MachineJoystickOn", {"-", "-", "D", "-", "-", "D", "D", "-", "-", "-", "-"}},
    {"MachineReadPosition",
     {"F,9,9,3", "F,9,9,3", "DT,1.5,2.5,2", "F,9,9,3", "F,9,9,3", "F,9,9,3", "F,9,9,3", "F,9,9,3", "F,9,9,3",
      "F,9,9,3", "F,9,9,3"}},
    {"MachineJoystickOff", {"-", "-", "D", "-", "-", "-", "D", "-", "-", "-", "-"}},
    {"MachineHideStatusPanel", {"-", "-", "D", "-", "-", "-", "-", "-", "-", "-", "-"}},
    {"MachineReadPoint", {"0", "0", "0", "0", "0", "D4", "0", "0", "0", "0", "0"}},
};

class MachineOps : public test::RunDirTest {
protected:
    // The order matters: the parameter block must exist before the defaults are written to it, and
    // the defaults must be there before ReadMachineSetup fetches them into setup_.
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        driver_ = RecordingDriver();
        // Also registers the driver for types that should ignore an operation. A '-' in the table
        // then shows that the operation itself declined, not that no driver was there to call.
        for (u8 t = 0; t < kMachineTypeCount; ++t) SetMachineDriver(t, &driver_);
        DefaultMachineSetupParams();
        setup_ = ReadMachineSetup();
        // The default is 'N'. With 'J' the suction flag becomes visible in the open arguments:
        // type 2 logs "Open(0,1,0)", while the other types that open log a 0 in that place.
        setup_.SuctionAtOpen = 'J';
    }
    TMachineDriver driver_;
    TMachineSetup setup_;
};

// Runs each operation against each listed type byte and checks three things: what the driver
// logged, what the operation returned and what became of the error state.
TEST_F(MachineOps, EveryOperationOverEveryTypeByte) {
    const std::vector<OpCall> ops = AllOperations();
    // Has to stop the test on failure, since the loop uses one index for both lists.
    ASSERT_EQ(ops.size(), kTypeTable.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const OpCall& op = ops[i];
        ASSERT_STREQ(op.name, kTypeTable[i].first);
        // 11 and 200 stand for the bytes beyond the table's last column; both are checked against
        // column 1.
        for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 200}) {
            SCOPED_TRACE(testing::Message() << op.name << " type " << type);
            setup_.MachineType = u8(type);
            // Type bytes above 10 act as type 1.
            const std::string cell = kTypeTable[i].second[std::size_t(type > 10 ? 1 : type)];
            gDriverCalls.clear();
            // A marker value that no operation but MachineOpen may change. MachineOpen has to
            // reset it to 0, whether or not the type has a driver.
            MachineErrorState = 0x1234;
            const std::string result = op.call(setup_);
            const bool byDriver = cell[0] == 'D';
            std::vector<std::string> expected;
            if (byDriver) {
                // MachineOpen passes different arguments by type. Type 2 gets a tool count of 0
                // and the suction flag; the other types that open get the 3 tools handed in and no
                // flags.
                std::string call = op.driverCall;
                if (std::string(op.name) == "MachineOpen")
                    call = type == 2 ? "Open(0,1,0)" : "Open(3,0,0)";  // ZRK: the suction and spray flags
                expected.push_back(std::to_string(type) + ":" + call);
            }
            EXPECT_EQ(gDriverCalls, expected);
            // Turns a cell into the expected result text. "D12.5" gives "12.5", a bare "D" gives
            // "", and "-" gives "". "-1" also starts with a dash but is not equal to "-", so it
            // stays the constant "-1".
            const std::string constant = byDriver ? cell.substr(1) : cell == "-" ? "" : cell;
            EXPECT_EQ(result, constant);
            const u16 errorAfter = std::string(op.name) == "MachineOpen" ? 0 : 0x1234;
            EXPECT_EQ(MachineErrorState, errorAfter);
        }
    }
}

TEST_F(MachineOps, TypeWithoutItsDriverFailsToOpen) {
    // Removes the drivers SetUp registered, so that type 2 has none to open with.
    ClearMachineDrivers();
    ClearStandInCalls();
    setup_.MachineType = 2;
    MachineOpen(setup_);
    // The error word holds the code in the high byte and the kind, here 3, in the low byte.
    EXPECT_EQ(MachineErrorState, (kComNotOpen << 8) + 3);
    EXPECT_TRUE(StandInCalled("MachineDriver.2"));
    // Probing with the driver absent gives the same -1 as a type that cannot probe, so callers
    // have one value to test for.
    EXPECT_EQ(MachineProbeZ(setup_), -1.0f);
    // A type that has no driver by design opens without error.
    setup_.MachineType = 7;
    // The error from the failed open of type 2 is still set at this point, so this also checks
    // that a later open clears it.
    MachineOpen(setup_);
    EXPECT_EQ(MachineErrorState, 0);
}

TEST_F(MachineOps, TransportErrorsBecomeKindThree) {
    // The code moves into the high byte above kind 3: 5 becomes 0x0503. For 1000 the expected high
    // byte is 0x68, which is 104, or 1000 modulo 128, so a large code loses its upper bits and the
    // word's top bit stays clear.
    const std::pair<i16, u16> cases[] = {{5, 0x0503}, {8, 0x0803}, {9, 0x0903}, {1000, 0x6803}, {6, 0x0603}};
    for (auto [com, state] : cases) {
        MachineErrorState = 0;
        ComError = com;
        MachineErrorFromCom();
        EXPECT_EQ(MachineErrorState, state) << com;
    }
    // With ComError at 0 the conversion must leave an earlier error of another kind standing and
    // not overwrite it with a "no error" word.
    MachineErrorState = 0x0105;
    ComError = 0;
    MachineErrorFromCom();
    EXPECT_EQ(MachineErrorState, 0x0105);
}

// At namespace scope so that the release lambdas can count without capturing anything.
int gDriversReleased = 0;

TEST_F(MachineOps, ExitReleasesEveryDriverAndClosesThePort) {
    gDriversReleased = 0;
    TMachineDriver a = RecordingDriver(), b = RecordingDriver();
    a.release = b.release = [] { ++gDriversReleased; };
    // Drops the fixture's registrations first, so just the two drivers below take part and the
    // expected count is exactly 2.
    ClearMachineDrivers();
    SetMachineDriver(2, &a);
    SetMachineDriver(5, &b);
    int state = 1;
    // Any non-null pointer will do here; the test only looks at whether CloseMachineDriver sets it
    // back to null.
    MachineDriverState = &state;
    CloseMachineDriver();
    EXPECT_EQ(gDriversReleased, 2);
    EXPECT_EQ(MachineDriverState, nullptr);
}

// ---- Record 22 ----------------------------------------------------------------

class MachineSetupRecord : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
    }
};

// A packed field by value (the test macros bind references).
template <typename T>
T Val(T v) {
    return v;
}

// Checks stored defaults through the named fields of the record. A field that is shifted, or has
// the wrong width, reads bytes of its neighbours, so values spread over the whole record also
// guard the layout.
TEST_F(MachineSetupRecord, DefaultsReadThroughTheLayout) {
    DefaultMachineSetupParams();
    const TMachineSetup s = ReadMachineSetup();
    EXPECT_EQ(Val(s.MachineType), 2);
    EXPECT_EQ(Val(s.KuhlStopAtClose), 'J');
    EXPECT_EQ(Val(s.MimakiJogResendMs), 500);
    EXPECT_EQ(std::string(s.OutputFile.View()), "AUSGABE.TXT");
    EXPECT_EQ(Val(s.ZrkConnectByte), 6);
    EXPECT_EQ(Val(s.SpindleMaxRpm), 60000.0f);
    EXPECT_EQ(Val(s.MinimumMove), 0.005f);
    EXPECT_EQ(Val(s.Travel[0]), 480.0f);
    EXPECT_EQ(Val(s.Travel[3]), 360.0f);
    EXPECT_EQ(Val(s.MmPerStep[2]), 0.01f);
    // The length is given explicitly, so the comparison does not depend on a terminator after the
    // three letters.
    EXPECT_EQ(std::string(s.AxisAssign, 3), "XYZ");
    EXPECT_EQ(Val(s.Com.Port), 1);
    EXPECT_EQ(Val(s.Com.Baud), 9600u);
    EXPECT_EQ(Val(s.Com.Parity), 'E');
    EXPECT_EQ(Val(s.Com.StopBits), 1);
    EXPECT_EQ(Val(s.Com.DataBits), 7);
    EXPECT_EQ(Val(s.Com.Handshake), 1);
    EXPECT_EQ(Val(s.Com.ByteDelay), 0);
    EXPECT_EQ(std::string(s.KuhlReference.View()), "111111111111111");
    EXPECT_EQ(Val(s.ToolLengthMode), 3);
    EXPECT_EQ(Val(s.ProbingSpeed), 1.0f);
    EXPECT_EQ(Val(s.SpindleStation), 1);
    for (const TToolStation& st : s.Stations) EXPECT_EQ(Val(st.Length), 1.0f);
    EXPECT_EQ(Val(s.SetupValues2817[8]), 90.0f);
    EXPECT_EQ(Val(s.ZeroPointIndex), 1);
    for (const TZeroPoint& z : s.ClampingEntries) {
        EXPECT_EQ(Val(z.Z), 1.5f);
        EXPECT_EQ(Val(z.CentreOnX), 'N');
    }
    EXPECT_EQ(Val(s.SuctionAtOpen), 'N');
    EXPECT_EQ(Val(s.SendSpindleSpeeds), 'J');
    EXPECT_EQ(Val(s.KeepPortOpen), 'N');
    // The numbers at the line ends agree with 4-byte elements: from index 16 to 20 is 16 bytes,
    // from 4010 to 4026.
    EXPECT_EQ(Val(s.ProbingValues[16]), 30.0f);   // 4010
    EXPECT_EQ(Val(s.ProbingValues[20]), 150.0f);  // 4026
    EXPECT_EQ(Val(s.ProbingValues[24]), -90.0f);  // 4042
    EXPECT_EQ(Val(s.ProbingValues[28]), 100.0f);  // 4058
}

// First reads and writes the record unchanged and compares the raw bytes, which also covers bytes
// that have no named field. Then it changes two fields and looks for them at fixed offsets in the
// raw record.
TEST_F(MachineSetupRecord, RoundTripKeepsEveryByte) {
    DefaultMachineSetupParams();
    std::vector<u8> before(kMachineSetupSize);
    ReadParamRecord(22, before.data(), kMachineSetupSize);
    TMachineSetup s = ReadMachineSetup();
    WriteMachineSetup(s);
    std::vector<u8> after(kMachineSetupSize);
    ReadParamRecord(22, after.data(), kMachineSetupSize);
    EXPECT_TRUE(before == after);
    // A field written through the layout lands at its stored offset.
    s.Com.Baud = 250000;
    // A negative value shows that the 16-bit word keeps its sign on the way through the record.
    s.ProbingTail.Words.KuhlValue = -2;
    WriteMachineSetup(s);
    ReadParamRecord(22, after.data(), kMachineSetupSize);
    u32 baud;
    i16 word;
    // Copied bytewise because offset 370 is not a multiple of four, so reading it through a u32
    // pointer could be misaligned.
    std::memcpy(&baud, &after[370], 4);
    std::memcpy(&word, &after[4072], 2);
    EXPECT_EQ(baud, 250000u);
    EXPECT_EQ(word, -2);
}

TEST_F(MachineSetupRecord, ToolLengthOfTheCurrentStation) {
    DefaultMachineSetupParams();
    TMachineSetup s = ReadMachineSetup();
    // A lookup that indexed the table without a range check would return this 12.5 for station 0,
    // where 0 is expected.
    s.ToolChangerLength = 12.5f;  // the f32 a station 0 would read
    s.Stations[0].Length = 31.0f;
    // Stations count from 1 while the array counts from 0, so this is station 99, the last valid
    // one.
    s.Stations[98].Length = 42.0f;
    // Covers both ends of the range and the values just outside it. Station 2 keeps the default
    // length of 1, and 0, 100 and -1 give a length of 0.
    const std::pair<i16, f32> cases[] = {{0, 0.0f}, {1, 31.0f}, {2, 1.0f}, {99, 42.0f}, {100, 0.0f}, {-1, 0.0f}};
    for (auto [station, length] : cases) {
        s.SpindleStation = station;
        EXPECT_EQ(CurrentToolLength(s), length) << station;
    }
}

}  // namespace
}  // namespace quor
