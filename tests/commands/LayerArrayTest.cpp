// Rows and grids of whole layers: every copy is the original moved by its
// offset, record by record, in the serpentine order of a grid; tool-path
// files are copied without their header; the text lines are repeated with
// their serial numbers counted up, the other layers' lines kept once, and
// neither Esc nor the line limit loses a line; the disk check counts bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/LayerArray.h"
#include "commands/SelectionCopies.h"
#include "drawing/DrawingFixture.h"
#include "drawing/ExportJob.h"
#include "fonts/TextStore.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ToolDefaults.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "toolpath/PathBlocks.h"

namespace quor {
namespace {

using test::Pack;
using test::ReadRecords;
using test::Records;
using test::WriteRecords;
using test::operator+;

// A contour, an arc with its end point, a spline closed by kind 0, a
// stored extent pair and a layer switch: every kind a copy meets.
const Records kArrayLayer = {MakeRecord(1, 0, 0),       MakeRecord(5, 20, 10),    MakeRecord(11, 0, 0),
                             MakeRecord(10, 20, 0),     MakeRecord(13, 5, 0.5f, 1.0f), MakeRecord(0, 20, 10),
                             MakeRecord(11, 2, 2, -1003), MakeRecord(17, 4, 4),   MakeRecord(18, 6, 2),
                             MakeRecord(0, 2, 2),       MakeRecord(12, 1, 1, -2), MakeRecord(128, 0, 0)};

Records ArrayMoved(const Records& r, f64 dx, f64 dy) {
    Records out = r;
    for (TVectorRecord& x : out) MoveLayerArrayRecord(x, dx, dy);
    return out;
}

TEST(LayerArrayRecords, PointsAndExtentsMoveArcValuesAndSwitchesStay) {
    TVectorRecord arc = MakeRecord(13, 5, 0.5f, 1.0f), sw = MakeRecord(128, 0, 0), end = MakeRecord(0, 20, 10),
                  min = MakeRecord(1, 0, 0), z = MakeRecord(12, 1, 1, -2);
    for (TVectorRecord* r : {&arc, &sw, &end, &min, &z}) MoveLayerArrayRecord(*r, 100, 50);
    EXPECT_EQ(Pack({arc, sw}), Pack({MakeRecord(13, 5, 0.5f, 1.0f), MakeRecord(128, 0, 0)}));
    EXPECT_EQ(Pack({end, min, z}), Pack({MakeRecord(0, 120, 60), MakeRecord(1, 100, 50), MakeRecord(12, 101, 51, -2)}));
}

class LayerArrayTest : public test::RunDirTest {};

TEST_F(LayerArrayTest, RowAndGridCopiesFollowTheOriginalInSerpentineOrder) {
    const struct {
        const char* what;
        u8 mode;
        i32 columns, rows;
        std::vector<std::pair<f64, f64>> places;  // in writing order, the original first
    } cases[] = {
        {"row of 3", kArrayRow, 3, 1, {{0, 0}, {30, 5}, {60, 10}}},
        {"grid 3 x 2", kArrayGrid, 3, 2, {{0, 0}, {30, 0}, {60, 0}, {60, 5}, {30, 5}, {0, 5}}},
        {"row of 1", kArrayRow, 1, 1, {{0, 0}}},
    };
    for (const auto& c : cases) {
        WriteRecords("Layer0.TMP", kArrayLayer);
        const TLayerArrayOffsets offsets = ArrayOffsets(c.mode, 30, 5, c.columns, c.rows);
        ASSERT_EQ(offsets, c.places) << c.what;
        int drawn = 0;
        bool stopped = true;
        const i32 made = AppendLayerArrayCopies(LayerTmpName(0), 0, offsets, [&drawn](const TVectorRecord&) { ++drawn; },
                                                [] { return false; }, stopped);
        EXPECT_EQ(made, i32(c.places.size()) - 1) << c.what;
        EXPECT_FALSE(stopped);
        Records want;
        for (const auto& [dx, dy] : c.places) want = want + ArrayMoved(kArrayLayer, dx, dy);
        EXPECT_EQ(Pack(ReadRecords("Layer0.TMP")), Pack(want)) << c.what;
        EXPECT_EQ(drawn, made * i32(kArrayLayer.size())) << c.what;
    }
}

TEST_F(LayerArrayTest, ToolPathFilesAreCopiedWithoutTheirHeaderAndEscKeepsTheCopiesMade) {
    TToolRecord tool;
    InitToolRecord(tool, 0);
    tool.Nam = "Fraeser 2";
    TPathHeader h;
    BuildPathHeader(1, tool, h, kPathKindMilling);
    const Records header(h.rec, h.rec + kPathHeaderRecords);
    const Records path = {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0), MakeRecord(9, 0, 0)};
    EXPECT_EQ(LayerArrayFile(1, 3), WLayerTmpName(3));
    EXPECT_EQ(LayerArrayFile(2, 3), PLayerTmpName(3));
    EXPECT_EQ(LayerArrayLastLayer(1), 15);
    WriteRecords("WLayer0.TMP", header + path);
    int asked = 0;
    bool stopped = false;
    // Esc confirmed after the second copy: the third is not made.
    const i32 made = AppendLayerArrayCopies(WLayerTmpName(0), kLayerArrayHeaderRecords,
                                            ArrayOffsets(kArrayRow, 15, 0, 4, 1), nullptr,
                                            [&asked] { return ++asked == 2; }, stopped);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(Pack(ReadRecords("WLayer0.TMP")),
              Pack(header + path + ArrayMoved(path, 15, 0) + ArrayMoved(path, 30, 0)));
    // A file with nothing behind its header gets no copy.
    WriteRecords("WLayer1.TMP", header);
    EXPECT_EQ(AppendLayerArrayCopies(WLayerTmpName(1), kLayerArrayHeaderRecords, ArrayOffsets(kArrayRow, 5, 0, 3, 1),
                                     nullptr, nullptr, stopped),
              0);
}

// ---- Text lines ---------------------------------------------------------------------------------

void ArrayText(int n, int layer, const std::string& text, f32 x, f32 y) {
    TTextLine line;
    InitTextLine(line);
    line.text = text;
    line.layer = u16(layer);
    line.x = x;
    line.y = y;
    ASSERT_TRUE(WriteTextLine(n, line));
}

struct StoredLine {
    std::string text;
    int layer;
    f32 x, y;
    bool operator==(const StoredLine&) const = default;
};

std::vector<StoredLine> ArrayStore() {
    TTextBlockHeader h{};
    ReadTextBlockHeader(h);
    std::vector<StoredLine> out;
    for (int n = 1; n <= h.lineCount; ++n) {
        TTextLine line;
        if (ReadStoredTextLine(kTextStoreName, n, line) < kTextLineSize) break;
        out.push_back({line.text.Str(), int(line.layer), line.x, line.y});
    }
    return out;
}

const std::string kSerial = std::string("Nr. ") + kSerialMarker + "007";

class LayerArrayTexts : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        ResetTextStore();
        ArrayText(1, 0, kSerial, 10, 20);
        ArrayText(2, 1, "Other", 5, 5);
        ArrayText(3, 0, "Title", 10, 40);
        ArrayText(4, 0, "", 0, 0);  // a line without text
    }
};

