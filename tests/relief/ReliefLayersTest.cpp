// Relief layers: every combine mode's merged relief file against a numpy
// model of the mode table (tests/relief/oracles/combine_modes.py), the
// single-point cases users meet (saturation instead of wrapping), an Esc
// inside the merge, the whole protocol with object backups and their
// re-application, the refused layer, and layers written and read as files.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefLayerTestSupport.h"
#include "relief/ReliefLayers.h"
#include "relief/ReliefTestFiles.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "toolpath/PropertyContours.h"

namespace quor {
namespace {

using test::ReliefFileBytes;
using test::ReliefHeights;
using test::ReliefSpec;

// Checks how a layer of heights is merged into the working relief RELAR0.TMR and kept as an
// object's backup. Some tests hand a ready layer to MergeLayer; others follow a tool's path, where
// OpenLayer sizes the layer from the relief, SelectLayerRow picks the row to write, CloseLayer
// merges it and stores the backup, and CommitReliefBackup then files that backup under the
// object's number. Layer rows run from the bottom up in memory while relief files start with the
// top row, so expected positions are mirrored. Errors, the Esc hook, the backup limit and the
// current row buffer are globals shared by these calls.
class ReliefLayers : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        KernelSignals = TKernelSignals{};
        CamError = 0;
        ReliefIoState = 0;
        ObjectBackupLimit = 0;
    }
    // A test may leave an Esc hook, an error or a huge backup limit behind; any of them would
    // change what the next test's merge does.
    void TearDown() override {
        KernelSignals = TKernelSignals{};
        CamError = 0;
        ReliefIoState = 0;
        ObjectBackupLimit = 0;
        test::RunDirTest::TearDown();
    }
    // The heights are written as given and not counted against the shape, which lets a test
    // produce a file that is one height short.
    void WriteWorkRelief(const ReliefSpec& shape, const std::vector<i16>& heights) {
        WriteAll(RunPath("RELAR0.TMR"), ReliefFileBytes(shape, heights));
    }
};

// Heights that reach every side of the table: extremes, zero, negatives,
// both unset values.
const std::vector<i16> kLayerReliefPool = {32767, -32766, 30000, 10000, 0, -100, 300, -32767, -32768, 1, 200, -20000};
// Twelve values like the relief's pool, but in another order, so that unset, extreme and ordinary
// values meet each other.
const std::vector<i16> kLayerValuePool = {10000, -32767, 30000, -32768, 200, 0, -32766, 32767, -5, 700, -32767, 150};

// Fills n points from a pool in steps of 5. As 5 and 12 have no common factor, twelve points in a
// row visit each entry once: 0, 5, 10, 3, 8 and so on. The shift moves one grid against the other;
// with shift 0 the relief's 32767 meets 10000, with shift 1 it meets -32767.
std::vector<i16> LayerPoolGrid(const std::vector<i16>& pool, i32 n, i32 shift) {
    std::vector<i16> v(static_cast<std::size_t>(n));
    for (i32 k = 0; k < n; ++k) v[std::size_t(k)] = pool[std::size_t((k * 5 + shift) % i32(pool.size()))];
    return v;
}

