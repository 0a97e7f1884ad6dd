// The values of the pending CAM error code and the reporter that turns a
// pending code into a message box and a session-log line.
#pragma once

#include <string>

#include "foundation/base/CamState.h"
#include "platform/Pascal.h"

namespace quor {

// Values of CamError. Kernel routines store one and return; callers test it
// after their callees and stop.
enum TCamError : i32 {
    ceNone = 0,
    ceCancelled = 1,              // Esc confirmed, or too little input
    ceTooManyPathVectors = 2,
    ceTooManyContours = 3,
    ceCorrectionDiskError = 4,
    ceCorrectionCrossing = 6,
    ceTooManyControlVectors = 7,
    ceCorrectionCrossing2 = 8,
    ceRecursionTooDeep = 9,
    ceTooMany3DVectors = 10,
    ceCorrectionCrossing3 = 11,
    ceTooManyPoints = 12,
    ceContourFault = 13,
    ceCorrectionMemory = 14,
    ceContourCrossesItself = 15,  // the correction refuses it: CamErrorContour
    cePropertyLineTooLong = 16,   // a property line would pass 255 characters: not stored
    cePropertyBadText = 17,       // a quote or line break in a stored name: not stored
    cePropertyNotFinite = 18,     // a stored value that is not a finite number: not stored
    ceProfileUnusable = 19,       // a height profile without length or with samples that are no numbers
    ceCorrectionGouge = 20,       // a corrected path would cut into a contour: CamErrorContour
    ceCorrectionNotANumber = 21,  // a contour to correct holds a point that is no number: CamErrorContour

    ceHatchBounds = 40,           // hatcher error 20 + 20
    ceHatchNoData = 41,
    ceHatchBadData = 42,
    ceHatchError23 = 43,
    ceHatchTooManyPaths = 44,
    ceHatchBadAngle = 45,
    ceDepthPath = 50,
    ceToolTooNarrow = 51,
    ceNoToolAngle = 52,
    ceSharpCorner = 54,
    ceError60 = 60,
    ceNoData = 100,               // in pass loops also "no more data"
    ceTooManyPieces = 101,
    cePathPieces = 102,
    cePathImpossible = 103,
    cePathImpossible2 = 104,
    ceInfo105 = 105,
    ceNumberedFirst = 120,        // 120..199: "Error: " and the code
    ceNumberedLast = 199,
    ceImageFormat = 200,
    ceSpiralCrossing = 310,
    ceIoFirst = 1000,             // file wrappers; the reporter clears these
    ceIoLast = 1100,
    ceDiskSpace = 1200,           // too little disk space, after its own box
};

// The contour a pending ceContourCrossesItself, ceCorrectionGouge or
// ceCorrectionNotANumber names (1-based, in the order
// of the corrected file) and where it crosses itself. Set by the correction.
extern i32 CamErrorContour;
extern f64 CamErrorX, CamErrorY;

// Message numbers the reporter shows.
constexpr u16 kMsgCamDepthPath = 8;
constexpr u16 kMsgCamError60 = 59;
constexpr u16 kMsgCamSharpCorner = 685;
constexpr u16 kMsgCamToolTooNarrow = 1106;
constexpr u16 kMsgCamInfo105 = 2330;
constexpr u16 kMsgCamProfileUnusable = 2395;
constexpr u16 kMsgContourCrossesItself = 6300;
constexpr u16 kMsgCrossingAt = 6301;
constexpr u16 kMsgCorrectionGouge = 6302;
constexpr u16 kMsgGougeAt = 6303;
constexpr u16 kMsgContourNotANumber = 6304;
// ShowErrorNumber above this shows the file-error label and n - 10000.
constexpr u16 kFileErrorNumberBase = 10000;

enum class TCamErrorBox : u8 {
    None,         // nothing shown
    Error,        // error box with a literal
    ErrorNumber,  // error box with a message number (or the file-error label)
    Info,         // information box with a literal
    InfoNumber,   // information box with a message text
};

// What the reporter shows for a code: the box and its literal or number.
struct TCamErrorMessage {
    TCamErrorBox box = TCamErrorBox::None;
    std::string text;  // Windows-1252 bytes, lines split by CR LF
    u16 number = 0;
};

TCamErrorMessage CamErrorMessage(i32 code);

// Shows the message of the pending CamError, logs "Fehler n" (or
// "IOFehler n" for the file codes 1000..1100, which it also clears) under
// command number 0. Code 1 marks the current command's log line aborted.
void ReportCamError();

// The CamError value of a hatcher error byte: the byte + 20, except that a
// hatch cancelled with Esc stays a cancel (1) and 0 leaves CamError alone.
void SetCamErrorFromHatch(u8 hatchError);

void InitCamErrors();

}  // namespace quor
