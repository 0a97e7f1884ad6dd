// The line gradient tool (command 1717, the re-edit of "LINVER" objects):
// two profiles, the base height, the combine mode, the preview and the
// apply, run by the common pattern of the relief tools on a selection of
// one open segment.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/LineGradientForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

enum : i16 {
    kLineGradientEntryProfile1 = 1,
    kLineGradientEntryProfile2 = 2,
    kLineGradientEntryBase = 3,
    kLineGradientEntryMode = 4,
    kLineGradientEntryPreview = 5,
    kLineGradientEntryApply = 6,
};
constexpr i16 kMsgLineGradientTitle = 700, kMsgLineGradientBase = 1969, kMsgLineGradientNoProfile = 12601;
// The help tip while the segment is picked.
constexpr i16 kLineGradientPickTip = 1728;

// The values in the pattern's form: numbers[0] the base height, texts the
// two profile names.
void LineGradientDefaults(TReliefToolValues& v);
void ReadLINVERObject(i32 n, TReliefToolValues& v);
bool WriteLINVERObject(const std::string& selection, const TReliefToolValues& v);
TLineGradient LineGradientOf(const TReliefToolValues& v);
// A profile by its short name: without folder and extension, at most 20
// characters; "-" for none.
std::string ProfileShortName(const std::string& name);

const TReliefToolDescriptor& LineGradientDescriptor();
void ReliefToolLineGradient(u8 flag);
// Command 1717.
void LineGradientCommand();

}  // namespace quor
