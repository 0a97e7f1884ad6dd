/*
 * Moves the working relief and its backup aside by renaming them and later puts them back. The
 * parked files on disk are the only record of what is owed, so recovery works the same in a run's
 * own exit and in a later program run.
 */
#include "jobs/SimulationRelief.h"

#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/WorkFileNames.h"
#include "platform/PascalFile.h"
#include "relief/ReliefGrid.h"

namespace quor {

namespace {

// A parked name of length 0 stands for "there was no such file".
void SimParkFile(const std::string& name, const char* parked) {
    EraseIfExists(parked);
    if (FileSizeOf(name) > 0) {
        // A rename keeps the content untouched without copying it.
        ReNameFile(name, parked);
    } else {
        // The empty marker makes the later restore erase whatever the run created under this name.
        CreateEmptyFile(parked);
    }
}

void SimUnparkFile(const std::string& name, const char* parked) {
    if (!sys::FileExists(parked)) return;
    EraseIfExists(name);
    if (FileSizeOf(parked) > 0) {
        ReNameFile(parked, name);
    } else {
        EraseIfExists(parked);
    }
}

}  // namespace

void RecoverSimulationRelief() {
    SimUnparkFile(CurrentReliefFile, kSimParkedRelief);
    SimUnparkFile(kWorkReliefBakFile, kSimParkedReliefBak);
}

TSimulationReliefGuard::TSimulationReliefGuard(bool withBackup) {
    // Must come before parking: SimParkFile erases an existing parked file, which after a cut-off
    // run is the user's only copy.
    RecoverSimulationRelief();
    SimParkFile(CurrentReliefFile, kSimParkedRelief);
    if (withBackup) SimParkFile(kWorkReliefBakFile, kSimParkedReliefBak);
    active_ = true;
}

TSimulationReliefGuard::~TSimulationReliefGuard() { Restore(); }

void TSimulationReliefGuard::Restore() {
    if (!active_) return;
    // Cleared first, so the destructor does nothing after an explicit Restore.
    active_ = false;
    RecoverSimulationRelief();
}

}  // namespace quor
