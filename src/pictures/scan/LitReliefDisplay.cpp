/*
 * Turns a relief file of heights into a shaded picture of itself under the same name. The heights
 * are renamed aside, the renderer reads them there and writes the picture under the old name, and
 * the display record is in grey mode just for that time. The outcome travels in CamError, which
 * ShadeReliefPicture reads straight after the shading, before it erases the heights.
 */
#include "pictures/scan/LitReliefDisplay.h"

#include <array>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/WorkFileNames.h"
#include "foundation/settings/ParamStore.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefRasters.h"
#include "relief/ReliefRenderDisplay.h"

namespace quor {

namespace {

// The plain path of the renderer: no reduction, no filter, no projection.
constexpr u8 kShadeContrast = 4, kShadeDetail = 2, kShadeSmoothing = 3;
constexpr i16 kShadeNoDrawing = -1;

}  // namespace

std::string ShadeHeightsName(const std::string& reliefFile) {
    std::string name;
    ChangeExtension(reliefFile, kShadeHeightsExtension, name);
    return name;
}

TVectorRecord ShadeLight() { return MakeRecord(0, -4999.0f, 4999.0f, 9999.0f); }

void ShadeWorkRelief(const std::string& reliefFile) {
    std::array<u8, kReliefDisplayRecordBytes> record{};
    ReadParamRecord(kReliefDisplayRecord, record.data(), kReliefDisplayRecordBytes);
    std::array<u8, kReliefDisplayRecordBytes> during = record;
    during[kReliefDisplayModeByte] = kReliefModeGrey;
    WriteParamRecord(kReliefDisplayRecord, during.data(), kReliefDisplayRecordBytes);

    const std::string heights = ShadeHeightsName(reliefFile);
    const i16 ioBefore = ReliefIoState;
    CamError = 0;
    if (!ReliefFileExists(reliefFile)) {
        CamError = kReliefIoMissing;
    } else {
        // Cleared so that the test after the rename sees a failure of this rename and not one left
        // from earlier work; the value found on entry comes back at the end.
        ReliefIoState = 0;
        GuardedRename(reliefFile, heights);
        if (ReliefIoState != 0) {
            CamError = 1006;
            ReliefIoState = 0;
        }
    }
    if (CamError == 0) {
        RenderReliefFileView(heights, reliefFile, kShadeContrast, kShadeDetail, kShadeSmoothing, 0.0, 0.0, ShadeLight(),
                             kShadeNoDrawing);
        // A refused or stopped picture: the file keeps its heights.
        if (CamError != 0 || !ReliefFileExists(reliefFile)) {
            // The renderer can end without an error and still leave no picture; 1 then marks the
            // failure, so that callers do not read success. The code is set again after the two
            // file calls, in case they change CamError.
            const i32 error = CamError != 0 ? CamError : 1;
            EraseIfExists(reliefFile);
            RenameIfExists(heights, reliefFile);
            CamError = error;
        }
    }
    ReliefIoState = ioBefore;
    WriteParamRecord(kReliefDisplayRecord, record.data(), kReliefDisplayRecordBytes);
}

void ShadeWorkRelief() { ShadeWorkRelief(CurrentReliefFile); }

bool ShadeReliefPicture(const std::string& reliefFile) {
    ShadeWorkRelief(reliefFile);
    const bool shaded = CamError == 0;
    EraseIfExists(ShadeHeightsName(reliefFile));
    return shaded;
}

}  // namespace quor
