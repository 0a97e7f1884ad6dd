// One object's whole milling job on a numpy-made crown (the crown oracle:
// a flattened sphere on a truncated cone, hollowed underneath): the four
// stages without a margin mesh fill layers 8 to 11 and leave 12 empty, the
// output names the five stage slots byte for byte, the step lines reach the
// work log with the degree byte. A job that fails in a later stage (an
// incomplete finishing tool, -1004) is cut back to the layers it found and
// leaves the slot names as they were; a project without a valid blank
// number mills nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DentalTestSupport.h"
#include "clearing/PathSampling.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalProject.h"
#include "dental/DentalStageCommands.h"
#include "dental/DentalStagePaths.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamDefaults.h"
#include "relief/ReliefGrid.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "toolpath/ToolTable.h"

namespace quor {
namespace {

class DentalMillingRun : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        NewParamBlock();
        DefaultAllParams();
        test::CrownOracle(RunDir(), "make crown crown.TMP");
        std::filesystem::create_directories(RunPath("QDental"));
        CreateEmptyFile(DentalWorkLogName());
        CamError = 0;
        PathZSignMode = 0;
        job_ = test::FactoryDentalJob();
        job_.RELVAUF = 0.2f;
        job_.RELSAUF = 0.1f;
        job_.MATX = 40;
        job_.MATY = 30;
        job_.MATZ = 12;
        job_.RANDXY = 1;
        job_.MATSKAR = 1;
        job_.DREHMP = MakeRecord(0, 0, 0, 0);
        job_.VVERFAH = 2;
        job_.SCHVERF = 3;
        job_.VFRSLEN = 50;
        job_.FSCSLEN = 50;
        job_.SCHSLEN = 50;
        for (i16 slot : {i16(job_.VFRWZNR), i16(job_.SCHWZNR), i16(job_.FSCWZNR)}) {
            TToolRecord t = test::DentalStageTool(0, 0.5f);
            t.Nam = "Kugel 1.0";
            t.WSt = 1;
            PutTool(t, slot);
        }
        // The crown centred on z 0, as the import leaves it.
        LoadVectorFile("crown.TMP", crown_);
        for (i32 k = 0; k < crown_.count; ++k) crown_.records[k].value -= 2.75f;
        object_.number = 1;
        RecordBufferExtent(crown_, object_.extent);
    }
    void TearDown() override {
        for (TRecordBuffer* b : {&crown_, &connectors_, &margin_}) FreeRecordBuffer(*b);
        CamError = 0;
        test::RunDirTest::TearDown();
    }
    static i64 Records(i16 layer) { return std::max<i64>(FileSizeOf(LayerTmpName(layer)), 0) / 13; }
    TDentalJobParams job_{};
    TRecordBuffer crown_, connectors_, margin_;
    TDentalObject object_{};
};

TEST_F(DentalMillingRun, FourStagesWithoutAMarginAndTheFiveSlotsNamed) {
    ASSERT_GT(crown_.count, 100);
    for (i16 layer = 8; layer <= 12; ++layer) CreateEmptyFile(LayerTmpName(layer));
    for (i16 slot = 8; slot <= 12; ++slot) {
        TToolRecord t = test::DentalStageTool(0, 0.5f);
        t.Nam = "before";
        t.WSt = 1;
        PutTool(t, slot);
    }
    RunDentalObjectJob(job_, crown_, connectors_, 1, object_, margin_);
    ASSERT_EQ(CamError, 0);
    for (i16 layer = 8; layer <= 11; ++layer) {
        EXPECT_GT(Records(layer), 20) << layer;
        EXPECT_EQ(LayerRecordCounts[layer], Records(layer)) << layer;
    }
    EXPECT_EQ(Records(12), 0);
    // The placed crown's extent, the usable box of the blank.
    const TExtent3D placed = job_.RMSKA, box = job_.RMMAT;
    EXPECT_NEAR(placed.max.value - placed.min.value, 5.5, 0.01);
    EXPECT_FLOAT_EQ(f32(box.max.x), 19.0f);
    EXPECT_EQ(+job_.BLANKNR, 1);
    // The work files are gone.
    for (const char* f : {"Krone.TMP", "Stege.TMP", "Kante.TMP", "QDent1.TMP", "PLayer0.TMP"})
        EXPECT_FALSE(std::filesystem::exists(RunPath(f))) << f;
    const std::string log = ReadAll(RunPath("QDental/ARBEIREC.TXT"));
    EXPECT_NE(log.find(" 180\xB0"), std::string::npos) << log;
    EXPECT_NE(log.find("  Ausdehnung Schlichten: X="), std::string::npos) << log;

    OutputDentalJob(job_);
    EXPECT_EQ(CamError, 0);
    const char* names[] = {"0\xB0   Vorfr\xE4sen", "180\xB0 Vorfr\xE4sen", "0\xB0   Schlichten", "180\xB0 Schlichten",
                           "180\xB0 Feinschlichten"};
    for (i16 slot = 8; slot <= 12; ++slot) {
        TToolRecord t;
        GetTool(t, slot);
        EXPECT_EQ(std::string(t.Nam.View()), names[slot - 8]) << slot;
    }
}

