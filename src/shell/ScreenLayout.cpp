#include "shell/ScreenLayout.h"

#include <cstring>

#include "fonts/TextLineLayout.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/view/ViewFurniture.h"
#include "foundation/view/WindowTitle.h"
#include "platform/PascalFile.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "ui/FileSelection.h"
#include "ui/Palettes.h"
#include "ui/PromptStrip.h"

namespace quor {

bool ViewContextAllowsRulers(u16 viewContext) { return viewContext == 0 || viewContext == 1 || viewContext == 5; }

namespace {

// The two strips beside the rulers; both stay invisible.
void SetFurtherStrips(TScreenAreas& a, i16 w) {
    a.upperStrip = ButtonRec(0, w + 26, a.topStripHeight, a.view.right, a.view.top - 15);
    a.lowerLeftStrip = ButtonRec(0, w + 1, a.topStripHeight, a.view.left - 15, a.view.bottom);
}

}  // namespace

void ComputeViewLayout(TScreenAreas& a, bool leftStrip, bool rulers) {
    const i16 w = leftStrip ? kLeftStripWidth : 0;
    a.leftStrip = ButtonRec(leftStrip ? 1 : 0, 0, a.topStripHeight, w, leftStrip ? a.screenHeight : a.topStripHeight);
    if (rulers) {
        a.view = ButtonRec(1, w + kRulerWidth, a.topStripHeight + kRulerWidth, a.rightColumnLeft - 1, a.screenHeight);
        a.horizontalRuler = ButtonRec(1, w, a.topStripHeight, a.view.right, a.view.top);
        a.verticalRuler = ButtonRec(1, w, a.view.top - 13, w + kRulerWidth, a.screenHeight);
    } else {
        a.view = ButtonRec(0, w, a.topStripHeight, a.rightColumnLeft - 1, a.screenHeight);
        a.horizontalRuler.visible = 0;
        a.verticalRuler.visible = 0;
    }
    SetFurtherStrips(a, w);
}

void ComputeResetViewLayout(TScreenAreas& a) {
    a.leftStrip = ButtonRec(0, 0, a.topStripHeight, 0, a.topStripHeight);
    a.view = ButtonRec(0, 0, a.topStripHeight, a.rightColumnLeft - 1, a.screenHeight);
    SetFurtherStrips(a, 0);
}

TScreenAreas ComputeScreenAreas(i16 screenWidth, i16 screenHeight, u16 viewContext, bool leftStrip, bool rulers,
                                u8 displayMode) {
    TScreenAreas a;
    a.screenWidth = screenWidth;
    a.screenHeight = screenHeight;
    a.topStripHeight = kTopStripHeight;
    a.rightColumnLeft = ClampI16(i32(screenWidth) - kRightColumnWidth);
    a.rightColumnLeft2 = ClampI16(i32(screenWidth) - kRightColumnWidth - 1);
    if (ViewContextAllowsRulers(viewContext)) ComputeViewLayout(a, leftStrip, rulers);
    else ComputeResetViewLayout(a);

    a.menuBar = ButtonRec(1, 0, 0, screenWidth, 24);

    i32 listTop = a.topStripHeight;
    i32 listBottom = listTop + kMenuListHeight;
    if (listBottom > screenHeight) listBottom = screenHeight;
    a.menuList = ButtonRec(1, a.rightColumnLeft, listTop, screenWidth, listBottom);

    i32 panelTop = i32(screenHeight) - kIconPanelHeight;
    if (panelTop < listTop + 17) panelTop = listTop + 17;
    i32 panelBottom = screenHeight;
    if (listBottom < panelTop) {
        panelTop = listBottom;
        panelBottom = panelTop + kIconPanelHeight;
    }
    if (displayMode == kDisplayPanelOnly) {
        panelTop = a.topStripHeight + 16;
        panelBottom = screenHeight;
    }
    a.iconPanel = ButtonRec(1, a.rightColumnLeft, panelTop, screenWidth, panelBottom);
    return a;
}

}  // namespace quor

// ---- The layout of the running program ----------------------------------------------------

