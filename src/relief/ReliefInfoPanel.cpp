/*
 * Paints a fixed panel in the lower right corner of the screen from a relief header alone; no
 * heights are read. The working relief's header, or one handed in by a caller, goes through the
 * same drawing routine, which turns grid counts and steps into millimetres and picks the
 * background from the point count. On screens lower than 615 pixels nothing is drawn.
 */
#include "relief/ReliefInfoPanel.h"

#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ColorScheme.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "relief/ReliefGrid.h"
#include "ui/Frames.h"

namespace quor {

namespace {

constexpr i16 kInfoTextWidth = 6, kInfoTextHeight = 13, kInfoTextColour = 274;

// The label starts 8 pixels inside the left edge and the value ends 8 pixels inside the right one,
// so its width is measured first. An empty value makes the line a heading.
void InfoLine(i32 x1, i32 x2, i32 y, const std::string& label, const std::string& value) {
    TextOutSmallSized(x1 + 8, y, label, kInfoTextWidth, kInfoTextHeight);
    if (value.empty()) return;
    const i32 w = TextWidthSmallSized(value, kInfoTextWidth, kInfoTextHeight);
    TextOutSmallSized(x2 - 8 - w, y, value, kInfoTextWidth, kInfoTextHeight);
}

std::string RipText(i16 n) {
    std::string s = MessageText(n, -29);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string InfoTrim(std::string s) {
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

}  // namespace

void GroupThousands(i32 value, std::string& text) {
    std::string digits = std::to_string(value);
    std::string sign;
    // The sign comes off first so that the length counts digits only: -1234567 becomes
    // "-1.234.567". At most two dots are set, so 2147483647 becomes "2147.483.647".
    if (!digits.empty() && digits[0] == '-') sign = "-", digits.erase(0, 1);
    if (digits.size() < 4) {
        text = sign + digits;
        return;
    }
    std::string last = digits.substr(digits.size() - 3), rest = digits.substr(0, digits.size() - 3);
    if (rest.size() >= 4) {
        const std::string middle = rest.substr(rest.size() - 3);
        rest = rest.substr(0, rest.size() - 3) + "." + middle;
    }
    text = sign + rest + "." + last;
}

i32 ReliefInfoColour(u32 thousands) {
    if (thousands <= 4000) return kReliefInfoFew;
    if (thousands <= 25000) return kReliefInfoMany;
    return kReliefInfoTooMany;
}

void DrawReliefInfoPanel() {
    if (ScreenHeight < 615) return;
    TReliefHeader h{};
    ReadWorkReliefHeader(h);
    DrawReliefInfoPanelOf(h);
}

void DrawReliefInfoPanelOf(const TReliefHeader& h) {
    if (ScreenHeight < 615) return;
    const i32 x1 = ScreenWidth - kReliefInfoPanelWidth, y1 = ScreenHeight - kReliefInfoPanelHeight;
    const i32 x2 = ScreenWidth, y2 = ScreenHeight;
    HideMouseCursor();
    GdiFillRect(x1, y1, x2, y2, PanelColor);
    DrawRaisedFrame(x1, y1, x2, y2);
    DrawCaptionBar(x1, y1, x2, RipText(kMsgRipCaption), 5, y1 + 25);
    // The product is taken in u32 because large grids pass the i32 range. The division drops the
    // remainder: 2500 x 1700 points give 4250, which selects kReliefInfoMany and prints as
    // "4.250k".
    const u32 k = u32(h.columns) * u32(h.rows) / 1000u;
    GdiFillRect(x1 + 4, y1 + 28, x2 - 5, y2 - 5, ReliefInfoColour(k));
    SetBkOpaque(false);
    SetDrawColor(kInfoTextColour);
    auto real = [](f64 v, i32 decimals) { return InfoTrim(FormatReal(0, decimals, f32(v))); };
    std::string cols, rows, total;
    GroupThousands(h.columns, cols);
    GroupThousands(h.rows, rows);
    GroupThousands(i32(k), total);
    InfoLine(x1, x2, y1 + 32, RipText(kMsgRipLayer), InfoTrim(FormatReal(8, 0, f32(ReliefObjectLayer))));
    InfoLine(x1, x2, y1 + 56, RipText(kMsgRipSize), "");
    // A size spans the gaps between points, one fewer than the points: 101 columns at 0.5 mm
    // measure 50.00 mm.
    InfoLine(x1, x2, y1 + 72, "x", real((f64(h.columns) - 1) * f64(h.dx), 2));
    InfoLine(x1, x2, y1 + 88, "y", real((f64(h.rows) - 1) * f64(h.dy), 2));
    InfoLine(x1, x2, y1 + 104, "z",
             real((f64(h.zmax) - f64(h.zmin)) * f64(h.dz), 2) + " / " + real(f64(h.zmaxMm) - f64(h.zminMm), 2));
    InfoLine(x1, x2, y1 + 120, RipText(kMsgRipResolution), InfoTrim(FormatReal(8, 3, h.dx)));
    InfoLine(x1, x2, y1 + 144, RipText(kMsgRipPoints), "");
    InfoLine(x1, x2, y1 + 160, "x", cols);
    InfoLine(x1, x2, y1 + 176, "y", rows);
    InfoLine(x1, x2, y1 + 192, RipText(kMsgRipTotal), total + "k");
    CopyPenMode();
}

}  // namespace quor
