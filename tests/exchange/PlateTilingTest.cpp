// The tiled output: the tile grid from each start corner, the settings the
// tiling refuses, and the tile files handed to the output against the clip
// of the prepared job; the export aids' corner smoothing and volume-view
// entry; the volume view's menus and the working relief.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../relief/ReliefTestFiles.h"
#include "exchange/Clipping.h"
#include "exchange/ClippingSupport.h"
#include "exchange/ExportAidsMenu.h"
#include "exchange/ExportAidsServices.h"
#include "exchange/PlateTiling.h"
#include "exchange/PlateTilingCommands.h"
#include "exchange/TilingDialog.h"
#include "exchange/VolumeViewCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"
#include "support/RecordBuilders.h"
#include "support/Recorders.h"
#include "ui/MenuLists.h"

namespace quor {
namespace {

using test::L;
using test::M;
using test::R;

class PlateTilingTest : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
    }
    void TearDown() override {
        CamError = 0;
        RunDirTest::TearDown();
    }
};

TExtent2D TilingPlate(f32 x0, f32 y0, f32 x1, f32 y1) {
    TExtent2D e{};
    e.min = {1, x0, y0};
    e.max = {5, x1, y1};
    return e;
}

struct GridCase {
    const char* what;
    TTilingSettings s;
    TExtent2D plate;
    std::vector<std::pair<f32, f32>> corners;  // lower left corners in output order
};

TEST_F(PlateTilingTest, TileGridFromEachStartCorner) {
    const TExtent2D plate = TilingPlate(0, 0, 600, 400);
    const std::vector<GridCase> cases = {
        {"corner 1: from the top left, rightwards and down", {300, 300, 10, 10, 1}, plate,
         {{0, 100}, {290, 100}, {580, 100}, {0, -190}, {290, -190}, {580, -190}}},
        {"corner 2: from the top right, leftwards and down", {300, 300, 10, 10, 2}, plate,
         {{300, 100}, {10, 100}, {-280, 100}, {300, -190}, {10, -190}, {-280, -190}}},
        {"corner 3: from the bottom left, rightwards and up", {300, 300, 10, 10, 3}, plate,
         {{0, 0}, {290, 0}, {580, 0}, {0, 290}, {290, 290}, {580, 290}}},
        {"corner 4: from the bottom right, leftwards and up", {300, 300, 10, 10, 4}, plate,
         {{300, 0}, {10, 0}, {-280, 0}, {300, 290}, {10, 290}, {-280, 290}}},
        {"a plate smaller than a tile gives one tile", {300, 300, 10, 10, 3}, TilingPlate(0, 0, 200, 100), {{0, 0}}},
        {"overlap at half the tile", {100, 100, 50, 50, 3}, TilingPlate(0, 0, 150, 100),
         {{0, 0}, {50, 0}, {100, 0}, {0, 50}, {50, 50}, {100, 50}}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<TTile> tiles = TileGrid(c.s, c.plate);
        ASSERT_EQ(tiles.size(), c.corners.size());
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(tiles[i].number, int(i) + 1);
            EXPECT_FLOAT_EQ(tiles[i].x, c.corners[i].first) << i;
            EXPECT_FLOAT_EQ(tiles[i].y, c.corners[i].second) << i;
        }
    }
}

// A damaged record 21 would give a step of 0 or no number: the tiling
// refuses it and makes no tile.
TEST_F(PlateTilingTest, SettingsTheTilingCannotRunOnAreRefused) {
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const TTilingSettings bad[] = {
        {300, 300, 300, 10, 1}, {300, 300, 151, 10, 1}, {300, 300, nan, 10, 1}, {nan, 300, 10, 10, 1},
        {9.5f, 300, 1, 1, 1},   {300, 300, -1, 10, 1},  {300, 1e6f, 10, 10, 1}, {300, 300, 10, 10, 0},
        {300, 300, 10, 10, 5},  {300, 300, 10, std::numeric_limits<f32>::infinity(), 1},
    };
    for (const TTilingSettings& s : bad) {
        EXPECT_FALSE(TilingSettingsUsable(s)) << s.width << " " << s.overlapX;
        EXPECT_TRUE(TileGrid(s, TilingPlate(0, 0, 600, 400)).empty());
    }
    EXPECT_TRUE(TilingSettingsUsable({10, 10, 5, 5, 4}));
    // The record keeps what is written, damaged or not.
    WriteTilingSettings({300, 300, 300, 10, 2});
    const TTilingSettings back = ReadTilingSettings();
    EXPECT_EQ(back.overlapX, 300.0f);
    EXPECT_EQ(back.corner, 2);
}

