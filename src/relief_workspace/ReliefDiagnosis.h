// The milling diagnosis without screen: the diagnosis step of a tool and a
// step-over, and the four panels of a cut-out of a relief file: the
// cut-out, the envelope the tool's tip follows, the surface milling in
// parallel lines leaves, and the rest material between that surface and
// the relief (all raw heights on the relief's z step). The window around
// it is ReliefDiagnosisWindow.
#pragma once

#include <array>
#include <string>

#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The step: (FrS + FrK) x per cent / 100, at most 20 relief y steps (the
// per cent then lowered to match); a step of at most 0.001 sets the per
// cent to 0.
struct TDiagnosisStep {
    f32 step = 0;
    f32 percent = 0;
};
TDiagnosisStep DiagnosisStep(f32 FrS, f32 FrK, f32 percent, f32 dy);

// Scratch files of a diagnosis.
constexpr const char* kDiagnosisCutout = "RELAR1.TMR";
constexpr const char* kDiagnosisEnvelope = "RELAR2.TMR";
constexpr const char* kDiagnosisLines = "VekAR2.TMP";
constexpr const char* kDiagnosisProjected = "VekAR3.TMP";

struct TDiagnosisPanels {
    std::array<TReliefRaster, 4> panel;  // cut-out, envelope, milled surface, rest material
    // The cut-out's grid box in the relief (file rows, ends included).
    i32 firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    bool envelopeFailed = false;  // panels 2 to 4 are then empty
    bool read = false;            // the cut-out was read
};

// The cut-out of 2K x 2L cells centred on (column, row) of the relief,
// shrunk to the relief where it does not fit, and its panels for the tool
// and the step (0: the tool follows the envelope everywhere; otherwise
// lines in x every step, laid onto the envelope).
void ComputeDiagnosisPanels(const TReliefRaster& relief, i32 column, i32 row, i32 K, i32 L, const TToolRecord& tool,
                            f32 step, TDiagnosisPanels& out);
// The centre limited so that the marker lies on the relief (as far as the
// relief is large enough).
i32 DiagnosisCentre(i32 value, i32 half, i32 count);

}  // namespace quor
