// The work log of a run of the dental workspace (ARBEIREC.TXT in the dental
// module folder), the report of the dental error codes, the question before
// a job whose model is higher than the tools cut, and the cutting width of
// a tool at the model's height.
#pragma once

#include <string>
#include <string_view>

#include "dental/DentalJobRecord.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// Dental error codes in CamError.
constexpr i32 kDentalNoModel = -1002;       // a height field without a model file
constexpr i32 kDentalModelOutside = -1003;  // the placed model does not fit the usable box
constexpr i32 kDentalToolIncomplete = -1004; // a stage tool lacks a required value

// Message texts.
constexpr i16 kMsgDentalNoModel = 3603;
constexpr i16 kMsgDentalModelOutside = 3604;
constexpr i16 kMsgDentalToolIncomplete = 1495;
constexpr i16 kMsgDentalLengthHeading = 1505;
constexpr i16 kMsgDentalHeightLabel = 1272;
constexpr i16 kMsgDentalRoughingLength = 3546;
constexpr i16 kMsgDentalFineLength = 3548;
constexpr i16 kMsgContinueAnyway = 15;

// DentalModuleFolder() + "ARBEIREC.TXT".
std::string DentalWorkLogName();

// Appends text (cut to 255 characters) and CR LF to the existing work log;
// a missing log sets CamError 1001.
void AppendWorkLog(std::string_view text);
// Logs "FehlerCode = " and CamError, shows the box of a dental code (none
// for other codes) and leaves CamError at 0.
void ReportDentalError();
// Asks before a job whose model is higher than the cutting length of the
// roughing, then of the fine-finishing tool; a no sets CamError 1 and asks
// nothing more.
void CheckCuttingLength(const TDentalJobParams& job);
// The height of the scaled and placed model.
f32 DentalModelHeight(const TDentalJobParams& job);
// The cutting width of the tool at a depth of the model's height.
f32 ToolWidthAtModelHeight(const TDentalJobParams& job, const TToolRecord& tool);

}  // namespace quor
