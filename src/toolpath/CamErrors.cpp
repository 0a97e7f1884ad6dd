/*
 * Turns the pending code in CamError into a message box and a log line. CamErrorMessage only
 * builds the message, either as finished text or as a message number, and ReportCamError shows it,
 * writes the log and decides whether the code stays pending. Messages about a particular contour
 * also read the contour number and position kept here, so whoever sets such a code must fill those
 * in before the report runs. Hatch errors come in through SetCamErrorFromHatch, which shifts them
 * into the same code range.
 */
#include "toolpath/CamErrors.h"

#include <cstdio>

#include "foundation/base/CommandState.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

// Details for the contour messages: the self-crossing and gouge texts use the number and the
// point, the not-a-number text only the contour number. They are read when the message is built,
// so a later change before the report would show up in the box.
i32 CamErrorContour = 0;
f64 CamErrorX = 0.0, CamErrorY = 0.0;

namespace {

constexpr const char* kCrLf = "\r\n";

// Texts of the boxes (message file).
constexpr i16 kMsgCamTooManyPathVectors = 6080;
constexpr i16 kMsgCamTooManyContours = 6081;
constexpr i16 kMsgCamDiskError = 6082;
constexpr i16 kMsgCamCrossing = 6083;
constexpr i16 kMsgCamControlVectors = 6084;
constexpr i16 kMsgCamTooDeep = 6085;
constexpr i16 kMsgCamVectors3D1 = 6086;
constexpr i16 kMsgCamVectors3D2 = 6087;
constexpr i16 kMsgCamTooManyPoints = 6088;
constexpr i16 kMsgCamContourFault = 6089;
constexpr i16 kMsgCamMemory = 6090;
constexpr i16 kMsgCamHatchBounds = 6091;
constexpr i16 kMsgCamHatchNoData = 6092;
constexpr i16 kMsgCamHatchBadData = 6093;
constexpr i16 kMsgCamHatch23 = 6094;
constexpr i16 kMsgCamHatchPaths = 6095;
constexpr i16 kMsgCamHatchAngle = 6096;
constexpr i16 kMsgCamNoToolAngle = 6097;
constexpr i16 kMsgCamNoData = 6098;
constexpr i16 kMsgCamTooManyPieces = 6099;
constexpr i16 kMsgCamPathImpossible = 6100;
constexpr i16 kMsgCamImageFormat1 = 6101;
constexpr i16 kMsgCamImageFormat2 = 6102;
constexpr i16 kMsgCamSpiral1 = 6103;
constexpr i16 kMsgCamSpiral2 = 6104;
constexpr i16 kMsgCamReduce1 = 6105;
constexpr i16 kMsgCamReduce2 = 6106;
// Unlike the numbers above, which CamErrorsText resolves to text while the message is built, these
// are passed on as bare numbers and resolved only when the box is shown.
constexpr u16 kMsgPropertyLineTooLong = 7301;
constexpr u16 kMsgPropertyBadText = 7302;
constexpr u16 kMsgPropertyNotFinite = 7303;

TCamErrorMessage Literal(TCamErrorBox box, std::string text) {
    TCamErrorMessage m;
    m.box = box;
    m.text = std::move(text);
    return m;
}

// Leaves the text unset; ReportCamError reads only the number for the two numbered box kinds.
TCamErrorMessage CamErrorsNumbered(TCamErrorBox box, u16 number) {
    TCamErrorMessage m;
    m.box = box;
    m.number = number;
    return m;
}

// x, y with three decimals.
std::string Coordinates(f64 x, f64 y) {
    // 12.3456 and -7 give "12.346, -7.000". snprintf cuts a result that would not fit, so huge
    // values shorten the text instead of overrunning the buffer.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f, %.3f", x, y);
    return buf;
}

std::string CamErrorsText(i16 n) { return MessageText(n, -kMessageTextLength); }

// A box text of two message lines on one line.
std::string CamErrorsJoined(i16 first, i16 second) { return CamErrorsText(first) + " " + CamErrorsText(second); }

// The correction core's advice after too many vectors or points.
std::string ReduceAdvice() {
    // Begins with a line break, so callers append it directly to their first line.
    return std::string(kCrLf) + CamErrorsText(kMsgCamReduce1) + kCrLf + CamErrorsText(kMsgCamReduce2);
}

TCamErrorMessage Error(i16 n) { return Literal(TCamErrorBox::Error, CamErrorsText(n)); }

}  // namespace

