/*
 * Turns an APT text file into vector records, draws the path in the view and appends it to a work
 * file. The command lets the user choose the file and remembers its folder, then hands the path to
 * the reader, which can also be called directly. The reader parses the whole text in memory first,
 * so drawing and writing start only once the parse has ended without a cancel.
 */
#include "exchange/AptImportCommand.h"

#include <string>

#include "drawing/ViewCommands.h"
#include "exchange/AptImport.h"
#include "exchange/ExchangeTextFiles.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "platform/PascalFile.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i32 kAptFolderSize = 256;
constexpr u16 kMsgAptWriteError = 8;
constexpr int kAptTextRow = 16;  // pixels between two shown text lines
constexpr u8 kAptFileKind = 10;

void DrawAptRead(const TAptRead& r) {
    SetDrawMode(kRopCopy, CurrentLayerColor());
    for (const TVectorRecord& rec : r.records) {
        // Records of other kinds leave no mark in the view, though they are written to the target
        // with the rest.
        if (rec.kind == 11) ViewMoveTo(rec.x, rec.y);
        else if (rec.kind == 12) ViewLineTo(rec.x, rec.y);
    }
    for (std::size_t k = 0; k < r.texts.size(); ++k)
        TextOutDos(ViewLeft + 2, ViewTop + 2 + kAptTextRow * i32(k), r.texts[k]);
}

}  // namespace

bool ReadAptFile(const std::string& aptFile, const std::string& target) {
    HideMouseCursor();
    std::string text;
    bool ok = ReadExchangeTextFile(aptFile, text);
    if (ok) {
        TAptRead r;
        ReadAptText(text, r);
        ok = !r.cancelled;
        if (ok) {
            DrawAptRead(r);
            if (!sys::FileExists(target)) CreateEmptyFile(target);
            ok = WriteRecordsAside(target, i32(sizeof(TVectorRecord)), r.records.data(), i64(r.records.size()), true);
            if (!ok) ShowErrorNumber(kMsgAptWriteError);
            // A file cut short keeps its path, told and answered as not whole.
            if (ok && !r.ended) {
                ShowFileCutNotice(aptFile, r.lines, TCutAt::Line);
                ok = false;
            }
        }
    }
    // Reached on every path, also after a failed read or a cancel, so the record counts and the
    // view are refreshed each time.
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    return ok;
}

void ImportApt(const std::string& target) {
    ShortString<255> folder;
    ReadParamRecord(kAptFolderRecord, &folder, kAptFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kAptExtension, kAptFileKind, 0, chosen);
    // Leaving before the record is written keeps the remembered folder as it was when the choice
    // is cancelled.
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kAptFolderRecord, &folder, kAptFolderSize);
    ReadAptFile(chosen, target.empty() ? CurrentLayerFile() : target);
}

}  // namespace quor
