// The include rule of the source tree: a file includes only headers of its
// own rank or lower (docs/conventions.md lists the ranks). A call upward goes
// through a hook, a service table or the kernel signals instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the quoted include lines of every .h and .cpp below src/ and checks each one against a
// rank worked out from the path alone. ReadSources gathers the files, RankOf turns both the file's
// path and the include text into a Rank, and the second test compares the two numbers. The order
// of the enumerators is therefore the rule itself: kKernel is 5 and kInteraction 10, so a dialog
// may include a kernel header but not the reverse. A new rank must be inserted at its proper
// height, with kUnknown kept apart as the mark for paths that fit no folder.
enum Rank {
    kPlatform,
    kBase,
    kFiles,
    kGeometry,
    kSettings,      // parameter store and the record layouts
    kKernel,        // records, formats and computation of the subsystems
    kScreen,
    kViewAndCalc,
    kToolkit,
    kShell,
    kInteraction,   // commands, dialogs and workspaces of the subsystems
    kApp,
    kUnknown
};

bool EndsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a string shorter
    // than the tail.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Rank of a source path relative to src/ ("foundation/base/CamState.h").
Rank RankOf(const std::string& path) {
    // A path without a slash yields the whole string as folder, so a bare "View.h" ends as
    // kUnknown.
    const std::string folder = path.substr(0, path.find('/'));
    if (folder == "platform") return kPlatform;
    if (folder == "app") return kApp;
    if (folder == "ui") return kToolkit;
    if (folder == "shell") return kShell;
    if (folder == "foundation") {
        const std::string rest = path.substr(folder.size() + 1);
        const std::string layer = rest.substr(0, rest.find('/'));
        if (layer == "base") return kBase;
        if (layer == "files") return kFiles;
        if (layer == "geometry") return kGeometry;
        if (layer == "settings") return kSettings;
        if (layer == "screen") return kScreen;
        if (layer == "view" || layer == "calculator") return kViewAndCalc;
        return kUnknown;
    }
    static const char* const kSubsystems[] = {
        "drawing", "commands", "fonts", "text", "toolpath", "nc", "cycles", "clearing", "jobs", "machine",
        "exchange", "relief", "relief_workspace", "relief_tools", "relief_forms", "pictures", "projection",
        "dental", "utilities"};
    bool subsystem = false;
    // Whole folder names are compared, so "relief_tools" needs its own entry beside "relief".
    for (const char* s : kSubsystems) subsystem = subsystem || folder == s;
    if (!subsystem) return kUnknown;
    std::string stem = fs::path(path).stem().string();
    // In a subsystem folder the end of the file name decides: "nc/DinIsoSettings.h" has the stem
    // "DinIsoSettings" and gets kSettings, while a name matching neither list falls through to
    // kKernel.
    for (const char* tail : {"Settings", "Record", "Records", "Traits"})
        if (EndsWith(stem, tail)) return kSettings;
    for (const char* tail :
         {"Command", "Commands", "Dialog", "Workspace", "Window", "Menu", "Menus", "Panel", "Editor", "Display"})
        if (EndsWith(stem, tail)) return kInteraction;
    return kKernel;
}

struct Source {
    std::string path;  // relative to src/
    // Kept as written between the quotes and not resolved against the including file, so RankOf
    // expects them to start at src/ too.
    std::vector<std::string> includes;
};

std::vector<Source> ReadSources() {
    const fs::path root = fs::path(QUOR_SOURCE_DIR) / "src";
    // Angle-bracket includes do not match and stay outside the rule. The raw string needs its own
    // delimiter because the pattern itself contains a parenthesis followed by a quote.
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Source> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        // generic_string gives forward slashes on every platform, which RankOf relies on to split
        // the path.
        Source src{fs::relative(e.path(), root).generic_string(), {}};
        std::ifstream in(e.path());
        std::string line;
        std::smatch m;
        // The expression only on lines that can match (it is slow in the
        // unoptimised test build).
        while (std::getline(in, line))
            if (line.find("include") != std::string::npos && std::regex_search(line, m, include))
                src.includes.push_back(m[1]);
        out.push_back(std::move(src));
    }
    return out;
}

}  // namespace

TEST(Layering, RanksFollowTheFolderAndTheName) {
    const struct {
        const char* path;
        Rank rank;
    } cases[] = {
        {"platform/sdl/SdlBackend.cpp", kPlatform},
        {"foundation/base/CamState.h", kBase},
        {"foundation/files/RamFile.cpp", kFiles},
        {"foundation/settings/ParamStore.h", kSettings},
        {"nc/DinIsoSettings.h", kSettings},
        {"nc/DialectTraits.cpp", kSettings},
        {"toolpath/RadiusCorrection.cpp", kKernel},
        {"foundation/view/View.cpp", kViewAndCalc},
        {"ui/ParamDialog.cpp", kToolkit},
        {"shell/IconPanel.cpp", kShell},
        {"toolpath/WorkLayerDialog.cpp", kInteraction},
        {"drawing/SelectionCommands.cpp", kInteraction},
        {"relief/ReliefDisplay.cpp", kInteraction},
        {"app/Wiring.cpp", kApp},
    };
    for (const auto& c : cases) EXPECT_EQ(RankOf(c.path), c.rank) << c.path;
}

TEST(Layering, EveryFileIncludesOnlyItsOwnRankOrLower) {
    std::vector<std::string> wrong;
    const std::vector<Source> sources = ReadSources();
    // Without this an empty source list would pass with nothing checked.
    ASSERT_FALSE(sources.empty());
    for (const Source& s : sources) {
        const Rank own = RankOf(s.path);
        if (own == kUnknown) {
            wrong.push_back(s.path + ": in no known folder");
            continue;
        }
        for (const std::string& inc : s.includes) {
            const Rank r = RankOf(inc);
            // An include that RankOf cannot place counts as wrong too, so a new folder must be
            // added there first.
            if (r == kUnknown || r > own) wrong.push_back(s.path + " includes " + inc);
            // rfind from position 0 is a prefix test. Such an include already fails the rank
            // comparison; this adds a second entry that names the reason.
            if (inc.rfind("app/", 0) == 0 && s.path.rfind("app/", 0) != 0)
                wrong.push_back(s.path + " includes the composition root " + inc);
        }
    }
    std::string list;
    for (const std::string& w : wrong) list += "\n  " + w;
    // Violations are collected and reported together, so one run shows the full list.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " includes against the ranks:" << list;
}
