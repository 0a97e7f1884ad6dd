// The program started on every case of tests/fixtures/params/cases.txt: a
// damaged QUOR.PAR beside each kind of backup and older copy. Each start
// takes the settings the case names, ends cleanly, and afterwards some file
// still holds the copy of the user's settings it took, byte for byte.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "fonts/TextStore.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "nc/DinIsoSettings.h"
#include "shell/ProgramStart.h"
#include "support/ProgramRun.h"

namespace quor {
namespace {

struct TParamCase {
    std::string main, backup, previous, source;
    int line = 0;
};

std::vector<TParamCase> ReadCases() {
    std::vector<TParamCase> out;
    std::ifstream in(test::FixturePath("params/cases.txt"));
    std::string l;
    int n = 0;
    while (std::getline(in, l)) {
        ++n;
        if (l.empty() || l[0] == '#') continue;
        std::istringstream s(l);
        TParamCase c;
        std::string arrow;
        s >> c.main >> c.backup >> c.previous >> arrow >> c.source;
        c.line = n;
        out.push_back(c);
    }
    return out;
}

class ParamFixtures : public test::ProgramRun {
protected:
    void SetUp() override {
        test::ProgramRun::SetUp();
        good_ = Settings(2.5f);
        older_ = Settings(5.0f);
    }
    // A settings file a user's session could have written: the defaults
    // with its own grid step.
    std::string Settings(f32 grid) {
        std::string par = ReadAll(test::GoldenPath("QUOR.PAR.default"));
        std::memcpy(par.data() + ParamRecordOffset(3), &grid, 4);
        return par;
    }
    void SetFloat(std::string& par, TParamRecord rec, std::size_t at, f32 v) {
        std::memcpy(par.data() + ParamRecordOffset(rec) + at, &v, 4);
    }
    void SetLength(std::string& par, TParamRecord rec, std::size_t at) {
        par[std::size_t(ParamRecordOffset(rec)) + at] = char(0xFF);
    }
    // The bytes of a file kind; "missing" is no file.
    std::string Kind(const std::string& k) {
        if (k == "good") return good_;
        if (k == "older") return older_;
        if (k == "short") return std::string(1, 'Q');
        if (k == "cut") return good_.substr(0, std::size_t(kParamBlockSize) - 1);
        if (k == "zeros") return std::string(std::size_t(kParamBlockSize), '\0');
        if (k == "ff") return std::string(std::size_t(kParamBlockSize), char(0xFF));
        std::string par = good_;
        if (k == "longstrings") {
            for (std::size_t slot = 0; slot < 200; ++slot)
                SetLength(par, 15, slot * sizeof(TToolRecord) + offsetof(TToolRecord, Nam));
            SetLength(par, 26, 0);
            SetLength(par, 38, offsetof(TTextLine, font));
            SetLength(par, 38, offsetof(TTextLine, text));
            SetLength(par, 14, offsetof(TDinIsoSettings, NcExtension));
            SetLength(par, 14, offsetof(TDinIsoSettings, StartBlockLine));
            SetLength(par, 14, offsetof(TDinIsoSettings, ProgramEndLine));
            for (std::size_t d = 0; d < 127; ++d)
                SetLength(par, 14, offsetof(TDinIsoSettings, DinIsoDialectNames) + d * (kDinIsoNameLength + 1));
        } else if (k == "nan") {
            SetFloat(par, 3, 14, std::numeric_limits<f32>::quiet_NaN());  // the work area
            SetFloat(par, 3, 22, std::numeric_limits<f32>::infinity());
            SetFloat(par, 3, 53, std::numeric_limits<f32>::quiet_NaN());  // cursor radius
            SetFloat(par, 14, 8, -std::numeric_limits<f32>::infinity());  // cylinder diameter
        }
        return par;
    }
    // Every parameter file of the run directory, by name.
    std::vector<std::string> ParamFiles() {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(RunDir()))
            if (e.is_regular_file() && e.path().extension() == ".PAR" && e.path().filename() != "QUORQZE.PAR")
                out.push_back(ReadAll(e.path().string()));
        return out;
    }
    std::string good_, older_;
};

TParamSource SourceOf(const std::string& s) {
    if (s == "main") return TParamSource::Main;
    if (s == "backup") return TParamSource::Backup;
    if (s == "previous") return TParamSource::Previous;
    return TParamSource::Defaults;
}

TEST_F(ParamFixtures, EveryCaseTakesItsSettingsAndKeepsThem) {
    const std::vector<TParamCase> cases = ReadCases();
    ASSERT_GE(cases.size(), 60u);
    for (const TParamCase& c : cases) {
        SCOPED_TRACE("cases.txt:" + std::to_string(c.line) + " " + c.main + " " + c.backup + " " + c.previous);
        for (const auto& e : std::filesystem::directory_iterator(RunDir()))
            if (e.path().extension() == ".PAR" || e.path().filename() == "MENUREC.TXT")
                std::filesystem::remove_all(e.path());
        const std::string files[3] = {"QUOR.PAR", "QUORBak.PAR", "QUORAlt.PAR"};
        const std::string kinds[3] = {c.main, c.backup, c.previous};
        for (int k = 0; k < 3; ++k)
            if (kinds[k] != "missing") WriteAll(RunPath(files[k]), Kind(kinds[k]));
        // The user's settings: the newest copy the start may take.
        const int taken = c.source == "main" ? 0 : c.source == "backup" ? 1 : c.source == "previous" ? 2 : -1;
        ASSERT_EQ(Run("wait 2500\n"), kExitQuitMessage);
        EXPECT_EQ(ParamLoadSource, SourceOf(c.source));
        const std::vector<std::string> after = ParamFiles();
        if (taken >= 0) {
            const std::string settings = Kind(kinds[taken]);
            bool kept = false;
            for (const std::string& f : after) kept = kept || f == settings;
            EXPECT_TRUE(kept) << "the user's settings are lost";
        }
        // The session's own save: a whole, plausible QUOR.PAR.
        const std::string saved = ReadAll(RunPath("QUOR.PAR"));
        ASSERT_EQ(saved.size(), std::size_t(kParamBlockSize));
        EXPECT_TRUE(ParamBlockPlausible(reinterpret_cast<const u8*>(saved.data())));
    }
}

}  // namespace
}  // namespace quor

