/*
 * Loads and stores the utility settings as one raw parameter record and turns folder settings into
 * paths to which a file name can be added.
 */
#include "utilities/UtilitySettings.h"

#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "foundation/files/ProgramSettings.h"

namespace quor {

TUtilitySettings ReadUtilitySettings() {
    TUtilitySettings s;
    ReadParamRecord(kUtilitySettingsRecord, &s, i32(sizeof s));
    return s;
}

void WriteUtilitySettings(const TUtilitySettings& s) { WriteParamRecord(kUtilitySettingsRecord, &s, i32(sizeof s)); }

std::string UtilityFolder(const char* setting) {
    std::string folder = ProgramSetting(setting);
    // Must come before back(), which is undefined on an empty string.
    if (folder.empty()) return folder;
    if (folder.find('/') != std::string::npos) folder = sys::FromOsPath(folder);
    if (folder.back() != '\\') folder += '\\';
    return folder;
}

}  // namespace quor
