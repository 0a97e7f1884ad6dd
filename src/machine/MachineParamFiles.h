// Machine parameter files (.PAM): the 4075-byte image of record 22, no
// header. Reading checks the fields the drivers divide by or index with and
// refuses a damaged file whole; saving writes beside the file and replaces
// it only when every byte is written.
#pragma once

#include <string>

#include "machine/MachineSetupRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i32 kMachineParamFileSize = 4075;
constexpr const char* kMachineParamExtension = ".PAM";

enum class TParamFileLoad : u8 {
    Loaded,
    Refused,    // another size, or a field no driver can use: setup unchanged
    FileError,  // could not be opened or read: CamError set, setup unchanged
};
// Reads a .PAM into setup only when it is whole and usable.
TParamFileLoad LoadMachineParamFile(const std::string& path, TMachineSetup& setup);
// Writes the setup to path through an aside file; false (CamError set, the
// old file kept) when any step fails.
bool SaveMachineParamFile(const std::string& path, const TMachineSetup& setup);

}  // namespace quor