StoredLine Serial(int n, f32 x, f32 y) { return {std::string("Nr. ") + kSerialMarker + "00" + std::to_string(n), 0, x, y}; }

TEST_F(LayerArrayTexts, SerialNumbersCountUpAndOtherLayersStayOnce) {
    int drawn = 0;
    const TTextRepeatResult r = RepeatLayerArrayTexts(
        ArrayOffsets(kArrayRow, 100, 0, 3, 1), 0, [&drawn](const TTextBlockHeader&, const TTextLine&) { ++drawn; },
        [] { return false; });
    EXPECT_TRUE(r.ran);
    EXPECT_EQ(r.copies, 2);
    EXPECT_FALSE(r.limitReached || r.stopped);
    const std::vector<StoredLine> want = {
        {"Other", 1, 5, 5}, {"", 0, 0, 0},                                          // kept once, first
        Serial(7, 10, 20),  {"Title", 0, 10, 40},                                   // the original
        Serial(8, 110, 20), {"Title", 0, 110, 40}, Serial(9, 210, 20), {"Title", 0, 210, 40}};
    EXPECT_EQ(ArrayStore(), want);
    EXPECT_EQ(+TextBlockHeader.lineCount, 8);
    EXPECT_EQ(drawn, 6);
    // Every layer: the other layer's line is repeated too.
    ResetTextStore();
    ArrayText(1, 0, "A", 0, 0);
    ArrayText(2, 3, "B", 1, 1);
    RepeatLayerArrayTexts(ArrayOffsets(kArrayGrid, 10, 20, 2, 2), -1, nullptr, nullptr);
    const std::vector<StoredLine> grid = {{"A", 0, 0, 0},   {"B", 3, 1, 1},   {"A", 0, 10, 0},  {"B", 3, 11, 1},
                                          {"A", 0, 10, 20}, {"B", 3, 11, 21}, {"A", 0, 0, 20},  {"B", 3, 1, 21}};
    EXPECT_EQ(ArrayStore(), grid);
}

