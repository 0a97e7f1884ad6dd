/*
 * Runs the EPS export from the settings dialog to the finished file. AskEpsSettings stores the
 * choices in the parameter record and ExportEps reads them back from there, so the record is the
 * only link between the two. Depending on curve mode and tolerance, the job first passes through
 * arc fitting and Bezier conversion in a work file; WriteEpsFile then gets either that file or the
 * original job.
 */
#include "exchange/EpsExportCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "commands/ArcConversions.h"
#include "exchange/EpsExport.h"
#include "exchange/ExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "ui/FileSelection.h"
#include "ui/ParamDialog.h"
#include "ui/PopupLists.h"

namespace quor {

namespace {
constexpr TParamRecord kEpsSettingsRecord = 0;
constexpr TParamRecord kEpsFolderRecord = 11;
constexpr i32 kEpsFolderSize = 256;
constexpr u8 kEpsDialogCancelled = 3;
constexpr i16 kMsgEpsTitle = 2799, kMsgEpsCurves = 2800, kMsgEpsProgram = 2801, kMsgEpsLines = 2802,
              kMsgEpsBezier = 2803;
constexpr u8 kEpsFitFlags = 0;  // the fitter's mode that writes kind-13 arcs
constexpr f32 kEpsFitMaxRadius = 10000.0f;
constexpr f32 kEpsBezierSweep = 0.6108652f;  // 35 degrees: the longest arc of one curve
}  // namespace

bool AskEpsSettings() {
    std::array<u8, kEpsSettingsSize> rec{};
    // The whole record is read and later written back, so that bytes the dialog does not show,
    // such as the arc tolerance, keep their values.
    ReadParamRecord(kEpsSettingsRecord, rec.data(), kEpsSettingsSize);
    std::array<TParamField, kParamOutputRecord> f{};
    // A stored byte outside 1..2, for instance 0, is shown as 1.
    SetParamField(f[0], MessageText(kMsgEpsCurves, 39), f32(std::clamp<int>(rec[kEpsCurveAt], 1, 2)), 'A', 1, 2, 8, 0);
    NewPopupList(f[0].List);
    f[0].List->Entries[0] = MessageText(kMsgEpsLines, 8);
    f[0].List->Entries[1] = MessageText(kMsgEpsBezier, 8);
    SetParamField(f[1], MessageText(kMsgEpsProgram, 39), f32(std::clamp<int>(rec[kEpsPaintAt], 1, 2)), 'A', 1, 2, 8,
                  0);
    NewPopupList(f[1].List);
    f[1].List->Entries[0] = "  Corel5";
    f[1].List->Entries[1] = "  Corel8";
    if (ParamDialogPlain(MessageText(kMsgEpsTitle, -39), f, 2) == kEpsDialogCancelled) return false;
    rec[kEpsCurveAt] = u8(std::clamp<long>(std::lround(f[0].Value), 1, 2));
    rec[kEpsPaintAt] = u8(std::clamp<long>(std::lround(f[1].Value), 1, 2));
    WriteParamRecord(kEpsSettingsRecord, rec.data(), kEpsSettingsSize);
    return true;
}

bool ExportEps(const std::string& jobFile) {
    if (!AskEpsSettings()) return false;
    ShortString<255> folder;
    ReadParamRecord(kEpsFolderRecord, &folder, kEpsFolderSize);
    std::string chosen;
    SelectFile(folder.Str(), ".EPS", 0, 1, chosen);
    if (chosen.empty()) return false;
    folder = FileDirOf(chosen);
    // Stored before the export starts, so the folder is remembered even if the writing fails.
    WriteParamRecord(kEpsFolderRecord, &folder, kEpsFolderSize);

    std::array<u8, kEpsSettingsSize> rec{};
    ReadParamRecord(kEpsSettingsRecord, rec.data(), kEpsSettingsSize);
    f32 tolerance = 0;
    // Copied bytewise because offset 27 is not aligned for a float.
    std::memcpy(&tolerance, rec.data() + kEpsArcToleranceAt, 4);
    std::string job = jobFile;
    // The comparison with 0 also rejects NaN. Without a usable tolerance the job goes out as it
    // is, even in Bezier mode.
    if (rec[kEpsCurveAt] == kEpsBezierArcs && tolerance > 0 && std::isfinite(tolerance)) {
        // Emptied first so that the result of an earlier run cannot pass for this one. jobFile
        // must therefore be a different file.
        CreateEmptyFile(kEpsFittedJob);
        // Cleared because the test after the fitting would otherwise take an older error for a
        // failure of the fitter.
        CamError = 0;
        ExchangeServices.reduceAndFitArcs(jobFile, kEpsFittedJob, kEpsFitFlags, kEpsFitMaxRadius, tolerance,
                                          kEpsBezierSweep);
        // A fitting that failed or was cancelled writes nothing.
        if (CamError > 0) return false;
        if (FileRecordCount(kEpsFittedJob) > 0) {
            // The EPS writer skips kind 13 records, so fitted arcs would be missing from the
            // drawing unless they were converted to curves.
            if (!ArcsToBezierCurves(kEpsFittedJob)) return false;
            job = kEpsFittedJob;
        }
    }
    return WriteEpsFile(job, chosen, rec[kEpsPaintAt]);
}

}  // namespace quor
