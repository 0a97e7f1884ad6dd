// Feed control by the load on the tool: the stock is simulated as a height
// grid over a path block, the tool is moved along the block in small steps,
// and at every step the engagement angle (the arc of the tool circle that
// still meets material) is measured before the material under the tool is
// removed. A copy of the block then goes to the target layer with feed
// records that raise the feed where the angle is small and lower it where it
// is large. The settings live in parameter record 83.
//
// ToolLoadControlBlock is the per-block routine; command 664 and the
// clearing automat call it. While it runs, the working relief file holds the
// stock grid "DEFREL"; the user's working relief is kept aside under
// kToolLoadReliefKeep and put back afterwards (per call, or once per command
// inside a TToolLoadReliefKeeper).
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
// Parameter record 83.
struct TToolLoadSettings {
    f32 upperAngle;            // degrees; above it the feed is lowered
    f32 lowerAngle;            // degrees; below it the feed is raised
    f32 feedAbove;             // % of the tool's feed above the upper angle
    f32 feedBelow;             // % of the tool's feed below the lower angle
    u16 targetLayer;
    ShortString<255> targetFile;  // LayerTmpName(targetLayer)
};
// One sample point of a block, also the record of the work file.
struct TToolLoadSample {
    u8 mark;        // 1 contour start or the first sample after it, 2 on the path
    u8 kind;        // record kind to write for the point: 10
    f32 x, y, z;    // mm; z 0 at a contour start
    f32 direction;  // of travel, radians 0..2 pi
    i32 source;     // index of the record whose segment holds it (or the move-to)
    f32 load;       // mean material removed under the tool, in height steps
    i32 angle;      // engagement angle, whole degrees 0..179
};
#pragma pack(pop)
static_assert(sizeof(TToolLoadSettings) == 274);
static_assert(offsetof(TToolLoadSettings, targetLayer) == 16);
static_assert(offsetof(TToolLoadSettings, targetFile) == 18);
static_assert(sizeof(TToolLoadSample) == 30);
static_assert(offsetof(TToolLoadSample, direction) == 14);
static_assert(offsetof(TToolLoadSample, source) == 18);
static_assert(offsetof(TToolLoadSample, load) == 22);
static_assert(offsetof(TToolLoadSample, angle) == 26);
static_assert(std::is_trivially_copyable_v<TToolLoadSample>);

constexpr i32 kToolLoadRecord = 83;
constexpr i32 kToolLoadRecordSize = 274;
// CamError codes: a block larger than 5000 mm (or with a point that is not
// a finite number), a tool without a usable profile, too many samples.
constexpr i32 kCamErrToolLoadBlockTooLarge = 140;
constexpr i32 kCamErrToolLoadNoProfile = 141;
constexpr i32 kCamErrToolLoadTooManySamples = 142;
constexpr i32 kToolLoadSampleLimit = 200000;
// Samples are this many grid steps apart.
constexpr i32 kToolLoadSampleSteps = 20;
// A cell cut less deep than this many height steps still holds material.
constexpr i32 kToolLoadMaterialBelow = 1000;
constexpr i32 kToolLoadDirections = 120;
// Work files (work directory).
inline const char* const kToolLoadSampleFile = "_WZLastPkt01.tmp";
// Where the user's working relief waits while the stock grids use its name.
inline const char* const kToolLoadReliefKeep = "RELAR0.UMK";
// Feed record written into the adjusted block: kind 156, x the feed, y the
// tool's depth and value its retract height.
constexpr u8 kToolLoadFeedKind = 156;

TToolLoadSettings ReadToolLoadSettings();
void WriteToolLoadSettings(const TToolLoadSettings& settings);

// The feed at an engagement angle (strict comparisons): below the lower
// angle vxy / 100 x feedBelow, above the upper angle vxy / 100 x feedAbove,
// otherwise vxy.
f32 FeedByAngle(i32 angle, f32 vxy, const TToolLoadSettings& settings);

