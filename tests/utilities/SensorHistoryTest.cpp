// The sensor history: generated sensor files moved at cut-offs give back
// every kept line in order (history file + new sensor file), with the
// separators and headers as moved; an all-old file disappears; a failed
// write leaves the sensor file and the history file as they were.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "utilities/SensorHistory.h"
#include "utilities/UtilitySettings.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

// Splits at LF and drops one CR before it. A last line without its end still counts, and a final
// line end adds no empty line, so this undoes Joined.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

class SensorHistory : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        // The folders must be set up before UtilityFolder is asked for one of them.
        test::WriteToolFolders(RunDir());
        folder = UtilityFolder(kMeasurementFolderSetting);
    }
    // File names are appended directly, so it has to end in a separator. The tests reach the same
    // files through RunPath("nubo/").
    std::string folder;
};

// Blocks: a header, samples at times t0 + k * step, and now and then a
// short or a field-less line.
std::vector<std::string> SensorLines(std::mt19937& rng, i64 t0, int blocks) {
    std::vector<std::string> lines;
    i64 t = t0;
    for (int b = 0; b < blocks; ++b) {
        lines.push_back("Name: T01_St2_DurchgZi Block " + std::to_string(b));
        // At least one sample follows each header, so no header is left waiting when the lines
        // end.
        for (int k = 0, n = 1 + int(rng() % 6); k < n; ++k) {
            lines.push_back(std::to_string(t) + ";01.01.2020;00:00:00;a;b;c;d;e;" + std::to_string(rng() % 100));
            // The time runs on across blocks and grows by 1 to 48 hours, so a cut-off splits the
            // samples at a single point.
            t += 3600 * i64(1 + rng() % 48);
            // The two fillers are dropped for different reasons: "short" has only 5 characters,
            // the other is long enough but has no ';'.
            if (rng() % 7 == 0) lines.push_back(rng() % 2 ? "short" : "no fields in this line");
        }
    }
    return lines;
}

TEST_F(SensorHistory, HistoryAndNewFileGiveBackEveryKeptLine) {
    std::mt19937 rng(246);
    for (int round = 0; round < 12; ++round) {
        const std::vector<std::string> lines = SensorLines(rng, 1577836800, 8);
        // Eight blocks hold at most 48 samples, so the last lies at most 47 * 48 = 2256 hours
        // after the first. A larger draw makes every sample old; a draw of 0 makes none old.
        const i64 cutoff = 1577836800 + i64(rng() % 4000) * 3600;
        WriteAll(RunPath("nubo/Temp2_St2Bad.txt"), Joined(lines));
        // This line must stay first, which shows that moved lines are appended.
        WriteAll(RunPath("history/Temp2_St2Bad.txt"), "old\r\n");
        EXPECT_EQ(MoveToHistory("Temp2_St2Bad.txt", cutoff, folder), THistoryMove::Moved);
        EXPECT_FALSE(sys::FileExists(folder + "Temp2_St2Bad.BAK"));
        // The expected split, written out from the rules.
        std::vector<std::string> history = {"old"}, sensor;
        std::string sep, header;
        bool pending = false, newer = false;
        for (const std::string& l : lines) {
            // After the first newer sample everything is copied unchanged, short lines and headers
            // included.
            if (newer) { sensor.push_back(l); continue; }
            // A dropped line leaves a mark: the separator before the next written header becomes a
            // blank instead of an empty line.
            if (l.size() <= 8 || (l.rfind("Name:", 0) != 0 && l.find(';') == std::string::npos)) { sep = " "; continue; }
            if (l.rfind("Name:", 0) == 0) { header = l; pending = true; continue; }
            // A sample exactly at the cut-off stays in the sensor file. This can happen, as both
            // lie on whole hours.
            const bool older = std::stoll(l.substr(0, l.find(';'))) < cutoff;
            auto& to = older ? history : sensor;
            // The header goes where its block's first sample goes. A block split by the cut-off
            // therefore leaves its header in the history, and the new sensor file starts with a
            // bare sample.
            if (pending) { to.push_back(sep); to.push_back(header); sep.clear(); pending = false; }
            to.push_back(l);
            newer = !older;
        }
        EXPECT_EQ(LinesOf(ReadAll(RunPath("history/Temp2_St2Bad.txt"))), history) << round;
        if (sensor.empty()) {
            EXPECT_FALSE(sys::FileExists(folder + "Temp2_St2Bad.txt")) << round;
        } else {
            EXPECT_EQ(LinesOf(ReadAll(RunPath("nubo/Temp2_St2Bad.txt"))), sensor) << round;
        }
        // Every data line is somewhere, in order.
        std::vector<std::string> both;
        // Headers, separators and "old" contain no ';', so only samples are compared.
        for (const auto& l : history) if (l.find(';') != std::string::npos) both.push_back(l);
        for (const auto& l : sensor) if (l.find(';') != std::string::npos && l.size() > 8) both.push_back(l);
        std::vector<std::string> data;
        for (const auto& l : lines) if (l.find(';') != std::string::npos) data.push_back(l);
        EXPECT_EQ(both, data) << round;
    }
}

