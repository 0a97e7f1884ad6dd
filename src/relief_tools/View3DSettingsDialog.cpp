/*
 * Shows the 3D view's resolution, three switches and background colour as dialog fields and puts
 * the confirmed values back into record 58. One function turns the record into fields; the other
 * runs the dialog, merges the answers into a freshly read record and has the surface model made
 * again if the view shows the working relief.
 */
#include "relief_tools/View3DSettingsDialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/files/MessageTexts.h"
#include "relief_tools/ReliefView3DModel.h"
#include "ui/ParamDialog.h"

namespace quor {

void BuildView3DSettingsFields(std::array<TParamField, kParamOutputRecord>& f, const TView3DRecord& r) {
    SetParamField(f[0], MessageText(kMsgView3DResolution, -29), f32(View3DResolutionIndex(r.resolution1)), 'A', 1,
                  7, 8, 0);
    NewPopupList(f[0].List);
    // Numbers are right-aligned to eight characters, so 400 gets five leading spaces; the fourth
    // choice carries the standard text instead.
    for (i32 k = 1; k <= 7; ++k) {
        const std::string n = std::to_string(View3DResolutionOfIndex(k));
        f[0].List->Entries[std::size_t(k - 1)] =
            k == 4 ? MessageText(kMsgView3DStandard, -8) : std::string(8 - n.size(), ' ') + n;
    }
    const u8 switches[3] = {r.showCentre, r.showBox, r.showAxes};
    for (int k = 0; k < 3; ++k)
        SetParamField(f[std::size_t(k + 1)], MessageText(i16(kMsgView3DCross + k), -29), switches[k] == 1 ? 1.0f : 0.0f,
                      'B', 0, 1, 5, 0);
    SetParamField(f[4], MessageText(kMsgView3DBackground, -29), f32(std::clamp<i32>(r.background, 1, 9)), 'A', 1, 9,
                  8, 0);
    NewPopupList(f[4].List);
    for (i32 k = 0; k < 9; ++k) f[4].List->Entries[std::size_t(k)] = MessageText(i16(kMsgView3DFirstColour + k), -8);
}

u8 View3DSettingsDialog() {
    TView3DRecord r = ReadView3DRecord();
    std::array<TParamField, kParamOutputRecord> f{};
    BuildView3DSettingsFields(f, r);
    const u8 result = ParamDialogEx(MessageText(kMsgView3DTitle, -39), f, 5, "", 0, 0, 1);
    if (result == 3) return result;
    // Read again after the dialog, so that members it does not edit keep what is stored by now,
    // not what was stored before it opened.
    r = ReadView3DRecord();
    r.resolution1 = View3DResolutionOfIndex(Round(f[0].Value));
    r.showCentre = Round(f[1].Value) == 1 ? 1 : 0;
    r.showBox = Round(f[2].Value) == 1 ? 1 : 0;
    r.showAxes = Round(f[3].Value) == 1 ? 1 : 0;
    r.background = i16(std::clamp(Round(f[4].Value), 1, 9));
    WriteView3DRecord(r);
    if (r.source == 1) {
        RegenerateSurfaceModel(r);
        View3DModelStale = 0;
    }
    return result;
}

}  // namespace quor
