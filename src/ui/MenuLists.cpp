#include "ui/MenuLists.h"

namespace quor {

void InitMenuList(TMenuList& list) { list = TMenuList(); }

void SetMenuListStates(TMenuList& list, i16 state) { list.States.fill(state); }

}  // namespace quor
