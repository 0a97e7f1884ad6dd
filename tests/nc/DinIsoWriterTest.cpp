// The DIN/ISO writer as a whole: a job file in, a complete program out.
// Golden programs pin the output of a small job in four dialects; the
// tables hold the body's and the driver's edge cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "nc/DinIsoExportCommands.h"
#include "nc/DinIsoWriter.h"
#include "nc/NcProgramBody.h"
#include "nc/TurretDialog.h"
#include "platform/FileReplace.h"
#include "platform/PascalFile.h"
#include "shell/ShellServices.h"
#include "DinIsoJob.h"
#include "Record14.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

using test::ExpectGolden;

constexpr const char* kJob = "VekAR1.TMP";
constexpr const char* kProgram = "PROG.NC";

class DinIsoWriter : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        SetFixedClock(2026, 3, 14, 9, 26, 53);
        NewParamBlock();
        ResetParamsToDefaults();
        LayoutLimits.min = TQ2RRecord{1, 0, 0};
        LayoutLimits.max = TQ2RRecord{5, 100, 100};
        NcWriterServices.programTitle = [] { return std::string("QUOR"); };
        NcWriterServices.versionText = [] { return std::string("1.0"); };
        NcWriterServices.editHeaderLines = [](const std::string&, TNcHeaderLines&) {};
        test::SetArcTolerance(0.0f);
        NcWriterServices.pause = [](i32 ms) { pauses.push_back(ms); };
        pauses.clear();
    }
    static inline std::vector<i32> pauses;
    void TearDown() override {
        ClearFixedClock();
        test::RunDirTest::TearDown();
    }
    // Record 14 with dialect d stored and the settings changed by edit.
    static void Store(TDinIsoDialect d, const std::function<void(TDinIsoSettings&)>& edit = {}) {
        TDinIsoSettings s = test::StoredRecord14();
        s.CurrentDialect = u16(d);
        s.NumberingMode = 1;
        if (edit) edit(s);
        test::StoreRecord14(s);
    }
    std::string Write(const std::vector<TVectorRecord>& job, TDinIsoDialect d) {
        WriteAll(RunPath(kJob), test::RecordBytes(job));
        WriteDinIsoProgram(kJob, kProgram, "PROG", true, d);
        return ReadAll(RunPath(kProgram));
    }
    // A job of one path block (tool 1, depth 0.5, offset 2) around path.
    static std::vector<TVectorRecord> OneBlock(const std::vector<TVectorRecord>& path, float tool = 1) {
        std::vector<TVectorRecord> v;
        test::AddNcPathBlock(v, "Engraver 30", 0.2f, 0.0f, 0.5f, 2.0f, 18000, tool, path);
        return v;
    }
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Two tools with a lazy tool change, a line contour, point runs fitted
// into both arc directions, points of their own depth and a snippet marker.
// The fitting's scratch is the writer's own: VekAR2.TMP, which the
// workspaces use (the projection's graphic source), is left as it was.
TEST_F(DinIsoWriter, GoldenProgramsOfTheSmallJob) {
    test::SetArcTolerance(0.01f);
    WriteAll(RunPath("ErgaenzStart.TXT"), "(snippet start)\r\n G0 Z5\r\n");
    const std::string source = test::RecordBytes({MakeRecord(11, 1, 2), MakeRecord(10, 3, 4, 0.5f)});
    WriteAll(RunPath("VekAR2.TMP"), source);
    for (TDinIsoDialect d : {0, 1, 22, 9}) {
        SCOPED_TRACE("dialect " + std::to_string(d));
        Store(d);
        const std::string program = Write(test::DinIsoJob(), d);
        ExpectGolden(program, "nc_program/d" + std::to_string(d) + ".nc");
        EXPECT_EQ(Count(program, "(snippet start)"), 1u);
        EXPECT_EQ(FileRecordCount(kNcFittedJobFile), 0);
        EXPECT_EQ(ReadAll(RunPath("VekAR2.TMP")), source);
    }
}

// The body's edge cases in dialect 0 (numbering off): the job, a text the
// program must hold, a text it must not.
struct BodyCase {
    const char* name;
    TDinIsoDialect dialect;
    std::vector<TVectorRecord> path;
    float tool;
    std::string has, hasNot;
    std::size_t count = 1;  // times `has` occurs
};

