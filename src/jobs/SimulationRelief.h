// The user's relief during a simulation. The milling simulation uses the
// working relief file as its scratch relief, and the simulation over the
// milled form mills into it (which moves it to "RELAR0.BAK"). So that
// neither the user's relief nor the user's own backup is lost, a run parks
// both under names of their own ("RELAR0.SIM", "RELAR0.SBK") and every exit
// of the run puts them back; a run that was cut off (a crash, a quit) is put
// right at the start of the next run and at program start.
#pragma once

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kSimParkedRelief = "RELAR0.SIM";
constexpr const char* kSimParkedReliefBak = "RELAR0.SBK";

// Puts back what a cut-off run left parked; nothing when nothing is.
void RecoverSimulationRelief();

// Parks the user's working relief (and its backup) for one run and puts
// them back, byte for byte, when it goes out of scope or Restore is called.
class TSimulationReliefGuard {
public:
    explicit TSimulationReliefGuard(bool withBackup);
    ~TSimulationReliefGuard();
    TSimulationReliefGuard(const TSimulationReliefGuard&) = delete;
    TSimulationReliefGuard& operator=(const TSimulationReliefGuard&) = delete;
    void Restore();

private:
    bool active_ = false;
};

}  // namespace quor
