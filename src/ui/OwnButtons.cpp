#include "ui/OwnButtons.h"

namespace quor {

u8 ToolBarKind = 1;

void InitOwnButtons() { ToolBarKind = 1; }

}  // namespace quor
