// The profile gradient tool (op -994, "SPIEGF", command 1722): the common
// relief-tool pattern with a profile panel, the distance methods' menu and
// the re-apply of stored objects.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_tools/ProfileGradient.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr i16 kProfileGradientCommand = 1722;
// Texts of the tool (12600 and 12601 are ours in place of 1371 and 2693).
constexpr i16 kMsgGradientTitle = 12600, kMsgGradientNoProfile = 12601, kMsgGradientMethodTitle = 12602,
              kMsgGradientProfile = 1951, kMsgGradientBase = 1969, kMsgGradientStep = 1974,
              kMsgGradientSmoothing = 2163, kMsgGradientMethod = 1030, kMsgGradientScale = 712,
              kMsgGradientFrame = 2752, kMsgMethodNearest = 1440, kMsgMethodAverage = 2713,
              kMsgMethodInverse = 2640;

// The tool's values: numbers base, step, smoothing, method, Z scale, X
// scale, frame; text 0 the profile file.
enum : std::size_t { kPgBase, kPgStep, kPgSmoothing, kPgMethod, kPgZScale, kPgXScale, kPgFrame, kPgNumbers };
TProfileGradientParams ProfileGradientParamsOf(const TReliefToolValues& v);
void ProfileGradientValuesOf(const TProfileGradientParams& p, const std::string& profile, TReliefToolValues& v);

std::string GradientMethodCaption(TProfileMethod method);
std::string GradientMethodIcon(TProfileMethod method);
// The method side menu; any other result leaves the method as it was.
void GradientMethodMenu(TProfileMethod& method);

// The descriptor of the tool for the pattern.
const TReliefToolDescriptor& ProfileGradientDescriptor();
// new = 1 from command 1722, 0 re-edit of the object in VekAR1.TMP.
void ProfileGradientTool(u8 isNew);
void ProfileGradientCommand();
// Re-applies stored object n (its contours in VekAR1.TMP).
void ReapplyProfileGradient(i32 n);
// The object's line: the values of block n (the defaults without a line,
// ranges as every reader takes them) and the line for every contour.
void ReadSPIEGFObject(i32 n, TReliefToolValues& v);
bool WriteSPIEGFObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
