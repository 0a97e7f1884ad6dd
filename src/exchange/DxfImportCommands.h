// DXF import (import code 3026): the reader's work files turned into drawing
// data. Curves are flattened, DXF line types cut into dashes, line pieces
// joined into contours on request (per layer), the vectors distributed to
// the layer files by their DXF layers and the TEXT entities appended to the
// text store.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kDxfImportCommand = 3026;

// Message texts.
constexpr i16 kMsgDxfImportReadError = 27644;    // the file cannot be read
constexpr i16 kMsgDxfImportDamaged = 27645;      // a line where a group code belongs holds none
constexpr i16 kMsgDxfImportWriteError = 8;
constexpr i16 kMsgDxfImportStopped = 58;
constexpr i16 kMsgDxfSolids = 807;         // 3DLINE, SOLID or TRACE met
constexpr i16 kMsgDxfJoinQuestion = 2489;
constexpr i16 kMsgDxfNestingRefused = 2490;
constexpr i16 kMsgDxfRecordsCapped = 2491;
constexpr i16 kMsgDxfTextsDropped = 2492;
// A text style with no font of its name: the default font stands in.
constexpr i16 kMsgDxfStyleWithoutFont = 9346, kMsgDxfDefaultFontTaken = 9347;
constexpr i16 kMsgDxfValuesRefused = 2493;
constexpr i16 kMsgDxfBadGroupLine = 2494;
// The unit the drawing was read in (shown above the join question).
constexpr i16 kMsgDxfUnitsNone = 6892, kMsgDxfUnitsInch = 6893, kMsgDxfUnitsFoot = 6894, kMsgDxfUnitsMm = 6895,
              kMsgDxfUnitsCm = 6896, kMsgDxfUnitsMetre = 6897, kMsgDxfUnitsOther = 6898;

// Work files beside the reader's (DxfReader.h).
constexpr const char* kDxfJoinedFile = "VekAR1.TMP";
constexpr const char* kDxfTextParked = "VekAR10.TMP";
constexpr const char* kDxfGroupFile = "VekAR4.TMP";

// Command 3026: the file chosen in the open dialog (folder in parameter
// record 50), then ImportDxfFile with the join question.
void ImportDxf(const std::string& target);
// The line naming the drawing's unit ($INSUNITS code as the reader used it).
std::string DxfUnitsLine(int units);
// The import itself; an empty name does nothing.
void ImportDxfFile(const std::string& name, bool askJoin);
// Cuts the lines of VekAR1.TMP into the dashes of their line types.
void ApplyDxfLineTypes();
// Joins the line pieces of VekAR1.TMP into contours, one layer at a time.
void JoinImportedContours();
// Appends the text lines of VekAR2.TMP to the text store; the number of
// lines dropped because the store was full. A line whose style names no
// font here takes the default single-line font; missingStyle (when given)
// gets the first such style's name.
int AppendImportedTextLines(std::string* missingStyle = nullptr);

}  // namespace quor
