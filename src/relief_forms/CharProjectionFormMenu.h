// The character projection's tool (command 1800, item 8 of the
// special-forms menu, the re-edit and rebuild of "STREKA" objects): the
// profile panel and choice, the fill switch, the base height, preview (ADD
// for a new object, the stored mode for a re-edit) and apply (always OR)
// on the common pattern of the relief tools, without a combine-mode entry.
#pragma once

#include "platform/Pascal.h"
#include "relief_forms/CharProjectionForm.h"

namespace quor {

constexpr i16 kCharProjectionCommand = 1800;
// Texts: title, the fill entry.
constexpr i16 kMsgCharProjTitle = 2220, kMsgCharProjFill = 2221;

// The tool (1 new, 0 the re-edit of the object in VekAR1.TMP).
void ReliefToolCharProjection(u8 isNew);
void NewCharProjection();
// The rebuild entry of object n.
void ReapplyCharProjectionObject(i32 n);

}  // namespace quor
