// The sensor-file readers over damaged files: mutated sensor files (bit
// flips, cuts, NUL bytes, stray bytes, repeated runs, appended bytes) load
// into whole records with finite values, a contour start first, at most one
// record per line; mutated daily exports append only what they hold to the
// sensor files. The sanitizer build watches every read. QUOR_SENSOR_FUZZ_CASES
// sets the number of cases for long runs (default 300, fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/LayerFiles.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "utilities/SensorFiles.h"
#include "utilities/UtilitySettings.h"
#include "SensorTestFiles.h"

namespace quor {
namespace {

std::string SensorSeed() {
    std::string s = "Name: T01_St2_DurchgZi Ger\xE4t 1\r\n";
    for (int k = 0; k < 12; ++k)
        s += std::to_string(1761951600 + 3600 * k) + ";01.11.2025;0" + std::to_string(k % 10) +
             ":00:00;a;b;c;d;e;" + std::to_string(20 + k) + "," + std::to_string(k) + (k % 3 ? "\r\n" : "\n");
    return s + "Name: T01_St2_DurchgZi 2\r\n1761999999;x;y;;;;;;1e5";
}

class SensorFilesFuzz : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        test::WriteSensorFolders(RunDir());
    }
};

TEST_F(SensorFilesFuzz, MutatedSensorFilesLoadWholeFiniteRecords) {
    std::mt19937 rng(20261216);
    const std::string seed = SensorSeed();
    const std::string folder = UtilityFolder(kMeasurementFolderSetting);
    const int cases = test::FuzzCases("QUOR_SENSOR_FUZZ_CASES", 300);
    test::BoxRecorder boxes(kIdNo);
    // The text has no end mark: its cut files, 0xFF headers and count bombs
    // go first, checked as every mutation is.
    const std::vector<test::TFuzzEdgeFile> edges = test::FuzzEdgeFiles(seed);
    const int edgeCount = int(edges.size());
    for (int k = -edgeCount; k < cases; ++k) {
        std::string bytes = seed;
        if (k < 0) {
            bytes = edges[std::size_t(k + edgeCount)].bytes;
        } else {
            for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = test::MutateOutsideBytes(bytes, rng);
            if (k % 7 == 0) bytes[rng() % bytes.size()] = '\0';
        }
        WriteAll(RunPath("nubo/Wirkleistung.txt"), bytes);
        const bool power = k % 2 == 0;
        if (power) LoadPowerFile(folder + "Wirkleistung.txt", LayerTmpName(35), LayerTmpName(36));
        else LoadSensorFile(folder + "Wirkleistung.txt", LayerTmpName(35), k % 4 == 1);
        const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        for (int layer : power ? std::vector<int>{35, 36} : std::vector<int>{35}) {
            const std::string file = ReadAll(RunPath("Layer" + std::to_string(layer) + ".TMP"));
            ASSERT_EQ(file.size() % 13, 0u) << "case " << k;
            if (bytes.size() <= 100) continue;  // asked, left as it was
            const auto recs = test::LayerRecords(RunPath("Layer" + std::to_string(layer) + ".TMP"));
            ASSERT_LE(recs.size(), lines) << "case " << k;
            for (size_t r = 0; r < recs.size(); ++r) {
                ASSERT_EQ(recs[r].kind, r == 0 ? 11 : 10) << "case " << k;
                ASSERT_TRUE(std::isfinite(+recs[r].x) && std::isfinite(+recs[r].y)) << "case " << k;
                ASSERT_GE(+recs[r].x, SensorTimeX(kSensorDataStart)) << "case " << k;
            }
        }
    }
}

TEST_F(SensorFilesFuzz, MutatedDailyExportsAppendOnlyTheirLines) {
    std::mt19937 rng(20261217);
    const std::string seed = SensorSeed() + "\r\nName: Unknown 1\r\n" + SensorSeed();
    const std::string start = "Name: T01_St2_DurchgZi 0\r\n";
    const int cases = test::FuzzCases("QUOR_SENSOR_FUZZ_CASES", 300);
    for (int k = 0; k < cases; ++k) {
        std::string bytes = seed;
        for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = test::MutateOutsideBytes(bytes, rng);
        WriteAll(RunPath("export/SensAkt251215.txt"), bytes);
        WriteAll(RunPath("nubo/Temp1_St2DurchgZi.txt"), start);
        AppendDailyExport(UtilityFolder(kDailyExportFolderSetting) + "SensAkt251215.txt");
        const std::string after = ReadAll(RunPath("nubo/Temp1_St2DurchgZi.txt"));
        ASSERT_EQ(after.compare(0, start.size(), start), 0) << "case " << k;
        // Each line of the export adds at most its bytes, a CR LF and a
        // separator line.
        const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        ASSERT_LE(after.size(), start.size() + bytes.size() + 4 * lines) << "case " << k;
    }
}

}  // namespace
}  // namespace quor