// For each mode the merged file must equal the model's in header and heights. The last three cases
// use layers smaller or larger than the 5 x 12 relief, so the merge must keep to the points both
// have.
TEST_F(ReliefLayers, EveryCombineModeMergesAsTheNumpyModelOfTheTable) {
    struct Case {
        TCombineMode mode;
        i32 layerRows, layerColumns;
    };
    const Case cases[] = {{0, 5, 12},  {1, 5, 12},  {2, 5, 12},  {3, 5, 12},   {4, 5, 12},   {5, 5, 12},
                          {6, 5, 12},  {7, 5, 12},  {8, 5, 12},  {9, 5, 12},   {18, 5, 12},  {19, 5, 12},
                          {20, 5, 12}, {200, 5, 12}, {129, 5, 12}, {132, 5, 12}, {4, 3, 7},  {0, 7, 15},
                          {6, 2, 12}};
    // The stated range is narrower than the heights on purpose. INVERS works with the header's
    // zmax, and the merge has to find the new range from the heights rather than trust the stored
    // one.
    const ReliefSpec shape{.rows = 5, .columns = 12, .zmin = -20000, .zmax = 1000, .dz = 0.01f};
    const std::vector<i16> relief = LayerPoolGrid(kLayerReliefPool, 60, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " layer " << c.layerRows << "x" << c.layerColumns);
        WriteWorkRelief(shape, relief);
        // The merge rewrites RELAR0.TMR, so the model needs its own copy of the relief as it was.
        WriteAll(RunPath("before.QRL"), ReliefFileBytes(shape, relief));
        const std::vector<i16> values = LayerPoolGrid(kLayerValuePool, c.layerRows * c.layerColumns, c.mode);
        // Saved before the merge, because modes from 20 up change the layer in memory and the
        // model must start from the original values.
        WriteAll(RunPath("layer.raw"), test::RawI16(values));
        TReliefRaster layer;
        ASSERT_TRUE(test::MakeLayer(layer, c.layerRows, c.layerColumns, values));
        MergeLayer(layer, c.mode);
        EXPECT_EQ(CamError, 0);
        ASSERT_TRUE(test::RunReliefOracle("combine_modes.py", "'" + RunPath("before.QRL") + "' '" + RunPath("layer.raw") +
                                                                   "' " + std::to_string(c.layerRows) + " " +
                                                                   std::to_string(c.layerColumns) + " " +
                                                                   std::to_string(c.mode) + " '" + RunPath("want.QRL") + "'"));
        const std::string got = ReadAll(RunPath("RELAR0.TMR")), want = ReadAll(RunPath("want.QRL"));
        // Header and heights are compared apart, so a failure shows whether the range or the
        // merging went wrong.
        EXPECT_EQ(got.substr(0, 128), want.substr(0, 128));
        EXPECT_EQ(ReliefHeights(got), ReliefHeights(want));
        if (c.mode >= 20) {  // AND (Clr) wrote 0 into the layer's unset points
            for (i16 v : test::LayerValues(layer)) EXPECT_GE(v, kReliefUnsetBelow);
        }
        // The new relief is built in a file of this name; once the merge is done none may be left.
        EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
    }
}