// Grid step of a block whose grown size rounds to n mm; 0 beyond 5000 mm
// (and for negative n).
f32 StockGridStep(i32 n);

// The stock over a block: cells hold the depth cut so far in height steps.
struct TStockGrid {
    f32 x0 = 0, y0 = 0;  // cell (0, 0)
    f32 step = 1;        // mm, x and y
    f32 heightStep = 0.001f;
    i32 columns = 0, rows = 0;
    std::vector<i16> cells;  // row-major from y0 up
    i16 At(i32 c, i32 r) const { return cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)]; }
};

// Grows the extent (x, y; z in value) by 1.5 w and 10 % of the depth range,
// picks the steps, writes the working relief "DEFREL" of zero cells and
// fills the grid. False with CamError 140 when the block is too large or
// not finite (nothing allocated then).
bool CreateStockRelief(const TExtent3D& extent, f32 w, TStockGrid& grid);

// Samples along the block's path every spacing mm (see TToolLoadSample);
// never more than the limit + 1 (the caller checks the limit).
void SampleBlockPath(const TVectorRecord* records, i32 count, f32 spacing, std::vector<TToolLoadSample>& samples);

// The direction table: 120 directions 3 degrees apart, cell offsets at r
// cells.
struct TToolLoadDirections {
    i32 angle[kToolLoadDirections];
    i32 dx[kToolLoadDirections];
    i32 dy[kToolLoadDirections];
};
void BuildDirectionTable(f64 radiusCells, TToolLoadDirections& table);

// Engagement angle of a sample in whole degrees (0..179): the front half
// circle of the tool is scanned for cells holding material.
i32 EngagementAngle(const TStockGrid& grid, const TToolLoadDirections& table, const TToolLoadSample& sample);

// The tool's side profile as samples (TProfileCurve of the relief module,
// passed as its fields to keep this header light).
struct TToolLoadProfile {
    std::vector<f32> samples;  // 2000
    f32 length = 0, step = 0, tip = 0;
    bool flat = false;
};
// Removes the material under the tool at the sample; the mean increase of
// the cells inside the disc (0 without cells).
f32 RemoveStockAt(TStockGrid& grid, const TToolLoadProfile& profile, const TToolLoadSample& sample);

// Appends the block to the target file with feed records from the samples
// (kind 2 only): a feed record (kind 156, x the feed, y the tool's depth,
// value its retract height) and a
// line-to at the sample wherever the feed changes; the block's records in
// between as they are. header and end, when given, are written before and
// after it.
void WriteFeedAdjustedBlock(const TVectorRecord* records, i32 count, const TToolRecord& tool,
                            const std::vector<TToolLoadSample>& samples, const TToolLoadSettings& settings,
                            const std::string& targetFile, const std::vector<TVectorRecord>* header = nullptr,
                            const std::vector<TVectorRecord>* end = nullptr);

// Processes one path block and appends its feed-adjusted copy to the target
// layer of record 83. CamError 0 on success; the line-to records of the
// caller's array get the tool depth as z.
void ToolLoadControlBlock(TVectorRecord* records, i32 count, const TToolRecord& tool);
// The same with the adjusted block written inside a copy of its path header
// and end record (nothing at all when the block fails).
void ToolLoadControlBlockInHeader(TVectorRecord* records, i32 count, const TToolRecord& tool,
                                  const std::vector<TVectorRecord>& header, const std::vector<TVectorRecord>& end);

// Keeps the user's working relief aside for its lifetime: blocks processed
// meanwhile use the working relief name for their stock grids, and the
// user's relief (or its absence) is back when the keeper ends.
class TToolLoadReliefKeeper {
public:
    TToolLoadReliefKeeper();
    ~TToolLoadReliefKeeper();
    TToolLoadReliefKeeper(const TToolLoadReliefKeeper&) = delete;
    TToolLoadReliefKeeper& operator=(const TToolLoadReliefKeeper&) = delete;

private:
    bool outer_;
};

}  // namespace quor
