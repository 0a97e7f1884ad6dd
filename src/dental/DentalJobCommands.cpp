/*
 * Puts a file choice in front of the job file's writer and reader; a failed write ends in one
 * message here, while the loader shows its own boxes.
 */
#include "dental/DentalJobCommands.h"

#include <string>

#include "dental/DentalJobFile.h"
#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr const char* kDentalJobExtension = ".PAT";

}  // namespace

void SaveDentalJobFile(const TDentalJobParams& job) {
    std::string name;
    SelectFile(DentalModuleFolder(), kDentalJobExtension, TFileKind(0), TFileDialogMode(1), name);
    if (name.empty()) return;
    // Kept so that a failure already reported here does not stay in CamError for later steps.
    const i32 before = CamError;
    if (SaveDentalJobTo(name, job)) return;
    // The file that was there stays; the failure is said here, once.
    CamError = before;
    ShowErrorNumber(u16(kMsgWriteError));
}

void LoadDentalJobFile(TDentalJobParams& job) {
    std::string name;
    SelectFile(DentalModuleFolder(), kDentalJobExtension, TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    LoadDentalJobFrom(name, job);
}

}  // namespace quor
