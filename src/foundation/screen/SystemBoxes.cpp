/*
 * Draws message boxes straight onto the backend's screen picture and runs each in a message loop
 * of its own until a button is chosen. RunFlagsBox turns flags into a BoxSpec; RunBox saves the
 * pixels below, calls DrawBox, waits for an answer and puts the pixels back. Measure holds the
 * geometry, and drawing and hit-testing both go through it, so the buttons clicked are the ones
 * seen. The button rectangles are not stored but worked out again at each use from the spec and
 * the screen size. Right and bottom edges belong to the rectangles.
 */
#include "foundation/screen/SystemBoxes.h"

#include <algorithm>

#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "platform/Backend.h"
#include "platform/Cp1252.h"
#include "platform/TextRender.h"

namespace quor {

namespace {

constexpr i32 kCaptionH = 20, kSystemBoxesMargin = 12, kIcon = 32, kLineH = 16, kButtonW = 75, kButtonH = 23,
              kButtonGap = 8;
constexpr u32 kSystemBoxesFace = 0xC0C0C0, kShadow = 0x808080, kLight = 0xFFFFFF, kDark = 0x000000,
              kSystemBoxesCaption = 0x000080;

const text::FontKey& BoxFont() { return FontOf(FontSlot::Small); }

// Button captions from the message file; without it the English words, so
// a box can always be answered.
std::string ButtonLabel(i32 id) {
    switch (id) {
    case kIdOk: return MessageTextOr(6071, "OK");
    case kIdCancel: return MessageTextOr(6072, "Cancel");
    case kIdAbort: return MessageTextOr(6073, "Abort");
    case kIdRetry: return MessageTextOr(6074, "Retry");
    case kIdIgnore: return MessageTextOr(6075, "Ignore");
    case kIdYes: return MessageTextOr(100, "Yes");
    case kIdNo: return MessageTextOr(101, "No");
    default: return "";
    }
}

// A CR LF pair counts as one break, as does a lone CR or LF. The list starts with one line, so
// empty text still takes a line's height, and a break at the end adds an empty line.
std::vector<std::string> SystemBoxesLines(const std::string& text) {
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.emplace_back();
        } else {
            out.back().push_back(c);
        }
    }
    return out;
}

i32 Width(const std::string& s) {
    i32 w = text::TextWidth(BoxFont(), DecodeCp1252(s));
    return w < 0 ? 0 : w;
}

i32 ButtonW(const BoxSpec& spec) { return spec.buttonWidth > 0 ? spec.buttonWidth : kButtonW; }

// The spec's own labels go by button position; buttons beyond the end of that list take the
// caption for their id.
std::string LabelOf(const BoxSpec& spec, std::size_t k) {
    return k < spec.labels.size() ? spec.labels[k] : ButtonLabel(spec.buttons[k]);
}

struct TSystemBoxesLayout {
    i32 l, t, r, b;
    i32 textX, textY;
    i32 buttonsX, buttonsY;
};

// The widest of text, button row, caption and 200 pixels sets the width. For OK and Cancel at 75
// pixels with a short text, the row takes 2 * 75 + 8 = 158, with margins 182, so the box is 200
// wide. On a 1024-pixel screen it spans 412 to 611, and the buttons start at 412 + (200 - 158) / 2
// = 433.
TSystemBoxesLayout Measure(const BoxSpec& spec, const Image& screen) {
    std::vector<std::string> lines = SystemBoxesLines(spec.text);
    i32 tw = 0;
    for (const std::string& s : lines) tw = std::max(tw, Width(s));
    i32 n = i32(spec.buttons.size());
    i32 bw = n * ButtonW(spec) + std::max(n - 1, 0) * kButtonGap;
    i32 iconW = spec.warningIcon ? kIcon + kSystemBoxesMargin : 0;
    i32 w = std::max({kSystemBoxesMargin + iconW + tw + kSystemBoxesMargin + 4, bw + 2 * kSystemBoxesMargin,
                      Width(spec.caption) + 40, 200});
    i32 textH = std::max(spec.warningIcon ? kIcon : 0, i32(lines.size()) * kLineH);
    i32 h = kCaptionH + kSystemBoxesMargin + textH + 14 + kButtonH + kSystemBoxesMargin;
    // The box is cut to the screen, but at least 1 by 1 so that an empty picture still gives a
    // valid rectangle; text and buttons are not shrunk with it.
    w = std::min(w, std::max(screen.w, 1));
    h = std::min(h, std::max(screen.h, 1));
    TSystemBoxesLayout L;
    L.l = (screen.w - w) / 2;
    L.t = (screen.h - h) / 2;
    L.r = L.l + w - 1;
    L.b = L.t + h - 1;
    L.textX = L.l + kSystemBoxesMargin + iconW;
    L.textY = L.t + kCaptionH + kSystemBoxesMargin;
    // Text lower than the icon is centred beside it: one line moves down by (32 - 16) / 2 = 8
    // pixels.
    if (i32(lines.size()) * kLineH < kIcon && spec.warningIcon)
        L.textY += (kIcon - i32(lines.size()) * kLineH) / 2;
    L.buttonsX = L.l + (w - bw) / 2;
    L.buttonsY = L.b - kSystemBoxesMargin - kButtonH + 1;
    return L;
}

