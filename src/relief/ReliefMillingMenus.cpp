/*
 * Asks through a two-entry menu which kind the envelope tool gets, storing 2 for the first entry
 * and 3 for the second, while another result leaves the caller's value unchanged.
 */
#include "relief/ReliefMillingMenus.h"

#include "foundation/files/MessageTexts.h"
#include "ui/MenuLists.h"

namespace quor {

void ChooseEnvelopeToolKind(i16 column, i32& toolKind) {
    TMenuList menu;
    InitMenuList(menu);
    menu.X = i16(column * 8);
    menu.Y = 0;
    menu.Title = MessageText(kMsgEnvelopeKindTitle, -39);
    menu.Captions[0] = MessageText(kMsgEnvelopeExact, -39);
    menu.Keywords[0] = "RelFrKExakt";
    menu.Captions[1] = MessageText(kMsgEnvelopePointed, -39);
    menu.Keywords[1] = "RelFrSpitz";
    menu.Result = 1;
    RunMenuList(menu);
    if (menu.Result == 1) toolKind = 2;
    else if (menu.Result == 2) toolKind = 3;
}

}  // namespace quor