// Each tile handed to the output is the clip of the prepared job to its
// rectangle, moved to its corner; a tile left with header records only is
// counted but never handed out.
TEST_F(PlateTilingTest, TilesHandedOutAreTheClipsOfTheJob) {
    const std::vector<TVectorRecord> job = {
        R(150, 1, 2, 3),  // a loose header record: in every tile
        R(1, 0, 0), R(5, 600, 100), R(151, 0, 0, 3), M(20, 20), L(580, 60), L(20, 60), R(9, 0, 0),
        R(1, 0, 0), R(5, 100, 100), M(50, 80), R(12, 60, 90, -1), R(9, 0, 0)};
    test::WriteClipRecords(RunPath(kTilingJobFile), job);
    const TTilingSettings s{300, 300, 10, 10, 3};
    const TExtent2D plate = TilingPlate(0, 0, 600, 400);
    std::vector<int> asked;
    std::vector<std::string> handed;
    test::WriteClipRecords(RunPath("JOB0.TMP"), job);
    const int counted = RunTilingLoop(s, plate, [&](int number) {
        asked.push_back(number);
        handed.push_back(ReadAll(RunPath(kTileFile)));
        // The exporters use the VekAR files as scratch.
        test::WriteClipRecords(RunPath(kTilingJobFile), {M(1, 1)});
        return true;
    });
    EXPECT_EQ(counted, 6);
    // The upper row's tiles hold only the loose header record.
    EXPECT_EQ(asked, (std::vector<int>{1, 2, 3}));
    const std::vector<TTile> tiles = TileGrid(s, plate);
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const TTile& t = tiles[std::size_t(asked[i] - 1)];
        ClipVectorFile("JOB0.TMP", "EXPECT.TMP", 0, t.x, t.y, t.x + s.width, t.y + s.height, t.x, t.y);
        EXPECT_EQ(handed[i], ReadAll(RunPath("EXPECT.TMP"))) << "tile " << asked[i];
    }
    // The first tile starts the long line at its own origin.
    const auto first = test::ClipKindsOnly(test::ReadClipRecords(RunPath("EXPECT.TMP")), {11});
    ASSERT_FALSE(first.empty());
    // False from the output ends the tiling after that tile.
    test::WriteClipRecords(RunPath(kTilingJobFile), job);
    asked.clear();
    EXPECT_EQ(RunTilingLoop(s, plate, [&](int n) {
                  asked.push_back(n);
                  return false;
              }),
              1);
    EXPECT_EQ(asked, (std::vector<int>{1}));
}

// Without a window the tiling window cannot be answered: it writes the
// record back unchanged and the tiling does not start.
TEST_F(PlateTilingTest, TilingWindowWithoutWindowOutputsNothing) {
    WriteTilingSettings({250, 120, 5, 7, 4});
    EXPECT_FALSE(TilingDialog());
    const TTilingSettings s = ReadTilingSettings();
    EXPECT_EQ(s.width, 250.0f);
    EXPECT_EQ(s.overlapY, 7.0f);
    EXPECT_EQ(s.corner, 4);
}

// A square path with sharp corners in a path block.
std::vector<TVectorRecord> AidsJob() {
    return {R(1, 0, 0), R(5, 40, 40), R(150, 1, 1), M(0, 0), L(40, 0), L(40, 40), L(0, 40), L(0, 0), R(9, 0, 0)};
}

TEST_F(PlateTilingTest, CornerSmoothingOncePerOpening) {
    test::WriteClipRecords(RunPath(kAidsJobFile), AidsJob());
    const std::string before = ReadAll(RunPath(kAidsJobFile));
    test::BoxRecorder boxes;
    TExportAidsState st;
    st.jobFile = kAidsJobFile;
    SmoothJobCorners(st, false);
    EXPECT_TRUE(st.cornersSmoothed);
    const std::string once = ReadAll(RunPath(kAidsJobFile));
    EXPECT_NE(once, before);
    EXPECT_GT(once.size(), before.size());  // the corners became arcs of points
    EXPECT_FALSE(Exists(RunPath(kAidsSmoothedFile)));
    EXPECT_TRUE(boxes.Texts().empty());
    SmoothJobCorners(st, false);
    EXPECT_EQ(ReadAll(RunPath(kAidsJobFile)), once);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find(MessageText(3102, -kMessageTextLength)), std::string::npos);
    // A new opening may smooth again.
    TExportAidsState again;
    SmoothJobCorners(again, false);
    EXPECT_NE(ReadAll(RunPath(kAidsJobFile)), once);
}

