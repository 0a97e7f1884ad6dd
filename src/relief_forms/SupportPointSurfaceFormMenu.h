// The surface tool on the common relief tool pattern (command 1726, special
// forms item 6, op -980): side menu 1 the preview's view angles, 2 linear or
// spline, 3 the base height, 4 move support points, 5 scroll a point's
// height, 6 type a point's height, 7 the combine mode, 8 the preview, 9
// apply. A new object generates its support grid first; a re-edit takes
// the grid off the object's contours. The computation is
// SupportPointSurfaceForm.h, the grid SupportPointGridEditor.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/SupportPointSurfaceForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr int kSurfaceEntryAngles = 1, kSurfaceEntryInterpolation = 2, kSurfaceEntryBase = 3, kSurfaceEntryMove = 4,
              kSurfaceEntryScroll = 5, kSurfaceEntryType = 6, kSurfaceEntryMode = 7, kSurfaceEntryPreview = 8,
              kSurfaceEntryApply = 9;
constexpr i16 kMsgSurfaceTitle = 1027, kMsgSurfaceAngles = 1028, kMsgSurfaceBase = 1969, kMsgSurfaceMove = 18100,
              kMsgSurfaceScroll = 2137, kMsgSurfaceType = 2138, kMsgSurfaceCancelView = 816,
              kMsgSurfaceCancelAsk = 29;

// The values in the pattern's order: numbers base height, nx, ny,
// interpolation.
enum : std::size_t { kSurfBase, kSurfNx, kSurfNy, kSurfInterpolation, kSurfNumbers };
TSurfaceValues SurfaceValuesOf(const TReliefToolValues& v);

const TReliefToolDescriptor& SurfaceDescriptor();
// flag 1 a new object from the contour pool, 0 a re-edit of the object in
// VekAR1.TMP (its grid split off first).
void ReliefToolSurface(u8 flag);
void NewSurface();
void ReapplySurfaceObject(i32 n);
void ReadSURFASObject(i32 n, TReliefToolValues& v);
// The grid of VekAR2.TMP appended behind the join mark, then the line.
bool WriteSURFASObject(const std::string& selection, const TReliefToolValues& v);
// After a re-edit whose support points changed: the object's records in
// the object layer replaced by those of the selection (the layer file
// replaced only when written whole). False when the object is not found
// or the file could not be written.
bool StoreSurfaceBack(const std::string& selection);

}  // namespace quor
