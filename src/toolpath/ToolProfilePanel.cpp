#include "toolpath/ToolProfilePanel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/RealText.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ToolDefaults.h"
#include "platform/Raster.h"
#include "toolpath/ToolProfile.h"
#include "toolpath/ToolTable.h"
#include "ui/Frames.h"

namespace quor {

namespace {

constexpr i16 kMaterialCode = 7, kPeckCode = 9, kAxisCode = 12, kProfileBlack = 274;
constexpr i32 kToolFill = Rgb(192, 221, 250), kToolEdge = Rgb(100, 170, 255);
constexpr u16 kDashDot = 0xF18F;
// The lines of the labels: 16 pixels apart where the box has room, closer
// in a low box, never closer than the small font's glyphs; a line whose
// cell would pass the box's bottom is left out.
constexpr i32 kProfileLineStep = 16, kProfileLineStepMin = 11, kProfileLineCell = 14;

struct TProfileLine {
    const char* label;  // null: the tool's name
    f32 value;
};

void ProfileLabel(i32 x, i32 y, const char* label, f32 value) {
    TextOutSmall(x, y, label);
    const std::string v = StrReal(value, 6, 3);
    TextOutSmall(x + 74 - TextWidthSmall(v), y, v);
}

// The pixel step between label lines from y to the box's bottom.
i32 ProfileLineStep(i32 y, i32 bottom, i32 lines) {
    if (lines < 2) return kProfileLineStep;
    const i32 room = (bottom - kProfileLineCell - y) / (lines - 1);
    return std::clamp(room, kProfileLineStepMin, kProfileLineStep);
}

}  // namespace

void DrawCutterProfile(i32 x1, i32 y1, i32 x2, u8 mode, TToolRecord tool, i32 y2) {
    DrawSunkenBox(x1, y1, x2, 0, y2);
    const TProfileScreen s = PlaceToolProfile(tool, x1, y1, x2, y2, mode);
    if (!s.drawn) return;

    SetFillStyle(1, kMaterialCode);
    GdiFillRect(x1 + 2, s.surface, x2 - 2, y2 - 2, ColorCodeToRgb(kMaterialCode));
    SetDrawColor(kProfileBlack);
    GdiFrameRect(x1 + 2, s.surface, x2 - 2, y2 - 2);
    if (!s.peckLines.empty()) {
        SetDrawColor(kPeckCode);
        for (const i32 y : s.peckLines) GdiLine(x1 + 2, y, x2 - 2, y);
    }

    std::vector<gfx::Point> pts;
    pts.reserve(s.outline.size());
    for (const auto& q : s.outline) pts.push_back({q[0], q[1]});
    SetFillRgb(kToolFill);
    GdiPolygon(i32(pts.size()), pts.data());
    SetDrawRgb(kToolEdge);
    GdiPolyline(i32(pts.size()), pts.data());

    SetLineStyle(4, kDashDot, 1);
    SetDrawColor(kAxisCode);
    GdiLine(s.xm, y2, s.xm, y1);
    SetLineStyle(0, 0, 1);
    SetDrawColor(kProfileBlack);

    SetTextJustify(0, 2);
    SetBkOpaque(false);
    std::vector<TProfileLine> lines = {
        {nullptr, 0}, {"FrS:", tool.FrS}, {"FWi:", tool.FWi}, {"FrK:", tool.FrK}, {"FEt:", tool.FEt}};
    if (mode == kProfileWithFeed) lines.push_back({"VXY:", tool.VXY});
    if (mode != kProfileCompact) {
        lines.push_back({"Off:", tool.Off});
        lines.push_back({"Res:", s.profile.res});
        if (mode == kProfileDrilling) {
            // After an empty line.
            lines.push_back({"", 0});
            lines.push_back({"STi:", tool.Smx});
            lines.push_back({"BrZ:", tool.BrZ});
            lines.push_back({"Sof:", tool.Sof});
        }
    }
    const i32 x = x1 + 6, top = y1 + 4;
    const i32 step = ProfileLineStep(top, y2 - 2, i32(lines.size()));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const i32 y = top + i32(k) * step;
        if (y + kProfileLineCell > y2 - 2) break;
        const TProfileLine& l = lines[k];
        if (l.label == nullptr) {
            std::string name(tool.Nam.View());
            CutToPixelWidth(name, x2 - x);
            TextOutSmall(x, y, name);
        } else if (*l.label != 0) {
            ProfileLabel(x, y, l.label, l.value);
        }
    }
    CopyPenMode();
}

void DrawToolProfile(i32 x1, i32 y1, i32 x2, u8 mode, const TToolRecord& tool, i32 y2) {
    DrawCutterProfile(x1, y1, x2, mode, tool, y2);
}

void DrawToolProfileOfDialog(i32 x1, i32 y1, i32 x2, u8 mode, const TToolRecord& tool, i32 y2) {
    DrawCutterProfile(x1, y1, x2, mode == kProfileCompact ? 0 : mode, tool, y2);
}

void DrawToolOfSlot(u16 n, const TProfileBox& box, TToolRecord& tool) {
    if ((n & 0x8000) != 0) {
        DrawFieldBox(box.left, box.top, box.right, box.bottom);
        InitToolRecord(tool, 0);
        return;
    }
    GetTool(tool, i16(n));
    DrawToolProfile(box.left, box.top, box.right, 0, tool, box.bottom);
}

void DrawToolPreview(i16 left, i16 top, i16 right, i16 bottom, const TToolRecord& tool, u8 labelMode) {
    DrawToolProfile(left, top, right, labelMode, tool, bottom);
}

}  // namespace quor
