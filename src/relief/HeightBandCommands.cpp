/*
 * Carries the flooding command from the menu to the redrawn view. ReliefFloodCommand picks the
 * unit, AskFloodLevel turns the entry into a level in mm, and ReliefFlood applies it to the
 * working relief file. Until a level is accepted, neither the relief nor the undo levels are
 * touched.
 */
#include "relief/HeightBandCommands.h"

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "relief/HeightBands.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "ui/MenuLists.h"
#include "ui/PromptStrip.h"
#include "ui/ValueInputBox.h"

namespace quor {

bool AskFloodLevel(bool percent, f32& level) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return false;
    TExtent3D extent{};
    WorkReliefExtent(extent, false);
    const f32 range = extent.max.value - extent.min.value;
    const std::string caption = MessageText(kMsgFloodBox, -39), label = MessageText(kMsgLevelCaption, -39);
    f32 value = percent ? 100.0f : range;
    u8 result = 0;
    do {
        if (percent) {
            ValueInputBox(caption, "Max.: 100%", label, result, 5.0f, 100.0f, 0, value, 6);
        } else {
            ValueInputBox(caption, "Max.: " + FormatReal(0, 3, range) + "mm", label, result, 0.1f, range, 0, value,
                          6);
            if (result == 9) {
                // A picked point gives its height above the lowest point,
                // whether heights are shown absolute or not.
                f32 x = 0, y = 0;
                i32 column = 0, row = 0, v = 0;
                // The picked height only becomes the new value of the box, which opens again
                // because result 9 repeats the loop. With zmin = -50 and dz = 0.01, a picked 250
                // gives 3 mm.
                if (PickReliefPointPlain(x, y, column, row, v)) value = f32(f64(v - h.zmin) * f64(h.dz));
            }
        }
    } while (result > 3 && result != 8);
    if (result == 3) return false;
    // For a range of 5 mm starting at -3 mm, 40 percent gives 2 mm above the lowest point, so the
    // level is -1 mm.
    level = (percent ? value / 100.0f * range : value) + extent.min.value;
    return true;
}

void ReliefFlood(bool percent) {
    f32 level = 0;
    if (AskFloodLevel(percent, level)) {
        // Must come before the flood, which overwrites the relief file in place, and after the
        // question, so that cancelling adds no undo level.
        PushReliefUndo();
        if (FloodReliefFile(CurrentReliefFile, level) == TReliefCheck::Ok) RescanReliefRange(CurrentReliefFile);
        ReliefIoState = 0;
        DrawRelief();
    }
    RestoreToolBar();
}

void ReliefFloodCommand() {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefUnusable);
        return;
    }
    TMenuList menu;
    InitMenuList(menu);
    menu.X = MouseX;
    menu.Y = i16(MouseY - 80);
    menu.Title = MessageText(kMsgFloodTitle, -39);
    menu.Captions[0] = MessageText(kMsgFloodLevel, -39) + " mm";
    menu.Captions[1] = MessageText(kMsgFloodLevel, -39) + " %";
    menu.Result = 1;
    RunMenuList(menu);
    if (menu.Result == 1) ReliefFlood(false);
    else if (menu.Result == 2) ReliefFlood(true);
}

}  // namespace quor
