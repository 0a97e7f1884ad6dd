#include "machine/MachineReport.h"

#include <cmath>

#include "foundation/base/SmallHelpers.h"
#include "foundation/files/MessageTexts.h"
#include "machine/DinStreamDriver.h"
#include "machine/MachineOps.h"

namespace quor {

namespace {

std::string MachineReportText(i16 n) { return MessageText(n, -kMessageTextLength); }

// The limit line of a travel error by its detail 1..6; empty for others.
std::string MachineTravelLine(u8 detail) {
    switch (detail) {
    case 1: return "XMin < 0!";
    case 2: return "YMin < 0!";
    case 3: return "ZMin < 0!";
    case 4: return "XMax > " + MessageText(kMsgMachineTravelOf, -29) + "!";
    case 5: return "YMax > " + MessageText(kMsgMachineTravelOf, -29) + "!";
    case 6: return "ZMax > " + MessageText(kMsgMachineTravelOf, -29) + "!";
    default: return {};
    }
}

constexpr f32 kJogSteps[15] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f, 2.0f,
                               5.0f,  10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f};

}  // namespace

std::string MachineErrorText(u16 state, bool& infoBox) {
    infoBox = false;
    const u8 kind = u8(state & 0xFF), detail = u8(state >> 8);
    switch (kind) {
    case 0: return {};
    case 1: return MachineReportText(kMsgMachineDataError);
    case 2: return MachineReportText(kMsgMachineNoData);
    case 3:
        // Only a wait the user stopped with Esc stays silent; a time-out
        // (detail 9) is a controller that stopped answering and must be said.
        if (detail == kMachineEscDetail) return {};
        return MachineReportText(kMsgMachineTransport) + " " + std::to_string(detail);
    case 4: {
        infoBox = true;
        const std::string line = MachineTravelLine(detail);
        return MachineReportText(kMsgMachineTravel) + (line.empty() ? "" : "\r\n" + line);
    }
    case 5:
    case 11: return {};
    case 8: return MachineReportText(kMsgMachineStopped);
    case 10: return MachineReportText(kMsgMachineRefused);
    case kMachineErrorProbe: return MachineReportText(kMsgMachineProbeMissed);
    case kMachineErrorNcFile:
        // The program file and set-up refusals name their cause; detail 0
        // (the job run's own kind 20) keeps the general text.
        if (const i16 n = NcFileErrorMessage(detail); n != 0) return MachineReportText(n);
        return MachineReportText(kMsgMachineOtherError);
    default: return MachineReportText(kMsgMachineOtherError);
    }
}

u16 LastReportedMachineError = 0;

void ReportMachineError() {
    if (MachineErrorState == 0) return;
    LastReportedMachineError = MachineErrorState;
    bool infoBox = false;
    const std::string text = MachineErrorText(MachineErrorState, infoBox);
    if (!text.empty()) {
        if (infoBox) ShowInfo(text);
        else ShowError(text);
    }
    MachineErrorState = 0;
}

f32 JogStepSize(u8 index) { return index < 15 ? kJogSteps[index] : 1000.0f; }

bool EstimateRunTimes(f32 done, f32 total, u32 elapsedMs, TRunTimes& times) {
    if (!(total > 0) || !std::isfinite(done) || !std::isfinite(total)) return false;
    f64 f = f64(done) / f64(total);
    if (f <= 0.001) return false;
    // Done beyond the total (a path longer than measured) counts as all done.
    if (f > 1) f = 1;
    // Early estimates are lengthened: the first parts of a job are often
    // the quick ones.
    if (f < 0.55) f *= 1 + ((0.55 - f) / 0.55) * ((0.55 - f) / 0.55);
    const f64 totalMs = std::nearbyint(f64(elapsedMs) / f);
    times.elapsedMs = elapsedMs;
    times.totalMs = totalMs >= 4294967295.0 ? 4294967295u : u32(totalMs);
    times.remainingMs = times.totalMs >= elapsedMs ? times.totalMs - elapsedMs : 0;
    return true;
}

std::string FormatRunTime(u32 ms) { return SecondsToHms(ms / 1000); }

const TZeroPoint& CurrentZeroPoint(const TMachineSetup& setup) {
    const u8 k = setup.ZeroPointIndex;
    return setup.ClampingEntries[(k >= 1 && k <= 20) ? k - 1 : 0];
}

void JobPlacementOffset(const TMachineSetup& setup, const TExtent2D& jobExtent, f32& dx, f32& dy) {
    const TZeroPoint& z = CurrentZeroPoint(setup);
    dx = z.X;
    dy = z.Y;
    if (z.CentreOnX == 'J') dx = z.X - (jobExtent.min.x + jobExtent.max.x) / 2;
    if (z.CentreOnY == 'J') dy = z.Y - (jobExtent.min.y + jobExtent.max.y) / 2;
}

}  // namespace quor
