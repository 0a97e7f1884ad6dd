#include "drawing/FreehandSketchCommand.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "cycles/HelpLineCommands.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/ArcFitting.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kMsgSketchPrompt = 490;
constexpr const char* kFitted = "VekAR2.TMP";
constexpr u8 kSketchFitFlags = kArcModeMask | kArcNoProgress;  // 0x87: flattened again

}  // namespace

bool FreehandSketch(const std::string& fileName, u8 flags) {
    std::vector<TVectorRecord> sketch;
    ShowPrompt(MessageText(kMsgSketchPrompt, -39));
    bool closed = false;
    do {
        if (!ActiveBackend()) break;
        TrackViewCursor();
    } while (ButtonCode == 0);
    if (ActiveBackend()) {
        const TVectorRecord start = MakeRecord(11, CursorRec.x, CursorRec.y, 0);
        sketch.push_back(start);
        TVectorRecord last = start;
        bool armed = false;
        const i16 catchPixels = std::max<i16>(SnapRadius(), kSketchMinCatchPixels);
        const double catchMm = double(catchPixels) / ViewScaleX;
        while (ButtonCode != 0 && !closed && ActiveBackend()) {
            TrackViewCursor();
            SnapCursorToHelpLines();  // with data snapping off
            f32 x = CursorRec.x, y = CursorRec.y;
            if (std::hypot(double(x) - start.x, double(y) - start.y) <= catchMm) {
                if (armed) {
                    x = CursorRec.x = start.x;
                    y = CursorRec.y = start.y;
                    closed = true;
                }
            } else {
                armed = true;
            }
            if (std::hypot(double(x) - last.x, double(y) - last.y) >= 0.001) {
                const TVectorRecord p = MakeRecord(10, x, y, 0);
                if (flags & kSketchDrawStrokes) {
                    SetDrawMode(kRopCopy, CurrentLayerColor());
                    ViewMoveTo(last.x, last.y);
                    ViewLineTo(x, y);
                    CopyPenMode();
                }
                sketch.push_back(p);
                last = p;
            }
        }
    }
    i32 written = 0;
    SaveVectorFile(fileName, RecordBufferOver(sketch), written);
    PendingKey = 255;
    DrawVectorFile(fileName, kRopCopy, ViewBackColor, 0);
    ClearPromptArea();
    if ((flags & kSketchFitArcs) && sketch.size() >= 2) {
        FitArcsToFile(fileName, kFitted, kSketchFitFlags, 10000, 2 / ViewScaleX, f32(2 * std::numbers::pi));
        if (CamError == 1)
            EraseIfExists(kFitted);  // stopped: the sketch stays as drawn
        else
            RenameIfExists(kFitted, fileName);
    }
    return closed;
}

}  // namespace quor
