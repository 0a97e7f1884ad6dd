// The guide-curve surface ("LEITKU", op -959): a two-sided profile laid
// across the gap between two guide curves at every sample along them, the
// cells between neighbouring cross-sections rasterised into a relief
// layer; an optional centre curve fixes where the profile's apex runs.
// This is the computation and the curve files; the tool with its picks and
// side menu is GuideCurvesMenu.
//
// A held curve begins with its move record (kind 11) and a point record
// (kind 12) at the same place. In the selection file and the stored object
// the three curves form one record run: curve 1, then curve 2 and the
// centre curve, each starting with a draw record (kind 10) of z -10001.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kGuideCurvesOp = -959;
constexpr i16 kGuideCurvesCommand = 1820;
// The join marker of the later curves in a record run.
constexpr f32 kGuideCurveMarker = -10001.0f;
// Points a sweep profile holds at most.
constexpr i32 kGuideProfilePointsMax = 5000;
constexpr i16 kGuideResolutionLast = 5;

constexpr i16 kMsgGuideStartsApart = 4241, kMsgGuideNoProfile = 4243, kMsgGuideCurveTooShort = 29600;

struct TGuideCurves {
    std::vector<TVectorRecord> curve1, curve2, centre;
};

// Samples along the curves of a resolution class (0..5, others clamped).
i32 GuideResolutionCount(i16 resolution);
// The caption of a resolution: its message text.
i16 ResolutionNameText(i16 resolution);
std::string ResolutionName(i16 resolution);
// N of the sweep: per curve the table count, or trunc(L / 2g) (at least 1)
// where the spacing would fall below two grid steps; the larger of the two.
i32 GuideSampleCount(i16 resolution, f64 length1, f64 length2, f64 gridStep);
// The sum of the segment lengths from the first record.
f64 GuideCurveLength(const std::vector<TVectorRecord>& curve);
// Points at every multiple of step along the curve from its second record
// on, x, y and z interpolated; the last record added when it lies more
// than half a step from the last point. Nothing for a step that is not
// positive; at most maxPoints points.
void ResampleCurve(const std::vector<TVectorRecord>& curve, f64 step, std::vector<TVectorRecord>& out,
                   std::size_t maxPoints);

// A sweep profile: x across the gap from the left end, y the height; kind
// 16 marks the apex. ".TM1"/".TMP" 13-byte records with their leading
// header records skipped; ".Q2R"/".PLI" 9-byte records with every header
// record dropped; at most 5000 points. Empty for any other name.
void LoadGuideProfile(const std::string& fileName, std::vector<TQ2RRecord>& profile);
// The profile split at its first kind-16 record (both parts keep it), or
// where its arc length reaches its width (a kind-16 point interpolated
// there when inside a segment by more than 0.005); the right part shifted
// to start at x 0.
void SplitProfileAtApex(const std::vector<TQ2RRecord>& profile, std::vector<TQ2RRecord>& left,
                        std::vector<TQ2RRecord>& right);
f32 GuideProfileWidth(const std::vector<TQ2RRecord>& profile);

// The four corners of the cell between rung A-B and rung A'-B' for the
// profile segment P-Q (width W; heights scaled by |AB| / W when scale is
// set): P on the rung, Q on the rung, Q on the next rung, P on the next.
// False for a width that is not positive.
bool SweepQuad(const TVectorRecord& A, const TVectorRecord& B, const TVectorRecord& A2, const TVectorRecord& B2,
               const TQ2RRecord& P, const TQ2RRecord& Q, f32 W, bool scale, f32 baseHeight, TVectorRecord corners[4]);
// The cell into the open layer row by row, keeping the higher height.
void RasteriseQuad(TReliefRaster& layer, const TVectorRecord corners[4]);
// The first crossing of the rung A-B with the centre curve's segments
// from its point record on: the apex point, z along the centre curve.
bool FindApexOnRung(const TVectorRecord& A, const TVectorRecord& B, const std::vector<TVectorRecord>& centre,
                    TVectorRecord& apex);

// The sweeps into the open layer (grid step g). False (text 29600, nothing
// built) when a guide curve is shorter than two grid steps.
bool SweepBetweenCurves(TReliefRaster& layer, const TGuideCurves& curves, const std::vector<TQ2RRecord>& profile,
                        i16 resolution, bool scale, f32 baseHeight);
bool SweepWithCentreCurve(TReliefRaster& layer, const TGuideCurves& curves, const std::vector<TQ2RRecord>& profile,
                          i16 resolution, f32 baseHeight);
// The whole surface into the working relief: one layer, the profile file
// of the values, the sweep, the target height, merged with the mode
// (ROSICH.TMR receives the layer). False when nothing was merged: no
// usable profile (text 4243), curves too short, Esc.
bool SweepGuideCurves(const TGuideCurves& curves, const TGuideCurveProps& values);

// The curves of a selection file (blocks of 5000 records): each kind-10
// record of z -10001 ends a curve and becomes the next one's move (z 0);
// records after a third marker are dropped. False when the file does not
// open.
bool LoadGuideCurves(const std::string& fileName, TGuideCurves& curves);
// Appends the curves to the file (rewritten when it holds at most 2
// records); with join the later curves' moves become markers.
bool WriteGuideCurves(const std::string& fileName, const TGuideCurves& curves, bool join);
// True when the start of curve 2 (or of the centre curve, when farther)
// lies more than a third of the curves' diagonal from the start of curve 1.
bool GuideCurveStartsApart(const TGuideCurves& curves);
// A picked contour as a held curve: the second record becomes a point
// record when it lies within 0.001 of the first, else a point record (z 0)
// at the first is put after it.
void MakeHeldCurve(std::vector<TVectorRecord>& records);

}  // namespace quor
