// What the export commands take from other subsystems through the program's
// wiring: the arc fitting of a finished job, the error box of the PDF import.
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
    // Shows the errors of a PDF page conversion in one box with an OK
    // button. The stand-in shows nothing (the errors stay in the log).
    QUOR_SEAM(ExchangeServices, showPdfErrors, void (*)(const std::string& text));
};
extern TExchangeServices ExchangeServices;

}  // namespace quor
