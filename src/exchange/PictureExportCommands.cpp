/*
 * Draws a vector file into a bitmap in memory and saves it as a picture whose format follows the
 * extension of the target name. ExportPicture asks for the target, then for the settings, and
 * hands both to DrawPictureFile, which does the drawing without asking anything. The drawing uses
 * globals it shares with the screen: palette and view are saved before and put back after, and
 * CamError tells whether the save worked. The settings live in a parameter record, so each
 * confirmed dialog sets the start values of the next one.
 */
#include "exchange/PictureExportCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/PrintRenderCommands.h"
#include "foundation/base/CamState.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/BitmapDrawing.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "ui/FileSelection.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kMsgPictureRendering = 3348, kMsgPictureLines = 3349, kMsgPictureAreas = 3350,
              kMsgPictureTracks = 3351, kMsgPictureLineWidth = 3352;
constexpr i16 kPictureExportFolderRecord = 11;
constexpr i32 kPictureExportFolderSize = 256;
constexpr i16 kPictureExportMin = 10, kPictureExportMax = 10000;

// The result is in capitals and includes the point, so "plan.jpg" and "PLAN.JPG" both compare
// equal to ".JPG".
std::string PictureExtension(const std::string& name) {
    std::string ext;
    FileNamePart(name, 'E', ext);
    UpperCaseUml(ext);
    return ext;
}

// Rounds first and clamps as long before narrowing, so with the limits 10 and 10000 an input of
// 40000 gives 10000 instead of wrapping in i16. A value that is no number gives the lower limit.
i16 PictureClamp(f32 v, i16 low, i16 high) {
    if (!std::isfinite(v)) return low;
    return i16(std::clamp<long>(std::lround(v), low, high));
}

// The palette as it was before the picture.
void PictureLoadPalette(const std::vector<TPaletteEntry>& palette) {
    std::vector<u8> rgb;
    for (const TPaletteEntry& e : palette) rgb.insert(rgb.end(), {e.r, e.g, e.b});
    // The entries go out as r, g, b byte triples, and the count is capped at 256 even if the saved
    // vector is longer.
    SetPaletteEntries(rgb.data(), 0, i16(std::min<std::size_t>(palette.size(), 256)));
    // The buffer has to follow too, because DrawPictureFile takes its snapshot of the screen
    // palette from it.
    PaletteBuffer = palette;
}

}  // namespace

bool PictureSettingsDialog(TPrintSettings& s, const std::string& target) {
    s = ReadPrintSettings();
    const bool jpeg = PictureExtension(target) == ".JPG";
    std::array<TParamField, kParamOutputRecord> f{};
    // The letter becomes the list position 1 to 3, with any letter other than 'J' and 'B' read as
    // 1; the reverse mapping after the dialog must stay in step with this one.
    const i16 rendering = s.Rendering == 'J' ? 2 : s.Rendering == 'B' ? 3 : 1;
    SetParamField(f[0], MessageText(kMsgPictureRendering, 39), f32(rendering), 'A', 1, 3, 8, 0);
    NewPopupList(f[0].List);
    f[0].List->Entries[0] = MessageText(kMsgPictureLines, 8);
    f[0].List->Entries[1] = MessageText(kMsgPictureAreas, 8);
    f[0].List->Entries[2] = MessageText(kMsgPictureTracks, 8);
    SetParamField(f[1], MessageText(kMsgPictureLineWidth, 39), f32(std::clamp<i16>(s.LineWidth, 1, 100)), 'I', 1, 100,
                  4, 0);
    // Stored sizes are clamped before they are shown, so a record with a size of 0 opens the field
    // at 10.
    SetParamField(f[2], MessageText(kMsgPictureWidth, 39), f32(std::clamp(s.PictureWidth, kPictureExportMin, kPictureExportMax)),
                  'I', kPictureExportMin, kPictureExportMax, 6, 0);
    SetParamField(f[3], MessageText(kMsgPictureHeight, 39), f32(std::clamp(s.PictureHeight, kPictureExportMin, kPictureExportMax)),
                  'I', kPictureExportMin, kPictureExportMax, 6, 0);
    SetParamField(f[4], MessageText(kMsgPictureQuality, 39), f32(std::clamp<i16>(s.JpegQuality, 1, 100)), 'I', 1, 100,
                  4, 0);
    // The quality field stands last so that leaving it out only takes a smaller field count.
    // Result 3 is the cancel: the record stays as it was, though s already holds the settings
    // read.
    if (ParamDialogHelp(MessageText(kMsgPictureTitle, 39), f, jpeg ? 5 : 4, "", 0, 0) == 3) return false;
    const i32 r = i32(std::lround(f[0].Value));
    s.Rendering = r == 2 ? 'J' : r == 3 ? 'B' : 'N';
    s.LineWidth = PictureClamp(f[1].Value, 1, 100);
    s.PictureWidth = PictureClamp(f[2].Value, kPictureExportMin, kPictureExportMax);
    s.PictureHeight = PictureClamp(f[3].Value, kPictureExportMin, kPictureExportMax);
    // Without the field on screen the stored quality is kept for the next JPEG.
    if (jpeg) s.JpegQuality = PictureClamp(f[4].Value, 1, 100);
    WritePrintSettings(s);
    return true;
}