namespace quor {

TScreenAreas ScreenAreas;
u8 LayoutDone = 0;

namespace {

u8 Rec3Byte(i32 at) {
    if (!ParamBlock || at >= ParamRecordSize(3)) return 0;
    return ParamBlock[ParamRecordOffset(3) + at];
}

void ApplyViewRecords() {
    const TScreenAreas& a = ScreenAreas;
    ViewLeft = a.view.left;
    ViewTop = a.view.top;
    ViewRight = a.view.right;
    ViewBottom = a.view.bottom;
    ViewRulersOn = a.view.visible;
    LayerListRect = a.leftStrip;
}

}  // namespace

void InitScreenLayout() {
    ScreenAreas = TScreenAreas();
    LayoutDone = 0;
}

void SetViewLayout(bool leftStrip, bool rulers) {
    ComputeViewLayout(ScreenAreas, leftStrip, rulers);
    ApplyViewRecords();
}

void ApplyRulerSettings() { SetViewLayout(Rec3Byte(86) != 0, Rec3Byte(85) != 0); }

void ResetViewLayout() {
    ComputeResetViewLayout(ScreenAreas);
    ApplyViewRecords();
}

void ScreenLayout() {
    ApplyDefaultPalette();
    SetLineStyle(0, 0, 1);
    SetTextJustify(0, 2);
    i16 w = 0, h = 0;
    GetClientExtent(w, h);
    if (w > 0 || h > 0) {
        ScreenWidth = w;
        ScreenHeight = h;
    }
    HideMouseCursor();
    // The repaint covers the grips: they count as hidden from here on.
    ShellServices.eraseSelectionGrips();
    GdiFillRect(0, 0, ScreenWidth, ScreenHeight, TopStripColor);
    ScreenAreas = ComputeScreenAreas(ScreenWidth, ScreenHeight, ViewContext, Rec3Byte(86) != 0, Rec3Byte(85) != 0,
                                     DisplayMode);
    TopStripHeight = ScreenAreas.topStripHeight;
    RightColumnLeft = ScreenAreas.rightColumnLeft;
    PromptStripRight = i16(RightColumnLeft - 1);
    ApplyViewRecords();
    DrawTopStripGradient(true);
    if (!DentalWorkspaceActive) DrawToolBar();
    MenuBarRect = ScreenAreas.menuBar;
    MenuListRect = ScreenAreas.menuList;
    IconPanelRect = ScreenAreas.iconPanel;
    LayoutDone = 1;
}

void RedrawScreenMode(i16 mode) { ShellServices.redrawScreen(mode); }

void RebuildScreen() {
    const TScreenAreas keep = ScreenAreas;
    ScreenLayout();
    ResetViewPort();
    UpdateWindowTitle(kProgramVersion);
    if (RedrawRequest == 201) {
        LoadStartMenus(0);
        RedrawRequest = 0;
    }
    ScreenAreas.view = keep.view;
    ScreenAreas.leftStrip = keep.leftStrip;
    ScreenAreas.horizontalRuler = keep.horizontalRuler;
    ScreenAreas.verticalRuler = keep.verticalRuler;
    ApplyViewRecords();
    LayoutPanelSlots();
    BuildPanelForMenuSet(CurrentMenuSet);
    LoadMenuBar(ViewContext == 1 ? kReliefMenuBar : kDrawingMenuBar);
    if (RedrawRequest != 255) {
        if (DisplayMode != 1) DrawIconPanel();
        DrawMenuList();
    }
}

void RestoreDrawingScreen() {
    ScreenLayout();
    LayoutPanelSlots();
    LoadMenuBar(0);
    if (RedrawRequest != 255) {
        if (DisplayMode != 1) DrawIconPanel();
        DrawMenuList();
    }
}

void RedrawCurrentView() {
    ++ViewPaints;
    const std::string cur = WorkDir;
    ChangeDir(cur);
    const i16 colour = GetDrawColor();
    RebuildScreen();
    if (RedrawRequest == 255) return;
    switch (ViewKind) {
    case 0: case 98: case 99: case 253: case 254: break;
    case 97: DrawViewBackground(); break;
    case 6: ShellServices.redrawGlyphView(); break;
    default: RedrawScreenMode(ViewKind); break;
    }
    DrawCoordPanel(false);
    CurrentCommand = 0;
    RedrawRequest = 2;
    HideMouseCursor();
    CursorMode = 4;
    DrawMouseCursor(MouseX, MouseY);
    SetDrawMode(kRopCopy, colour);
    ShellServices.showSelectionGrips();
    // The file dialog lies over the strip; its lines would show through.
    if (FileDialogOpen) ClearPromptArea();
}

void ClosePopupsHook() {
    HideMouseCursor();
    ShellServices.freeMarkerList();
}

}  // namespace quor
