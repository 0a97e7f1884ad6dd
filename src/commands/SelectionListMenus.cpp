#include "commands/SelectionListMenus.h"

#include <cmath>
#include <string>

#include "commands/DragTransformCommand.h"
#include "commands/SelectionCopies.h"
#include "cycles/SnapInputCommands.h"
#include "drawing/LayoutTransformCommands.h"
#include "drawing/LayoutTransforms.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kAxisColour = 13;
// Up to this many records the mirror preview shows them, else the box.
constexpr i32 kMirrorPreviewLimit = 5000;
constexpr i16 kMsgSelectionListWidth = 13, kMsgSelectionListHeight = 14, kMsgSelectionListTooSmall = 58,
              kMsgNewLength = 104, kMsgAxisA = 730, kMsgAxisB = 731, kMsgReplace = 732, kMsgSelectionListAbsolute = 336,
              kMsgSelectionListRelative = 337, kMsgMoveXY = 727, kMsgMoveFree = 728, kMsgMoveY = 729,
              kMsgSelectionListMoveTitle = 777, kMsgSelectionListCopyTitle = 1307;
constexpr TUndoParts kSelectionListUndoLayerAndSelection = kUndoCurrentLayer | kUndoSelection;

void SelectionListStartList(TMenuList& list, i16 title) {
    InitMenuList(list);
    list.X = MouseX;
    list.Y = i16(MouseY - 32);
    list.Title = MessageText(title, -39);
}

void SelectionListSetEntry(TMenuList& list, int i, const std::string& caption, const char* icon) {
    list.Captions[std::size_t(i)] = caption;
    list.Keywords[std::size_t(i)] = icon;
}

std::string SelectionListMsg(i16 n) { return MessageText(n, -39); }

void SlmDrawSelection(i16 colour) { DrawVectorFile(kSelectionFile, kRopCopy, colour, 0); }

// The question of message 732: yes replaces the original (the selection is
// erased from the view), no keeps it (a copy goes into the current layer).
void KeepOrReplaceOriginal() {
    ShowPrompt(MessageTextRaw(kMsgReplace));
    const bool replace = AskYesNoKey();
    ClearPromptArea();
    if (replace) {
        SlmDrawSelection(ViewBackColor);
    } else {
        AppendVectorFile(kSelectionFile, CurrentLayerFile());
        SlmDrawSelection(CurrentLayerColor());
    }
}

}  // namespace

void MirrorSelectionAtExtent(int entry) {
    SaveUndoState(kSelectionListUndoLayerAndSelection);
    TExtent2D e{};
    FileExtent(kSelectionFile, true, e);
    if (e.max.x - e.min.x <= 0.01f && e.max.y - e.min.y <= 0.01f) return;
    KeepOrReplaceOriginal();
    const bool alongX = entry <= 3;
    const int edge = (entry - 1) % 3;
    const f64 lo = alongX ? e.min.x : e.min.y, hi = alongX ? e.max.x : e.max.y;
    const f64 r = edge == 0 ? lo : edge == 1 ? (lo + hi) / 2 : hi;
    MirrorVectorFile(kSelectionFile, f32(2 * r), alongX ? 2 : 3);
    // A mirror turns the sense of every contour: reversed, each keeps it.
    ReverseLayerContours(kSelectionFile);
    SlmDrawSelection(kMarkColour);
}

void FillMirrorList(TMenuList& list) {
    SelectionListStartList(list, 1308);
    SelectionListSetEntry(list, 0, SelectionListMsg(653), "TeModLi");
    SelectionListSetEntry(list, 1, SelectionListMsg(654), "TeModZe");
    SelectionListSetEntry(list, 2, SelectionListMsg(655), "TeModRe");
    SelectionListSetEntry(list, 3, SelectionListMsg(362), "TeModUn");
    SelectionListSetEntry(list, 4, SelectionListMsg(361), "TeModMi");
    SelectionListSetEntry(list, 5, SelectionListMsg(360), "TeModOb");
    SelectionListSetEntry(list, 6, SelectionListMsg(1309), "SpiegelDreh");
}

void MirrorList() {
    TMenuList list;
    FillMirrorList(list);
    RunMenuList(list);
    if (list.Result >= 1 && list.Result <= 6) MirrorSelectionAtExtent(list.Result);
    if (list.Result == 7) MirrorAboutLine();
}

