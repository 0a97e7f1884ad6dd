// The weave tool's build: a band with the cross-section of a profile file
// laid along the selected contour. Where the contour crosses itself one
// strand is lifted and the other lowered, so that the band passes over and
// under itself like a cord; one crossing can also lie in the middle of the
// contour or at a chosen point, and the band's ends can run out into the
// ground. The band is a height path (records of kinds 27 and 12 whose value
// is the height offset) stamped with the profile into the tool layer.
// docs/relief-tools-bands.md gives the rules in full.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {

constexpr i16 kWeaveOp = -964;
constexpr i16 kWeaveCommand = 1817;

// The stored parameters, in the order of the RWEAVE line.
using TWeaveParams = TWeaveProps;

// Where the band crosses.
enum TWeaveCrossForm : i16 {
    wcfNone = -1,       // no crossing
    wcfMiddle = 0,      // one crossing in the middle of the contour
    wcfAtPoint = 1,     // one crossing at the crossing point
    wcfAll = 2,         // every crossing of the contour with itself
    wcfAllAuto = 3,     // every crossing, the ramps reaching to the neighbours
};
// The shape of a ramp: a step, a cubic or a straight rise.
enum TRampShape : i16 { rsStep = 0, rsCubic = 5, rsLinear = 129 };
enum TWeaveEventKind : u8 {
    wekOver = 1,
    wekUnder = 2,
    wekRunOutStart = 3,
    wekRunOutEnd = 4,
    wekStart = 5,
    wekEnd = 6,
};
struct TWeaveEvent {
    TWeaveEventKind kind = wekStart;
    f32 position = 0;  // along the path, mm
};

// ReliefIoState codes of a build: fewer than two records, crossing form 0
// on several contours (or a wave's middle zone that leaves no room), no
// event, Esc; a path of more than kWeaveRecordLimit records or events.
constexpr i16 kWeaveTooFew = 2, kWeaveSeveral = 3, kWeaveNoEvents = 1105, kWeaveEsc = 1, kWeaveTooLarge = 12;
constexpr std::size_t kWeaveRecordLimit = 16000000;
// Shown when a band would need more records than kWeaveRecordLimit.
constexpr i16 kMsgWeaveTooLarge = 29400;
// The least length of a ramp (mm) and the least centre height a run-out
// ramp is scaled by.
constexpr f32 kWeaveMinRamp = 0.005f, kWeaveMinHeight = 0.0001f;

TWeaveParams WeaveDefaults();
// ReadRWEAVEObject: object n's values (the defaults without a line), made
// safe to build with (SanitizeWeaveParams).
void ReadRWEAVEObject(i32 n, TWeaveParams& p);
bool WriteRWEAVEObject(const std::string& file, const TWeaveParams& p);
// Numbers that are not finite become the defaults; the widths, lengths and
// the height factor are kept within the menu's limits and the inner width
// below the crossing width less twice the least ramp; codes outside their
// sets take the menu's next value (a run-out shape 0 counts as linear).
void SanitizeWeaveParams(TWeaveParams& p);

// Gives every record its arc-length position in its value (from the first
// record on, the jumps between contours included), the total length and
// whether a second contour starts (a record of kind 11 after the first).
void AccumulatePathLength(TVectorRecord* path, i32 count, f32& total, bool& severalContours);
// The position of the foot point nearest to the point on the segments that
// end in a kind-10 record (squared distance below 1e8); false when none.
bool NearestPathPosition(const TVectorRecord* path, i32 count, const TVectorRecord& point, f32& position);
// The crossings of the path with itself (positions in the records' values),
// two events per crossing, found pairs in the order of segment i, then j;
// OverFirst flips after every crossing for CrossOrder 2 and 3. A grid of
// cells finds the candidate pairs. False on Esc (events cleared) or when
// the events would exceed kWeaveRecordLimit.
bool FindPathCrossings(const TVectorRecord* path, i32 count, std::vector<TWeaveEvent>& events, i16 crossOrder,
                       bool& overFirst);
