// The 2D path player without its screen: a tool marker moved along the
// records of a path file at the programmed feed, each segment cut into
// sub-steps of 100 ms of travel with the travel time slept after each, so a
// simulation takes about as long as the milling at the chosen feed factor.
// Drawing, keys and the clock come from a TPlayerHost (the program's view
// and platform clock, or a fake in tests).
#pragma once

#include <functional>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"

namespace quor {

constexpr f32 kPlayerRapidFeed = 5.0f;   // m/min, rapid moves whatever the factor
constexpr i16 kPlayerRapidColour = 7;
constexpr f64 kPlayerSubStepMs = 100.0;  // travel time of one sub-step
constexpr f64 kPlayerSleepMaxMs = 5000.0;
constexpr i64 kPlayerSubStepsMax = 100000;  // sub-steps of one segment at most

// The track of the tool in pixels (InitTrackState): the widths at the last
// two end points, the last end point, the clip box (the view's extent and
// 100 pixels more on each side) and the view height.
struct TTrackState {
    f32 previousWidth = 0, currentWidth = 0;
    f32 lastX = 0, lastY = 0;
    TExtent2D clip{};
    i32 viewHeight = 0;
    bool startCap = true;  // the next piece starts a track (after a move)
};
void InitTrackState(TTrackState& track, const TExtent2D& viewExtent, f32 viewScale, i32 viewHeight,
                    f32 startWidth);
// The cut width of the tool at depth z in mm (FEt set to z).
f32 PlayerTrackWidth(const TToolRecord& tool, f32 z);

struct TPlayerState {
    f32 x = 0, y = 0, z = 0;
    u8 lastKind = 0;
    bool firstMove = true, aborted = false;
    f32 feed = 1.0f, depth = 0.0f, factor = 1.0f, toolWidth = 0.0f;
    i16 colour = 12;
    bool track = false, rapid = false;
    TToolRecord tool{};
    TTrackState trackState;
    f64 sleptMs = 0;     // travel time asked for so far
    f64 sleepCarry = 0;  // fraction of a millisecond not slept yet
};

struct TPlayerHost {
    std::function<void(i32 ms)> sleep;
    std::function<u8()> key;
    std::function<bool()> confirmAbort;
    std::function<bool(f32& factor)> askFeedFactor;
    // The marker (XOR: drawing it twice erases it) at a point.
    std::function<void(const TPlayerState&, f32 x, f32 y)> marker;
    // A piece from the current position to the point: a track piece of the
    // tool's width at z with track, else a thin line in the colour.
    std::function<void(const TPlayerState&, f32 x, f32 y, f32 z, i16 colour, bool track)> lineTo;
    // The view pen to a point without drawing.
    std::function<void(f32 x, f32 y)> jumpTo;
    // The tool changed (width, profile and factor shown, track state reset).
    std::function<void(TPlayerState&)> toolChanged;
    // The colour of a layer switch record (layer 0..50, clamped).
    std::function<i16(i32 layer)> layerColour;
    // The track width back to the tip after a move.
    std::function<void(TPlayerState&)> trackReset;
};

// One segment to (x, y, z) at the feed (m/min): n = trunc(d / sub-step)
// inner points and the target, a sleep of the travel time after each; z
// below 0 is taken as 0. Returns false when Esc aborted it.
bool PlaySegment(TPlayerState& s, const TPlayerHost& host, u8 kind, i16 colour, bool track, f32 feed, f32 z,
                 f32 y, f32 x);
// The records of one block of the file; false once the player was aborted
// (Esc, CamError 1).
bool PlayPathRecords(TPlayerState& s, const TPlayerHost& host, const TVectorRecord* records, i32 count);

}  // namespace quor
