// Where a run from a chosen start begins: the steps of the start panel
// (by records, contours or millimetres along the path), the start at a
// milled distance, the start at a picked contour or segment, and the run of
// one path only. These routines read the job file and write the start
// fields of the job; they draw and ask nothing. A record that cannot be
// read ends a step without moving the start.
#pragma once

#include <vector>

#include "foundation/files/VectorRecords.h"
#include "machine/MachineJob.h"
#include "platform/Pascal.h"

namespace quor {

// The steps of the start panel.
enum class TStartStep : u8 { PlusPos, MinusPos, PlusContour, MinusContour, PlusMm, MinusMm };

// One step of the start; stepMm is the step length of the mm steps.
// Returns true when the start moved (the start contour is then counted
// again).
bool StepStartPosition(TMachineJob& job, TStartStep kind, f32 stepMm);
// The start contour: the contours from the start path's first record up
// to the start record (a move-to followed by a line or point); 1 when the
// start lies at or before the path's first record.
void RecountStartContour(TMachineJob& job);
// 1 plus the start path's cut depths 1..4 above its path depth.
i32 CountCutDepths(const TMachineJob& job);
// The start fields back at their saved copies, the end record to the end.
void RestoreSavedStart(TMachineJob& job);
// The first path record of path p (1-based): its header record + 8.
i32 PathFirstRecord(const TMachineJob& job, i32 p);
// Records first .. first + count - 1 of the job file, at most one block
// (fewer near its ends, none before record 0 or when it cannot be read).
std::vector<TVectorRecord> ReadJobRecords(const TMachineJob& job, i64 first, i64 count);

// The start at the first line or point record where the milled length
// from the beginning of the file (plunges included) reaches distance; the
// last one when it never does. The start path becomes the path of that
// record, with cut depth 1. False (nothing changed) when the file holds no
// line or point.
bool StartAtDistance(TMachineJob& job, f64 distance);
// The start at the segment of the start path nearest to (x, y): its
// record (segmentStart) or its contour's move-to. False when the path has
// no segment; a file that cannot be read puts the start at the path's
// first record with contour 0.
bool StartAtPickedPoint(TMachineJob& job, f32 x, f32 y, bool segmentStart);
// The run of path k + 1 only: from its first record up to the next path's
// header block (the walk stops there), or to the end for the last path.
void StartOnePath(TMachineJob& job, i32 k);

}  // namespace quor