// One relief point and one layer point: the cases a user sees.
TEST_F(ReliefLayers, SinglePointsSaturateAndNeverBecomeUnset) {
    // want is the relief point after the merge, layerAfter the layer point. Results are kept
    // within -32766..32767, because -32767 and -32768 both mean unset: 10000 + 30000 stops at
    // 32767, -30000 - 10000 at -32766, and 1000 + 32000 under INVERS at 32767. Negating 32767
    // would give the unset value -32767, so it becomes -32766.
    struct Case {
        const char* what;
        TCombineMode mode;
        i16 relief, layer, want, layerAfter;
    };
    const Case cases[] = {
        {"ADD of 30000 onto 10000 saturates", cmAdd, 10000, 30000, 32767, 30000},
        {"SUB below the range saturates", cmSub, -30000, 10000, -32766, 10000},
        {"SKAL 100 x 200 x 0.01", cmScale, 100, 200, 200, 200},
        {"SKAL beyond the range saturates", cmScale, -30000, 30000, -32766, 30000},
        {"INVERS of 300 under zmax 1000", cmInvers, 300, 5, 700, 5},
        {"INVERS of a deep point saturates", cmInvers, -32000, 5, 32767, 5},
        {"INVERS leaves unselected points", cmInvers, 300, -32767, 300, -32767},
        {"-v of 32767 stays set", cmNegate, 0, 32767, -32766, 32767},
        {"AND (Clr) zeroes the unset layer point", cmClearMin, 400, -32767, 0, 0},
        {"AND (Clr) keeps a lower relief", cmClearMin, -50, -32768, -50, 0},
        {"COPY of -32768 leaves the relief", cmCopy, 77, -32768, 77, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // zmax 1000 is what INVERS subtracts from (1000 - 300 = 700), and dz is the factor that
        // brings a SKAL product back to raw units (100 x 200 x 0.01 = 200).
        WriteWorkRelief(ReliefSpec{.rows = 1, .columns = 1, .zmax = 1000, .dz = 0.01f}, {c.relief});
        TReliefRaster layer;
        ASSERT_TRUE(test::MakeLayer(layer, 1, 1, {c.layer}));
        MergeLayer(layer, c.mode);
        const std::string file = ReadAll(RunPath("RELAR0.TMR"));
        // The header takes 128 bytes, so this is the first and here the sole height.
        EXPECT_EQ(test::GetLe<i16>(file, 128), c.want);
        EXPECT_EQ(layer.Row(0)[0], c.layerAfter);
        // The range follows the heights, in raw units and in mm.
        EXPECT_EQ(test::GetLe<i16>(file, 6), c.want);
        EXPECT_FLOAT_EQ(test::GetLe<f32>(file, 38), f32(c.want) * 0.01f);
    }
}

// A layer without a set point changes no height, but the range is taken
// from the heights again (the stored one was wrong), holes left out.
TEST_F(ReliefLayers, EmptyLayerRewritesOnlyTheRange) {
    WriteWorkRelief(ReliefSpec{.rows = 2, .columns = 3, .zmin = -5000, .zmax = 9000, .dz = 0.02f},
                    {10, -32767, 40, 25, -32768, -3});
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    // OpenLayer filled the layer with unset points and nothing was written since, so COPY has
    // nothing to take over. The object number -1 means that no backup is wanted.
    CloseLayer(layer, -1, cmCopy);
    const std::string file = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(ReliefHeights(file), (std::vector<i16>{10, -32767, 40, 25, -32768, -3}));
    EXPECT_EQ(test::GetLe<i16>(file, 6), -3);
    EXPECT_EQ(test::GetLe<i16>(file, 8), 40);
    // The range in mm follows from the raw one with dz = 0.02: -3 gives -0.06 and 40 gives 0.8.
    EXPECT_FLOAT_EQ(test::GetLe<f32>(file, 34), -0.06f);
    EXPECT_FLOAT_EQ(test::GetLe<f32>(file, 38), 0.8f);
}

TEST_F(ReliefLayers, AFailedWriteLeavesTheReliefThatWasThere) {
    // A relief written over an older one on a full disk, and when the whole
    // file cannot take the old one's place: the old file stays, whole.
    const ReliefSpec spec{.rows = 2, .columns = 3, .zmin = 0, .zmax = 60, .dz = 0.01f};
    const std::string old = test::ReliefFileBytes(spec, {10, 20, 30, 40, 50, 60});
    WriteAll(RunPath("NEW.TMR"), test::ReliefFileBytes(spec, {1, 2, 3, 4, 5, 6}));
    TReliefRaster raster;
    ReadReliefRecord("NEW.TMR", raster);
    ASSERT_NE(raster.rowTable, nullptr);
    // Write fails while the new file is being filled, Rename when it is complete and should
    // replace the old one. Both must end the same way.
    for (faults::Op op : {faults::Op::Write, faults::Op::Rename}) {
        WriteAll(RunPath("OLD.TMR"), old);
        // Cleared for each round, so that the report of the failed write cannot pass for that of
        // the failed rename.
        ReliefIoState = 0;
        faults::FailOperation("OLD.TMR.part", 1, ENOSPC, op);
        WriteReliefRecord(raster, "OLD.TMR", false);
        // The fault has to be lifted before the checks and before the write below, which must
        // succeed.
        faults::ClearFaults();
        EXPECT_EQ(ReadAll(RunPath("OLD.TMR")), old);
        EXPECT_NE(ReliefIoState, 0) << "the failure is reported";
        EXPECT_FALSE(Exists(RunPath("OLD.TMR.part")));
    }
    ReliefIoState = 0;
    // The same call without a fault goes through, so the failures above came from the fault alone.
    // Reading and writing both keep the file's row order here, so the result equals the source
    // byte for byte.
    WriteReliefRecord(raster, "OLD.TMR", false);
    EXPECT_EQ(ReliefIoState, 0);
    EXPECT_EQ(ReadAll(RunPath("OLD.TMR")), ReadAll(RunPath("NEW.TMR")));
    FreeLayer(raster);
}

TEST_F(ReliefLayers, EscInsideTheMergeLeavesTheReliefByteForByteAndWritesNoBackup) {
    std::vector<i16> heights(8 * 6);
    for (std::size_t k = 0; k < heights.size(); ++k) heights[k] = i16(k * 10);
    WriteWorkRelief(ReliefSpec{.rows = 8, .columns = 6, .zmax = 470}, heights);
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    // Static, so that the lambda can count without a capture. It keeps its value if the test is
    // run again in the same process, hence the assignment that follows.
    static int polls;
    polls = 0;
    KernelSignals.escPressed = [] { return ++polls == 2; };  // pressed during row 1, seen after row 4
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    // The range starts at the selected row and ends in Row(i), so this relies on y = i selecting
    // row i. Each point gets 500, so under ADD even a single merged row would change the file.
    for (i32 i = 0; i < 8; ++i) std::fill(SelectLayerRow(layer, row, f64(i)), layer.Row(i) + 6, i16(500));
    CloseLayer(layer, 4, cmAdd);
    EXPECT_EQ(polls, 2);
    EXPECT_EQ(CamError, 1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    // Object number 4 would normally bring a backup; a cancelled merge must not store a layer that
    // the relief does not contain.
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR.part")));
    // CloseLayer frees the layer even when the merge was cancelled.
    EXPECT_EQ(layer.rowTable, nullptr);
}

// A tool's whole run: the layer merged, its backup stored and committed as
// the object's layer, and the object's layer merged again later.
TEST_F(ReliefLayers, ProtocolStoresTheObjectLayerAndReappliesIt) {
    const ReliefSpec shape{.rows = 4, .columns = 5, .dy = 2.0f, .y0 = 10.0f};
    WriteWorkRelief(shape, std::vector<i16>(20, 0));
    TReliefRaster layer;
    // Starts at an impossible row to show that OpenLayer itself sets it to 0.
    i32 row = -1;
    OpenLayer(layer, row);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(ReliefRowBuffer, layer.Row(0));
    for (i16 v : test::LayerValues(layer)) EXPECT_EQ(v, kReliefUnset);
    // Row of y: Round((y - y0) / dy), kept within the layer.
    struct Pick {
        f64 y;
        i32 row;
    };
    // With y0 = 10 and dy = 2, 12.9 gives 1.45 and row 1. 15.0 gives 2.5 and row 2, as halves go
    // to the even number; rounding halves up would give 3. -50 and 500 fall outside and end at the
    // first and last row.
    for (const Pick p : {Pick{-50.0, 0}, Pick{10.0, 0}, Pick{12.9, 1}, Pick{15.0, 2}, Pick{16.0, 3}, Pick{500.0, 3}}) {
        i16* r = SelectLayerRow(layer, row, p.y);
        EXPECT_EQ(row, p.row) << p.y;
        EXPECT_EQ(r, layer.Row(p.row));
        // The global follows each selection, so code that writes through it reaches the same row
        // as code that uses the returned pointer.
        EXPECT_EQ(ReliefRowBuffer, r);
    }
    SelectLayerRow(layer, row, 10.0)[1] = 100;  // bottom row: the last file row
    SelectLayerRow(layer, row, 16.0)[4] = 300;  // top row: file row 0
    CloseLayer(layer, 3, cmAdd);
    EXPECT_EQ(layer.rowTable, nullptr);
    std::vector<i16> want(20, 0);
    // Memory row m becomes file row 3 - m. Row 3, point 4 is therefore file index 4, and row 0,
    // point 1 is 3 * 5 + 1 = 16.
    want[4] = 300;
    want[15 + 1] = 100;
    const std::string merged = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(ReliefHeights(merged), want);
    EXPECT_EQ(test::GetLe<i16>(merged, 8), 300);
    // The backup holds the layer in memory order, bottom row first.
    const std::string backup = ReadAll(RunPath("ROSICH.TMR"));
    ASSERT_EQ(backup.size(), 128u + 40u);
    // Unlike in the relief, nothing is mirrored here: row 0, point 1 is index 1, and row 3, point
    // 4 is index 3 * 5 + 4 = 19.
    EXPECT_EQ(test::GetLe<i16>(backup, 128 + 2), 100);
    EXPECT_EQ(test::GetLe<i16>(backup, 128 + 2 * 19), 300);
    // Until this call the backup lies under a common name; now it belongs to object 3, whose
    // number is written with six digits.
    CommitReliefBackup(3);
    ASSERT_TRUE(Exists(RunPath("RO000003.TMR")));
    EXPECT_EQ(ReliefBackupName(3), WorkDir + "RO000003.TMR");
    // Later: a fresh relief, the object applied again with COPY.
    WriteWorkRelief(shape, std::vector<i16>(20, 7));
    // COPY takes over the two set points and leaves the 7 wherever the stored layer is unset.
    EXPECT_EQ(ReapplyObjectLayer(3, cmCopy), 1);
    want.assign(20, 7);
    want[4] = 300;
    want[16] = 100;
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("RELAR0.TMR"))), want);
    // Numbers without a stored layer change nothing.
    const std::string now = ReadAll(RunPath("RELAR0.TMR"));
    EXPECT_EQ(ReapplyObjectLayer(9, cmCopy), 0);
    EXPECT_EQ(ReapplyObjectLayer(0, cmCopy), 0);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), now);
    // A pending error suppresses the merge.
    CamError = 1011;
    // The result 1 tells that a stored layer was found, not that it was merged: with the error
    // pending the relief stays as it was.
    EXPECT_EQ(ReapplyObjectLayer(3, cmAdd), 1);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), now);
}

