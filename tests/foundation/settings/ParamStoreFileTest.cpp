// QUOR.PAR on disk: the fresh store, round trips, the verified save with its
// rotation, interrupted saves, full disks and damaged files.
#include <filesystem>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/Modules.h"
#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

using namespace quor;

namespace {

// Byte ranges that hold the run directory's path.
std::vector<std::pair<i32, i32>> RunDirRanges() {
    std::vector<std::pair<i32, i32>> r;
    for (TParamRecord n : {9, 10, 11, 12, 13, 20, 26, 34, 73, 77})
        r.push_back({ParamRecordOffset(n), 256});
    r.push_back({ParamRecordOffset(14) + 304, 256});
    r.push_back({ParamRecordOffset(21) + 299, 256});
    r.push_back({ParamRecordOffset(75) + 512, 256});
    return r;
}

std::string Masked(std::string bytes) {
    for (auto [off, n] : RunDirRanges())
        if (off + n <= i32(bytes.size())) std::memset(bytes.data() + off, 0, std::size_t(n));
    return bytes;
}

std::string BlockBytes() { return std::string(reinterpret_cast<const char*>(ParamBlock), kParamBlockSize); }

class ParamFileTest : public test::RunDirTest {
protected:
    std::string Main() const { return RunPath("QUOR.PAR"); }
    std::string Bak() const { return RunPath("QUORBak.PAR"); }
    std::string Alt() const { return RunPath("QUORAlt.PAR"); }

    // A start of the program: module state reset, then the load.
    void Restart() {
        FinalModules();
        InitModules();
        LoadParams();
    }
    // Settings a user made: one byte pattern per record.
    void Edit(u8 seed) {
        for (int n = -1; n <= 83; ++n) {
            u8 b[3] = {seed, u8(seed + n), u8(n)};
            WriteParamRecord(TParamRecord(n), b, 3);
        }
        u8 layers = 20;  // keep the layer count valid
        std::memcpy(ParamBlock + ParamRecordOffset(3) + 60, &layers, 1);
    }
};

}  // namespace

TEST_F(ParamFileTest, FreshStartCreatesTheExactDefaultStore) {
    LoadParams();
    EXPECT_EQ(ParamLoadSource, TParamSource::Defaults);
    EXPECT_EQ(ParamLoadNotice, 0);       // a first start is no fault
    EXPECT_FALSE(Exists(Main()));        // nothing reaches the disk before the save
    EXPECT_EQ(LayerCount, 31);
    ASSERT_TRUE(SaveParamFile());
    const std::string file = ReadAll(Main());
    ASSERT_EQ(file.size(), 69718u);
    EXPECT_FALSE(Exists(Bak()));
    EXPECT_FALSE(Exists(Alt()));
    EXPECT_EQ(file, BlockBytes());

    const std::string golden = test::GoldenPath("QUOR.PAR.default");
    if (std::getenv("QUOR_UPDATE_GOLDEN")) WriteAll(golden, Masked(file));
    const std::string want = ReadAll(golden);
    ASSERT_EQ(want.size(), 69718u);
    const std::string got = Masked(file);
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "first difference at byte " << i;
            break;
        }
}

TEST_F(ParamFileTest, SaveAndReloadRoundTripsEveryRecord) {
    LoadParams();
    Edit(0x41);
    const std::string first = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    Restart();
    EXPECT_EQ(ParamLoadSource, TParamSource::Main);
    EXPECT_EQ(BlockBytes(), first);
    EXPECT_EQ(LayerCount, 19);

    Edit(0x52);
    const std::string second = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    EXPECT_EQ(ReadAll(Main()), second);
    EXPECT_EQ(ReadAll(Alt()), first);  // the previous generation
    EXPECT_FALSE(Exists(Bak()));

    LoadOrSaveParams(false);  // the exit: save and release
    EXPECT_EQ(ParamBlock, nullptr);
    EXPECT_EQ(ReadAll(Main()), second);
    EXPECT_EQ(ReadAll(Alt()), second);
}

TEST_F(ParamFileTest, AnInterruptedSaveStillStartsWithTheUsersSettings) {
    LoadParams();
    Edit(0x10);
    const std::string saved = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        LoadParams();
        Edit(u8(0x20 + step));
        ParamSaveStopAfter = step;
        EXPECT_FALSE(SaveParamFile());
        ParamSaveStopAfter = 0;
        ASSERT_EQ(ReadAll(Main()).size(), 69718u);  // QUOR.PAR is never absent
        Restart();
        EXPECT_EQ(ParamLoadSource, TParamSource::Main);
        EXPECT_EQ(BlockBytes(), saved);
    }
    // Cut between the two renames of a plain rotation: only the backup and
    // the previous file are left. The backup is the newest data.
    LoadParams();
    Edit(0x30);
    const std::string newest = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    std::rename(Main().c_str(), Bak().c_str());
    Restart();
    EXPECT_EQ(ParamLoadSource, TParamSource::Backup);
    EXPECT_EQ(BlockBytes(), newest);
    EXPECT_EQ(ReadAll(Main()), newest);  // the rotation is finished
    EXPECT_FALSE(Exists(Bak()));
}

