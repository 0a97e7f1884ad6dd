// The blank dialog of the dental workspace: form, size and thickness of the
// blank and whether the model is scaled. It edits blank 1 and copies it to
// blanks 2..6, so that every blank number describes the same blank. The
// caller stores the job.
#pragma once

#include "dental/DentalJobRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgBlankForm = 3748;
constexpr i16 kMsgBlankSizeX = 3749;
constexpr i16 kMsgBlankSizeY = 3750;
constexpr i16 kMsgBlankThickness = 3751;
constexpr i16 kMsgBlankScaling = 3752;
constexpr i16 kMsgBlankTitle = 3753;
constexpr i16 kMsgBlankRectangle = 3754;
constexpr i16 kMsgBlankEllipse = 3755;
constexpr i16 kMsgBlankNotScaled = 3756;
constexpr i16 kMsgBlankScaled = 3757;

// Dialog results.
constexpr u8 kBlankAccepted = 2;
constexpr u8 kBlankCancelled = 3;

void BlankDialog(TDentalJobParams& job, u8& result);
// The entry the workspace runs.
void ChooseBlank(TDentalJobParams& job, u8& result);

}  // namespace quor
