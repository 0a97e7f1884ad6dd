#include "foundation/base/ProgramDirs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "platform/PascalFile.h"

namespace quor {

std::string ProgramDir;
std::string WorkDir;

void InitProgramDirs() {
    std::string cur = sys::GetCurrentDir();
    if (cur.empty() || cur.back() != '\\') cur += '\\';
    ProgramDir = cur;
    WorkDir = cur;
}

namespace {

bool ProgramDirsIsFolder(const std::string& osPath) {
    struct stat st {};
    return !osPath.empty() && ::stat(osPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ProgramDirsEnv(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// XDG_DOCUMENTS_DIR of the user-dirs file ("$HOME/Documents" or an absolute
// path, in double quotes); empty when the file or the line is missing.
std::string DocumentsFromUserDirs(const std::string& home) {
    std::string config = ProgramDirsEnv("XDG_CONFIG_HOME");
    if (config.empty() || config.front() != '/') config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_DOCUMENTS_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
        return v.empty() || v.front() != '/' ? std::string() : v;
    }
    return std::string();
}

}  // namespace

std::string UserDocumentsFolder() {
    const std::string home = ProgramDirsEnv("HOME");
    std::string folder = ProgramDirsEnv("XDG_DOCUMENTS_DIR");
    if (folder.empty() && !home.empty()) folder = DocumentsFromUserDirs(home);
    // A documents folder equal to the home folder is how the user-dirs file
    // says "none"; either way the home folder is the answer then.
    if (!ProgramDirsIsFolder(folder)) folder = home;
    if (!ProgramDirsIsFolder(folder)) return std::string();
    std::string s = sys::FromOsPath(folder);
    if (s.back() != '\\') s += '\\';
    return s;
}

bool IsProgramFolder(const std::string& folder) {
    std::string f = folder;
    for (char& c : f)
        if (c == '/') c = '\\';
    if (f.empty() || f.back() != '\\') f += '\\';
    return f == ProgramDir || f == WorkDir;
}

}  // namespace quor