TEST_F(ParamFileTest, DamagedFileIsKeptAsideNeverTruncated) {
    for (std::size_t size : {69717u, 69719u}) {
        SCOPED_TRACE(size);
        std::string damaged(size, '\x7A');
        WriteAll(Main(), damaged);
        Restart();
        EXPECT_EQ(ParamLoadSource, TParamSource::Defaults);
        EXPECT_EQ(ParamLoadNotice, kMsgParamDefaultsUsed);
        EXPECT_FALSE(Exists(Main()));
        ASSERT_FALSE(ParamSetAsideName.empty());
        EXPECT_EQ(ReadAll(RunPath("QUORBad.PAR")).size(), 69717u);  // the first one kept
        std::remove(RunPath("QUORBad1.PAR").c_str());
    }
    EXPECT_EQ(ReadAll(RunPath("QUORBad.PAR")), std::string(69717, '\x7A'));

    // With a previous generation at hand, that is taken instead.
    LoadParams();
    Edit(0x33);
    const std::string previous = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    ASSERT_TRUE(SaveParamFile());  // QUORAlt.PAR = the same settings
    WriteAll(Main(), "short");
    Restart();
    EXPECT_EQ(ParamLoadSource, TParamSource::Previous);
    EXPECT_EQ(ParamLoadNotice, kMsgParamPreviousUsed);
    EXPECT_EQ(BlockBytes(), previous);
    EXPECT_EQ(ReadAll(RunPath("QUORBad1.PAR")), "short");

    // Exactly 69718 bytes are taken as they are, whatever they hold.
    std::string any(69718, '\x01');
    WriteAll(Main(), any);
    Restart();
    EXPECT_EQ(ParamLoadSource, TParamSource::Main);
    EXPECT_EQ(BlockBytes(), any);
    EXPECT_EQ(LayerCount, 15);  // one layer stored: clamped to the minimum of 16
    EXPECT_EQ(CurveSteps, 2);
}

TEST_F(ParamFileTest, FullDiskDuringTheSave) {
    LoadParams();
    Edit(0x44);
    ASSERT_TRUE(SaveParamFile());
    const std::string before = ReadAll(Main());

    // The first write fails, the second try succeeds: as an immediate success.
    Edit(0x45);
    faults::FailOperation("QUORBak.PAR", 1, ENOSPC, faults::Op::Write, 1);
    EXPECT_TRUE(SaveParamFile());
    EXPECT_EQ(ReadAll(Main()), BlockBytes());
    EXPECT_EQ(ReadAll(Alt()), before);
    EXPECT_FALSE(Exists(Bak()));

    // Three failed tries leave QUOR.PAR untouched and no backup behind.
    const std::string good = ReadAll(Main());
    Edit(0x46);
    CamError = 0;
    test::BoxRecorder boxes;
    faults::FailOperation("QUORBak.PAR", 1, ENOSPC, faults::Op::Write, 3);
    EXPECT_FALSE(SaveParamFile());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "The settings could not be saved!\r\nChanges of this session are lost.");
    EXPECT_EQ(ReadAll(Main()), good);
    EXPECT_FALSE(Exists(Bak()));
    EXPECT_EQ(CamError, 1011);
    faults::ClearFaults();
}

TEST_F(ParamFileTest, UnreadableFileFallsBackToThePreviousGeneration) {
    LoadParams();
    Edit(0x55);
    const std::string saved = BlockBytes();
    ASSERT_TRUE(SaveParamFile());
    ASSERT_TRUE(SaveParamFile());
    Restart();
    faults::FailOperation("QUOR.PAR", 1, EIO, faults::Op::Read, 1);
    LoadParams();
    EXPECT_EQ(ParamLoadSource, TParamSource::Previous);
    EXPECT_EQ(BlockBytes(), saved);
    EXPECT_TRUE(Exists(Main()));  // kept: it has the right size
}

TEST_F(ParamFileTest, ResetToDefaultsKeepsTheOldFileAside) {
    LoadParams();
    Edit(0x66);
    ASSERT_TRUE(SaveParamFile());
    const std::string user = ReadAll(Main());
    ResetParamsToDefaults();
    EXPECT_EQ(ParamLoadSource, TParamSource::Defaults);
    EXPECT_EQ(LayerCount, 31);
    EXPECT_EQ(ReadAll(RunPath(ParamSetAsideName.substr(ParamSetAsideName.rfind('\\') + 1))), user);
    ASSERT_TRUE(SaveParamFile());
    EXPECT_EQ(ReadAll(Main()), BlockBytes());
}

namespace quor {
namespace {

class ParamSetAside : public test::RunDirTest {};

// A damaged QUOR.PAR that cannot be set aside (QUORBad.PAR is a folder)
// stays as it is, the log says so, and the save leaves the settings in the
// backup instead of writing over it.
TEST_F(ParamSetAside, FailedSetAsideLeavesTheDamagedFileAndKeepsTheBackup) {
    WriteAll(RunPath("QUOR.PAR"), std::string(100, 'd'));
    std::filesystem::create_directory(RunPath("QUORBad.PAR"));
    for (int k = 1; k <= 99; ++k) std::filesystem::create_directory(RunPath("QUORBad" + std::to_string(k) + ".PAR"));
    LoadParams();
    EXPECT_TRUE(ParamMainStuck);
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")), std::string(100, 'd'));
    EXPECT_NE(ReadAll(RunPath("MENUREC.TXT")).find("QUOR.PAR damaged, not set aside"), std::string::npos);
    EXPECT_EQ(ReadAll(RunPath("MENUREC.TXT")).find("QUOR.PAR -> "), std::string::npos) << "no claim that it moved";
    EXPECT_FALSE(SaveParamFile());
    EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")), std::string(100, 'd'));
    EXPECT_EQ(ReadAll(RunPath("QUORBak.PAR")).size(), std::size_t(kParamBlockSize));
    EXPECT_EQ(std::memcmp(ReadAll(RunPath("QUORBak.PAR")).data(), ParamBlock, std::size_t(kParamBlockSize)), 0);
    // The next start takes the backup.
    LoadParams();
    EXPECT_EQ(ParamLoadSource, TParamSource::Backup);
}

}  // namespace
}  // namespace quor
