// The poly radius tool (command 1807, special forms item 10, the re-edit
// of "POLYRA" objects) on the common relief tool pattern: side menu 1 the
// profile, 2 the target height, 3 the base height, 4 the combine mode,
// 5 the preview (computed with COPY), 6 apply. The selection must be one
// straight line. The computation is PolyRadiusForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/PolyRadiusForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

enum : i16 {
    kPolyRadiusEntryProfile = 1,
    kPolyRadiusEntryTarget = 2,
    kPolyRadiusEntryBase = 3,
    kPolyRadiusEntryMode = 4,
    kPolyRadiusEntryPreview = 5,
    kPolyRadiusEntryApply = 6,
};
// Texts: the profile, the target height and its stepper's caption, the base
// height, an empty profile name.
constexpr i16 kMsgPolyRadiusProfile = 1951, kMsgPolyRadiusTarget = 4248, kMsgPolyRadiusTargetCaption = 19504,
              kMsgPolyRadiusBase = 1969, kMsgPolyRadiusNoProfile = 12601;
constexpr i16 kPolyRadiusTargetRow = 6;
constexpr f32 kPolyRadiusTargetStep = 0.1f, kPolyRadiusTargetMax = 1000.0f;

// The values in the pattern's order: numbers target height, base height;
// the profile name as the one text.
enum : std::size_t { kPolyRadiusTarget, kPolyRadiusBase, kPolyRadiusNumbers };
TPolyRadius PolyRadiusOf(const TReliefToolValues& v);
TReliefToolValues PolyRadiusValuesOf(const TPolyRadius& p);

const TReliefToolDescriptor& PolyRadiusDescriptor();
void ReliefToolPolyRadius(u8 flag);
void NewPolyRadius();
void ReapplyPolyRadiusObject(i32 n);
void ReadPOLYRAObject(i32 n, TReliefToolValues& v);
bool WritePOLYRAObject(const std::string& selection, const TReliefToolValues& v);

}  // namespace quor
