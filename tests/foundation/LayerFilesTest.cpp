// Layer work-file names and bookkeeping, record conversion, point
// transforms and the clearing of work files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "foundation/LayerFiles.h"
#include "foundation/ProgramDirs.h"
#include "support/Fixture.h"

using namespace quor;

namespace {

// Gives the tests that touch files a run directory; the conversion and transform tests below need
// none.
class LayerFilesTest : public test::RunDirTest {};

}  // namespace

TEST_F(LayerFilesTest, WorkFileNames) {
    // Layer numbers are clamped to 0..LayerCount, so 40 becomes 31 and -3 becomes 0 instead of
    // naming a file outside the range.
    LayerCount = 31;
    EXPECT_EQ(LayerTmpName(12), WorkDir + "Layer12.TMP");
    EXPECT_EQ(LayerTmpName(-3), WorkDir + "Layer0.TMP");
    EXPECT_EQ(WLayerTmpName(7), WorkDir + "WLayer7.TMP");
    EXPECT_EQ(PLayerTmpName(15), WorkDir + "PLayer15.TMP");
    EXPECT_EQ(RelLayTmrName(40), WorkDir + "RelLay31.TMR");
    EXPECT_EQ(RelLayTmrName(-1), WorkDir + "RelLay0.TMR");
    CurrentLayer = 4;
    EXPECT_EQ(CurrentLayerFile(), WorkDir + "Layer4.TMP");
    EXPECT_EQ(CurrentLayerColor(), 1);
}

TEST_F(LayerFilesTest, RecordCountsFromFileSizes) {
    LayerCount = 15;
    // A record has 13 bytes, and the count is the file size divided by 13, rounded down: 44 bytes
    // make 3 records.
    WriteAll(RunPath("Layer0.TMP"), std::string(13 * 3 + 5, 'x'));  // a torn last record
    WriteAll(RunPath("Layer15.TMP"), std::string(13 * 2, 'x'));
    WriteAll(RunPath("Layer16.TMP"), std::string(13 * 9, 'x'));      // beyond LayerCount
    CountAllLayerRecords();
    EXPECT_EQ(LayerRecordCounts[0], 3);
    // Layer 1 has no file and counts as empty. The total is 3 + 2 = 5, without the nine records of
    // layer 16.
    EXPECT_EQ(LayerRecordCounts[1], 0);
    EXPECT_EQ(LayerRecordCounts[15], 2);
    EXPECT_EQ(TotalLayerRecords(), 5);
}

TEST(LayerFilesConversion, RecordsKeptDroppedAndConverted) {
    struct Case { u8 kind; int target; u8 flags; bool kept; u8 wantKind; };
    // For target 1, flag 8 drops kinds 1 and 157. Flag 16 drops kind 128 for both targets, and
    // kind 10 passes with both flags set (24). Target 3 turns 157 into 128.
    const Case cases[] = {
        {0, 1, 0, false, 0},     {1, 1, 0, true, 1},       {1, 1, 8, false, 0},
        {157, 1, 8, false, 0},   {9, 1, 0, true, 9},       {128, 1, 0, true, 128},
        {128, 1, 16, false, 0},  {10, 1, 24, true, 10},    {0, 3, 0, false, 0},
        {5, 3, 0, false, 0},     {156, 3, 0, false, 0},    {157, 3, 0, true, 128},
        {128, 3, 0, true, 128},  {128, 3, 16, false, 0},   {11, 3, 0, true, 11},
        {200, 3, 0, true, 200},
    };
    for (const Case& c : cases) {
        TVectorRecord r = MakeRecord(c.kind, 3.0f, 4.0f, 7.0f);
        EXPECT_EQ(ConvertTransferRecord(r, c.target, c.flags), c.kept)
            << int(c.kind) << " " << c.target << " " << int(c.flags);
        // The kind is checked for kept records only; wantKind is a filler in the dropped rows.
        if (c.kept) {
            EXPECT_EQ(r.kind, c.wantKind);
        }
    }
    // Converting kind 157 for target 3 also moves data: the last value, 5, replaces x, and y
    // becomes 0. The old position 1, 2 is lost.
    TVectorRecord station = MakeRecord(157, 1.0f, 2.0f, 5.0f);
    ASSERT_TRUE(ConvertTransferRecord(station, 3, 0));
    EXPECT_EQ(station.x, 5.0f);  // the tool station
    EXPECT_EQ(station.y, 0.0f);
}

