// The hand-off of a finished job to a control program on the same machine:
// the job is written in the format and to the file the chosen route's
// program reads, then that program is started (or, for a program already
// watching its file, nothing). The NC file is written under a second name
// and put in place whole, so a running control program never reads it half
// written; a write that fails or is cancelled starts nothing.
#pragma once

#include <string>
#include <vector>

#include "nc/DinIsoSettings.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgHandoffNotSetUp = 3117;
constexpr const char* kIselDefaultNcFile = "\\opt\\EdiTasc\\isel.ncp";
constexpr const char* kWinPcNcMarker = "winpcnc.fil";
constexpr const char* kWinPcNcJob = "WINPCNC.TMP";

// What a route does on the settings given.
struct THandoffPlan {
    bool plotter = false;     // routes 5 and 9: an HP-GL plotter job, not DIN/ISO
    bool dxf = false;         // route 8: a DXF file with the stored DXF settings
    bool ready = false;       // its program or paths are set
    TDinIsoDialect dialect = 0;
    std::string ncFile;       // system form
    std::vector<std::string> argv;  // the program and its arguments; empty: start nothing
    std::string workDir;      // where the program starts (empty: anywhere)
    bool startFirst = false;  // the program is started before the file is written
};
THandoffPlan PlanHandoff(const TDinIsoSettings& s, int route);

// Dispatcher code 3113: the job to the route of record 14. True when the NC
// file was written whole.
bool HandOffNcFile(const std::string& jobFile);
// The route of record 14 is 0: the last export format run directly.
bool HandOffRouteIsDirect();

// Starts a program (tests replace it).
using THandoffStart = bool (*)(const std::vector<std::string>& argv, const std::string& workDir);
extern THandoffStart HandoffStart;

void InitNcHandoff();

}  // namespace quor
