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
    // A grey TIFF picture into a relief file (mode 0 or 1 read it); the
    // result code: 0 done, -1 unreadable, -2 compression or layout not read,
    // -3 not 8- or 16-bit grey, -4 too large.
    QUOR_SEAM(ExchangeServices, importTiffAsRelief,
              i16 (*)(const std::string& tiffFile, const std::string& reliefFile, i16 mode));
};
extern TExchangeServices ExchangeServices;

}  // namespace quor