// Leaves the context's brush solid, so a caller wanting another kind must set it afterwards, as
// DrawBox does for the default button's frame.
void Fill(gfx::Context& c, i32 l, i32 t, i32 r, i32 b, u32 col) {
    c.brush.kind = gfx::BrushKind::Solid;
    c.brush.color = col;
    gfx::FillRect(c, l, t, r, b);
}

void HLine(gfx::Context& c, i32 x1, i32 x2, i32 y, u32 col) { Fill(c, x1, y, x2, y, col); }
void VLine(gfx::Context& c, i32 x, i32 y1, i32 y2, u32 col) { Fill(c, x, y1, x, y2, col); }

// Order matters at the corners: the dark edges come after the light ones and take the top right
// and bottom left pixels.
void Bevel(gfx::Context& c, i32 l, i32 t, i32 r, i32 b) {
    HLine(c, l, r, t, kLight);
    VLine(c, l, t, b, kLight);
    HLine(c, l, r, b, kDark);
    VLine(c, r, t, b, kDark);
    HLine(c, l + 1, r - 1, b - 1, kShadow);
    VLine(c, r - 1, t + 1, b - 1, kShadow);
}

void SystemBoxesText(gfx::Context& c, i32 x, i32 y, i32 align, const std::string& s, u32 col) {
    c.textColor = col;
    text::DrawText(c, BoxFont(), x, y, align, text::kTop, DecodeCp1252(s));
}

void WarningIcon(gfx::Context& c, i32 x, i32 y) {
    gfx::Point tri[3] = {{x + 15, y + 1}, {x + 31, y + 30}, {x, y + 30}};
    c.brush.kind = gfx::BrushKind::Solid;
    c.brush.color = 0xFFFF00;
    c.pen.color = kDark;
    c.pen.style = gfx::kPenSolid;
    c.pen.width = 1;
    gfx::Polygon(c, tri, 3);
    Fill(c, x + 14, y + 10, x + 17, y + 21, kDark);
    Fill(c, x + 14, y + 24, x + 17, y + 27, kDark);
}

// The order of ids is the order of preference; where a button stands in the box plays no part.
i32 Find(const BoxSpec& spec, std::initializer_list<i32> ids) {
    for (i32 id : ids)
        if (std::find(spec.buttons.begin(), spec.buttons.end(), id) != spec.buttons.end()) return id;
    return kIdNone;
}

// Falls back to the first button when no preferred one exists, so a box with buttons always gets
// an id and RunBox's loop can end. kAnswerNo gives Cancel in a Retry and Cancel box; kAnswerCancel
// finds no match among Abort, Retry and Ignore and gives Abort.
i32 FromAnswer(const BoxSpec& spec, u32 answer) {
    i32 id = kIdNone;
    switch (answer) {
    case kAnswerYes: id = Find(spec, {kIdYes, kIdOk, kIdRetry}); break;
    case kAnswerOk: id = Find(spec, {kIdOk, kIdYes}); break;
    case kAnswerNo: id = Find(spec, {kIdNo, kIdCancel, kIdAbort, kIdOk}); break;
    case kAnswerCancel: id = Find(spec, {kIdCancel, kIdNo, kIdOk}); break;
    default: break;
    }
    return id == kIdNone && !spec.buttons.empty() ? spec.buttons.front() : id;
}

}  // namespace

