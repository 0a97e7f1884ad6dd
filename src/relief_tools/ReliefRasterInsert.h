// Placing a stored relief file (a relief "form") into the working relief:
// the work copy RELAR2.TMR made from a .QRL/.TMR or packed .QRP file, its
// mirroring, its extent with the origin at 0, the outline of a placement
// (drawn by the tools and filled by the raster), and the raster itself. A
// placement is a point P (the form's grid origin in mm, P.z the base
// height), a scale per axis S (x, y and the value field for z) and an angle
// in radians about P. The raster samples the form bilinearly at every grid
// point of an open layer that the placed frame covers and keeps the higher
// value where placements overlap; CloseLayer merges it with the tool's
// combine mode.
//
// The insert, sculpting and pattern tools call these routines;
// ReliefRasterInsertPanel has the file choice and the info panel.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "relief/CombineMode.h"
#include "relief/ReliefLayers.h"

namespace quor {

// The one file the placing tools rasterise, and its mirrored previous state.
constexpr const char* kReliefWorkCopyFile = "RELAR2.TMR";
// The form's contour drawn with the outline.
constexpr const char* kFormContourFile = "VekAR2.TMP";
// 15 frame records and up to 5000 of the contour.
constexpr i32 kOutlineFrameRecords = 15, kOutlineContourMax = 5000, kOutlineCapacity = 5016;
using TPlacementOutline = std::array<TVectorRecord, kOutlineCapacity>;
// The valid records of the last outline built.
extern i32 OutlineRecordCount;
// Placements with a scale below this in x or y place nothing.
constexpr f32 kPlacementMinScale = 0.0001f;
// Text: a form file refused (damaged, or not an i16 relief).
constexpr i16 kMsgReliefFormRefused = 12400;

// ---- The work copy -------------------------------------------------------------

// Makes RELAR2.TMR from the named file (a .QRP, in any letter case,
// unpacked; anything else copied), normalises its height range and puts
// "RELAR2.TMR" into name. A source or copy that CheckReliefFile refuses
// shows text 12400 with the name, erases the copy and empties name (false).
bool PrepareReliefWorkCopy(std::string& name, i32 maxLength);
// Mirrors the file in place, one step per flag bit: 1 the heights (zmax +
// zmin - h), 2 the order of the rows, 4 every row; each step keeps the
// previous state as the file's .BAK. The same flags twice restore it.
void MirrorReliefFile(const std::string& name, u8 flags);
// (0, 0, zmin dz) .. ((columns - 1) dx, (rows - 1) dy, zmax dz) of the
// file's header (widened as ReliefHeaderExtent widens).
void ReliefFileExtentAtOrigin(const std::string& name, TExtent3D& extent);

// ---- Placement ---------------------------------------------------------------------

// Records 1-5 the frame of the placed form (move, four lines), 6-10 and
// 11-15 the frame inset by one and two screen pixels, all turned about P by
// the angle; with withContour the records of VekAR2.TMP (up to 5000) placed
// the same way behind them. count := the records written.
void ReliefPlacementOutline(const TVectorRecord& p, const TVectorRecord& s, const TExtent3D& formExtent,
                            bool withContour, i32& count, TPlacementOutline& outline, f32 angle);

// The open form of one raster call: its header (origin 0, validated), the
// height factor and the two cached rows.
struct TReliefFormSampler {
    TFile file;
    TReliefHeader header{};
    f64 factor = 0;                // form dz / layer dz * S.z
    std::vector<i32> upper, lower; // heights less zmin; unset below zmin
    i32 cachedRow = -1;
    bool readFailed = false;
};
// The form's height at (u, v) mm from its origin in layer units (before
// the offset): rounded bilinear value of the cell that trunc(u / dx -
// 0.001), trunc(v / dy - 0.001) give; -1 outside the grid or when a corner
// is unset.
i32 SampleReliefBilinear(TReliefFormSampler& form, f64 u, f64 v);

// Fills the polygon (the first five outline records) of an open layer with
// the placed form; the layer stays open. A form that CheckReliefFile
// refuses (text 12400; a missing one silently), a scale below 0.0001 in x or
// y, or a P, S or angle that is not finite places nothing. Esc sets
// CamError 1; a row read short sets CamError.
void RasterReliefFileInOutline(TReliefRaster& layer, i32& rowIndex, const TVectorRecord& p,
                               const TVectorRecord& s, f32 angle, const std::string& formFile,
                               const TVectorRecord* polygon);
// The frame of the placement rasterised (the interactive byte changes
// nothing).
void RasterReliefFile(TReliefRaster& layer, i32& rowIndex, const TVectorRecord& p, f32 angle,
                      const TVectorRecord& s, const std::string& formFile, const TExtent3D& formExtent,
                      u8 interactive);
// P taken as the centre of the placed form: moved to its corner first (the
// caller sees the moved P).
void RasterReliefFileCentred(TReliefRaster& layer, i32& rowIndex, TVectorRecord& p, f32 angle,
                             const TVectorRecord& s, const std::string& formFile, const TExtent3D& formExtent,
                             u8 interactive);
// OpenLayer, the raster inside the first five records of the outline,
// CloseLayer with the mode (merged only while CamError is 0).
void InsertReliefFileAsLayer(const TVectorRecord& p, const TVectorRecord& s, TCombineMode mode, f32 angle,
                             const std::string& formFile, const TVectorRecord* outline);

}  // namespace quor
