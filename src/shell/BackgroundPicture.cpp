#include "shell/BackgroundPicture.h"

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewFurniture.h"
#include "shell/DialogFields.h"
#include "shell/ShellToolServices.h"
#include "ui/FileSelection.h"
#include "ui/MenuLists.h"
#include "ui/Palettes.h"
#include "ui/ParamDialog.h"

namespace quor {

u8& BackgroundFlags = ViewOptions;
i16& BackgroundPaletteLevel = StartupSettings.ShadeContrast;

namespace {

constexpr u8 kBackgroundBits = kShowRelief | kShowScan | kShowPicture;

void StoreBackgroundSettings() {
    const u8 stored = ParamGet<u8>(3, 10);
    ParamPut<u8>(3, 10, u8((stored & ~kBackgroundBits) | (BackgroundFlags & kBackgroundBits)));
    ParamPut<i16>(3, 11, BackgroundPaletteLevel);
}

// Picture kinds by extension: 1 BMP, 2 PCX, 3 QRL, 4 QRP, 5 GIF, 6 JPEG.
int PictureKind(const std::string& file) {
    std::string ext;
    FileNamePart(file, 'E', ext);
    UpperCaseUml(ext);
    if (ext == ".BMP") return 1;
    if (ext == ".PCX") return 2;
    if (ext == ".QRL") return 3;
    if (ext == ".QRP") return 4;
    if (ext == ".GIF") return 5;
    if (ext == ".JPG" || ext == ".JPEG") return 6;
    return 0;
}

}  // namespace

TBackgroundAvailability BackgroundAvailable() {
    TBackgroundAvailability a;
    a.picture = FileSizeOf(kBackgroundFile) > 128;
    a.relief = FileSizeOf(CurrentReliefFile) > 128;
    a.scan = FileSizeOf(kScanRasterFile) > 4;
    return a;
}

std::array<i16, 3> BackgroundEntryStates(const TBackgroundAvailability& a, u8 flags) {
    auto state = [](bool available, bool shown) -> i16 { return available ? (shown ? 1 : 2) : 3; };
    return {state(a.picture, flags & kShowPicture), state(a.relief, flags & kShowRelief),
            state(a.scan, flags & kShowScan)};
}

u8 BackgroundToggle(int entry, const TBackgroundAvailability& a, u8 flags, bool& loadWanted) {
    loadWanted = false;
    switch (entry) {
    case 1:
        if (a.picture) return u8((flags & ~(kShowRelief | kShowScan)) ^ kShowPicture);
        if (!a.relief && !a.scan) loadWanted = true;
        return flags;
    case 2:
        if (a.relief) return u8((flags & ~(kShowScan | kShowPicture)) ^ kShowRelief);
        return flags;
    case 3:
        if (a.scan) return u8((flags & ~(kShowRelief | kShowPicture)) ^ kShowScan);
        return flags;
    default: return flags;
    }
}

bool LoadBackgroundFromFile(const std::string& picture) {
    const int kind = PictureKind(picture);
    if (kind == 0) return false;
    // The working relief waits under a private name (never the user's
    // backups) and comes back exactly as it was, whatever the import does.
    const bool parked = FileExistsWild(CurrentReliefFile);
    EraseIfExists(kParkedReliefFile);
    if (parked) ReNameFile(CurrentReliefFile, kParkedReliefFile);
    TShellToolServices& s = ShellToolServices;
    bool ran = false;
    switch (kind) {
    case 1: ran = s.bmpToRelief(picture, CurrentReliefFile); break;
    case 2: ran = s.pcxToRelief(picture, CurrentReliefFile); break;
    case 3: ran = s.copyReliefFile(picture, CurrentReliefFile); break;
    case 4: ran = s.unpackReliefFile(picture, CurrentReliefFile); break;
    case 5: ran = s.pictureToGreyRelief(picture, CurrentReliefFile, 1); break;
    default: ran = s.pictureToGreyRelief(picture, CurrentReliefFile, 2); break;
    }
    if (ran) {
        if (kind == 1 || kind == 2 || kind >= 5) s.zoomToExtentsMode(7);
        if (kind == 5 && FileSizeOf(CurrentReliefFile) > 128) s.reliefScaleDialog();
        if (FileExistsWild(CurrentReliefFile)) ReplaceFile(CurrentReliefFile, kBackgroundFile);
    } else {
        ShowInfo(MsgCut(kMsgImportMissing, 39));
        EraseIfExists(CurrentReliefFile);
    }
    if (parked) {
        ReplaceFile(kParkedReliefFile, CurrentReliefFile);
    } else {
        EraseIfExists(CurrentReliefFile);
    }
    return ran;
}

bool LoadBackgroundPicture() {
    ShortString<255> folder;
    ReadParamRecord(kBackgroundFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), ".BMP", TFileKind(16), TFileDialogMode(0), name);
    if (name.empty()) return false;
    folder = FileDirOf(name);
    WriteParamRecord(kBackgroundFolderRecord, &folder, 256);
    return LoadBackgroundFromFile(name);
}

