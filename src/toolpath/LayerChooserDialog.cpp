#include "toolpath/LayerChooserDialog.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "drawing/SelectionState.h"
#include "fonts/TextStore.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/Backend.h"
#include "shell/MainLoop.h"
#include "shell/ShellServices.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"
#include "ui/OwnButtons.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

namespace {

constexpr i16 kMsgTextFieldCaption = 2086;

// Geometry in pixels.
constexpr int kLayerChooserWidth = 592, kWidthWithToggles = 648;
constexpr int kRowHeight = 20, kEntryWidth = 280, kToggleWidth = 24;
constexpr int kRowsTop = 48, kFrameHeight = 63;
constexpr int kButtonTop = 8, kButtonBottom = 44, kEscLeft = 144, kEscRight = 16, kActionShift = 128;
constexpr int kFieldMargin = 16;

// Colour codes.
constexpr i16 kLayerChooserWhite = 15, kCross = 12, kFieldWhite = 261;
constexpr i32 kCaptionGrey = Rgb(220, 220, 220);

constexpr u8 kConfirmKey = 59;  // the scan code that confirms

bool LayerChooserInside(const TButtonRec& r, i32 x, i32 y) {
    return r.right > r.left && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

enum class TLayerChooserOutcome : u8 { Running, Cancelled, EndedWithout, Chosen };

// The one chooser that runs; made at opening and dropped at closing.
struct TLayerChooser {
    u8 mode = 0;
    const TLayerChoiceMode* m = nullptr;
    TLayerChoiceFlags flags{};
    ShortStr text;
    TToolTable tools{};
    TTextLayerCount texts[kTextLayers]{};
    i32 selectionRecords = 0;
    TLayerChoiceLayout lay;
    TScreenWindow win;
    bool toggled = false;

    bool HasTextField() const { return lay.textField.right > lay.textField.left; }

    void DrawEntry(int n, bool pressed) {
        const TButtonRec& r = lay.entries[std::size_t(n)];
        const bool ticked = flags.flag[n] != 0;
        const bool coloured = ticked || m->allColoured;
        const i16 face = coloured ? i16(LayerColor(i16(n))) : kLayerChooserWhite;
        const i16 ink = coloured ? LayerLabelColor(i16(n)) : kGrey;
        DrawButton("", "", r, face, ink, pressed ? 1 : 0);
        if (m->allColoured && ticked) {
            const i32 l = r.left + 4, t = r.top + 4, rr = r.right - 5, b = r.bottom - 5;
            CodeLine(kCross, l, t, rr, b);
            CodeLine(kCross, l, b, rr, t);
        }
        const i32 records = LayerEntryCount(mode, n, CurrentLayer, LayerRecordCounts[n], selectionRecords);
        const std::string count = LayerCountText(mode, records, texts[n].lines);
        i32 countLeft = r.right - 8 - TextWidthSmall(count);
        const i32 nameLeft = r.left + 4;
        // Where a click ticks, a tick box left of the count shows the choice
        // as a mark (a coloured face alone reads as "already done").
        if (m->click == LayerClick::Tick && !m->allColoured) {
            const i32 bx = countLeft - 14, by = (r.top + r.bottom) / 2 - 5;
            GdiFillRect(bx, by, bx + 10, by + 10, ColorCodeToRgb(kLayerChooserWhite));
            CodeLine(kBlack, bx, by, bx + 10, by);
            CodeLine(kBlack, bx + 10, by, bx + 10, by + 10);
            CodeLine(kBlack, bx + 10, by + 10, bx, by + 10);
            CodeLine(kBlack, bx, by + 10, bx, by);
            if (ticked)
                for (int w = 0; w < 2; ++w) {
                    CodeLine(kBlack, bx + 2, by + 5 + w, bx + 4, by + 7 + w);
                    CodeLine(kBlack, bx + 4, by + 7 + w, bx + 8, by + 2 + w);
                }
            countLeft = bx - 2;
        }
        std::string name = LayerEntryName(n, tools.slots[n].Nam.View());
        while (!name.empty() && nameLeft + TextWidthSmall(name) > countLeft - 8) name.pop_back();
        SetTextJustify(0, 2);
        SetBkOpaque(false);
        SetDrawColor(ink);
        TextOutSmall(nameLeft, r.top + 4, name);
        TextOutSmall(r.right - 8 - TextWidthSmall(count), r.top + 4, count);
        CopyPenMode();
    }

    void DrawToggle(int n, bool pressed) {
        DrawButton(" ", "Eingabe", lay.toggles[std::size_t(n)], 0, kBlack, pressed ? 1 : 0);
    }

    void DrawActionButton() {
        if (m->actionCaption != 0) {
            DrawButton(MessageText(m->actionCaption, -kMessageTextLength), m->actionIcon, lay.actionButton, 0,
                       kBlack, 0);
            return;
        }
        const i16 layer = CurrentLayer;
        DrawButton(LayerEntryName(layer, "").substr(0, 2), "", lay.actionButton, LayerColor(layer),
                   LayerLabelColor(layer), 0);
    }

    void DrawTextField() {
        if (!HasTextField()) return;
        const TButtonRec& f = lay.textField;
        DrawSunkenBox(f.left, f.top, f.right - 1, 0, f.bottom - 1);
        const std::string caption = MessageText(kMsgTextFieldCaption, -kMessageTextLength);
        const i32 w = TextWidthSmall(caption) + 8;
        GdiFillRect(f.right - 1 - w, f.top - 15, f.right - 1, f.top - 2, kCaptionGrey);
        SetTextJustify(0, 2);
        SetBkOpaque(false);
        SetDrawColor(kBlack);
        TextOutSmall(f.right + 3 - w, f.top - 14, caption);
        CopyPenMode();
        std::string shown(text.View());
        if (shown.size() > std::size_t(kLayerChoiceTextCells)) shown.resize(std::size_t(kLayerChoiceTextCells));
        CellText(lay.textColumn, lay.textRow, shown, kFieldWhite, kBlack, false);
    }

    void DrawAll() {
        HideMouseCursor();
        DrawStyledButton(lay.left, lay.top, lay.right, 2, "", lay.bottom);
        if (m->title != 0) {
            SetTextJustify(0, 2);
            SetBkOpaque(false);
            SetDrawColor(kBlack);
            TextOutPlain(lay.left + 16, lay.top + 14, MessageText(m->title, -kMessageTextLength));
            CopyPenMode();
        }
        for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) {
            DrawEntry(n, false);
            if (m->toggles) DrawToggle(n, false);
        }
        DrawButton("Esc", "Abbruch", lay.escButton, 0, kBlack, 0);
        DrawActionButton();
        DrawTextField();
    }

    // A click on an entry, the button drawn pressed while it is held.
    TLayerChooserOutcome ClickEntry(int n) {
        DrawEntry(n, true);
        WaitMouseRelease();
        switch (LayerChoiceClick(mode, n, CurrentLayer)) {
        case LayerClickResult::Chosen:
            CurrentLayer = u8(n);
            return TLayerChooserOutcome::Chosen;
        case LayerClickResult::EndsWithout:
            return TLayerChooserOutcome::EndedWithout;
        case LayerClickResult::Toggled:
            flags.flag[n] = flags.flag[n] != 0 ? 0 : 1;
            DrawEntry(n, false);
            return TLayerChooserOutcome::Running;
        }
        return TLayerChooserOutcome::Running;
    }

    TLayerChooserOutcome Action() {
        switch (LayerChoiceAction(mode)) {
        case LayerAction::Cancel: return TLayerChooserOutcome::Cancelled;
        case LayerAction::Confirm: return TLayerChooserOutcome::Chosen;
        case LayerAction::Nothing: break;
        }
        return TLayerChooserOutcome::Running;
    }

    void EditText() {
        TFieldResult r = 0;
        EditTextField(lay.textColumn, lay.textRow, kLayerChoiceTextCells, 0, text, kFieldWhite, kBlack, r);
        // Esc in the field ends the edit, not the chooser.
        DrawTextField();
    }

    // The areas in their order; the first hit decides.
    TLayerChooserOutcome Click(i32 x, i32 y) {
        if (HasTextField() && LayerChooserInside(lay.textField, x, y)) {
            EditText();
            return TLayerChooserOutcome::Running;
        }
        if (LayerChooserInside(lay.confirmArea, x, y) || LayerChooserInside(lay.actionButton, x, y)) {
            WaitMouseRelease();
            return Action();
        }
        if (LayerChooserInside(lay.escButton, x, y)) return TLayerChooserOutcome::Cancelled;
        for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n)
            if (LayerChooserInside(lay.entries[std::size_t(n)], x, y)) return ClickEntry(n);
        if (m->toggles) {
            for (int n = 0; n <= LayerCount && n < kMaxLayers; ++n) {
                if (!LayerChooserInside(lay.toggles[std::size_t(n)], x, y)) continue;
                DrawToggle(n, true);
                WaitMouseRelease();
                flags.flag[n] = flags.flag[n] != 0 ? 0 : 1;
                toggled = true;
                DrawEntry(n, false);
                DrawToggle(n, false);
                return TLayerChooserOutcome::Running;
            }
        }
        const bool inWindow = x >= lay.left && x <= lay.right && y >= lay.top && y <= lay.bottom;
        if (m->centred && !inWindow) return TLayerChooserOutcome::Cancelled;
        return TLayerChooserOutcome::Running;
    }
};

