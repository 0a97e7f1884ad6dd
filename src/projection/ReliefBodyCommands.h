// The relief body of the projection workspace (command 9943): the working
// relief RELAR0.TMR as the body. Its loop offers the relief's own commands
// (open, make from a picture, raster information, imports), the Z sign
// mode, moving the source over the relief (8791), unrolling (8798) and the
// projection of the sources (8718, 8728) or of the results again (8719).
// The same projection serves the scripts' relief steps.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr TCommandCode kReliefBodyModuleCommand = 9943;
// Texts: the count of points over unset cells after a run; the title and
// the six entries of the source's move.
constexpr i16 kMsgReliefUnsetPoints = 14000, kMsgReliefUnsetPoints2 = 14003;
constexpr i16 kMsgVectorPositionEntry1 = 664, kMsgVectorPositionEntry2 = 665, kMsgVectorPositionEntry3 = 666,
              kMsgVectorPositionEntry4 = 667, kMsgVectorPositionEntry5 = 669, kMsgVectorPositionEntry6 = 670,
              kMsgVectorPositionTitle = 32131;
constexpr u16 kRawMsgPlacePoint = 32, kRawMsgShiftBoth = 79, kRawMsgShiftX = 80, kRawMsgShiftY = 81;

// The module's loop until a command of 9900 or above; the record stored as
// parameter record 5 when it ends.
void ReliefBodyModule(TProjectionSettings& s);
// Mode 0 projects the sources, mode 1 the result files again, onto the
// working relief, into PLayer<n>.TMP. False when it did not run (a relief
// above Z 0 in the Z sign mode, no or a damaged relief, no source, the
// tool dialog cancelled) or Esc stopped it: the run's result files are
// then emptied.
bool ReliefProjection(TProjectionSettings& s, i16 mode);
// 8791: the source moved over the relief by one of six ways.
void VectorPosition(TProjectionSettings& s);
// The shift of an entry of VectorPosition (1..6) from the reference point
// (the source extent's lower-left corner), the source's centre, the
// relief's centre and the point the user gave (typed values, count of
// them, or the cursor).
struct TVectorShiftInput {
    f64 refX = 0, refY = 0;          // the source's lower-left corner
    f64 sourceCx = 0, sourceCy = 0;  // the source's centre
    f64 reliefCx = 0, reliefCy = 0;  // the relief's centre
    f64 cursorX = 0, cursorY = 0;    // the cursor's world point
    i16 typed = 0;                   // values typed
    f64 a = 0, b = 0;                // the typed values
};
void VectorShift(i16 entry, const TVectorShiftInput& in, f64& dx, f64& dy);

// A message text trimmed on the right; the working relief's file name.
std::string ReliefBodyText(i16 n);
std::string WorkReliefPath();
// The count of points over unset cells after a run (nothing when none).
void ReportUnsetPoints(i32 count);

}  // namespace quor
