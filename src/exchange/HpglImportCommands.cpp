/*
 * Brings a plotter file into the layer record files and draws it on the screen while it is read.
 * ImportPlotterFile asks for the file and remembers its folder, then ReadPlotterFile opens input
 * and output and leaves the parsing to ReadPlotterStream. The stream reader reaches files and
 * screen through hooks that share one input and one output, so a layer change redirects the writes
 * that follow it. Success is reported both as the return value and in CamError.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/ViewCommands.h"
#include "exchange/HpglImport.h"
#include "exchange/PlotterSettings.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/Progress.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"
#include "ui/FileSelection.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i32 kPlotterImportFolderSize = 256;
constexpr int kPlotterStripBack = 261, kPlotterStripText = 274;

// The output of the reader: one record file open at its end.
struct TPlotterImportOutput {
    TFile file;
    bool open = false;

    // Closes what was open before and places the new file at its end, so records are appended to
    // what the layer already holds. A missing file is created first, because Reset needs an
    // existing one.
    bool Open(const std::string& name) {
        Close();
        if (!sys::FileExists(name)) CreateEmptyFile(name);
        CamError = 0;
        Assign(file, name);
        // 13 bytes is one record, a kind byte and three four-byte floats, so FileSize and Seek
        // count in records.
        Reset(file, 13, 2);
        if (CamError != 0 || !file.IsOpen()) return false;
        Seek(file, FileSize(file));
        open = CamError == 0;
        return open;
    }
    bool Write(const TVectorRecord* records, i32 count) {
        if (!open) return false;
        i32 done = 0;
        BlockWrL(file, records, count, done);
        // A short write counts as a failure even when no error was raised.
        return CamError == 0 && done == count;
    }
    void Close() {
        if (open) quor::Close(file);
        open = false;
    }
};

}  // namespace

bool ReadPlotterFile(const std::string& target, const std::string& plotterFile) {
    if (plotterFile.empty()) return false;
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    TPlotterReadSettings rs;
    // A stored step that is zero, negative or not finite falls back to 0.025.
    rs.stepSize = std::isfinite(s.StepSize) && s.StepSize > 0 ? f64(s.StepSize) : 0.025;
    rs.layerCount = LayerCount;
    rs.screenResolution = ScreenResolution();
    // Cells are 8 pixels wide: a ScreenWidth of 800 gives 100 - 3 = 97 characters.
    rs.listWidth = ScreenWidth / 8 - 3;
    if (rs.listWidth <= 0) rs.listWidth = 1;

    HideMouseCursor();
    CamError = 0;
    TFile in;
    Assign(in, plotterFile);
    Reset(in, 1, 0);
    TPlotterImportOutput out;
    // The input is tested first, so an unreadable plotter file does not create an empty target.
    if (CamError != 0 || !in.IsOpen() || !out.Open(target)) {
        if (in.IsOpen()) Close(in);
        out.Close();
        ShowErrorNumber(u16(kMsgPlotterStopped));
        CamError = 1;
        return false;
    }
    ProgressStart(FileSize(in));
    SetDrawMode(kRopCopy, CurrentLayerColor());

    TPlotterReadHooks hooks;
    hooks.read = [&](u8* dst, i32 n) {
        u16 got = 0;
        BlockRead(in, dst, u16(n), got);
        // -1 marks a read error, which keeps it apart from 0 bytes at the end of the file.
        return CamError == 0 ? i32(got) : -1;
    };
    hooks.write = [&](const TVectorRecord* r, i32 n) { return out.Write(r, n); };
    hooks.openLayer = [&](i32 layer) {
        if (!out.Open(LayerTmpName(layer))) return false;
        SetDrawMode(kRopCopy, LayerColor(i16(layer)));
        return true;
    };
    hooks.draw = [](const TVectorRecord& r) {
        // Kind 11 moves without a line; the other kinds draw from the current view position.
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else ViewDrawTo(r.x, r.y);
    };
    hooks.showIgnored = [](const std::string& list, bool first) {
        if (first) ShowInfoLine(0, MessageText(kMsgPlotterIgnored, 64), kPlotterStripBack, kPlotterStripText);
        CellText(1, 2, list, kPlotterStripBack, kPlotterStripText, false);
    };
    hooks.progress = [](i64 bytes) { ProgressShow(i32(std::min<i64>(bytes, 0x7fffffff))); };

    const TPlotterReadResult r = ReadPlotterStream(rs, hooks);
    if (r.stopped) ShowErrorNumber(u16(kMsgPlotterStopped));
    WaitMouseRelease();
    ClearKeyBuffer();
    Close(in);
    out.Close();
    CountAllLayerRecords();
    ZoomToExtents(std::string(), 2);
    // Set last, so the outcome rests on r.stopped alone, whatever the calls before left in
    // CamError.
    CamError = r.stopped ? 1 : 0;
    return !r.stopped;
}

void ImportPlotterFile(const std::string& target) {
    ShortString<255> folder;
    ReadParamRecord(kPlotterImportFolderRecord, &folder, kPlotterImportFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".PLT", kPlotterFileKind, 0, chosen);
    // A cancelled dialog leaves the remembered folder as it was.
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kPlotterImportFolderRecord, &folder, kPlotterImportFolderSize);
    ReadPlotterFile(target.empty() ? CurrentLayerFile() : target, chosen);
}

}  // namespace quor