TEST_F(ReliefLayers, BackupIsSkippedWhenTheDiskLimitIsNotMet) {
    WriteWorkRelief(ReliefSpec{.rows = 2, .columns = 2}, {0, 0, 0, 0});
    ObjectBackupLimit = 2147483647;  // more than any disk has beyond the reserve
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    // Object number 1 asks for a backup, so here it is the limit that holds it back.
    CloseLayer(layer, 1, cmCopy);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    // With the limit at 0 the disk no longer stands in the way, so the number -1 alone must
    // prevent the backup in the second round.
    ObjectBackupLimit = 0;
    OpenLayer(layer, row);
    CloseLayer(layer, -1, cmCopy);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));  // no object number, no backup
}

TEST_F(ReliefLayers, LayerTooLargeIsRefusedAndItsWritesGoNowhere) {
    // A header that claims 65535 x 65534 heights (8 GiB of layer).
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefHeaderBytes(ReliefSpec{.rows = 65535, .columns = 65534}) + "xy");
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    // Has to exist before OpenLayer, which reports the refusal in a message box.
    test::BoxRecorder boxes;
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    EXPECT_EQ(layer.rowTable, nullptr);
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_EQ(CamError, 1);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("too large"), std::string::npos);
    // Tools write through this pointer without asking whether the layer was opened, so it must
    // lead to usable memory even without a row table.
    i16* r = SelectLayerRow(layer, row, 3.0);
    ASSERT_NE(r, nullptr);
    r[65534] = 5;  // a writer's last column lands in the scratch row
    // With no layer to merge, closing must leave the relief alone and store no backup, although an
    // object number is given.
    CloseLayer(layer, 2, cmCopy);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
}

