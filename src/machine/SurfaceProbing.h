// Surface digitising with the ZRK controller's probe, without the screen:
// the grid of probe points over a rectangular field, the scan in serpentine
// rows with a start depth that follows the surface, the heights file
// VekAR2.TMP and the working relief "RelTast" built from it.
//
// Heights are what the controller measures: z = probe travel + (start depth
// - first start depth), a depth below the first start depth that grows into
// the work. The relief keeps that sign (its z origin is the lowest z).
//
// The scan works in machine coordinates (the corners come from the jog
// dialog); the probe-and-mill projection (ProbeProjection) maps drawing
// points itself.
#pragma once

#include <string>

#include "foundation/files/GuardedFiles.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ProbeLimitsRecord.h"
#include "platform/Pascal.h"

namespace quor {

// The heights file: the 15 values of TProbeLimits (rewritten at the end with
// the counts and the lowest and highest height), then one f32 height per
// probed point in measuring order.
constexpr const char* kProbeHeightsFile = "VekAR2.TMP";
constexpr const char* kProbeReliefName = "RelTast";
constexpr i32 kProbeHeaderValues = 15;

// Grids are refused above these sizes before anything moves: the relief
// holds at most 65534 columns, and a million points (about a day of
// probing) is far beyond any real scan.
constexpr i64 kProbeGridMaxColumns = 65534;
constexpr i64 kProbeGridMaxRows = 65535;
constexpr i64 kProbeGridMaxCells = 1000000;

// One axis of the grid: count points a, a + step, ..., a + (count - 1) step
// between the smaller (a) and the larger field coordinate; count is the
// ceiling of the span over the resolution. A non-finite value or a
// resolution not above 0 gives count 0.
struct TGridAxis {
    i64 count = 0;
    f32 first = 0;
    f32 step = 0;
};
TGridAxis GridAxisCount(f32 a, f32 b, f32 resolution);

enum class TProbeGridCheck : u8 { Ok, Empty, TooManyColumns, TooManyRows, TooManyCells };
TProbeGridCheck CheckProbeGrid(i64 columns, i64 rows);

// The next start depth: a travel below the minimum path raises the start
// (s - (min - e)), one above the maximum lowers it (s + (e - max)).
f32 AdaptProbeStart(f32 start, f32 travel, f32 minPath, f32 maxPath);

// What the scan shows while it runs; every entry may stay empty.
struct TProbeScanView {
    // Before the first probe: the field (prompt line, zoom, rectangle).
    void (*showField)(const TProbeLimits& limits) = nullptr;
    // After each recorded point: its machine x, y and height z.
    void (*showPoint)(f32 x, f32 y, f32 z) = nullptr;
};

enum class TProbeScanEnd : u8 {
    Completed,     // every point probed
    EmptyField,    // a field of zero width or height: nothing started
    GridTooLarge,  // the grid is beyond the limits above: nothing started
    FileFailed,    // VekAR2.TMP could not be written: nothing probed
    Escaped,       // Esc (confirmed)
    MachineError,  // a transport error or a failed probe (MachineErrorState set)
};

// The running state of a scan; RecordProbeHeight works on it.
struct TProbeScanState {
    TProbeLimits* limits = nullptr;
    f32 firstStart = 0;  // s0
    f32 start = 0;       // s
    i64 recorded = 0;
    TFile* file = nullptr;  // the heights file, open for writing (null: nothing written)
};

// Records one probe travel e at (x, y): z = e + (s - s0); lowest and
// highest height (offsets 8 and 20) follow z (the first height replaces the
// corner depths); s adapts; z is appended to the heights file.
f32 RecordProbeHeight(TProbeScanState& state, f32 x, f32 y, f32 travel, const TProbeScanView& view);

// Probes the field of the limits in rows of increasing Y, odd rows towards
// larger X, even rows back; writes PointsPerRow and RowCount into the
// limits. A failed probe (-1 or an error) records nothing and ends the
// scan. At the end, whatever ended it, the header is rewritten with the
// counts and heights found, and the machine visits the last point at depth
// 0 and parks while the line still works (the first error is kept).
TProbeScanEnd ScanProbeGrid(TMachineSetup& setup, TProbeLimits& limits, const TProbeScanView& view);

enum class TProbeReliefEnd : u8 {
    Built,
    Missing,         // no heights file
    ShortFile,       // shorter than its header or than one row
    BadHeader,       // counts, resolutions or range not finite, not positive or beyond the limits
    BadHeight,       // a height that is no number
    WriteFailed,     // the working relief could not be written
};
// A short English name for logs and test output.
const char* ProbeReliefEndName(TProbeReliefEnd end);

// Builds the working relief (CurrentReliefFile) from the heights file: rows
// x columns of round((z - lowest) / dz), the row at the smaller Y at the
// bottom, even rows turned back to increasing X; rows missing from the file
// (a scan ended early) stay 0. Nothing is allocated from a count before it
// is checked; a refused file leaves the working relief as it was. The
// previous working relief becomes RELAR0.BAK.
TProbeReliefEnd ProbeGridToRelief();

}  // namespace quor
