// The smoothing of traced contours (command 642): the scan resolution, the
// mode and the clean-up switch asked, then the selection or the current
// layer cleaned, its corners restored and, in modes 0 and 1, smoothed and
// fitted with arcs. The work file is replaced only after a complete run.
#pragma once

#include "platform/Pascal.h"

namespace quor {

// Parameter record 23: resolution (f32 at 0), mode (byte 25), clean-up
// switch (byte 27, 'J' or 'N').
constexpr i16 kTracedRecord = 23;
constexpr i32 kTracedResolutionAt = 0, kTracedModeAt = 25, kTracedCleanupAt = 27;
// Message texts of the question.
constexpr u16 kMsgTracedTitle = 328, kMsgTracedResolution = 292, kMsgTracedMode = 327, kMsgTracedCleanup = 2069;

// The question; false when cancelled. The rounded values are stored back.
bool AskTracedSmoothing(i32& resolution, u8& mode, i32& cleanup);
// Command 642.
void TracedContourSmoothingCommand();

}  // namespace quor