#include <random>

#include "foundation/view/WindowTitle.h"

namespace quor {
namespace {

class ParamRandomFiles : public test::RunDirTest {};

// Two hundred random files of the right size: every start loads (or sets
// aside) without reading past a record, and the save leaves a whole file.
TEST_F(ParamRandomFiles, RandomRightSizedFilesStartCleanly) {
    std::mt19937 rng(20261213);
    std::string bytes(std::size_t(kParamBlockSize), '\0');
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        for (char& b : bytes) b = char(rng() & 0xFF);
        // The files set aside by earlier runs (a hundred names at most).
        for (const auto& e : std::filesystem::directory_iterator(RunDir()))
            if (e.path().filename().string().rfind("QUORBad", 0) == 0) std::filesystem::remove(e.path());
        WriteAll(RunPath("QUOR.PAR"), bytes);
        LoadParams();
        ASSERT_NE(ParamBlock, nullptr);
        std::string title = WindowTitleText(8204);
        std::string tool;
        ToolTitleText(tool);
        EXPECT_LE(tool.size(), 30u);
        LoadDefaultTextLine();
        ASSERT_TRUE(SaveParamFile());
        EXPECT_EQ(ReadAll(RunPath("QUOR.PAR")).size(), std::size_t(kParamBlockSize));
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Whole program starts on random parameter files (random bytes, or the
// user's settings with random bytes strewn over them) under random mouse
// and key events: every start ends by itself with the quit message (or a
// yes to the quit question) and leaves a whole, plausible QUOR.PAR.
// QUOR_RANDOM_STARTS sets the number of starts (ten by default; a few
// hundred for a longer run by hand).
class ParamRandomStarts : public test::ProgramRun {};

std::string RandomEvents(std::mt19937& rng) {
    static const char* const kKeys[] = {"Esc", "Enter", "Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn", "Home",
                                        "End", "Del", "Ins", "Back", "Space", "F1", "F2", "F3", "F5", "F8", "a", "z",
                                        "1", "Ctrl+Home", "Alt+F", "Shift+Tab"};
    std::string s = "wait 2500\n";
    for (int e = 0; e < 30; ++e) {
        const std::string x = std::to_string(rng() % 1280);
        const std::string at = x + " " + std::to_string(rng() % 1024);
        switch (rng() % 5) {
        case 0: s += "move " + at + "\n"; break;
        case 1: s += "click left " + at + "\n"; break;
        case 2: s += "click right " + at + "\n"; break;
        case 3: s += "key " + std::string(kKeys[rng() % std::size(kKeys)]) + "\n"; break;
        default: s += "wheel " + std::to_string(int(rng() % 5) * 120 - 240) + "\n"; break;
        }
        s += "wait " + std::to_string(rng() % 200) + "\n";
    }
    return s;
}

TEST_F(ParamRandomStarts, RandomFilesAndEventsEndEveryStartCleanly) {
    const char* env = std::getenv("QUOR_RANDOM_STARTS");
    const int starts = env ? std::max(1, std::atoi(env)) : 10;
    std::mt19937 rng(20261213);
    const std::string good = ReadAll(test::GoldenPath("QUOR.PAR.default"));
    ASSERT_EQ(good.size(), std::size_t(kParamBlockSize));
    for (int run = 0; run < starts; ++run) {
        SCOPED_TRACE(run);
        for (const auto& e : std::filesystem::directory_iterator(RunDir()))
            if (e.path().extension() == ".PAR" || e.path().filename() == "MENUREC.TXT")
                std::filesystem::remove_all(e.path());
        std::string bytes = good;
        if (run % 2 == 0) {
            for (char& b : bytes) b = char(rng() & 0xFF);
        } else {
            for (int k = 0; k < 400; ++k) bytes[rng() % bytes.size()] = char(rng() & 0xFF);
        }
        WriteAll(RunPath("QUOR.PAR"), bytes);
        const int code = Run(RandomEvents(rng));
        EXPECT_TRUE(code == kExitQuitMessage || code == kExitNormal) << code;
        const std::string saved = ReadAll(RunPath("QUOR.PAR"));
        ASSERT_EQ(saved.size(), std::size_t(kParamBlockSize));
        EXPECT_TRUE(ParamBlockPlausible(reinterpret_cast<const u8*>(saved.data())));
        if (HasFailure()) break;
    }
}

}  // namespace
}  // namespace quor
