// The character projection: a raised band along every contour of the
// selection (open or closed; the strokes of single-line lettering), its
// cross-section a height profile and its half-width the profile's length,
// lying on the relief's surface under its centre line, with round caps at
// the ends and at corners; closed contours optionally filled at the
// profile's highest point. Objects are "STREKA" lines (op -977): profile
// name, a reserved byte, mode (always OR), base height, fill flag. Command
// 1800 and item 8 of the special-forms menu (CharProjectionFormMenu.h).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {


// The profile and the relief copy a band is laid on.
struct TCharBandSource {
    TProfileCurve profile;
    f64 baseHeight = 0;   // zb, mm
    const TReliefRaster* relief = nullptr;  // rows in the layer's order
};

// Whether the profile file holds at least two bytes; otherwise it is
// reported (ReportMissingFile).
bool CharProfilePresent(const std::string& name);
// The profile height at distance d: the end height from the length on,
// otherwise the sample d / step (truncated).
f64 CharProfileHeight(const TProfileCurve& profile, f64 d);

// The bands of the polylines of the records (cut at every move and at every
// draw with z <= -10000) into the open layer, the larger value winning.
// Every value is the relief copy's raw value under the band's centre line
// plus (profile height + zb) / dz, rounded; a cell whose reference cell is
// unset stays as it is. Esc sets CamError 1 and ends the bands.
void DrawCharBands(const std::vector<TVectorRecord>& records, const TCharBandSource& source, TReliefRaster& layer);

// Fills the open layer from the contours of VekAR1.TMP (with fill, the
// inside of closed contours at the highest profile height first); false
// (nothing to merge; CamError kCharProjNothing) for a profile that is
// missing, shorter than 2 bytes (reported) or of length or step 0.
constexpr i16 kCharProjNothing = 16501;
bool FillCharProjectionLayer(const std::string& profileName, u8 fill, f32 baseHeight, TReliefRaster& layer,
                             i32& rowIndex);
// Opens a layer, fills it and closes it with the mode.
void ComputeCharProjection(const std::string& profileName, TCombineMode mode, u8 unused, u8 fill, f32 baseHeight);

}  // namespace quor