bool DrawPictureFile(const std::string& fileName, const std::string& target, const TPrintSettings& s) {
    const i32 width = std::clamp(s.PictureWidth, kPictureExportMin, kPictureExportMax);
    const i32 height = std::clamp(s.PictureHeight, kPictureExportMin, kPictureExportMax);
    std::unique_ptr<TDrawingBitmap> bitmap;
    gfx::Context* saved = nullptr;
    // This return comes before the palette and view are changed, so there is nothing to put back
    // yet.
    if (!BeginBitmapDrawing(bitmap, width, height, saved)) return false;
    // The copy must be taken before the default palette replaces the screen's.
    const std::vector<TPaletteEntry> screenPalette = PaletteBuffer;
    ApplyDefaultPalette();
    SetFillStyle(1, 15);
    GdiFillRect(0, 0, width - 1, height - 1, 0xFFFFFF);
    TViewStateSnapshot view;
    SaveViewState(view);
    // The view edges become those of the bitmap before the fit, so that the job is scaled to the
    // picture and not to the screen window. Sizes end at 10000, which fits i16.
    ViewLeft = 0;
    ViewTop = 0;
    ViewRight = i16(width);
    ViewBottom = i16(height);
    FitViewToExtent(LayoutLimits);
    RenderBySetting(fileName, s);
    RestoreViewState(view);
    // CamError is cleared so that an older error is not taken for a failure of this save. After a
    // good save the older value returns; after a failed one kErrBitmapSave stays for the caller.
    const i32 before = CamError;
    CamError = 0;
    SaveBitmapPicture(target, std::clamp<i16>(s.JpegQuality, 1, 100), bitmap, saved);
    const bool written = CamError != kErrBitmapSave;
    if (written) CamError = before;
    PictureLoadPalette(screenPalette);
    return written;
}

void ExportPicture(const std::string& fileName) {
    if (FileRecordCount(fileName) <= 1) return;
    ShortString<255> folder;
    ReadParamRecord(kPictureExportFolderRecord, &folder, kPictureExportFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".BMP", kPictureFileKind, 1, chosen);
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    // The folder is stored as soon as a file is chosen, so it is remembered even when the settings
    // dialog is cancelled.
    WriteParamRecord(kPictureExportFolderRecord, &folder, kPictureExportFolderSize);
    ClearPromptArea();
    std::string upper = chosen;
    UpperCaseUml(upper);
    const std::string ext = PictureExtension(upper);
    // Trailing blanks are cut so that exactly one blank stands between the caption and the format
    // name.
    std::string caption = MessageText(kMsgPictureExport, 8);
    while (!caption.empty() && caption.back() == ' ') caption.pop_back();
    if (ext == ".BMP") ShowPrompt(caption + " Bitmap BMP");
    else if (ext == ".GIF") ShowPrompt(caption + " Bitmap GIF");
    else if (ext == ".JPG") ShowPrompt(caption + " Bitmap JPG");
    TPrintSettings s;
    if (!PictureSettingsDialog(s, upper)) return;
    if (ext != ".BMP" && ext != ".GIF" && ext != ".JPG") return;
    // A failed write has already left its code in CamError; the message is for the other case, a
    // bitmap that could not be made.
    if (!DrawPictureFile(fileName, chosen, s) && CamError != kErrBitmapSave)
        ShowErrorNumber(u16(kMsgPictureTooLarge));
}

}  // namespace quor
