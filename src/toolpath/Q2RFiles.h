// Contour files of 9-byte records (TQ2RRecord: kind, x, y; the user's .Q2R
// and .PLI files and the hatching work files VekQ2R0.Q2R .. VekQ2R4.Q2R):
// the whole-file converters to and from 13-byte vector files, the copy that
// also measures the drawn records, and turning a closed contour so that it
// starts at its highest point.
//
// The converters report in CorrIoState (cleared at their start: 1001 open,
// 1004 close, 1006 replace, 1008 rewrite, 1011 read or write). The source is
// read whole before the target is touched, and the target is written under
// a second name that replaces it only when everything was written: a failed
// read or write leaves the target as it was.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

// Work files of the hatcher and the line clearing.
inline constexpr const char* kHatchSourceFile = "VekQ2R0.Q2R";
inline constexpr const char* kHatchLinesFile = "VekQ2R1.Q2R";

// Every record of the 9-byte file as a 13-byte record (value 0), replacing
// the vector file or appended to it. Nothing is dropped or mapped; an empty
// source leaves an appended target unchanged.
void Q2RToVector(const std::string& q2rName, const std::string& vectorName, bool append);

// Every record of the 13-byte file cut to its first 9 bytes (the value is
// lost; path header records pass through), replacing or appended.
void VectorToQ2R(const std::string& vectorName, const std::string& q2rName, bool append);

// VectorToQ2R replacing the Q2R file, giving the extent of the line-to and
// point records (kinds 10 and 12); without them minimum 10000 and maximum
// -10000. On a failure the bounds are those of no records.
void CopyToQ2RWithBounds(const std::string& vectorName, const std::string& q2rName, f32& minX, f32& minY, f32& maxX,
                         f32& maxY);

// For a 13-byte file holding one closed contour: rewrites it to start at its
// highest record (the rightmost of equal height), which becomes the move-to
// and the closing point; the old first record is dropped. A file whose first
// record is already that one is not touched. Works through the file channels
// (failures in CamError); the file is replaced only after a complete write.
void StartContourAtTop(const std::string& vectorName);

// Readies a pocket's offset contours for hatching: a file that holds exactly
// one closed contour (one move-to, first point equal to the last) is started
// at its top as above; a file of several contours, or an open one, is left
// as it is, since turning the whole file would splice its contours together.
void PrepareHatchFile(const std::string& vectorName);

}  // namespace quor
