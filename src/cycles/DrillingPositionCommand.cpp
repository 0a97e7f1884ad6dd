/*
 * Lets the user choose, from a three-entry menu at the mouse, where drill marks go, and hands the
 * choice to the mark commands. A pending selection is merged back and the current layer passes the
 * data check before the menu is built, so a refusal at either step ends the command with no mark
 * placed.
 */
#include "cycles/DrillingPositionCommand.h"

#include <algorithm>

#include "drawing/DataCheckDialog.h"
#include "drawing/DrillMarkCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"

namespace quor {

namespace {

constexpr i16 kMsgDrillPosTitle = 2639, kMsgDrillPosCentre = 1980, kMsgDrillPosCorners = 2640;
constexpr i16 kMsgDrillPosEdges = 2641, kMsgDrillPosExplain = 2642;
constexpr u8 kDrillPosCleanupFlags = 3;

std::string DrillPosText(i16 n) { return MessageText(n, -39); }

}  // namespace

// The returned list keeps only a pointer to lines, so the caller's array has to stay alive until
// the menu has run.
TMenuList DrillingPositionMenu(i16 x, i16 y, std::array<ShortString<39>, 11>& lines) {
    lines.fill(ShortString<39>{});
    lines[0] = DrillPosText(kMsgDrillPosExplain);
    lines[1] = DrillPosText(i16(kMsgDrillPosExplain + 1));
    TMenuList m;
    InitMenuList(m);
    m.X = x;
    // Near the top edge the menu is held at 0: y = 20 gives 0, y = 100 gives 68.
    m.Y = i16(std::max(y - 32, 0));
    m.Title = DrillPosText(kMsgDrillPosTitle);
    m.Captions[0] = DrillPosText(kMsgDrillPosCentre);
    m.Keywords[0] = "BohrungZentr";
    m.Captions[1] = DrillPosText(kMsgDrillPosCorners);
    m.Keywords[1] = "BohrungEcke";
    m.Captions[2] = DrillPosText(kMsgDrillPosEdges);
    m.Keywords[2] = "BohrungRand";
    m.TextLines = lines.data();
    m.Result = 1;
    return m;
}

void DrillingPositionCommand() {
    // A pending selection goes back into the current layer: emptying it
    // would lose the contours it took out of their layers.
    if (SelectionPresent != 0 && !MergeSelection()) return;
    if (!ConfirmDataCleanup(LayerTmpName(CurrentLayer), CurrentLayerColor(), kDrillPosCleanupFlags)) return;
    std::array<ShortString<39>, 11> lines{};
    TMenuList m = DrillingPositionMenu(MouseX, MouseY, lines);
    RunMenuList(m);
    // A result outside 1 to 3 falls through all the branches and places nothing.
    if (m.Result == 1) CentreDrillMark();
    else if (m.Result == 2) CornerDrillMarks(false);
    else if (m.Result == 3) CornerDrillMarks(true);
}

}  // namespace quor
