#include "drawing/LayerDistortionCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/DataCheckDialog.h"
#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "shell/DialogFields.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr u8 kDistortChecks = kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks;

std::string DistortText(u16 n, i16 len) {
    std::string s = MessageText(i16(n), -len);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

bool DistortionDialog(TDistortion& d) {
    const f64 w = d.x1 - d.x0, h = d.y1 - d.y0;
    DialogFields f;
    const std::string widthText = FormatReal(8, 3, f32(w)), heightText = FormatReal(8, 3, f32(h));
    auto fixed = [&](u16 label, const std::string& text) {
        const int k = f.Int(i16(label), 0, 8, 0.0f, 0.0f);
        f.All()[std::size_t(k)].Kind = 'F';
        f.All()[std::size_t(k)].Text = text;
    };
    fixed(kMsgDistortWidth, widthText);
    fixed(kMsgDistortHeight, heightText);
    int axisX = -1, axisY = -1;
    if (d.type == 1) {
        axisY = f.Real(i16(kMsgDistortAxisY), f32(d.cy), f32(d.y0), f32(d.y1));
    } else if (d.type == 2) {
        axisX = f.Real(i16(kMsgDistortAxisX), f32(d.cx), f32(d.x0), f32(d.x1));
    } else {
        axisX = f.Real(i16(kMsgDistortAxisX), f32(d.cx), f32(d.x0), f32(d.x1));
        axisY = f.Real(i16(kMsgDistortAxisY), f32(d.cy), f32(d.y0), f32(d.y1));
    }
    const bool sphere = d.type >= 4;
    const int radius = f.Real(i16(kMsgDistortRadius), f32(d.radius), sphere ? 1.0f : 0.1f,
                              sphere ? std::max(1.0f, f32(w + h)) : 9999.0f);
    const int fineness = f.Int(i16(kMsgDistortFineness), d.fineness, 1, 1.0f, 5.0f);
    const u8 result = ParamDialogPlain(DistortText(u16(kMsgDistortFirstCaption + std::min<i16>(d.type, 6) - 1), 40),
                                       f.All(), f.Count());
    if (result == 3) return false;
    if (axisX >= 0) d.cx = f.Value(axisX);
    if (axisY >= 0) d.cy = f.Value(axisY);
    d.radius = f.Value(radius);
    d.fineness = std::clamp(f.IntValue(fineness), 1, 5);
    d.radius5 = SphereProfile(d.radius, d.radius);
    return true;
}

void DistortLayer(i16 type) {
    const std::string layer = LayerTmpName(CurrentLayer);
    std::vector<TVectorRecord> recs;
    if (!ReadWholeFile(layer, recs)) return;
    TExtent3D extent{};
    if (!LayerGeometryExtent(recs, extent)) return;
    TDistortion d = DistortionPreset(type, extent);
    if (type >= 1 && type <= 6) {
        if (!(d.x1 - d.x0 > 0.0) || !(d.y1 - d.y0 > 0.0)) return;
        if (!DistortionDialog(d)) {
            RedrawScreen(2);
            return;
        }
    }
    LimitDistortionRadii(d);
    std::vector<TVectorRecord> out;
    if (!DistortRecords(recs, d, out)) return;
    SaveUndoState(kUndoCurrentLayer);
    WriteRecordsAside(layer, i32(sizeof(TVectorRecord)), out.data(), i64(out.size()), false);
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

void DistortionMenu() {
    if (!PrepareCurrentLayer(kDistortChecks)) return;
    TMenuList list;
    FillDistortionMenu(list);
    RunMenuList(list);
    if (list.Result >= 1 && list.Result <= 7) DistortLayer(i16(list.Result - 1));
}

void FillDistortionMenu(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = DistortText(kMsgDistortTitle, 16);
    for (int k = 0; k < 7; ++k) list.Captions[std::size_t(k)] = DistortText(u16(kMsgDistortFirstEntry + k), 20);
}

}  // namespace quor