bool LoadBackground() {
    if (!LoadBackgroundPicture()) return false;
    BackgroundFlags = u8((BackgroundFlags & ~(kShowRelief | kShowScan)) | kShowPicture);
    return true;
}

bool BackgroundRampDialog() {
    std::array<TParamField, kParamOutputRecord> f;
    f.fill(TParamField{});
    f[0].Label = MsgCut(kMsgRampLevel, 29);
    f[0].Kind = 'I';
    f[0].Width = 2;
    f[0].Value = f32(BackgroundPaletteLevel < 0 ? -BackgroundPaletteLevel : BackgroundPaletteLevel);
    f[0].Min = 1.0f;
    f[0].Max = 10.0f;
    f[1].Label = MsgCut(kMsgRampInverted, 29);
    f[1].Kind = 'B';
    f[1].Width = 5;
    f[1].Value = BackgroundPaletteLevel < 0 ? 1.0f : 0.0f;
    f[1].Min = 0.0f;
    f[1].Max = 1.0f;
    if (ParamDialogEx(MsgCut(kMsgBackgroundTitle, 39), f, 2, "", 0, 0, 1) == 3) return false;
    i32 level = Round(f[0].Value);
    if (level < 0) level = -level;
    BackgroundPaletteLevel = i16(f[1].Value == 1.0f ? -level : level);
    ApplyContrastRamp();
    return true;
}

void BackgroundMenu() {
    const TBackgroundAvailability a = BackgroundAvailable();
    const std::array<i16, 3> states = BackgroundEntryStates(a, BackgroundFlags);
    TMenuList m;
    InitMenuList(m);
    m.X = CursorPosX;
    m.Y = i16(CursorPosY - 32);
    m.Title = MsgCut(kMsgBackgroundTitle, 29);
    m.Captions[0] = MsgCut(kMsgBackgroundPicture, 16);
    m.Captions[1] = MsgCut(kMsgBackgroundRelief, 29);
    m.Captions[2] = MsgCut(kMsgBackgroundScan, 29);
    m.Captions[3] = MsgCut(kMsgBackgroundLoad, 20);
    m.Captions[4] = MsgCut(kMsgBackgroundRamp, 29);
    m.Keywords[0] = "RasterCut";
    m.Keywords[1] = "Relief";
    m.Keywords[2] = "Scanner";
    m.Keywords[3] = "HGRLADEN";
    m.Keywords[4] = "TEXEDIT";
    for (int k = 0; k < 3; ++k) m.States[std::size_t(k)] = states[std::size_t(k)];
    m.States[3] = 2;
    m.States[4] = 2;
    RunMenuList(m);
    const u8 before = BackgroundFlags;
    const i16 levelBefore = BackgroundPaletteLevel;
    bool changed = false;
    switch (m.Result) {
    case 1:
    case 2:
    case 3: {
        bool load = false;
        BackgroundFlags = BackgroundToggle(m.Result, a, BackgroundFlags, load);
        if (load) changed = LoadBackground();
        break;
    }
    case 4: changed = LoadBackground(); break;
    case 5: changed = BackgroundRampDialog(); break;
    default: break;
    }
    if (changed || BackgroundFlags != before || BackgroundPaletteLevel != levelBefore) StoreBackgroundSettings();
}

void BackgroundPictureCommand() { BackgroundMenu(); }

}  // namespace quor
