// Round paths: the Archimedean spiral of the spiral command (optionally
// closed by a full circle) written into a vector file, and the helices the
// clearing cycles plunge with, appended to a record buffer.
#pragma once

#include <string>

#include "drawing/SpiralSettings.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Below these the spiral would never reach its end radius.
constexpr f32 kSpiralPitchMin = 0.01f;
constexpr f32 kSpiralStepMin = 0.5f;  // degrees
// Helices refuse sizes of this or less and steps up to pi / 2000.
constexpr f64 kHelixSizeMin = 0.009;
constexpr f64 kHelixStepMin = 0.0015708;

// Points the spiral will have (the dialog's estimate): 0 when start and end
// radius are equal or the step is below 0.5 degrees.
i64 SpiralPointEstimate(const TSpiralSettings& s);
// Its size in MB (13 bytes a point).
f64 SpiralSizeMb(i64 points);

// Appends the spiral to the file, value in every record. False (message 8)
// when the file cannot be opened or written; false without a message for a
// pitch below 0.01 or a step below 0.5 degrees.
bool WriteSpiral(const TSpiralSettings& s, const std::string& fileName, f32 value);

// The helices: kind 11 first, then kind 12 with z (mm, growing downwards).
// False with count 0 for a radius, pitch or depth of 0.009 or less or a step
// up to pi / 2000; false when the buffer became full.
bool HelixDown(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch, f64 depth);
bool HelixDownAndUp(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch,
                    f64 depth);
bool HelixUpFromCentre(TRecordBuffer& b, f64 cx, f64 cy, f64 radius, f64 startAngle, f64 angleStep, f64 pitch,
                       f64 depth);

}  // namespace quor