TEST_F(DentalMillingRun, AJobFailingInALaterStageIsCutBackAndTheNamesStay) {
    // Layer 8 holds an earlier object's records; the finishing tool lacks
    // its values.
    test::SaveRecords(LayerTmpName(8), {MakeRecord(11, 1, 1, 0), MakeRecord(10, 2, 2, 0)});
    CreateEmptyFile(LayerTmpName(9));
    TToolRecord empty{};
    empty.version = 53;
    empty.Nam = "leer";
    job_.SCHWZNR = 7;
    PutTool(empty, 7);
    TToolRecord named = test::DentalStageTool(0, 0.5f);
    named.Nam = "before";
    named.WSt = 1;
    PutTool(named, 10);
    const TStageLayerMarks marks = MarkStageLayers();
    RunDentalObjectJob(job_, crown_, connectors_, 1, object_, margin_);
    EXPECT_EQ(CamError, kDentalToolIncomplete);
    EXPECT_GT(Records(9), 20);  // the roughing stages ran
    CutStageLayersBack(marks);
    EXPECT_EQ(Records(8), 2);
    EXPECT_EQ(Records(9), 0);
    EXPECT_EQ(LayerRecordCounts[8], 2);
    EXPECT_EQ(LayerRecordCounts[9], 0);
    OutputDentalJob(job_);  // reports -1004 and names nothing
    EXPECT_EQ(CamError, 0);
    TToolRecord t;
    GetTool(t, 10);
    EXPECT_EQ(std::string(t.Nam.View()), "before");
}

TEST_F(DentalMillingRun, TheRoughingEnvelopeSeesTheToolOneTenthLarger) {
    // Corner radius 0.5: taken as 0.6, and the value after it (0.5) raised
    // to 0.6 with it (not raised, the envelope would take 0.5); a value of 2
    // after it stays (the envelope's text shows the reach of the ball then).
    const struct {
        f32 after;
        const char* frk;
        const char* snr;
    } cases[] = {{0.5f, "FrK=0.60mm", "Snr=0.60mm"}, {2.0f, "FrK=0.60mm", "Snr=0.60mm"}};
    for (const auto& c : cases) {
        CamError = 0;
        i32 written = 0;
        SaveVectorFile("Krone.TMP", crown_, written);
        CreateEmptyFile("Stege.TMP");
        job_.RMSKA = object_.extent;
        MakeCrownOutline(job_);
        ASSERT_EQ(CamError, 0);
        TToolRecord t = test::DentalStageTool(0, 0.5f);
        t.SnR = c.after;
        t.WSt = 1;
        t.Nam = "Kugel 1.0";
        PutTool(t, job_.VFRWZNR);
        CreateEmptyFile(LayerTmpName(9));
        RoughingStage(job_, 9, 180);
        ASSERT_EQ(CamError, 0) << c.after;
        TReliefHeader h{};
        ASSERT_TRUE(ReadReliefHeaderFile("RELAR0.TMR", h));
        const std::string name(h.name.View());
        EXPECT_NE(name.find(c.frk), std::string::npos) << name;
        EXPECT_NE(name.find(c.snr), std::string::npos) << name;
        EXPECT_GT(Records(9), 20);
        // The box of the blank: the stage ran SetBlankBox.
        const TExtent3D box = job_.RMMAT;
        EXPECT_FLOAT_EQ(f32(box.min.value), -6.0f);
        EXPECT_FLOAT_EQ(job_.ADREHWI, 180.0f);
    }
}

