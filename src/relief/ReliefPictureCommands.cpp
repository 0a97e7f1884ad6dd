/*
 * Exports the current relief as a PCX, BMP or JPEG picture, saves parts of the screen as 8-bit BMP
 * files and edits the grey weights and shade angles. The export commands ask for a name through
 * RpcChoose, which remembers the folder, and pass the outcome to RpcExported. Screen saving runs
 * from WorkFrameMenu through SaveScreenAreaAsBmp, which picks the rectangle, to
 * SaveScreenRectAsBmp, which writes it. ReliefColourDialog reopens its menu after each choice and
 * changes the shared weights at once. The table at the end ties command numbers to these
 * functions.
 */
#include "relief/ReliefPictureCommands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/PictureRasters.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/Backend.h"
#include "relief/PicturesToReliefCommands.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefPictures.h"
#include "relief/ReliefRasterInfoWindow.h"
#include "relief/ReliefStreams.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/Palettes.h"
#include "ui/ScreenWindows.h"
#include "ui/Slider.h"

namespace quor {

namespace {

constexpr i16 kRpcNoData = 42;
constexpr i32 kRpcJpegQuality = 90;
// The colour dialog's last entry, which ends it.
constexpr i16 kMsgRpcApply = 32125;
// One pixel in millimetres: 25.4 / 300 = 0.0846667.
constexpr f32 kRpcScreenStep = 0.08466667f;  // 300 dpi

// An empty name on return means that nothing was chosen; the remembered folder then stays as it
// was. The 256 bytes of the record are the length byte and 255 characters of the short string.
void RpcChoose(std::string& name, const std::string& extension, TFileKind kind, bool save) {
    name.clear();
    ShortString<255> folder;
    ReadParamRecord(kPictureFolderRecord, &folder, 256);
    SelectFile(folder.Str(), extension, kind, TFileDialogMode(save ? 1 : 0), name);
    if (name.empty()) return;
    std::string dir;
    FileNamePart(name, 'D', dir);
    folder = dir;
    WriteParamRecord(kPictureFolderRecord, &folder, 256);
}

// A failed export without a usable relief says why.
void RpcExported(bool ok) {
    // A failure with a usable relief shows no message here.
    if (!ok && !ReliefFileUsable(CurrentReliefFile)) ShowErrorNumber(u16(kRpcNoData));
}

}  // namespace

void ChoosePcxFile(std::string& name, bool save) { RpcChoose(name, ".PCX", TFileKind(7), save); }
void ChooseBmpFile(std::string& name, bool save) { RpcChoose(name, ".BMP", TFileKind(0), save); }
void ChooseJpgFile(std::string& name, bool save) { RpcChoose(name, ".JPG", TFileKind(0), save); }

bool ReliefToBmp8(const std::string& relief, const std::string& picture) {
    TBmp8Head table{};
    BitmapColourTable(table);
    return ReliefToBmp8Table(relief, picture, table);
}

void ExportReliefPcx() {
    std::string name;
    ChoosePcxFile(name, true);
    if (!name.empty()) RpcExported(ReliefToPcx(CurrentReliefFile, name));
}

void ExportReliefBmp() {
    std::string name;
    ChooseBmpFile(name, true);
    if (!name.empty()) RpcExported(ReliefToBmp8(CurrentReliefFile, name));
}

void ExportReliefJpg() {
    std::string name;
    ChooseJpgFile(name, true);
    if (name.empty()) return;
    // The intermediate BMP lives in the work directory: a picture of the
    // user's beside the JPEG is never touched.
    const std::string scratch = kReliefJpegScratch;
    // The JPEG is made only from a BMP that was written successfully, and the scratch file is
    // erased in either case.
    bool ok = ReliefToBmp8(CurrentReliefFile, scratch);
    if (ok) ok = BmpToJpeg(scratch, name, kRpcJpegQuality);
    EraseIfExists(scratch);
    RpcExported(ok);
}

// ---- Screen pictures ---------------------------------------------------------------

bool SaveScreenRectAsBmp(const std::string& name, i32 left, i32 top, i32 right, i32 bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    // ScreenWidth and ScreenHeight are the last valid coordinates, not counts. Both edges belong
    // to the picture, so left 0 and right 9 give a width of 10.
    right = std::min<i32>(right, ScreenWidth);
    bottom = std::min<i32>(bottom, ScreenHeight);
    if (right < left || bottom < top) return false;
    const i32 width = right - left + 1, height = bottom - top + 1;
    TBmp8Head head{};
    InitBmp8Header(head, width, height, kRpcScreenStep, kRpcScreenStep);
    for (i16 i = 0; i < 256; ++i) {
        i16 r = 0, g = 0, b = 0;
        GetPaletteRgb(i, r, g, b);
        // The colour table follows 54 bytes of BMP headers, with four bytes per colour in the
        // order blue, green, red, zero; colour 1 starts at byte 58.
        u8* q = head.data() + 54 + 4 * i;
        q[0] = u8(b);
        q[1] = u8(g);
        q[2] = u8(r);
        q[3] = 0;
    }
    TReliefOutStream out(name);
    out.Put(head.data(), kBmp8HeadBytes);
    // BMP rows are padded to a multiple of four bytes, so a width of 10 takes 12. The loop writes
    // the pixels alone, and the padding keeps the zeros set here.
    std::vector<u8> line(std::size_t(Bmp8Stride(width)), 0);
    ReliefProgressBegin(height);
    // BMP stores the bottom row first, so the screen is read upwards.
    for (i32 y = bottom; y >= top; --y) {
        for (i32 x = left; x <= right; ++x) line[std::size_t(x - left)] = u8(PixelPaletteIndex(i16(x), i16(y)));
        out.Put(line.data(), i64(line.size()));
        ReliefProgressShow(bottom - y + 1);
        // Esc leaves before Commit is called, and the caller gets false.
        if (ReliefEscPressed()) return false;
    }
    return out.Commit();
}

// Mode 1 saves the layout limits as far as the view shows them; another mode saves the whole view.
void SaveScreenAreaAsBmp(u8 mode) {
    std::string name;
    ChooseBmpFile(name, true);
    if (name.empty()) return;
    i32 left = ViewLeft, top = ViewTop, right = ViewRight, bottom = ViewBottom;
    if (mode == 1) {
        i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        // The two corners may come out in either order on the screen, so the minimum and maximum
        // below sort them.
        WorldToScreen(LayoutLimits.min.x, LayoutLimits.min.y, x1, y1);
        WorldToScreen(LayoutLimits.max.x, LayoutLimits.max.y, x2, y2);
        // The part of the work area the view shows: beyond it lie the
        // menus and rulers, not the drawing.
        left = std::max<i32>(std::min(x1, x2), ViewLeft);
        right = std::min<i32>(std::max(x1, x2), ViewRight);
        top = std::max<i32>(std::min(y1, y2), ViewTop);
        bottom = std::min<i32>(std::max(y1, y2), ViewBottom);
        // This also catches a layout wholly outside the view, where cutting to the view puts right
        // before left or bottom before top.
        if (right - left < 2 || bottom - top < 2) return;
    }
    SaveScreenRectAsBmp(name, left, top, right, bottom);
}

void WorkFrameMenu() {
    TMenuList list;
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(kMsgWorkFrameTitle, -20);
    list.Captions[0] = MessageText(kMsgWorkFrameArea, -20);
    list.Keywords[0] = "_ARBEITSRAHMEN";
    list.Captions[1] = MessageText(kMsgWorkFrameView, -20);
    list.Keywords[1] = "GRENZEN";
    SetMenuListStates(list, 1);
    RunMenuList(list);
    // The menu result doubles as the mode, so the order of the entries must match
    // SaveScreenAreaAsBmp.
    if (list.Result == 1 || list.Result == 2) SaveScreenAreaAsBmp(u8(list.Result));
}

// ---- Grey weights -------------------------------------------------------------------

std::array<std::string, 7> ReliefColourEntries(i32 shadeStart, i32 shadeEnd) {
    auto percent = [](f32 w) { return std::to_string(Round(f64(w) * 100.0)) + "%"; };
    // The order is tied to the switch in ReliefColourDialog, which acts on the entry's position;
    // the seventh ends the dialog. A weight of 0.3 shows as "30%".
    return {"Red  : " + percent(GreyWeightRed),
            "Green: " + percent(GreyWeightGreen),
            "Blue : " + percent(GreyWeightBlue),
            "Standard colour",
            "Shade start: " + std::to_string(shadeStart),
            "Shade end: " + std::to_string(shadeEnd),
            MessageText(kMsgRpcApply, -39)};
}

namespace {

// The side panel below menu row 2 with the edge profile of the shade
// angles: a cubic from (0, 0) to (1, 1) whose handles leave at the start
// angle and arrive at the end angle.
void RpcShadePreview(TScreenWindow& panel, f32 startDeg, f32 endDeg) {
    // Redrawing the whole panel first covers the curve of the previous angles.
    DrawStyledButton(panel.left, panel.top, panel.right, 19, " ", panel.bottom);
    // With 45 and 45 degrees the handles end at (1/3, 1/3) and (2/3, 2/3), so the curve is the
    // straight diagonal. An end angle of 90 makes a2 zero and the curve arrives level; an end
    // angle of 0 makes it arrive upright.
    const f64 a1 = f64(startDeg) * kDegToRad, a2 = -(90.0 - f64(endDeg)) * kDegToRad;
    const f64 handle = std::min(std::sqrt(2.0) / 3.0, 1.0);
    const f64 px[4] = {0.0, std::cos(a1) * handle, 1.0 - std::cos(a2) * handle, 1.0};
    const f64 py[4] = {0.0, std::sin(a1) * handle, 1.0 + std::sin(a2) * handle, 1.0};
    const i32 l = panel.left + 4, t = panel.top + 4, r = panel.right - 4, b = panel.bottom - 4;
    CopyPenMode();
    SetDrawColor(274);
    // The 41 points join into 40 straight pieces, the first point only placing the pen.
    for (i32 k = 0; k <= 40; ++k) {
        const f64 u = k / 40.0, v = 1.0 - u;
        const f64 x = v * v * v * px[0] + 3 * v * v * u * px[1] + 3 * v * u * u * px[2] + u * u * u * px[3];
        const f64 y = v * v * v * py[0] + 3 * v * v * u * py[1] + 3 * v * u * u * py[2] + u * u * u * py[3];
        // Screen y grows downwards, so the height is subtracted from the bottom edge.
        const i32 sx = l + Round(x * (r - l)), sy = b - Round(y * (b - t));
        if (k == 0) GdiMoveTo(sx, sy);
        else GdiLineTo(sx, sy);
    }
}

}  // namespace

void ReliefColourDialog() {
    f32 shadeStart = 45.0f, shadeEnd = 45.0f;
    HideMouseCursor();
    TScreenWindow panel;
    // The right edge is included, so the added 1 makes the panel exactly 176 pixels wide.
    panel.left = i16(ScreenWidth + 1 - 176);
    panel.right = ScreenWidth;
    panel.top = i16(ViewTop + 16 * 2 - 1);
    panel.rows = 8;
    panel.bottom = i16(panel.top + 16 * 8 - 2);
    OpenScreenWindow(panel);
    RpcShadePreview(panel, shadeStart, shadeEnd);
    i16 chosen = 1;
    for (;;) {
        // The menu is built anew on each pass because its captions show the current weights and
        // angles.
        TMenuList list;
        InitMenuList(list);
        list.X = panel.left;
        list.Y = i16(ViewTop + 160);
        list.Title = "Colour / shade";
        const std::array<std::string, 7> entries = ReliefColourEntries(Round(shadeStart), Round(shadeEnd));
        for (std::size_t k = 0; k < entries.size(); ++k) list.Captions[k] = entries[k];
        SetMenuListStates(list, 1);
        // chosen stays within 1 to 7, which keeps this index inside the entries.
        list.States[std::size_t(chosen - 1)] = 2;  // the entry chosen last
        RunMenuList(list);
        // Besides the seventh entry this is the only way out: a menu closed without a choice opens
        // again.
        if (!ActiveBackend()) break;
        chosen = list.Result > 0 ? std::min<i16>(list.Result, 7) : chosen;
        f32 value = 0;
        switch (list.Result) {
        // Weights are held as fractions and edited as percent: 0.3 goes to the slider as 30 and a
        // returned 45 is stored as 0.45. Green and blue work alike.
        case 1: value = GreyWeightRed * 100.0f; SliderDialog(10, "Red", value, 0, 100); SetRedWeight(value / 100.0f); break;
        case 2: value = GreyWeightGreen * 100.0f; SliderDialog(10, "Green", value, 0, 100); SetGreenWeight(value / 100.0f); break;
        case 3: value = GreyWeightBlue * 100.0f; SliderDialog(10, "Blue", value, 0, 100); SetBlueWeight(value / 100.0f); break;
        case 4: StandardWeights(); break;
        // The preview is redrawn after the slider so that the panel shows the new angle.
        case 5: SliderDialog(10, "Shade start", shadeStart, 0, 90); RpcShadePreview(panel, shadeStart, shadeEnd); break;
        case 6: SliderDialog(10, "Shade end", shadeEnd, 0, 90); RpcShadePreview(panel, shadeStart, shadeEnd); break;
        default: break;
        }
        if (list.Result == 7) break;
    }
    CloseScreenWindow(panel);
}

// The import is wrapped in a lambda to fix its argument at 0, as the table's commands take none.
// The array size must follow when rows are added.
const std::array<TReliefPictureCommandRow, 5> ReliefPictureCommandTable = {{
    {1750, ReliefRasterInfoCommand},
    {1765, ExportReliefPcx},
    {1766, ExportReliefBmp},
    {3306, [] { ImportPictureRelief(0); }},
    {11, ReliefColourDialog},
}};

}  // namespace quor
