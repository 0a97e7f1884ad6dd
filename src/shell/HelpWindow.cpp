#include "shell/HelpWindow.h"
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include "foundation/base/CommandState.h"
#include "foundation/files/FileNames.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "shell/TextFiles.h"
#include "shell/TextViewer.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"

namespace quor {

namespace {

constexpr u8 kArrowCursor = 4;
constexpr i32 kRow = 14;
constexpr i32 kCaptionHeight = 20;
constexpr i16 kColourWarning = 12, kColourText = 274, kColourStrong = 1;
constexpr u8 kKeyEnter = 13, kKeyEsc = 27, kKeyUp = 72, kKeyDown = 80, kKeyPgUp = 73, kKeyPgDn = 81;

struct Picture {
    std::string name;
    i32 width = 256, height = 80;
};

Picture ParsePicture(const std::string& line) {
    Picture p;
    std::istringstream in(line.substr(1));
    in >> p.name;
    i32 w = 0, h = 0;
    if (in >> w >> h && w > 0 && h > 0) {
        p.width = w;
        p.height = h;
    }
    return p;
}

i32 RowsOf(const std::string& line) {
    if (!line.empty() && line[0] == '&') return (ParsePicture(line).height + kRow - 1) / kRow;
    return 1;
}

struct Layout {
    i32 width = 0;        // text width
    i32 rows = 0;         // rows of the whole entry
    i32 visible = 0;      // rows shown
    bool scroll = false;  // the entry has more rows than fit
    i32 left = 0, top = 0, right = 0, bottom = 0;
};

Layout LayOut(const THelpEntry& e, const std::string& caption) {
    Layout l;
    l.width = TextWidthSmall(caption) + 48;
    for (const std::string& s : e.lines) {
        if (!s.empty() && s[0] == '%') l.width = std::max<i32>(l.width, 8 * i32(s.size() - 1));
        else if (!s.empty() && s[0] == '&') l.width = std::max(l.width, ParsePicture(s).width);
        else l.width = std::max(l.width, TextWidthSmall(s));
        l.rows += RowsOf(s);
    }
    const i32 screenRows = (ScreenHeight + 1) / kRow;
    const i32 limit = screenRows > 49 ? 45 : std::max(1, screenRows - 4);
    l.visible = std::min(l.rows, limit);
    l.scroll = l.rows > l.visible;
    if (l.scroll) l.width += 18;
    l.width = std::min<i32>(l.width, ScreenWidth + 1 - 8);
    l.right = l.left + l.width + 14 - 1;
    l.bottom = l.top + kCaptionHeight + l.visible * kRow + 27 - 1;
    return l;
}

void Paint(const THelpEntry& e, const std::string& caption, const Layout& l, i32 first) {
    GdiFillRect(l.left, l.top, l.right, l.bottom, PanelColor);
    DrawMakerLogo(l.left, l.top + kCaptionHeight, l.right, l.bottom, 1.4);
    GdiFillRect(l.left, l.top, l.right, l.top + kCaptionHeight - 1, ColorCodeToRgb(kColourStrong));
    SetDrawColor(15);
    TextOutSmall(l.left + 8, l.top + 3, caption);
    const i32 textLeft = l.left + 8, textTop = l.top + kCaptionHeight + kRow;
    const i32 textBottom = textTop + l.visible * kRow;
    i32 row = 0;
    for (const std::string& s : e.lines) {
        const i32 n = RowsOf(s);
        const i32 y = textTop + (row - first) * kRow;
        row += n;
        if (row <= first) continue;
        if (y >= textBottom) break;
        if (!s.empty() && s[0] == '&') {
            const Picture p = ParsePicture(s);
            if (y >= textTop && y + p.height <= textBottom + kRow)
                DrawNamedBitmap(textLeft, y - kRow + 3, p.width, p.height, p.name, kSrcCopy);
        } else if (y >= textTop) {
            DrawHelpLine(textLeft, y - kRow + 3, s);
        }
    }
    if (l.scroll) {
        // The track and a thumb for the rows shown.
        const i32 x0 = l.right - 18, top = l.top + kCaptionHeight + 2, bottom = l.bottom - 2;
        GdiFillRect(x0, top, l.right - 2, bottom, Rgb(240, 240, 240));
        const i32 span = bottom - top;
        const i32 t = top + span * first / l.rows, b = top + span * (first + l.visible) / l.rows;
        GdiFillRect(x0 + 2, t, l.right - 4, std::max(t + 4, b), Rgb(160, 160, 160));
    }
}

}  // namespace

void DrawHelpLine(i32 x, i32 y, const std::string& s) {
    const char mark = s.empty() ? ' ' : s[0];
    switch (mark) {
    case '!': SetDrawColor(kColourWarning); TextOutSmall(x, y, s.substr(1)); break;
    case '%': SetDrawColor(kColourText); TextOutDos(x, y, s.substr(1)); break;
    case '|': SetDrawColor(kColourStrong); TextOutSmall(x, y, s.substr(1)); break;
    default: SetDrawColor(kColourText); TextOutSmall(x, y, s); break;
    }
}

void ShowHelpWindow(const THelpEntry& entry) {
    if (!ActiveBackend()) return;
    const std::string caption = "'" + HelpTitle(entry.header) + "'";
    const Layout l = LayOut(entry, caption);
    DimBackground(160);
    HideMouseCursor();
    // Under a dim already in effect the window's own area is put back.
    HBitmap under = 0;
    SaveScreenRect(l.left, l.top, l.right, l.bottom, under);
    const u8 savedCursor = CursorMode;
    CursorMode = kArrowCursor;
    i32 first = 0;
    const i32 lastFirst = l.rows - l.visible;
    auto scrollTo = [&](i32 f) {
        f = std::clamp(f, 0, std::max(0, lastFirst));
        if (f == first) return;
        first = f;
        Paint(entry, caption, l, first);
    };
    Paint(entry, caption, l, first);
    WaitMouseRelease();
    WheelDelta = 0;
    bool done = false;
    while (!done) {
        PendingKey = 255;
        ExtendedKeyFlag = 0;
        TrackViewCursorPlain();
        if (WheelDelta != 0) {
            const i32 notches = std::max(1, std::abs(WheelDelta) / 120);
            scrollTo(first + (WheelDelta < 0 ? 3 : -3) * notches);
            WheelDelta = 0;
        }
        if (ButtonCode == 4) {
            done = true;
        } else if (ExtendedKeyFlag != 0) {
            switch (PendingKey) {
            case kKeyUp: scrollTo(first - 1); break;
            case kKeyDown: scrollTo(first + 1); break;
            case kKeyPgUp: scrollTo(first - l.visible); break;
            case kKeyPgDn: scrollTo(first + l.visible); break;
            default: break;
            }
        } else if (PendingKey == kKeyEsc || PendingKey == kKeyEnter || ButtonCode == 2) {
            done = true;
        }
    }
    WaitMouseRelease();
    ButtonCode = 0;
    CursorMode = savedCursor;
    RestoreScreenRect(l.left, l.top, under);
    RestoreBackground();
}

void ShowHelpEntryInViewer(const THelpEntry& e) {
    std::string text = HelpTitle(e.header) + "\n";
    for (const std::string& s : e.lines) {
        if (!s.empty() && s[0] == '&') continue;
        if (!s.empty() && (s[0] == '!' || s[0] == '%' || s[0] == '|')) text += s.substr(1) + "\n";
        else text += s + "\n";
    }
    const std::string file = FullPathName(kHelpViewerFile);
    if (WriteTextFileSafely(file, text)) ShowTextFile(file, 75, 0);
    CurrentCommand = 0;
}

bool HelpInViewer() {
    return ParamBlock && ParamRecordSize(0) > 116 && (ParamBlock[ParamRecordOffset(0) + 116] & 1) != 0;
}

void ShowHelpEntry(i16 n) {
    const THelpEntry e = LoadHelpEntry(n);
    if (HelpInViewer()) ShowHelpEntryInViewer(e);
    else ShowHelpWindow(e);
}

void ShowHelpNumber(i16 n) { ShowHelpEntry(n); }

void ShowCommandHelp() { ShowHelpEntry(CurrentCommand); }

void HandleHelpRequest(const i16* code, bool show) {
    if (show && code) ShowHelpEntry(*code);
    MouseX = 0;
}

void ShowHelpResetRequest(i16 n) { HandleHelpRequest(&n, true); }

}  // namespace quor
