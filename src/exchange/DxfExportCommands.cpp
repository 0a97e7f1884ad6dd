/*
 * Asks for all that a DXF export needs, then hands the job to WriteDxfFile at scale 1.0. The save
 * dialog starts from the folder kept in parameter record 11, the decimals and entity mode from the
 * export settings record. Leaving either dialog ends the export before any DXF is written.
 */
#include "exchange/DxfExportCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "exchange/DxfExport.h"
#include "exchange/ExportSettings.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {
constexpr TParamRecord kDxfFolderRecord = 11;
constexpr i32 kDxfFolderSize = 256;
constexpr u8 kDxfDialogCancelled = 3;
}  // namespace

bool ExportDxf(const std::string& jobFile) {
    ShortString<255> folder;
    ReadParamRecord(kDxfFolderRecord, &folder, kDxfFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".DXF", 0, 1, chosen);
    if (chosen.empty()) return false;
    // Kept before the settings dialog opens, so the folder is remembered even when that dialog is
    // cancelled.
    folder = FileDirOf(chosen);
    WriteParamRecord(kDxfFolderRecord, &folder, kDxfFolderSize);

    // The whole record is read, two of its bytes changed and all of it written back, so the other
    // settings survive.
    std::array<u8, kExportSettingsSize> rec{};
    ReadParamRecord(kExportSettingsRecord, rec.data(), kExportSettingsSize);
    std::array<TParamField, kParamOutputRecord> f{};
    // A stored 0 shows as 3 decimals and a stored 12 as 8, so the field starts inside its range.
    SetParamField(f[0], MessageText(kMsgDxfDecimals, 39),
                  f32(std::clamp<int>(rec[kDxfDecimalsAt], kDxfDecimalsMin, kDxfDecimalsMax)), 'I', kDxfDecimalsMin,
                  kDxfDecimalsMax, 2, 0);
    SetParamField(f[1], MessageText(kMsgDxfEntities, 39), f32(std::clamp<int>(rec[kDxfModeAt], 1, 2)), 'A', 1, 2, 8,
                  0);
    NewPopupList(f[1].List);
    f[1].List->Entries[0] = "LINE/CIR";
    f[1].List->Entries[1] = "POLYLINE";
    if (ParamDialogHelp(MessageText(kMsgDxfTitle, -39), f, 2, "", 0, 0) == kDxfDialogCancelled) return false;
    const int decimals = std::clamp<int>(int(std::lround(f[0].Value)), kDxfDecimalsMin, kDxfDecimalsMax);
    const int mode = std::clamp<int>(int(std::lround(f[1].Value)), 1, 2);
    rec[kDxfDecimalsAt] = u8(decimals);
    rec[kDxfModeAt] = u8(mode);
    WriteParamRecord(kExportSettingsRecord, rec.data(), kExportSettingsSize);
    return WriteDxfFile(jobFile, chosen, decimals, 1.0, mode);
}

}  // namespace quor
