// The worker thread of the virtual 3D milling and the shading of a relief.
//
// One frame of the milling: the main thread fills SimulationBlock (points,
// margin, stamping step, the relief rows in memory, the tool profile and
// the file to write), calls BeginSimulation, does its own work, and then
// JoinSimulationThread. The worker stamps the tool along the points into
// the rows (the deepest cut of every frame so far is kept) and writes the
// cut cells, negated, into the relief file. Between the start and the join
// the main thread touches nothing of the block; the join orders every write
// of the worker before the main thread's reads.
//
// The worker touches only the block and its own file variable: no CamError,
// Esc, progress, log, drawing or ReliefRowBuffer.
#pragma once

#include <string>
#include <thread>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefLayers.h"

namespace quor {

// Frames carry at most this many points.
constexpr i32 kSimulationBatchMax = 1000;
// The light point of the shaded view, drawing coordinates in mm.
constexpr f32 kSimLightX = -5000.0f, kSimLightY = 5000.0f, kSimLightZ = 6000.0f;

struct TSimulationBlock {
    const TVectorRecord* points = nullptr;  // the frame's batch (kinds 11 and 12)
    i32 count = 0;
    f32 margin = 0;      // mm the batch bounds grow by
    f32 stampStep = 0.5f;  // mm between tool positions on sloping segments
    TReliefRaster relief;  // raw cut depths (positive), -32767 not cut; row 0 at y0
    TProfileCurve profile;
    f32 profileMaximum = 0;
    std::string reliefFile;  // the scratch relief the worker writes
    TExtent2D bounds{};      // written by the worker
    bool written = false;    // the worker's file update arrived whole
    std::thread thread;
};

extern TSimulationBlock SimulationBlock;
// The largest shade value met since the run started (Run3DSimulation
// sets it to 0).
extern u16 ShadeMaximum;

// count into the block, then StartSimulationThread. The caller has set the
// other fields; points is the batch.
void BeginSimulation(const TVectorRecord* batch, i32 count);
void StartSimulationThread();
// Waits for the worker of the current frame; false when none was running.
bool JoinSimulationThread();
// Joins on destruction: no worker outlives the scope of a run, whatever
// leaves it.
struct TSimulationThreadGuard {
    TSimulationThreadGuard() = default;
    TSimulationThreadGuard(const TSimulationThreadGuard&) = delete;
    TSimulationThreadGuard& operator=(const TSimulationThreadGuard&) = delete;
    ~TSimulationThreadGuard() { JoinSimulationThread(); }
};

// The thread body (also callable on the calling thread): bounds of the
// batch grown by the margin, the tool stamped along the batch into the
// rows, the cut cells written into the relief file.
void SimulationWorker(TSimulationBlock& block);
// File row j takes minus memory row (rows - 1 - j) where that was cut;
// uncut cells keep the file's value. Only rows whose memory row lies
// between yLow and yHigh (mm) are visited (NaN bounds: all). True when every
// visited row was read and written back.
bool WriteSimulationRelief(const TReliefRaster& relief, const std::string& fileName, f64 yLow, f64 yHigh);

// The shade of a relief raster held top row first (as in the file): a new
// raster of the same size whose values are round(16000 (sqrt 2 - e)), e the
// distance between the unit normal of each cell and the unit direction to
// the light; the last column and row copy their neighbour. The raw range
// becomes 0..ShadeMaximum; unchanged is true when the shade's maximum did
// not exceed ShadeMaximum (else ShadeMaximum grows to it).
void ShadeRelief(TReliefRaster& raster, f32 lightX, f32 lightY, f32 lightZ, bool& unchanged);
// A relief file into a raster, top row first; false when it holds no grid.
bool LoadShadeRaster(const std::string& fileName, TReliefRaster& raster);

}  // namespace quor