// The same promise for a relief that does not exist: writes through the global buffer and through
// a selected row have somewhere to go, and closing creates neither a relief nor a backup.
TEST_F(ReliefLayers, WithoutAWorkingReliefNothingIsWritten) {
    TReliefRaster layer;
    i32 row = 0;
    OpenLayer(layer, row);
    ASSERT_NE(ReliefRowBuffer, nullptr);
    ReliefRowBuffer[100] = 3;
    SelectLayerRow(layer, row, 7.0)[5] = 4;
    CloseLayer(layer, 1, cmAdd);
    EXPECT_FALSE(Exists(RunPath("RELAR0.TMR")));
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
}

TEST_F(ReliefLayers, DamagedWorkingReliefIsLeftAlone) {
    WriteWorkRelief(ReliefSpec{.rows = 3, .columns = 3}, {1, 2, 3, 4, 5, 6, 7, 8});  // one height short
    const std::string before = ReadAll(RunPath("RELAR0.TMR"));
    TReliefRaster layer;
    // The layer is built in memory rather than opened from the relief, so it is the merge itself
    // that has to notice the damaged file.
    ASSERT_TRUE(test::MakeLayer(layer, 3, 3, std::vector<i16>(9, 50)));
    MergeLayer(layer, cmAdd);
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
    EXPECT_EQ(ReadAll(RunPath("RELAR0.TMR")), before);
}