// Changes no state, so it can be called without reporting anything. A code that matches neither a
// case nor a range gets a default-constructed message.
TCamErrorMessage CamErrorMessage(i32 code) {
    using B = TCamErrorBox;
    switch (code) {
    case ceTooManyPathVectors: return Error(kMsgCamTooManyPathVectors);
    case ceTooManyContours: return Error(kMsgCamTooManyContours);
    case ceCorrectionDiskError: return Error(kMsgCamDiskError);
    case ceCorrectionCrossing:
    case ceCorrectionCrossing2:
    case ceCorrectionCrossing3:
        return Error(kMsgCamCrossing);
    case ceTooManyControlVectors: return Literal(B::Info, CamErrorsText(kMsgCamControlVectors) + ReduceAdvice());
    case ceRecursionTooDeep: return Error(kMsgCamTooDeep);
    case ceTooMany3DVectors:
        return Literal(B::Error,
                       std::string("QRKORRD :") + kCrLf + CamErrorsJoined(kMsgCamVectors3D1, kMsgCamVectors3D2));
    case ceTooManyPoints: return Literal(B::Info, CamErrorsText(kMsgCamTooManyPoints) + ReduceAdvice());
    case ceContourFault: return Error(kMsgCamContourFault);
    case ceCorrectionMemory: return Error(kMsgCamMemory);
    case ceContourCrossesItself:
        return Literal(B::Error, MessageText(i16(kMsgContourCrossesItself), -39) + " " + std::to_string(CamErrorContour) +
                                     kCrLf + MessageText(i16(kMsgCrossingAt), -39) + " " + Coordinates(CamErrorX, CamErrorY));
    case ceCorrectionGouge:
        return Literal(B::Error, MessageText(i16(kMsgCorrectionGouge), -39) + " " + std::to_string(CamErrorContour) +
                                     kCrLf + MessageText(i16(kMsgGougeAt), -39) + " " + Coordinates(CamErrorX, CamErrorY));
    case ceCorrectionNotANumber:
        return Literal(B::Error, MessageText(i16(kMsgContourNotANumber), -39) + " " + std::to_string(CamErrorContour));
    case cePropertyLineTooLong: return CamErrorsNumbered(B::ErrorNumber, kMsgPropertyLineTooLong);
    case cePropertyBadText: return CamErrorsNumbered(B::ErrorNumber, kMsgPropertyBadText);
    case cePropertyNotFinite: return CamErrorsNumbered(B::ErrorNumber, kMsgPropertyNotFinite);
    case ceProfileUnusable: return CamErrorsNumbered(TCamErrorBox::ErrorNumber, kMsgCamProfileUnusable);
    case ceHatchBounds: return Error(kMsgCamHatchBounds);
    case ceHatchNoData: return Error(kMsgCamHatchNoData);
    case ceHatchBadData: return Error(kMsgCamHatchBadData);
    case ceHatchError23: return Error(kMsgCamHatch23);
    case ceHatchTooManyPaths: return Error(kMsgCamHatchPaths);
    case ceHatchBadAngle: return Error(kMsgCamHatchAngle);
    case ceDepthPath: return CamErrorsNumbered(B::ErrorNumber, kMsgCamDepthPath);
    case ceToolTooNarrow: return CamErrorsNumbered(B::ErrorNumber, kMsgCamToolTooNarrow);
    case ceNoToolAngle: return Error(kMsgCamNoToolAngle);
    case ceSharpCorner: return CamErrorsNumbered(B::ErrorNumber, kMsgCamSharpCorner);
    case ceError60: return CamErrorsNumbered(B::ErrorNumber, kMsgCamError60);
    case ceNoData: return Error(kMsgCamNoData);
    case ceTooManyPieces: return Error(kMsgCamTooManyPieces);
    // Shares its message with ceDepthPath; only the code in the log tells the two apart.
    case cePathPieces: return CamErrorsNumbered(B::ErrorNumber, kMsgCamDepthPath);
    case cePathImpossible:
    case cePathImpossible2:
        return Error(kMsgCamPathImpossible);
    case ceInfo105: return CamErrorsNumbered(B::InfoNumber, kMsgCamInfo105);
    case ceImageFormat: return Literal(B::Info, CamErrorsJoined(kMsgCamImageFormat1, kMsgCamImageFormat2));
    case ceSpiralCrossing: return Literal(B::Info, CamErrorsJoined(kMsgCamSpiral1, kMsgCamSpiral2));
    default: break;
    }
    // Reached only by codes without a case of their own, so a named code inside this range keeps
    // its specific text.
    if (code >= ceNumberedFirst && code <= ceNumberedLast)
        return Literal(B::Error, "Error: " + std::to_string(code));
    // The message number is the code plus a fixed base, so the message file must hold the I/O
    // texts in the same order as the codes.
    if (code >= ceIoFirst && code <= ceIoLast)
        return CamErrorsNumbered(B::ErrorNumber, u16(code + kFileErrorNumberBase));
    return {};
}

// Works on a copy of the code because the steps below may clear CamError. ceNone gives neither box
// nor log line; any other code is logged, even when its message has no box.
void ReportCamError() {
    const i32 code = CamError;
    if (code == ceNone) return;
    const TCamErrorMessage m = CamErrorMessage(code);
    switch (m.box) {
    case TCamErrorBox::None: break;
    case TCamErrorBox::Error: ShowError(m.text); break;
    case TCamErrorBox::ErrorNumber: ShowErrorNumber(m.number); break;
    case TCamErrorBox::Info: ShowInfo(m.text); break;
    // Information boxes take text only, so the number is looked up here first.
    case TCamErrorBox::InfoNumber: ShowInfo(MessageText(i16(m.number), -39)); break;
    }
    // An I/O error counts as dealt with once shown: CamError is cleared and callers no longer see
    // it. Other codes are not cleared here.
    if (code >= ceIoFirst && code <= ceIoLast) {
        LogCommand(0, "IOFehler " + std::to_string(code));
        CamError = ceNone;
        return;
    }
    // The abort mark goes on the command's own line, so before our line.
    // Marking clears CamError; the cancel stays pending for the caller.
    if (code == ceCancelled) {
        MarkCommandAborted(CurrentCommand);
        CamError = code;
    }
    LogCommand(0, "Fehler " + std::to_string(code));
}

// Zero leaves CamError as it was, so an earlier error survives a successful hatch. Other values
// move up by 20, for example 4 becomes 24, except 3, which becomes the cancel code instead of 23.
void SetCamErrorFromHatch(u8 hatchError) {
    if (hatchError == 0) return;
    // Error 3 is the hatcher's Esc; EscPressed has already set the cancel.
    CamError = hatchError == 3 ? i32(ceCancelled) : i32(hatchError) + 20;
}

// Resets only the message details; a pending CamError is left alone.
void InitCamErrors() {
    CamErrorContour = 0;
    CamErrorX = CamErrorY = 0.0;
}

}  // namespace quor
