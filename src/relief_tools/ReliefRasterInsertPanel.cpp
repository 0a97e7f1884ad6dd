/*
 * Lets the user pick a relief file, remembers its folder, and draws an info panel with a preview
 * and the size in mm. The panel goes by extension: a .QRS gets the float preview, a .QRP is first
 * unpacked into the work copy, and anything else is checked and drawn directly. The size of a
 * packed form is read from its unpacked copy.
 */
#include "relief_tools/ReliefRasterInsertPanel.h"

#include <algorithm>
#include <cctype>

#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "relief/QRL_Pack.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief_tools/ReliefRasterInsert.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"

namespace quor {

namespace {

std::string UpperExtension(const std::string& name) {
    std::string e;
    FileNamePart(name, 'E', e);
    // The cast is needed because toupper is undefined for a negative char, such as an accented
    // letter can be.
    for (char& c : e) c = char(std::toupper(static_cast<unsigned char>(c)));
    return e;
}

}  // namespace

void ChooseReliefFile(std::string& name, i32 maxLength) {
    name.clear();
    ShortString<255> folder;
    ReadParamRecord(TParamRecord(kReliefFolderRecord), &folder, 256);
    std::string chosen;
    SelectFile(folder.Str(), ".QRL", kReliefFileKind, TFileDialogMode(0), chosen);
    // A cancelled dialog leaves name empty and the stored folder unchanged.
    if (chosen.empty()) return;
    ShortString<255> stored(FileDirOf(chosen));
    WriteParamRecord(TParamRecord(kReliefFolderRecord), &stored, 256);
    name = chosen.substr(0, std::size_t(std::max(0, maxLength)));
}

std::string ReliefFileSizeText(const std::string& fileName) {
    TExtent3D e{};
    ReliefHeaderExtentOf(fileName, e, false);
    return FormatReal(3, 3, e.max.x - e.min.x) + "mm x " + FormatReal(3, 3, e.max.y - e.min.y) + "mm";
}

void ShowReliefFileInfo(i32 left, i32 top, i32 right, i32 bottom, const std::string& caption,
                        const std::string& fileName) {
    if (fileName.empty()) return;
    DrawGradientButton(left, top, right, FileNameNoExt(caption), bottom);
    const TButtonRec box{1, i16(left + 4), i16(top + 28), i16(right - 4), i16(bottom - 4)};
    HideMouseCursor();
    const std::string extension = UpperExtension(fileName);
    std::string shown = fileName;
    bool usable = false;
    if (extension == ".QRS") {
        PreviewFloatRelief(fileName, box);
        usable = ReliefFileExists(fileName);
    } else {
        if (extension == ".QRP") {
            shown = kReliefWorkCopyFile;
            // This overwrites RELAR2.TMR, so a form prepared there for placing is replaced. After
            // a failed unpacking the remains are erased, so that the check below refuses the file
            // and the message appears.
            if (!UnpackReliefFile(fileName, shown)) EraseIfExists(shown);
        }
        // A file that is no intact relief gets the message and no preview.
        usable = CheckReliefFile(shown) == TReliefCheck::Ok;
        if (usable) PreviewReliefGrid(shown, box);
        else ShowError(MessageText(kMsgReliefFormRefused, -1) + " " + DisplayPath(fileName));
    }
    if (!usable) return;
    const std::string size = ReliefFileSizeText(shown);
    SetDrawColor(13);
    // Right-aligned at 8 pixels per character: 19 characters start 154 pixels left of the box's
    // right edge.
    TextOutSmall(box.right - 2 - 8 * i32(size.size()), box.top + 1, size);
}

}  // namespace quor
