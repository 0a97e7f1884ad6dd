// Screen captures: a fixed region of the screen saved as a numbered 24-bit
// BMP in the capture folder of the work directory. The 2D path player takes
// one at its end when the main window was created with show mode 10.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// The region: from (5, 200) of the client area, 800 x 600 pixels; what lies
// beyond the screen is black in the picture.
constexpr i32 kCaptureLeft = 5, kCaptureTop = 200, kCaptureWidth = 800, kCaptureHeight = 600;
// The folder under WorkDir and the show mode of the main window that asks
// the path player for a capture.
constexpr const char* kCaptureFolder = "Capture\\";
constexpr i16 kCaptureShowMode = 10;
constexpr i32 kCaptureNumberLast = 99999;

// WorkDir + kCaptureFolder + the first five-digit number from 00001 that
// no file of the folder carries + ".BMP"; empty when every number is taken.
std::string NextCaptureName();
// Copies the region into a bitmap and saves it under NextCaptureName(),
// making the folder when it is missing. False (nothing written) without a
// screen, when every number is taken or the file could not be written.
bool SaveScreenCapture();

}  // namespace quor
