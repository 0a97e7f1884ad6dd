#include "shell/MenuBar.h"

#include "shell/MenuFile.h"

namespace quor {

u8 DisplayMode = 2;
u8 MenuGroups = 7;
std::array<TMenuBarItem, 26> MenuBarItems;
ShortString<110> MenuBarText;
std::array<ShortString<16>, 26> MenuBarCaptions;
u8 MenuBarHighlight = 0;
TButtonRec MenuBarRect{};
std::array<TMenuListEntry, 26> MenuListEntries;
i8 MenuListLast = -1;
i8 MenuListHighlight = -1;
i8 MenuListPrevHighlight = -1;
i16 CurrentMenuSet = 0;
i16 ReturnMenuSet = 0;
TButtonRec MenuListRect{};

namespace {

TextWidthFn BarTextWidth = nullptr;

i32 NarrowWidth(const std::string& s) { return BarTextWidth ? BarTextWidth(s) : i32(s.size()) * 6; }

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

void SetMenuBarTextWidth(TextWidthFn fn) { BarTextWidth = fn; }

void ReadMenuBarRecord(i16 record) {
    MenuBarText = "";
    SeekMenuRecord(record);
    for (int k = 1; k <= 25; ++k) {
        TMenuLine line = ReadMenuLine();
        TMenuBarItem& item = MenuBarItems[std::size_t(k)];
        item.code = i16(line.Number());
        item.hotKey = line.HotKey();
        std::string caption = line.Caption(15);
        item.textPos = MenuBarText.len;
        item.x = ClampI16(NarrowWidth(MenuBarText.Str()));
        if (!caption.empty()) MenuBarText = MenuBarText.Str() + caption + "  ";
        MenuBarCaptions[std::size_t(k)] = caption;
    }
    MenuBarText = TrimRight(MenuBarText.Str());
}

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

i8 LastMenuListEntry() {
    for (int i = 25; i >= 1; --i)
        if (!MenuListEntries[std::size_t(i)].caption.Empty()) return i8(i);
    return 0;
}

i16 MenuBarTextEnd() { return MenuBarItems[25].x; }

int MenuBarItemAt(i32 x) {
    if (x >= MenuBarTextEnd()) return 0;
    for (int k = 1; k <= 24; ++k)
        if (x <= MenuBarItems[std::size_t(k + 1)].x) return k;
    return 0;
}

int MenuListEntryAt(i32 y) {
    const i32 top = MenuListRect.top;
    if (y > top + 17 * MenuListLast + 34 || y < top + 17) return -1;
    i32 h = (y - top) / 17 - 1;
    if (h > MenuListLast) h = MenuListLast;
    if (h < 0) h = 0;
    return int(h);
}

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

void InitMenuBar() {
    DisplayMode = 2;
    MenuGroups = 7;
    MenuBarItems = {};
    MenuBarText = "";
    MenuBarCaptions = {};
    MenuBarHighlight = 0;
    MenuBarRect = {};
    MenuListEntries = {};
    MenuListLast = -1;
    MenuListHighlight = -1;
    MenuListPrevHighlight = -1;
    CurrentMenuSet = 0;
    ReturnMenuSet = 0;
    MenuListRect = {};
}

}  // namespace quor
