// Milling a path file into a relief layer: the side profile of a cutter
// built from its tool values, and the walk over a path file that stamps
// every path point with that profile, so that the layer holds the depth the
// paths cut (positive heights, the deepest cut winning).
//
// The cutter profile runs from the tool axis outwards: x the distance from
// the axis, y the height of the cutting edge above its outer point (the tip
// lies highest, the outer point at 0). A stamp at a path point of depth z
// writes profile(d) + z - (profile maximum) at distance d, where that is
// above 0.0005 mm: the tip cuts z deep, the flank less.
//
// The two path stampers touch nothing but the records, the curve and the
// layer they are given (no CamError, Esc, progress or log), so the milling
// simulation runs them on its worker thread.
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i32 kCutterProfileMax = 1001;             // records of a cutter profile
constexpr const char* kCutterProfileFile = "SPVERL.TMP";  // in the work directory
constexpr i32 kPathMillPointsMax = 200000;          // pending points stamped at once
constexpr i32 kPathMillReadBlock = 5000;            // records read at once
constexpr i16 kMsgPathWithoutTool = 508;
// A segment whose depth changes is stamped at points at most a stamp step
// apart; a damaged file with an endless segment is cut to this many.
constexpr i64 kPathMillRampStepsMax = 4000000;

// FEt >= 0, FrS > 0 or FrK > 0, and a tool-change station.
bool ToolHasShape(const TToolRecord& tool);

// The side profile of the cutter into records (room for kCutterProfileMax):
// a move to the axis point, the flat tip (FrS, cut to SnR), the corner arc
// of radius FrK, the flank at FWi degrees from the axis out to SnR; heights
// lowered so that the outer point lies at 0. count 0 when SnR <= 0, when FWi,
// FrS and FrK are all <= 0, or for values that are not finite numbers.
void BuildCutterProfile(const TToolRecord& tool, TVectorRecord* records, i32& count);
// The profile written to a new 13-byte vector file (empty without a profile).
void StoreCutterProfile(const TToolRecord& tool, std::string_view fileName);

// Stamps the cutter along path records into the layer: kinds 10 and 12 cut
// from the previous record (z of kind 10 taken as given); a move (kind 11)
// with z above 0 is stamped where it stands before the cut that leaves it; a
// cut whose depth changes is stamped at Trunc(length / step) + 1 equal steps,
// a level cut is swept as a whole. Kinds 11, 13 and 27 only become the
// previous record; other kinds are skipped. maxHeight is the curve's
// maximum (ProfileMaxHeight). Touches nothing but the layer.
void StampAlongPath3D(const TVectorRecord* records, i32 count, const TProfileCurve& curve, f32 maxHeight,
                      f32 step, TReliefRaster& layer);
// The same in the plane, at one depth: line-to records (kind 10) and moves
// count as z 0 plus depth, points (kind 12) keep their z plus depth; the
// profile heights are written by maximum (no limit at 0.0005 mm), every cut
// swept as a segment, and the start of a contour stamped when its first cut
// leaves its move point. Touches nothing but the layer.
void StampAlongPath2D(const TVectorRecord* records, i32 count, f32 depth, const TProfileCurve& curve,
                      TReliefRaster& layer);

// The names the clearing and picture code use for the two stampers.
inline void StampPointsIntoRelief(const TVectorRecord* records, i32 count, const TProfileCurve& curve,
                                  f32 maxHeight, f32 step, TReliefRaster& layer) {
    StampAlongPath3D(records, count, curve, maxHeight, step, layer);
}
inline void SweepProfile(const TVectorRecord* records, i32 count, f32 depth, const TProfileCurve& curve,
                         TReliefRaster& layer) {
    StampAlongPath2D(records, count, depth, curve, layer);
}

// Walks the path file and stamps its points into the open layer (rowIndex
// is the layer's row index of OpenLayer). The tool of each path block comes
// from its header records (kinds 150..157, the profile built on 157); a tool
// with a shape given here serves until the first block end. 2D cuts (kind
// 10) are milled at the block's depth FEt; points (kind 12) at their z plus
// zOffset; kinds 13 and 27 are points with specialAsPoints, moves without.
// Points without a known tool: message 508 and aborted. Esc (confirmed):
// CamError 1 and aborted. A cutter profile that loads empty: CamError 1 and
// aborted. The extent is the milling extent the layer was made for.
void MillPathFileIntoLayer(TReliefRaster& layer, const TToolRecord& tool, std::string_view pathFile, i32& rowIndex,
                           const TExtent3D& extent, f32 zOffset, bool specialAsPoints, bool& aborted);

}  // namespace quor
