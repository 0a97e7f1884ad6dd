// What the export commands take from other subsystems through the program's
// wiring: the arc fitting of a finished job.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

struct TExchangeServices {
    // Snaps the source's points and fits arcs into the target (replacing
    // it); a failure or Esc leaves CamError above 0. The stand-in writes
    // nothing, and the job then goes out unfitted.
    QUOR_SEAM(ExchangeServices, reduceAndFitArcs,
              void (*)(const std::string& source, const std::string& target, u8 flags, f32 maxRadius,
                       f32 tolerance, f32 maxSweep));
};
extern TExchangeServices ExchangeServices;

}  // namespace quor
