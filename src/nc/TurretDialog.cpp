/*
 * Asks for turret type and option in a two-field parameter dialog preloaded from the current flag
 * byte, packs the answer into a new byte and stores that in the export context and the parameter
 * record.
 */
#include "nc/TurretDialog.h"

#include <array>

#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

u8 TurretFlagsOf(int entry, bool option) {
    // The low two bits hold entry minus one, which TurretDialog reads back: entry 2 gives 0x11,
    // and (0x11 & 3) + 1 is 2 again.
    u8 flags = entry == 2 ? 0x11 : entry == 3 ? 0x02 : 0x10;
    if (option) flags |= 0x04;
    return flags;
}

void TurretDialog(TNcExportContext& ctx) {
    std::array<TParamField, kParamOutputRecord> f{};
    TParamField& type = f[0];
    type.Label = MessageText(kMsgTurretType, -kMessageTextLength);
    type.Kind = 'A';
    type.Width = 8;
    type.Value = f32((ctx.TurretFlags & 3) + 1);
    type.Min = 1;
    type.Max = 3;
    NewPopupList(type.List);
    type.List->Entries[0] = "Integr.4";
    type.List->Entries[1] = "Integr.6";
    type.List->Entries[2] = "Revolver";
    TParamField& option = f[1];
    option.Label = MessageText(kMsgTurretOption, -kMessageTextLength);
    option.Kind = 'B';
    option.Width = 5;
    option.Value = (ctx.TurretFlags & 0x0C) != 0 ? 1.0f : 0.0f;
    option.Min = 0;
    option.Max = 1;
    const u8 result = ParamDialogHelp(MessageText(kMsgTurretTitle, -kMessageTextLength), f, 2, "", 0, 0);
    if (result == 3) return;
    const u8 flags = TurretFlagsOf(int(Round(f[0].Value)), Round(f[1].Value) == 1);
    ctx.TurretFlags = flags;
    // WriteParamRecord takes its data from ctx.DinIsoSettings, so LatheOptions has to be set
    // first.
    ctx.DinIsoSettings.LatheOptions = flags;
    WriteParamRecord(kDinIsoSettingsRecord, &ctx.DinIsoSettings, kDinIsoSettingsSize);
}

}  // namespace quor
