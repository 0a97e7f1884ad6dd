// The streamed NC program driver (machine type 3) through the machine
// operations: one scripted stream written in each of the fifteen dialects
// against pinned programs, the dialect words and line rules as a table of
// small streams, the dialect-0 program read back by LinuxCNC's rs274, and
// the refusals and file failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/settings/DeviceDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "machine/DinStreamDriver.h"
#include "machine/MachineOps.h"
#include "machine/MachineReport.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor::test {
namespace {

// Feeds machine operations to the registered driver and compares the NC text that results. While a
// program is open, that text lies partly in the ".part" file and partly in the driver's buffer,
// which Pending joins; after a close without error it stands under the output name, where Output
// reads it. The order is open, operations, close, because the driver's state is reached through
// DinStreamCurrent between open and close. MachineErrorState and CamError are globals shared by
// the whole run, so the fixture clears them around each test and loops over several programs clear
// them between cases.
class DinStreamTest : public RunDirTest {
protected:
    // The base class comes first because it prepares the run directory. The clock is fixed so that
    // a time taken from it is the same in each run and the pinned programs stay comparable.
    void SetUp() override {
        RunDirTest::SetUp();
        SetMachineDriver(kMachineDinIso, &DinStreamDriver());
        MachineErrorState = 0;
        CamError = 0;
        SetFixedClock(2026, 3, 14, 9, 26, 53);
    }
    // Undoes SetUp in reverse. A failed ASSERT can leave a program open, so the driver's state is
    // released while the run directory still exists and before the driver is unregistered.
    void TearDown() override {
        if (DinStreamCurrent()) DinStreamDriver().release();
        SetMachineDriver(kMachineDinIso, nullptr);
        ClearFixedClock();
        MachineErrorState = 0;
        CamError = 0;
        RunDirTest::TearDown();
    }

    // Builds the record from fresh defaults, so nothing a former case changed carries over. Many
    // expected lines rest on these numbers: SafetyHeight 5 gives "G0 Z5", ParkX and ParkY give "G0
    // X10 Y250" at the close.
    static TMachineSetup Setup(i16 dialect) {
        NewParamBlock();
        DefaultMachineSetupParams();
        TMachineSetup s = ReadMachineSetup();
        s.MachineType = kMachineDinIso;
        s.DinIsoDialect = dialect;
        s.OutputFile = "AUSGABE.TXT";
        s.Travel[0] = 300;
        s.Travel[1] = 200;
        s.Travel[2] = 80;
        s.ParkX = 10;
        s.ParkY = 250;
        s.SafetyHeight = 5;
        s.ToolChangerPresent = 'N';
        s.SetupValues2817[5] = 0;  // no rotary axis
        // The index counts from 1, so entry 0 applies and the program starts at X2.5 Y4. A later
        // move to x 2.5 therefore writes no X word, which the rotary cases use.
        s.ZeroPointIndex = 1;
        s.ClampingEntries[0].X = 2.5f;
        s.ClampingEntries[0].Y = 4;
        s.SprayAtOpen = 'J';
        s.SendSpindleSpeeds = 'J';
        return s;
    }

    // Stations 1 and 2 carry the speeds seen in the output as S18000 and S12000. Callers choose
    // how much of the list the driver sees: ScriptedStream passes the full size, Body a count of
    // 1.
    static std::vector<TToolRecord> Tools() {
        std::vector<TToolRecord> t(3);
        const auto fill = [](TToolRecord& r, const char* name, u16 station, f32 rpm, f32 depth) {
            r = TToolRecord{};
            r.Nam = name;
            r.WSt = station;
            r.Spd = rpm;
            r.FEt = depth;
            r.Off = 2;
            r.FrS = 0.1f;
            r.FWi = 30;
            r.VXY = 1.2f;
            r.EVZ = 0.3f;
            r.depth[0] = depth;
            r.shownCount = 1234;
        };
        fill(t[0], "Engraver 30", 1, 18000, 0.5f);
        fill(t[1], "Cutter 3mm", 2, 12000, 1.0f);
        return t;  // the third has station 0 and ends the list
    }