// A smoothing that cannot write its result leaves the job as it was, and
// it may be tried again.
TEST_F(PlateTilingTest, FailedCornerSmoothingKeepsTheJob) {
    test::WriteClipRecords(RunPath(kAidsJobFile), AidsJob());
    const std::string before = ReadAll(RunPath(kAidsJobFile));
    std::filesystem::create_directory(RunPath(kAidsSmoothedFile));
    TExportAidsState st;
    SmoothJobCorners(st, false);
    EXPECT_FALSE(st.cornersSmoothed);
    EXPECT_EQ(ReadAll(RunPath(kAidsJobFile)), before);
    CamError = 0;
}

std::string gAidsVolumeFile;
bool gAidsVolumeJobMissing = false;

TEST_F(PlateTilingTest, VolumeViewOfTheJob) {
    gAidsVolumeFile.clear();
    ExportAidsServices.volumeView = [](const std::string& f) {
        gAidsVolumeFile = f;
        gAidsVolumeJobMissing = !std::filesystem::exists(kAidsJobFile);
    };
    test::BoxRecorder boxes;
    // Without path headers: whole sentences of what the job lacks and what
    // to do, the job byte for byte.
    test::WriteClipRecords(RunPath(kAidsJobFile), {M(0, 0), L(10, 10)});
    const std::string plain = ReadAll(RunPath(kAidsJobFile));
    JobVolumeView();
    EXPECT_TRUE(gAidsVolumeFile.empty());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The job has no paths to show.\r\nMake the paths of its layers first.");
    EXPECT_EQ(ReadAll(RunPath(kAidsJobFile)), plain);
    // With path headers the view works on VekAR1.BAK; the job keeps its name.
    test::WriteClipRecords(RunPath(kAidsJobFile), AidsJob());
    const std::string job = ReadAll(RunPath(kAidsJobFile));
    JobVolumeView();
    EXPECT_EQ(gAidsVolumeFile, kAidsVolumeFile);
    EXPECT_TRUE(gAidsVolumeJobMissing);
    EXPECT_EQ(ReadAll(RunPath(kAidsJobFile)), job);
    EXPECT_FALSE(Exists(RunPath(kAidsVolumeFile)));
}

i16 gVolumeChoice = 0;
i16 VolumeChoiceStub() { return gVolumeChoice; }

TEST_F(PlateTilingTest, VolumeSettingsEntries) {
    struct Step {
        i16 entry, choice;
        TVolumeViewSettings want;
        bool reopens;
    };
    // From the start settings (mode 0, resolution 2, surface), one entry each.
    const Step steps[] = {
        {1, 0, {1, 2, 0}, true},  {2, 1, {0, 0, 0}, true}, {2, 6, {0, 5, 0}, true},
        {2, 0, {0, 2, 0}, true},  {3, 0, {0, 2, 1}, true}, {4, 0, {0, 2, 0}, false},
        {0, 0, {0, 2, 0}, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.entry * 10 + st.choice);
        TVolumeViewSettings s;
        gVolumeChoice = st.choice;
        EXPECT_EQ(ApplyVolumeSettingsEntry(s, st.entry, VolumeChoiceStub), st.reopens);
        EXPECT_EQ(s.mode, st.want.mode);
        EXPECT_EQ(s.resolution, st.want.resolution);
        EXPECT_EQ(s.display, st.want.display);
    }
    // The captions follow the settings.
    TMenuList m;
    BuildVolumeSettingsMenu({1, 5, 1}, m);
    EXPECT_NE(m.Captions[0].Str().find(VolumeModeCaption(1)), std::string::npos);
    EXPECT_NE(m.Captions[1].Str().find(VolumeResolutionCaption(5)), std::string::npos);
    EXPECT_NE(m.Captions[2].Str().find("Relief"), std::string::npos);
    BuildVolumeResolutionMenu(m);
    EXPECT_EQ(m.Captions[2].Str(), VolumeResolutionCaption(2));
    EXPECT_TRUE(m.Captions[6].Empty());  // the screen resolution is not offered
}

// Leaving the settings without computing keeps the working relief: an
// older backup does not replace it.
TEST_F(PlateTilingTest, VolumeViewWithoutComputingKeepsTheRelief) {
    const std::string working =
        test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 2}, {1, 2, 3, 4});
    const std::string older = test::ReliefFileBytes(test::ReliefSpec{.rows = 2, .columns = 2}, {9, 9, 9, 9});
    WriteAll(RunPath("RELAR0.TMR"), working);
    WriteAll(RunPath("RELAR0.BAK"), older);
    ExportAidsServices.volumeRelief = [](const std::string&, u8, u8) {
        ADD_FAILURE() << "computed without entry 4";
        return false;
    };
    test::WriteClipRecords(RunPath(kAidsJobFile), AidsJob());
    VolumeView(kAidsJobFile);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), working);
}

}  // namespace
}  // namespace quor
