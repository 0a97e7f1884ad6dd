// The shared pieces of the dental milling job: the usable blank box and its
// six refusals at and just past each limit, the stage tool names, the step
// lines, and a mesh placed in the blank against numpy's turns (the oracle
// tests/dental/oracles/mesh_extent_oracle.py: XY, then YZ, then XZ).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "DentalTestSupport.h"
#include "dental/DentalJobRecord.h"
#include "dental/DentalMillingCommands.h"
#include "dental/DentalWorkLog.h"
#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"

namespace quor {
namespace {

// Starts from InitExtent3D so that the corner fields not assigned here, such as kind, hold defined
// values; the z coordinates live in the records' value field.
TExtent3D MjBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1) {
    TExtent3D e;
    InitExtent3D(e);
    e.min.x = x0;
    e.min.y = y0;
    e.min.value = z0;
    e.max.x = x1;
    e.max.y = y1;
    e.max.value = z1;
    return e;
}

TEST(DentalMillingJob, BlankBoxAndItsSixRefusalsAtAndPastEachLimit) {
    // Blank 40 x 30 x 16, rim 1: usable x -19..19, y -14..14, z -8..8.
    // Tool width 2 and margin 1 make h = 3: x -16..16, y -11..11 for the
    // extent, z -8..8 as it is.
    const f32 past = 0.01f;
    // Each "past" row moves one side alone, so a wrong answer points at a single limit. With max x
    // at 16.01 the needed reach is 16.01 + 3 = 19.01, beyond 19; exactly 16 reaches 19 and still
    // fits, so the limits are inclusive.
    const struct {
        const char* what;
        TExtent3D placed;
        bool fits;
    } cases[] = {
        {"touching every limit", MjBox(-16, -11, -8, 16, 11, 8), true},
        {"min x past", MjBox(-16 - past, -11, -8, 16, 11, 8), false},
        {"min y past", MjBox(-16, -11 - past, -8, 16, 11, 8), false},
        {"min z past", MjBox(-16, -11, -8 - past, 16, 11, 8), false},
        {"max x past", MjBox(-16, -11, -8, 16 + past, 11, 8), false},
        {"max y past", MjBox(-16, -11, -8, 16, 11 + past, 8), false},
        {"max z past", MjBox(-16, -11, -8, 16, 11, 8 + past), false},
        {"small in the middle", MjBox(-2, -2, -1, 2, 2, 1), true},
    };
    for (const auto& c : cases) {
        TDentalJobParams job{};
        job.MATX = 40;
        job.MATY = 30;
        job.MATZ = 16;
        job.RANDXY = 1;
        // CamError is global and is checked after each call, so a refusal in the row before must
        // not carry over.
        CamError = 0;
        EXPECT_EQ(SetBlankBox(job, c.placed, 2.0f, 1.0f), c.fits) << c.what;
        EXPECT_EQ(CamError, c.fits ? 0 : kDentalModelOutside) << c.what;
        // The box is expected in the job for refused rows too, because it depends on the blank
        // alone: 40 / 2 - 1 = 19, 30 / 2 - 1 = 14, and 16 / 2 = 8 with no rim taken off in z.
        const TExtent3D box = job.RMMAT;
        // The plus passes kind as a plain int value, since the check takes its arguments by
        // reference and the record is packed into 13 bytes.
        EXPECT_EQ(+box.min.kind, 1) << c.what;
        const f32 got[6] = {box.min.x, box.min.y, box.min.value, box.max.x, box.max.y, box.max.value};
        const f32 want[6] = {-19, -14, -8, 19, 14, 8};
        for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(got[k], want[k]) << c.what << " value " << k;
    }
    CamError = 0;
}

TEST(DentalMillingJob, StageToolNamesAndStepLines) {
    // The name is cut to 15 characters, then come a space and the angle rounded to a whole number
    // and right-aligned in three places. "Schaftfraeser 2.5 mm lang" therefore keeps
    // "Schaftfraeser 2", and 179.6 becomes 180.
    const struct {
        const char* name;
        f32 angle;
        const char* want;
    } cases[] = {
        {"Kugel 1.0", 180, "Kugel 1.0 180"},
        {"Kugel 1.0", 0, "Kugel 1.0   0"},
        {"Schaftfraeser 2.5 mm lang", 180, "Schaftfraeser 2 180"},
        {"", 0, "   0"},
        {"Torus", 179.6f, "Torus 180"},
    };
    for (const auto& c : cases) EXPECT_EQ(StageToolName(c.name, c.angle), c.want) << c.name << " " << c.angle;
    // Here the angle is not padded, and the degree sign is the single byte B0, not a UTF-8 pair.
    EXPECT_EQ(StageAngleText(180), "180\xB0");
    EXPECT_EQ(StageAngleText(0), "0\xB0");
}

class DentalMillingPlace : public test::RunDirTest {};

TEST_F(DentalMillingPlace, PlacedMeshMatchesNumpyTurnsThenMovesInXYOnly) {
    const std::string oracle =
        "cd '" + RunDir() + "' && " + test::OraclePython() + " '" + std::string(QUOR_SOURCE_DIR) +
        "/tests/dental/oracles/mesh_extent_oracle.py' ";
    ASSERT_EQ(std::system((oracle + "make mesh.TMP").c_str()), 0);
    const struct {
        f32 ax, ay, az, ox, oy;
    } cases[] = {
        {0, 0, 0, 0, 0}, {0, 0, 0.7f, 3, -2}, {0.5f, 0, 0, 0, 0}, {0, -1.1f, 0, 1, 1}, {-0.6f, 0.9f, 0.4f, -4, 2.5f},
    };
    std::string args = "extent mesh.TMP answers.txt";
    // The oracle takes centre, XY, YZ and XZ angles, then the negate flag, so az goes first and ax
    // last.
    for (const auto& c : cases)
        args += " '0,0,0," + std::to_string(c.az) + "," + std::to_string(c.ay) + "," + std::to_string(c.ax) + ",0'";
    ASSERT_EQ(std::system((oracle + args).c_str()), 0);
    std::ifstream in(RunPath("answers.txt"));
    const test::DentalRecords mesh = test::ReadVectorRecords(RunPath("mesh.TMP"));
    ASSERT_FALSE(mesh.empty());
    for (const auto& c : cases) {
        // The answers come in the order of the cases, six numbers each, so both loops must walk
        // the same table.
        f64 want[6] = {};
        for (f64& v : want) in >> v;
        // PlaceMesh changes the records in place; without a fresh copy each case would add its
        // turns to those before.
        std::vector<TVectorRecord> copy = mesh;
        TRecordBuffer b = RecordBufferOver(copy);
        TExtent3D e;
        PlaceMesh(b, e, c.ax, c.ay, c.az, c.ox, c.oy);
        const f64 got[6] = {e.min.x, e.min.y, e.min.value, e.max.x, e.max.y, e.max.value};
        // The oracle only turns, so the offset is added here to both corners: for the second case
        // 3 in x, -2 in y and nothing in z.
        const f64 shift[6] = {c.ox, c.oy, 0, c.ox, c.oy, 0};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], want[k] + shift[k], 2e-4) << c.ax << " " << c.ay << " " << c.az << " value " << k;
        // The records themselves were moved: the buffer's own extent is the one given.
        TExtent3D again;
        RecordBufferExtent(b, again);
        EXPECT_FLOAT_EQ(f32(again.max.x), f32(e.max.x));
        EXPECT_FLOAT_EQ(f32(again.min.value), f32(e.min.value));
    }
    // With no records there is nothing to turn or move: the extent stays as InitExtent3D leaves
    // it, despite the offset of 5.
    TRecordBuffer empty;
    TExtent3D none, init;
    PlaceMesh(empty, none, 1, 1, 1, 5, 5);
    InitExtent3D(init);
    EXPECT_FLOAT_EQ(f32(none.min.x), f32(init.min.x));
    EXPECT_FLOAT_EQ(f32(none.max.x), f32(init.max.x));
}

}  // namespace
}  // namespace quor
