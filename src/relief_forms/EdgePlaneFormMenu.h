// The edge and plane tool's side menu on the common pattern: the profile,
// the plane height, the edge and surround switches; command 1723 and the
// rebuild entry of op -993. The layer step is EdgePlaneForm.h.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

const TReliefToolDescriptor& EdgePlaneTool();
void ReliefToolEdgePlane(u8 flag);
// The rebuild entry: a stored edge profile that is gone is reported
// (ReportMissingFile) and the plane computed without it.
void ReapplyEdgePlaneObject(i32 n);
// Command 1723: a new object.
void NewEdgePlane();

}  // namespace quor
