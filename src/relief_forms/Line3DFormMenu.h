// The 3D line tool (command 1812, the re-edit of "LINE3D" objects) on the
// common pattern of the relief tools: profile, ends, Z0, Z1, the 3D variant,
// the combine mode, preview and apply. The contours are normalised when the
// tool starts and after each preview; the height ramp is written into them
// before each preview and before the object is stored.
#pragma once

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

// Side-menu entries of the tool.
enum : i16 {
    kLine3DEntryProfile = 1,
    kLine3DEntryEnds = 2,
    kLine3DEntryZ0 = 3,
    kLine3DEntryZ1 = 4,
    kLine3DEntryVariant = 5,
    kLine3DEntryMode = 6,
    kLine3DEntryPreview = 7,
    kLine3DEntryApply = 8,
};
constexpr i16 kMsgLine3DTitle = 3110, kMsgLine3DNoProfile = 2693, kMsgLine3DVariantTitle = 17707,
              kMsgLine3DVariant = 17708, kMsgLine3DRaise = 17704, kMsgLine3DScale = 17705, kMsgLine3D2D = 17706;

// The values' layout in TReliefToolValues: numbers Z0, Z1, end type,
// variant; the profile name the one text.
enum : std::size_t { kL3vZ0 = 0, kL3vZ1 = 1, kL3vEnds = 2, kL3vVariant = 3, kL3vNumbers = 4 };

const TReliefToolDescriptor& Line3DDescriptor();
// The tool's entry: flag 1 a new object (Z0, Z1 from record 28), 0 the
// re-edit of the object in VekAR1.TMP.
void ReliefTool3DLine(u8 flag);
// Command 1812.
void Line3DCommand();
// The rebuild entry: object n from its stored values and contours.
void Reapply3DLineObject(i32 n);
// Draws the start and end markers of the lines (colour of the point
// markers of the relief view).
void DrawEndMarker(const TVectorRecord& point);

}  // namespace quor