std::unique_ptr<TLayerChooser> gChooser;

void RepaintChooser() {
    if (gChooser) gChooser->DrawAll();
}

}  // namespace

void InitLayerChooser() { gChooser.reset(); }

TLayerChoiceLayout LayoutLayerChoice(int mode, int layerCount, int textRows, i16 screenWidth, i16 screenHeight) {
    const TLayerChoiceMode& m = LayerChoiceMode(mode);
    TLayerChoiceLayout lay;
    layerCount = std::clamp(layerCount, 0, kMaxLayers - 1);
    lay.rows = LayerChoiceRows(layerCount);
    // Text rows beyond the screen's height are not reserved.
    const int fitRows = (screenHeight + 1 - kFrameHeight) / kRowHeight - lay.rows;
    lay.textRows = std::clamp(textRows, 0, std::max(fitRows, 0));
    const int width = m.toggles ? kWidthWithToggles : kLayerChooserWidth;
    const int height = (lay.rows + lay.textRows) * kRowHeight + kFrameHeight;
    int left = screenWidth - width, top = 0;
    if (m.centred) {
        left = screenWidth / 2 / 8 * 8 - width / 2;
        top = screenHeight / 2 / 16 * 16 - height / 2;
    }
    left = std::max(left, 0);
    top = std::max(top, 0);
    lay.left = ClampI16(left);
    lay.top = ClampI16(top);
    lay.right = ClampI16(left + width);
    lay.bottom = ClampI16(top + height);

    const int columnStep = ((m.toggles ? 4 : 0) + 35) * 8;
    for (int n = 0; n <= layerCount; ++n) {
        const int c = n / lay.rows, r = n % lay.rows;
        const int x = left + columnStep * c + 16, y = top + kRowHeight * r + kRowsTop;
        lay.entries[std::size_t(n)] = ButtonRec(1, x, y, x + kEntryWidth, y + kRowHeight);
        if (m.toggles)
            lay.toggles[std::size_t(n)] =
                ButtonRec(1, x + kEntryWidth, y, x + kEntryWidth + kToggleWidth, y + kRowHeight);
    }
    const int right = left + width;
    lay.escButton = ButtonRec(1, right - kEscLeft, top + kButtonTop, right - kEscRight, top + kButtonBottom);
    lay.actionButton = ButtonRec(1, right - kEscLeft - kActionShift, top + kButtonTop, right - kEscRight - kActionShift,
                                 top + kButtonBottom);
    const int rowsBottom = top + kRowsTop + kRowHeight * lay.rows;
    lay.confirmArea = ButtonRec(0, left + 320, rowsBottom + 4, left + 576, rowsBottom + 24);
    if (m.textField && lay.textRows >= 3) {
        // The caption box takes the first reserved row, the field the next,
        // on a character row.
        const int fieldTop = (rowsBottom + 35) / 16 * 16;
        lay.textField = ButtonRec(1, left + kFieldMargin, fieldTop, right - kFieldMargin, fieldTop + kRowHeight);
        lay.textColumn = ClampI16((left + kFieldMargin + 4 + 7) / 8);
        lay.textRow = ClampI16(fieldTop / 16);
    }
    return lay;
}

