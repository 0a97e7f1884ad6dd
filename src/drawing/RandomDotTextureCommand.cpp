#include "drawing/RandomDotTextureCommand.h"

#include <vector>

#include "drawing/RandomDots.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/base/MathConstants.h"
#include "foundation/base/RandomGenerator.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "drawing/RedrawCommands.h"
#include "toolpath/ToolTable.h"
#include "ui/InputLine.h"
#include "ui/NumberFields.h"
#include "ui/PromptStrip.h"

namespace quor {

i64 DotTextureSeed = -1;

void RandomDotTexture() {
    const std::string layer = LayerTmpName(CurrentLayer);
    if (FileRecordCount(layer) > 0) {
        bool yes = false;
        if (!AskTwoLines(MessageText(i16(kMsgDotReplace1), i16(-kMessageTextLength)),
                         MessageText(i16(kMsgDotReplace2), i16(-kMessageTextLength)), yes) ||
            !yes)
            return;
    }
    WaitMouseRelease();
    ShowPrompt(MessageText(i16(kMsgDotFieldFrame), i16(-kMessageTextLength)));
    ShortStr typed;
    ButtonCode = 0;
    do EditInputLine(typed);
    while (ButtonCode == 0);
    WaitMouseRelease();
    TDotTexture t;
    if (ButtonCode == 4 || !ParseFieldAndFrame(typed.Str(), t.field, t.frame)) {
        ClearPromptArea();
        return;
    }
    if (!(t.field - 2.0 * t.frame > 0.0)) {
        ClearPromptArea();
        ShowErrorNumber(kMsgDotNoFit);
        return;
    }
    TToolRecord tool{};
    GetTool(tool, CurrentLayer);
    t.depth = tool.FEt;
    t.startDepth = tool.Off;
    t.angle = tool.FWi;
    if (t.angle > 0.0 && t.depth == 0.0) {
        ClearPromptArea();
        ShowErrorNumber(kMsgDotToolUnsuitable);
        return;
    }
    i32 columns = 0, rows = 0;
    if (!DotTextureGrid(LayoutLimits, t, columns, rows)) {
        ClearPromptArea();
        return;
    }
    SaveUndoState(kUndoCurrentLayer);
    if (DotTextureSeed >= 0) SetRandomSeed(u32(DotTextureSeed));
    else SeedRandomFromClock();
    std::vector<TVectorRecord> dots;
    for (i32 row = 0; row < rows; ++row) {
        AppendDotRow(LayoutLimits, t, columns, rows, row, dots);
        if (EscPressed()) break;
    }
    WriteRecordsAside(layer, i32(sizeof(TVectorRecord)), dots.data(), i64(dots.size()), false);
    ClearPromptArea();
    CountCurrentLayerRecords();
    RedrawScreen(2);
}

}  // namespace quor
