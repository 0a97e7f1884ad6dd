#include "exchange/DrillImportCommands.h"

#include <string>
#include <vector>

#include "drawing/VectorFlattening.h"
#include "drawing/ViewCommands.h"
#include "exchange/DrillFiles.h"
#include "exchange/ExchangeTextFiles.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileNotices.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr i32 kDrillFolderSize = 256;
constexpr u16 kMsgDrillWriteError = 8;

// The import folder, the file choice and the folder written back; empty
// when nothing was chosen.
std::string DrillChooseFile() {
    ShortString<255> folder;
    ReadParamRecord(kDrillFolderRecord, &folder, kDrillFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), kDrillExtension, kDrillFileKind, 0, chosen);
    if (chosen.empty()) return chosen;
    folder = FileDirOf(chosen);
    WriteParamRecord(kDrillFolderRecord, &folder, kDrillFolderSize);
    return chosen;
}

// The marks of the holes, in the current layer's colour until the first
// layer switch, then in the colour of the layer switched to.
void DrawDrillRecords(const std::vector<TVectorRecord>& records) {
    SetDrawMode(kRopCopy, LayerColor(i16(CurrentLayer)));
    for (const TVectorRecord& r : records) {
        if (r.kind == kDrillLayerSwitch) SetDrawMode(kRopCopy, LayerColor(i16(MarkerLayer(r.x))));
        else if (r.kind == 11) DrawDrillMark(r.x, r.y);
    }
}

// The holes through the scratch file into the layers of their tools; a
// Gerber image is refused with its reason, and a file without its program
// end is cut short: its holes are kept, and the notice says where it ends.
bool DrillIntoLayers(const TDrillRead& read, const std::string& fileName) {
    if (read.gerber) {
        ShowInfo(MessageText(i16(kMsgDrillGerber), -39));
        return false;
    }
    DrawDrillRecords(read.records);
    const std::string scratch = WorkDir + kDrillScratchFile;
    if (!WriteRecordsAside(scratch, i32(sizeof(TVectorRecord)), read.records.data(), i64(read.records.size()),
                           false)) {
        ShowErrorNumber(kMsgDrillWriteError);
        return false;
    }
    const bool ok = DistributeToLayers(scratch);
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    if (!read.ended) ShowFileCutNotice(fileName, read.lines, TCutAt::Line);
    return ok && read.ended;
}

}  // namespace

void DrawDrillMark(f32 x, f32 y) {
    i32 sx = 0, sy = 0;
    WorldToScreen32(x, y, sx, sy);
    if (sx <= -32000 || sy <= -32000 || sx >= 32000 || sy >= 32000) return;
    GdiLine(sx - 1, sy, sx + 2, sy);
    GdiLine(sx, sy - 1, sx, sy + 2);
}

bool ReadGerberDrillFile(const std::string& fileName) {
    HideMouseCursor();
    std::string text;
    if (!ReadExchangeTextFile(fileName, text)) return false;
    TDrillRead read;
    ReadGerberDrillText(text, LayerCount, read);
    return DrillIntoLayers(read, fileName);
}

void ImportGerberDrill(const std::string&) {
    const std::string chosen = DrillChooseFile();
    if (!chosen.empty()) ReadGerberDrillFile(chosen);
}

bool ReadExcellonFile(const std::string& fileName) {
    HideMouseCursor();
    std::string text;
    if (!ReadExchangeTextFile(fileName, text)) return false;
    TDrillRead read;
    ReadExcellonText(text, LayerCount, read);
    return DrillIntoLayers(read, fileName);
}

void ImportExcellon(const std::string&) {
    const std::string chosen = DrillChooseFile();
    if (!chosen.empty()) ReadExcellonFile(chosen);
}

}  // namespace quor