bool RunLayerChoice(u8 mode, TLayerChoiceFlags& flags, int textRows, int textMax, ShortStr& text) {
    // Without a window nothing can be chosen; only one chooser at a time.
    if (!ActiveBackend() || gChooser) return false;
    DimBackground(80);
    HideMouseCursor();
    gChooser = std::make_unique<TLayerChooser>();
    TLayerChooser& s = *gChooser;
    s.mode = mode;
    s.m = &LayerChoiceMode(mode);
    s.flags = flags;
    s.text = text;
    ReadParamRecord(kToolTableRecord, &s.tools, i32(sizeof s.tools));
    CountTextPerLayer(s.texts);
    if (s.m->countSelection && ShellServices.selectionPresent()) s.selectionRecords = FileRecordCount(kSelectionFile);
    s.lay = LayoutLayerChoice(mode, LayerCount, textRows, ScreenWidth, ScreenHeight);
    s.win.left = s.lay.left;
    s.win.top = s.lay.top;
    s.win.right = s.lay.right;
    s.win.bottom = s.lay.bottom;
    s.win.rows = RowsForHeight(s.lay.bottom - s.lay.top + 1);
    OpenScreenWindowCB(RepaintChooser, s.win);
    s.DrawAll();

    const u8 savedCursorMode = CursorMode;
    CursorMode = 4;
    u8 redrawAsked = 0;
    WaitMouseRelease();
    TLayerChooserOutcome outcome = TLayerChooserOutcome::Running;
    while (outcome == TLayerChooserOutcome::Running) {
        TrackViewCursorPlain();
        if (RedrawRequest == 1) {
            // The view under the window may have been drawn anew: the
            // window comes back and the forced cancel is dropped; the
            // caller's loop gets the request after the chooser.
            redrawAsked = RedrawRequest;
            RedrawRequest = 0;
            ButtonCode = 0;
            s.DrawAll();
            continue;
        }
        if (ButtonCode == 4) outcome = TLayerChooserOutcome::Cancelled;
        else if (ExtendedKeyFlag != 0 && PendingKey == kConfirmKey) outcome = TLayerChooserOutcome::Chosen;
        else if (ButtonCode == 2) outcome = s.Click(CursorPosX, CursorPosY);
    }
    // The click or key that ended the chooser is not left to the caller.
    WaitMouseRelease();

    HideMouseCursor();
    CursorMode = savedCursorMode;
    const bool keep = outcome == TLayerChooserOutcome::Chosen || s.m->toggles;
    if (keep) {
        flags = s.flags;
        text = s.text.View().substr(0, std::size_t(std::clamp(textMax, 0, ShortStr::Capacity())));
    }
    const bool result = s.m->toggles ? s.toggled : outcome == TLayerChooserOutcome::Chosen;
    CloseScreenWindowCB(s.win);
    gChooser.reset();
    RestoreBackground();
    if (redrawAsked != 0) RedrawRequest = redrawAsked;
    return result;
}

bool RunLayerChoiceSimple(u8 mode, TLayerChoiceFlags& flags) {
    ShortStr none;
    return RunLayerChoice(mode, flags, 0, ShortStr::Capacity(), none);
}

bool PickLayer(i16& layer) {
    static_assert(sizeof LayerVisible == sizeof(TLayerChoiceFlags));
    const u8 kept = CurrentLayer;
    CurrentLayer = u8(std::clamp<int>(layer, 0, LayerCount));
    TLayerChoiceFlags visible;
    std::memcpy(visible.flag, LayerVisible, sizeof visible.flag);
    const bool chosen = RunLayerChoiceSimple(4, visible);
    if (chosen) layer = CurrentLayer;
    CurrentLayer = kept;
    return chosen;
}

}  // namespace quor