TEST_F(DinIsoWriter, BodyEdgeCases) {
    WriteAll(RunPath("Zyklus.PGM"), "CYCL DEF 1\r\n");
    const std::vector<BodyCase> cases = {
        // No move-to: the first cut still gets its approach.
        {"first record a line-to", 0, {MakeRecord(10, 20, 30, 0)}, 1, "G1 X20 Y30", "", 1},
        // Two equal line-tos write one block.
        {"equal line-tos", 0, {MakeRecord(11, 1, 1), MakeRecord(10, 20, 30), MakeRecord(10, 20, 30)}, 1,
         "X20 Y30", "", 1},
        // A repeated point at the offset depth is written again; a repeated
        // deeper one is not.
        {"repeated shallow point", 0,
         {MakeRecord(11, 1, 1), MakeRecord(12, 5, 5, 0), MakeRecord(12, 5, 5, 0)}, 1, "X5 Y5", "", 1},
        {"repeated deep point", 0,
         {MakeRecord(11, 1, 1), MakeRecord(12, 5, 5, 0.7f), MakeRecord(12, 5, 5, 0.7f)}, 1, "Z-0.7", "", 1},
        // x = 999 after a move-to cancels its approach.
        {"cancelled approach", 0, {MakeRecord(11, 7, 8), MakeRecord(128, 999, 0), MakeRecord(10, 20, 30)}, 1,
         "X20 Y30", "G0 X7 Y8"},
        // Dialect 78: the cycle snippet in place of a plunge onto the target.
        {"cycle snippet", 78, {MakeRecord(11, 7, 8), MakeRecord(10, 7, 8)}, 1, "CYCL DEF 1", ""},
        // Drill heads: tool 1012 (k = 12, lowest bit 2) lies 64 mm up in y,
        // on the move and the cut alike, in 25 and 113.
        {"head offset 113", 113, {MakeRecord(11, 10, 10), MakeRecord(10, 20, 10)}, 1012, "Y74.", "Y10."},
        {"head offset 25", 25, {MakeRecord(11, 10, 10), MakeRecord(10, 20, 10)}, 1012, "Y74.", "Y10."},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Store(c.dialect, [](TDinIsoSettings& s) { s.NumberingMode = 0; });
        const std::string program = Write(OneBlock(c.path, c.tool), c.dialect);
        EXPECT_EQ(Count(program, c.has), c.count) << program;
        if (!c.hasNot.empty()) {
            EXPECT_EQ(Count(program, c.hasNot), 0u) << program;
        }
    }
}

TEST_F(DinIsoWriter, HeadOffsetOfTheDrillHeads) {
    struct Case {
        i32 tool;
        f32 dx, dy;
    };
    for (const Case& c : {Case{1000, 0, 0}, Case{1001, 0, 0}, Case{1005, 0, 0}, Case{1012, 0, 64},
                          Case{1008, 0, 96}, Case{1016, 0, 128}, Case{1032, 32, 128}, Case{1256, 128, 128},
                          Case{1512, 0, 0}, Case{7, 0, 0}}) {
        TNcExportContext ctx;
        ctx.Dialect = 113;
        ctx.RequestedTool = c.tool;
        f32 x = 1, y = 2;
        ApplyHeadOffset(x, y, ctx);
        EXPECT_EQ(x, 1 + c.dx) << c.tool;
        EXPECT_EQ(y, 2 + c.dy) << c.tool;
    }
}

// Arc fitting: a tolerance of 0 leaves the runs as lines; a positive one
// reads the fitted job, whose arcs go both ways.
TEST_F(DinIsoWriter, ArcFittingFollowsTheTolerance) {
    Store(0);
    const std::string lines = Write(test::DinIsoJob(), 0);
    EXPECT_EQ(Count(lines, "G2 "), 0u);
    EXPECT_EQ(Count(lines, "G3 "), 0u);
    test::SetArcTolerance(0.01f);
    const std::string arcs = Write(test::DinIsoJob(), 0);
    EXPECT_GE(Count(arcs, "G2 "), 1u);
    EXPECT_GE(Count(arcs, "G3 "), 1u);
    EXPECT_LT(arcs.size(), lines.size());
}

// A helix of points with their own depth is not flattened into an arc.
TEST_F(DinIsoWriter, PointHelixKeepsItsDepths) {
    test::SetArcTolerance(0.01f);
    Store(0, [](TDinIsoSettings& s) { s.NumberingMode = 0; });
    std::vector<TVectorRecord> path = test::CircleRun(0, 0, 5, 0, 270, 27, 12);
    for (std::size_t i = 1; i < path.size(); ++i) path[i].value = 0.02f * f32(i);
    const std::string program = Write(OneBlock(path), 0);
    EXPECT_NE(program.find("Z-0.54"), std::string::npos) << program;
    EXPECT_EQ(Count(program, "G2 ") + Count(program, "G3 "), 0u) << program;
}

// The cutter compensation comes from the dialect being written, not from
// the stored one.
TEST_F(DinIsoWriter, CompensationSideOfTheWrittenDialect) {
    for (TDinIsoDialect d : {5, 81}) {
        SCOPED_TRACE(d);
        Store(0, [d](TDinIsoSettings& s) {
            s.DialectOptions[0].RadiusCompCode = 1;
            s.DialectOptions[d].RadiusCompCode = 3;
        });
        const std::string program = Write(OneBlock({MakeRecord(11, 1, 1), MakeRecord(10, 20, 30)}), d);
        EXPECT_NE(program.find("G42"), std::string::npos) << program;
    }
}

