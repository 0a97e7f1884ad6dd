// A small two-block job for the job start tests.
#pragma once

#include "drawing/DrawingFixture.h"
#include "toolpath/PathBlocks.h"

namespace quor::test {

inline Records Header(u16 block, u16 station) {
  TPathHeader h;
  TToolRecord t{};
  t.WSt = station;
  t.FrS = 0.1f * station;
  BuildPathHeader(block, t, h, kPathKindMilling);
  SetRecordInt(h[0], 999); // a count the cut must patch
  return Records(h.rec, h.rec + kPathHeaderRecords);
}

// Block 0 (records 0-15): a contour of length 20. Block 1 (16-31): a move,
// a point 5 away and a line of 10.
inline Records TwoBlockJob() {
  return Header(0, 1) +
         Records{MakeRecord(11, 0, 0), MakeRecord(10, 10, 0),
                 MakeRecord(10, 10, 10), MakeRecord(9, 0, 0)} +
         Header(1, 2) +
         Records{MakeRecord(11, 20, 0), MakeRecord(12, 20, 5, 1),
                 MakeRecord(10, 30, 5), MakeRecord(9, 0, 0)};
}

} // namespace quor::test
