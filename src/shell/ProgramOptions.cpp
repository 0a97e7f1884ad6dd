#include "shell/ProgramOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string_view>

namespace fs = std::filesystem;

namespace quor {

std::string ProgramUsage() { return "usage: quor [--workdir DIR] [--headless] [--script FILE] [document]"; }

bool ParseProgramOptions(int argc, const char* const* argv, const char* envWorkDir, TProgramOptions& out,
                         std::string& error) {
    out = TProgramOptions();
    if (envWorkDir && *envWorkDir) out.workDir = envWorkDir;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        if (a == "--workdir" || a == "--script") {
            if (k + 1 >= argc || std::string_view(argv[k + 1]).empty()) {
                error = std::string(a) + " needs a value";
                return false;
            }
            (a == "--workdir" ? out.workDir : out.script) = argv[++k];
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a.size() > 2 && a.substr(0, 2) == "--") {
            error = "unknown option " + std::string(a);
            return false;
        } else if (out.document.empty()) {
            out.document = std::string(a);
        }
        // Further arguments are ignored, as the program only opens the first.
    }
    if (!out.script.empty()) out.headless = true;
    return true;
}

namespace {

bool MatchesNoCase(std::string_view name, std::string_view pattern) {
    // '*' matches any run of characters; the rest compares without case.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < pattern.size() && up(pattern[p]) == up(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Whether a file can be made in dir (a real try: permissions alone do not
// tell for root or for read-only file systems).
bool DirectoryWritable(const std::string& dir) {
    const std::string probe = dir + "/.quor-write-test-" + std::to_string(getpid());
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

}  // namespace

bool IsShippedRunData(std::string_view name) {
    // Texts and language sets, menus, help, fonts, pictures, icons, sounds:
    // what the build lays out beside the program. A session's settings, log,
    // lock and work files are none of them.
    static constexpr std::string_view kShipped[] = {
        "*.TX0",  "QUOR.TXT", "QUOR7_*.TXT", "Q4HELP*.TXT", "*.QZE",  "*.ACK",
        "*.ZEI",  "TKSBiPrg.DAT", "TKSBild.DAT", "icons", "help", "QMedia",
    };
    for (std::string_view p : kShipped)
        if (MatchesNoCase(name, p)) return true;
    return false;
}

bool PrepareRunDirectory(const std::string& dataDir, const std::string& runDir, const std::string& exeName,
                         std::string& error) {
    std::error_code ec;
    fs::create_directories(runDir, ec);
    if (!fs::is_directory(runDir, ec)) {
        error = "the working directory " + runDir + " cannot be made";
        return false;
    }
    if (!DirectoryWritable(runDir)) {
        error = "the working directory " + runDir +
                " cannot be written; start the program in a directory of your own: quor --workdir DIR";
        return false;
    }
    if (fs::equivalent(dataDir, runDir, ec)) return true;
    std::error_code listError;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir, listError)) {
        const std::string name = e.path().filename().string();
        if (name == exeName || !IsShippedRunData(name)) continue;
        const fs::path target = fs::path(runDir) / name;
        std::error_code statError;
        if (fs::exists(fs::symlink_status(target, statError))) continue;
        std::error_code copyError;
        fs::copy(e.path(), target, fs::copy_options::recursive, copyError);
        if (copyError) {
            error = "cannot copy " + name + " into " + runDir + ": " + copyError.message();
            return false;
        }
    }
    if (listError) {
        error = "cannot read the run-time data in " + dataDir + ": " + listError.message();
        return false;
    }
    return true;
}

}  // namespace quor
