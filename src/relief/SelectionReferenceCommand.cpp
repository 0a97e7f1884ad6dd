/*
 * Lets the user choose a reference point for the current selection and saves the selection shifted
 * so that this point lies at the origin. SaveSelectionWithReference runs the command: it scans the
 * selection file into the shared ReferenceState, draws the frame with its nine marks, then
 * alternates between the menu and PickReferencePoint until the user saves or leaves. The reference
 * mark is drawn by XOR, so drawing and erasing must come in pairs at the same coordinates. Shift
 * and write work on a copy, which leaves the selection file alone.
 */
#include "relief/SelectionReferenceCommand.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cycles/SnapInputCommands.h"
#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/FileReplace.h"
#include "relief/ReliefToolKit.h"
#include "ui/FileSelection.h"
#include "ui/InputLine.h"
#include "ui/MenuLists.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

// ScanSelectionForReference must succeed before the drawing and picking routines read this; the
// reference itself is set by the command and by the picking.
TReferenceState ReferenceState;

namespace {

constexpr u16 kMsgReferenceNoSelection = 42;
constexpr const char* kReferenceCopy = "VekAR2.TMP";

// A point with a coordinate that is not finite is skipped whole, so it cannot spoil the extent.
void SrWiden(TExtent2D& e, f32 x, f32 y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    e.min.x = std::min(f32(e.min.x), x);
    e.min.y = std::min(f32(e.min.y), y);
    e.max.x = std::max(f32(e.max.x), x);
    e.max.y = std::max(f32(e.max.y), y);
}

// SelectionPresent is 0 while the command runs; every exit after that point must come through here
// to set it back.
void SrEnd() {
    SelectionPresent = 1;
    ClearPromptArea();
}

}  // namespace

bool ScanSelectionForReference() {
    TReferenceState& s = ReferenceState;
    // The extent starts inside out, so that the points themselves set its limits. With no points
    // the width is -100000 - 100000 = -200000 and the scan fails below.
    s.extent.min.x = s.extent.min.y = 100000.0f;
    s.extent.max.x = s.extent.max.y = -100000.0f;
    s.flags = 0;
    std::vector<TVectorRecord> records;
    ReadRecordFile(kSelectionFile, records);
    for (const TVectorRecord& r : records) {
        if (r.kind == 10 || r.kind == 11) {
            SrWiden(s.extent, r.x, r.y);
        } else if (r.kind == 12) {
            SrWiden(s.extent, r.x, r.y);
            s.flags |= kReferenceHasZPoints;
        } else if (r.kind >= 150 && r.kind <= 157) {
            s.flags |= kReferenceHasHeaders;
        }
    }
    const f32 w = s.extent.max.x - s.extent.min.x, h = s.extent.max.y - s.extent.min.y;
    // One dimension is enough: a horizontal line with w = 50 and h = 0 passes.
    if (!(w > 0) && !(h > 0)) return false;
    s.fileKind = s.flags == 0 ? kReferenceContourKind : kReferencePartKind;
    const f32 xs[3] = {s.extent.min.x, (s.extent.min.x + s.extent.max.x) / 2, s.extent.max.x};
    const f32 ys[3] = {s.extent.max.y, (s.extent.min.y + s.extent.max.y) / 2, s.extent.min.y};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // Rows run from the largest y down, so row 1, column 1 is index 4, the centre.
            TQ2RRecord& p = s.raster[std::size_t(3 * row + column)];
            p = TQ2RRecord{10, xs[column], ys[row]};
            i16 sx = 0, sy = 0;
            WorldToScreen(p.x, p.y, sx, sy);
            // The marks are kept in screen pixels, 3 to each side, and so fit only the view in
            // force during the scan.
            s.marks[std::size_t(3 * row + column)] = {1, i16(sx - 3), i16(sy - 3), i16(sx + 3), i16(sy + 3)};
        }
    return true;
}

void DrawReferenceRaster(i16 colour) {
    const TReferenceState& s = ReferenceState;
    HideMouseCursor();
    SetDrawMode(kRopCopy, colour);
    i16 x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    WorldToScreen(s.extent.min.x, s.extent.max.y, x1, y1);
    WorldToScreen(s.extent.max.x, s.extent.min.y, x2, y2);
    GdiFrameRect(x1, y1, x2, y2);
    SetFillStyle(1, colour);
    for (const TButtonRec& m : s.marks) GdiRectangle(m.left, m.top, m.right, m.bottom);
    CopyPenMode();
}

// A second call at the same point takes the mark away again.
void DrawReferenceMark(const TQ2RRecord& point) {
    SetDrawMode(kRopXor, 14);
    DrawPointMark(3, point.x, point.y);
    CopyPenMode();
}

