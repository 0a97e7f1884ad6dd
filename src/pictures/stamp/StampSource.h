// The source of the stamp jobs: the current layer with its texts laid out
// as vectors, copied into VekARH0.TMP, and its extent. The stamp workspace
// draws it after loading; the auto-sequence steps load it without a view.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr u16 kMsgStampNoSource = 42;
constexpr u16 kMsgStampPathData1 = 58, kMsgStampPathData2 = 1082;

// Writes the current layer with its texts into VekARH0.TMP (no data is not
// an error), drops points that are no numbers, frees the font cache; a
// source holding path-block or 3D records shows texts 58 and 1082 and sets
// CamError 1. extent receives the source's extent.
void LoadStampSource(TExtent2D& extent);

// True when VekARH0.TMP holds at least one record.
bool StampSourcePresent();

}  // namespace quor