i32 ShowMessageBox(std::string_view caption, std::string_view text, u16 flags) {
    return RunFlagsBox(std::string(caption), std::string(text), flags);
}

void WaitButtonsReleased() {
    if (!ActiveBackend()) return;
    for (;;) {
        MouseButtonState();
        if (ButtonCode == 0) return;
    }
}

// Abort and Ignore count as positive along with OK and Yes; Retry, Cancel and No do not.
bool IsPositiveAnswer(i32 id) { return id == kIdOk || id == kIdAbort || id == kIdIgnore || id == kIdYes; }

// With 75-pixel buttons starting at x = 433, button 1 runs from 433 + 83 = 516 to 590. Without a
// backend the layout is measured against an empty picture.
void BoxButtonRect(const BoxSpec& spec, std::size_t k, i32& left, i32& top, i32& right, i32& bottom) {
    Backend* be = ActiveBackend();
    Image empty;
    TSystemBoxesLayout L = Measure(spec, be ? be->Screen() : empty);
    left = L.buttonsX + i32(k) * (ButtonW(spec) + kButtonGap);
    top = L.buttonsY;
    right = left + ButtonW(spec) - 1;
    bottom = top + kButtonH - 1;
}

void BoxRect(const BoxSpec& spec, i32& left, i32& top, i32& right, i32& bottom) {
    Backend* be = ActiveBackend();
    Image empty;
    TSystemBoxesLayout L = Measure(spec, be ? be->Screen() : empty);
    left = L.l;
    top = L.t;
    right = L.r;
    bottom = L.b;
}

void DrawBox(const BoxSpec& spec, i32& left, i32& top, i32& right, i32& bottom) {
    left = top = right = bottom = 0;
    Backend* be = ActiveBackend();
    if (!be) return;
    Image& screen = be->Screen();
    TSystemBoxesLayout L = Measure(spec, screen);
    left = L.l;
    top = L.t;
    right = L.r;
    bottom = L.b;
    gfx::Context c;
    c.target = &screen;
    Fill(c, L.l, L.t, L.r, L.b, kSystemBoxesFace);
    Bevel(c, L.l, L.t, L.r, L.b);
    Fill(c, L.l + 3, L.t + 3, L.r - 3, L.t + kCaptionH - 1, kSystemBoxesCaption);
    SystemBoxesText(c, L.l + 8, L.t + 4, text::kLeft, spec.caption, kLight);
    if (spec.warningIcon) WarningIcon(c, L.l + kSystemBoxesMargin, L.t + kCaptionH + kSystemBoxesMargin);
    i32 y = L.textY;
    for (const std::string& line : SystemBoxesLines(spec.text)) {
        SystemBoxesText(c, L.textX, y, text::kLeft, line, kDark);
        y += kLineH;
    }
    for (std::size_t k = 0; k < spec.buttons.size(); ++k) {
        i32 bl, bt, br, bb;
        BoxButtonRect(spec, k, bl, bt, br, bb);
        if (k == 0) {  // the default button has an extra dark frame
            c.brush.kind = gfx::BrushKind::Hollow;
            c.pen.color = kDark;
            c.pen.style = gfx::kPenSolid;
            gfx::Rectangle(c, bl - 1, bt - 1, br + 1, bb + 1);
        }
        Bevel(c, bl, bt, br, bb);
        SystemBoxesText(c, (bl + br + 1) / 2, bt + 4, text::kCenter, LabelOf(spec, k), kDark);
    }
}