namespace {

// The mirror about the line from A to the cursor as the user moves it: the
// axis in colour 13 and the selection mirrored (or, for a large one, its
// extent box) in colour 12, both XOR, so that a second call erases.
struct TMirrorPreview {
    f32 ax = 0, ay = 0;
    TQ2RRecord b{};
    std::vector<TVectorRecord> records;  // empty: the box is shown
    TExtent2D extent{};
};

void DrawMirrorPreview(const TMirrorPreview& m) {
    SetDrawMode(kRopXor, kAxisColour);
    ViewMoveTo(m.ax, m.ay);
    ViewDrawTo(m.b.x, m.b.y);
    if (m.ax != m.b.x || m.ay != m.b.y) {
        if (!m.records.empty()) {
            std::vector<TVectorRecord> r = m.records;
            MirrorRecordsAboutLine(r, m.ax, m.ay, m.b.x, m.b.y);
            DrawRecordArray(r.data(), i32(r.size()), kRopXor, kMarkColour);
        } else {
            std::vector<TVectorRecord> box = {
                MakeRecord(11, m.extent.min.x, m.extent.min.y), MakeRecord(10, m.extent.max.x, m.extent.min.y),
                MakeRecord(10, m.extent.max.x, m.extent.max.y), MakeRecord(10, m.extent.min.x, m.extent.max.y),
                MakeRecord(10, m.extent.min.x, m.extent.min.y)};
            MirrorRecordsAboutLine(box, m.ax, m.ay, m.b.x, m.b.y);
            DrawRecordArray(box.data(), i32(box.size()), kRopXor, kMarkColour);
        }
    }
    SetDrawMode(kRopCopy, kMarkColour);
}

}  // namespace

void MirrorAboutLine() {
    SaveUndoState(kSelectionListUndoLayerAndSelection);
    TMirrorPreview m;
    FileExtent(kSelectionFile, true, m.extent);
    TPointInput a{};
    InputPoint(MessageTextRaw(kMsgAxisA), a);
    if (a.kind != 10 || ButtonCode != 2) return;
    SnapPoint(a, SnapSource());
    m.ax = a.x;
    m.ay = a.y;
    WaitMouseRelease();
    ShowPrompt(MessageTextRaw(kMsgAxisB));
    if (FileRecordCount(kSelectionFile) <= kMirrorPreviewLimit) ReadVectorRecords(kSelectionFile, m.records);

    m.b.x = CursorRec.x;
    m.b.y = CursorRec.y;
    DrawMirrorPreview(m);
    ShortStr text;
    ClearKeyBuffer();
    ButtonCode = 0;
    do {
        EditInputLine(text);
        if (TypedEntryRefused(text, MessageTextRaw(kMsgAxisB))) continue;
        if (ButtonCode == 0 && (CursorRec.x != m.b.x || CursorRec.y != m.b.y)) {
            DrawMirrorPreview(m);
            m.b.x = CursorRec.x;
            m.b.y = CursorRec.y;
            DrawMirrorPreview(m);
        }
    } while (ButtonCode == 0);
    const u8 button = u8(ButtonCode);
    DrawMirrorPreview(m);
    ClearPromptArea();

    // B: two typed numbers, else the cursor point snapped by the settings.
    TQ2RRecord b = m.b;
    TParsedPoints typed{};
    i16 count = 0;
    if (!text.Str().empty()) ParseCoordinates(text.Str(), typed, 2, count);
    if (count == 2) b = typed.p[0];
    else SnapMousePoint(b);
    if (button != 2 || (b.x == a.x && b.y == a.y)) {
        SlmDrawSelection(kMarkColour);
        return;
    }
    KeepOrReplaceOriginal();
    MirrorFileAboutLine(kSelectionFile, a.x, a.y, b.x, b.y);
    ReverseLayerContours(kSelectionFile);
    SlmDrawSelection(kMarkColour);
}

void RotateSelectionQuarter(bool positive) {
    SaveUndoState(kUndoSelection);
    SlmDrawSelection(ViewBackColor);
    f32 cx = 0, cy = 0;
    if (!PartReferencePoint(kSelectionFile, cx, cy)) {
        TExtent2D e{};
        FileExtent(kSelectionFile, true, e);
        cx = f32((f64(e.min.x) + e.max.x) / 2);
        cy = f32((f64(e.min.y) + e.max.y) / 2);
    }
    RotateVectorFile(kSelectionFile, MakeRecord(0, cx, cy), positive ? 1.5708 : -1.5708);
    SlmDrawSelection(kMarkColour);
}

void FillRotateList(TMenuList& list) {
    SelectionListStartList(list, 1310);
    SelectionListSetEntry(list, 0, "+90\xB0", "drehep90");
    SelectionListSetEntry(list, 1, "-90\xB0", "drehem90");
    SelectionListSetEntry(list, 2, SelectionListMsg(784), "DREHEN");
    SelectionListSetEntry(list, 3, SelectionListMsg(2003), "DreheWagger");
    SelectionListSetEntry(list, 4, SelectionListMsg(2004), "DreheSenkr");
}

