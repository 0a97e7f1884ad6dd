#include "jobs/CamSortPreviewMenu.h"

#include "drawing/RedrawCommands.h"
#include "drawing/ViewCommands.h"
#include "exchange/ExportAidsServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "jobs/CamSortToolList.h"
#include "jobs/SimulationMenu.h"
#include "platform/PascalFile.h"
#include "shell/CamSortData.h"
#include "shell/MainLoop.h"
#include "ui/MenuLists.h"

namespace quor {

TJobPreviewServices JobPreviewServices;

namespace {

constexpr i64 kJpvEmptyBytes = 26;
constexpr u16 kJpvMsgNoData = 42;
constexpr TCommandCode kJpvWorkFrameCommand = 1002;

void JpvDrawJob(const std::string& jobFile) { RedrawView(jobFile, ViewBox, 1); }

}  // namespace

void BuildJobPreviewMenu(TMenuList& m) {
    InitMenuList(m);
    m.X = i16(ScreenWidth - 1);
    m.Y = i16(TopStripHeight + 16);
    m.Title = MessageText(kMsgJobPreviewTitle, -kMessageTextLength);
    const i16 texts[kJobPreviewEntries] = {kMsgJobPreviewLines, 1667, 1671, 1672, 1055, kMsgJobPreviewSimulation,
                                           756, 3342};
    const char* keys[kJobPreviewEntries] = {"_FSLEERWEGE", "FrSpur", "ProjNormZoom", "ProjNormZoom",
                                            "ProjVolumen", "FrSpur", "Printer16", "EXPGRAFI"};
    for (int k = 0; k < kJobPreviewEntries; ++k) {
        m.Captions[std::size_t(k)] = MessageText(texts[k], -kMessageTextLength);
        m.Keywords[std::size_t(k)] = keys[k];
    }
}

namespace {

void JpvDrawBlock(const TVectorRecord* records, i32 count) { DrawRecordArray(records, count, kRopCopy, 0); }

}  // namespace

void JobPreviewMenu(const std::string& jobFile) {
    if (FileSizeOf(jobFile) <= kJpvEmptyBytes) {
        ShowErrorNumber(kJpvMsgNoData);
        return;
    }
    for (;;) {
        TMenuList m;
        BuildJobPreviewMenu(m);
        RunMenuList(m);
        switch (m.Result) {
            case 1: JpvDrawJob(jobFile); break;
            case 2: RunViewCommand(jobFile, 13); break;
            case 3: JobPreviewServices.view3DPaths(jobFile, 8); break;
            case 4: JobPreviewServices.view3DPaths(jobFile, 9); break;
            case 5:
                ExportAidsServices.volumeView(jobFile);
                JpvDrawJob(jobFile);
                break;
            case 6: SimulatePathFileMenu(jobFile); break;
            case 7: JobPreviewServices.printDrawing(); return;
            case 8: {
                const TCommandHandler h = CommandHandlerOf(kJpvWorkFrameCommand);
                if (h) h();
                else CommandNotAvailable();
                return;
            }
            default: return;
        }
    }
}

void CamSortJobPreviewCommand() {
    if (!BuildCamSortJob(kCamSortFile, kCamSortJobFile, JpvDrawBlock)) return;
    JobPreviewMenu(kCamSortJobFile);
}

}  // namespace quor
