// The stamp flank profile editor: the flank profile SPVERL.TMP (distance
// from the letter edge against height), the conical tool, the step between
// tool positions and the way the profile is used; a preview of the profile
// and the tool positions; and the depth curve VekAR12.TMP (distance from the
// edge against depth) that the stamp depth conversion reads.
//
// Other modules use: FlankProfileEditor (the stamp workspace in mode 0, the
// stamp conversion in mode 1), CheckFlankProfile and BuildStampDepthCurve
// (a depth curve without the window), and the stamp settings of parameter
// record 7 (ReadStampSettings / StampSettingsRefusal).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

constexpr const char* kFlankProfileFile = "SPVERL.TMP";
constexpr const char* kStampDepthCurveFile = "VekAR12.TMP";
constexpr const char* kFlankCentreFile = "VekAR1.TMP";
constexpr const char* kFlankOpenName = "VekAR2.TMP";
constexpr i32 kFlankProfileRecordsMax = 5000;
// The path header of the stamp path goes into the second per-layer file 11.
constexpr int kStampPathLayer = 11;

// Results of the profile check.
enum TFlankCheck : i16 {
    kFlankGood = 0,
    kFlankNoProfile = 10,   // empty, or nothing after the first move
    kFlankLeftOfStart = 11, // a point left of the start x (or no number)
    kFlankSecondContour = 12,
    kFlankBadZero = 27,     // not starting at (0, 0), or nothing to cut from
};

#pragma pack(push, 1)
// The stamp settings: bytes 30 to 51 of parameter record 7.
struct TStampSettings {
    f32 step;           // between tool positions, 0.01 .. 99.999 mm
    i32 toolNumber;     // slot of the tool table, 0 .. 199
    i32 profileType;    // 0 .. 7 (mode 0)
    f32 value;          // 0.01 .. 99.999 (mode 0): the profile width
    u8 correction[6];   // three pairs (mode, percentage) (mode 1)
};
#pragma pack(pop)
constexpr std::size_t kStampSettingsOffset = 30;
static_assert(sizeof(TStampSettings) == 22);
static_assert(offsetof(TPathParams, value30) == kStampSettingsOffset + offsetof(TStampSettings, step));
static_assert(offsetof(TPathParams, bytes34) == kStampSettingsOffset + offsetof(TStampSettings, toolNumber));
static_assert(offsetof(TPathParams, value38) == kStampSettingsOffset + offsetof(TStampSettings, profileType));
static_assert(offsetof(TPathParams, value42) == kStampSettingsOffset + offsetof(TStampSettings, value));
static_assert(offsetof(TPathParams, bytes46) == kStampSettingsOffset + offsetof(TStampSettings, correction));

TStampSettings StampSettingsOf(const TPathParams& record);
void PutStampSettings(TPathParams& record, const TStampSettings& settings);
TStampSettings ReadStampSettings();
// The message that refuses settings whose step lies outside 0.01 .. 99.999
// (or is no number) or whose tool number lies outside 0 .. 199; 0 when they
// are usable.
u16 StampSettingsRefusal(const TStampSettings& settings);
constexpr u16 kMsgStampStepRefused = 9080, kMsgStampToolRefused = 9081;

// Tests SPVERL.TMP: result as TFlankCheck, the extent of its points and
// the x of its first move.
void CheckFlankProfile(i16& result, TExtent2D& extent, f32& startX);
// Types 2 and 6 widen the tool-centre path; types 3 and 7 cut it at x = 0.
inline bool FlankTypeWidens(i32 type) { return type == 2 || type == 6; }
inline bool FlankTypeCuts(i32 type) { return (type & 3) == 3; }

// The depth curve from the tool-centre path in records: positions every
// step along the path (the first at 0 when rises, else at one step), y
// turned into (topY + radius) - y. onPosition, when set, sees each position
// before its y is turned. The records are written to VekAR12.TMP. Result
// 0, or kFlankBadZero for a cutting type without a point at x >= 0, or
// kFlankNoProfile for an unusable step or too few records (nothing written).
using TFlankPositionProc = void (*)(f32 x, f32 y);
i16 BuildStampDepthCurve(std::vector<TVectorRecord>& records, bool rises, f32 step, f32 radius, f32 topY, i32 type,
                         TFlankPositionProc onPosition = nullptr);

// The preview of the editor into the box (screen pixels): the profile is
// checked, the tool-centre path built into VekAR1.TMP, the depth curve
// computed and the positions drawn. Returns the check's result; width
// receives the profile's width when it is good.
struct TFlankBox {
    i32 left = 0, top = 0, right = 0, bottom = 0;
};
i16 DrawFlankPreview(const TToolRecord& tool, const TStampSettings& settings, const TFlankBox& preview,
                     const TFlankBox& info, f32& width);

// The editor window. result 3 = cancelled, else accepted; cosine receives
// cos(FWi) of the chosen tool in every case. Mode 0: profile type and value;
// mode 1: the three correction pairs.
void FlankProfileEditor(i16& result, f64& cosine, u8 mode);

}  // namespace quor
