// Own buttons: the button records that the program's own windows draw and
// hit-test, the built-in arrow and view icons, and the tool bar of the
// graphic window laid out from the right end of the top strip.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"

namespace quor {


// The layout of the tool bar, 1 to 6 (0 draws nothing).
extern u8 ToolBarKind;

// Status buttons: 0 layer, 1 GrafikNeu, 2 GrafikNorm, 3 GrafikZoomM,
// 4 GrafikZoomP, 5 MarkStPkt, 6 MarkSuch, 7 FRSpur, 8 and 9 the wide buttons.
constexpr int kStatusButtons = 10;
extern TButtonRec StatusButtons[kStatusButtons];

// The tool bar's icon buttons, each named by its icon.
enum ToolBarIcon : u8 {
    kTbHelp, kTbParameter, kTbBackground, kTbSelect, kTbPan, kTbShowAll, kTbNewView,
    kTbExport, kTbPrinter, kTbSave, kTbRedo, kTbUndo, kToolBarIcons
};
extern TButtonRec ToolBarButtons[kToolBarIcons];
extern const char* const kToolBarIconNames[kToolBarIcons];

// The button face colour of the colour scheme (0x00BBGGRR).
extern i32 ButtonFaceColor;

void InitOwnButtons();

inline TButtonRec ButtonRec(u8 visible, i32 left, i32 top, i32 right, i32 bottom) {
    return TButtonRec{visible, ClampI16(left), ClampI16(top), ClampI16(right), ClampI16(bottom)};
}

// Inside means left <= x <= right and top <= y <= bottom; the visible byte
// is not tested.
inline bool PointInRect(const TButtonRec& r, i32 x, i32 y) {
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Style: 0 raised, 1 and 2 sunken, anything else no frame. Face colour code
// 0 is the button face colour, 260 the field colour (colour code 510).
void DrawButton(const std::string& caption, const std::string& icon, const TButtonRec& r, i16 faceCode,
                i16 textCode, i16 style);
void DrawTextButton(const std::string& caption, const TButtonRec& r, i16 faceCode, i16 textCode, bool pressed);
void DrawIconButtonCentred(const std::string& icon, const TButtonRec& r, i16 faceCode, bool sunken);
void DrawColourIconButton(const std::string& icon, const TButtonRec& r, i32 faceRgb, bool sunken);
void DrawShadedButton(const std::string& caption, const TButtonRec& r, i16 faceCode, i16 textCode, bool pressed);
void DrawStatusButton(int index, bool pressed, i16 pressedStyle);
void DrawLayerButton(i16 layer, bool pressed);
// The small F2 mark of a tool-bar button at x.
void DrawF2Mark(i32 x);
void DrawToolBar();
void RequestSelectCommand();
// Four square buttons of a vertical scroll strip: top outer, top inner,
// bottom inner, bottom outer.
void DrawScrollArrows(i32 rightX, i32 top, i32 bottom, i32 size, TButtonRec& topOuter, TButtonRec& topInner,
                      TButtonRec& bottomInner, TButtonRec& bottomOuter);
i32 ToolBarSlotX(i32 n);
// The maker's logo (97 x 60, "_TEKVOLG.GIF" of the program's picture
// archive) into the bottom right corner of the rectangle, narrow margins.
void DrawMakerLogo(i32 left, i32 top, i32 right, i32 bottom, f64 gamma);

}  // namespace quor