    // The stream of a small job: two tools (the second changed lazily with
    // the next rapid), feeds, a line-number step, a repeated target, a
    // programmed stop and the close.
    static void ScriptedStream(TMachineSetup& s) {
        // Depth counts downwards, so -5 becomes Z5 above the work and 0.5 becomes Z-0.5. The
        // golden programs and the rs274 target list both follow this sequence; a changed call
        // means both must change.
        const std::vector<TToolRecord> tools = Tools();
        MachineOpen(s, tools.data(), i32(tools.size()));
        MachineToolChange(1, s);
        MachineMoveTo(s, true, 10, 10, -5);
        MachineSetFeedZ(s, 5);
        MachineMoveTo(s, false, 10, 10, 0.5f);
        MachineSetFeedXY(s, 20);
        MachineMoveTo(s, false, 30, 10, 0.5f);
        MachineNextLineNumber(s);
        MachineMoveTo(s, false, 30, 20, 0.5f);
        // The same target again: it must add no line, and the rs274 list has {30, 20, -0.5} just
        // once.
        MachineMoveTo(s, false, 30, 20, 0.5f);
        MachineMoveTo(s, true, 30, 20, -5);
        MachineToolChange(2, s);
        MachineSetSpindleSpeed(s, 12000);
        MachineMoveTo(s, true, 0, 0, -5);
        MachineMoveTo(s, false, 0, 0, 1.0f);
        MachineMoveTo(s, false, 5, 0, 1.0f);
        MachineMoveTo(s, false, 5, 5, 1.0f);
        MachineProgramStop(s);
        MachineMoveTo(s, false, 0, 5, 1.0f);
        MachineClose(s);
    }

    // Holds the finished program after a close without error; before that the name does not exist
    // unless a test put a file there.
    std::string Output() { return ReadAll(RunPath("AUSGABE.TXT")); }

    // The lines a stream writes after the program start (CR LF or " *" CR LF
    // taken off).
    std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        std::string l;
        while (std::getline(in, l)) {
            // The CR goes first because the " *" of some dialects stands before it: "M30 *" CR LF
            // becomes "M30".
            if (!l.empty() && l.back() == '\r') l.pop_back();
            if (l.ends_with(" *")) l.resize(l.size() - 2);
            out.push_back(l);
        }
        return out;
    }
    // Returns just the lines that ops adds. It counts the lines present after the open, runs ops,
    // and cuts that many off the front, so the cases need not know how long a dialect's program
    // start is.
    std::vector<std::string> Body(i16 dialect, const std::function<void(TMachineSetup&)>& tweak,
                                  const std::function<void(TMachineSetup&)>& ops) {
        TMachineSetup s = Setup(dialect);
        // Set before tweak, so that a case can switch it back to 'J', as the one for dialect 12
        // does.
        s.SprayAtOpen = 'N';
        tweak(s);
        const std::vector<TToolRecord> tools = Tools();
        // With a count of 1 the driver gets the first tool alone. Tools 4 and 1003, which two
        // cases change to, are thus not in the list, and the lines after them still show S18000.
        MachineOpen(s, tools.data(), 1);
        EXPECT_EQ(MachineErrorState, 0);
        const std::size_t before = Lines(Pending()).size();
        ops(s);
        // Read before the close: afterwards there is no driver state, Pending would return an
        // empty string, and the closing lines would be mixed in.
        std::vector<std::string> all = Lines(Pending());
        MachineClose(s);
        return {all.begin() + std::ptrdiff_t(before), all.end()};
    }
    // What the driver holds so far: the flushed part and the buffer.
    static std::string Pending() {
        // The flushed part is older than the buffer and so comes first. The buffer is cut at
        // bufferFill, since what lies beyond it is not part of the program.
        DinStreamState* st = DinStreamCurrent();
        if (!st) return {};
        return ReadAll(st->partPath) + std::string(st->buffer.data(), st->bufferFill);
    }
};

TEST_F(DinStreamTest, ScriptedStreamInEveryDialect) {
    // Each dialect gets a new setup and a complete open to close, so no state passes from one to
    // the next. Dialect 3 is compared with din-stream/dialect-03.txt.
    for (i16 d = 0; d < kDinDialectCount; ++d) {
        SCOPED_TRACE(d);
        TMachineSetup s = Setup(d);
        ScriptedStream(s);
        EXPECT_EQ(MachineErrorState, 0);
        EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT.part")));
        char name[40];
        std::snprintf(name, sizeof name, "din-stream/dialect-%02d.txt", d);
        ExpectGolden(Output(), name);
    }
}

