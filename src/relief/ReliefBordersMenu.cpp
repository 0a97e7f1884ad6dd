// The borders menu, the border dialogs and the height limits.
#include "relief/ReliefBordersMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "drawing/Redraw.h"
#include "drawing/RedrawCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/view/View.h"
#include "relief/HeightBands.h"
#include "relief/LevelChooserPanel.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefBase.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefExtract.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

// The entry numbers are those of the menu result, counted from 1. These texts are fixed literals,
// unlike the captions, which come from the message texts.
const char* BordersLogText(i32 entry) {
    switch (entry) {
        case 1: return "Auszug XY";
        case 2: return "Rand addieren";
        case 3: return "Grenze Oben";
        case 4: return "Grenze Unten";
        default: return "";
    }
}

void ReliefBordersMenuList(TMenuList& list) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgBordersTitle, -10);
    list.PictureName = "ReliefGrenzen";
    list.PictureWidth = 40;
    list.PictureHeight = 40;
    // The list keeps a bare pointer to these lines after the function returns, so they must be
    // static. Each call refills the same array, so two lists share their text.
    static std::array<ShortString<39>, 11> lines;
    lines.fill(ShortString<39>());
    lines[0] = MessageText(kMsgBordersLine1, -39);
    lines[1] = MessageText(kMsgBordersLine2, -39);
    list.TextLines = lines.data();
    const struct {
        i16 text;
        const char* icon;
    } entries[] = {
        {kMsgBordersExtract, "Auszug"},
        {kMsgBordersAdd, "RandAdd"},
        {kMsgBordersUpper, "GrenzeOben"},
        {kMsgBordersLower, "GrenzeUnten"},
    };
    // The order of the entries fixes their meaning: index k comes back as result k + 1, which
    // ReliefBordersMenu and BordersLogText switch on. Reordering here means changing both.
    for (std::size_t k = 0; k < std::size(entries); ++k) {
        list.Captions[k] = MessageText(entries[k].text, -39);
        list.Keywords[k] = entries[k].icon;
        list.States[k] = 1;
    }
    list.Result = 1;
}

