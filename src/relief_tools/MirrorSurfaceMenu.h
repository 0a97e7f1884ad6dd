// The mirror tool's side menu: height, width and shape of the profile, the
// asymmetry and tilt per axis (the ridge marker follows the asymmetry), the
// direction and the base height; the object stored as SURFA2 (op -985),
// started by command 1735 and item 1 of the special-forms menu.
#pragma once

#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief_tools/MirrorSurface.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr i16 kMirrorSurfaceCommand = 1735;
// Entries of the side menu (1-based): the nine values, then the combine
// mode, the preview and the apply entry.
constexpr i16 kMirrorSurfEntryHeight = 1, kMirrorSurfEntryWidth = 2, kMirrorSurfEntryGradient = 3,
              kMirrorSurfEntryAsymmetryX = 4, kMirrorSurfEntryAsymmetryY = 5, kMirrorSurfEntryTiltX = 6,
              kMirrorSurfEntryTiltY = 7, kMirrorSurfEntryDirection = 8, kMirrorSurfEntryBase = 9,
              kMirrorSurfEntryMode = 10, kMirrorSurfEntryPreview = 11, kMirrorSurfEntryApply = 12;
// Texts: the title (the special-forms caption), the values' captions and
// the information on contours of mixed sense (29800 stands for 1505, which
// holds another text).
constexpr i16 kMsgMirrorSurfTitle = 12403, kMsgMirrorSurfHeight = 1954, kMsgMirrorSurfWidth = 703,
              kMsgMirrorSurfDirection = 704, kMsgMirrorSurfTilt = 712, kMsgMirrorSurfAsymmetry = 1980,
              kMsgMirrorSurfBase = 1969, kMsgMirrorSurfAttention = 29800, kMsgMirrorSurfMixedSense = 2129;

TMirrorSurfaceValues MirrorValuesOf(const TReliefToolValues& v);
void MirrorToolValues(const TMirrorSurfaceValues& m, TReliefToolValues& v);
// ReadSURFA2Object / WriteSURFA2Object: the object line of the values
// (the reader's defaults without a line; values made safe to build with).
void ReadSURFA2Object(i32 n, TReliefToolValues& v);
bool WriteSURFA2Object(const std::string& file, const TReliefToolValues& v);

// The layer of the values into the working relief with the combine mode
// (the profile written to VekAR2.TMP first).
void ApplyMirrorSurface(TCombineMode mode, u8 direction, TGradientType gradientType, f32 tiltY, f32 tiltX,
                        f32 asymmetryY, f32 asymmetryX, f32 base, f32 width, f32 height);
// The ridge marker: marker 0 at the selection extent's centre moved by the
// asymmetries, labelled with the height.
void DrawRidgeMarker(const TReliefToolValues& v);
// The asymmetry stepper of entry 4 (x) or 5 (y): the marker follows every
// step; Abbruch restores the start value.
void AsymmetryStepper(TReliefToolValues& v, i32 entry);

const TReliefToolDescriptor& MirrorTool();
// MirrorSurfaceTool: flag 1 new, 0 re-edit of the object of the selection.
void MirrorSurfaceTool(u8 flag);
// Command 1735: the tool for a new object, then the rebuild when it is on.
void MirrorSurfaceCommand();
void ReapplySURFA2Object(i32 n);

}  // namespace quor
