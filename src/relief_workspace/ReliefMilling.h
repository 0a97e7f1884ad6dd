// Relief milling in up to three stages: the working relief becomes the
// paths of a roughing stage (PLayer2.TMP), a second roughing stage
// (PLayer1.TMP) and a finishing stage (PLayer0.TMP), each with its own
// tool and strategy letter; command 9926 hands the stage paths to the
// export menu. The stage settings are the three 29-byte stage records of
// parameter record 25; the dialogs that edit them are ReliefMillingDialog.
//
// Each stage computes the tool envelope of the relief (the surface the
// tool tip follows) into SRELAR1.TMR, roughing stages on a copy reduced
// to a quarter of the step-over (SRELAR1.BAK) with the tool widened by one
// step of the copy, and hands it to the relief clearing drivers of
// src/clearing/ReliefClearing. docs/relief-milling.md has the readings.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "toolpath/PathParams.h"

namespace quor {

// ---- The stage record -----------------------------------------------------------

#pragma pack(push, 1)
struct TReliefStage {
    i16 tool;            // slot 0..199; negative switches the stage off
    u8 toolKind;         // envelope kind; the dialogs set 2
    char letter;         // strategy letter
    char side;           // 'A' outside inward, 'I'
    i16 stepPercent;     // of FrS + FrK, 1..2000
    i16 prePass;         // level depth of the pre-pass in per cent of FrS + FrK, 0..999
    i16 layers;          // Z layers 1..99
    char fullEnvelope;   // J/N: the envelope command's full resolution
    char widenArea;      // J/N: layer machining widens by the cutter
    char addOutline;     // J/N: layer machining adds the outline
    f32 pathAngle;       // degrees
    f32 spiralDistance;  // mm
    char clearingMode;   // layer machining: N lines, J contour-parallel
    f32 allowance;       // layer machining (mm)
    u8 switch27;         // stage 2 smooths the finishing envelope, stage 3 the finishing switch
    u8 reduce;           // stages 1 and 2: work on a reduced copy
};
#pragma pack(pop)
static_assert(sizeof(TReliefStage) == 29);
static_assert(offsetof(TReliefStage, toolKind) == 2);
static_assert(offsetof(TReliefStage, letter) == 3);
static_assert(offsetof(TReliefStage, side) == 4);
static_assert(offsetof(TReliefStage, stepPercent) == 5);
static_assert(offsetof(TReliefStage, prePass) == 7);
static_assert(offsetof(TReliefStage, layers) == 9);
static_assert(offsetof(TReliefStage, fullEnvelope) == 11);
static_assert(offsetof(TReliefStage, widenArea) == 12);
static_assert(offsetof(TReliefStage, addOutline) == 13);
static_assert(offsetof(TReliefStage, pathAngle) == 14);
static_assert(offsetof(TReliefStage, spiralDistance) == 18);
static_assert(offsetof(TReliefStage, clearingMode) == 22);
static_assert(offsetof(TReliefStage, allowance) == 23);
static_assert(offsetof(TReliefStage, switch27) == 27);
static_assert(offsetof(TReliefStage, reduce) == 28);

// Parameter record 25: stage 1 at byte 0, stage 2 at 29, stage 3 at 58.
struct TReliefStages {
    std::array<TReliefStage, 3> stage;
};
static_assert(sizeof(TReliefStages) == 87);
constexpr i16 kReliefStagesRecord = 25;

// Limits of the stage values, the same in the dialogs and on load.
constexpr i16 kStageToolMax = 199, kStepPercentMin = 1, kStepPercentMax = 2000, kPrePassMax = 999;
constexpr i16 kStageLayersMin = 1, kStageLayersMax = 99;
// Layer counts as stored: the layer milling (1760, 1761) keeps up to 1000
// in stage 1's block, so a load keeps them (the stages cut at most 100).
constexpr i16 kStoredLayersMax = 1000;

// Record 25 as stored, every stage bounded (BoundReliefStage).
void LoadReliefStages(TReliefStages& stages);
void SaveReliefStages(const TReliefStages& stages);
// Tool numbers outside -1..199 switch the stage off (-1); step-over,
// pre-pass and layers are clamped into the limits (layers 1..1000); an angle or a
// distance that is no number becomes 0 or 5 mm; letters that are no
// letters become 'B', a side other than A/I becomes 'A'.
void BoundReliefStage(TReliefStage& stage);
// The finishing defaults of command 1787: tool 199, strategy b, side A,
// step-over 50, layers 1, angle 45 degrees, distance 5 mm, switches set.
void ReliefStageThreeDefaults(TReliefStage& stage);

// ---- Further settings of the stage engines ---------------------------------------------

struct TStageSettings {
    f32 zOffset = 0;      // record 0, f32 at 95 (a negative value counts as 0)
    f32 rampAngle = 90;   // record 0, f32 at 71 (degrees)
    f32 tolerance = 0;    // record 0, f32 at 99 (the path tolerance of the options)
    f32 angle = 0;        // record 5, f32 at 82, in radians
    TPathParams offsets{};  // record 7 whole
};
void LoadStageSettings(TStageSettings& settings);

// ---- Files ---------------------------------------------------------------------------

constexpr const char* kStageCopyFile = "SRELAR1.BAK";
constexpr const char* kStageEnvelopeFile = "SRELAR1.TMR";
constexpr const char* kMillingBoundaryFile = "VekArZw.TMP";

// ---- Engines ---------------------------------------------------------------------------

// Tool widened for an envelope on a grid of these steps: SnR and FrS grow
// by f max(dx, dy), f = 2 for the low three bits of the kind 0 or 1, else 1.
void WidenToolByStep(TToolRecord& tool, u8 kind, f32 dx, f32 dy);

// The envelope of the source for a tool into the target. With reduce set
// the source is first reduced into SRELAR1.TMR to the cell PercentOfSum of
// tip width, corner radius and 25 per cent and the tool widened by the
// copy's step; clear, the envelope comes straight from the source. Leaves
// ReliefIoState as the steps left it; SRELAR1.TMR is deleted.
void ReducedToolEnvelope(std::string_view source, std::string_view target, f32 FrS, f32 FWi, f32 FrK, f32 SnR,
                         u8 kind, bool reduce);

// Roughing stages (stage 1 into PLayer2.TMP, stage 2 into PLayer1.TMP).
// Failures stay in ReliefIoState for TakeReliefResult; SRELAR1.* are
// deleted whatever happened.
void MillStageOne(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                  bool reduce, bool zSign, u8 toolKind, char letter, char side, f32 prePass, f32 zOffset,
                  f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle, const TPathParams& offsets,
                  f32 tolerance);
void MillStageTwo(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                  bool reduce, bool zSign, u8 toolKind, char letter, char side, f32 zOffset, f32 rampAngle,
                  i32 layers, f32 angle, f32 distance, f32 pathAngle, const TPathParams& offsets, f32 tolerance);
// Finishing stage into PLayer0.TMP, on the working relief's full grid.
void MillStageThree(std::string_view relief, std::string_view boundary, const TToolRecord& tool, f32 stepPercent,
                    bool smooth, bool finishing, bool zSign, u8 toolKind, bool prePassOn, char letter, char side,
                    f32 prePass, f32 zOffset, f32 rampAngle, i32 layers, f32 angle, f32 distance, f32 pathAngle,
                    const TPathParams& offsets, f32 tolerance);

// The letters a roughing stage mills; any other leaves its file with the
// tool header alone.
bool StageOneMillsLetter(char letter);

}  // namespace quor