TEST(LayerFilesTransforms, PointsMovedMirroredScaledRotated) {
    const TVectorRecord c = MakeRecord(0, 10.0f, 20.0f);
    const TVectorRecord p = MakeRecord(0, 2.0f, 3.0f);
    struct Case { int mode; f32 wx, wy; };
    // From the point (5, 8), mode 1 adds p, modes 2 and 3 give 2 - 5 = -3 in x and 3 - 8 = -5 in
    // y, and mode 4 scales about c: 10 + (5 - 10) * 2 = 0 and 20 + (8 - 20) * 3 = -16. Mode 9
    // changes nothing.
    const Case cases[] = {{1, 7.0f, 11.0f}, {2, -3.0f, 8.0f}, {3, 5.0f, -5.0f},
                          {4, 0.0f, -16.0f}, {9, 5.0f, 8.0f}};
    for (const Case& k : cases) {
        f32 x = 5.0f, y = 8.0f;
        ApplyPointTransform(x, y, c, p, k.mode);
        EXPECT_EQ(x, k.wx) << k.mode;
        EXPECT_EQ(y, k.wy) << k.mode;
    }
    const TVectorRecord origin = MakeRecord(0, 0.0f, 0.0f);
    f32 x = 1.0f, y = 0.0f;
    // Positive angles turn counterclockwise: a quarter turn takes (1, 0) to (0, 1).
    RotatePointAbout(x, y, origin, 3.14159265358979 / 2.0);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 1.0f, 1e-6);
    x = -2.0f, y = 0.0f;  // left of the centre: the angle gains pi
    RotatePointAbout(x, y, origin, 3.14159265358979 / 2.0);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, -2.0f, 1e-6);
    // With x equal to the centre's there is no quotient y/x to take an angle from, so this
    // direction is checked separately.
    x = 0.0f, y = -3.0f;  // straight below
    RotatePointAbout(x, y, origin, 3.14159265358979);
    EXPECT_NEAR(x, 0.0f, 1e-6);
    EXPECT_NEAR(y, 3.0f, 1e-6);
    x = 0.0f, y = 0.0f;  // the centre itself stays
    RotatePointAbout(x, y, origin, 1.0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_NEAR(y, 0.0f, 1e-7);
}

TEST_F(LayerFilesTest, DeleteRoTmrFilesMatchesOnlyTheObjectBackups) {
    // "RO" at the start is not enough, as ROHLING.TMR stays. Digits or SICH must follow, the
    // extension must be TMR, and the case counts. The lower-case name also has another number, so
    // it cannot coincide with an erased file where the file system ignores case.
    const char* erased[] = {"ROSICH.TMR", "RO000021.TMR", "RO7.TMR"};
    const char* kept[] = {"RelLay3.TMR", "RELAR0.TMR", "PROFIL.TMR", "FRONT.TMR", "ROHLING.TMR",
                          "ro000001.TMR", "RO000021.TMP", "XRO12.TMR"};
    for (const char* n : erased) WriteAll(RunPath(n), "x");
    for (const char* n : kept) WriteAll(RunPath(n), "x");
    DeleteRoTmrFiles();
    for (const char* n : erased) EXPECT_FALSE(Exists(RunPath(n))) << n;
    for (const char* n : kept) EXPECT_TRUE(Exists(RunPath(n))) << n;
}

TEST_F(LayerFilesTest, DeleteAllFilesKeepsSubdirectories) {
    std::filesystem::create_directories(RunPath("Box/Inner"));
    WriteAll(RunPath("Box/a.TMP"), "1");
    WriteAll(RunPath("Box/noext"), "2");
    WriteAll(RunPath("Box/Inner/b.TMP"), "3");
    // The directory is passed with a closing backslash. Files without an extension go too, but the
    // deletion does not descend into Inner.
    DeleteAllFiles(WorkDir + "Box\\");
    EXPECT_FALSE(Exists(RunPath("Box/a.TMP")));
    EXPECT_FALSE(Exists(RunPath("Box/noext")));
    EXPECT_TRUE(Exists(RunPath("Box/Inner/b.TMP")));
}