TEST_F(DentalMillingRun, MillAllWithEveryObjectMilledRunsNoStageButTheOutput) {
    TDentalJobParams job = job_;
    job.BLANKNR = 2;
    job.MBLANX[1] = 33;
    job.MBLANY[1] = 22;
    InitDentalProject(job);
    TRecordBuffer outline;
    AllocRecordBufferN(outline, 5);
    const test::DentalRecords square = {MakeRecord(11, -2, -2), MakeRecord(10, 2, -2), MakeRecord(10, 2, 2),
                                        MakeRecord(10, -2, 2), MakeRecord(10, -2, -2)};
    for (std::size_t k = 0; k < square.size(); ++k) outline.records[k] = square[k];
    outline.count = 5;
    ASSERT_TRUE(AddProjectObject(crown_, connectors_, margin_, outline, "Krone.STL", "", "", MakeRecord(0, 0, 0, 0),
                                 MakeRecord(0, 0, 0, 0)));
    FreeRecordBuffer(outline);
    DentalProjectTable->header.BLANKNR = 2;
    DentalProjectTable->objects[0].number = -1;
    for (i16 layer = 0; layer <= 12; ++layer) CreateEmptyFile(LayerTmpName(layer));
    CamError = 0;
    MillAllDentalObjects(job);
    EXPECT_EQ(CamError, 0);
    for (i16 layer = 8; layer <= 12; ++layer) EXPECT_EQ(Records(layer), 0) << layer;
    // 3514 takes the blank table's size; the output named the slots.
    EXPECT_FLOAT_EQ(job.MATX, 33.0f);
    EXPECT_FLOAT_EQ(job.MATY, 22.0f);
    TToolRecord t;
    GetTool(t, 12);
    EXPECT_EQ(std::string(t.Nam.View()), "180\xB0 Feinschlichten");
    EXPECT_EQ(DentalProjectTable->objects[0].number, -1);
    CloseDentalProject();
}

TEST_F(DentalMillingRun, AnEllipticBlankFitsAsShapelyContainsTheOutline) {
    // Blank 1 an ellipse of 30 x 20 with a rim of 1; squares of the outline
    // moved about it (all inside the usable rectangle, so the ellipse decides).
    TDentalJobParams job = job_;
    job.BLFORM[0] = 2;
    job.MBLANX[0] = 30;
    job.MBLANY[0] = 20;
    job.RANDXY = 1;
    const struct {
        f32 px, py, half;
    } cases[] = {{0, 0, 2}, {10, 0, 2}, {11, 5, 2}, {-9, -4, 2}, {0, 7.5f, 1}, {5, 5, 1}, {12.5f, 0, 0.5f}};
    std::string args = " 30 20 1 fit.txt";
    for (const auto& c : cases)
        args += " '" + std::to_string(c.px) + "," + std::to_string(c.py) + "," + std::to_string(c.half) + "'";
    const std::string cmd = "cd '" + RunDir() + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
                            "/tests/dental/oracles/fit_oracle.py'" + args;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(RunPath("fit.txt"));
    int fitting = 0;
    for (const auto& c : cases) {
        int want = -1;
        in >> want;
        fitting += want;
        TRecordBuffer outline;
        AllocRecordBufferN(outline, 5);
        const test::DentalRecords square = {MakeRecord(11, -c.half, -c.half), MakeRecord(10, c.half, -c.half),
                                            MakeRecord(10, c.half, c.half), MakeRecord(10, -c.half, c.half),
                                            MakeRecord(10, -c.half, -c.half)};
        for (std::size_t k = 0; k < square.size(); ++k) outline.records[k] = square[k];
        outline.count = 5;
        TDentalObject o{};
        o.number = 1;
        o.position = MakeRecord(0, c.px, c.py, 0);
        CamError = 0;
        EXPECT_EQ(BlankFitCheck(job, 1, o, outline), want == 1) << c.px << ", " << c.py;
        EXPECT_EQ(CamError, want == 1 ? 0 : kDentalModelOutside) << c.px << ", " << c.py;
        FreeRecordBuffer(outline);
    }
    EXPECT_GT(fitting, 2);
    EXPECT_LT(fitting, 7);
    CamError = 0;
}

