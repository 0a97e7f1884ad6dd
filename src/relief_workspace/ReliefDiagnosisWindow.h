// Command 1784, the milling diagnosis: the tool and the step-over of stage
// 1 of record 25 chosen, then every click on the relief shows in the
// column right of the view what milling leaves under the marker, in four
// shaded panels one below the other (ReliefDiagnosis computes them).
#pragma once

#include <array>
#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"
#include "relief_workspace/ReliefDiagnosis.h"

namespace quor {

constexpr u16 kReliefDiagnosisCommand = 1784;
constexpr i16 kDiagnosisToolMax = 199;
// Texts.
constexpr i16 kMsgDiagnosisTool = 682, kMsgDiagnosisStep = 2809, kMsgDiagnosisTitle = 2810,
              kMsgDiagnosisPercent = 2811, kMsgDiagnosisCutout = 2812, kMsgDiagnosisEnvelope = 2813,
              kMsgDiagnosisMilled = 2814, kMsgDiagnosisRest = 2815, kMsgDiagnosisPrompt = 2816;
// The panels could not be computed (the envelope failed).
constexpr i16 kMsgDiagnosisFailed = 19307;

void ReliefMillingDiagnosis();
// Tool number and per cent from stage 1 of record 25; on OK (8) both are
// written back (the per cent rounded). 3 cancelled or the tool refused.
u8 DiagnosisToolDialog(i16& tool, f32& percent);
// A marker follows the mouse over the relief until the right button; each
// left click shows the panels of the cells under it.
void DiagnosisWindow(const std::string& reliefName, i16 tool, f32 percent);
// The window in the column right of the view and the picture boxes of its
// four panels one below the other (each with its caption strip below).
struct TDiagnosisLayout {
    TButtonRec window{};
    std::array<TButtonRec, 4> panel{};
};
TDiagnosisLayout DiagnosisLayout();

}  // namespace quor
