/*
 * Gives directories as backslash paths ending in a separator, and turns names back to slashes
 * before asking the file system. Work and program directory are both the process's current
 * directory, read afresh on each call.
 */
#include "foundation/ParamPaths.h"

#include <filesystem>

namespace quor {

namespace {

std::string ToSystem(std::string p) {
    for (char& c : p)
        if (c == '/') c = '\\';
    // An unreadable current directory arrives empty and becomes a lone backslash.
    if (p.empty() || p.back() != '\\') p += '\\';
    return p;
}

std::string ToHost(std::string p) {
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

}  // namespace

std::string CurrentDirWithSlash() {
    std::error_code ec;
    return ToSystem(std::filesystem::current_path(ec).string());
}

std::string WorkDirPath() { return CurrentDirWithSlash(); }
std::string ProgramDirPath() { return CurrentDirWithSlash(); }
std::string DrivePrefix() { return "\\"; }

bool SystemFileExists(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(ToHost(name), ec);
}

}  // namespace quor
