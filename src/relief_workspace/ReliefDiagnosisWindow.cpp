#include "relief_workspace/ReliefDiagnosisWindow.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief_workspace/ReliefMilling.h"
#include "toolpath/ToolTable.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

std::string RdwText(i16 n) { return MessageText(n, -39); }

// A panel shaded under the light of the diagnosis and drawn into its box.
void RdwDrawPanel(const TReliefRaster& panel, const TButtonRec& rect) {
    if (panel.Rows() < 2) return;
    TReliefRaster lit;
    lit.header = panel.header;
    std::fill(std::begin(lit.header.rowTable), std::end(lit.header.rowTable), u8(0));
    if (!AllocRaster(lit)) return;
    for (i32 i = 0; i < panel.Rows(); ++i)
        std::copy(panel.Row(i), panel.Row(i) + panel.Columns(), lit.Row(i));
    TVectorRecord light = MakeRecord(12, -5000, 5000, 10000);
    if (ShadeReliefPointLight(lit, light)) DrawReliefRasterInRect(lit, rect);
}

}  // namespace

std::array<TButtonRec, 4> DiagnosisPanelRects() {
    std::array<TButtonRec, 4> r{};
    const i16 left = RightColumnLeft, right = ScreenWidth;
    const i16 top = ViewTop, bottom = ViewBottom;
    const i16 height = i16(std::max((bottom - top) / 4, 8));
    for (i32 k = 0; k < 4; ++k) {
        r[std::size_t(k)].visible = 1;
        r[std::size_t(k)].left = i16(left + 2);
        r[std::size_t(k)].right = i16(std::max<i32>(right - 2, left + 4));
        r[std::size_t(k)].top = i16(top + k * height + 2);
        r[std::size_t(k)].bottom = i16(top + (k + 1) * height - 2);
    }
    return r;
}

std::string DiagnosisRangesText(const TDiagnosisPanels& p) {
    static constexpr i16 kCaptions[4] = {kMsgDiagnosisCutout, kMsgDiagnosisEnvelope, kMsgDiagnosisMilled,
                                         kMsgDiagnosisRest};
    std::string text;
    for (std::size_t k = 0; k < 4; ++k) {
        const TReliefRaster& r = p.panel[k];
        char range[32];
        std::snprintf(range, sizeof range, " %.3f mm", r.Rows() > 0 ? f64(r.header.zmax - r.header.zmin) * r.header.dz : 0.0);
        if (!text.empty()) text += " | ";
        text += RdwText(kCaptions[k]) + range;
    }
    return text;
}

u8 DiagnosisToolDialog(i16& tool, f32& percent) {
    TReliefStages stages{};
    LoadReliefStages(stages);
    TReliefStage& s = stages.stage[0];
    tool = std::max<i16>(s.tool, 0);
    percent = std::clamp<f32>(s.stepPercent, 0, 100);
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], RdwText(kMsgDiagnosisTool), tool, 'W', 0, kDiagnosisToolMax, 4, 0);
    f[0].ToolFlags = 0x21;
    SetParamField(f[1], RdwText(kMsgDiagnosisPercent), percent, 'S', 0, 100, 8, 3);
    if (ParamDialogPlain(RdwText(kMsgDiagnosisTitle), f, 2) != 8) return 3;
    tool = i16(std::clamp(Round(f[0].Value), 0, i32(kDiagnosisToolMax)));
    percent = std::clamp(f[1].Value, 0.0f, 100.0f);
    TToolRecord t{};
    GetTool(t, tool);
    if (!CheckToolWithMessage(t, 18)) return 3;
    s.tool = tool;
    s.stepPercent = i16(Round(percent));
    SaveReliefStages(stages);
    return 8;
}

void DiagnosisWindow(const std::string& reliefName, i16 tool, f32 percent) {
    if (CheckReliefFile(reliefName) != TReliefCheck::Ok) {
        ShowError(RdwText(27200) + " " + reliefName);
        return;
    }
    TReliefRaster relief;
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    LoadReliefRecord(reliefName, relief);
    const bool loaded = ReliefIoState == 0 && relief.Rows() > 0;
    ReliefIoState = state;
    if (!loaded) return;
    TToolRecord t{};
    GetTool(t, tool);
    const TDiagnosisStep step = DiagnosisStep(t.FrS, t.FrK, percent, relief.header.dy);
    const std::array<TButtonRec, 4> rects = DiagnosisPanelRects();
    const i32 K = std::max((rects[0].right - rects[0].left) / 2, 1);
    const i32 L = std::max((rects[0].bottom - rects[0].top) / 2, 1);
    char line[64];
    std::snprintf(line, sizeof line, " %8.3f", f64(step.step));
    ShowPrompt(RdwText(kMsgDiagnosisPrompt) + " " + RdwText(kMsgDiagnosisStep) + line);
    for (;;) {
        f32 x = 0, y = 0;
        i32 column = 0, row = 0, value = 0;
        if (!PickReliefPointPlain(x, y, column, row, value)) break;
        TDiagnosisPanels panels;
        ComputeDiagnosisPanels(relief, column, row, K, L, t, step.step, panels);
        if (panels.envelopeFailed) {
            ShowError(RdwText(kMsgDiagnosisFailed));
            for (const TButtonRec& r : rects) FillViewRect(r.left, r.top, r.right, r.bottom);
            continue;
        }
        for (std::size_t k = 0; k < 4; ++k) RdwDrawPanel(panels.panel[k], rects[k]);
        ShowPrompt(DiagnosisRangesText(panels));
    }
    ClearPromptArea();
}

void ReliefMillingDiagnosis() {
    i16 tool = 0;
    f32 percent = 0;
    if (DiagnosisToolDialog(tool, percent) != 8 || tool < 0 || tool > kDiagnosisToolMax) return;
    std::string work;
    WorkReliefName(work);
    DiagnosisWindow(work, tool, percent);
}

}  // namespace quor
