// The probe-and-mill projection with its screen: the job is redrawn, its
// blocks scanned, the ZRK controller probes where the paths run, and
// VekAR10.TMP receives the job with the surface depths added
// (ProbeProjection). The machine window's probe-and-mill command calls it
// and runs the projected job; the probe-and-mill settings are
// EditProbeFollowSettings (DigitiseMenu).
#pragma once

#include <string>

#include "machine/MachineSetupRecord.h"
#include "machine/ProbeProjection.h"
#include "platform/Pascal.h"

namespace quor {

// Texts of the projection's prompts.
enum : i16 {
    kMsgProjectInsertProbe = 27248,
    kMsgProjectConfirmClamped = 823,
    kMsgProjectWriteFailed = 27257,
};
// The redraw mode of the job before probing.
constexpr u8 kProjectJobView = 1;

// jobFile: the prepared job; on Written it holds VekAR10.TMP, otherwise it
// is left as it was (nothing to run). surfaceOffset: 0, or the m of the last
// block projected in profile mode (the caller adds it to the Z of the
// selected zero point for the run). A failed probing run leaves
// MachineErrorState set after the report; Esc and the limits CamError 1.
TProjectionEnd ProbeAndProjectJob(std::string& jobFile, TMachineSetup& setup, f32& surfaceOffset);

// The projection window: the view window enlarged on every side by half the
// mean of the two subdivision values of parameter record 5 (offsets 17 and
// 21); that mean is also the step of profile mode.
void ProjectionWindow(TExtent2D& window, f32& profileStep);

}  // namespace quor