TEST_F(DentalMillingRun, ClearingTheWorkFilesAsksFirstWhenALayerHoldsRecords) {
    // Without a window the drawing's save question answers Cancel: nothing
    // is emptied. Empty layers are cleared without a question.
    test::SaveRecords(LayerTmpName(3), {MakeRecord(11, 1, 1, 0), MakeRecord(10, 2, 2, 0)});
    test::SaveRecords("QDent1.TMP", {MakeRecord(11, 1, 1, 0)});
    EXPECT_FALSE(ClearDentalWorkFiles());
    EXPECT_EQ(Records(3), 2);
    EXPECT_EQ(FileSizeOf("QDent1.TMP"), 13);
    CreateEmptyFile(LayerTmpName(3));
    EXPECT_TRUE(ClearDentalWorkFiles());
    EXPECT_EQ(FileSizeOf("QDent1.TMP"), 0);
    EXPECT_EQ(CamError, 0);
}

TEST_F(DentalMillingRun, ABlankNumberOutsideTheTableMillsNothing) {
    TDentalJobParams job = job_;
    job.BLANKNR = -1;
    InitDentalProject(job);
    TRecordBuffer outline;
    AllocRecordBufferN(outline, 5);
    const test::DentalRecords square = {MakeRecord(11, -2, -2), MakeRecord(10, 2, -2), MakeRecord(10, 2, 2),
                                        MakeRecord(10, -2, 2), MakeRecord(10, -2, -2)};
    for (std::size_t k = 0; k < square.size(); ++k) outline.records[k] = square[k];
    outline.count = 5;
    ASSERT_TRUE(AddProjectObject(crown_, connectors_, margin_, outline, "Krone.STL", "", "", MakeRecord(0, 0, 0, 0),
                                 MakeRecord(0, 0, 0, 0)));
    DentalProjectTable->header.BLANKNR = -1;
    test::SaveRecords(LayerTmpName(8), {MakeRecord(11, 1, 1, 0)});
    MillAllDentalObjects(job);
    EXPECT_EQ(Records(8), 1);
    EXPECT_EQ(DentalProjectTable->objects[0].number, 1);
    // The fit test refuses a slot outside 1..6 without reading the tables.
    CamError = 0;
    EXPECT_FALSE(BlankFitCheck(job, 7, DentalProjectTable->objects[0], outline));
    EXPECT_EQ(CamError, kDentalModelOutside);
    CamError = 0;
    // Slot 2 of 20 x 20 with a rim of 1: the square fits, moved to the edge it does not.
    job.MBLANX[1] = 20;
    job.MBLANY[1] = 20;
    job.RANDXY = 1;
    job.BLFORM[0] = 1;
    TDentalObject o = DentalProjectTable->objects[0];
    o.position = MakeRecord(0, 7, 7, 0);
    EXPECT_TRUE(BlankFitCheck(job, 2, o, outline));
    o.position = MakeRecord(0, 7.01f, 7, 0);
    EXPECT_FALSE(BlankFitCheck(job, 2, o, outline));
    CamError = 0;
    FreeRecordBuffer(outline);
    CloseDentalProject();
}

}  // namespace
}  // namespace quor