// The words and line rules, each a small stream in one dialect with the
// lines it must write (in order, consecutively) after the program start.
TEST_F(DinStreamTest, DialectWordsAndLineRules) {
    const auto none = [](TMachineSetup&) {};
    // One row of the table: tweak changes the setup before the open, ops runs after it, and want
    // holds the first lines that ops must cause. Lines beyond want are accepted.
    struct Case {
        const char* what;
        i16 dialect;
        std::function<void(TMachineSetup&)> tweak;
        std::function<void(TMachineSetup&)> ops;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"an unchanged target writes nothing, not even new words", 0, none,
         [](TMachineSetup& s) {
             // A shift of 0.0002 mm counts as no move, so the new speed and feed wait for the next
             // line that is written, the one with X2. Feed 50 comes out as F3000: 50 mm/s times 60
             // is 3000 mm/min.
             MachineMoveTo(s, false, 1, 1, 1);
             MachineSetSpindleSpeed(s, 9000);
             MachineSetFeedXY(s, 50);
             MachineMoveTo(s, false, 1.0002f, 1, 1);
             MachineMoveTo(s, false, 2, 1, 1);
         },
         {"G1 X1 Y1 Z-1 F10", "G1 X2 S9000 F3000"}},
        {"an N word on the first line after a step only", 0, none,
         [](TMachineSetup& s) {
             // The step writes nothing itself. It marks the next line with N2, and the line with
             // X3 is plain again.
             MachineMoveTo(s, false, 1, 1, 1);
             MachineNextLineNumber(s);
             MachineMoveTo(s, false, 2, 1, 1);
             MachineMoveTo(s, false, 3, 1, 1);
         },
         {"G1 X1 Y1 Z-1 F10", "N2 G1 X2", "G1 X3"}},
        {"isel numbers every line, thousandths, words on lines of their own", 9, none,
         [](TMachineSetup& s) {
             // Lengths are written in thousandths, so 1.5 mm gives X1500 and a feed of 10 mm/s
             // gives VEL 10000. The numbers begin at N9 because they carry on from the lines of
             // the program start.
             MachineSetFeedXY(s, 10);
             MachineMoveTo(s, false, 1.5f, 1, 1);
             MachineMoveTo(s, false, 2, 1, 1);
         },
         {"N9 SPINDLE CW RPM18000 TIME2000", "N10 VEL 10000", "N11 COOLANT OFF", "N12 MOVEABS X1500 Y1000 Z-1000",
          "N13 MOVEABS X2000"}},
        {"dialect 4: trailing point, S100 above 54000", 4, none,
         [](TMachineSetup& s) {
             // 60000 is above the limit of 54000 and turns into S100. Whole numbers keep their
             // point, as in "X12.", while "Y1.5" gets none added.
             MachineSetSpindleSpeed(s, 60000);
             MachineMoveTo(s, false, 12, 1.5f, 1);
             MachineMoveTo(s, false, 13, 1.5f, 1);
         },
         {"G1 X12. Y1.5 Z-1. S100 F10.", "G1 X13."}},
        {"a feed of 0 becomes 0.01 m/min", 0, none,
         [](TMachineSetup& s) {
             // The lower limit of 0.01 m/min is 10 mm/min, hence F10. Y0 is written because the
             // start lies at Y4; depth 0 is already reached, so there is no Z word.
             MachineSetFeedXY(s, 0);
             MachineMoveTo(s, false, 1, 0, 0);
         },
         {"G1 X1 Y0 F10"}},
        {"rotary axis: A in degrees", 0, [](TMachineSetup& s) { s.SetupValues2817[5] = 10; },
         [](TMachineSetup& s) { MachineMoveTo(s, false, 2.5f, 1, 0); }, {"G1 A5.73 F10"}},
        {"rotary axis: B for dialect 1", 1, [](TMachineSetup& s) { s.SetupValues2817[5] = 10; },
         [](TMachineSetup& s) { MachineMoveTo(s, false, 2.5f, 2, 0); }, {"G1 B11.459 F10 M3"}},
        {"rotary axis: C for dialect 8", 8, [](TMachineSetup& s) { s.SetupValues2817[5] = 10; },
         [](TMachineSetup& s) {
             // The value 10 acts as a radius and y as the arc on it: 1 / 10 rad is 5.73 degrees, 2
             // / 10 rad is 11.459. X is missing because 2.5 is the start position.
             MachineMoveTo(s, true, 2.5f, 1, 0);
             MachineMoveTo(s, false, 2.5f, 2, 0);
         },
         {"G0 Z5", "T1 S18000 M3", "G0 C5.73", "G1 C11.459 F10 M3"}},
        {"rotary axis: no word for dialect 7", 7, [](TMachineSetup& s) { s.SetupValues2817[5] = 10; },
         [](TMachineSetup& s) {
             // The first move changes y alone, and as this dialect has no word for the axis, no
             // line results. The first line therefore comes from the second move and carries X3
             // without a trace of y.
             MachineMoveTo(s, false, 2.5f, 2, 0);
             MachineMoveTo(s, false, 3, 3, 0);
         },
         {"G1 X3 G11 F10 G13 M9"}},
        {"dialect 12 with coolant: the start word as a G0 line", 12, [](TMachineSetup& s) { s.SprayAtOpen = 'J'; },
         [](TMachineSetup& s) { MachineMoveTo(s, false, 1, 1, 1); }, {"G0 M36", "G1 X1 Y1 Z-1 F10"}},
        {"Kuhlmann FDIN: M06 with a changer", 5, [](TMachineSetup& s) { s.ToolChangerPresent = 'J'; },
         [](TMachineSetup& s) {
             // The change lifts to the safety height and stops the spindle before T4 M06; the
             // speed is then given again on a line of its own ahead of the rapid.
             MachineToolChange(4, s);
             MachineMoveTo(s, true, 1, 1, 0);
         },
         {"G0 Z5", "S0 M0", "T4 M06", "S18000 M3", "G0 X1 Y1"}},
        {"a large coordinate keeps every digit", 0, none,
         [](TMachineSetup& s) { MachineMoveTo(s, false, -12345.007f, 10000, 0); },
         {"G1 X-12345.007 Y10000 F10"}},
        {"DECKEL: tools from 1000 as TT", 6, none,
         [](TMachineSetup& s) {
             // The number behind TT is what exceeds 1000: 1003 gives TT3.
             MachineToolChange(1003, s);
             MachineMoveTo(s, true, 1, 1, 0);
         },
         {"G0 Z5", "TT3 S18000 M6", "G0 X1 Y1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> got = Body(c.dialect, c.tweak, c.ops);
        std::string all;
        for (const std::string& l : got) all += l + "\n";
        // Stops before the index loop could read past the end of got. All lines are printed on
        // failure, since one extra line shifts those after it.
        ASSERT_GE(got.size(), c.want.size()) << all;
        for (std::size_t k = 0; k < c.want.size(); ++k) EXPECT_EQ(got[k], c.want[k]) << all;
        EXPECT_EQ(MachineErrorState, 0);
        MachineErrorState = 0;
    }
}

// Lines collect until the next would take the buffer above 5119 bytes; a
// short program reaches the file only at the close, under its own name.
TEST_F(DinStreamTest, BufferFlushesBeforeItWouldOverflow) {
    TMachineSetup s = Setup(0);
    MachineOpen(s, nullptr, 0);
    ASSERT_EQ(MachineErrorState, 0);
    // This reference is good just until MachineClose, which ends the driver's state; the checks
    // after the close use the files instead.
    DinStreamState& st = *DinStreamCurrent();
    const std::string part = RunPath("AUSGABE.TXT.part");
    EXPECT_EQ(ReadAll(part).size(), 0u);
    EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT")));
    u16 fillBefore = 0;
    int k = 0;
    // Each pass moves x by 1 mm, so each adds one short line. At some nine bytes a line the buffer
    // fills after several hundred passes, well below the guard of 2000.
    while (ReadAll(part).empty()) {
        // Taken before the move because the flush happens inside it: the file must then hold
        // exactly these bytes, without the line that caused the flush.
        fillBefore = st.bufferFill;
        MachineMoveTo(s, false, f32(++k), 1, 1);
        ASSERT_LT(k, 2000);
    }
    const std::string flushed = ReadAll(part);
    EXPECT_EQ(flushed.size(), fillBefore);
    EXPECT_LE(flushed.size(), kDinFlushAbove);
    // The lines here are shorter than 20 bytes, so a flushed size within 20 of the limit shows
    // that the flush did not come a line too early.
    EXPECT_GT(flushed.size() + 20, kDinFlushAbove);  // the next line no longer fitted
    EXPECT_TRUE(flushed.ends_with("\r\n"));
    MachineClose(s);
    // Later writes must append: the bytes flushed first stay unchanged at the head of the finished
    // program.
    EXPECT_EQ(Output().substr(0, flushed.size()), flushed);
    EXPECT_FALSE(Exists(part));
}

// Refused at the open with kind 20 and nothing written: a dialect outside
// 0..14, no name, a directory, a name the file system cannot take.
TEST_F(DinStreamTest, BadSetupsAreRefusedAtOpen) {
    ::mkdir(RunPath("NCDIR").c_str(), 0755);
    // The last name has 255 characters; with ".part" added it reaches 260 bytes, more than the 255
    // that common Linux file systems accept, so creating the file fails.
    struct Case {
        i16 dialect;
        std::string file;
        u8 detail;
    } const cases[] = {{15, "AUSGABE.TXT", kNcFileBadDialect},
                       {-1, "AUSGABE.TXT", kNcFileBadDialect},
                       {0, "", kNcFileNoName},
                       {0, "NCDIR", kNcFileNoName},
                       {0, std::string(255, 'A'), u8(kErrRewrite - 1000)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 20) + " dialect " + std::to_string(c.dialect));
        TMachineSetup s = Setup(c.dialect);
        s.OutputFile = c.file;
        MachineOpen(s, nullptr, 0);
        // The state packs two bytes: the detail in the high one, the kind, 20, in the low one.
        // Later operations are still called, to show that after a refused open they create no
        // program.
        EXPECT_EQ(MachineErrorState, u16(c.detail << 8 | kMachineErrorNcFile));
        MachineMoveTo(s, false, 1, 1, 1);
        MachineClose(s);
        EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT")));
        bool info = false;
        const std::string own = MachineErrorText(MachineErrorState, info);
        // A bare 20 has detail 0, so the two texts differ only if the detail has a wording of its
        // own.
        EXPECT_NE(own, MachineErrorText(20, info));
        MachineErrorState = 0;
        CamError = 0;
    }
}

