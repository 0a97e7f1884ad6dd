// Trochoidal milling geometry: the cutter runs in small loops whose centre
// advances slowly along a guide path, so that it never engages its full
// width. Kernels of the seven forms of command 863: loops along the
// selected contours (track, channel), loops along a path offset from closed
// contours with the clearing of what they leave (break-out, contour
// milling, pocket), the spiral pocket and the spiral contour.
//
// Every kernel reads its contours from the selection work file VekAR1.TMP,
// works through record arrays and the numbered work files, and appends
// 13-byte records to the target file (a layer file, inside a path block the
// caller opens and closes). Errors are left in CamError:
// 120 the start helix failed, 121 a contour without length (zero or not a
// number: that contour gets no loops, the others do), 122 a contour whose
// loops pass kTrochoidLoopCap points (nothing is written for it), 123 an
// offset path or clearing result larger than its array, 124 more than
// kTrochoidInputLimit input records (nothing is written), 125 a helix or
// spiral that would pass kTrochoidArrayLimit records (refused before
// writing), 126 a kernel value that is not a usable number (pitch, loop
// radius, distance, width or depth; nothing is written).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CamCycleSettings.h"

namespace quor {

constexpr i32 kCamErrTrochoidHelix = 120;
constexpr i32 kCamErrTrochoidZeroLength = 121;
constexpr i32 kCamErrTrochoidTooManyLoops = 122;
constexpr i32 kCamErrTrochoidBufferFull = 123;
constexpr i32 kCamErrTrochoidInputTooLarge = 124;
constexpr i32 kCamErrTrochoidArrayFull = 125;
constexpr i32 kCamErrTrochoidBadValue = 126;

// Points of the loop template in every call of the forms.
constexpr i32 kTrochoidTemplatePoints = 100;
// The largest work array: offset paths, clearing results, helix output.
constexpr i32 kTrochoidArrayLimit = 200000;
// The most input records the closed-contour forms take (4 x 47500 + 10000
// = kTrochoidArrayLimit).
constexpr i32 kTrochoidInputLimit = 47500;
// The most loop points of one contour.
constexpr f64 kTrochoidLoopCap = 41297762.25;
// Angle step of the start helix (4 degrees).
constexpr f32 kTrochoidHelixStep = 0.06981317f;
// Start feed of the point-load reduction when the caller names none.
constexpr f32 kTrochoidDefaultFeed = 129.0f;

constexpr char kTrochoidYes = 'J';
constexpr char kTrochoidNo = 'N';

// The drawing of written records (colour code; kinds 10/11/12 draw a
// polyline). Unset: nothing is drawn. The program's wiring sets it.
using TrochoidDrawHook = void (*)(i16 colour, const TVectorRecord* records, i32 count);
void SetTrochoidDrawHook(TrochoidDrawHook hook);

// ---- Building blocks ------------------------------------------------------------------

// n records of kind 10 on an ellipse of the radii about (0, 0), z 0, from
// angle 0 in steps of 2 pi / n (counter-clockwise when ccw, else clockwise).
void LoopTemplate(std::vector<TVectorRecord>& tmpl, i32& count, i32 n, f32 xRadius, f32 yRadius, bool ccw);

// Resamples the paths every h mm: a move-to is copied; along a segment to q
// a record of its kind is emitted every h from the current point while more
// than h remain (z interpolated); q itself and the remainder are not
// emitted, so every segment restarts its spacing. Other kinds are skipped.
void ResamplePath(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output, f32 h,
                  i32& outputCount);

// A helix of radius R about (x, y) from depth 0 down to depth, vpitch per
// turn, 4-degree steps, starting at the angle that makes it end at angle 0;
// appended to the target. CamError 120 when it cannot be written, 125 when
// it would pass kTrochoidArrayLimit records, 126 for a pitch or depth that is
// not a positive number.
void StartHelix(i16 colour, const std::string& target, f32 x, f32 y, f32 r, f32 vpitch, f32 depth);

// Reads a vector file into the buffer; false and CamError 123 when it holds
// more than capacity records (the buffer is then empty).
bool LoadBufferFile(const std::string& fileName, std::vector<TVectorRecord>& buffer, i32 capacity);

// Loops of the template (n points, radius R) along every contour of the
// records (form 1 the circle loops with depth; forms 2, 3, 4 the unit
// shapes circle, arc and ellipse of the shared trochoid kernel, without
// depth; a contour whose loops pass that kernel's output limit stops the
// run with its CamError 2 and nothing of the contour's loops written),
// each after a start helix at the contour's first point when startHelix is
// 'J'. Contours of fewer than 2 records are skipped. extent becomes the
// extent of the loops.
void LoopsAlongContours(const TVectorRecord* records, i32 count, i32 n, i16 colour, TExtent2D& extent,
                        const std::string& target, char startHelix, i32 form, f32 depth, f32 vpitch, bool ccw,
                        f32 hpitch, f32 r);

// The first offset distance of the clearing buffer (strategy, trochoid
// flag, overlap in percent).
f32 FirstOffsetDistance(i32 strategy, char trochoid, f32 overlap, f32 f, f32 r, f32 w);

// Start feed and depth carried by the feed records of the point-load
// reduction.
struct TTrochoidFeed {
    f32 feed = kTrochoidDefaultFeed;
    f32 depth = 0.0f;
};

// Corrects the oriented input VekArZw.TMP (into VekAR1.TMP) and fills the
// buffers: the contour pass at w (contourPass 'J'), the centre path at f
// (trochoid 'J'), the clearing passes from d (strategy 1..6). extent
// becomes the input's extent.
void PrepareTrochoidPaths(std::vector<TVectorRecord>& contourPassBuf, std::vector<TVectorRecord>& centreBuf,
                          std::vector<TVectorRecord>& clearingBuf, i32 capacity, TExtent2D& extent, i16 colour,
                          f32 depth, f32 vpitch, f32 r, char trochoid, f32 f, char contourPass, f32 w,
                          const TCamCycleParams& settings, const TTrochoidFeed& feed = {});

// Replace the buffer by its contour spiral (a start helix of radius
// helixRadius at the extent's middle when vpitch > 0.01, corners rounded
// with rounding) or by its circle spiral.
void ContourSpiral(std::vector<TVectorRecord>& buffer, bool side, bool rounding, f32 depth, f32 vpitch,
                   f32 helixRadius, f32 step);
void CircleSpiral(std::vector<TVectorRecord>& buffer, i16 direction, f32 linkSize, f32 depth, f32 vpitch, f32 step);

// The spiral contour path: round(depth / pitch) laps (at least 1) around the
// polyline of all records, descending evenly, then one lap at the depth.
// CamError 121 for a polyline without length, 125 when the laps would pass
// kTrochoidArrayLimit records (nothing written).
void HelixAlongContour(const TVectorRecord* records, i32 count, std::vector<TVectorRecord>& output,
                       i32& outputCount, TExtent2D& extent, f32 depth, f32 pitch);

// ---- Kernels of the forms -------------------------------------------------------------

// Track and channel: loops along the contours of VekAR1.TMP.
void LoopsAlongSelection(bool ccw, i32 form, char startHelix, i16 colour, TExtent2D& extent,
                         const std::string& target, f32 depth, f32 vpitch, f32 hpitch, f32 r);

// Break-out, contour milling and pocket. extent becomes the union of the
// input's and the loops' extent. Output order: start helices and loops,
// clearing passes, contour pass.
void TrochoidAroundContours(TCamCycleParams settings, char contourPass, char cornerFinish, TExtent2D& extent,
                            i16 colour, const std::string& target, char startHelix, i32 form, f32 depth,
                            f32 vpitch, bool ccw, f32 hpitch, f32 r, f32 f, f32 w, const TTrochoidFeed& feed = {});

// Spiral pocket (kind 1 contour spiral, 2 circle spiral) inside the contour
// pass at w, which follows when contourPass is 'J'.
void SpiralPocketKernel(TCamCycleParams settings, char contourPass, i32 kind, TExtent2D& extent,
                        const std::string& target, char startHelix, f32 depth, f32 vpitch, f32 w);

// Spiral contour: the helix along the contour pass at w.
void SpiralContourKernel(TCamCycleParams settings, const std::string& target, TExtent2D& extent, f32 depth,
                         f32 pitch, f32 w);

}  // namespace quor
