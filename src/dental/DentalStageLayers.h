// The two helpers of the milling job around a stage: one set of finishing
// passes at 0 or 90 degrees, and the append of the stage file PLayer0.TMP
// to the stage's layer, where the stage's paths become 3D paths with
// absolute heights:
//   kind 10   -> kind 12 at base depth + level offset
//   kind 11   -> kind 27 at lowest level + lift (the pending point repeated
//                as a kind-27 move first)
//   kind 12   z + level offset;  kind 27  z + lowest level
//   kind 128  x >= -998: level offset := z, written with z 0;
//             x < -998: lowest level := z, not written
//   kind 156  base depth := y, lift := z, written
// Each path block (opened by a kind-1 record) is finished with its header's
// count and extent and an end record. What is written is drawn in the
// layer's colour.
#pragma once

#include <string_view>

#include "dental/DentalJobRecord.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

struct TToolHeights;

// Records read from the stage file per block, and of the output buffer.
constexpr i32 kStageReadBlock = 5000;
constexpr i32 kStageLayerBuffer = 1000;
constexpr f32 kStageStartLift = 0.5f;

// FinishingPassesOnRelief with the path settings of parameter record 7,
// angle 0 (zeroAngle) or 90 degrees, tolerance 0.001, strategy 'A'
// (upperMode) or 'a', the stepover and the exact heights (if any).
void FinishingPassAtAngle(const TDentalJobParams& job, std::string_view reliefFile, std::string_view limitFile,
                          const TToolRecord& tool, f32 stepover, u8 upperMode, u8 zeroAngle,
                          const TToolHeights* exact = nullptr);

enum class TStageAppendResult : u8 {
    Appended = 0,
    NoStage,      // the stage file is missing or empty: nothing written
    NoHeader,     // it does not begin with a path header: nothing written
    WriteFailed,  // the layer file could not be opened or written
};
// Appends PLayer0.TMP to Layer<n>.TMP (n 0..50) and sets the layer's entry
// of LayerRecordCounts to the layer file's records.
TStageAppendResult AppendStageToLayer(i16 layerNumber);

}  // namespace quor