// A full disk: the first failed write sets kind 20 (write), nothing more is
// tried, and no file under the output name claims to be the program.
TEST_F(DinStreamTest, FullDiskStopsTheProgramAsPart) {
    // The fault hits writing, not creating, so the open succeeds and the error appears at the
    // first flush, when the loop has filled the buffer.
    faults::FailOperation("AUSGABE.TXT.part", 1, ENOSPC, faults::Op::Write);
    // An older program under the same name must be gone at the end, or it could be mistaken for
    // the result of this run.
    WriteAll(RunPath("AUSGABE.TXT"), "an earlier program\r\n");
    TMachineSetup s = Setup(0);
    MachineOpen(s, nullptr, 0);
    ASSERT_EQ(MachineErrorState, 0);
    for (int k = 1; k < 2000 && MachineErrorState == 0; ++k) MachineMoveTo(s, false, f32(k), 1, 1);
    EXPECT_EQ(MachineErrorState, u16((kErrBlock - 1000) << 8 | kMachineErrorNcFile));
    DinStreamState& st = *DinStreamCurrent();
    EXPECT_TRUE(st.fileFailed);
    MachineMoveTo(s, false, 1000, 1, 1);
    EXPECT_EQ(st.bufferFill, 0);  // nothing more collected
    MachineClose(s);
    EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT")));
    // The close must not replace the first error with one of its own or clear it.
    EXPECT_EQ(MachineErrorState, u16((kErrBlock - 1000) << 8 | kMachineErrorNcFile));
    faults::ClearFaults();
}