TEST_F(LayerArrayTexts, EscKeepsTheCopiesSoFarAndNoLine) {
    int asked = 0;
    const TTextRepeatResult r =
        RepeatLayerArrayTexts(ArrayOffsets(kArrayRow, 100, 0, 5, 1), 0, nullptr, [&asked] { return ++asked == 2; });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.copies, 1);
    const std::vector<StoredLine> want = {{"Other", 1, 5, 5}, {"", 0, 0, 0},     Serial(7, 10, 20),
                                          {"Title", 0, 10, 40}, Serial(8, 110, 20), {"Title", 0, 110, 40}};
    EXPECT_EQ(ArrayStore(), want);
}

TEST_F(LayerArrayTexts, TheLineLimitStopsCopiesAndLosesNoLine) {
    ResetTextStore();
    for (int n = 1; n <= 1500; ++n) ArrayText(n, 0, "L" + std::to_string(n), f32(n), 0);
    for (int n = 1501; n <= 1510; ++n) ArrayText(n, 2, "O" + std::to_string(n), 0, f32(n));
    const TTextRepeatResult r = RepeatLayerArrayTexts(ArrayOffsets(kArrayRow, 0, 1000, 3, 1), 0, nullptr, nullptr);
    EXPECT_TRUE(r.limitReached);
    EXPECT_EQ(r.copies, 1);
    EXPECT_EQ(r.linesWritten, 10 + 1500 * 2);
    const std::vector<StoredLine> got = ArrayStore();
    ASSERT_EQ(got.size(), 3010u);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(got[std::size_t(n - 1)].text, "O" + std::to_string(1500 + n));
    for (int n = 1; n <= 1500; ++n) {
        EXPECT_EQ(got[std::size_t(9 + n)], (StoredLine{"L" + std::to_string(n), 0, f32(n), 0}));
        EXPECT_EQ(got[std::size_t(1509 + n)], (StoredLine{"L" + std::to_string(n), 0, f32(n), 1000}));
    }
}

TEST_F(LayerArrayTexts, DamagedStoresLoseNoLineAndNeverCrash) {
    const std::string seed = ReadAll(RunPath(kTextStoreName));
    std::mt19937 rng(1163);
    const int cases = test::FuzzCases("QUOR_FUZZ_LAYER_ARRAY", 300);
    for (int i = 0; i < cases; ++i) {
        const std::string bytes = test::MutateOutsideBytes(seed, rng, kTextSlotSize);
        WriteAll(RunPath(kTextStoreName), bytes);
        TTextBlockHeader before{};
        if (bytes.size() >= std::size_t(kTextHeaderSize)) std::memcpy(&before, bytes.data(), kTextHeaderSize);
        const int stored = std::min<int>(std::max<int>(before.lineCount, 0),
                                         int((bytes.size() > std::size_t(kTextHeaderSize)
                                                  ? (bytes.size() - kTextHeaderSize + kTextSlotSize - 1) / kTextSlotSize
                                                  : 0)));
        const TTextRepeatResult r = RepeatLayerArrayTexts(ArrayOffsets(kArrayRow, 50, 0, 2, 1), 0, nullptr, nullptr);
        if (bytes.size() < std::size_t(kTextHeaderSize)) continue;
        ASSERT_TRUE(r.ran) << i;
        // Every line that was there is there, at least once.
        EXPECT_GE(r.linesWritten, std::min(stored, kMaxTextLines)) << i;
    }
}

// ---- The disk check ---------------------------------------------------------------------------

TEST(LayerArrayDisk, BytesOfRecordsAndTextsAgainstTheFreeSpaceLessTheReserve) {
    // 1000 records in 6 places: 78,000 bytes; with texts the store copy
    // (10,000 bytes) and a new store of 5 + 20 x 6 lines.
    EXPECT_EQ(LayerArrayBytes(1000, 6, 0, 20, 5), 78000);
    EXPECT_EQ(LayerArrayBytes(1000, 6, 10000, 20, 5), 78000 + 10000 + kTextHeaderSize + 125 * kTextSlotSize);
    // The new store never holds more than its slots.
    EXPECT_EQ(LayerArrayBytes(0, 1000, 5000, 4000, 0), 5000 + kTextHeaderSize + i64(kMaxTextLines) * kTextSlotSize);
    const struct {
        i64 bytes, free;
        bool fits;
    } cases[] = {
        {78000, 78000 + kLayerArrayDiskReserve + 1, true},
        {78000, 78000 + kLayerArrayDiskReserve, false},
        {78000, 300000, false},  // the record count alone (6000) would have passed
        {0, 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(LayerArrayFitsDisk(c.bytes, c.free), c.fits) << c.bytes << " " << c.free;
}

}  // namespace
}  // namespace quor
