#include "drawing/DepthPointCommands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cycles/BooleanMergeCommands.h"
#include "drawing/NearestSearch.h"
#include "drawing/Picking.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/NumberFields.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr const char* kDepthResultFile = "VekAR2.TMP";
constexpr const char* kDepthLinesFile = "VekAR3.TMP";
constexpr const char* kDepthContoursFile = "VekAR4.TMP";
constexpr i16 kDepthMarkColour = 13, kDepthRubberColour = 12;

bool DepthToolUsable(f32& depth) {
    TToolRecord tool{};
    GetTool(tool, CurrentLayer);
    depth = tool.FEt;
    return tool.WSt > 0 && tool.FEt >= 0.001f;
}

std::string DepthText(u16 n) { return MessageText(i16(n), i16(-kMessageTextLength)); }

bool DepthSelectionHolds() { return SelectionPresent && FileRecordCount(kSelectionFile) > 0; }

void DepthFinish() {
    ClearSelection();
    CountCurrentLayerRecords();
    ClearPromptArea();
    RedrawScreen(2);
}

void DepthMarkPoint(f32 x, f32 y) {
    SetDrawMode(kRopXor, kDepthMarkColour);
    DrawPointMark(1, x, y);
    CopyPenMode();
}

// The selection written back into the layer after the records replaced it.
void DepthAppendToLayer(const std::vector<TVectorRecord>& recs) {
    WriteRecordsAside(kDepthResultFile, i32(sizeof(TVectorRecord)), recs.data(), i64(recs.size()), false);
    AppendVectorFileInto(kDepthResultFile, CurrentLayerFile(), CurrentLayerColor());
}

void DepthPickUntilRight(u16 prompt) {
    ShowPrompt(DepthText(prompt));
    do InteractiveSelect(CurrentLayerFile(), 0);
    while (ButtonCode != 4 && ActiveBackend());
    ClearPromptArea();
}

// Picks contours and then lines; false (everything back in the layer) when
// either pick is empty.
bool DepthPickContoursAndLines(u16 linesPrompt, std::vector<TVectorRecord>& contours,
                               std::vector<TVectorRecord>& lines) {
    DepthPickUntilRight(kMsgDepthContours);
    if (!DepthSelectionHolds()) return false;
    TransferVectorFile(kSelectionFile, kDepthContoursFile, kTransferReplace, 0);
    ClearSelection();
    WaitMouseRelease();
    DepthPickUntilRight(linesPrompt);
    if (!DepthSelectionHolds()) {
        AppendVectorFileInto(kDepthContoursFile, CurrentLayerFile(), CurrentLayerColor());
        return false;
    }
    TransferVectorFile(kSelectionFile, kDepthLinesFile, kTransferReplace, 0);
    ClearSelection();
    ReadWholeFile(kDepthContoursFile, contours);
    ReadWholeFile(kDepthLinesFile, lines);
    return true;
}

bool DepthEscStop() { return EscPressed(); }

}  // namespace
bool DragWindowRect(const TQ2RRecord& from, TExtent2D& rect) {
    Delay(20);
    MouseButtonState();
    if (ButtonCode != 2) return false;
    InitExtent2D(rect);
    auto box = [&](f32 x, f32 y) {
        TExtent2D b{};
        b.min = TQ2RRecord{1, std::min(f32(from.x), x), std::min(f32(from.y), y)};
        b.max = TQ2RRecord{5, std::max(f32(from.x), x), std::max(f32(from.y), y)};
        return b;
    };
    f32 cx = from.x, cy = from.y;
    SetDrawMode(kRopXor, kDepthRubberColour);
    ViewDrawBox(box(cx, cy));
    while (ButtonCode == 2 && ActiveBackend()) {
        TrackViewCursor();
        if (CursorRec.x != cx || CursorRec.y != cy) {
            SetDrawMode(kRopXor, kDepthRubberColour);
            ViewDrawBox(box(cx, cy));
            cx = CursorRec.x;
            cy = CursorRec.y;
            ViewDrawBox(box(cx, cy));
        }
    }
    SetDrawMode(kRopXor, kDepthRubberColour);
    ViewDrawBox(box(cx, cy));
    CopyPenMode();
    rect = box(cx, cy);
    return true;
}

