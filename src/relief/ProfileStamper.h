// Stamping a height profile into a relief layer along vector contours: a
// round stamp at a point (the profile turned about the tool axis), the stamp
// swept along a straight segment, whole contours with round joints and
// ends, and a sweep on one side of the contours only with round outer
// corners. Heights meet what the layer holds by maximum (raising) or by
// minimum (engraving).
//
// The layer is opened and closed by the caller (OpenLayer / CloseLayer).
// The stampers write into the layer's rows directly and never touch
// ReliefRowBuffer: the Above variants also run on the milling simulation's
// worker thread, where they touch nothing but the layer they are given
// (no CamError, Esc, progress or log there).
//
// Records whose point is not a finite number are skipped and counted; when
// every record was skipped ReliefIoState is 1.
#pragma once

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

// How a stamp meets the layer.
struct TStampOptions {
    u8 MinMode = 0;     // 0 the larger value wins; 1 the smaller (or any over an unset cell)
    u8 AboveMode = 0;   // 1: z measured from Reference, only heights above 0.0005 written
    u8 RoundEnds = 0;   // 1: a full stamp at every contour start and end
    f32 Base = 0;       // mm added to every height before the division by dz
    f32 Reference = 0;  // mm, the reference height of AboveMode
};

constexpr f32 kStampAboveLimit = 0.0005f;

// Stamps the profile along all contours of the records (kind 11 move, 10
// line, 12 point with z, 13 and 27 moves keeping their z). Kind-10 records
// get z 0 in the caller's array. Esc (confirmed) sets CamError 1 and ends
// the walk. Returns the number of records skipped for non-finite points.
i32 StampToolAlongRecords(TVectorRecord* records, i32 count, TReliefRaster& layer, const TProfileCurve& profile,
                          u8 MinMode, u8 AboveMode, u8 RoundEnds, f32 Base, f32 Reference);
void StampToolAtPoint(const TVectorRecord& point, u8 AboveMode, u8 MinMode, TReliefRaster& layer,
                      const TProfileCurve& profile, f32 Base, f32 Reference);
// The sweep of one segment; from is the caller's copy (a segment no longer
// than dx with capAtEnd raises its z to the end's and stamps it there).
void StampToolAlongSegment(TVectorRecord from, const TVectorRecord& to, TReliefRaster& layer,
                           const TProfileCurve& profile, u8 MinMode, u8 AboveMode, f32 Base, f32 Reference,
                           u8 capAtEnd);
// AboveMode, maximum, Base 0, and a stamp at the end of every segment.
void StampToolAtPointAbove(const TVectorRecord& point, const TProfileCurve& profile, TReliefRaster& layer,
                           f32 Reference);
void StampToolAlongSegmentAbove(const TVectorRecord& from, const TVectorRecord& to, TReliefRaster& layer,
                                f32 Reference, const TProfileCurve& profile);
// The one-sided sweep: side 0 on the left of the direction of travel, 1 on
// the right; round outer corners, quarter discs at open ends with RoundEnds,
// gaps of up to 2 points filled at the end. Esc sets CamError 1. Returns
// the number of records skipped for non-finite points.
i32 SweepProfileOneSide(const TVectorRecord* records, i32 count, u8 side, TReliefRaster& layer,
                        const TProfileCurve& profile, u8 RoundEnds, f32 Base);

}  // namespace quor
