// The virtual 3D milling without its screen: the simulation options, the
// frame split of a path (each frame the plane length the tool travels in
// one frame period at the feed times the factor), the statistics with the
// speed correction and the load adaptation of the frame period, and the
// record loop that hands each frame to the worker thread (SimulationWorker).
// The screen, the keys and the clock come from a TSim3DHost, so the loop
// runs in tests on a fake clock without a window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

// ---- Options ----------------------------------------------------------------------

// The simulation options: the first 126 bytes of parameter record 3, 16-bit
// values at the byte offsets below.
constexpr i32 kSimOptionsBytes = 126;
constexpr i32 kSimOptPalette = 50, kSimOptTrack = 110, kSimOptRapid = 112, kSimOptRelief = 114,
              kSimOptGrid = 116, kSimOptStep3D = 118, kSimOptLight = 122;
struct TSimulationOptions {
    u8 bytes[kSimOptionsBytes] = {};
    i16 Get(i32 offset) const;
    void Set(i32 offset, i16 value);
    void Load();   // record 3
    void Store() const;
};
// The next value of a grid or step option: one lower, below 0 back to 5.
i16 NextGridOption(i16 option);
// The message number naming a grid or step option (0 very coarse .. 5
// finest); values outside 0..5 name "fine".
i16 GridOptionMessage(i16 option);
std::string GridOptionName(i16 option);
// The grid factor of a 2D grid option (0.25, 0.5, 1, 2, 3, 4).
f32 SimulationGridFactor(i16 option);
// The stamping step of a 3D step option in grid steps (2, 3, 4, 5, 7, 10).
f32 SimulationStepFactor(i16 option);

// ---- Frames, statistics and the load ------------------------------------------------

// The frame length in mm: feed (m/min) x factor / 0.06 / 1000 x period (ms).
f32 StepPerFrame(f32 feed, f32 factor, i32 periodMs);
constexpr f32 kSimFactorMin = 0.1f, kSimFactorMax = 20.0f;
constexpr i32 kSimPeriodMaxMs = 300;
constexpr i32 kSimMinPeriodShaded = 44, kSimMinPeriodPlain = 29;
constexpr u8 kSimKeyEsc = 27, kSimKeyFactor = '<';

struct TSim3DRun;

// What the loop needs of the screen, the keys and the clock. Every entry
// may stay empty (nothing drawn, no key, the clock standing still).
struct TSim3DHost {
    std::function<u32()> tickCount;
    std::function<void(i32 ms)> sleep;
    std::function<u8()> key;                          // a waiting key, 0 none
    std::function<bool()> confirmAbort;               // the Esc question: true aborts
    std::function<bool(f32& factor)> askFeedFactor;   // the slider: true when changed
    std::function<void(const TSim3DRun&)> toolChanged;  // profile and labels
    std::function<void(const TSim3DRun&)> statistics;   // the values of the panel
    std::function<void(const TExtent2D& bounds)> drawFrame;  // the part a frame changed
    std::function<void()> redrawAll;
    std::function<void(const TSim3DRun&, f32 x, f32 y)> marker;
    std::function<void(i32 position)> progress;
    f32 viewScale = 1.0f;  // pixels per mm
};

// One run's state.
struct TSim3DRun {
    TToolRecord tool{};
    bool layerTool = false;
    f32 feed = 1.0f, depth = 0.0f, factor = 1.0f;
    i32 period = 80, tick = 1, minimum = kSimMinPeriodPlain, wait = 80;
    f32 frameLength = 0;
    f64 total = 0, processed = 0, sinceTool = 0;
    u32 start = 0, frameStart = 0, toolStart = 0;
    i32 loadSum = 0, loadCount = 0, averageLoad = -1;  // -1 until the first average
    f32 speed = 0;           // the measured feed F, m/min
    u32 elapsedMs = 0;       // since the start, at the last update
    std::vector<TVectorRecord> batch;
    i32 count = 0;
    TVectorRecord prev{};
    f64 along = 0, alongPrev = 0, boundary = 0;
    TExtent2D extent{};
    f32 margin = 1.5f, gridStep = 0;
    i32 markerPixels = 3;
    f32 markerMm = 0;
    TExtent2D markerBox{};
    i32 frames = 0;        // frames handed to the worker
    bool framesDrawn = false;
};

// The frame period rounded up to whole timer ticks and held at or above
// the minimum of the view (44 ms shaded, 29 ms plain, also in ticks). The
// tick is the first change of the clock seen while it is polled.
void CalibrateFramePeriod(TSim3DRun& run, const TSim3DHost& host, i32 periodMs, bool shaded);
// The statistics of one frame: the load sample and, every 12th update, the
// period adapted to the average (above 100 % one tick longer, at most
// 300 ms; below 60 % one tick shorter, at least the minimum); then the
// measured feed and the speed correction of the frame length (0.5 % when it
// is more than 0.02 m/min off the feed times the factor).
void UpdateSimulationStatistics(TSim3DRun& run, const TSim3DHost& host);
// Whether the speed loop has data: the measured feed F.
f32 MeasuredFeed(const TSim3DRun& run, u32 now);

// The plane length of all cuts (records 10 and 12) of the records.
f64 PathFileLength(const TVectorRecord* records, i32 count);
f64 BatchLength(const TVectorRecord* records, i32 count);
// False when a record that stands for a point (kinds 9..13, 27, 156) holds
// a value that is not a finite number or lies beyond 1e6 mm: such a path
// makes no extent, no grid and no frame.
bool SimulationRecordsUsable(const TVectorRecord* records, i32 count);
// The 3D extent of the path points (kinds 10, 11, 12, 27), the depths of
// kind-156 records and the layer tool's depth, united with the layout;
// false when it is narrower than 0.1 mm in x or y.
bool SimulationExtent(const TVectorRecord* records, i32 count, const TExtent2D& layout, f32 toolDepth,
                      TExtent3D& extent);

// The tool of a run set up: the profile built into SimulationBlock (a tool
// with a shape whose profile loads empty sets CamError 1), the margin, the
// marker radius and the frame length.
void BeginToolSimulation(TSim3DRun& run, const TSim3DHost& host);
// The record loop over a loaded path (the records are changed: 2D cuts
// become points at the depth). SimulationBlock's relief, file and step are
// set up by the caller. Ends on CamError above 0 and after the last record
// with a final frame; the worker is joined before it returns.
void PlaySimulationRecords(TSim3DRun& run, const TSim3DHost& host, TVectorRecord* records, i32 count);

}  // namespace quor