TEST_F(SensorHistory, SeparatorsAllOldFilesAndMissingFiles) {
    const std::string text = "Name: A 1\r\n100000;x;1\r\nshort\r\nName: A 2\r\n200000;x;2\r\n"
                             "Name: A 3\r\n300000;x;3\r\n";
    // The padding lifts the file from 76 to 138 bytes. Having no ';', it is dropped and must not
    // show up in the history.
    WriteAll(RunPath("nubo/Temp3_St2Aussen.txt"), text + std::string(60, 'z') + "\r\n");
    WriteAll(RunPath("history/Temp3_St2Aussen.txt"), "");
    EXPECT_EQ(MoveToHistory("Temp3_St2Aussen.txt", 1000000, folder), THistoryMove::Moved);
    // The second separator is a blank because "short" came before that header; the third is empty
    // again.
    EXPECT_EQ(ReadAll(RunPath("history/Temp3_St2Aussen.txt")),
              "\r\nName: A 1\r\n100000;x;1\r\n \r\nName: A 2\r\n200000;x;2\r\n\r\nName: A 3\r\n300000;x;3\r\n");
    EXPECT_FALSE(sys::FileExists(folder + "Temp3_St2Aussen.txt")) << "all lines old: the file is gone";
    // Small files are left alone; a missing history file is reported.
    WriteAll(RunPath("nubo/Temp4_St1Toilette.txt"), "Name: x\r\n1;2\r\n");
    // No history file is written for this one here, yet the answer is Skipped and not
    // NoHistoryFile.
    EXPECT_EQ(MoveToHistory("Temp4_St1Toilette.txt", 1000000, folder), THistoryMove::Skipped);
    WriteAll(RunPath("nubo/Temp5_St1Aussen.txt"), text + std::string(60, 'z'));
    test::BoxRecorder boxes;
    EXPECT_EQ(MoveToHistory("Temp5_St1Aussen.txt", 1000000, folder), THistoryMove::NoHistoryFile);
    EXPECT_EQ(ReadAll(RunPath("nubo/Temp5_St1Aussen.txt")), text + std::string(60, 'z'));
    ASSERT_EQ(boxes.Texts().size(), 1u);
}

TEST_F(SensorHistory, AFailedWriteKeepsEveryLine) {
    // With the cut-off 250000, the history gets separator, header and two samples; the sensor file
    // gets separator, header, two samples and the padding line, which is copied without its time
    // being read.
    const std::string text = "Name: A 1\r\n100000;x;1\r\n200000;x;2\r\nName: A 2\r\n300000;x;3\r\n400000;x;4\r\n" +
                             std::string(80, 'z') + ";\r\n";
    // Writes 1-4 go to the history file, 5-9 to the new sensor file.
    for (int k : {1, 3, 5, 7, 9}) {
        WriteAll(RunPath("nubo/Temp6_Kueche.txt"), text);
        WriteAll(RunPath("history/Temp6_Kueche.txt"), "before\r\n");
        test::BoxRecorder boxes;
        // Reset each round, so the nonzero value checked below comes from this failure.
        CamError = 0;
        // Both files bear this name, so the count of writes runs on from the history file into the
        // sensor file.
        faults::FailOperation("Temp6_Kueche.txt", k, 28, faults::Op::Write);
        const THistoryMove r = MoveToHistory("Temp6_Kueche.txt", 250000, folder);
        faults::ClearFaults();
        EXPECT_EQ(r, THistoryMove::Failed) << k;
        EXPECT_EQ(ReadAll(RunPath("nubo/Temp6_Kueche.txt")), text) << k;
        // For k of 5 and above the history was already fully written, so the appended lines must
        // be taken back.
        EXPECT_EQ(ReadAll(RunPath("history/Temp6_Kueche.txt")), "before\r\n") << k;
        EXPECT_FALSE(sys::FileExists(folder + "Temp6_Kueche.BAK")) << k;
        EXPECT_FALSE(boxes.Texts().empty()) << k;
        EXPECT_NE(CamError, 0) << k;
    }
}

}  // namespace
}  // namespace quor
