// The 3D line (objects "LINE3D", op -967): a height profile swept along the
// selected contours while the line's height runs linearly from Z0 at each
// contour's start to Z1 at its end. The heights are written into the
// contours as point records, so the stored object carries its course. This
// is the computation; Line3DFormMenu.h is the tool.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kLine3DCommand = 1812;
constexpr i32 kLine3DRecordsMax = 200000;
// 3D variants.
constexpr i16 kLine3DRaise = 1, kLine3DScale = 2;

// The values of one 3D line.
struct TLine3DParams {
    std::string profile;
    f32 z0 = 1.0f, z1 = 1.0f;
    u8 endType = 1;  // 1 round line ends, 0 flat
    i16 variant = kLine3DRaise;
    TCombineMode mode = cmSub;
};

// The normal form of the records: moves and points as they are, a pen-up
// draw (z <= -10000) as a move with z 0, any other draw as a point (a move
// before it repeated once as a point, the new point moved by 0.001 in x when
// it lies within 0.001 of it); other kinds dropped. ends receives the start
// and end point of every line.
std::vector<TVectorRecord> NormaliseLine3DRecords(const std::vector<TVectorRecord>& in,
                                                  std::vector<TVectorRecord>* ends = nullptr);
// The same on VekAR1.TMP (at most 200,000 records), written back whole.
// False when the file could not be rewritten (it is then left as it was).
bool NormaliseLine3D(std::vector<TVectorRecord>* ends = nullptr);

// The height ramp: runs cut at the moves, draw and point records kept; a
// run of fewer than two records or of no length is dropped; every record
// after the move gets z0 + s (z1 - z0) / c (s the length along the run, c
// its length) as a point record, a point copy of the move inserted when the
// run does not start with one; the move keeps its z (the tag).
std::vector<TVectorRecord> ApplyLineZRampRecords(const std::vector<TVectorRecord>& in, f32 z0, f32 z1);
bool ApplyLineZRamp(f32 z0, f32 z1);

// The sweep of the records into the layer: point stamps at run starts and
// at segment ends (round ends only), the segment sweeps; heights by the
// variant (raise: profile + z - M, scale: profile x z, else profile + z),
// written where above 0.0005 and larger than the cell. Esc sets CamError 1.
void SweepLine3DRecords(const std::vector<TVectorRecord>& records, TReliefRaster& layer, const TProfileCurve& curve,
                        u8 endType, i16 variant);
// Fills the open layer from VekAR1.TMP with the profile file: nothing (the
// file named in the log) when it is shorter than 2 bytes.
void FillLine3DLayer(const TLine3DParams& p, TReliefRaster& layer, i32& rowIndex);
// A layer of the sweep merged into the working relief with the mode (the
// heights are already in the contours; z1 and z0 are not used).
void Compute3DLine(const std::string& profile, u8 endType, TCombineMode mode, i16 variant, f32 z1, f32 z0);

// The object's run in the stored records: from the first move with the tag
// up to the next move with another tag (or the end). begin == end == size
// when there is none.
void FindObjectRun(const std::vector<TVectorRecord>& stored, f32 tag, std::size_t& begin, std::size_t& end);
// Writes records as the whole new content of file through a file beside it
// that replaces the file only when written whole. False when it failed (the
// file is as it was).
bool ReplaceVectorFileWhole(const std::string& file, const std::vector<TVectorRecord>& records);
// Puts the records of VekAR1.TMP in place of their object's run in the
// stored object contours, the relief object layer (ReplaceTaggedRecords:
// appended when the first record's tag is 0 or has no run; the layer is
// replaced only when written whole). False when a file failed.
bool WriteBackObjectRecords();

// The object's values (ReadLine3dProps), its profile name as stored.
TLine3DParams ReadLine3DObject(i32 n);

}  // namespace quor