// The same by testing every pair (the reference of the tests and the
// benchmark).
void FindPathCrossingsAllPairs(const TVectorRecord* path, i32 count, std::vector<TWeaveEvent>& events,
                               i16 crossOrder, bool& overFirst);

// Writes a height path along an input path whose values hold the records'
// positions (AccumulatePathLength): stretches copied at a constant offset
// and ramps whose offsets come from a ramp curve. Shared by the weave and
// the wave. The output stops growing at kWeaveRecordLimit records (full).
class TBandWalker {
public:
    TBandWalker(const std::vector<TVectorRecord>& in, i32 count, std::vector<TVectorRecord>& out, f32 total)
        : in_(in), count_(count), out_(out), total_(total) {}
    bool full() const { return full_; }
    f32 done() const { return done_; }
    // The path up to position p at the offset (input records of kinds 11
    // and 27 as 27, others as 12), ending with a point at p itself.
    void CopyTo(f32 p, f32 offset);
    // From the walked position to e: every input segment cut into pieces no
    // longer than piece, each piece's end at the curve's offset for its
    // distance t from s: towards the full offset sample 1999 - t / step
    // (sample 0 from the curve's length on), away from it sample t / step
    // (at most 1999); times sign.
    void Ramp(f32 s, f32 e, const TProfileCurve& curve, bool towards, f32 sign, f32 piece);
    // A step at p: a move (kind 11) and a point with the new offset.
    void StepAt(f32 p, f32 moveOffset, f32 offset);

private:
    void Emit(u8 kind, f32 x, f32 y, f32 offset);
    void EmitRecord(i32 k, f32 offset);
    void EmitAt(f32 p, f32 offset);
    void PointAt(f32 p, f32& x, f32& y) const;

    const std::vector<TVectorRecord>& in_;
    i32 count_;
    std::vector<TVectorRecord>& out_;
    f32 total_;
    f32 done_ = 0;
    i32 cursor_ = 1;
    bool full_ = false;
};

// The input of a band's path: records whose point is not a number (or lies
// far outside any relief) left out, count reduced to the records kept;
// ReliefIoState 2 and false below two records, else 0.
bool StartBandPath(std::vector<TVectorRecord>& input, i32& count);

// The height path of the weave; input's values are overwritten with the
// positions. Sets ReliefIoState (0 when built).
void BuildWeavePath(std::vector<TVectorRecord>& input, i32 count, std::vector<TVectorRecord>& output, i32 steps,
                    const TWeaveParams& p, f32 crossHeight, f32 bandHeight, i32& outCount);

// The weave of VekAR1.TMP into the open layer (the profile file copied to
// SPVERL.TMP first). Nothing when the profile is missing (reported) or of
// length or step 0; ReliefIoState tells why nothing was stamped.
void WeaveIntoLayer(const TWeaveParams& p, u8 stampFlag, TReliefRaster& layer, i32& rowIndex);
// GenerateWeave: the same into the working relief, merged with the mode.
void GenerateWeave(const TWeaveParams& p, u8 stampFlag);

// Loads the profile file (copied to SPVERL.TMP) as a curve: false when the
// file is missing (ReportMissingFile) or its curve has length or step 0.
bool LoadBandProfile(const std::string& file, TProfileCurve& curve);
// The band would need more than kWeaveRecordLimit records: shown, CamError 1
// (nothing is merged).
void ReportBandTooLarge();
// The profile name of a band or spiral object before a re-apply: a ".PLI"
// name in the project folder, any other through the standard profiles.
void ResolveBandProfile(std::string& name);
// Stamps a height path with the profile into the layer: minimum when the
// profile rises above its centre, else maximum; heights saturate to the
// layer's range.
void StampBandPath(std::vector<TVectorRecord>& path, i32 count, const TProfileCurve& curve, f32 baseHeight,
                   TReliefRaster& layer);

}  // namespace quor
