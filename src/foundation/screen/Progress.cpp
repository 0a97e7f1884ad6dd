#include "foundation/screen/Progress.h"

#include <algorithm>
#include <string>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"

namespace quor {

u8 ProgressEnabled = 1;
i32 ProgressTotal = 1;
i32 ProgressSpanTotal = 1;
u8 ProgressRangeMode = 0;
i32 ProgressPartStart = 0, ProgressPartEnd = 0;
i32 ProgressOverall = 1;
i32 ProgressLastTick = 0;
i16 ProgressLeft = 0;
i16 ProgressBaseY = 0;
i16 ProgressPos = 0;
i16 ProgressTickCount = 0;
u8 ProgressShown = 0;

namespace {

// Overall units per position of the current part (range mode).
f64 gPartScale = 1.0;

i32 ProgressLightPanel() { return i32(ShadeRgb(u32(PanelColor), 10)); }

i32 ProgressBarX(f64 m, f64 total) { return Round(m / total * kProgressWidth) + ProgressLeft; }

void FillBar(i32 x1, i32 x2, i16 code) {
    if (x2 < x1) return;
    SetFillStyle(1, code);
    GdiRectangle(x1, ProgressBaseY - 14, x2, ProgressBaseY);
}

void PercentText(f64 m, f64 total) {
    const i32 p = std::min(Round(m / total * 100.0), 100);
    SetTextJustify(1, 2);
    SetDrawColor(274);
    TextOutDos(ProgressLeft + 87, ProgressBaseY - 11, std::to_string(p) + "%");
    SetTextJustify(0, 2);
}

}  // namespace

void InitProgress() {
    ProgressEnabled = 1;
    ProgressTotal = ProgressSpanTotal = 1;
    ProgressRangeMode = 0;
    ProgressPartStart = ProgressPartEnd = 0;
    ProgressOverall = 1;
    ProgressLastTick = 0;
    ProgressLeft = ProgressBaseY = ProgressPos = 0;
    ProgressTickCount = 0;
    ProgressShown = 0;
    gPartScale = 1.0;
}

void ProgressStart(i32 total) {
    HideMouseCursor();
    const i32 top = MenuListRect.top;
    GdiFillRect(ScreenWidth - kProgressWidth, top, ScreenWidth, top + 16, ProgressLightPanel());
    SetDrawColor(12);
    CopyPenMode();
    GdiFrameRect(ScreenWidth - kProgressWidth, top, ScreenWidth, top + 16);
    ProgressLeft = i16(ScreenWidth - kProgressWidth);
    ProgressBaseY = i16(top + 15);
    ProgressPos = ProgressLeft;
    ProgressTotal = ProgressSpanTotal = total;
    if (ProgressTotal <= 0) ProgressTotal = 1;
    ProgressTickCount = 0;
    ProgressShown = 1;
}

void ProgressBegin(i32 total) {
    if (ProgressEnabled) ProgressStart(total);
}

void ClearProgressBox() {
    const i32 top = MenuListRect.top;
    GdiFillRect(ScreenWidth - kProgressWidth, top, ScreenWidth, top + 16, ProgressLightPanel());
}

void ProgressBar(i32 n) {
    if (!ProgressEnabled || ProgressTotal <= 0) return;
    const i32 x = ProgressBarX(n, ProgressTotal);
    if (x <= ProgressPos) return;
    const i32 end = std::min<i32>(x, ScreenWidth);
    HideMouseCursor();
    FillBar(ProgressPos, end, 12);
    ProgressPos = i16(end);
}

void ProgressBarPercent(i32 n) {
    if (!ProgressEnabled || ProgressTotal <= 0) return;
    const i32 x = ProgressBarX(n, ProgressTotal);
    if (x <= ProgressPos) return;
    const i32 end = std::min<i32>(x, ScreenWidth);
    HideMouseCursor();
    if (end + 1 <= ScreenWidth - 1)
        GdiFillRect(end + 1, ProgressBaseY - 14, ScreenWidth - 1, ProgressBaseY, ProgressLightPanel());
    FillBar(ProgressLeft, end, 12);
    PercentText(n, ProgressTotal);
    ProgressPos = i16(end);
}

void ProgressShow(i32 n) {
    if (!ProgressRangeMode) {
        ProgressBarPercent(n);
        return;
    }
    if (ProgressTotal <= 0) return;
    const u32 now = TickCount();
    if (now - u32(ProgressLastTick) < kProgressRangeInterval) return;
    ProgressLastTick = i32(now);
    const f64 m = f64(ProgressPartStart) + f64(n) * gPartScale;
    const i32 x = ProgressBarX(m, ProgressTotal);
    if (x == ProgressPos) return;
    const i32 e = std::min<i32>(x, ScreenWidth);
    const i32 l = std::min<i32>(ProgressBarX(ProgressPartEnd, std::max(ProgressSpanTotal, 1)), ScreenWidth);
    HideMouseCursor();
    if (l + 1 <= ScreenWidth - 1)
        GdiFillRect(l + 1, ProgressBaseY - 14, ScreenWidth - 1, ProgressBaseY, ProgressLightPanel());
    FillBar(e, l, 10);
    FillBar(ProgressLeft, e, 12);
    PercentText(m, ProgressTotal);
    ProgressPos = i16(e);
}

void ProgressBeginRange(i32 start, i32 end, i32 overall) {
    overall = std::max(overall, 1);
    end = end < 1 ? 1 : std::min(end, overall);
    start = start < 0 ? 0 : std::min(start, end);
    ProgressPartStart = 0;
    ProgressPartEnd = end;
    ProgressOverall = overall;
    gPartScale = 1.0;
    ProgressStart(overall);
    ProgressRangeMode = 1;
    ProgressPos = 0;
    ProgressShow(start);
    ProgressPartStart = start;
    ProgressLastTick = 0;
}

void ProgressBeginPart(i32 count) {
    if (!ProgressRangeMode) {
        ProgressBegin(count);
        return;
    }
    // Positions 0..count of the part cover the bar from the part's start to
    // its end.
    ProgressSpanTotal = ProgressOverall;
    ProgressTotal = ProgressOverall;
    gPartScale = f64(ProgressPartEnd - ProgressPartStart) / f64(std::max(count, 1));
}

void ProgressEndRange() {
    ProgressRangeMode = 0;
    gPartScale = 1.0;
}

void ProgressTick() {
    if (!ProgressEnabled || ProgressTotal <= 0) return;
    ProgressTickCount = i16(ProgressTickCount + 1);
    if (ProgressTickCount < ProgressTotal && ProgressTickCount > 0) return;
    ProgressTickCount = 0;
    ++ProgressPos;
    if (ProgressPos >= ScreenWidth) ProgressPos = i16(ScreenWidth - 174);
    HideMouseCursor();
    SetDrawMode(kRopXor, 12);
    GdiLine(ProgressPos, ProgressBaseY, ProgressPos, ProgressBaseY - 14);
    CopyPenMode();
}

}  // namespace quor