// A stopped run still ends the program (spindle off, lift, park) but leaves
// it as ".part".
TEST_F(DinStreamTest, StoppedRunKeepsThePartName) {
    TMachineSetup s = Setup(0);
    MachineOpen(s, nullptr, 0);
    MachineMoveTo(s, false, 1, 1, 1);
    // Any state other than 0 marks the run as stopped. The close still writes its ending, with the
    // safety height and the park position from Setup, but skips the renaming.
    MachineErrorState = 5;
    MachineClose(s);
    EXPECT_FALSE(Exists(RunPath("AUSGABE.TXT")));
    const std::string part = ReadAll(RunPath("AUSGABE.TXT.part"));
    EXPECT_NE(part.find("M9\r\nS0\r\nG0 Z5\r\nG0 X10 Y250\r\nM30\r\n"), std::string::npos) << part;
}

// The dialect-0 program read back by LinuxCNC's interpreter: no error, the
// moves rebuilt from its canonical calls reach the stream's targets with Z
// = -depth, and the later tool change (T and S without M6) reads too.
TEST_F(DinStreamTest, Dialect0ReadBackByRs274) {
    ASSERT_EQ(std::system("command -v rs274 > /dev/null 2>&1"), 0)
        << "rs274 is missing: scripts/deps.sh installs linuxcnc-uspace";
    TMachineSetup s = Setup(0);
    ScriptedStream(s);
    const std::string program = Output();
    // The lazy change must be present in the text first; otherwise the count of SELECT_TOOL(2)
    // below would test nothing.
    ASSERT_NE(program.find("\r\nT2 S12000\r\n"), std::string::npos) << program;
    std::string unix;
    for (char c : program)
        if (c != '\r') unix += c;
    WriteAll(RunPath("prog.ngc"), unix);
    WriteAll(RunPath("tools.tbl"), "T1 P1 D0.2 Z0\nT2 P2 D3 Z0\n");
    const std::string dir = RunDir();
    // HOME points to the run directory, so settings in the user's own home cannot influence the
    // interpreter.
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' rs274 -g -t '" + dir + "tools.tbl' '" + dir +
                            "prog.ngc' '" + dir + "calls.txt' > '" + dir + "rs274.log' 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadAll(RunPath("rs274.log"));
    // "rror" matches both "Error" and "error". The log is searched as well as the exit status.
    ASSERT_EQ(ReadAll(RunPath("rs274.log")).find("rror"), std::string::npos) << ReadAll(RunPath("rs274.log"));
    struct P {
        double x, y, z;
    };
    std::vector<P> got;
    std::istringstream in(ReadAll(RunPath("calls.txt")));
    std::string line;
    int toolChanges = 0;
    while (std::getline(in, line)) {
        P p{};
        std::size_t at;
        // Rapids and feeds go into one list in program order; a line whose three coordinates
        // cannot be read is passed over and shows up as a wrong count.
        if ((at = line.find("STRAIGHT_TRAVERSE(")) != std::string::npos &&
            std::sscanf(line.c_str() + at, "STRAIGHT_TRAVERSE(%lf, %lf, %lf", &p.x, &p.y, &p.z) == 3)
            got.push_back(p);
        else if ((at = line.find("STRAIGHT_FEED(")) != std::string::npos &&
                 std::sscanf(line.c_str() + at, "STRAIGHT_FEED(%lf, %lf, %lf", &p.x, &p.y, &p.z) == 3)
            got.push_back(p);
        if (line.find("SELECT_TOOL(2)") != std::string::npos) ++toolChanges;
    }
    EXPECT_EQ(toolChanges, 1);
    // The stream's targets (x, y, -depth), the program start's position
    // first; the lift before the tool change repeats the height.
    const std::vector<P> want = {{2.5, 4, 0},  {10, 10, 5},  {10, 10, -0.5}, {30, 10, -0.5}, {30, 20, -0.5},
                                 {30, 20, 5},  {30, 20, 5}, {0, 0, 5},    {0, 0, -1},     {5, 0, -1},     {5, 5, -1},
                                 {5, 5, 5},    {0, 5, -1},   {0, 5, 5},      {10, 250, 5}};
    ASSERT_EQ(got.size(), want.size()) << ReadAll(RunPath("calls.txt"));
    for (std::size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 0.001) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 0.001) << k;
        EXPECT_NEAR(got[k].z, want[k].z, 0.001) << k;
    }
}

}  // namespace
}  // namespace quor::test
