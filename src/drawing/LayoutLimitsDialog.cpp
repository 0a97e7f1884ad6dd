#include "drawing/LayoutLimitsDialog.h"

#include <algorithm>
#include <string>

#include "drawing/LayoutFittingCommands.h"
#include "drawing/LayoutLimits.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"

namespace quor {

TLayoutLimitsDialogState* LayoutLimitsDialogState = nullptr;

namespace {

constexpr i16 kMsgLimitsDialogTitle = 89, kMsgMinX = 90, kMsgLimitsDialogMargin = 94, kMsgFunction = 774,
              kMsgLimitsDialogCaption = 1056, kMsgInvalid = 1610, kMsgShown = 1624, kMsgOriginMark = 2087,
              kMsgCentreLines = 2088, kMsgMargins = 2089, kMsgLimitsDialogWidth = 2740, kMsgLimitsDialogHeight = 2741;
constexpr i16 kLimitsDialogLeft = 0, kLimitsDialogTop = 48, kLimitsDialogRight = 496, kLimitsDialogBottom = 301,
              kLimitsDialogBar = 22;
constexpr i16 kLimitsDialogGreyText = 8, kLimitsDialogChosenColour = 12, kLimitsDialogUnchosenColour = 274,
              kLimitsDialogBoxColour = 261;
constexpr f32 kValueMax = 9999.999f, kValueMin = -9999.999f, kMarginMax = 49.99f;
constexpr u16 kUndoWithAllLayers = 268, kUndoWithCurrentLayer = 265;

std::string LimitsDialogMsg(i16 n) { return MessageText(n, -kMessageTextLength); }

bool FreeOrigin(const TLayoutLimitsDialogState& s) { return s.button == kZeroPointFree; }
bool ShowsMargins(u8 mode) { return (mode & 2) == 0; }

// Field row (1-12) of a field 7-18.
int LimitsDialogRowOf(int f) { return f - 6; }

i32 LimitsDialogRowTop(const TLayoutLimitsDialogState& s, int row) { return 16 * (s.firstRow + row - 1); }

TLimitsArea LimitsDialogArea(i32 l, i32 t, i32 r, i32 b) { return TLimitsArea{1, i16(l), i16(t), i16(r), i16(b)}; }
TButtonRec LimitsDialogAsButton(const TLimitsArea& a) { return ButtonRec(1, a.left, a.top, a.right, a.bottom); }

// The value a field shows.
f32 FieldValue(const TLayoutLimitsDialogState& s, int f) {
    if (f >= 14 && f <= 17) return LayoutOptionValue(f - 14);
    if (!FreeOrigin(s)) return f == 7 ? s.width : s.height;
    switch (f) {
    case 7: return LayoutLimits.min.x;
    case 8: return LayoutLimits.min.y;
    case 9: return LayoutLimits.max.x;
    default: return LayoutLimits.max.y;
    }
}

char YesNoOf(int f) {
    if (f == kAreaShown) return LayoutLimits.min.kind == 1 ? 'J' : 'N';
    const u8 bit = f == 11 ? kOptionOriginMark : f == 12 ? kOptionCentreLines : kOptionMargins;
    return (LayoutOptions[0] & bit) ? 'J' : 'N';
}

void DrawValue(const TLayoutLimitsDialogState& s, int f) {
    const i32 row = LimitsDialogRowTop(s, LimitsDialogRowOf(f)) / 16;
    const bool grey = f >= 14 && !(LayoutOptions[0] & kOptionMargins);
    CellText(s.valueColumn, row, FormatReal(8, 3, FieldValue(s, f)), kLimitsDialogBoxColour,
             grey ? kLimitsDialogGreyText : 0, false);
    CopyPenMode();
}

void DrawYesNo(const TLayoutLimitsDialogState& s, int f) {
    const i32 row = LimitsDialogRowTop(s, LimitsDialogRowOf(f)) / 16;
    const char letter = YesNoOf(f);
    CellText(s.valueColumn, row, YesNoFieldText(letter) + "    ", kLimitsDialogBoxColour, 0, false);
    CopyPenMode();
}

void DrawFields(TLayoutLimitsDialogState& s) {
    const TScreenWindow& w = s.window;
    HideMouseCursor();
    GdiFillRect(w.left + 6, LimitsDialogRowTop(s, 1) - 2, w.left + 298, LimitsDialogRowTop(s, 13),
                ColorCodeToRgb(kLimitsDialogBoxColour));
    for (int f = kAreaFirstField; f <= kAreaShown; ++f) s.areas[std::size_t(f)].used = 0;
    SetBkOpaque(false);
    auto label = [&](int row, const std::string& text, bool grey) {
        SetDrawColor(grey ? kLimitsDialogGreyText : kBlack);
        TextOutSmall(w.left + 12, LimitsDialogRowTop(s, row) + 2, text);
    };
    auto area = [&](int f) {
        const i32 x = 8 * s.valueColumn, t = LimitsDialogRowTop(s, LimitsDialogRowOf(f));
        s.areas[std::size_t(f)] = LimitsDialogArea(x, t, x + 64, t + 15);
    };
    if (FreeOrigin(s)) {
        for (int k = 0; k < 4; ++k) {
            label(k + 1, LimitsDialogMsg(i16(kMsgMinX + k)), false);
            area(7 + k);
        }
    } else {
        label(1, LimitsDialogMsg(kMsgLimitsDialogWidth), false);
        label(2, LimitsDialogMsg(kMsgLimitsDialogHeight), false);
        area(7);
        area(8);
    }
    label(5, LimitsDialogMsg(kMsgOriginMark), false);
    label(6, LimitsDialogMsg(kMsgCentreLines), false);
    area(11);
    area(12);
    if (ShowsMargins(s.mode)) {
        label(7, LimitsDialogMsg(kMsgMargins), false);
        area(13);
        const bool grey = !(LayoutOptions[0] & kOptionMargins);
        for (int k = 0; k < 4; ++k) {
            label(8 + k, LimitsDialogMsg(i16(kMsgLimitsDialogMargin + k)), grey);
            area(14 + k);
        }
    }
    if ((s.mode & 3) == 0) {
        label(12, LimitsDialogMsg(kMsgShown), false);
        area(kAreaShown);
    }
    for (int f = kAreaFirstField; f <= kAreaShown; ++f) {
        if (!s.areas[std::size_t(f)].used) continue;
        if (f <= 10 || (f >= 14 && f <= 17))
            DrawValue(s, f);
        else
            DrawYesNo(s, f);
    }
}

void DrawZeroPoints(TLayoutLimitsDialogState& s) {
    const TScreenWindow& w = s.window;
    HideMouseCursor();
    for (int k = 0; k < 10; ++k) {
        const TLimitsArea& a = s.areas[std::size_t(kZeroPointFirst + k)];
        GdiFillRect(a.left, a.top, a.right, a.bottom, ColorCodeToRgb(kLimitsDialogBoxColour));
        SetDrawColor(kBlack);
        GdiFrameRect(a.left, a.top, a.right, a.bottom);
        const i16 colour = kZeroPointFirst + k == s.button ? kLimitsDialogChosenColour : kLimitsDialogUnchosenColour;
        GdiFillRect(a.left + 2, a.top + 2, a.right - 2, a.bottom - 2, ColorCodeToRgb(colour));
    }
    (void)w;
}

void DrawAllLayersButton(TLayoutLimitsDialogState& s) {
    DrawIconButtonCentred(AllLayersMode == 1 ? "LayerNummer" : "AktLayerNr",
                          LimitsDialogAsButton(s.areas[kAreaAllLayers]), 0, false);
}

void LimitsDialogDrawDialog(TLayoutLimitsDialogState& s) {
    TScreenWindow& w = s.window;
    HideMouseCursor();
    FillGradientRect(w.left, w.top, w.right, w.bottom);
    DrawRaisedFrame(w.left, w.top, w.right, w.bottom);
    DrawStyledButton(w.left, w.top, w.right, 5, LimitsDialogMsg(kMsgLimitsDialogTitle), w.top + kLimitsDialogBar);
    s.areas.fill(TLimitsArea{});
    s.areas[kAreaTitle] = LimitsDialogArea(w.left, w.top, w.right - 73, w.top + kLimitsDialogBar);
    s.areas[kAreaCancel] = LimitsDialogArea(w.right - 23, w.top, w.right - 1, w.top + kLimitsDialogBar);
    s.areas[kAreaOk] = LimitsDialogArea(w.right - 47, w.top, w.right - 25, w.top + kLimitsDialogBar);
    s.areas[kAreaAllLayers] = LimitsDialogArea(w.right - 71, w.top, w.right - 49, w.top + kLimitsDialogBar);
    DrawIconButtonCentred("Abbruch", LimitsDialogAsButton(s.areas[kAreaCancel]), 0, false);
    DrawIconButtonCentred("OK", LimitsDialogAsButton(s.areas[kAreaOk]), 0, false);
    DrawAllLayersButton(s);
    for (int k = 0; k < 4; ++k) {
        TLimitsArea& a = s.areas[std::size_t(kAreaFit + k)];
        a = LimitsDialogArea(w.right - 150, w.top + 30 + 32 * k, w.right - 8, w.top + 54 + 32 * k);
        DrawTextButton(LimitsDialogMsg(i16(kMsgFunction + k)), LimitsDialogAsButton(a), 0,
                       (s.mode & kLimitsFunctionsOff) ? kLimitsDialogGreyText : kBlack, false);
    }
    SetBkOpaque(false);
    SetDrawColor(kBlack);
    TextOutSmall(w.left + 8, w.top + 26,
                 LimitsDialogMsg(kMsgLimitsDialogCaption) + " " + LimitsDialogMsg(kMsgSettings));
    s.firstRow = i16((w.top + 46 + 15) / 16);
    s.valueColumn = i16((w.left + 200) / 8);
    DrawSunkenFrame(w.left + 4, LimitsDialogRowTop(s, 1) - 4, w.left + 300, LimitsDialogRowTop(s, 13) + 2);
    if (s.mode & kLimitsZeroPoints) {
        for (int k = 0; k < 9; ++k) {
            const i32 l = w.right - 130 + 56 * (k % 3), t = w.top + 164 + 30 * (k / 3);
            s.areas[std::size_t(kZeroPointFirst + k)] = LimitsDialogArea(l, t, l + 10, t + 10);
        }
        const i32 t = w.top + 194;
        s.areas[kZeroPointFree] = LimitsDialogArea(w.right - 170, t, w.right - 160, t + 10);
        DrawZeroPoints(s);
    } else {
        DrawNamedBitmap(w.right - 150, w.top + 160, 142, 88, "LayoutGrenzen", kSrcCopy);
    }
    DrawFields(s);
    CopyPenMode();
    ShowArrowCursor();
}

void LimitsDialogRepaint() {
    if (LayoutLimitsDialogState) LimitsDialogDrawDialog(*LayoutLimitsDialogState);
}

void ApplySize(TLayoutLimitsDialogState& s) {
    ApplyZeroPointWidth(LayoutLimits, s.button, s.width);
    ApplyZeroPointHeight(LayoutLimits, s.button, s.height);
}

// The first area under the mouse: 0-18 exactly, the zero points (mode 8)
// and the all-layers toggle within 3 pixels; -1 none.
int AreaAtMouse(const TLayoutLimitsDialogState& s) {
    auto inside = [](const TLimitsArea& a, int margin) {
        return a.used && MouseX >= a.left - margin && MouseX <= a.right + margin && MouseY >= a.top - margin &&
               MouseY <= a.bottom + margin;
    };
    for (int k = 0; k <= kAreaShown; ++k)
        if (inside(s.areas[std::size_t(k)], 0)) return k;
    for (int k = kZeroPointFirst; k < kLimitsAreas; ++k)
        if (inside(s.areas[std::size_t(k)], 3)) return k;
    return -1;
}

// Edits field f; the result code of its editor.
TFieldResult EditField(TLayoutLimitsDialogState& s, int f) {
    TFieldResult r = 0;
    const i16 row = i16(LimitsDialogRowTop(s, LimitsDialogRowOf(f)) / 16);
    if ((f >= 11 && f <= 13) || f == kAreaShown) {
        char letter = YesNoOf(f);
        EditYesNoField(letter, s.valueColumn, row, r, true);
        const bool yes = letter != 'N';
        if (f == kAreaShown) {
            LayoutLimits.min.kind = yes ? 1 : 0;
        } else {
            const u8 bit = f == 11 ? kOptionOriginMark : f == 12 ? kOptionCentreLines : kOptionMargins;
            const u8 before = LayoutOptions[0];
            LayoutOptions[0] = u8(yes ? before | bit : before & ~bit);
            if (bit == kOptionMargins && before != LayoutOptions[0]) DrawFields(s);
        }
        DrawYesNo(s, f);
        return r;
    }
    f32 value = FieldValue(s, f);
    const f32 old = value;
    const f32 max = f >= 14 ? kMarginMax : kValueMax;
    InputRealField(value, s.valueColumn, row, max, kValueMin, 3, r);
    if (r == 3) value = old;
    if (f >= 14) {
        SetLayoutOptionValue(f - 14, value);
    } else if (!FreeOrigin(s)) {
        if (f == 7) {
            s.width = value;
            ApplyZeroPointWidth(LayoutLimits, s.button, value);
        } else {
            s.height = value;
            ApplyZeroPointHeight(LayoutLimits, s.button, value);
        }
    } else {
        switch (f) {
        case 7: LayoutLimits.min.x = value; break;
        case 8: LayoutLimits.min.y = value; break;
        case 9: LayoutLimits.max.x = value; break;
        default: LayoutLimits.max.y = value; break;
        }
    }
    DrawValue(s, f);
    return r;
}

}  // namespace

void InitLayoutLimitsDialog() {
    delete LayoutLimitsDialogState;
    LayoutLimitsDialogState = nullptr;
}

int LimitsLastField(u8 mode) {
    switch (mode & 3) {
    case 0: return 18;
    case 1: return 17;
    default: return 12;
    }
}

bool LimitsFieldActive(int f, int button, u8 options, u8 mode) {
    if (f < kAreaFirstField || f > LimitsLastField(mode)) return false;
    if (f == 9 || f == 10) return button == kZeroPointFree;
    if (f >= 14 && f <= 17) return (options & kOptionMargins) != 0;
    return true;
}

int LimitsNextField(int f, int dir, int button, u8 options, u8 mode) {
    for (int g = f + dir; g >= kAreaFirstField && g <= LimitsLastField(mode); g += dir)
        if (LimitsFieldActive(g, button, options, mode)) return g;
    return f;
}

void LayoutLimitsDialog(u8 mode) {
    HideMouseCursor();
    DimBackground(80);
    MergeSelectionInto(CurrentLayerFile());
    const TExtent2D savedLimits = LayoutLimits;
    u8 savedOptions[18];
    std::copy(LayoutOptions, LayoutOptions + 18, savedOptions);
    if ((mode & 3) == 1 || (mode & 3) == 2) LayoutLimits.min.kind = 0;
    if ((mode & 3) == 2) LayoutOptions[0] = u8(LayoutOptions[0] & ~kOptionMargins);

    delete LayoutLimitsDialogState;
    LayoutLimitsDialogState = new TLayoutLimitsDialogState{};
    TLayoutLimitsDialogState& s = *LayoutLimitsDialogState;
    s.mode = mode;
    s.lastField = LimitsLastField(mode);
    s.button = (mode & kLimitsZeroPoints) ? ZeroPointButtonOfCode(ZeroPointCodeOfLimits()) : kZeroPointFree;
    s.width = LayoutLimits.max.x - LayoutLimits.min.x;
    s.height = LayoutLimits.max.y - LayoutLimits.min.y;
    TScreenWindow& w = s.window;
    w.left = kLimitsDialogLeft;
    w.top = kLimitsDialogTop;
    w.right = kLimitsDialogRight;
    w.bottom = kLimitsDialogBottom;
    w.rows = RowsForHeight(kLimitsDialogBottom - kLimitsDialogTop);
    OpenScreenWindowCB(LimitsDialogRepaint, w);
    LimitsDialogDrawDialog(s);
    WaitMouseRelease();

    int f = kAreaFirstField, function = 0;
    bool ok = false, done = false;
    while (!done) {
        if (!ActiveBackend()) break;
        if (f == kAreaCancel) break;
        if (f == kAreaOk) {
            ok = done = true;
            break;
        }
        if (f >= kAreaFit && f <= kAreaDrag) {
            if (!(mode & kLimitsFunctionsOff)) {
                function = f;
                ok = done = true;
                break;
            }
            f = kAreaFirstField;
            continue;
        }
        if (f >= kZeroPointFirst && f <= kZeroPointFree) {
            if (f != s.button) {
                s.button = f;
                if (f != kZeroPointFree) ApplySize(s);
                DrawZeroPoints(s);
                DrawFields(s);
            }
            f = kAreaFirstField;
            continue;
        }
        if (f == kAreaAllLayers) {
            AllLayersMode = AllLayersMode == 1 ? 0 : 1;
            DrawAllLayersButton(s);
            f = kAreaFirstField;
            continue;
        }
        if (!LimitsFieldActive(f, s.button, LayoutOptions[0], mode)) f = kAreaFirstField;
        const TFieldResult r = EditField(s, f);
        if (ButtonCode == 2) {
            const int a = AreaAtMouse(s);
            if (a == kAreaTitle) {
                DragScreenWindow(w);
                LimitsDialogDrawDialog(s);
            } else if (a >= 0) {
                WaitMouseRelease();
                f = a;
            } else {
                WaitMouseRelease();
            }
            continue;
        }
        if (ButtonCode == 4 || ButtonCode == 6 || r == 3) break;
        if (r == 2 || r == 5)
            f = LimitsNextField(f, 1, s.button, LayoutOptions[0], mode);
        else if (r == 4)
            f = LimitsNextField(f, -1, s.button, LayoutOptions[0], mode);
    }
    // Inverted limits are swapped on commit: the size counts, not the sign.
    if (ok && !LimitsHaveArea(LayoutLimits, 0.01f)) {
        ShowInfo(LimitsDialogMsg(kMsgInvalid));
        ok = false;
    }
    CloseScreenWindowCB(w);
    delete LayoutLimitsDialogState;
    LayoutLimitsDialogState = nullptr;
    RestoreBackground();
    WaitMouseRelease();

    if (!ok) {
        LayoutLimits = savedLimits;
        std::copy(savedOptions, savedOptions + 18, LayoutOptions);
        return;
    }
    const bool all = AllLayersMode == 1;
    // The level holds the limits as they were before the dialog.
    const TExtent2D edited = LayoutLimits;
    u8 editedOptions[18];
    std::copy(LayoutOptions, LayoutOptions + 18, editedOptions);
    LayoutLimits = savedLimits;
    std::copy(savedOptions, savedOptions + 18, LayoutOptions);
    SaveUndoState(TUndoParts(all ? kUndoWithAllLayers : kUndoWithCurrentLayer));
    LayoutLimits = edited;
    std::copy(editedOptions, editedOptions + 18, LayoutOptions);
    switch (function) {
    case kAreaFit: FitLayoutToDrawing(all); break;
    case kAreaCentreDrawing:
        CommitLayoutLimits(savedLimits);
        CentreDrawingInLayout(all);
        break;
    case kAreaCentreLimits:
        CommitLayoutLimits(savedLimits);
        CentreLayoutOnOrigin(true);
        break;
    case kAreaDrag: DragDrawingPlacement(all); break;
    default:
        CommitLayoutLimits(savedLimits);
        if (!(mode & kLimitsNoRedraw)) RedrawWithView(LayoutLimits, 2);
        break;
    }
}

void LayoutLimitsCommand() { LayoutLimitsDialog(kLimitsCommandMode); }

}  // namespace quor
