#include "nc/HandoffRoutes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"

namespace quor {

ProgramFoldersProc ProgramFolders = ProgramSearchFolders;

namespace {

const THandoffRouteInfo kRoutes[kHandoffRoutes] = {
    {"Auto - Export", nullptr, "", false},
    {"isel - Editask", "isel - ncp - Export", ".NCP", true},
    {"Charlyrobot GPilote", "GPilote - Export", ".ISO", true},
    {"isel - REMOTE", "isel - REMOTE - Export", ".NCP", true},
    {"WinPC-NC + DIN/ISO", "WinPC-NC - Export", ".TMP", true},
    {"WinPC-NC + HPGL", "WinPC-NC - Export", ".TMP", true},
    {"Kinetic_NC", "KinetiC-NC - Export", ".DIN", false},
    {"Mach3", "Mach3 - Export", ".TAP", false},
    {"Gie-Tec Laser DXF", "Gie-Tec Laser - Export (DXF)", ".DXF", true},
    {"Gie-Tec Laser HPGL", "Gie-Tec Laser - Export (HPGL)", ".PLT", true},
};

bool IsWinPcNcName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name == "winpcnc" || name == "winpcnc.exe";
}

bool ExecutableFile(const std::string& osPath) {
    struct stat st {};
    return ::stat(osPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(osPath.c_str(), X_OK) == 0;
}

}  // namespace

void InitHandoffRoutes() { ProgramFolders = ProgramSearchFolders; }

const THandoffRouteInfo& HandoffRouteInfo(int route) {
    return kRoutes[(route >= 0 && route < kHandoffRoutes) ? route : 0];
}

bool HandoffRouteActive() {
    TDinIsoSettings s{};
    ReadParamRecord(kDinIsoSettingsRecord, &s, kDinIsoSettingsSize);
    return s.HandoffRoute >= 4 && s.HandoffRoute <= 8;
}

bool ProgramPresent(std::string_view path) {
    if (path.empty()) return false;
    std::string os;
    if (sys::ToOsPath(path, false, os) != 0) return false;
    return ExecutableFile(os);
}

std::vector<std::string> ProgramSearchFolders() {
    std::vector<std::string> folders;
    if (const char* p = std::getenv("PATH")) {
        std::string_view rest(p);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view part = rest.substr(0, colon);
            if (!part.empty()) folders.emplace_back(part);
            if (colon == std::string_view::npos) break;
            rest.remove_prefix(colon + 1);
        }
    }
    for (const char* root : {"/opt", "/usr/local"}) {
        std::error_code ec;
        std::vector<std::string> below;
        for (const auto& e : std::filesystem::directory_iterator(root, ec))
            if (e.is_directory(ec)) below.push_back(e.path().string());
        // The same order on every machine.
        std::sort(below.begin(), below.end());
        folders.insert(folders.end(), below.begin(), below.end());
    }
    return folders;
}

std::string ReadWinPcNcExePath() {
    for (const std::string& folder : ProgramFolders()) {
        std::error_code ec;
        std::vector<std::string> hits;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (IsWinPcNcName(e.path().filename().string()) && ExecutableFile(e.path().string()))
                hits.push_back(e.path().string());
        if (hits.empty()) continue;
        std::sort(hits.begin(), hits.end());
        return sys::FromOsPath(hits.front());
    }
    return {};
}

std::string FolderOfPath(std::string_view path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string HandoffDataStart(const TDinIsoSettings& s, int route) {
    std::string name(s.HandoffNcFile.View());
    if (name.empty() && route == 8) name = "export.DXF";
    if (name.empty() && route == 9) name = "export.PLT";
    return name;
}

}  // namespace quor
