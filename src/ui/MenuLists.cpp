#include "ui/MenuLists.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/ScreenWindows.h"

namespace quor {

QUOR_SEAM(Toolkit, MenuPictureHook, MenuPictureDrawer);

void InitMenuList(TMenuList& list) { list = TMenuList(); }

void SetMenuListStates(TMenuList& list, i16 state) { list.States.fill(state); }

namespace {

double MenuListsLuminance(i32 rgb) {
    auto channel = [](i32 v) {
        const double c = double(v & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb) + 0.7152 * channel(rgb >> 8) + 0.0722 * channel(rgb >> 16);
}

// The text colour of a state as the scheme and the table give it.
i32 MenuStateRawTextRgb(i16 state, i16 frameStyle) {
    switch (state & 0x0F) {
    case 0: return ColorCodeToRgb(frameStyle == 5 ? 509 : 510);
    case 1: return Rgb(0, 0, 0);
    case 2: return Rgb(0, 0, 204);
    case 3: return Rgb(160, 160, 170);
    case 4: return Rgb(255, 0, 0);
    case 5: return Rgb(255, 0, 255);
    case 6: return Rgb(0, 204, 255);
    case 7: return Rgb(50, 50, 50);
    case 8: return Rgb(100, 100, 180);
    default: return Rgb(155, 155, 155);
    }
}

// The greys of states 3 and 9-15 are how callers show entries the user
// cannot use now; they keep their look.
bool MenuStateLooksDisabled(i16 state) { return (state & 0x0F) == 3 || (state & 0x0F) >= 9; }

}  // namespace

double ContrastRatio(i32 rgbA, i32 rgbB) {
    const double a = MenuListsLuminance(rgbA), b = MenuListsLuminance(rgbB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

i32 MenuStateTextRgb(i16 state, i16 frameStyle) {
    i32 text = MenuStateRawTextRgb(state, frameStyle);
    if (MenuStateLooksDisabled(state)) return text;
    // A live entry stays readable in every scheme: its colour is darkened
    // (on a light ground) or lightened (on a dark one) until it stands out
    // at 4.5 : 1, keeping its hue.
    const i32 back = MenuStateBackRgb(state);
    const bool darken = MenuListsLuminance(back) > 0.18;
    for (int step = 0; step < 64 && ContrastRatio(text, back) < kReadableContrast; ++step) {
        i32 out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const i32 c = (text >> shift) & 0xFF;
            const i32 moved = darken ? c * 7 / 8 : c + (255 - c + 7) / 8;
            out |= std::clamp(moved, 0, 255) << shift;
        }
        text = out;
    }
    return text;
}

i32 MenuStateBackRgb(i16 state) {
    switch (state & ~0x0F) {
    case 0x20: return Rgb(201, 228, 247);
    case 0x30: return Rgb(130, 255, 150);
    case 0x40: return Rgb(211, 244, 252);
    case 0x50: return Rgb(255, 165, 165);
    case 0x60: return Rgb(255, 76, 121);
    case 0x70: return Rgb(127, 199, 255);
    case 0x80: return Rgb(245, 245, 245);
    case 0x100: return FaceColorPale;
    default: return Rgb(240, 240, 245);
    }
}

namespace {

constexpr char kMenuListsSeparator = 1;
constexpr char kNoSplit = char(0x88);

bool Narrow(i16 fontKind) { return fontKind == 4; }

i32 MeasureText(i16 fontKind, const std::string& s) { return Narrow(fontKind) ? TextWidthNarrow(s) : TextWidthSmall(s); }

void WriteText(i16 fontKind, i32 x, i32 y, const std::string& s) {
    if (Narrow(fontKind)) TextOutNarrow(x, y, s);
    else TextOutSmallAlt(x, y, s);
}

std::string MenuListsTrimmedRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool HasText(const TMenuList& list) {
    return list.TextLines != nullptr;
}

std::string MenuListsUpper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return s;
}

struct MenuRun {
    TMenuList& list;
    i16 rowHeight, endMode, fontKind, minWidth;
    TMenuListLayout lay;
    TScreenWindow win;
    int outlined = 0;  // entry with the hover outline, 0 none
    bool keyOutline = false;  // the outline was moved by keys
};

void DrawEntry(MenuRun& m, int k) {
    const TMenuList& list = m.list;
    const TButtonRec& e = m.lay.entries[std::size_t(k - 1)];
    const i16 state = list.States[std::size_t(k - 1)];
    GdiFillRect(e.left + 1, e.top + 1, e.right - 1, e.bottom, MenuStateBackRgb(state));
    const i32 centre = (e.top + e.bottom) / 2;
    const std::string key = list.Keywords[std::size_t(k - 1)].Str();
    if (!key.empty()) {
        if (key[0] == '1') DrawNamedBitmap(e.left + 2, centre - 16, 32, 32, key.substr(1), kSrcCopy);
        else DrawNamedBitmap(e.left + 6, centre - 8, 16, 16, key, kSrcCopy);
    }
    const std::string cap = list.Captions[std::size_t(k - 1)].Str();
    if (cap.size() == 1 && cap[0] == kMenuListsSeparator) {
        CodeLine(7, e.left + 4, centre, e.right - 4, centre);
        return;
    }
    SetDrawRgb(MenuStateTextRgb(state, list.FrameStyle));
    SetBkOpaque(false);
    const i32 x = e.left + m.lay.textOffset + 6, y = centre - 4;
    const std::size_t colon = cap.find(':');
    if (!cap.empty() && cap[0] == kNoSplit) {
        WriteText(m.fontKind, x, y, cap.substr(1));
    } else if (colon != std::string::npos) {
        WriteText(m.fontKind, x, y, cap.substr(0, colon + 1));
        const std::string rest = cap.substr(colon + 1);
        WriteText(m.fontKind, m.lay.right - 10 - MeasureText(m.fontKind, rest), y, rest);
    } else {
        WriteText(m.fontKind, x, y, cap);
    }
    CopyPenMode();
}

void DrawOutline(MenuRun& m, int k, bool erase) {
    if (k < 1) return;
    const TButtonRec& e = m.lay.entries[std::size_t(k - 1)];
    SetRop(kRopCopy);
    SetLineStyle(0, 0xFFFF, 1);
    const i32 back = MenuStateBackRgb(m.list.States[std::size_t(k - 1)]);
    SetPenRgb(erase ? back : 0);
    GdiMoveTo(e.left, e.bottom);
    GdiLineTo(e.right, e.bottom);
    GdiLineTo(e.right, e.top - 1);
    SetPenRgb(erase ? back : ColorCodeToRgb(261));
    GdiMoveTo(e.right - 2, e.top);
    GdiLineTo(e.left, e.top);
    GdiMoveTo(e.left + 1, e.top);
    GdiLineTo(e.left + 1, e.bottom - 1);
    if (erase) DrawEntry(m, k);
}

void DrawPicture(const MenuRun& m, i32 x, i32 y) {
    const TMenuList& list = m.list;
    const std::string name = list.PictureName.Str();
    const std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
    const std::string up = MenuListsUpper(ext);
    if (up == ".JPG" || up == ".GIF" || up == ".BMP") {
        const u8 redraw = RedrawRequest;
        RedrawRequest = 0;
        MenuPictureHook(name, x, y, list.PictureWidth, list.PictureHeight);
        RedrawRequest = redraw;
    } else if (ext == ".hpx") {
        if (FileExistsWild(name)) MenuPictureHook(name, x, y, list.PictureWidth, list.PictureHeight);
    } else if (name.find('.') == std::string::npos) {
        // A dialog picture: the icon library's or the program archive's.
        MenuPictureHook(name, x, y, list.PictureWidth, list.PictureHeight);
    } else {
        DrawNamedBitmap(x, y, list.PictureWidth, list.PictureHeight, name, kSrcCopy);
    }
}

void DrawMenu(MenuRun& m) {
    const TMenuList& list = m.list;
    const TMenuListLayout& L = m.lay;
    DrawStyledButton(L.left, L.top, L.right, list.FrameStyle, list.Title.Str(), L.bottom);
    const i32 contentTop = L.top + (list.Title.Empty() ? 8 : 32);
    const bool picture = !list.PictureName.Empty() && list.PictureWidth > 0 && list.PictureHeight > 0;
    if (picture || HasText(list)) {
        const i32 gx = L.left + L.areaWidth - 2;
        CodeLine(274, gx, contentTop - 4, gx, L.bottom - 4);
        CodeLine(261, gx + 1, contentTop - 4, gx + 1, L.bottom - 4);
    }
    if (picture) DrawPicture(m, L.left + 6, contentTop - 2);
    if (HasText(list)) {
        SetDrawColor(274);
        SetBkOpaque(false);
        for (int i = 0; i < 11; ++i)
            if (!list.TextLines[i].Empty())
                WriteText(m.fontKind, L.left + 12, contentTop + 2 + list.PictureHeight + 16 * i, list.TextLines[i].Str());
        CopyPenMode();
    }
    if (L.close.visible) {
        DrawTextButton("", L.close, 260, 274, false);
        DrawNamedBitmap(L.close.left + 3, L.close.top + 2, 16, 16, "Abbruch", kSrcCopy);
    }
    for (int k = 1; k <= L.count; ++k) DrawEntry(m, k);
    m.outlined = 0;
    RedrawRequest = 0;
}

int EntryAt(const TMenuListLayout& L, i32 x, i32 y) {
    for (int k = 1; k <= L.count; ++k)
        if (PointInRect(L.entries[std::size_t(k - 1)], x, y)) return k;
    return 0;
}

constexpr u8 kMenuListF2Key = 60;
constexpr u8 kMenuListScanUp = 72, kMenuListScanDown = 80;

bool MenuListEntryUsable(const MenuRun& m, int k) {
    const ShortString<49>& c = m.list.Captions[std::size_t(k - 1)];
    return !c.Empty() && !(c.View().size() == 1 && c.View()[0] == kMenuListsSeparator);
}

// The keys of a running list: an entry's hot key chooses it (before the
// letters that stand for buttons), Up and Down move the outline, Enter takes
// the outlined entry when the pointer is on none. Returns the chosen entry,
// -1 when the outline moved, 0 for anything else.
int MenuListKeyedEntry(MenuRun& m, u8 code) {
    if (PendingKey == 255) return 0;
    const i32 n = m.lay.count;
    if (!ExtendedKeyFlag) {
        const char key = char(PendingKey >= 'a' && PendingKey <= 'z' ? PendingKey - 32 : PendingKey);
        if (key > ' ')
            for (int k = 1; k <= n; ++k)
                if (m.list.HotKeys[std::size_t(k - 1)] == key && MenuListEntryUsable(m, k)) {
                    if (key == 'N') CamError = 0;  // the letter chose, it did not cancel
                    return k;
                }
        if (PendingKey == 13 && code == 2 && m.outlined > 0 && EntryAt(m.lay, CursorPosX, CursorPosY) == 0)
            return m.outlined;
        return 0;
    }
    if (m.list.LeaveOnArrowKeys || (PendingKey != kMenuListScanUp && PendingKey != kMenuListScanDown)) return 0;
    const int step = PendingKey == kMenuListScanDown ? 1 : -1;
    int k = m.outlined;
    for (int tries = 0; tries < n; ++tries) {
        k += step;
        if (k > n) k = 1;
        if (k < 1) k = n;
        if (MenuListEntryUsable(m, k)) break;
    }
    if (k < 1 || k > n || !MenuListEntryUsable(m, k)) return 0;
    DrawOutline(m, m.outlined, true);
    DrawOutline(m, k, false);
    m.outlined = k;
    m.keyOutline = true;
    return -1;
}

bool IsNavigationKey(u8 key) {
    return key == 71 || key == 72 || key == 73 || key == 79 || key == 80 || key == 81;
}

}  // namespace

TMenuListLayout LayoutMenuList(TMenuList& list, i16 rowHeight, i16 fontKind, i16 minWidth) {
    TMenuListLayout L;
    // Picture and text area.
    i32 aw = 0, ah = 0;
    if (!list.PictureName.Empty() && list.PictureWidth > 0 && list.PictureHeight > 0) {
        aw = list.PictureWidth + 4;
        ah = list.PictureHeight + 4;
    }
    ah += 8;
    if (list.TextLines)
        for (int i = 0; i < 11; ++i)
            if (!list.TextLines[i].Empty()) {
                ah += 16;
                aw = std::max(aw, MeasureText(fontKind, list.TextLines[i].Str()) + 12);
            }
    const i32 A = aw > 0 ? aw + 8 : 0, B = ah;
    // Entries.
    int n = 1;
    for (int k = kMenuListEntries; k >= 1; --k)
        if (!list.Captions[std::size_t(k - 1)].Empty()) {
            n = k;
            break;
        }
    for (int k = 1; k <= n; ++k) list.Captions[std::size_t(k - 1)] = MenuListsTrimmedRight(list.Captions[std::size_t(k - 1)].Str());
    bool icons = false;
    for (const auto& kw : list.Keywords) icons = icons || !kw.Empty();
    i32 M = 0;
    for (const auto& cap : list.Captions) {
        i32 w = MeasureText(fontKind, cap.Str());
        if (icons) w += list.IconSize + 6;
        M = std::max(M, w);
    }
    i32 C = (M + 7) / 8 + 1;
    // Corner.
    if (list.X < 0) list.X = 0;
    const i16 minY = list.X + 10 < RightColumnLeft ? 16 : 66;
    if (list.Y < minY) list.Y = minY;
    i32 W = std::max((C + 2) * 8 + A, MeasureText(fontKind, list.Title.Str()) + A);
    if (W < minWidth) {
        C = (minWidth - A) / 8 - 2;
        W = (C + 2) * 8 + A;
    }
    i32 V = std::max(n * i32(rowHeight) + 8, B);
    if (!list.Title.Empty()) V += 24;
    i32 left = list.X, top = list.Y, right = left + W, bottom = top + V;
    if (right > ScreenWidth - 1) {
        const i32 d = right - (ScreenWidth - 1);
        left -= d;
        right -= d;
    }
    if (bottom > ScreenHeight) {
        const i32 d = bottom - ScreenHeight;
        top -= d;
        bottom -= d;
    }
    if (top < 0) {
        bottom -= top;
        top = 0;
    }
    L.left = ClampI16(left);
    L.top = ClampI16(top);
    L.right = ClampI16(right);
    L.bottom = ClampI16(bottom);
    L.count = i16(n);
    L.areaWidth = i16(A);
    L.textOffset = icons ? i16(list.IconSize + 8) : 0;
    if (!list.Title.Empty()) L.close = ButtonRec(1, right - 26, top + 4, right - 3, top + 26);
    const i32 T = top + (list.Title.Empty() ? 0 : 24);
    for (int k = 1; k <= n; ++k) {
        const i32 er = right - 5, el = er - (C + 1) * 8, et = T + 4 + (k - 1) * rowHeight;
        L.entries[std::size_t(k - 1)] = ButtonRec(1, el, et, er, et + rowHeight);
    }
    return L;
}

void RunMenuListEx(TMenuList& list, i16 rowHeight, i16 endMode, i16 fontKind, i16 minWidth) {
    MenuRun m{list, rowHeight, endMode, fontKind, minWidth, {}, {}, 0};
    m.lay = LayoutMenuList(list, rowHeight, fontKind, minWidth);
    auto placeWindow = [&]() {
        m.win.left = m.lay.left;
        m.win.top = m.lay.top;
        m.win.right = m.lay.right;
        m.win.bottom = m.lay.bottom;
        m.win.rows = RowsForHeight(m.lay.bottom - m.lay.top + 1);
        m.win.rowSized = 0;
    };
    placeWindow();
    HideMouseCursor();
    SaveWindowArea(m.win.left, m.win.right, m.win.top, m.win.saved, m.win.rows);
    if (list.DimScreen) DimBackground(80);
    const u8 savedMode = CursorMode;
    CursorMode = 132;
    DrawMenu(m);
    WaitMouseRelease();
    list.Result = 0;
    list.LastKey = 0;
    // Without a window no input can ever arrive: the menu ends as cancelled.
    bool done = ActiveBackend() == nullptr;
    while (!done) {
        TrackViewCursorPlain();
        u8 code = ButtonCode;
        const i32 mx = CursorPosX, my = CursorPosY;
        bool ended = false;
        const int keyed = MenuListKeyedEntry(m, code);
        if (keyed > 0) {
            list.Result = i16(keyed);
            list.LastKey = 0;
            ended = true;
            code = 0;
        } else if (keyed < 0) {
            code = 0;  // the outline moved
        }
        if (ended) {
        } else if (code == 1 || code == 2) {
            if (m.lay.close.visible && PointInRect(m.lay.close, mx, my)) {
                list.Result = 0;
                ended = true;
            } else if (int k = EntryAt(m.lay, mx, my)) {
                list.Result = i16(k);
                list.LastKey = code == 1 ? kMenuListF2Key : 0;
                ended = true;
            } else if (code == 2 && (list.Options & 1)) {
                const i16 oldLeft = m.win.left, oldTop = m.win.top;
                DragScreenWindow(m.win);
                if (m.win.left != oldLeft || m.win.top != oldTop) {
                    list.X = i16(list.X + m.win.left - oldLeft);
                    list.Y = i16(list.Y + m.win.top - oldTop);
                    const i16 dx = i16(m.win.left - oldLeft), dy = i16(m.win.top - oldTop);
                    auto move = [&](TButtonRec& r) {
                        r.left = i16(r.left + dx);
                        r.right = i16(r.right + dx);
                        r.top = i16(r.top + dy);
                        r.bottom = i16(r.bottom + dy);
                    };
                    m.lay.left = m.win.left;
                    m.lay.right = m.win.right;
                    m.lay.top = m.win.top;
                    m.lay.bottom = m.win.bottom;
                    move(m.lay.close);
                    for (TButtonRec& e : m.lay.entries) move(e);
                }
            }
        } else if (code == 4) {
            list.Result = 0;
            ended = true;
        } else if (keyed == 0) {
            const int k = EntryAt(m.lay, mx, my);
            if (k != m.outlined && (k != 0 || !m.keyOutline)) {
                m.keyOutline = false;
                DrawOutline(m, m.outlined, true);
                DrawOutline(m, k, false);
                m.outlined = k;
            }
        }
        if (!ended && list.LeaveOnArrowKeys && ExtendedKeyFlag && IsNavigationKey(PendingKey)) {
            list.Result = -1;
            ended = true;
        }
        if (!ended && RedrawRequest) {
            if (endMode == -1 || endMode == -2) {
                list.Result = -2;
                ended = true;
            } else {
                DrawMenu(m);
            }
        }
        if (!ended && code == 2) {
            if (endMode == -3) {
                list.Result = -3;
                ended = true;
            } else if (endMode == 1) {
                ended = true;
            }
        }
        if (ended) done = true;
        // Waits only while a button is held: a pump here could take a press
        // that the next step has to see.
        if ((done || (endMode != 0 && endMode != -1)) && ButtonCode != 0) WaitMouseRelease();
    }
    HideMouseCursor();
    CursorMode = savedMode;
    CloseScreenWindow(m.win);
    if (list.DimScreen) RestoreBackground();
}

void RunMenuList(TMenuList& list) { RunMenuListEx(list, 21, 0, 2, 0); }

}  // namespace quor
