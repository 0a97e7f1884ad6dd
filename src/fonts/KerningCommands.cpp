#include "fonts/KerningCommands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "fonts/FontKerning.h"
#include "fonts/FontRework.h"
#include "fonts/GlyphExchange.h"
#include "fonts/GlyphMetrics.h"
#include "fonts/QzeFont.h"
#include "fonts/TextLineLayout.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "ui/ButtonBox.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/NumberFormat.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kKcSpacingLineColour = 13;
constexpr i16 kKcSpacingTextColour = 0;
constexpr u8 kKcLeftOnBaseLine = 76;  // "L": left, on the base line
constexpr i16 kKcMenuRightOfPreview = 356, kKcMenuTop = 31;

std::string KcText(u16 n, int length = -kMessageTextLength) { return MessageText(i16(n), length); }

struct TKcSpacingState {
    TTextLine line{};
    TSpacingChars chars;
    f32 start = 0, end = 0;
    TSubViewWindow window;
};

// One character of the preview line at x (mm = font units at height 10).
void KcLayOut(const TTextLine& base, u8 code, f32 x, i32 channel) {
    TTextLine one = base;
    one.x = x;
    one.y = 0;
    one.text = std::string(1, char(code));
    TextLineToChannel(TextBlockHeader, one, channel, kKcSpacingTextColour);
}

void KcDrawPreview(TKcSpacingState& st, f32 s, f32 e) {
    BeginSubViewDrawing(st.window, true);
    TTextLine line = st.line;
    line.height = 10;
    line.widthMode = 'V';
    line.widthFactor = 1.0f;
    line.alignment = kKcLeftOnBaseLine;
    line.radius = 0;
    line.angle = 0;
    LoadFont(TextLineFontName(line));
    const f32 spacing = line.spacing;
    const f32 a = GlyphAdvance(st.chars.left) + spacing;
    const f32 b = GlyphAdvance(st.chars.middle) + a - s + e;
    i32 ch = 0;
    OpenChannel(kGlyphScratchFile, 2, ch, 2);
    KcLayOut(line, st.chars.left, 0, ch);
    KcLayOut(line, st.chars.middle, a - s, ch);
    KcLayOut(line, st.chars.right, b + spacing, ch);
    if (ch != 0) CloseChannel(ch);
    SetDrawMode(kRopCopy, kKcSpacingLineColour);
    for (const f32 x : {a, b}) {
        ViewMoveTo(x, kSpacingPreviewMinY);
        ViewLineTo(x, kSpacingPreviewMaxY);
    }
    CopyPenMode();
    EndSubViewDrawing(st.window);
}

bool KcOnStepperButton(const TStepperField& f) { return MouseInRect(f.stripMinus) || MouseInRect(f.stripPlus); }

// Entry 1 or 2 of the spacing menu: a stepper in the prompt strip; every
// change redraws the preview while no text is typed.
void KcEditOffset(TKcSpacingState& st, const std::string& label, f32& offset, bool isStart) {
    HideMouseCursor();
    const u8 savedMode = CursorMode;
    CursorMode = 4;
    TStepperField f;
    f.value = offset;
    f.minimum = -kSpacingOffsetLimit;
    f.maximum = kSpacingOffsetLimit;
    f.step = kSpacingOffsetStep;
    f.decimals = 2;
    StepperValueField(label, f);
    auto redraw = [&](f32 v) {
        if (isStart) KcDrawPreview(st, v, st.end);
        else KcDrawPreview(st, st.start, v);
    };
    f32 shown = offset;
    for (;;) {
        ButtonCode = 0;
        EditStepperLine(f);
        if (f.text.Empty() && f.value != shown) {
            shown = f.value;
            redraw(shown);
        }
        if (ButtonCode == 0) continue;
        if (!ActiveBackend()) break;
        if (f.text.Empty() && ButtonCode == 2 && KcOnStepperButton(f)) continue;
        break;
    }
    if (ButtonCode == 2 && ActiveBackend()) {
        if (!f.text.Empty()) {
            i32 error = 0;
            const f32 typed = EvalNumberExpr(f.text.View(), error);
            if (error == 0 && std::isfinite(typed)) f.value = std::clamp(typed, -kSpacingOffsetLimit, kSpacingOffsetLimit);
        }
        offset = f.value;
    }
    redraw(offset);
    WaitMouseRelease();
    ClearPromptArea();
    CursorMode = savedMode;
}


}  // namespace

