// The level and edge run tool (op -976, "RSSKAL", command 1773): the common
// relief-tool pattern over the relief as it is (each preview levels the
// relief of before the tool), its band modes and the re-apply that always
// levels the current relief anew.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/LevelEdgeRun.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr i16 kLevelToolCommand = 1773;
constexpr i16 kMsgLevelToolTitle = 2725, kMsgLevelFactor = 1736, kMsgLevelRadius = 3113, kMsgLevelRunOut = 3432,
              kMsgBandPath = 12603;

// The tool's values: numbers level factor, gradient type, radius, run-out,
// band mode, frame.
enum : std::size_t { kLvLevel, kLvType, kLvRadius, kLvRunOut, kLvBand, kLvFrame, kLvNumbers };
TLevelParams LevelParamsOf(const TReliefToolValues& v);
void LevelValuesOf(const TLevelParams& p, TReliefToolValues& v);

std::string BandModeCaption(TBandMode mode);
// The band entry: contours that are points or open paths stay on 0; else
// 0 becomes 1, 1 becomes 3 and anything else 0.
TBandMode NextBandMode(TBandMode mode, i32 kindFlags);

const TReliefToolDescriptor& LevelToolDescriptor();
void LevelTool(u8 isNew);
void LevelToolCommand();
void ReapplyLevelTool(i32 n);
void ReadRSSKALObject(i32 n, TReliefToolValues& v);
bool WriteRSSKALObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