// The usability check comes before the menu, so none of the entries starts without a working
// relief. A result outside 1 to 4 returns without a log line.
void ReliefBordersMenu(u8 dialogFlag) {
    if (!ReliefFileUsable(CurrentReliefFile)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    TMenuList list;
    ReliefBordersMenuList(list);
    RunMenuList(list);
    const i32 entry = list.Result;
    switch (entry) {
        case 1: ExtractPickedBox(); break;
        case 2:
            if (dialogFlag == 0) AddBorderCommand();
            else AddBorderParamCommand();
            break;
        case 3: CutAtPickedLevel(true); break;
        case 4: CutAtPickedLevel(false); break;
        default: return;
    }
    LogCommand(u16(CurrentCommand), TimeText() + " " + BordersLogText(entry));
}

void PickReliefBox(TExtent2D& extent, bool& picked, i32 cells[4]) {
    InputRectangle(extent, picked);
    if (!picked) return;
    // The drag may run in any direction: from (80, 10) to (20, 50) becomes min (20, 10) and max
    // (80, 50) before the box is drawn and converted. Without a pick the function has already
    // returned and cells is unchanged.
    if (extent.min.x > extent.max.x) std::swap(extent.min.x, extent.max.x);
    if (extent.min.y > extent.max.y) std::swap(extent.min.y, extent.max.y);
    ViewDrawBox(extent);
    WorkReliefAreaToGrid(extent, cells);
}

void ExtractPickedBox() {
    TExtent2D box{};
    bool picked = false;
    i32 cells[4] = {};
    PickReliefBox(box, picked, cells);
    if (!picked) return;
    if (CropWorkRelief(TRasterWindow{cells[0], cells[1], cells[2], cells[3]})) Redraw("", kModeReliefSet);
}

bool CropWorkRelief(const TRasterWindow& window) {
    // The header is read while the working relief is still under its own name; RegridReliefBase
    // needs the old z0 to work out how far the crop moved the datum.
    TReliefHeader before{};
    ReadWorkReliefHeader(before);
    // The undo copy is taken from the working relief, so it has to come before the relief is moved
    // to the backup, which then serves as the source of the crop.
    PushReliefUndo();
    MoveReliefToBak();
    if (!CropReliefFile(kWorkReliefBakFile, CurrentReliefFile, window, 0, true)) {
        // An empty box or a damaged relief: the relief comes back.
        const i16 state = ReliefIoState;
        RestoreReliefFromBak();
        ReliefIoState = state;
        return false;
    }
    // The base shares the grid of the relief, so the same cell window fits it. Capturing the
    // window by reference is fine because the callback runs before RegridReliefBase returns.
    RegridReliefBase(before, [&window](std::string_view source, std::string_view target) {
        return CropReliefFile(source, target, window, 0, true);
    });
    return true;
}

namespace {

// Shared by both border dialogs; own adds the raster info window and a slightly higher width
// limit. A cancel (result 3) leaves width, fill and level untouched.
bool RbmRunDialog(bool own, f32& width, TBorderFill& fill, f32& level, f32 lo, f32 hi) {
    std::array<TParamField, kParamOutputRecord> f{};
    SetParamField(f[0], MessageText(kMsgBorderWidth, -39), width, 'S', 0, own ? 10000.0f : 9999.999f, 8, 3);
    SetParamField(f[1], MessageText(kMsgBorderFill, -39), fill == kBorderEdge ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    // The field shows 3 decimals: its limits are the range widened to them,
    // so a limit shown and read back is not refused as outside.
    const f32 shownLo = f32(std::floor(f64(lo) * 1000.0) / 1000.0), shownHi = f32(std::ceil(f64(hi) * 1000.0) / 1000.0);
    SetParamField(f[2], MessageText(kMsgBorderLevel, -39), std::clamp(level, lo, hi), 'S', shownLo, shownHi, 8, 3);
    if (own) ShowReliefRasterInfo(false);
    const u8 r = ParamDialogHelp(MessageText(kMsgBorderTitle, -39), f, 3, "RelRandBild", 192, 63);
    if (own) CloseReliefRasterInfo();
    if (r == 3) return false;
    width = f[0].Value;
    fill = f[1].Value == 1.0f ? kBorderEdge : kBorderLevel;
    // Brings the level back from the widened limits to the true range, so 1.234 becomes 1.23456
    // again. A level that is not finite is replaced by lo, since std::clamp would let a NaN
    // through.
    level = std::isfinite(f[2].Value) ? std::clamp(f[2].Value, lo, hi) : lo;
    return std::isfinite(width) && width > 0;
}

void RbmAddBorder(bool own) {
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    const f32 off = own && ZSignMode != 0 ? h.z0 : 0.0f;
    const f32 lo = f32(h.zmin) * h.dz + off, hi = f32(h.zmax) * h.dz + off;
    // The width starts at 0, which the dialog does not accept as a result, so confirming without
    // entering a width adds no border.
    f32 width = 0, level = std::min(lo, hi);
    TBorderFill fill = kBorderLevel;
    const bool ok = own ? BorderDialog(width, fill, level, std::min(lo, hi), std::max(lo, hi))
                        : BorderParamDialog(width, fill, level, std::min(lo, hi), std::max(lo, hi));
    if (!ok) return;
    // AddBorderToWorkRelief does nothing while CamError is set, so an error left from earlier must
    // be cleared or it would block this border.
    CamError = 0;
    AddBorderToWorkRelief(fill, width, level);
}

}  // namespace

bool BorderDialog(f32& width, TBorderFill& fill, f32& level, f32 lo, f32 hi) {
    return RbmRunDialog(true, width, fill, level, lo, hi);
}

bool BorderParamDialog(f32& width, TBorderFill& fill, f32& level, f32 lo, f32 hi) {
    return RbmRunDialog(false, width, fill, level, lo, hi);
}

void AddBorderCommand() { RbmAddBorder(true); }
void AddBorderParamCommand() { RbmAddBorder(false); }

// Follows the same order as CropWorkRelief: header, undo level, move to the backup, then the write
// from the backup to the working name. Both CamError and ReliefIoState are tested, as either can
// report the failure. The view is redrawn after a refusal too.
void AddBorderToWorkRelief(TBorderFill fill, f32 width, f32 level) {
    if (CamError != 0) return;
    TReliefHeader before{};
    ReadWorkReliefHeader(before);
    PushReliefUndo();
    MoveReliefToBak();
    ReliefAddBorderFile(fill, kWorkReliefBakFile, CurrentReliefFile, width, level);
    if (CamError > 0 || ReliefIoState != 0) {
        const i16 state = ReliefIoState;
        RestoreReliefFromBak();
        ReliefIoState = state;
    } else {
        // The base bordered alike: the same width, and the level at the
        // same height of the relief's datum.
        const f32 fillHeight = ZSignMode != 0 ? level - before.z0 : level;
        RegridReliefBase(before, [fill, width, fillHeight](std::string_view source, std::string_view target) {
            AddReliefBorder(source, target, fill, width, fillHeight);
            return ReliefIoState == 0;
        });
    }
    Redraw("", kModeReliefSet);
}

void ReliefAddBorderFile(TBorderFill fill, std::string_view source, std::string_view target, f32 width, f32 level) {
    // Cleared first so that the state seen afterwards belongs to this border and not to an earlier
    // operation.
    ReliefIoState = 0;
    if (ZSignMode != 0) {
        TReliefHeader h{};
        if (ReadReliefHeaderFile(source, h)) level -= h.z0;
    }
    AddReliefBorder(source, target, fill, width, level);
}

// With zmin 0 and zmax 500, an upper limit of 200 keeps 0 to 200 and a lower one 200 to 500. A
// level of 620 is first brought to 500. The clamp needs zmin not above zmax.
void LimitBand(bool upper, i32 zmin, i32 zmax, i32 level, i32& low, i32& high) {
    level = std::clamp(level, zmin, zmax);
    low = upper ? zmin : level;
    high = upper ? level : zmax;
}

// Nothing is pushed or moved until the level is confirmed, so a pick outside the grid or a
// cancelled chooser leaves both the relief and the undo stack as they were.
void CutAtPickedLevel(bool upper) {
    TReliefPickOptions options;
    options.absolute = ZSignMode != 0;
    f32 x = 0, y = 0;
    i32 column = -1, row = -1, value = 0, colour = 0;
    if (!PickReliefPoint(std::string(), x, y, options, column, row, value, colour) || column < 0 || row < 0) return;
    TReliefHeader h{};
    if (!ReadWorkReliefHeader(h)) return;
    const f32 off = ZSignMode != 0 ? h.z0 : 0.0f;
    // The chooser starts one step above the picked raw value: value 199 with dz 0.01 and no offset
    // gives 2 mm.
    f32 level = f32(value + 1) * h.dz + off;
    u8 result = 0;
    LevelChooser(level, upper ? 0 : 1, h, f32(h.zmin) * h.dz + off, f32(h.zmax) * h.dz + off, result);
    // Only result 2 confirms the level; otherwise the relief is just drawn again.
    if (result != 2) {
        DrawRelief();
        return;
    }
    i32 low = 0, high = 0;
    // The offset added for display is taken off before dividing, so the band is in raw steps: 2 mm
    // at dz 0.01 is step 200. Rounding absorbs the f32 error that truncation could turn into 199.
    LimitBand(upper, h.zmin, h.zmax, Round(f64(level - off) / f64(h.dz)), low, high);
    HideMouseCursor();
    PushReliefUndo();
    MoveReliefToBak();
    // The band is read from the backup into the working name. Both the result and the written file
    // are checked before the backup is given up as the fallback.
    if (CopyHeightBand(kWorkReliefBakFile, CurrentReliefFile, low, high, false) != TReliefCheck::Ok ||
        !ReliefFileUsable(CurrentReliefFile)) {
        // An empty band or a damaged relief: nothing was written.
        RestoreReliefFromBak();
    }
    Redraw("", kModeReliefSet);
    ClearPromptArea();
}

// Starts at the highest height of the relief. Neither the level nor the result is used afterwards,
// so no undo level is needed.
void ShowLevelChooser() {
    TReliefHeader h{};
    if (!ReliefFileUsable(CurrentReliefFile) || !ReadWorkReliefHeader(h)) {
        ShowErrorNumber(kMsgReliefNothing);
        return;
    }
    const f32 off = ZSignMode != 0 ? h.z0 : 0.0f;
    f32 level = f32(h.zmax) * h.dz + off;
    u8 result = 0;
    LevelChooser(level, -1, h, f32(h.zmin) * h.dz + off, f32(h.zmax) * h.dz + off, result);
    DrawRelief();
}

}  // namespace quor
