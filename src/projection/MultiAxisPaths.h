// Multi-axis paths: the source paths laid onto the working relief with, in
// front of every point, a tilt record (kind 131) that says how far the tool
// leans so that it stands normal to the relief: x the tilt from the slope
// along Y, y the tilt from the slope along X (radians), value 0. The point
// that follows is a move (11) or a point with depth (12). Also the constant
// tilt of small contours and the turned copy of a result (distortion).
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"
#include "relief/ReliefLayers.h"

namespace quor {

constexpr i16 kTiltRecordKind = 131;
// The result of a core run: ran through, stopped by Esc, or the source is
// a multi-axis result already.
constexpr i16 kMultiAxisRunDone = 0, kMultiAxisRunStopped = 4, kMultiAxisSourceTilted = 5;
// Records of a reader's block and of the output buffer; entries of the run
// buffer.
constexpr i32 kMultiAxisBlock = 5000;
constexpr i32 kMultiAxisRunEntries = 1000;

// The tilt record in front of a point.
TVectorRecord TiltRecord(f64 ySlopeTilt, f64 xSlopeTilt, f64 value = 0);

// The settings a core run takes from the record, angles in radians.
struct TMultiAxisParams {
    f64 stepX = 0.1, stepY = 0.1;
    f64 xMax = 0, xMin = 0, yMax = 0, yMin = 0;  // tilt limits
    f64 xAdd = 0, yAdd = 0;                      // tilt offsets
    f64 deadBand = 0;
    i16 depthDirection = 1;  // 1 along the tool axis, 2 vertical
};
TMultiAxisParams MultiAxisParamsOf(const TProjectionSettings& s);

// The core for one file over a relief in memory: the result is appended
// to (created when missing); smoothing 1 smooths the slope samples; depth
// is the depth of line records until a kind-156 record sets another; R the
// retract length along the tool axis. Returns the stop code; a stopped run
// (Esc after a block, or a source with tilt records) empties the result.
// The hooks, when given: escape polled after each block, the pen moved to
// a contour's start and drawn along the source.
struct TMultiAxisHooks {
    bool (*escape)() = nullptr;
    void (*moveTo)(f32 x, f32 y) = nullptr;
    void (*lineTo)(f32 x, f32 y) = nullptr;
};
i16 ProjectMultiAxisRaster(const std::string& source, const std::string& result, const TReliefRaster& relief,
                           bool zSign, bool smoothing, f64 depth, f64 retract, const TMultiAxisParams& p,
                           const TMultiAxisHooks& hooks = {});
// The same with the relief read from its file (ZSignMode); stop 0 and
// nothing written when it does not load. zSign: the Z sign mode.
i16 ProjectMultiAxisFile(const std::string& source, const std::string& result, const std::string& reliefFile,
                         bool zSign, bool smoothing, f64 depth, f64 retract, const TMultiAxisParams& p,
                         const TMultiAxisHooks& hooks = {});

// The corrected paths WLayer0..15.TMP projected into PLayer0..15.TMP (each
// emptied first, the constant tilt of small contours applied). Esc ends
// the whole run: every result file of it is emptied and the layers after
// the stopped one are not projected. Returns the last run's stop code.
struct TMultiAxisLayersRun {
    std::string relief;
    bool zSign = false;
    f64 depth = 0, retract = 0;
    f64 extentLimit = 0, spreadLimit = 0;  // mm and degrees
    TMultiAxisParams params;
    TMultiAxisHooks hooks;
    i32 layersRun = 0;      // the W-layer files projected
    i32 tiltedSources = 0;  // of them multi-axis results already (emptied)
};
i16 ProjectMultiAxisLayers(TMultiAxisLayersRun& run);

// Contours no wider and higher than extentLimit (mm) whose tilts spread by
// no more than spreadLimit (degrees) get one tilt pair, the middle of each
// tilt's range, on all their tilt records; the last contour of the file
// keeps its tilts. The records in memory, and the file rewritten.
void ConstantTiltRecords(std::vector<TVectorRecord>& recs, f64 extentLimit, f64 spreadLimit);
void ConstantTiltForSmallContours(const std::string& file, f64 extentLimit, f64 spreadLimit);

// The turned copy of a result (ax the X angle in the x-z plane, ay the Y
// angle in the y-z plane, both added to the tilts): every contour's move
// becomes a zero tilt record and a move to the contour's first turned point
// at z 0.
std::vector<TVectorRecord> DistortRecords(const std::vector<TVectorRecord>& in, f64 ax, f64 ay);
// The default angles from a probe's multi-axis result: false when it holds
// no two tilted points.
bool ProbeAngles(const std::vector<TVectorRecord>& probe, f64& ax, f64& ay);

// The machine kinds of the output: XYZ, XYZB over a lying mould, XYZBC
// beside a standing mould on the left or the right.
enum TMultiAxisMachine : i16 { kMachineXyz = 1, kMachineXyzb = 2, kMachineXyzbcLeft = 3, kMachineXyzbcRight = 4 };
struct TMultiAxisMachineParams {
    i16 kind = kMachineXyz;
    f64 turn = 0;      // rotation of the lying mould (radians)
    f64 distance = 0;  // distance L of the standing mould (mm)
    f64 travel = 0;    // travel height h (mm)
    f64 bMax = 0, bMin = 0, cMax = 0, cMin = 0;
    bool right = false;  // the standing mould's side
};
TMultiAxisMachineParams MachineParamsOf(const TProjectionSettings& s);
struct TMultiAxisConversion {
    bool valid = false;      // false for a machine kind outside 1..4: nothing converted
    bool collision = false;  // a move not above every working point
    // The DIN/ISO settings' floats at offsets 0, 4, 12, 16 and 20 the kind
    // sets (set[k] tells which).
    f32 din[5]{};
    bool set[5]{};
    std::vector<TVectorRecord> out;
};
// The conversion of a multi-axis result for the machine kind: XYZ drops
// the tilt records; XYZB turns the points by the mould's rotation and the
// tilts into one B angle (record 131: x 0, y B, value the rotation); XYZBC
// maps depth, x and y to X, Y and Z, tilts to B and C (131: x 0, y B,
// value C), raises moves to the travel height and parks at (-L or L, 0, 0)
// around every path block.
TMultiAxisConversion ConvertMultiAxis(const std::vector<TVectorRecord>& in, const TMultiAxisMachineParams& m);

}  // namespace quor
