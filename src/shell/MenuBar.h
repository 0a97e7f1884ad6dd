// The menu bar and the menu list of the right column: their state, loaded
// from the menu file, and which menus are active.
#pragma once

#include <array>
#include <string>

#include "platform/Pascal.h"
#include "shell/CommandTable.h"
#include "ui/OwnButtons.h"
#include "ui/Palettes.h"

namespace quor {


struct TMenuBarItem {
    u8 textPos = 0;  // length of the bar text before the item
    i16 x = 0;       // width of that text in the narrow font
    i16 code = 0;
    char hotKey = ' ';
};

extern std::array<TMenuBarItem, 26> MenuBarItems;  // items 1-25 at [1..25]
extern ShortString<110> MenuBarText;
extern std::array<ShortString<16>, 26> MenuBarCaptions;  // [1..25]
extern u8 MenuBarHighlight;
extern TButtonRec MenuBarRect;

struct TMenuListEntry {
    i16 code = 0;
    u8 enabled = 1;
    ShortString<21> caption;
    char hotKey = ' ';
};

extern std::array<TMenuListEntry, 26> MenuListEntries;  // entries 0-25
extern i8 MenuListLast;
extern i8 MenuListHighlight;
extern i8 MenuListPrevHighlight;
extern i16 CurrentMenuSet;
extern i16 ReturnMenuSet;

// Measures a text in the narrow font (the bar's x positions); the drawing
// layer installs it. Without it, 6 pixels a character.
using TextWidthFn = i32 (*)(const std::string& s);
void SetMenuBarTextWidth(TextWidthFn fn);

// Reads the bar items from menu record `record` (lines 1-25).
void ReadMenuBarRecord(i16 record);
// Loads menu set `set` into the list state; sets CurrentMenuSet.
void LoadMenuList(i16 set);
// The highest entry 0-25 with a caption; 0 when none.
i8 LastMenuListEntry();
// The bar item 1-24 under x; 0 none (x must lie left of the bar text's end).
int MenuBarItemAt(i32 x);
// The end of the bar text (x of item 25).
i16 MenuBarTextEnd();
// The list entry under y, or -1 outside the entries.
int MenuListEntryAt(i32 y);
// The middle-button alternative of a command; 0 when it has none.
TCommandCode MiddleButtonAlternative(TCommandCode code);

// ---- Lamps, drawing and input ---------------------------------------------------

// Bit 0 the current layer holds 3D or path data; bits 1-4: the 2D/3D, busy,
// W-layer and P-layer lamps are shown.
extern u8 LedFlags;
extern u8 WLayerDataPresent;
extern u8 PLayerDataPresent;
extern i32 BusyStart;      // tick count when the busy lamp came on; 0 idle
extern u8 MenusDirty;
extern i32 MenuBackColor;  // list rows (0x00BBGGRR)

// Reads the bar from menu record `record`, places the lamps and draws it.
void LoadMenuBar(i16 record);
void DrawMenuBar();
void HighlightMenuBarItem(int item, bool on);
void SwitchMenuList(i16 set);
void DrawMenuList();
void DrawMenuEntry(int entry, bool pressed);
// The text colour code of an entry of the menu list: white on the dark band
// of a heading (code 0) or of the entry under the pointer, grey when the
// entry is off, else black, or the links' colour for codes from 9900 where
// it stands out from the scheme's MenuBackColor at 4.5 : 1 (black where not).
i16 MenuEntryTextColour(i16 code, bool enabled, bool pressed);
// Switches the whole right column to menu set `set`.
void SelectMenu(i16 set);
// Switches the list to a bar item's menu set (the panel's tabs use it too).
void SelectBarItemMenu(int item);
void SetMenuGroups(u8 bits);
// The same for workspaces with a title picture from the program's picture
// archive, drawn above the list when the icon panel is not enabled.
void SelectMenuWithPicture(i16 set, const std::string& picture);

// A workspace that shows its own menu list, for as long as the scope
// lives: the list takes the icon panel's place in either layout (the panel
// is off, so clicks, hovering and hot keys reach the list), and while menu
// set escSet is shown Esc chooses escCommand (when not 0). On the way out
// the panel comes back as it was: switched on again and drawn over the
// list; the menu set stays for the caller, whose own redraw follows.
class TOwnMenuListScope {
public:
    explicit TOwnMenuListScope(TCommandCode escCommand = 0, i16 escSet = -1);
    ~TOwnMenuListScope();
    TOwnMenuListScope(const TOwnMenuListScope&) = delete;
    TOwnMenuListScope& operator=(const TOwnMenuListScope&) = delete;

private:
    u8 panel_;
    TCommandCode esc_;
    i16 escSet_;
};

// Value fields of list entries. The caption keeps its prefix (up to and
// including the first ":" within 9 characters, else its first 9); a value
// text follows it, or the code-0 character that marks a value box: a
// coloured text or a picture at the right end of the row.
void SetMenuEntryValue(int entry, const std::string& text);
// Enables or disables entry n (0..25) of the current list and redraws it;
// a disabled entry is grey and gives no command.
void SetMenuEntryEnabled(int entry, bool enabled);
void SetMenuEntryColourValue(int entry, const std::string& text, i16 colour);
void SetMenuEntryPicture(int entry, const std::string& name, i32 width, i32 height);
// What the value box of an entry shows: the picture's name or the coloured
// text and its colour code (-1 none); cleared when the list is loaded.
struct TMenuEntryValueBox {
    std::string picture;
    std::string text;
    i16 colour = -1;
};
extern std::array<TMenuEntryValueBox, 26> MenuEntryValueBoxes;
void RedrawMenusIfDirty();
void ClearRightColumn();
void UpdateLayerKindLamp();
void ShowBusyLamp(bool busy);
void DrawBusyLamp();
void DrawLayerKindLamp();
void DrawWLayerLamp();
void DrawPLayerLamp();
// Input from the menu loop: the cursor over the bar (with and without the
// left button), over the list, and keys the loop does not handle itself.
void MenuBarMouse();
void MenuBarHover();
void MenuListMouse();
void MenuHotKey();
// Whether an entry of the menu list shown has this hot key (upper case).
bool MenuListHasHotKey(char key);

void InitMenuBar();

}  // namespace quor
