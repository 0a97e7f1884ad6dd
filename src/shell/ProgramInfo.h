// The program's identity texts and the description of the computer it runs
// on, as the session log records them.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// "QUOR - CAD/CAM für Fräs-/Graviermaschinen" (Windows-1252 bytes).
std::string ProgramTitle();
// "Ver.: 8.204.6 231003 BC:" and the build code.
std::string VersionText();
// "1h : 02min : 05sec" for 3725 seconds.
std::string FormatDuration(i32 seconds);

// The system assessment texts; each is "0" until read.
struct TPerformanceInfo {
    std::string date = "0", version = "0", commandLine = "0";
    std::string systemScore = "0", memoryScore = "0", cpuScore = "0", videoEncodeScore = "0";
    std::string graphicsScore = "0", gamingScore = "0", diskScore = "0";
    std::string manufacturer = "0", productName = "0", systemVersion = "0", processorName = "0";
    std::string totalMemory = "0", availableMemory = "0", graphicsAdapter = "0";
};
// The system assessment: none is kept here, so the scores stay "0"; the
// maker, product, kernel release, processor and memory are read.
void ReadPerformanceInfo(TPerformanceInfo& info);
// The computer's description and scores under number 1090.
void LogSystemInfo();
// The first mail client the system names, "-" when it names none.
std::string DefaultMailClient();

}  // namespace quor