// Esc in the body: yes leaves no program and CamError 1; no finishes it.
TEST_F(DinIsoWriter, EscInTheBody) {
    Store(0);
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        KernelSignals.escKeyTaken = [] { return true; };
        NcWriterServices.askAbortYesNo = yes ? +[] { return true; } : +[] { return false; };
        CamError = 0;
        const std::string program = Write(test::DinIsoJob(), 0);
        KernelSignals = TKernelSignals{};
        EXPECT_EQ(std::filesystem::exists(RunPath(kProgram)), !yes);
        EXPECT_EQ(CamError, yes ? 1 : 0);
        if (!yes) {
            EXPECT_NE(program.find("M30"), std::string::npos);
        }
        std::filesystem::remove(RunPath(kProgram));
    }
}

// A full disk: box 8, the export fails, and the previous program of that
// name stays whole; nothing cut off is left, under either name.
TEST_F(DinIsoWriter, FullDiskKeepsThePreviousProgram) {
    Store(0);
    std::vector<TVectorRecord> path = {MakeRecord(11, 0, 0)};
    for (int i = 0; i < 2000; ++i) path.push_back(MakeRecord(10, f32(i % 100), f32(i / 100), 0));
    const std::string previous = Write(OneBlock({MakeRecord(11, 0, 0), MakeRecord(10, 5, 5, 0)}), 0);
    ASSERT_NE(previous.find("M30"), std::string::npos);
    WriteAll(RunPath(kJob), test::RecordBytes(OneBlock(path)));
    for (int flush : {1, 3}) {
        SCOPED_TRACE("short write at flush " + std::to_string(flush));
        test::BoxRecorder boxes;
        CamError = 0;
        faults::FailOperation(sys::BesideName(kProgram), flush, ENOSPC, faults::Op::Write);
        EXPECT_FALSE(ExportDinIsoToFile(kJob, kProgram, 1));
        faults::ClearFaults();
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_NE(boxes.Texts().front().find(MessageText(kMsgNcWriteError, -kMessageTextLength)), std::string::npos);
        EXPECT_EQ(ReadAll(RunPath(kProgram)), previous);
        EXPECT_FALSE(std::filesystem::exists(RunPath(sys::BesideName(kProgram))));
        EXPECT_FALSE(LastDinIsoProgramComplete());
    }
    // A replace that fails keeps the previous program too.
    CamError = 0;
    faults::FailOperation(sys::BesideName(kProgram), 1, EACCES, faults::Op::Rename);
    EXPECT_FALSE(ExportDinIsoToFile(kJob, kProgram, 1));
    faults::ClearFaults();
    EXPECT_EQ(CamError, 1006);
    EXPECT_EQ(ReadAll(RunPath(kProgram)), previous);
    EXPECT_FALSE(std::filesystem::exists(RunPath(sys::BesideName(kProgram))));
    CamError = 0;
}

// A file that cannot be created: nothing written, CamError 1008, one box
// from the main loop's error report.
TEST_F(DinIsoWriter, NcFileThatCannotBeCreated) {
    Store(0);
    WriteAll(RunPath(kJob), test::RecordBytes(test::DinIsoJob()));
    CamError = 0;
    WriteDinIsoProgram(kJob, "NOFOLDER\\PROG.NC", "PROG", true, 0);
    EXPECT_EQ(CamError, 1008);
    // The main loop's report after the command: one box.
    test::BoxRecorder boxes;
    ShellServices.reportCamError();
    EXPECT_EQ(boxes.Texts().size(), 1u);
}

// A worn tool is replaced by its sister, also in a later block of the
// same tool.
TEST_F(DinIsoWriter, WornToolsLaterBlockGetsItsSister) {
    Store(0, [](TDinIsoSettings& s) { s.ReplacementToolOffset = 20; });
    std::vector<TVectorRecord> path = {MakeRecord(11, 0, 0), MakeRecord(10, 100, 0), MakeRecord(10, 100, 50)};
    std::vector<TVectorRecord> job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0.0f, 0.5f, 2.0f, 18000, 1, path);
    job[11].y = 60.0f;  // the tool's life: 60 mm
    test::AddNcPathBlock(job, "Cutter 3mm", 1.5f, 1.5f, 1.5f, 3.0f, 12000, 3, path);
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0.0f, 0.5f, 2.0f, 18000, 1, path);
    const std::string program = Write(job, 0);
    const std::size_t third = program.rfind("T");
    ASSERT_NE(third, std::string::npos);
    EXPECT_GE(Count(program, "T21"), 2u) << program;
    EXPECT_EQ(pauses, std::vector<i32>{2000});
    EXPECT_EQ(Count(program, "T1 "), Count(program.substr(0, program.find("T21")), "T1 ")) << program;
}