i32 RunBox(const BoxSpec& spec) {
    Backend* be = ActiveBackend();
    if (!be || spec.buttons.empty()) return kIdNone;
    HideMouseCursor();
    Image& screen = be->Screen();
    i32 l, t, r, b;
    TSystemBoxesLayout L0 = Measure(spec, screen);
    // One pixel more is saved on each side, so a box 200 wide saves 202 columns. L0 is kept so
    // that the pixels go back where they came from.
    Image under = gfx::CopyOut(screen, L0.l - 1, L0.t - 1, L0.r - L0.l + 3, L0.b - L0.t + 3);
    DrawBox(spec, l, t, r, b);
    PresentIfChanged(true);
    i32 result = kIdNone;
    i32 pressed = -1;
    while (result == kIdNone) {
        if (QuitSignalPending()) {
            // A quit signal ends the program as the quit message does,
            // boxes included: "no", then the pump ends it.
            result = FromAnswer(spec, kAnswerNo);
            break;
        }
        Message m;
        if (!be->PollMessage(m, true)) {
            // Nothing waits: sleep in the event wait, not in a busy loop.
            be->WaitMessage(20, true);
            continue;
        }
        // The casts to i16 keep the sign: a low word of 0xFFFB reads as -5, left of the client
        // area, and not as 65531.
        i32 mx = i16(m.lParam & 0xFFFF), my = i16(u32(m.lParam) >> 16);
        auto hit = [&]() -> i32 {
            for (std::size_t k = 0; k < spec.buttons.size(); ++k) {
                i32 bl, bt, br, bb;
                BoxButtonRect(spec, k, bl, bt, br, bb);
                if (mx >= bl && mx <= br && my >= bt && my <= bb) return i32(k);
            }
            return -1;
        };
        switch (m.msg) {
        case kWmBoxAnswer: result = FromAnswer(spec, m.wParam); break;
        case kWmQuit:
            PostMainMessage(m);  // the program ends after the box
            result = FromAnswer(spec, kAnswerNo);
            break;
        case kWmKeyDown:
            // Return and Space take the first button, the one drawn with the extra frame. Escape
            // and the letters count only if a matching button exists: Escape means No in a Yes and
            // No box, but does nothing among Abort, Retry and Ignore, and the box stays open.
            if (m.wParam == kVkReturn || m.wParam == kVkSpace) result = spec.buttons.front();
            else if (m.wParam == kVkEscape) result = Find(spec, {kIdCancel, kIdNo, kIdOk});
            else if (m.wParam == 'Y' || m.wParam == 'J') result = Find(spec, {kIdYes});
            else if (m.wParam == 'N') result = Find(spec, {kIdNo});
            // The key is used up by the answer, its character included.
            if (result != kIdNone) ConsumeAnsweringKey(m.wParam);
            break;
        // A click counts only if press and release fall on the same button; sliding off before the
        // release cancels it, and a press outside the buttons leaves -1.
        case kWmLeftDown: pressed = hit(); break;
        case kWmLeftUp:
            if (pressed >= 0 && hit() == pressed) result = spec.buttons[std::size_t(pressed)];
            pressed = -1;
            break;
        // Size and close still reach the main window's procedure, but neither sets a result here,
        // so the box keeps waiting for its answer.
        case kWmSize: case kWmClose: MainWndProc(MainWnd, m.msg, m.wParam, m.lParam); break;
        default: break;
        }
    }
    gfx::Context c;
    c.target = &screen;
    gfx::Blit(c, L0.l - 1, L0.t - 1, under, 0, 0, under.w, under.h);
    PresentIfChanged(true);
    return result;
}

i32 RunFlagsBox(const std::string& caption, const std::string& text, u16 flags) {
    BoxSpec spec;
    spec.caption = caption;
    spec.text = text;
    spec.warningIcon = (flags & 0xF0) == kMbIconExclamation;
    // The low four bits choose the buttons and the next four the icon. The order in each list
    // matters, since the first button is the default; an unlisted value gives OK alone.
    switch (flags & 0x0F) {
    case kMbOkCancel: spec.buttons = {kIdOk, kIdCancel}; break;
    case kMbAbortRetryIgnore: spec.buttons = {kIdAbort, kIdRetry, kIdIgnore}; break;
    case kMbYesNoCancel: spec.buttons = {kIdYes, kIdNo, kIdCancel}; break;
    case kMbYesNo: spec.buttons = {kIdYes, kIdNo}; break;
    case kMbRetryCancel: spec.buttons = {kIdRetry, kIdCancel}; break;
    default: spec.buttons = {kIdOk}; break;
    }
    return RunBox(spec);
}

}  // namespace quor
