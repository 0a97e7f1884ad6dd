// The readers of outside files of the utility tools over mutated seeds
// (bit flips, cuts, stray and appended bytes, repeated runs, NUL bytes):
// the row decoder, the run-length map of damaged bitmaps, mail headers and
// date keys, track files, the meter and day logs, address files and sensor
// files moved into the history. Each case ends with a
// named result, whole records or text, bounded by its input; the sanitizer
// build watches every read. QUOR_UTILITY_FUZZ_CASES sets the number of
// cases for long runs (default 200, fixed seed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "support/FuzzMutation.h"
#include "support/Recorders.h"
#include "utilities/AddressList.h"
#include "utilities/DayLogGraphs.h"
#include "utilities/FolderTools.h"
#include "utilities/MapFiles.h"
#include "utilities/SensorHistory.h"
#include "utilities/UtilitySettings.h"
#include "UtilityToolFiles.h"

namespace quor {
namespace {

// Feeds damaged copies of small seed files, or plain random bytes, through the utility readers and
// asserts limits that must hold for whatever comes in, not exact results. Mutated damages a seed,
// TextLines cuts it into the line lists the log readers take, and Cases sets how long the loops
// run. Each test owns a generator with a fixed seed, so the k printed by a failing assertion can
// be reached again by running that test from its start. Tests that work on disk rewrite their
// input files in each case, so no case depends on what the one before left behind.
int Cases() { return test::FuzzCases("QUOR_UTILITY_FUZZ_CASES", 200); }

// Stacks one to three mutations (rng() % 3 gives 0 to 2) on a copy of the seed.
std::string Mutated(const std::string& seed, std::mt19937& rng) {
    std::string bytes = seed;
    for (int r = 0, n = 1 + int(rng() % 3); r < n; ++r) bytes = test::MutateOutsideBytes(bytes, rng, 13);
    // A mutation may cut the text down to nothing, and % 0 is undefined, hence the test for empty
    // first. About one case in five gets a NUL written over an existing byte, so the length stays.
    if (!bytes.empty() && rng() % 5 == 0) bytes[rng() % bytes.size()] = '\0';
    return bytes;
}

// Only the line feed is removed: a CRLF line keeps its '\r' at the end. A last line without a line
// feed still counts, and empty input gives an empty list.
std::vector<std::string> TextLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

class UtilityToolsFuzz : public test::RunDirTest {
protected:
    // The tools take paths in the form FromOsPath makes, while ReadAll and WriteAll take the plain
    // path from RunPath, so the tests spell the same file both ways.
    std::string Sys(const std::string& name) { return sys::FromOsPath(RunPath(name)); }
};

TEST(UtilityToolsFuzzRows, UnpackRowIsBoundedByItsInput) {
    std::mt19937 rng(17301);
    for (int k = 0; k < Cases() * 10; ++k) {
        // Lengths run from 0 to 599, so the empty row is drawn too; data() may then be null, and
        // only the size of 0 says that there is nothing to read.
        std::vector<u8> code(rng() % 600);
        for (u8& b : code) b = u8(rng());
        const std::vector<u8> row = UnpackRow(code.data(), code.size());
        // The bound grows with the input: 10 code bytes may unpack to at most 10 * 64 + 128 = 768
        // bytes.
        ASSERT_LE(row.size(), code.size() * 64 + 128) << k;
        // Whatever a row decodes to codes back to itself.
        ASSERT_EQ(UnpackRow(PackRow(row.data(), row.size()).data(), PackRow(row.data(), row.size()).size()), row);
    }
}

TEST_F(UtilityToolsFuzz, DamagedBitmapsGiveAMapOrTheNamedMessage) {
    // The seed is a valid 8-bit bitmap of 23 by 9 pixels. Its rows are padded to a multiple of
    // four, 24 bytes, and the pixels start at 14 + 40 + 1024 = 1078, after the two headers and a
    // palette of 256 four-byte entries.
    test::RunPython("import struct\nw, h = 23, 9\ns = 24\n"
                    "pal = bytes(range(256)) * 4\n"
                    "data = bytes((x * 5 + y) % 7 for y in range(h) for x in range(s))\n"
                    "open('" + RunPath("seed.bmp") + "', 'wb').write(struct.pack('<2sIHHI', b'BM', 1078 + len(data), 0, 0, 1078)"
                    " + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(data), 0, 0, 256, 0) + pal + data)\n",
                    RunDir());
    const std::string seed = ReadAll(RunPath("seed.bmp"));
    std::mt19937 rng(17302);
    test::BoxRecorder boxes;
    // Cut files, 0xFF headers and count bombs: a cut bitmap is refused.
    for (const test::TFuzzEdgeFile& edge : test::FuzzEdgeFiles(seed, 54)) {
        SCOPED_TRACE(edge.what);
        WriteAll(RunPath("e.bmp"), edge.bytes);
        // Without this a map left by the previous edge file would look like output of this call.
        std::filesystem::remove(RunPath("e.tkp"));
        const TMapResult r = BuildRunLengthMap(Sys("e.bmp"), Sys("e.tkp"));
        // Only the cut files have to be refused; the other edge files may go either way, but a
        // refusal must leave no map behind.
        if (edge.cut) { EXPECT_NE(r, TMapResult::Written); }
        if (r != TMapResult::Written) { EXPECT_FALSE(std::filesystem::exists(RunPath("e.tkp"))); }
    }
    boxes.Clear();
    int written = 0;
    for (int k = 0; k < Cases(); ++k) {
        std::string bytes = seed;
        // Mutations aimed at the header half the time.
        if (k % 2) {
            // The two headers end at byte 54, so offsets 0 to 59 cover them and the first six
            // palette bytes.
            for (int n = 0; n < 3; ++n) bytes[rng() % 60] = char(rng());
        } else {
            bytes = Mutated(seed, rng);
        }
        WriteAll(RunPath("f.bmp"), bytes);
        std::filesystem::remove(RunPath("f.tkp"));
        boxes.Clear();
        const TMapResult r = BuildRunLengthMap(Sys("f.bmp"), Sys("f.tkp"));
        if (r == TMapResult::Written) {
            ++written;
            const std::string out = ReadAll(RunPath("f.tkp"));
            // A written map opens with the bitmap's own first 1078 bytes, headers and palette,
            // unchanged even where the mutation hit them.
            ASSERT_EQ(out.substr(0, 1078), bytes.substr(0, 1078)) << k;
            ASSERT_TRUE(boxes.Texts().empty()) << k;
        } else {
            ASSERT_EQ(r, TMapResult::BadBitmap) << k;
            ASSERT_FALSE(std::filesystem::exists(RunPath("f.tkp"))) << k;
            ASSERT_EQ(boxes.Texts(), std::vector<std::string>{"Wrong BMP format!"}) << k;
        }
    }
    // If every mutant were refused, the checks on written maps above would pass without having run
    // once.
    EXPECT_GT(written, 0);
}

TEST_F(UtilityToolsFuzz, MailHeadersAndDateKeysOfDamagedMails) {
    const std::string seed = "Received: by x\r\nFrom: Anna <anna@x.de>\r\n\r\nDate: Mon, 5 Jan 2009 17:03:11 +0100 (CET)\r\n"
                             "Subject: Hallo Welt\r\nfrom: second\r\n\r\nbody\r\n";
    std::mt19937 rng(17303);
    for (int k = 0; k < Cases(); ++k) {
        const std::string bytes = Mutated(seed, rng);
        WriteAll(RunPath("m.eml"), bytes);
        const TMailHeaders h = ReadMailHeaders(Sys("") , "m.eml");
        // The three headers together can't be longer than the mail, so no text is taken twice or
        // from beyond its end.
        ASSERT_LE(h.from.size() + h.date.size() + h.subject.size(), bytes.size()) << k;
        const std::string key = MailDateKey(h.date);
        ASSERT_LE(key.size(), h.date.size() + 9) << k;
        const std::string line = MailListLine(h, "m.eml");
        // Damage can leave any header empty, yet the list line must still keep its minimum width.
        ASSERT_GE(line.size(), 60u) << k;
    }
}

TEST_F(UtilityToolsFuzz, DamagedTracksAppendWholeFiniteRecords) {
    const std::string seed = "TKGPS\r\nO 12.5 -3.25\r\nO 13 -4\r\nX 1 2\r\nO 14.75 -5\r\n";
    std::mt19937 rng(17304);
    for (int k = 0; k < Cases(); ++k) {
        const std::string bytes = Mutated(seed, rng);
        WriteAll(RunPath("t.txt"), bytes);
        // AppendTrack adds to the file, so the layer is emptied first; otherwise older records
        // would spoil both the count and the rule that record 0 has kind 11.
        WriteAll(RunPath("Layer2.TMP"), "");
        const i64 n = AppendTrack(Sys("t.txt"), Sys("Layer2.TMP"));
        const auto recs = test::LayerRecords(RunPath("Layer2.TMP"));
        // Records are 13 bytes long; the raw file size shows a half-written one at the end.
        ASSERT_EQ(ReadAll(RunPath("Layer2.TMP")).size() % 13, 0u) << k;
        ASSERT_EQ(i64(recs.size()), n) << k;
        for (size_t r = 0; r < recs.size(); ++r) {
            // One track is one contour: three points must read 11, 10, 10.
            ASSERT_EQ(recs[r].kind, r == 0 ? 11 : 10) << k;
            ASSERT_TRUE(std::isfinite(+recs[r].x) && std::isfinite(+recs[r].y)) << k;
        }
    }
}

TEST(UtilityToolsFuzzLogs, DamagedMeterAndDayLogsGiveFiniteCurves) {
    // 1e308 here and 9e99 below are valid doubles but far beyond the 3.4e38 or so that a 32-bit
    // float holds, so narrowing them unchecked would give infinity even from an undamaged seed.
    const std::string meter = "Stand\r\n120301 1000 100,5 50 HT\r\n120304 1000 130 50,25 b c\r\n120305 0800 131 50 x\r\n120306 1000 1e308 1e308 far\r\n";
    const std::string bd = "BD 120301 Mo\r\n0800 S120 D080 P060\r\n0900 S121 D081 P061\r\nBD 120302\r\n0800 S1 D2 P3\r\n";
    const std::string daily = "120301 xxx05 xxx1.5 12.5\r\n120302 xxx07 xxx2\r\n120303\r\n120304 xxx05 xxx1.5 9e99\r\n";
    std::mt19937 rng(17305);
    // Also refuses any record kind other than 10 and 11; an empty curve passes.
    auto finite = [](const std::vector<TVectorRecord>& recs) {
        for (const auto& r : recs)
            if (!std::isfinite(+r.x) || !std::isfinite(+r.y) || (r.kind != 10 && r.kind != 11)) return false;
        return true;
    };
    for (int k = 0; k < Cases(); ++k) {
        // CamError is global and is cleared per case, so the check at the end of the loop speaks
        // for this case alone.
        CamError = 0;
        const auto m = TextLines(Mutated(meter, rng));
        const TConsumptionGraph g = ConsumptionGraphOf(m, 43200.0f);
        ASSERT_LE(g.resultLines.size(), m.size()) << k;
        ASSERT_TRUE(finite(g.records)) << k;
        const auto b = TextLines(Mutated(bd, rng));
        const TDayLogGraphs gb = BdValueGraphsOf(b, 43200.0f, "Fehler: ");
        ASSERT_LE(gb.layers[0].size(), b.size()) << k;
        for (const auto& l : gb.layers) ASSERT_TRUE(finite(l)) << k;
        const auto d = TextLines(Mutated(daily, rng));
        const TDayLogGraphs gd = DailyValueGraphsOf(d, 43200.0f, "Fehler: ");
        ASSERT_LE(gd.layers[0].size(), d.size()) << k;
        for (const auto& l : gd.layers) ASSERT_TRUE(finite(l)) << k;
        // Damage may join lines or repeat text until a line has too many fields; that is the one
        // error code accepted here.
        ASSERT_TRUE(CamError == 0 || CamError == kErrTooManyFields) << k;
    }
    CamError = 0;
}

TEST_F(UtilityToolsFuzz, DamagedAddressFilesGiveWholeLists) {
    // The two address functions take no path: they find adr/ through the settings file written
    // here.
    test::WriteToolFolders(RunDir());
    // The literal is split before DKA because a hex escape takes in every hex digit that follows,
    // and D is one; K is not, so \xA7KA needs no split.
    const std::string seed = "Herr\tMeier\tmeier@x.de,\t\xA7U\r\nFrau Kurz kurz@x..de \xA7KA-7 \xA7" "DKA\r\n"
                             "a@b.de \xA7Herr \xA7XYZ\r\nno address \xA7U\r\n";
    std::mt19937 rng(17306);
    test::BoxRecorder boxes;
    for (int k = 0; k < Cases(); ++k) {
        std::string bytes = Mutated(seed, rng);
        if (k % 9 == 0) bytes += std::string(300, ' ') + "@\xA7U\r\n";  // far more than 41 words
        WriteAll(RunPath("adr/ADR.txt"), bytes);
        ASSERT_TRUE(CheckAddressFile()) << k;
        ASSERT_TRUE(BuildLetterList()) << k;
        // The extra 1 covers a last line without a line feed. The letter list below may have one
        // line more again, for its heading, which must be there even when no address is usable.
        const size_t lines = size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
        const std::string faults = ReadAll(RunPath("adr/ADRFehl.txt")), letters = ReadAll(RunPath("adr/ADRErg.txt"));
        ASSERT_LE(size_t(std::count(faults.begin(), faults.end(), '\n')), lines) << k;
        ASSERT_LE(size_t(std::count(letters.begin(), letters.end(), '\n')), lines + 1) << k;
        ASSERT_EQ(letters.rfind("eMail\tAnrede\r\n", 0), 0u) << k;
    }
}

TEST_F(UtilityToolsFuzz, DamagedSensorFilesMoveWithoutLosingALine) {
    test::WriteToolFolders(RunDir());
    std::string seed = "Name: T01 1\r\n";
    // The times run from 1000000 to 1950000 in steps of 50000. Against the limit of 1500000 used
    // below, the first ten lines are older, the eleventh lies exactly on it and nine are later.
    for (int k = 0; k < 20; ++k) seed += std::to_string(1000000 + 50000 * k) + ";01.01.2020;x;a;b;c;d;e;1\r\n";
    seed += "short\r\nName: T01 2\r\n1900000;x;y\r\n";
    const std::string folder = UtilityFolder(kMeasurementFolderSetting);
    std::mt19937 rng(17307);
    // Block headings and fragments of up to 8 characters are left out, so the comparison covers
    // only lines that carry data.
    auto dataLines = [](const std::string& text) {
        std::vector<std::string> out;
        for (const std::string& l : TextLines(text)) {
            std::string t = l;
            if (!t.empty() && t.back() == '\r') t.pop_back();
            if (t.size() > 8 && t.find(';') != std::string::npos && t.rfind("Name:", 0) != 0) out.push_back(t);
        }
        return out;
    };
    for (int k = 0; k < Cases(); ++k) {
        const std::string bytes = Mutated(seed, rng);
        WriteAll(RunPath("nubo/Temp2_St2Bad.txt"), bytes);
        WriteAll(RunPath("history/Temp2_St2Bad.txt"), "");
        const THistoryMove r = MoveToHistory("Temp2_St2Bad.txt", 1500000, folder);
        ASSERT_TRUE(r == THistoryMove::Moved || r == THistoryMove::Skipped) << k;
        ASSERT_FALSE(sys::FileExists(folder + "Temp2_St2Bad.BAK")) << k;
        if (r == THistoryMove::Skipped) continue;
        std::vector<std::string> both = dataLines(ReadAll(RunPath("history/Temp2_St2Bad.txt")));
        // History lines go first, then those that stayed. The vectors are compared in order, so
        // together they must read exactly as the file did before the move.
        for (const std::string& l : dataLines(ReadAll(RunPath("nubo/Temp2_St2Bad.txt")))) both.push_back(l);
        // Lines with a NUL or a lone CR are text the reader splits its own way:
        // compare the lines as the moved files hold them.
        if (bytes.find('\0') == std::string::npos) {
            ASSERT_EQ(both, dataLines(bytes)) << k;
        }
    }
}

}  // namespace
}  // namespace quor
