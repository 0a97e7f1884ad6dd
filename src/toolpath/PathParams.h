// The job-wide path and correction options: parameter record 7. The same
// 107 bytes are stored in correction parameter sets, so the layout is a file
// format.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr int kPathParamsRecord = 7;

#pragma pack(push, 1)
struct TPathParams {
    f32 A2;               // rounding angle of the offset rings, degrees
    f32 A3;               // rounding angle of an area's first offset
    f32 ÜZ;               // angle, degrees
    f32 ÜO;               // angle, degrees
    f32 value16;
    u8 GL;                // correction side: 1 right, 0 left
    u8 PN;                // thinning choice 1..6
    u8 DC;
    u8 BL;                // choice 1..3
    u8 SI;                // choice 1..3
    u8 AZ;                // 0: work layer 10 is written last
    u8 AV;                // 1: clearing links may have any length
    u8 AN;
    u8 flag28;
    u8 flag29;
    f32 value30;
    u8 bytes34[4];
    i32 value38;
    f32 value42;
    u8 bytes46[6];
    u8 stampOption1;      // 1 = no
    u8 stampOption2;      // 1 = no
    u8 layerEnabled[16];  // work layers 0..15 switched on
    f32 value70;
    u8 byte74;
    i16 value75;
    f32 value77;
    f32 value81;
    f32 value85;
    i16 value89;
    f32 value91;
    f32 value95;
    f32 value99;
    u8 byte103;
    u8 byte104;
    u8 byte105;
    char char106;
};
#pragma pack(pop)

static_assert(sizeof(TPathParams) == 107);
static_assert(offsetof(TPathParams, A3) == 4);
static_assert(offsetof(TPathParams, ÜZ) == 8);
static_assert(offsetof(TPathParams, ÜO) == 12);
static_assert(offsetof(TPathParams, GL) == 20);
static_assert(offsetof(TPathParams, PN) == 21);
static_assert(offsetof(TPathParams, AZ) == 25);
static_assert(offsetof(TPathParams, flag29) == 29);
static_assert(offsetof(TPathParams, value30) == 30);
static_assert(offsetof(TPathParams, value38) == 38);
static_assert(offsetof(TPathParams, bytes46) == 46);
static_assert(offsetof(TPathParams, stampOption1) == 52);
static_assert(offsetof(TPathParams, layerEnabled) == 54);
static_assert(offsetof(TPathParams, value70) == 70);
static_assert(offsetof(TPathParams, value75) == 75);
static_assert(offsetof(TPathParams, value89) == 89);
static_assert(offsetof(TPathParams, value99) == 99);
static_assert(offsetof(TPathParams, char106) == 106);
static_assert(std::is_trivially_copyable_v<TPathParams>);

// Command numbers of the two session-log lines.
constexpr u16 kLogPathAngles = 9803;
constexpr u16 kLogPathFlags = 9804;

// Record 7 out of the parameter store.
TPathParams ReadPathParams();

// The two session-log lines of the record's values (each at most 80).
std::string PathParamsAnglesLine(const TPathParams& p);
std::string PathParamsFlagsLine(const TPathParams& p);
// Reads record 7 and appends both lines to the session log.
void LogPathParameters();

// The button of work layer n (0..11) in the stamp workspace's work-layer
// choice: its caption and colour code, from the layer's file.
struct TWorkLayerButton {
    std::string caption;
    i16 colour = 0;
};
constexpr i16 kWorkLayerMissingColour = 260;
constexpr u16 kMsgWorkLayer10 = 1439;
constexpr u16 kMsgWorkLayer11 = 1440;
TWorkLayerButton WorkLayerButton(int n);

}  // namespace quor
