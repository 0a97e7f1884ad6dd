#include "shell/ProgramInfo.h"

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

namespace {

constexpr const char* kBuildCode = "L64";

std::string TwoDigits(i32 n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string ProgramTitle() { return "QUOR - CAD/CAM f\xFCr Fr\xE4s-/Graviermaschinen"; }

std::string VersionText() { return std::string("Ver.: 8.204.6 231003 BC:") + kBuildCode; }

std::string FormatDuration(i32 seconds) {
    if (seconds < 0) seconds = 0;
    return std::to_string(seconds / 3600) + "h : " + TwoDigits((seconds % 3600) / 60) + "min : " +
           TwoDigits(seconds % 60) + "sec";
}

void ReadPerformanceInfo(TPerformanceInfo& info) {
    info = TPerformanceInfo();
    // The assessment files of the other platform's data store never exist
    // on this one (the Windows folder is the system's program folder), so
    // every text stays "0".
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
    // No mail-client list is kept by this system's settings.
    return "-";
}

}  // namespace quor