// The limit lies 100 below 32767 on both sides: 32667 and -32667 still pass, while 32668 and
// -32668 warn.
TEST_F(ReliefLayers, HeightRangeWarningNearTheLimit) {
    struct Case {
        i16 zmin, zmax;
        bool warns;
    };
    for (const Case c : {Case{0, 32667, false}, Case{-32667, 0, false}, Case{0, 32668, true}, Case{-32668, 5, true}}) {
        // The one height is 0 in each case, so the warning has to come from the range stated in
        // the header.
        WriteWorkRelief(ReliefSpec{.rows = 1, .columns = 1, .zmin = c.zmin, .zmax = c.zmax}, {0});
        // A new recorder for each case, so that the count does not include boxes from the case
        // before.
        test::BoxRecorder boxes;
        WarnHeightRangeLimit();
        ASSERT_EQ(boxes.Texts().size(), c.warns ? 1u : 0u) << c.zmin << " " << c.zmax;
        if (c.warns) {
            const std::string text = boxes.Texts()[0];
            // Two line breaks, so the message has three lines.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
        }
    }
}

// Written mirrored and read mirrored, a layer comes back as it was; the plain calls keep the order
// in which the rows lie.
TEST_F(ReliefLayers, LayersWrittenAndReadAsFilesKeepTheirRowOrder) {
    TReliefRaster layer;
    ASSERT_TRUE(test::MakeLayer(layer, 3, 2, {1, 2, 3, 4, 5, 6}));  // memory row 0 = bottom
    WriteReliefRecord(layer, "FLIP.TMR", true);
    WriteReliefRecord(layer, "SAME.TMR", false);
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("FLIP.TMR"))), (std::vector<i16>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(ReliefHeights(ReadAll(RunPath("SAME.TMR"))), (std::vector<i16>{1, 2, 3, 4, 5, 6}));
    TReliefRaster fileOrder, layerOrder;
    ReadReliefRecord("FLIP.TMR", fileOrder);
    ReadReliefRecordFlipped("FLIP.TMR", layerOrder);
    EXPECT_EQ(test::LayerValues(fileOrder), (std::vector<i16>{5, 6, 3, 4, 1, 2}));
    EXPECT_EQ(test::LayerValues(layerOrder), (std::vector<i16>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ReliefIoState, 0);
    // Missing, cut and oversized files allocate nothing and keep the raster.
    WriteAll(RunPath("CUT.TMR"), ReadAll(RunPath("FLIP.TMR")).substr(0, 135));
    WriteAll(RunPath("HUGE.TMR"), test::ReliefHeaderBytes(ReliefSpec{.rows = 65535, .columns = 65534}));
    for (const char* name : {"NONE.TMR", "CUT.TMR", "HUGE.TMR"}) {
        // Reads into a raster that already holds heights; a failed read must leave these in place
        // instead of freeing or partly overwriting them.
        ReadReliefRecord(name, fileOrder);
        EXPECT_EQ(test::LayerValues(fileOrder), (std::vector<i16>{5, 6, 3, 4, 1, 2})) << name;
    }
    // The state is not cleared inside the loop, so this is what stands after the last file, whose
    // header claims far more than it holds.
    EXPECT_EQ(ReliefIoState, kReliefIoRefused);
}

}  // namespace
}  // namespace quor
