// The position readout of a path: the point on a segment A-B that divides it
// as the clicked point's distances to A and B do, and its text.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// P = A + a / (a + b) (B - A) in x, y and z (the value field) with a, b the
// distances of (qx, qy) to A and B. A segment of length 0 reads out A.
TVectorRecord ReadoutPoint(const TVectorRecord& a, const TVectorRecord& b, f32 qx, f32 qy);
// "PosE: X=.. Y=.." when A and B are both kind 10, else "Pos3D: X=.. Y=.. Z=..".
std::string ReadoutText(const TVectorRecord& a, const TVectorRecord& b, const TVectorRecord& p);

}  // namespace quor
