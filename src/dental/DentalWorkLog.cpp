/*
 * Keeps a text log of a dental run and puts errors and tool-length doubts before the user. Error
 * reports and length questions go through the same append routine, which opens and closes the log
 * for each entry. CamError carries the outcome: the length check sets it on a refusal, and the
 * error report clears it.
 */
#include "dental/DentalWorkLog.h"

#include "dental/DentalJobFile.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

std::string DentalWorkLogName() { return DentalModuleFolder() + "ARBEIREC.TXT"; }

void AppendWorkLog(std::string_view text) {
    // A short string: longer texts (a long file name in a message) are cut.
    const ShortStr line(text);
    // The line end is added after the cut, so a 300-character text is written as 255 characters
    // plus CR LF, 257 bytes.
    const std::string bytes = line.Str() + "\r\n";
    TFile f;
    Assign(f, DentalWorkLogName());
    Reset(f, 1, 2);
    if (!f.IsOpen()) return;
    // With record size 1, FileSize counts bytes; without this seek the write would overwrite the
    // start of the log.
    Seek(f, FileSize(f));
    i32 done = 0;
    BlockWrL(f, bytes.data(), i32(bytes.size()), done);
    Close(f);
}

void ReportDentalError() {
    // Copied first because appending to a missing log overwrites CamError with 1001.
    const i32 code = CamError;
    AppendWorkLog("FehlerCode = " + std::to_string(code));
    switch (code) {
        case kDentalNoModel: ShowError(MessageText(kMsgDentalNoModel, -39)); break;
        case kDentalModelOutside: ShowError(MessageText(kMsgDentalModelOutside, -39)); break;
        case kDentalToolIncomplete: ShowError(MessageText(kMsgDentalToolIncomplete, -29) + "!"); break;
        default: break;
    }
    CamError = 0;
}

f32 DentalModelHeight(const TDentalJobParams& job) { return job.RMSKA.max.value - job.RMSKA.min.value; }

namespace {

// The question before a tool that cuts less deep than the model is high;
// false when the user declines.
bool AskCuttingLength(f32 height, i16 toolText) {
    const std::string text = MessageText(kMsgDentalLengthHeading, -29) + "\r\n" +
                             MessageText(kMsgDentalHeightLabel, -39) + ": " + FormatReal(0, 3, height) + "\r\n" +
                             MessageText(toolText, -39) + "\r\n" + MessageText(kMsgContinueAnyway, -39);
    AppendWorkLog(text);
    return AskQuestion(text);
}

}  // namespace

void CheckCuttingLength(const TDentalJobParams& job) {
    const f32 height = DentalModelHeight(job);
    // Equal lengths pass: height 12 with VFRSLEN 10 and FSCSLEN 12 asks only the roughing
    // question.
    if (height > job.VFRSLEN && !AskCuttingLength(height, kMsgDentalRoughingLength)) {
        CamError = 1;
        return;
    }
    if (height > job.FSCSLEN && !AskCuttingLength(height, kMsgDentalFineLength)) CamError = 1;
}

f32 ToolWidthAtModelHeight(const TDentalJobParams& job, const TToolRecord& tool) {
    // The depth goes in through FEt, so a copy keeps the caller's tool unchanged.
    TToolRecord copy = tool;
    copy.FEt = DentalModelHeight(job);
    return ToolWidthAtDepth(copy);
}

}  // namespace quor
