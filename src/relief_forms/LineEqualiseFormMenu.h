// The line equalisation's tool (command 1725, item 5 of the special-forms
// menu, the re-edit and rebuild of "LINIEA" objects): the guide entered as
// two points (a right click at the second makes it a point), the height,
// the profile and column-step cycles, the combine mode, preview and apply
// on the common pattern of the relief tools.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/LineEqualiseForm.h"

namespace quor {

constexpr i16 kLineEqualiseCommand = 1725;
// Texts: title, guide entry, height, the first of the three profiles, the
// column step, the two point prompts.
constexpr i16 kMsgLineEqualTitle = 1952, kMsgLineEqualGuide = 1953, kMsgLineEqualLevel = 1736,
              kMsgLineEqualLinear = 2570, kMsgLineEqualStep = 1974, kMsgLineEqualFirst = 11,
              kMsgLineEqualSecond = 12;

// The tool (1 new, 0 the re-edit of the object in VekAR1.TMP).
void ReliefToolLineEqualise(u8 isNew);
void NewLineEqualisation();
// The rebuild entry of object n.
void ReapplyLineEqualisationObject(i32 n);

}  // namespace quor
