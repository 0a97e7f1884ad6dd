// List menus: the program's own modal menu window. A caller fills a
// TMenuList after InitMenuList, runs it and reads the chosen entry.
#pragma once

#include <array>
#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr int kMenuListEntries = 26;

struct TMenuList {
    i16 X = 0, Y = 0;
    ShortString<49> Title;
    std::array<ShortString<49>, kMenuListEntries> Captions;  // entries 1..26 at [0..25]
    std::array<ShortString<20>, kMenuListEntries> Keywords;
    std::array<i16, kMenuListEntries> States{};
    i16 Result = -1;
    u8 LeaveOnArrowKeys = 0;
    u16 Options = 1;
    i16 FrameStyle = 8;
    ShortString<255> PictureName;
    i16 PictureWidth = 0, PictureHeight = 0;
    const ShortString<39>* TextLines = nullptr;  // 11 lines owned by the caller, or none
    i16 IconSize = 16;
    u8 DimScreen = 1;
    // 60 when the entry was chosen with F2 (or the middle button, which the
    // key stands for), 0 for a left click.
    u8 LastKey = 0;
    // Upper-case hot-key letter of each entry (blank none): the letter
    // chooses its entry wherever the pointer is (pull-down menus).
    std::array<char, kMenuListEntries> HotKeys = FilledHotKeys();

private:
    static std::array<char, kMenuListEntries> FilledHotKeys() {
        std::array<char, kMenuListEntries> a{};
        a.fill(' ');
        return a;
    }
};

// The defaults: corner (0, 0), no title, empty entries in state 1, result -1,
// draggable, frame style 8, no picture, 16-pixel icons, dimmed screen.
void InitMenuList(TMenuList& list);
void SetMenuListStates(TMenuList& list, i16 state);

// Keys: Up and Down move the outline over the entries (unless the list
// leaves on them), Enter takes the outlined entry when the pointer is on
// none, and an entry's hot key takes it; all wherever the pointer is.
// Results: 1..26 an entry; 0 the close button, the right button, Esc or N
// (these two also set CamError 1), with EndMode 1 a left click outside the
// entries; -1 a navigation key with LeaveOnArrowKeys; -2 the view was redrawn
// with EndMode -1 or -2; -3 a left click outside the entries with EndMode -3.
void RunMenuListEx(TMenuList& list, i16 rowHeight, i16 endMode, i16 fontKind, i16 minWidth);
void RunMenuList(TMenuList& list);

// Where a menu run with these settings puts its window, close button and
// entries (the layout steps only; X and Y are corrected as the run does).
struct TMenuListLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    i16 count = 1;        // entries shown
    i16 textOffset = 0;   // extra x of entry texts when icons are shown
    i16 areaWidth = 0;    // picture and text area at the left
    TButtonRec close{};   // visible only with a title
    std::array<TButtonRec, kMenuListEntries> entries{};
};
TMenuListLayout LayoutMenuList(TMenuList& list, i16 rowHeight, i16 fontKind, i16 minWidth);

// Draws pictures named .JPG, .GIF, .BMP or .hpx into the picture area; set
// by the pictures module. Without it those pictures are left out.
using MenuPictureDrawer = void (*)(const std::string& name, i32 x, i32 y, i32 width, i32 height);
extern MenuPictureDrawer MenuPictureHook;

// Text and background colours (0x00BBGGRR) of an entry state.
// The text colour: the table's, with the colour of a live entry (every
// state but the greys 3 and 9-15) made to reach kReadableContrast against
// its background in the scheme in force.
i32 MenuStateTextRgb(i16 state, i16 frameStyle);
constexpr double kReadableContrast = 4.5;
// The contrast ratio of two colours (0x00BBGGRR), 1 to 21.
double ContrastRatio(i32 rgbA, i32 rgbB);
i32 MenuStateBackRgb(i16 state);

}  // namespace quor