// Driver start values: the rotary factor, the safety height from the first
// retract, two exports in a row from the same state, the scratch files.
TEST_F(DinIsoWriter, WrapFactorForms) {
    struct Case {
        TDinIsoDialect d;
        f32 diameter;
        f32 factor;
        bool active;
        f32 storedDiameter;
    };
    const f32 std40 = f32(57.29577951308232 / 40 * 2);
    for (const Case& c : {Case{0, 0.0005f, 1, false, 0.0005f}, Case{102, 0.0005f, 1, false, 0.0005f},
                          Case{0, 40, std40, true, 40}, Case{102, -40, std40, false, 40},
                          Case{103, -40, 1, false, 40}, Case{9, 40, std40 * 2, true, 40}}) {
        TNcExportContext ctx;
        ctx.Dialect = c.d;
        ctx.DinIsoSettings.CylinderDiameter = c.diameter;
        ctx.DinIsoSettings.RotaryScale = 2;
        SetUpWrapFactor(ctx);
        EXPECT_FLOAT_EQ(ctx.WrapFactor, c.factor) << c.d << " " << c.diameter;
        EXPECT_EQ(ctx.WrapActive, c.active) << c.d << " " << c.diameter;
        EXPECT_EQ(ctx.DinIsoSettings.CylinderDiameter, c.storedDiameter) << c.d;
    }
}

TEST_F(DinIsoWriter, ExportsStartFromTheSameState) {
    Store(0, [](TDinIsoSettings& s) { s.SafetyHeight = 1.0f; });
    test::SetArcTolerance(0.01f);
    const std::string first = Write(test::DinIsoJob(), 0);
    EXPECT_NE(first.find("G0 Z2\r\n"), std::string::npos) << "safety height from the first retract";
    Write(test::DinIsoJob(), 22);
    EXPECT_EQ(Write(test::DinIsoJob(), 0), first);
    EXPECT_EQ(FileRecordCount(kNcFittedJobFile), 0);
    EXPECT_EQ(FileRecordCount("VekAR3.TMP"), 0);
}

// Dialect 32: an interactive export asks the turret, a quiet one starts
// from the stored flags; the suffix bits follow the rotary output.
TEST_F(DinIsoWriter, TurretFlags) {
    EXPECT_EQ(TurretFlagsOf(2, true), 0x15);
    EXPECT_EQ(TurretFlagsOf(3, false), 0x02);
    EXPECT_EQ(TurretFlagsOf(1, false), 0x10);
    static int asked = 0;
    asked = 0;
    NcWriterServices.turretDialog = [](TNcExportContext&) { ++asked; };
    Store(32, [](TDinIsoSettings& s) { s.LatheOptions = 0x15; });
    WriteAll(RunPath(kJob), test::RecordBytes(test::DinIsoJob()));
    WriteDinIsoProgram(kJob, "1234.NC", "1234", true, 32);
    EXPECT_EQ(asked, 0);
    WriteDinIsoProgram(kJob, "1234.NC", "1234", false, 32);
    EXPECT_EQ(asked, 1);
    // The automatic road never asks, even for a stored 32.
    Store(32, [](TDinIsoSettings& s) { s.HandoffNcFile = "1234.NC"; });
    EXPECT_TRUE(ExportDinIsoAuto(kJob));
    EXPECT_EQ(asked, 1);
}

// The export roads without a window: the picker road writes nothing; the
// scripts' road writes without questions from dialect 1 on; the automatic
// road without a stored file shows 1675.
TEST_F(DinIsoWriter, ExportRoads) {
    WriteAll(RunPath(kJob), test::RecordBytes(test::DinIsoJob()));
    Store(-1);
    EXPECT_FALSE(ExportDinIsoWithDialect(kJob, -1));
    EXPECT_FALSE(ExportDinIsoStoredDialect(kJob));
    EXPECT_FALSE(ExportDinIsoToFile(kJob, kProgram, 0));
    EXPECT_FALSE(std::filesystem::exists(RunPath(kProgram)));
    EXPECT_TRUE(ExportDinIsoToFile(kJob, kProgram, 1));
    EXPECT_TRUE(std::filesystem::exists(RunPath(kProgram)));
    test::BoxRecorder boxes;
    EXPECT_FALSE(ExportDinIsoAuto(kJob));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(kMsgNcAutoFile, -kMessageTextLength)), std::string::npos);
    std::string name;
    EXPECT_EQ(ReadStoredDialect(name), -1);
    Store(22);
    EXPECT_EQ(ReadStoredDialect(name), 22);
    EXPECT_EQ(name.substr(0, 17), "HEIDENHAIN Dialog");
}

}  // namespace
}  // namespace quor
