// The sculpting tool (op -958, "SCULPT", command 1821): the common
// relief-tool pattern over the sculpting kernel (Sculpting.h), its side
// menu's captions and the object's line.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "relief_tools/Sculpting.h"

namespace quor {

constexpr i16 kSculptingCommand = 1821;
// Texts: 14400-14418 are ours (the built-in wording of the tool).
constexpr i16 kMsgSculptFileMissing = 14400, kMsgSculptTitle = 14402, kMsgSculpt3DMode = 14403,
              kMsgSculptHeight = 14404, kMsgSculptGradient = 14405, kMsgSculptProcedureFirst = 14406,
              kMsgSculptModeFirst = 14409, kMsgSculptError = 14413, kMsgSculptGradientFirst = 14414;
// A file name holding a double quote cannot be stored in an object's line.
constexpr i16 kMsgQuotedFileName = 14419;
constexpr i16 kMsgSculptProcedure = 3462, kMsgSculptReliefFile = 697, kMsgSculptRadius = 3113,
              kMsgSculptExtentX = 1982, kMsgSculptExtentY = 1983, kMsgSculptFlat = 703, kMsgSculptAngle = 1000,
              kMsgSculptRotate = 3467, kMsgSculptPosition = 1980, kMsgSculptBase = 1969;

// The tool's values: the numbers in the order of the stored line without
// the file name (text 0) and the combine mode (the values' mode).
enum : std::size_t {
    kScProcedure, kScRadius, kScHeightMode, kScExtentX, kScExtentY, kScHeight, kScFlat, kScAngle, kScRotate,
    kScGradient, kScPositionX, kScPositionY, kScBase, kScNumbers
};
TSculptParams SculptParamsOf(const TReliefToolValues& v);
void SculptValuesOf(const TSculptParams& p, TReliefToolValues& v);

std::string SculptProcedureCaption(TSculptProcedure procedure);
std::string SculptHeightModeCaption(TSculptHeightMode mode);
std::string SculptRotateCaption(i32 rotate);
std::string SculptGradientCaption(i32 gradient);
std::string SculptGradientIcon(i32 gradient);
// The gradient entry's cycle: 0 to 1, 1 to 2, 2 or 3 to 4, 4 to 5, else 0.
i32 NextSculptGradient(i32 gradient);

// Procedure 1 needs an existing relief file: otherwise the error box, the
// name cleared and false.
bool CheckSculptReliefFile(TSculptProcedure procedure, std::string& name);

const TReliefToolDescriptor& SculptingDescriptor();
// new = 1 from command 1821, 0 re-edit of the object in VekAR1.TMP.
void SculptingTool(u8 isNew);
void SculptingCommand();
// Re-applies stored object n (its contours in VekAR1.TMP).
void ReapplySculpting(i32 n);
void ReadSCULPTObject(i32 n, TReliefToolValues& v);
bool WriteSCULPTObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
