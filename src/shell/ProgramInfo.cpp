/*
 * Builds the title, version and duration texts and collects the computer's description for the
 * session log. ReadPerformanceInfo fills a TPerformanceInfo from kernel files through two small
 * readers, and LogSystemInfo writes that record out through LogCommand. A value that cannot be
 * read becomes "0", so the log lines keep their form.
 */
#include "shell/ProgramInfo.h"

#include <fstream>
#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "shell/WebAccess.h"

namespace quor {

namespace {

constexpr const char* kBuildCode = "L64";

std::string TwoDigits(i32 n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// The first line of a system file, trimmed; empty when it cannot be read.
std::string FirstLineOfSystemFile(const char* path) {
    // A file that does not open leaves line empty, which TextOrZero later turns into "0".
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// The value after "key" and a colon in a "key : value" file.
std::string SystemFileValue(const char* path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // The key must stand at the start of the line, and the first such line wins: /proc/cpuinfo
        // repeats "model name" for each logical processor, and one is enough.
        if (line.rfind(key, 0) != 0) continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::size_t a = colon + 1;
        while (a < line.size() && line[a] == ' ') ++a;
        // The unit stays in the value, so the memory sizes read like "16310544 kB".
        return line.substr(a);
    }
    return std::string();
}

std::string TextOrZero(const std::string& s) { return s.empty() ? "0" : s; }

}  // namespace

std::string ProgramTitle() { return "QUOR - CAD/CAM f\xFCr Fr\xE4s-/Graviermaschinen"; }

std::string VersionText() { return std::string("Ver.: 8.204.6 231003 BC:") + kBuildCode; }

std::string FormatDuration(i32 seconds) {
    // Without this, -5 seconds would come out of TwoDigits as "0-5", since it expects values from
    // zero up.
    if (seconds < 0) seconds = 0;
    return std::to_string(seconds / 3600) + "h : " + TwoDigits((seconds % 3600) / 60) + "min : " +
           TwoDigits(seconds % 60) + "sec";
}

void ReadPerformanceInfo(TPerformanceInfo& info) {
    // Clears values from an earlier read; fields not filled below keep their "0".
    info = TPerformanceInfo();
    // No assessment is kept on this system: the scores stay "0". The
    // computer's facts come from the kernel's files.
    info.manufacturer = TextOrZero(FirstLineOfSystemFile("/sys/class/dmi/id/sys_vendor"));
    info.productName = TextOrZero(FirstLineOfSystemFile("/sys/class/dmi/id/product_name"));
    info.systemVersion = TextOrZero(FirstLineOfSystemFile("/proc/sys/kernel/osrelease"));
    info.processorName = TextOrZero(SystemFileValue("/proc/cpuinfo", "model name"));
    info.totalMemory = TextOrZero(SystemFileValue("/proc/meminfo", "MemTotal"));
    info.availableMemory = TextOrZero(SystemFileValue("/proc/meminfo", "MemAvailable"));
}

void LogSystemInfo() {
    TPerformanceInfo p;
    ReadPerformanceInfo(p);
    LogCommand(1090, p.manufacturer + " " + p.productName + " " + p.systemVersion);
    LogCommand(1090, p.processorName + "  RAM: " + p.availableMemory + " / " + p.totalMemory + "  Grafik: " +
                         p.graphicsAdapter);
    if (p.date != "0") {
        LogCommand(1090, "Windows Leistungsindex: " + p.version);
        LogCommand(1090, "System: " + p.systemScore + "  Memory: " + p.memoryScore + "  CPU: " + p.cpuScore +
                             "  Grafik: " + p.graphicsScore + "  Disk: " + p.diskScore);
    } else {
        LogCommand(1090, "Kein Windows Leistungsindex");
    }
}

std::string DefaultMailClient() {
    std::vector<std::string> clients;
    // A failed query and an empty list both give "-".
    if (!ListMailClients(clients) || clients.empty()) return "-";
    return clients.front();
}

}  // namespace quor
