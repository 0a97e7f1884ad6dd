/*
 * Carries the plain HP-GL export from the choice of a name to the finished output. ExportPlainHpgl
 * asks for the name and passes it on; WritePlainHpgl opens the serial port or an aside file, lets
 * the writer walk the job's records, then closes the port or commits the file. The two share
 * hpglLastClamped, which WritePlainHpgl clears on entry and sets at its end, so it is read before
 * the next export starts.
 */
#include "exchange/HpglExport.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "machine/ComPort.h"
#include "ui/FileSelection.h"

namespace quor {

namespace {

constexpr TParamRecord kHpglFolderRecord = 11;
constexpr i32 kHpglFolderSize = 256;
i32 hpglLastClamped = 0;

}  // namespace

void ChoosePlainHpglName(i32 mode, std::string& name) {
    // The blank is what mode 0 returns: it is not empty, so the callers' test for an empty name
    // lets the serial output through.
    name = " ";
    if (mode != 1) return;
    TPlotterSettings s{};
    ReadPlotterSettings(s);
    ShortString<255> folder;
    ReadParamRecord(kHpglFolderRecord, &folder, kHpglFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), "." + std::string(s.FileExtension.Str()), 0, 1, chosen);
    name = chosen;
    if (chosen.empty()) return;
    folder = FileDirOf(chosen);
    WriteParamRecord(kHpglFolderRecord, &folder, kHpglFolderSize);
}

bool WritePlainHpgl(const std::string& jobFile, const std::string& outputName, i32 mode) {
    hpglLastClamped = 0;
    if (outputName.empty()) return false;
    THpglWriter w;
    w.mode = mode;
    w.moveTo = ViewMoveTo;
    w.drawTo = ViewDrawTo;
    ReadPlotterSettings(w.settings);
    // The step size divides every coordinate, so zero, negative and non-finite values give way to
    // 0.025 mm.
    if (!std::isfinite(w.settings.StepSize) || w.settings.StepSize <= 0) w.settings.StepSize = 0.025f;
    if (mode == 0) {
        OpenComPort(PlotterComSettings(w.settings));
        if (ComError == 0) {
            Delay(80);
            if (ComReadyToSend()) Delay(200);
            else w.failed = true;
        } else {
            w.failed = true;
        }
    } else {
        w.file = std::make_unique<AsideFile>(outputName, 1);
        if (!w.file->Open()) w.failed = true;
        else w.fileOpen = true;
    }
    bool whole = false;
    if (!w.failed) {
        std::vector<TVectorRecord> job;
        if (CountVectorRecords(jobFile) > 0 && ReadWholeFile(jobFile, job)) {
            whole = WriteHpglRecords(w, job.data(), job.size());
        } else {
            // A job without records, or one that cannot be read, gets the start lines alone; whole
            // stays false and so does the result.
            HpglStartLines(w);
        }
    }
    if (mode == 0) {
        CloseComPort();
        whole = whole && ComError == 0;
    } else if (w.fileOpen) {
        // The rest of the buffer has to reach the file before the commit decides on it.
        FlushHpglBuffer(w);
        // What was not cut short takes the name; after Esc or a failed
        // write the aside file goes and the chosen file stays as it was.
        const bool committed = !w.aborted && !w.failed && w.file->Commit();
        whole = whole && committed;
        w.file.reset();
    }
    hpglLastClamped = w.clamped;
    return whole;
}

bool ExportPlainHpgl(const std::string& jobFile, i32 mode) {
    std::string name;
    ChoosePlainHpglName(mode, name);
    if (name.empty()) return false;
    const bool done = WritePlainHpgl(jobFile, name, mode);
    if (hpglLastClamped > 0) ShowInfo(MessageText(kMsgHpglClamped, -39) + " " + std::to_string(hpglLastClamped));
    return done;
}

i32 LastHpglClamped() { return hpglLastClamped; }

}  // namespace quor
