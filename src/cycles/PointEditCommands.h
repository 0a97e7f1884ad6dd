// Commands 613, 618 and 627 on single points of the current layer's
// contours: a click acts on the nearest point of the contour picked, a
// dragged window on every point inside it (record work in PointEdits).
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

void DeletePointsCommand();    // 613
void MovePointsCommand();      // 618
void SetPointHeightCommand();  // 627

// The height asked for a point: the start value is the record's value when
// it is 0 or more, else 0. False when cancelled.
bool PointHeightDialog(const TVectorRecord& record, f32& height);

}  // namespace quor
