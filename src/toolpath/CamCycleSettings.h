// Record layouts of the milling cycles the path builder reads: the shared
// cycle record (parameter record 32), one layer's pocket entry (record 80,
// one entry per layer) and the stamp-layer pass table (record 43).
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

#pragma pack(push, 1)
struct TCamCycleParams {
    i16 toolSlot;          // 0: slot of the tool table
    f32 allowance;         // 2: added to the tool's width at depth
    i16 machiningKind;     // 6: 1 2D, 2 2D+3D, 3 3D
    i16 orientation;       // 8: side, 1 raised (outside), 2 recessed (inside)
    i16 sideCode;          // 10: cutting direction 1..2; 2 = correction to the other side
    i16 areaClearing;      // 12: 1 lines linked, 2 lines in the boundary, 3 rings, 4 none
    i16 spiralKind;        // 14: spiral pocket 1 contour spiral, 2 circle spiral
    f32 lineAngle;         // 16: degrees
    f32 overlap;           // 20: percent
    f32 roundingAngle;     // 24: degrees, 5..180
    i16 targetLayer;       // 28
    char deleteSource;     // 30: 'J' the source contours go
    f32 value31;
    f32 value35;
    u8 value39, value40, value41;
    i16 millingPathKind;   // 42
    f32 secondDistance;    // 44
    char storeWithTool;    // 48: 'J' header and end record around the path
    i16 inlayTool;         // 49
    i16 inlayLayer;        // 51
    f32 inlayShoulder;     // 53
    f32 inlayDepth;        // 57
    u8 inlayVariant;       // 61
    f32 finishPercent;     // 62
    i16 laserSet;          // 66
    f32 laserSpacing;      // 68
    u8 formKind;           // 72: 1 short form, 2 full form
    f32 chamferSize;       // 73
    f32 roundOverRadius;   // 77
    i32 roundOverPasses;   // 81
    f32 chamferExtra;      // 85
    f32 fixedOffset;       // 89: above 0 replaces the tool-based offset
    i16 chamferTool;       // 93
    i16 roundOverTool;     // 95
    f32 convFeedPercent;   // 97: conventional-feed percentage; below 99.99 the feed is reduced
    char circleLinks;      // 101: 'J' circle spirals linked
    f32 channelWidth;      // 102: trochoid channel width, mm
    f32 spiralPitch;       // 106: spiral contour pitch, mm
    u8 rest110[9];         // 110..118: fields of other cycles
};

struct TLayerCamSettings {
    i16 value0;            // 0: not used by the layer milling
    i16 targetLayer;       // 2: -1 none
    f32 allowance;         // 4
    i16 machiningKind;     // 8
    i16 orientation;       // 10: side
    i16 sideCode;          // 12: cutting direction
    f32 roundingAngle;     // 14
    i16 areaClearing;      // 18
    f32 overlap;           // 20
    f32 lineAngle;         // 24
    char depthPasses;      // 28: 'J' split into depth passes
    f32 mirrorDepth;       // 29
    f32 passDepth;         // 33
    f32 rampAngle;         // 37
    char passOrder;        // 41
    i16 passDivision;      // 42
    // The area clearing of command 864 and its automat (command 865 edits them).
    i16 strategy;          // 44: 1..8 (8 the automat)
    f32 conventionalFeed;  // 46: percent of the feed on conventional stretches, 0..100
    char cornerFinishing;  // 50: 'J' the contour pass gets its corners treated
    i16 criterion;         // 51: low byte the automat's criterion 1..6; 0x100 no pendulum milling
    f32 rapidFeed;         // 53: m/min, 1..50
    char circleLinks;      // 57: 'J' circle spirals linked
    char toolLoad;         // 58: 'J' feed control by the tool load
    f32 loadUpperAngle;    // 59: degrees, 60..180
    f32 loadLowerAngle;    // 63: degrees, 0..90, below the upper one
    f32 loadFeedAbove;     // 67: percent, 2..100
    f32 loadFeedBelow;     // 71: percent, 100..500
};

struct TStampPassSettings {
    i16 passCount[11];
    char division[11];
    f32 rampAngle[11];
    f32 mirrorDepth;
};
#pragma pack(pop)

constexpr int kLayerCamEntries = 51;

static_assert(sizeof(TCamCycleParams) == 119);
static_assert(offsetof(TCamCycleParams, allowance) == 2);
static_assert(offsetof(TCamCycleParams, areaClearing) == 12);
static_assert(offsetof(TCamCycleParams, lineAngle) == 16);
static_assert(offsetof(TCamCycleParams, targetLayer) == 28);
static_assert(offsetof(TCamCycleParams, deleteSource) == 30);
static_assert(offsetof(TCamCycleParams, millingPathKind) == 42);
static_assert(offsetof(TCamCycleParams, storeWithTool) == 48);
static_assert(offsetof(TCamCycleParams, inlayVariant) == 61);
static_assert(offsetof(TCamCycleParams, laserSpacing) == 68);
static_assert(offsetof(TCamCycleParams, formKind) == 72);
static_assert(offsetof(TCamCycleParams, roundOverPasses) == 81);
static_assert(offsetof(TCamCycleParams, fixedOffset) == 89);
static_assert(offsetof(TCamCycleParams, roundOverTool) == 95);
static_assert(offsetof(TCamCycleParams, convFeedPercent) == 97);
static_assert(offsetof(TCamCycleParams, circleLinks) == 101);
static_assert(offsetof(TCamCycleParams, channelWidth) == 102);
static_assert(offsetof(TCamCycleParams, spiralPitch) == 106);
static_assert(offsetof(TCamCycleParams, rest110) == 110);
static_assert(sizeof(TLayerCamSettings) == 75);
static_assert(offsetof(TLayerCamSettings, roundingAngle) == 14);
static_assert(offsetof(TLayerCamSettings, areaClearing) == 18);
static_assert(offsetof(TLayerCamSettings, lineAngle) == 24);
static_assert(offsetof(TLayerCamSettings, depthPasses) == 28);
static_assert(offsetof(TLayerCamSettings, passOrder) == 41);
static_assert(offsetof(TLayerCamSettings, passDivision) == 42);
static_assert(offsetof(TLayerCamSettings, strategy) == 44);
static_assert(offsetof(TLayerCamSettings, conventionalFeed) == 46);
static_assert(offsetof(TLayerCamSettings, cornerFinishing) == 50);
static_assert(offsetof(TLayerCamSettings, criterion) == 51);
static_assert(offsetof(TLayerCamSettings, rapidFeed) == 53);
static_assert(offsetof(TLayerCamSettings, circleLinks) == 57);
static_assert(offsetof(TLayerCamSettings, toolLoad) == 58);
static_assert(offsetof(TLayerCamSettings, loadUpperAngle) == 59);
static_assert(offsetof(TLayerCamSettings, loadLowerAngle) == 63);
static_assert(offsetof(TLayerCamSettings, loadFeedAbove) == 67);
static_assert(offsetof(TLayerCamSettings, loadFeedBelow) == 71);
static_assert(sizeof(TStampPassSettings) == 81);
static_assert(offsetof(TStampPassSettings, division) == 22);
static_assert(offsetof(TStampPassSettings, rampAngle) == 33);
static_assert(offsetof(TStampPassSettings, mirrorDepth) == 77);
static_assert(std::is_trivially_copyable_v<TCamCycleParams>);
static_assert(std::is_trivially_copyable_v<TLayerCamSettings>);

}  // namespace quor