// Expects the mark of s.reference on the screen and leaves it there. The loop moves the mark along
// and collects typed text until a button code appears; only code 2 changes the reference, any
// other keeps the old one.
void PickReferencePoint(u8 rasterMode) {
    TReferenceState& s = ReferenceState;
    ShowPrompt(MessageText(kMsgReferencePrompt, -39));
    WaitMouseRelease();
    ShortStr text;
    TQ2RRecord current = s.reference;
    ButtonCode = 0;
    do {
        EditInputLine(text);
        TQ2RRecord candidate{10, CursorRec.x, CursorRec.y};
        if (rasterMode == 1) {
            // A raster point must be nearer than 10000 to be taken; otherwise the candidate stays
            // at the cursor.
            f64 best = 10000.0;
            for (const TQ2RRecord& p : s.raster) {
                const f64 d = std::hypot(f64(p.x) - CursorRec.x, f64(p.y) - CursorRec.y);
                if (d < best) {
                    best = d;
                    candidate = p;
                }
            }
        }
        if (candidate.x != current.x || candidate.y != current.y) {
            DrawReferenceMark(current);
            current = candidate;
            DrawReferenceMark(current);
        }
    } while (ButtonCode == 0);
    // Erased before current can change below, since XOR needs the exact old place.
    DrawReferenceMark(current);
    if (ButtonCode == 2) {
        TParsedPoints parsed{};
        i16 count = 0;
        if (text.Length() > 0) ParseCoordinates(text.Str(), parsed, 0, count);
        // Finite typed coordinates win over the mouse in both modes. Snapping is left to the free
        // mode, where no raster point has been taken.
        if (count == 2 && std::isfinite(parsed.p[0].x) && std::isfinite(parsed.p[0].y)) {
            current = TQ2RRecord{10, parsed.p[0].x, parsed.p[0].y};
        } else if (rasterMode == 0) {
            SnapPointFlags(current, SnapSource());
        }
        s.reference = TQ2RRecord{10, current.x, current.y};
    }
    DrawReferenceMark(s.reference);
    ClearPromptArea();
}

void BuildReferenceMenu(TMenuList& list, i16 mouseX, i16 mouseY) {
    InitMenuList(list);
    list.X = mouseX;
    list.Y = i16(mouseY - 32);
    list.Title = MessageText(kMsgReferenceTitle, -39);
    // Entries 0, 1 and 2 are answered as Result 1, 2 and 3 in SaveSelectionWithReference, so their
    // order must match the tests there.
    list.Captions[0] = MessageText(kMsgReferenceRaster, -39);
    list.Keywords[0] = "BezugPRast";
    list.Captions[1] = MessageText(kMsgReferenceFree, -39);
    list.Keywords[1] = "BezugPFrei";
    list.Captions[2] = MessageText(kMsgReferenceSave, -39);
    list.Keywords[2] = "SPEICHE";
}

void SaveSelectionWithReference() {
    if (!SelectionPresent || FileRecordCount(kSelectionFile) <= 1) {
        ShowErrorNumber(kMsgReferenceNoSelection);
        ClearPromptArea();
        return;
    }
    SelectionPresent = 0;
    HideMouseCursor();
    TReferenceState& s = ReferenceState;
    if (!ScanSelectionForReference()) {
        ShowErrorNumber(kMsgReferenceNoSelection);
        SrEnd();
        return;
    }
    // The flags select the message: z points together with headers give 1 + 2 = 3, hence 2392.
    ShowInfoLine(0, MessageText(i16(kMsgReferencePlain + s.flags), -39), 12, 261);
    DrawReferenceRaster(3);
    // The corner with the smallest x and y is the reference if the user saves without picking.
    s.reference = TQ2RRecord{10, s.extent.min.x, s.extent.min.y};
    DrawReferenceMark(s.reference);
    i16 chosen = 0;
    // The menu returns after each pick; 3 saves, and every other result leaves without saving.
    for (;;) {
        TMenuList list;
        BuildReferenceMenu(list, MouseX, MouseY);
        RunMenuList(list);
        chosen = list.Result;
        if (chosen == 1) PickReferencePoint(1);
        else if (chosen == 2) PickReferencePoint(0);
        else break;
    }
    DrawReferenceMark(s.reference);
    if (chosen == 3) {
        ShortString<255> folder;
        ReadParamRecord(kReferenceFolderRecord, &folder, 256);
        const bool contour = s.fileKind == kReferenceContourKind;
        std::string name;
        SelectFile(folder.Str(), contour ? ".Q2R" : ".TM1", s.fileKind, 1, name);
        if (!name.empty()) {
            TransferVectorFile(kSelectionFile, kReferenceCopy, kTransferReplace, -1);
            TVectorRecord centre{}, move{};
            // With the reference at (30, 20) the move is (-30, -20), so a point at (50, 25) ends
            // at (20, 5).
            move.x = -s.reference.x;
            move.y = -s.reference.y;
            TransformVectorFile(kReferenceCopy, centre, move, 1);
            folder = FileDirOf(name);
            WriteParamRecord(kReferenceFolderRecord, &folder, 256);
            // Beside the chosen file first: a short write leaves the user's
            // old file as it was.
            PlaceBeside(name, TransferVectorFile(kReferenceCopy, sys::BesideName(name),
                                                 u8(kTransferReplace | (contour ? kTransferDropHeader : 0)), -1));
        }
    }
    // The frame and marks are painted over in colour 7, then the selection is drawn again because
    // they may have covered parts of it.
    DrawReferenceRaster(7);
    DrawVectorFile(kSelectionFile, kRopCopy, 12, 0);
    SrEnd();
}

}  // namespace quor