void AskKerningGap(TFontEditFont& font, int mode) {
    if (!TargetFontChosen(font)) return;
    LoadFont(font.name.View());
    // The header byte holds hundredths: the field stops at what it can store.
    std::array<TParamField, kParamOutputRecord> fields{};
    SetParamField(fields[0], "Fr:", f32(FontHeader.kernFactor / 100.0), 'S', 0.0f, kKerningGapMax, 8, 3);
    if (ParamDialogEx(KcText(kMsgKerningGapTitle, 39), fields, 1, "", 0, 0, 1) == 3) return;
    ProgressStart(223);
    ComputeKerning(font.name.Str(), 0, mode, fields[0].Value);
    ClearProgressBox();
    ShowGlyphView(font);
}

int ComputeImportKerning(const TFontEditFont& font) {
    if (font.name.Empty() || font.state != 1) return 0;
    return ComputeKerning(font.name.Str(), 0, kKerningMatrix, kImportKerningGap);
}

void FillSpacingMenu(TMenuList& list, f32 start, f32 end) {
    InitMenuList(list);
    list.X = i16(ViewLeft + kKcMenuRightOfPreview);
    list.Y = kKcMenuTop;
    list.Captions[0] = KcText(kMsgSpacingStart, -30) + FixedText(start, 6, 2);
    list.Captions[1] = KcText(kMsgSpacingEnd, -30) + FixedText(end, 6, 2);
    list.Captions[2] = KcText(kMsgSpacingApply, -12);
    list.Captions[3] = "Esc";
    list.Result = 1;
}

bool SpacingCharacters(const ShortString<100>& text, int p, TSpacingChars& out) {
    const int n = text.Length();
    if (n < 1) return false;
    if (p > 1 && p > n) p = p - 1;
    if (p > 1) {
        out.left = u8(text.chars[std::size_t(p - 2)]);
    } else {
        out.left = 'X';
        p = 1;
    }
    if (p < n) {
        out.right = u8(text.chars[std::size_t(p)]);
    } else {
        out.right = 'X';
        p = n;
    }
    out.middle = u8(text.chars[std::size_t(p - 1)]);
    out.position = p;
    return true;
}

void ApplyCharacterSpacing(const TTextLine& line, u8 middle, f32 start, f32 end) {
    const std::string fontName = TextLineFontName(line);
    LoadFont(fontName);
    if (middle < kFirstGlyphCode) return;
    const f32 advance = GlyphAdvance(middle);
    ExportGlyph(kGlyphWorkFile, middle);
    ShiftGlyphFileX(start, kGlyphWorkFile);
    if (!ReplaceGlyph(kGlyphWorkFile, middle)) return;
    SetGlyphAdvance(middle, ClampedAdvance(double(advance) - start + end));
    FreeFontCache();
    LoadFont(fontName);
}

void EditCharacterSpacing(TTextLine& line, int position) {
    TKcSpacingState st;
    if (!SpacingCharacters(line.text, position, st.chars)) return;
    st.line = line;
    HideMouseCursor();
    OpenSubView(st.window, ViewLeft, ViewTop,
                MakeBox(0, kSpacingPreviewMinY, kSpacingPreviewMaxX, kSpacingPreviewMaxY),
                i16(ViewTop + kSpacingPreviewHeight), i16(ViewLeft + kSpacingPreviewWidth));
    EndSubViewDrawing(st.window);
    KcDrawPreview(st, 0, 0);
    bool apply = false;
    for (bool done = false; !done;) {
        TMenuList list;
        FillSpacingMenu(list, st.start, st.end);
        RunMenuList(list);
        switch (list.Result) {
        case 1: KcEditOffset(st, "AnfangsOffset:", st.start, true); break;
        case 2: KcEditOffset(st, "EndOffset", st.end, false); break;
        case 3:
            apply = true;
            done = true;
            break;
        case 4: done = true; break;
        default:
            // No choice: the menu again, unless the window is gone.
            done = !ActiveBackend();
            break;
        }
    }
    if (apply) ApplyCharacterSpacing(st.line, st.chars.middle, st.start, st.end);
    CloseSubView(st.window);
}

}  // namespace quor
