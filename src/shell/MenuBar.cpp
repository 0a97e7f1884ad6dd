/*
 * Runs the menu bar along the top strip and the menu list in the right column, from menu file
 * records to the command that is chosen. A bar record or list set is read into shared tables of
 * codes, captions and hot keys; the drawing, hit testing and key lookup all work from these
 * tables. Mouse input on the list sets CurrentCommand, while a click on the bar switches the list.
 * A hot key goes the same way, since it is turned into a pointer position and a button code. Codes
 * from 9900 up stand for menu sets, the set being the code less 9900. The lamps at the right end
 * of the bar share LedFlags, which LoadMenuBar must fill before they can be drawn.
 */
#include "shell/MenuBar.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "foundation/base/CommandState.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/IconPanel.h"
#include "ui/HelpPictures.h"
#include "ui/MenuLists.h"
#include "shell/MenuFile.h"
#include "shell/PullDownMenus.h"
#include "shell/ReadCommand.h"

namespace quor {

std::array<TMenuEntryValueBox, 26> MenuEntryValueBoxes;

// Slots 1 to 25 are filled from the record. The x of slot k + 1 serves as the right end of item k,
// so only items 1 to 24 can be hit or highlighted.
std::array<TMenuBarItem, 26> MenuBarItems;
ShortString<110> MenuBarText;
std::array<ShortString<16>, 26> MenuBarCaptions;
u8 MenuBarHighlight = 0;
TButtonRec MenuBarRect{};
std::array<TMenuListEntry, 26> MenuListEntries;
// Index of the last entry shown, inclusive; -1 means that there is no list.
i8 MenuListLast = -1;
i8 MenuListHighlight = -1;
i8 MenuListPrevHighlight = -1;
i16 CurrentMenuSet = 0;
i16 ReturnMenuSet = 0;
// Bit 0 is set when the current layer holds 3D records. Bits 1 to 4 say that the lamp with that
// number has room beside the bar text.
u8 LedFlags = 0;
u8 WLayerDataPresent = 0;
u8 PLayerDataPresent = 0;
// Tick count at which the busy time began; 0 means not busy.
i32 BusyStart = 0;
u8 MenusDirty = 0;
i32 MenuBackColor = 0x00F0F0F0;

namespace {

i16 LampX[5] = {};  // x of the lamp of LedFlags bit 1..4

TextWidthFn BarTextWidth = nullptr;

// Without a width function each character counts as 6 pixels.
i32 NarrowWidth(const std::string& s) { return BarTextWidth ? BarTextWidth(s) : i32(s.size()) * 6; }

std::string TrimBarText(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

void SetMenuBarTextWidth(TextWidthFn fn) { BarTextWidth = fn; }

// Joins the captions into one text, each followed by two blanks, and notes where each begins. With
// the default width, "File" and "Edit" give textPos 0 and 6 and x 0 and 36. The x values are
// relative to the text, so drawing adds its own left margin.
void ReadMenuBarRecord(i16 record) {
    MenuBarText = "";
    SeekMenuRecord(record);
    for (int k = 1; k <= 25; ++k) {
        TMenuLine line = ReadMenuLine();
        TMenuBarItem& item = MenuBarItems[std::size_t(k)];
        item.code = i16(line.Number());
        item.hotKey = line.HotKey();
        std::string caption = line.Caption(15);
        // Position and x are taken before the caption is appended, so they describe the item's
        // start. An empty caption adds nothing, and the next slot gets the same values.
        item.textPos = u8(MenuBarText.Length());
        item.x = ClampI16(NarrowWidth(MenuBarText.Str()));
        if (!caption.empty()) MenuBarText = MenuBarText.Str() + caption + "  ";
        MenuBarCaptions[std::size_t(k)] = caption;
    }
    MenuBarText = TrimBarText(MenuBarText.Str());
}

// Fills all 26 entries, from index 0, but leaves MenuListLast alone; SwitchMenuList sets that
// afterwards.
void LoadMenuList(i16 set) {
    CurrentMenuSet = set;
    SeekMenuRecord(set);
    for (TMenuListEntry& e : MenuListEntries) {
        TMenuLine line = ReadMenuLine();
        e.code = i16(line.Number());
        e.enabled = 1;
        e.hotKey = line.HotKey();
        e.caption = line.Caption(18);
    }
}

// Searches from the bottom, so empty entries between filled ones stay in the list as separators.
// Entry 0 is not tested: 0 comes back even when entries 1 to 25 are all empty.
i8 LastMenuListEntry() {
    for (int i = 25; i >= 1; --i)
        if (!MenuListEntries[std::size_t(i)].caption.Empty()) return i8(i);
    return 0;
}

// The x of slot 25 is the width of everything before it, including the blanks after the last
// caption.
i16 MenuBarTextEnd() { return MenuBarItems[25].x; }

// Returns 0 for no item. A boundary pixel belongs to the item on its left: with items at 0 and 36,
// x 36 gives item 1 and x 37 gives item 2. MenuHotKey relies on this when it aims a few pixels
// past an item's x.
int MenuBarItemAt(i32 x) {
    if (x >= MenuBarTextEnd()) return 0;
    for (int k = 1; k <= 24; ++k)
        if (x <= MenuBarItems[std::size_t(k + 1)].x) return k;
    return 0;
}

int MenuListEntryAt(i32 y) {
    const i32 top = MenuListRect.top;
    // Rows are 17 pixels high and entry 0 starts 17 below the top. With top 100, y 117 to 133 is
    // entry 0 and y 134 is entry 1.
    if (y > top + 17 * MenuListLast + 34 || y < top + 17) return -1;
    i32 h = (y - top) / 17 - 1;
    // The lowest accepted pixel already divides to one row too many: with MenuListLast 2 it is top
    // + 68, and 68 / 17 - 1 = 3, which is brought back to 2.
    if (h > MenuListLast) h = MenuListLast;
    if (h < 0) h = 0;
    return int(h);
}

// The command that ButtonCode 1 chooses on a list entry instead of the entry's own; 0 means the
// entry has none and that button is ignored there.
TCommandCode MiddleButtonAlternative(TCommandCode code) {
    switch (code) {
        case 38: return 39;
        case 618: return 627;
        case 3187: return 3188;
        case 8992: return 8993;
        case 9927: return 3191;
        default: return 0;
    }
}

// ---- Menu bar ---------------------------------------------------------------------

namespace {

constexpr i16 kLinkColour = 1;
// Stays about 73.9 million below the largest i32, so one more busy time of up to some 20 hours can
// be added without overflow.
constexpr i32 kBusyCounterLimit = 2073600000;  // 24 days in ms

i32 BarTextEnd() { return MenuBarTextEnd(); }

// Underlines the first character of the caption that matches. Only the caption's a to z are folded
// to upper case, so a letter in hotKey must be upper case. The width function must belong to the
// font the caption was drawn with, or the line misses its letter.
void HotKeyUnderline(i32 x, const std::string& caption, char hotKey, i32 y, TextWidthFn width) {
    if (hotKey == ' ' || hotKey == '-') return;
    for (std::size_t k = 0; k < caption.size(); ++k) {
        char c = caption[k];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != hotKey) continue;
        i32 w = width(caption.substr(0, k));
        i32 cw = width(caption.substr(k, 1));
        GdiLine(x + w, y, x + w + cw, y);
        return;
    }
}

i32 NarrowW(const std::string& s) { return TextWidthNarrow(s); }
i32 SmallW(const std::string& s) { return TextWidthSmall(s); }

void DrawLamp(int bit, const char* on, const char* off, bool lit) {
    // A lamp without room is skipped here, so callers need not test for it.
    if (!(LedFlags & (1 << bit))) return;
    HideMouseCursor();
    DrawNamedBitmap(LampX[bit], 0, 25, 26, lit ? on : off, kSrcCopy);
    // The bar's mouse area shrinks to end at the leftmost of these lamps. Lamp 2 is left out and
    // does not shorten it.
    if (bit != 2 && LampX[bit] < MenuBarRect.right) MenuBarRect.right = LampX[bit];
}

}  // namespace

// Repaints only as far as the text reaches, which leaves the lamps alone, and drops any highlight.
// With bit 0 of MenuGroups off the bar is inactive: white text and no hot key lines.
void DrawMenuBar() {
    HideMouseCursor();
    GdiFillRect(0, 0, BarTextEnd(), 16, TopStripColor);
    MenuBarHighlight = 0;
    const bool active = MenuGroups & 1;
    SetDrawMode(kRopCopy, active ? kBlack : kWhite);
    TextOutNarrow(8, 5, MenuBarText.Str());
    if (!active) return;
    for (int k = 1; k <= 25; ++k) {
        const TMenuBarItem& item = MenuBarItems[std::size_t(k)];
        if (MenuBarCaptions[std::size_t(k)].Empty()) continue;
        HotKeyUnderline(item.x + 7, MenuBarCaptions[std::size_t(k)].Str(), item.hotKey, 15, NarrowW);
    }
}

void HighlightMenuBarItem(int k, bool on) {
    if (k < 1 || k > 24) return;
    const TMenuBarItem& item = MenuBarItems[std::size_t(k)];
    const TMenuBarItem& next = MenuBarItems[std::size_t(k + 1)];
    // PCopy counts from 1, hence the + 1, and the - 2 drops the two blanks after the caption.
    // Positions 0 and 6 copy 4 characters from the first.
    std::string text = PCopy(MenuBarText.Str(), item.textPos + 1, next.textPos - item.textPos - 2);
    // Equal positions would give a length of -2, so the rest of the text is taken instead.
    if (next.textPos <= item.textPos) text = PCopy(MenuBarText.Str(), item.textPos + 1, 255);
    HideMouseCursor();
    const i32 width = TextWidthNarrow(text);
    if (on) GdiFillRect(item.x + 7, 1, item.x + 7 + width - 1, 15, ColorCodeToRgb(kBlack));
    else GdiFillRect(item.x + 7, 1, item.x + 7 + width - 1, 15, ColorCodeToRgb(260));
    SetDrawMode(kRopCopy, on ? kWhite : kBlack);
    TextOutNarrow(item.x + 7, 5, text);
    HotKeyUnderline(item.x + 7, MenuBarCaptions[std::size_t(k)].Str(), item.hotKey, 15, NarrowW);
}

void LoadMenuBar(i16 record) {
    HideMouseCursor();
    // The old bar must be erased before the new record is read, because its width is known only
    // from the old positions.
    if (BarTextEnd() > 0) GdiFillRect(0, 0, BarTextEnd(), 16, TopStripColor);
    // Must come before the read, which measures the item positions with this function.
    SetMenuBarTextWidth(NarrowW);
    ReadMenuBarRecord(record);
    const i32 d = TextWidthNarrow(MenuBarText.Str()) + 8;
    const i32 w = ScreenWidth;
    MenuBarRect = ButtonRec(1, 0, 0, w, 24);
    // Keeps the 3D state and decides afresh which lamps fit.
    LedFlags &= 1;
    struct Lamp { int bit; i32 x; i32 limit; };
    // Ordered from right to left with falling limits, so a lamp fits only if all those to its
    // right do. With a screen width of 1024 and d 940, lamps 2, 1 and 3 fit (limits 991, 966 and
    // 941) and lamp 4 (916) does not.
    const Lamp lamps[] = {{2, w - 25, w - 33}, {1, w - 50, w - 58}, {3, w - 76, w - 83}, {4, w - 102, w - 108}};
    for (const Lamp& l : lamps) {
        LampX[l.bit] = i16(l.x);
        if (d < l.limit) LedFlags |= u8(1 << l.bit);
    }
    i32 g = w;
    // The leftmost lamp that fits is tested first, and the palette strip goes to the left of it.
    // With width 1024, all four lamps and a text end of 600, g is 924 - 142 = 782; 600 is below
    // 768, so the strip starts at 782. A PaletteStripX of 0 means no room.
    if (LedFlags & 16) g = w - 100;
    else if (LedFlags & 8) g = w - 75;
    else if (LedFlags & 2) g = w - 50;
    else if (LedFlags & 4) g = w - 25;
    g -= 142;
    PaletteStripX = BarTextEnd() < g - 14 ? i16(g) : 0;
    DrawMenuBar();
    DrawBusyLamp();
    DrawLayerKindLamp();
    DrawWLayerLamp();
    DrawPLayerLamp();
}

// ---- Lamps ------------------------------------------------------------------------

void DrawBusyLamp() { DrawLamp(2, "_LDAktion", "_LDFrei", BusyStart != 0); }
void DrawLayerKindLamp() { DrawLamp(1, "_LDGLayer3D", "_LDGLayer2D", LedFlags & 1); }
void DrawWLayerLamp() { DrawLamp(3, "_LDWLayer", "_LDNotWLayer", WLayerDataPresent); }
void DrawPLayerLamp() { DrawLamp(4, "_LDPLayer", "_LDNotPLayer", PLayerDataPresent); }

// Looks for 3D record kinds in the first 1000 records at most, so a 3D record further on does not
// light the lamp. A file that is missing or does not open leaves the previous state; an empty one
// clears it.
void UpdateLayerKindLamp() {
    const std::string name = CurrentLayerFile();
    if (sys::FileExists(name)) {
        TFile f;
        Assign(f, name);
        Reset(f, 13, 0);
        if (f.IsOpen()) {
            // Reset was given a record size of 13 bytes, so this is a count of records, not bytes.
            const i32 count = FileSize(f);
            CountLayerRecordsOf(CurrentLayer);
            std::vector<TVectorRecord> recs(std::size_t(count < 1000 ? (count > 0 ? count : 0) : 1000));
            i32 done = 0;
            if (!recs.empty()) BlockRdL(f, recs.data(), i32(recs.size()), done);
            Close(f);
            bool threeD = false;
            for (i32 k = 0; k < done; ++k) {
                const u8 kind = recs[std::size_t(k)].kind;
                if (kind == 12 || kind == 150 || kind == 151 || (kind >= 155 && kind <= 157)) threeD = true;
            }
            LedFlags = u8((LedFlags & ~1) | (threeD ? 1 : 0));
        }
    }
    // Lamps 3 and 4 fit only where lamp 1 does, so this one test covers all three.
    if (LedFlags & 2) {
        DrawLayerKindLamp();
        DrawWLayerLamp();
        DrawPLayerLamp();
    }
}

// Switching to busy notes the time; switching back adds the elapsed milliseconds to a counter kept
// at byte 48 of parameter record 0. A second busy call restarts the measurement. Where the lamp
// has no room, no time is counted either.
void ShowBusyLamp(bool busy) {
    if (!(LedFlags & 4)) return;
    if (busy) {
        BusyStart = i32(TickCount());
    } else if (BusyStart != 0) {
        if (ParamBlock) {
            u8* r0 = ParamBlock + ParamRecordOffset(0);
            i32 counter;
            // Copied bytewise because the position in the parameter block need not be aligned for
            // an i32.
            std::memcpy(&counter, r0 + 48, 4);
            if (counter > kBusyCounterLimit || counter < 0) counter = 0;
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to
            // 0x10 it is 32.
            counter = i32(i64(counter) + i64(u32(TickCount() - u32(BusyStart))));
            std::memcpy(r0 + 48, &counter, 4);
        }
        BusyStart = 0;
    }
    DrawBusyLamp();
}

// ---- Menu list -----------------------------------------------------------------------

void SwitchMenuList(i16 set) {
    // Value boxes belong to entries of the old list and must not carry over to the new one.
    for (TMenuEntryValueBox& b : MenuEntryValueBoxes) b = TMenuEntryValueBox();
    MenuListHighlight = -1;
    MenuListPrevHighlight = -1;
    CurrentCommand = 0;
    if (set <= 0) {
        for (TMenuListEntry& e : MenuListEntries) {
            e.code = 0;
            e.hotKey = ' ';
            e.caption = "";
        }
        MenuListLast = -1;
        return;
    }
    const i8 oldLast = MenuListLast;
    LoadMenuList(set);
    if (oldLast > 0) {
        // The height comes from the old list, so a shorter new list leaves no rows of the longer
        // one below it.
        HideMouseCursor();
        GdiFillRect(RightColumnLeft + 1, MenuListRect.top + 18, ScreenWidth, MenuListRect.top + 17 * oldLast + 38,
                    TopStripColor);
        SetDrawMode(kRopCopy, 15);
        GdiLine(RightColumnLeft, MenuListRect.top, RightColumnLeft, MenuListRect.bottom);
    }
    MenuListLast = LastMenuListEntry();
}

i16 MenuEntryTextColour(i16 code, bool enabled, bool pressed) {
    // Entries with code 0 are headings, drawn white on the dark band.
    if (code == 0) return kWhite;
    if (pressed) return enabled ? kWhite : kGrey;
    if (!enabled) return kGrey;
    if (code < 9900) return kBlack;
    // Entries that lead to another menu set get the link colour, but only where it is readable on
    // the menu background.
    return ContrastRatio(ColorCodeToRgb(kLinkColour), MenuBackColor) >= kReadableContrast ? kLinkColour : kBlack;
}

void DrawMenuEntry(int i, bool pressed) {
    if (i < 0 || i > 25) return;
    const TMenuListEntry& e = MenuListEntries[std::size_t(i)];
    const i32 left = MenuListRect.left, y = MenuListRect.top + 17 * (i + 1);
    std::string caption = e.caption.Str();
    i32 rightEnd = ScreenWidth - 3;
    // A trailing zero character marks a value that is drawn separately, as coloured text or a
    // picture. The row's fill then stops short of the value, and the mark itself is not printed.
    if (!caption.empty() && caption.back() == '\0') {
        rightEnd = ScreenWidth - 52;
        caption.pop_back();
    }
    HideMouseCursor();
    // An empty caption is a separator: a dark line with a white one below it.
    if (e.caption.Empty()) {
        GdiFillRect(left + 24, y + 1, rightEnd, y + 17, MenuBackColor);
        SetDrawMode(kRopCopy, 8);
        GdiLine(left + 3, y + 9, ScreenWidth - 3, y + 9);
        SetDrawMode(kRopCopy, kWhite);
        GdiLine(left + 3, y + 10, ScreenWidth - 3, y + 10);
        return;
    }
    const i16 textColour = MenuEntryTextColour(e.code, e.enabled != 0, pressed);
    const bool band = e.code == 0 || pressed;
    if (band) DrawShadedBandDark(left + 24, rightEnd, y + 1);
    else GdiFillRect(left + 24, y + 1, rightEnd, y + 17, MenuBackColor);
    SetDrawMode(kRopCopy, textColour);
    const int colon = PPos(":", caption);
    if (colon == 0) {
        TextOutSmall(left + 26, y + 5, caption);
    } else {
        // PPos counts from 1, so this part includes the colon. "Scale: 50" has its colon at 6 and
        // splits into "Scale:" on the left and " 50" aligned to the right edge.
        TextOutSmall(left + 26, y + 5, caption.substr(0, std::size_t(colon)));
        const std::string value = PCopy(caption, colon + 1, 12);
        TextOutSmall(MenuListRect.right - 8 - TextWidthSmall(value), y + 5, value);
    }
    HotKeyUnderline(left + 25, caption, e.hotKey, y + 15, SmallW);
    DrawNamedBitmap(left + 4, y + 2, 16, 16, KeywordOfCommand(e.code), kSrcCopy);
}

void DrawMenuList() {
    // In display mode 2 an enabled panel takes the place of the list.
    if (DisplayMode == 2 && PanelEnabled) return;
    if (MenuListLast < 0) return;
    HideMouseCursor();
    const i32 l = MenuListRect.left, t = MenuListRect.top + 17, r = MenuListRect.right - 1,
              b = MenuListRect.top + 17 * MenuListLast + 38;
    GdiFillRect(l, t, r, b, MenuBackColor);
    SetDrawMode(kRopCopy, kWhite);
    GdiLine(l, b, l, t);
    GdiLine(l, t, r, t);
    SetDrawMode(kRopCopy, 8);
    GdiLine(r, t, r, b);
    GdiLine(r, b, l, b);
    for (int i = 0; i <= MenuListLast; ++i) DrawMenuEntry(i, false);
    // Drawn once more in its pressed look, since the loop above drew each entry as not pressed.
    if (MenuListHighlight >= 0 && !MenuListEntries[std::size_t(MenuListHighlight)].caption.Empty())
        DrawMenuEntry(MenuListHighlight, true);
    PanelInFront = 0;
}

// Switches to a set and draws what the display mode shows. Where both list and panel are drawn,
// the one that was in front comes last and so ends on top.
void SelectMenu(i16 set) {
    SwitchMenuList(set);
    PanelTabType = 0;
    switch (DisplayMode) {
    case 1: DrawMenuList(); break;
    case 2:
        BuildPanelForMenuSet(set);
        DrawIconPanel();
        if (!PanelEnabled) DrawMenuList();
        break;
    default:
        if (PanelInFront && PanelEnabled) {
            DrawMenuList();
            BuildPanelForMenuSet(set);
            DrawIconPanel();
        } else {
            BuildPanelForMenuSet(set);
            DrawIconPanel();
            DrawMenuList();
        }
        break;
    }
    CurrentCommand = 0;
}

// Keeps the panel switched off for the lifetime of the object, which lets DrawMenuList show the
// list even in display mode 2. An escCommand of 0 leaves the Esc settings as they are.
TOwnMenuListScope::TOwnMenuListScope(TCommandCode escCommand, i16 escSet)
    : panel_(PanelEnabled), esc_(EscChoosesCommand), escSet_(EscChoosesInSet) {
    PanelEnabled = 0;
    if (escCommand != 0) {
        EscChoosesCommand = escCommand;
        EscChoosesInSet = escSet;
    }
}

// PanelEnabled must be back at its old value before the panel is drawn again.
TOwnMenuListScope::~TOwnMenuListScope() {
    EscChoosesCommand = esc_;
    EscChoosesInSet = escSet_;
    PanelEnabled = panel_;
    // The panel is drawn again over the list (while a halt unwinds nothing
    // is drawn any more); the menu set and the command stay as the
    // workspace left them for its caller.
    if (std::uncaught_exceptions() == 0 && panel_ && DisplayMode != 1) DrawIconPanel();
}

void SelectMenuWithPicture(i16 set, const std::string& picture) {
    SwitchMenuList(set);
    PanelTabType = 0;
    BuildPanelForMenuSet(set);
    DrawIconPanel();
    if (!PanelEnabled) {
        // The picture goes first, so a list long enough to reach it is drawn over it.
        if (!picture.empty())
            DrawArchivePictureAt("TKSBiPrg.DAT", picture, RightColumnLeft + 4, 1.0, ScreenHeight - 202, 200, 170);
        DrawMenuList();
    }
    CurrentCommand = 0;
    DrawLayerButton(CurrentLayer, false);
}

namespace {

// The caption prefix a value field keeps.
std::string MenuValuePrefix(const std::string& caption) {
    // Cutting back to the prefix lets a value be set repeatedly without piling up: "Width: 0.5"
    // gives "Width:". Without a colon in the first 9 characters those 9 are kept, so "Line
    // distance: 3" gives "Line dist".
    const int colon = PPos(":", caption);
    if (colon == 0 || colon > 9) return caption.substr(0, std::min<std::size_t>(9, caption.size()));
    return caption.substr(0, std::size_t(colon));
}

// Expects an index from 0 to 25, which the callers check through ValueEntry. An entry below the
// visible list is stored but not drawn.
void SetMenuEntryCaption(int entry, const std::string& caption) {
    MenuListEntries[std::size_t(entry)].caption = caption.substr(0, 21);
    if (entry <= MenuListLast) DrawMenuEntry(entry, entry == MenuListHighlight);
}

bool ValueEntry(int entry) {
    // The range test must stand first, as it guards the index. Separators cannot take a value.
    return entry >= 0 && entry <= 25 && !MenuListEntries[std::size_t(entry)].caption.Empty();
}

}  // namespace

void SetMenuEntryValue(int entry, const std::string& text) {
    if (!ValueEntry(entry)) return;
    MenuEntryValueBoxes[std::size_t(entry)] = TMenuEntryValueBox();
    SetMenuEntryCaption(entry, MenuValuePrefix(MenuListEntries[std::size_t(entry)].caption.Str()) + text);
}

// A disabled entry still reacts to the mouse, but choosing it gives command 0.
void SetMenuEntryEnabled(int entry, bool enabled) {
    if (entry < 0 || entry > 25) return;
    MenuListEntries[std::size_t(entry)].enabled = enabled ? 1 : 0;
    if (entry <= MenuListLast) DrawMenuEntry(entry, entry == MenuListHighlight);
}

void SetMenuEntryColourValue(int entry, const std::string& text, i16 colour) {
    if (!ValueEntry(entry)) return;
    TMenuEntryValueBox& box = MenuEntryValueBoxes[std::size_t(entry)];
    box = TMenuEntryValueBox();
    box.text = text;
    box.colour = colour;
    // The zero character makes DrawMenuEntry leave the value area free; the coloured text is then
    // drawn there below.
    SetMenuEntryCaption(entry, MenuValuePrefix(MenuListEntries[std::size_t(entry)].caption.Str()) + std::string(1, '\0'));
    if (entry > MenuListLast) return;
    const i32 y = MenuListRect.top + 17 * (entry + 1);
    const i32 right = MenuListRect.right - 8;
    HideMouseCursor();
    GdiFillRect(right - TextWidthSmall(text), y + 4, right, y + 18, MenuBackColor);
    SetDrawMode(kRopCopy, colour);
    TextOutSmall(right - TextWidthSmall(text), y + 5, text);
}

void SetMenuEntryPicture(int entry, const std::string& name, i32 width, i32 height) {
    if (!ValueEntry(entry)) return;
    TMenuEntryValueBox& box = MenuEntryValueBoxes[std::size_t(entry)];
    box = TMenuEntryValueBox();
    box.picture = name;
    SetMenuEntryCaption(entry, MenuValuePrefix(MenuListEntries[std::size_t(entry)].caption.Str()) + std::string(1, '\0'));
    // The name stays in the box even when nothing is drawn now.
    if (entry > MenuListLast || name.empty()) return;
    const i32 y = MenuListRect.top + 17 * (entry + 1);
    HideMouseCursor();
    DrawNamedBitmap(MenuListRect.right - 8 - width, y + 2, width, height, name, kSrcCopy);
}

void SelectBarItemMenu(int k) {
    if (k < 1 || k > 25) return;
    const i16 c = MenuBarItems[std::size_t(k)].code;
    // The item's set is already loaded.
    if (c == CurrentMenuSet + 9900) return;
    SwitchMenuList(i16(c - 9900));
    DrawMenuList();
    DrawLayerButton(CurrentLayer, false);
    ClearIconPanel();
    // Must follow DrawMenuList, which sets this to 0.
    PanelInFront = 1;
    DrawMenuBar();
    ReturnMenuSet = CurrentMenuSet;
}

void SetMenuGroups(u8 bits) {
    if (bits == MenuGroups) return;
    MenuGroups = bits;
    DrawMenuBar();
    ResetPromptStrip();
}

void RedrawMenusIfDirty() {
    if (!MenusDirty) return;
    // The panel is drawn before the list, so the list ends on top where both are shown.
    MenusDirty = 0;
    if (DisplayMode != 1) DrawIconPanel();
    DrawMenuList();
}

void ClearRightColumn() {
    HideMouseCursor();
    GdiFillRect(RightColumnLeft, MenuListRect.top, ScreenWidth, ScreenHeight, TopStripColor);
}

// ---- Input -----------------------------------------------------------------------

void MenuBarHover() {
    if (!(MenuGroups & 1)) return;
    HelpTipTimer(1, 7907);
}

void MenuBarMouse() {
    if (!(MenuGroups & 1)) return;
    if (ButtonCode != 2) {
        MenuBarHover();
        return;
    }
    // Display mode 2 follows the mouse along the bar; one pass otherwise.
    for (int guard = 0; guard < 100000; ++guard) {
        // The pointer is past the last item.
        const int k = MenuBarItemAt(CursorPosX);
        if (k == 0) break;
        if (k != MenuBarHighlight) {
            // Redrawing the whole bar removes the previous highlight and resets MenuBarHighlight,
            // so the new item is marked only after it.
            DrawMenuBar();
            HighlightMenuBarItem(k, true);
            MenuBarHighlight = u8(k);
            CurrentCommand = 0;
        }
        const i16 code = MenuBarItems[std::size_t(k)].code;
        if (code != CurrentMenuSet + 9900) {
            SelectMenu(i16(code - 9900));
            // Uses up the click, so it does not act again on the menu just opened.
            ButtonCode = 0;
        }
        if (DisplayMode != 2) break;
        if (code >= 9900) {
            PullDownMenu(MenuBarItems[std::size_t(k)].x, i16(code - 9900));
        } else {
            CursorPosX = i16(MenuBarTextEnd() - 1);
        }
        // Esc (or N) closes the pull-down wherever the pointer is: the bar
        // does not open it again under a pointer left on the bar.
        if (CurrentCommand != 0 || PullDownClosedByKey || !PointInRect(MenuBarRect, CursorPosX, CursorPosY)) break;
        TrackViewCursorPlain();
    }
    // A closed pull-down leaves no item marked as open.
    if (DisplayMode == 2 && MenuBarHighlight != 0) DrawMenuBar();
}

// Finds the entry with the same row arithmetic as MenuListEntryAt, moves the highlight and, on a
// button press, chooses the command.
void MenuListMouse() {
    const i32 top = MenuListRect.top;
    if (CursorPosY > top + 17 * MenuListLast + 34 || CursorPosY < top + 17) return;
    i32 h = (CursorPosY - top) / 17 - 1;
    if (h > MenuListLast) h = MenuListLast;
    if (h < 0) h = 0;
    MenuListHighlight = i8(h);
    const TMenuListEntry& e = MenuListEntries[std::size_t(h)];
    HelpTipTimer(2, e.code);
    // Only a change of entry redraws anything: the old row returns to normal and the new one is
    // pressed.
    if (h != MenuListPrevHighlight) {
        if (MenuListPrevHighlight >= 0 && !MenuListEntries[std::size_t(MenuListPrevHighlight)].caption.Empty())
            DrawMenuEntry(MenuListPrevHighlight, false);
        if (!e.caption.Empty()) DrawMenuEntry(int(h), true);
        MenuListPrevHighlight = i8(h);
    }
    if (e.code == 0) return;
    const TCommandCode alt = MiddleButtonAlternative(e.code);
    // On the entry with code 38, ButtonCode 2 chooses 38 and ButtonCode 1 chooses 39. A disabled
    // entry gives 0 with either, though CommandChosen is still set.
    if (ButtonCode == 2 || (ButtonCode == 1 && alt != 0)) {
        CommandChosen = 1;
        CurrentCommand = e.enabled ? e.code : 0;
        if (ButtonCode == 1 && e.enabled) CurrentCommand = alt;
        // Waits for the button to be released, so one press does not choose twice; the count
        // bounds the wait.
        for (int guard = 0; guard < 1000000 && ButtonCode != 0; ++guard) TrackViewCursorPlain();
    }
}

// Compares the key as given, so a letter must already be upper case; a blank matches entries
// without a hot key.
bool MenuListHasHotKey(char key) {
    for (int i = 0; i <= MenuListLast; ++i)
        if (MenuListEntries[std::size_t(i)].hotKey == key) return true;
    return false;
}

// Turns a key into a click: it places the pointer on the matching item and sets ButtonCode 2,
// leaving the choice to the mouse handling. Values from 128 up address the bar with 128 added to
// the letter, so 198 is F; lower ones address the list.
void MenuHotKey() {
    if (PendingKey == 255) return;
    if (PendingKey >= 128) {
        const char letter = char(PendingKey - 128);
        for (int k = 1; k <= 25; ++k) {
            const TMenuBarItem& item = MenuBarItems[std::size_t(k)];
            // A blank means no hot key, so the space key must not match it.
            if (item.hotKey != ' ' && item.hotKey == letter) {
                CursorPosX = i16(item.x + 8);
                CursorPosY = 14;
                ButtonCode = 2;
                return;
            }
        }
        return;
    }
    char key = char(PendingKey);
    if (key >= 'a' && key <= 'z') key = char(key - 32);
    for (int i = 0; i <= MenuListLast; ++i) {
        const TMenuListEntry& e = MenuListEntries[std::size_t(i)];
        if (e.hotKey != ' ' && e.hotKey == key) {
            CursorPosX = i16(RightColumnLeft + 2);
            // Lands inside row i: for i = 3 the offset is 70, and 70 / 17 - 1 = 3.
            CursorPosY = i16(i * 17 + MenuListRect.top + 19);
            ButtonCode = 2;
            return;
        }
    }
}

// Resets the state without drawing. The bar's text end becomes 0, so the next LoadMenuBar has no
// old bar to erase.
void InitMenuBar() {
    MenuBarItems = {};
    MenuBarText = "";
    BarTextWidth = nullptr;  // the bar measures in the default width until a font is set
    MenuBarCaptions = {};
    MenuBarHighlight = 0;
    MenuBarRect = {};
    MenuListEntries = {};
    MenuEntryValueBoxes = {};
    MenuListLast = -1;
    MenuListHighlight = -1;
    MenuListPrevHighlight = -1;
    CurrentMenuSet = 0;
    ReturnMenuSet = 0;
    LedFlags = 0;
    WLayerDataPresent = 0;
    PLayerDataPresent = 0;
    BusyStart = 0;
    MenusDirty = 0;
    MenuBackColor = 0x00F0F0F0;
    for (i16& x : LampX) x = 0;
}

}  // namespace quor
