// The icon panel: the second face of the right column, a grid of icon
// buttons six to a row under a row of five tabs. Each tab stands for a group
// of menu sets whose records fill the panel's sections.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/Pascal.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr int kPanelSlots = 120;
constexpr int kPanelColumns = 6;

struct TPanelEntry {
    ShortString<21> caption;
    i16 code = 0;  // negative: selection command; on a tab: its menu set
    ShortString<20> keyword;
};

struct TPanelEntries {
    std::array<TPanelEntry, kPanelSlots> slots;
    TPanelEntry& operator[](int s) { return slots[std::size_t(s - 1)]; }  // 1-based
    const TPanelEntry& operator[](int s) const { return slots[std::size_t(s - 1)]; }
};

// Allocated with the command table (EnsureCommandTable).
extern std::unique_ptr<TPanelEntries> PanelEntries;
extern std::array<TButtonRec, kPanelSlots> PanelSlots;  // slot s at [s - 1]
extern ShortString<19> PanelTitle;
extern std::array<u8, 20> PanelSeparators;  // 0 none, 1 light, 2 dark, 4 labelled
extern std::array<ShortString<19>, 20> PanelSeparatorLabels;
extern u8 ActiveTab;      // 1-5; 0 no tab strip
extern i16 PanelTabType;  // the tab type the panel was last built for
extern u8 PanelInFront;
extern u8 PanelEnabled;
extern u8 PanelGreyState;

// The effects of building the panel on the rest of the right column and the
// tool bar; filled by the modules that own them.
struct TIconPanelHooks {
    void (*selectBarItemMenu)(int item) = nullptr;  // switch the menu list to a bar item's set
    void (*requestSelectCommand)() = nullptr;       // arm the select command
    void (*drawLayerButton)() = nullptr;            // redraw the tool bar's layer button
};
void SetIconPanelHooks(const TIconPanelHooks& hooks);

// Fills PanelEntries for a tab type (only while MenuGroups bit 2 is set).
void BuildIconPanel(i16 tabType, bool first);
// Maps a menu set to its tab type and builds the panel for it.
void BuildPanelForMenuSet(i16 set);
// The slot rectangles from IconPanelRect.
void LayoutPanelSlots();
// The first slot whose rectangle holds (x, y); 0 none.
int PanelSlotAt(i32 x, i32 y);

// ---- Drawing and the mouse -----------------------------------------------------

extern i16 PanelHoverSlot;  // 0 none
extern u8 PanelOverdrawn;   // something was drawn over the column
extern i32 IconKeyColor;    // replaces the icons' silver key colour

void DrawIconPanel();
void ClearIconPanel();
void RefreshSelectionIcons();
void DrawPanelTitleLine(const std::string& text, bool hover, bool enabled);
void DrawPanelTabs();
// look 0 plain, 1 pressed, 2 raised.
void DrawPanelSlot(int slot, int look, bool enabled);
void DrawPanelSlots();
void DrawPanelSeparators();
void PanelMouse();
void ClearPanelHover();
// Whether the right column took the mouse (the menu loop asks).
bool RightColumnMouse();
// The list rectangle of the front test, remembered by the menu loop.
extern TButtonRec FrontListRect;
extern u8 FrontListOverlaps;
void RememberFrontListRect();

void InitIconPanel();

}  // namespace quor
