/*
 * Turns a picture picked in the file dialog into the working relief. The chosen name goes to
 * PictureToRelief with CurrentReliefFile as the target, and a relief that passes the usability
 * check goes on to sizing and view fitting. Selection and import both report failure by false.
 */
#include "relief/PicturesToReliefCommands.h"

#include "drawing/ViewCommands.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/PicturesToRelief.h"
#include "relief/ReliefBackups.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefSizeDialog.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr TFileKind kPtrcPictureKind = 15;
constexpr u8 kPtrcReliefView = 7;

}  // namespace

bool ChoosePictureFile(std::string& name, i32 maxLength) {
    name.clear();
    ShortString<255> folder;
    ReadParamRecord(kPictureFolderRecord, &folder, 256);
    std::string chosen;
    SelectFile(folder.Str(), ".BMP", kPtrcPictureKind, TFileDialogMode(0), chosen);
    bool ok = false;
    // A name longer than maxLength counts like a cancelled dialog: name stays empty and the
    // remembered folder is not changed.
    if (!chosen.empty() && i32(chosen.size()) <= maxLength) {
        name = chosen;
        std::string dir;
        FileNamePart(chosen, 'D', dir);
        folder = dir;
        WriteParamRecord(kPictureFolderRecord, &folder, 256);
        ok = true;
    }
    return ok;
}

bool ImportPictureAsRelief(const std::string& picture, i16 mode) {
    if (picture.empty()) return false;
    const TPictureRelief result = PictureToRelief(picture, CurrentReliefFile);
    ZoomToExtents("", kPtrcReliefView);
    if (result == TPictureRelief::Refused || result == TPictureRelief::Missing) return false;
    // The target is checked again after the import; if it is not usable the backup is brought
    // back, and the view is fitted a second time because the file has changed since the first
    // call.
    if (!ReliefFileUsable(CurrentReliefFile)) {
        RestoreReliefFromBak();
        ZoomToExtents("", kPtrcReliefView);
        return false;
    }
    if (mode == 1) SetReliefHeightRange(0.5f);
    ReliefSizeCommand(kScaleToMillimetres, u8(mode));
    ZoomToRelief();
    return true;
}

bool ImportPictureRelief(i16 mode) {
    std::string name;
    if (!ChoosePictureFile(name, 255)) return false;
    return ImportPictureAsRelief(name, mode);
}

}  // namespace quor
