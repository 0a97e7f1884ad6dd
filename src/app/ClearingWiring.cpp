// Clearing strategies and tool-load control: the commands, operation rows and services of src/clearing/.
#include "app/SubsystemWiring.h"

#include "clearing/ClearingBenchCommands.h"
#include "clearing/ClearingSettingsCommand.h"
#include "clearing/ContourMillCommand.h"
#include "clearing/SideEngagement.h"
#include "clearing/SideEngagementCommands.h"
#include "clearing/ToolLoadCommand.h"
#include "clearing/TrochoidMilling.h"
#include "clearing/TrochoidMillingCommand.h"
#include "foundation/files/VectorRecords.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/ViewDraw.h"
#include "shell/MainLoop.h"

namespace quor {

void WireClearing() {
    // The climb/conventional check: 666 draws the marking, 667 rewrites the
    // layer with feed changes.
    RegisterCommandHandler(666, 666, ShowSideEngagement);
    RegisterCommandHandler(667, 667, SideEngagementFeedControl);
    // Feed control by the tool load and the clearing-strategy bench.
    RegisterCommandHandler(664, 664, ToolLoadControl);
    RegisterCommandHandler(665, 665, RunClearingStrategies);
    // Clearing inside contours with its automat, and the layer's clearing
    // settings.
    RegisterCommandHandler(864, 864, ContourMillCommand);
    RegisterCommandHandler(865, 865, ClearingSettingsCommand);
    SetSideEngagementDrawHook([](i16 colour, f32 x1, f32 y1, f32 x2, f32 y2) {
        SetDrawMode(kRopCopy, colour);
        ViewDrawSimple(MakeRecord(11, x1, y1));
        ViewDrawSimple(MakeRecord(10, x2, y2));
    });
    // Trochoidal milling: the menu of the seven forms and their settings;
    // the kernels draw what they write through the view.
    RegisterCommandHandler(kTrochoidCommand, kTrochoidCommand, TrochoidalMillingCommand);
    SetTrochoidDrawHook([](i16 colour, const TVectorRecord* records, i32 count) {
        SetDrawMode(kRopCopy, colour);
        for (i32 i = 0; i < count; ++i) ViewDrawSimple(records[i]);
    });
}

}  // namespace quor