void RotateList() {
    TMenuList list;
    FillRotateList(list);
    RunMenuList(list);
    switch (list.Result) {
    case 1: RotateSelectionQuarter(true); break;
    case 2: RotateSelectionQuarter(false); break;
    case 3: DragTransform(kDragRotate, kDragOnce); break;
    case 4: RotateDrawing(kRotateHorizontal | kRotateExtentCentre | kRotateSelection); break;
    case 5: RotateDrawing(kRotateVertical | kRotateExtentCentre | kRotateSelection); break;
    default: break;
    }
}

void ScaleToMeasuredLength(u8 type) {
    TQ2RRecord a{}, b{};
    if (type <= 2) {
        u8 result = 3;
        PickTwoPoints(2, a, b, result);
        if (result != 2) return;
    } else {
        TExtent2D e{};
        FileExtentBusy(kSelectionFile, true, e);
        a = e.min;
        b = e.max;
    }
    const bool alongX = type == 1 || type == 3;
    const f64 length = alongX ? std::fabs(f64(b.x) - a.x) : std::fabs(f64(b.y) - a.y);
    if (length < 0.001) {
        ShowErrorNumber(kMsgSelectionListTooSmall);
        return;
    }
    f32 value = f32(length), unused = 0;
    u8 result = 3;
    AskFourReals(SelectionListMsg(kMsgNewLength),
                 SelectionListMsg(alongX ? kMsgSelectionListWidth : kMsgSelectionListHeight) + " " + LogNumber(length),
                 value, "", unused, "", unused, "", unused, 1, result);
    if (result == 3) return;
    const f64 f = value / length;
    // One undo gives the selection back.
    SaveUndoState(kUndoSelection);
    SlmDrawSelection(ViewBackColor);
    SetDrawMode(kRopXor, kMarkColour);
    DrawSquareMark(3, a.x, a.y);
    DrawSquareMark(3, b.x, b.y);
    SetDrawMode(kRopCopy, kMarkColour);
    f32 rx = a.x, ry = a.y;
    PartReferencePoint(kSelectionFile, rx, ry);
    TransformVectorFile(kSelectionFile, MakeRecord(0, rx, ry), MakeRecord(0, f32(f), f32(f)), 4);
    SlmDrawSelection(kMarkColour);
}

void SizeList() {
    TMenuList list;
    SelectionListStartList(list, 781);
    SelectionListSetEntry(list, 0, SelectionListMsg(105), "MASS");
    SelectionListSetEntry(list, 1, SelectionListMsg(1317), "MASS");
    SelectionListSetEntry(list, 2, SelectionListMsg(1318), "MASS");
    SelectionListSetEntry(list, 3, SelectionListMsg(2723), "MASS");
    SelectionListSetEntry(list, 4, SelectionListMsg(2724), "MASS");
    SelectionListSetEntry(list, 5, SelectionListMsg(1020), "VERZERRX");
    SelectionListSetEntry(list, 6, SelectionListMsg(1021), "VERZERRY");
    RunMenuList(list);
    switch (list.Result) {
    case 1: DragTransform(kDragScale, kDragOnce); break;
    case 2:
    case 3:
    case 4:
    case 5: ScaleToMeasuredLength(u8(list.Result - 1)); break;
    case 6: DragTransform(kDragScaleX, kDragOnce); break;
    case 7: DragTransform(kDragScaleY, kDragOnce); break;
    default: break;
    }
}

void FillMoveCopyList(TMenuList& list, u8 copy, bool absolute) {
    SelectionListStartList(list, copy ? kMsgSelectionListCopyTitle : kMsgSelectionListMoveTitle);
    if (absolute)
        SelectionListSetEntry(list, 0, SelectionListMsg(kMsgSelectionListAbsolute), "ABSOLUT");
    else
        SelectionListSetEntry(list, 0, SelectionListMsg(kMsgSelectionListRelative), "RELATIV");
    SelectionListSetEntry(list, 1, SelectionListMsg(kMsgMoveXY), "SCHIEBEXY");
    SelectionListSetEntry(list, 2, SelectionListMsg(kMsgMoveFree), "SCHIEBEN");
    SelectionListSetEntry(list, 3, SelectionListMsg(kMsgMoveY), "SCHIEBEY");
}

void MoveCopyList(u8 copy) {
    bool absolute = false;
    for (;;) {
        TMenuList list;
        FillMoveCopyList(list, copy, absolute);
        RunMenuList(list);
        if (list.Result == 0) return;
        if (list.Result == 1) {
            absolute = !absolute;
            continue;
        }
        static constexpr u8 kModes[] = {0, 0, kDragMove, kDragMoveX, kDragMoveY};
        if (list.Result < 2 || list.Result > 4) continue;
        DragTransform(u8(kModes[list.Result] + (absolute ? kDragAbsolute : 0)), copy ? kDragCopy : kDragOnce);
        return;
    }
}

}  // namespace quor
