/*
 * Offers the background operations in a list at the mouse and runs the chosen one, after checking
 * that the reliefs it reads are usable.
 */
#include "relief/BackgroundDifferenceMenu.h"

#include <string>

#include "drawing/RedrawCommands.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "relief/BackgroundDifference.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"

namespace quor {

namespace {

constexpr i16 kBdmStateNormal = 1;
constexpr i32 kBdmEntries = 4;

}  // namespace

void BuildBackgroundDifferenceList(TMenuList& list, i16 mouseX, i16 mouseY) {
    InitMenuList(list);
    list.X = mouseX;
    list.Y = i16(mouseY - 32);
    list.Title = MessageText(kMsgBackgroundDiffTitle, -kMessageTextLength);
    for (i32 k = 0; k < kBdmEntries; ++k) {
        list.Captions[std::size_t(k)] = MessageText(i16(kMsgBackgroundDiffEntry1 + k), -kMessageTextLength);
        list.Keywords[std::size_t(k)] = "";
        list.States[std::size_t(k)] = kBdmStateNormal;
    }
    list.Result = 1;
}

void BackgroundDifferenceMenu() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(u16(kMsgBackgroundDiffNothing));
        return;
    }
    TMenuList list;
    i16 x = 0, y = 0;
    ReadMouse(x, y);
    BuildBackgroundDifferenceList(list, x, y);
    RunMenuList(list);
    // Entry 4 is handled before the background check because it creates that file and reads only
    // the working relief, which stays unchanged and needs no redraw.
    if (list.Result == 4) {
        ShiftReliefCopy(CurrentReliefFile, kReliefBackgroundFile, kBackgroundShiftColumns, kBackgroundShiftRows);
        return;
    }
    if (list.Result < 1 || list.Result > 3) return;
    if (!ReliefFileUsable(kReliefBackgroundFile)) {
        ShowErrorNumber(u16(kMsgBackgroundDiffNothing));
        return;
    }
    // The backup has to be copied before the combination replaces the working relief. Results 1 to
    // 3 map onto the enum's 0 to 2, so 3 is TwiceMinus; the redraw follows whether or not the
    // combination succeeded.
    CopyReliefFile(CurrentReliefFile, kWorkReliefBakFile);
    CombineWithBackground(kReliefBackgroundFile, TBackgroundOp(list.Result - 1));
    Redraw("", kBackgroundRedrawMode);
}

}  // namespace quor