void SetVertexDepth() {
    f32 toolDepth = 0.0f;
    if (!DepthToolUsable(toolDepth)) {
        ShowErrorNumber(kMsgDepthToolUnsuitable);
        return;
    }
    MergeSelection();
    TPointInput p{};
    InputPoint(DepthText(kMsgDepthPickPoint), p);
    if (p.kind != 10) {
        ClearPromptArea();
        return;
    }
    TExtent2D window{};
    bool isWindow = false;
    if (DragWindowRect(p, window)) {
        i16 sx0 = 0, sy0 = 0, sx1 = 0, sy1 = 0;
        WorldToScreen(window.min.x, window.min.y, sx0, sy0);
        WorldToScreen(window.max.x, window.max.y, sx1, sy1);
        isWindow = std::abs(sx1 - sx0) > 6 && std::abs(sy1 - sy0) > 6;
    }
    SaveUndoState(kUndoCurrentLayer);
    const std::string layer = CurrentLayerFile();
    bool found = false;
    if (isWindow) SelectInWindow(layer, window, kWindowCrossing, found);
    else SelectContourAt(layer, p, kPickRemove, found);
    std::vector<TVectorRecord> sel;
    if (found) ReadWholeFile(kSelectionFile, sel);
    if (!found || sel.empty()) {
        DepthFinish();
        return;
    }
    if (isWindow) {
        f32 z = toolDepth;
        if (!AskReal(DepthText(kMsgDepthAsk), z, 3, 9999.0f, 0.0f)) {
            AppendVectorFileInto(kSelectionFile, layer, CurrentLayerColor());
        } else {
            for (const TVectorRecord& r : sel)
                if (r.x >= window.min.x && r.x <= window.max.x && r.y >= window.min.y && r.y <= window.max.y)
                    DepthMarkPoint(r.x, r.y);
            DepthAppendToLayer(WindowDepthRecords(sel, window, z, toolDepth));
            Delay(200);
        }
    } else {
        TQ2RRecord q = p;
        i32 index = 0;
        FindNearestInFile(kSelectionFile, q, index, 0);
        const bool valid = q.kind != 0 && index >= 0 && index < i32(sel.size());
        const TVectorRecord v = valid ? sel[std::size_t(index)] : TVectorRecord{};
        f32 z = v.kind == 12 ? v.value : toolDepth;
        const bool usable = valid && (v.kind == 10 || v.kind == 11 || v.kind == 12) && z >= 0.0f &&
                            !(v.kind == 10 && IsNonCutValue(v.value));
        if (!usable) {
            AppendVectorFileInto(kSelectionFile, layer, CurrentLayerColor());
        } else {
            DepthMarkPoint(v.x, v.y);
            const bool asked = AskReal(DepthText(kMsgDepthAsk), z, 3, 9999.0f, 0.0f);
            DepthMarkPoint(v.x, v.y);
            if (asked) DepthAppendToLayer(VertexDepthRecords(sel, index, z, toolDepth));
            else AppendVectorFileInto(kSelectionFile, layer, CurrentLayerColor());
        }
    }
    WaitMouseRelease();
    ClearKeyBuffer();
    CreateEmptyFile(kSelectionFile);
    DepthFinish();
    ButtonCode = 2;
}

void InsertKinkDepths() {
    f32 toolDepth = 0.0f;
    if (!DepthToolUsable(toolDepth)) {
        ShowErrorNumber(kMsgDepthToolUnsuitable);
        return;
    }
    MergeSelection();
    SaveUndoState(kUndoCurrentLayer);
    std::vector<TVectorRecord> contours, kinks;
    if (!DepthPickContoursAndLines(kMsgDepthKinkLines, contours, kinks)) {
        DepthFinish();
        return;
    }
    const std::string layer = CurrentLayerFile();
    f32 z = toolDepth;
    std::vector<TVectorRecord> out;
    const bool done = AskReal(DepthText(kMsgDepthAsk), z, 3, 9999.0f, 0.0f) &&
                      KinkDepthRecords(contours, kinks, toolDepth, z, out, DepthEscStop);
    if (done) DepthAppendToLayer(out);
    else AppendVectorFileInto(kDepthContoursFile, layer, CurrentLayerColor());
    // The kink lines are the user's drawing: they go back in every case.
    AppendVectorFileInto(kDepthLinesFile, layer, CurrentLayerColor());
    DepthFinish();
}

void DepthList() {
    TMenuList list;
    FillDepthList(list);
    RunMenuList(list);
    switch (list.Result) {
        case 1: SetVertexDepth(); break;
        case 2: InsertKinkDepths(); break;
        case 3: SplitAtBoundaryCommand(); break;
        default: break;
    }
}

void FillDepthList(TMenuList& list) {
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = CursorPosY;
    list.Title = DepthText(kMsgDepthListTitle);
    list.Captions[0] = DepthText(kMsgDepthVertex);
    list.Captions[1] = DepthText(kMsgDepthKinks);
    list.Captions[2] = DepthText(kMsgDepthTrim);
    list.Keywords[0] = "W3Endpunkt";
    list.Keywords[1] = "W3Knicklinie";
    list.Keywords[2] = "W3Trimmen";
}

}  // namespace quor
