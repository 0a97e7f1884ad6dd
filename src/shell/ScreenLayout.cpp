#include "shell/ScreenLayout.h"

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
