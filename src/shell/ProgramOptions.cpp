#include "shell/ProgramOptions.h"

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

bool PrepareRunDirectory(const std::string& dataDir, const std::string& runDir, const std::string& exeName,
                         std::string& error) {
    std::error_code ec;
    fs::create_directories(runDir, ec);
    if (!fs::is_directory(runDir, ec)) {
        error = "the working directory " + runDir + " cannot be made";
        return false;
    }
    if (fs::equivalent(dataDir, runDir, ec)) return true;
    std::error_code listError;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir, listError)) {
        const std::string name = e.path().filename().string();
        if (name == exeName) continue;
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
