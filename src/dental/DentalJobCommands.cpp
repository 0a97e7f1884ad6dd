#include "dental/DentalJobCommands.h"

#include <string>

#include "dental/DentalJobFile.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr const char* kDentalJobExtension = ".PAT";

}  // namespace

void SaveDentalJobFile(const TDentalJobParams& job) {
    std::string name;
    SelectFile(DentalModuleFolder(), kDentalJobExtension, TFileKind(0), TFileDialogMode(1), name);
    if (name.empty()) return;
    SaveDentalJobTo(name, job);
}

void LoadDentalJobFile(TDentalJobParams& job) {
    std::string name;
    SelectFile(DentalModuleFolder(), kDentalJobExtension, TFileKind(0), TFileDialogMode(0), name);
    if (name.empty()) return;
    LoadDentalJobFrom(name, job);
}

}  // namespace quor
