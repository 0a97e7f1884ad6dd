/*
 * Lets the user set up and view a temporary relief computed from a vector file. VolumeViewCommand
 * checks that the current layer has something to compute, then VolumeView loops over the settings
 * menu, stores the settings in parameter record 5 and, on OK, has the relief computed and shown.
 * The menus are built by functions separate from those that run them and act on the result, so the
 * order of captions in a builder must match the entry numbers in the matching switch. After a
 * computation the working relief has to be restored from its backup.
 */
#include "exchange/VolumeViewCommands.h"

#include <cstring>
#include <span>
#include <vector>

#include "drawing/RecordScans.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExportAidsServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefBackups.h"
#include "shell/ShellServices.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/PaletteDialog.h"
#include "ui/Palettes.h"

namespace quor {

namespace {

constexpr i16 kMsgVolumeTitle = 1055, kMsgVolumeMode = 32020, kMsgVolumeResolution = 298, kMsgVolumeCompute = 1950,
              kMsgVolumePalette = 1057, kMsgVolumeZoom = 738, kMsgVolumeHeight = 1058, kMsgVolumeSections = 1059,
              kMsgVolume3D = 1671, kMsgVolumeSave = 1042;
// "Layer", its number and the rest of the sentence over two more lines.
constexpr i16 kMsgVolumeLayer = 32010, kMsgVolumeNoPaths = 32011, kMsgVolumeWhatToDo = 32012,
              kMsgVolumeWhatToDo2 = 32013;
constexpr u16 kMsgVolumeNoData = 42;
// The area the relief covers: the paths and the layout limits, or the
// paths alone.
constexpr i16 kVolumeModeText[2] = {32021, 32022};
// The grid of each resolution, finest first: the relief's grid step is the
// view's pixel times 0.25, 0.5, 1, 2, 3 or 4 (PathMillResolutionFactor);
// 6 the screen's.
constexpr i16 kVolumeResolutionText[7] = {32023, 32024, 32025, 32026, 32027, 32028, 3149};
constexpr i16 kVolumeResolutionWidth[7] = {39, 39, 39, 39, 39, 39, 11};
constexpr int kViewSettingsRecordNo = 5;
constexpr u8 kVolumeDefaultResolution = 2;
// Where record 5 keeps the volume settings (i16 each).
constexpr std::size_t kVolumeModeByte = 127, kVolumeResolutionByte = 129;

std::string VolumeText(i16 n, i16 width = kMessageTextLength) { return MessageText(n, i16(-width)); }

// Has the signature of chooseResolution, through which VolumeView hands it to
// ApplyVolumeSettingsEntry.
i16 RunVolumeResolutionMenu() {
    TMenuList m;
    BuildVolumeResolutionMenu(m);
    RunMenuList(m);
    return m.Result;
}

// The relief display menu until it is closed; the 3D view shown by entry 5
// makes way for the 2D view before any other entry.
void RunVolumeDisplayMenu(const std::string& file) {
    bool shows3D = false;
    for (;;) {
        TMenuList m;
        BuildVolumeDisplayMenu(m);
        RunMenuList(m);
        // Closing the menu skips the return to the 2D view; the RedrawScreen at the end of
        // VolumeView follows in that case.
        if (m.Result <= 0) break;
        // Choosing entry 5 again goes from one 3D view to the next without the 2D redraw in
        // between.
        if (m.Result != 5 && shows3D) {
            RedrawView(file, LayoutLimits, 7);
            shows3D = false;
        }
        switch (m.Result) {
            case 1:
                PaletteDialog([](i16) { RedrawDefault(); });
                RedrawDefault();
                break;
            case 2: ZoomMenu(file, 7, 255); break;
            case 3: ExportAidsServices.showReliefCursorHeight(); break;
            case 4: ExportAidsServices.showReliefSection(); break;
            case 5:
                ExportAidsServices.relief3DView();
                shows3D = true;
                break;
            case 6: ShellServices.saveReliefCommand(); break;
            default: break;
        }
    }
}

}  // namespace

std::string VolumeModeCaption(u8 mode) { return VolumeText(kVolumeModeText[mode ? 1 : 0], 30); }

// Any value above 6 is captioned as resolution 2, which keeps the index inside both tables.
std::string VolumeResolutionCaption(u8 resolution) {
    const int r = resolution <= 6 ? resolution : kVolumeDefaultResolution;
    return VolumeText(kVolumeResolutionText[r], kVolumeResolutionWidth[r]);
}

std::string VolumeDisplayCaption(u8 display) { return display ? "Relief" : "Surf"; }

// Captions count from 0 and entries from 1: Captions[0] is entry 1 in ApplyVolumeSettingsEntry,
// and Captions[3], OK, is the entry 4 VolumeView tests for. The captions show the settings as they
// stand, so the menu is built anew after each change.
void BuildVolumeSettingsMenu(const TVolumeViewSettings& s, TMenuList& m) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = CursorPosY;
    m.PictureName = "VOLUMENANSICHT";
    m.PictureWidth = 160;
    m.PictureHeight = 60;
    m.Title = VolumeText(kMsgVolumeTitle);
    m.Captions[0] = VolumeText(kMsgVolumeMode) + " " + VolumeModeCaption(s.mode);
    m.Captions[1] = VolumeText(kMsgVolumeResolution) + " " + VolumeResolutionCaption(s.resolution);
    m.Captions[2] = VolumeText(kMsgVolumeTitle) + ": " + VolumeDisplayCaption(s.display);
    m.Captions[3] = VolumeText(kMsgVolumeCompute);
    const char* keys[4] = {"GRENZEN", "RasterCut", "ProjVolumen", "OK"};
    for (int k = 0; k < 4; ++k) m.Keywords[std::size_t(k)] = keys[k];
    m.Result = 1;
}

void BuildVolumeResolutionMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = CursorPosY;
    m.Title = VolumeText(kMsgVolumeResolution);
    for (u8 k = 0; k < 6; ++k) m.Captions[k] = VolumeResolutionCaption(k);
}

// Entry 3 gives resolution 2. Leaving the menu without a choice gives 2 as well, so a resolution
// of 5 set earlier is not kept.
u8 VolumeResolutionOfChoice(i16 result) {
    return result >= 1 && result <= 6 ? u8(result - 1) : kVolumeDefaultResolution;
}

// OK and closing the menu both return false; the caller tells them apart by the entry number.
bool ApplyVolumeSettingsEntry(TVolumeViewSettings& s, i16 entry, i16 (*chooseResolution)()) {
    switch (entry) {
        case 1: s.mode = s.mode ? 0 : 1; return true;
        case 2: s.resolution = VolumeResolutionOfChoice(chooseResolution()); return true;
        case 3: s.display = s.display ? 0 : 1; return true;
        default: return false;
    }
}

void BuildVolumeDisplayMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = CursorPosY;
    m.Title = VolumeText(kMsgVolumeTitle);
    // Texts and keywords run in the order of the cases in RunVolumeDisplayMenu: index k is entry k
    // + 1.
    const i16 texts[6] = {kMsgVolumePalette, kMsgVolumeZoom, kMsgVolumeHeight, kMsgVolumeSections, kMsgVolume3D,
                          kMsgVolumeSave};
    const char* keys[6] = {"PaletteAusw", "GrafikZoomP", "CursPosZ", "RelHoehenLin", "ProjNormZoom", "SpeichUnter"};
    for (int k = 0; k < 6; ++k) {
        m.Captions[std::size_t(k)] = VolumeText(texts[k], k == 1 ? 12 : kMessageTextLength);
        m.Keywords[std::size_t(k)] = keys[k];
    }
}

TVolumeViewSettings VolumeSettingsOfRecord(std::span<const u8> view) {
    TVolumeViewSettings s;
    // The two settings take bytes 127 to 130, so 131 bytes are needed; a shorter record gives the
    // defaults. The display is not stored and starts as surface in each call.
    if (view.size() < kVolumeResolutionByte + 2) return s;
    i16 mode = 0, resolution = 0;
    // Copied bytewise because the offsets are odd, where an i16 may not be read directly.
    std::memcpy(&mode, view.data() + kVolumeModeByte, 2);
    std::memcpy(&resolution, view.data() + kVolumeResolutionByte, 2);
    s.mode = mode != 0 ? 1 : 0;
    s.resolution = resolution >= 0 && resolution <= 6 ? u8(resolution) : kVolumeDefaultResolution;
    return s;
}

// Touches only its four bytes. The caller must pass the complete record it read, since the whole
// record is written back with the other view settings in it.
void PutVolumeSettings(const TVolumeViewSettings& s, std::span<u8> view) {
    if (view.size() < kVolumeResolutionByte + 2) return;
    const i16 mode = s.mode, resolution = s.resolution;
    std::memcpy(view.data() + kVolumeModeByte, &mode, 2);
    std::memcpy(view.data() + kVolumeResolutionByte, &resolution, 2);
}

std::string VolumeNoPathsText(i32 layer) {
    return VolumeText(kMsgVolumeLayer) + " " + std::to_string(layer) + " " + VolumeText(kMsgVolumeNoPaths) + "\r\n" +
           VolumeText(kMsgVolumeWhatToDo) + "\r\n" + VolumeText(kMsgVolumeWhatToDo2);
}

void VolumeView(const std::string& vectorFile) {
    std::vector<u8> view(std::size_t(ParamRecordSize(kViewSettingsRecordNo)));
    ReadParamRecord(kViewSettingsRecordNo, view.data(), i32(view.size()));
    TVolumeViewSettings s = VolumeSettingsOfRecord(view);
    i16 entry = 0;
    for (;;) {
        TMenuList m;
        BuildVolumeSettingsMenu(s, m);
        RunMenuList(m);
        entry = m.Result;
        if (!ApplyVolumeSettingsEntry(s, entry, RunVolumeResolutionMenu)) break;
    }
    // Saved however the menu was left, so changes survive even when no volume is computed.
    PutVolumeSettings(s, view);
    WriteParamRecord(kViewSettingsRecordNo, view.data(), i32(view.size()));
    HideMouseCursor();
    CursorMode = 4;
    // Only OK computes. Any other way out goes straight to the redraw below.
    if (entry == 4) {
        ApplyConfiguredPalette();
        if (ExportAidsServices.volumeRelief(vectorFile, s.mode, s.resolution)) {
            // The viewers work on the computed relief, so the restore has to wait until they have
            // returned.
            if (s.display == 1)
                RunVolumeDisplayMenu(vectorFile);
            else
                ExportAidsServices.shadedReliefViewer();
        }
        // The volume took the working relief's place, which went to its
        // backup: it comes back. Without a computation the working relief
        // is untouched, and an older backup must not replace it.
        RestoreReliefFromBak();
    }
    RedrawScreen(2);
}

void VolumeViewCommand() {
    // The selection is merged first, so that the record count and the volume view find it in the
    // layer's file.
    MergeSelection();
    const std::string file = CurrentLayerFile();
    if (FileRecordCount(file) <= 0) {
        ShowErrorNumber(kMsgVolumeNoData);
        return;
    }
    // Special records are enough by themselves; without them the layer's own tool must be usable,
    // else the user is told what to do.
    if (HasSpecialRecords(file) || CurrentLayerToolUsable())
        VolumeView(file);
    else
        ShowInfo(VolumeNoPathsText(CurrentLayer));
}

}  // namespace quor
