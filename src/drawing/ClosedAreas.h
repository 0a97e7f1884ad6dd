// Contours as closed regions: telling closed contours from open ones and
// copying them apart, filling closed contours with horizontal scan lines
// (on screen, or summing the spans for an area), and the turning sense of a
// contour. Drawing goes through the view pen of the CAM input services, Esc
// through the kernel signals.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/RamFile.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr const char* kFrameFile = "RAHMEN.TMP";
constexpr const char* kContourSpillFile = "VekAR4.TMP";
// A contour whose last point lies this close to its first one is closed.
constexpr f64 kClosedGap = 0.001;
// Colour codes of the area measurement and the direction display.
constexpr i16 kAreaFillColour = 5;
constexpr i16 kNegativeColour = 9;
constexpr i16 kPositiveColour = 10;
constexpr i16 kConflictColour = 12;
constexpr i16 kOpenContourColour = 14;
// A negative colour leaves the pen colour as it is.
constexpr i16 kKeepColour = -1;
// Retries of a scan line that meets a vertex or an odd crossing count.
constexpr int kScanLineRetries = 6;

constexpr u16 kMsgFileWriteError = 8;
constexpr u16 kMsgDirectionConflict = 58;

// Bit 0x40 of ViewOptions: the frame file is shown.
constexpr u8 kViewFrameShown = 0x40;

// "RAHMEN.TMP" when the frame is shown (viewOptions bit 0x40) and the file
// holds more than 3 records; otherwise empty.
std::string FrameFileName(u8 viewOptions);

// Copies the closed contours of the source into the ram file (a closing
// line record added where the gap is above 0) and draws every contour,
// closed ones in closedColour, open ones in openColour. error: the source
// could not be read (message 8) or the ram file refused a write. Esc only
// shortens the set of contours.
void CollectClosedContours(bool& error, const std::string& source, TRamFile& ram, i16 closedColour,
                           i16 openColour);
// The two-file form: closed contours appended to closedTarget, open ones to
// openTarget (created when missing). error: a file could not be read or
// written (message 8; the targets are then unchanged) or Esc was confirmed.
void SplitClosedAndOpenContours(bool& error, const std::string& source, const std::string& closedTarget,
                                i16 closedColour, const std::string& openTarget, i16 openColour);

// Where a display fill may draw: scan lines outside [bottom, top] are left
// out. The area fill always scans the whole height of the contours.
struct TFillClip {
    f64 bottom = -1e300;
    f64 top = 1e300;
};

// Fills the closed contours of the ram file with horizontal lines step mm
// apart in colour. Area mode adds each span whose two crossings run in
// opposite directions to sum (mm; the area is sum x step) and marks pairs of
// equal direction with squares in colour 12 (then message 58). error: Esc
// ended the fill.
void ScanlineFill(bool& error, TRamFile& ram, i16 colour, f64& sum, bool areaMode, f32 step,
                  const TFillClip& clip = TFillClip{});
// The display fill of a record buffer in memory.
void ScanlineFillBuffer(const TRecordBuffer& buffer, i16 colour, f32 step);

// The records of one contour run counter-clockwise (a kind-11 start and its
// line records; fewer than four records are not positive).
bool ContourIsPositive(const TVectorRecord* records, i32 count);
bool ContourIsPositive(TRamFile& ram);

// The contours of a ram file (from one kind-11 record to the next).
std::vector<std::vector<TVectorRecord>> RamFileContours(TRamFile& ram);

}  // namespace quor
