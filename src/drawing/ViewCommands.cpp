#include "drawing/ViewCommands.h"

#include <iterator>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"
#include "ui/ViewPads.h"

namespace quor {

namespace {

constexpr u8 kRepeatSteps = 0x20;
constexpr u8 kNoSelectionRow = 255;
constexpr i16 kRowActive = 20, kRowInactive = 19, kRowPlain = 1;

struct TFactorRow {
    const char* caption;
    f32 factor;
};
constexpr TFactorRow kFactorRows[] = {{"10%", 5.0f},  {"25%", 2.0f},   {"50%", 1.0f}, {"75%", 0.6666f},
                                      {"100%", 0.5f}, {"250%", 0.2f}, {"500%", 0.1f}};

void LimitsFirst(const std::string& file, u8 mode) {
    if (!ViewWindowSet) RedrawView(file, LayoutLimits, mode);
}

// One code of the zoom pad; false when the pad was closed.
bool ViewStep(const std::string& file, u8 mode) {
    i16 code = 0;
    ShowZoomPad(code);
    switch (code) {
    case 0: return false;
    case 1: case 2: case 3: case 4: case 6: case 7: case 8: case 9: case 11: PanView(u8(code), file, mode); break;
    case 5: Redraw(file, mode); break;
    case 10: ZoomWindow(file, mode); break;
    case 12: ZoomToExtents(file, mode); break;
    case 13: RedrawView(file, LayoutLimits, mode); break;
    default: break;
    }
    return true;
}

}  // namespace

void ZoomOutView(const std::string& file, u8 mode) { RedrawView(file, ZoomOutWindow(VisibleWindow()), mode); }

void ZoomWindow(const std::string& file, u8 mode) {
    TExtent2D box;
    bool ok = false;
    InputRectangle(box, ok);
    if (ok) RedrawView(file, box, mode);
    else RestoreToolBar();
}

void ZoomToExtents(const std::string& file, u8 mode) {
    TExtent2D e;
    ExtentForMode(file, mode, SelectionPresent != 0, e);
    if (ExtentUsable(e)) RedrawView(file, e, mode);
}

void ZoomByFactor(f32 factor, const std::string& file, u8 mode) {
    RedrawView(file, FactorWindow(LayoutLimits, factor), mode);
}

void ZoomToSelection(const std::string& file, u8 mode) {
    if (!SelectionPresent) return;
    TExtent2D e;
    FileExtentBusy(WorkDir + kSelectionFile, true, e);
    if (ExtentUsable(e)) RedrawView(file, e, mode);
}

void PanView(u8 direction, const std::string& file, u8 mode) {
    if (direction == 11) {
        ZoomOutView(file, mode);
        return;
    }
    TExtent2D window = CurrentViewWindow();
    if (PanWindow(window, VisibleWindow(), LayoutLimits, direction)) RedrawView(file, window, mode);
}

void RunViewCommand(const std::string& file, u8 mode) {
    if (!(mode & kRepeatSteps)) {
        ViewStep(file, mode);
        return;
    }
    mode = u8(mode & ~kRepeatSteps);
    RedrawView(file, LayoutLimits, mode);
    // Bounded by the user: every step waits on the pad.
    while (ViewStep(file, mode)) {
    }
}

void BuildZoomMenu(TMenuList& list, u8 selectionMode) {
    InitMenuList(list);
    // At the upper left of the view, where it covers the least drawing.
    list.X = i16(ViewLeft + 16);
    list.Y = i16(ViewTop + 16);
    const bool selectionRow = SelectionPresent && selectionMode != kNoSelectionRow;
    list.Captions[0] = MessageText(kMsgZoomExtents, -39);
    list.Captions[1] = MessageText(kMsgZoomSelection, -39);
    for (std::size_t k = 0; k < std::size(kFactorRows); ++k) list.Captions[k + 2] = kFactorRows[k].caption;
    for (std::size_t k = 0; k < std::size(kFactorRows) + 2; ++k) list.States[k] = kRowPlain;
    list.States[1] = selectionRow ? kRowActive : kRowInactive;
}

void ZoomMenu(const std::string& file, u8 mode, u8 selectionMode) {
    LimitsFirst(file, mode);
    TMenuList list;
    BuildZoomMenu(list, selectionMode);
    RunMenuList(list);
    const i16 row = list.Result;
    if (row == 1) {
        ChooseRedrawMode(mode);
        ZoomToExtents(file, mode);
    } else if (row == 2) {
        if (selectionMode == kNoSelectionRow) return;
        ChooseRedrawMode(mode);
        ZoomToSelection(file, mode);
    } else if (row >= 3 && row <= 9) {
        ZoomByFactor(kFactorRows[std::size_t(row - 3)].factor, file, mode);
    }
}

void ZoomOutCommand(u8 mode) {
    LimitsFirst(std::string(), mode);
    ChooseRedrawMode(mode);
    ZoomOutView(std::string(), mode);
}

void ZoomWindowCommand(u8 mode) {
    LimitsFirst(std::string(), mode);
    ChooseRedrawMode(mode);
    ZoomWindow(std::string(), mode);
}

void ZoomExtentsCommand(u8 mode) {
    LimitsFirst(std::string(), mode);
    ChooseRedrawMode(mode);
    ZoomToExtents(std::string(), mode);
}

}  // namespace quor
