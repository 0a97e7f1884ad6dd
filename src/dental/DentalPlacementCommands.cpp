/*
 * Places dental objects in the blank: a crown read from an STL file becomes a new object, and an
 * object already in the project is moved or copied. Each command brings the meshes into its own
 * buffers and hands an outline to MoveTurnOutline, where the mouse and the keys F3 to F6 change a
 * position and an orientation. The project table is written only when that view ends accepted. The
 * view draws a working copy of the outline in XOR, so the drawn state must be drawn a second time
 * before the copy changes. The buffers are freed by the command that filled them.
 */
#include "dental/DentalPlacementCommands.h"

#include <algorithm>
#include <string>

#include "dental/DentalMeshDisplay.h"
#include "dental/DentalMeshRelief.h"
#include "dental/DentalObjectMeshes.h"
#include "dental/DentalProject.h"
#include "dental/DentalProjectCommands.h"
#include "dental/DentalRenderCaches.h"
#include "dental/DentalWorkspace.h"
#include "foundation/base/CamState.h"
#include "foundation/base/KeyCodes.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "ui/FileSelection.h"
#include "ui/InputLine.h"
#include "ui/OwnButtons.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

namespace {

constexpr i16 kPlacementXorColour = 12, kPlacementDoneColour = 274, kPlacementStoredColour = 274;
constexpr u8 kPlacementCursorMode = 132;
// Compared with PendingKey only while ExtendedKeyFlag is set, because 64 without the flag is the
// character @, which may be typed.
constexpr u8 kPlacementScanF6 = 64;
constexpr u8 kImportOrientationKind = 87, kImportPositionKind = 88;
// One degree in radians; turn steps come in degrees, while the orientation's value is kept in
// radians.
constexpr f64 kPlacementDegree = 0.0174532925199433;

void DrawPlacementBuffer(const TRecordBuffer& b, i16 rop, i16 colour) {
    if (b.count > 0) DrawRecordArray(b.records, b.count, rop, colour);
}

void ShiftPlacementBuffer(TRecordBuffer& b, f32 dx, f32 dy) {
    if (dx == 0 && dy == 0) return;
    for (i32 k = 0; k < b.count; ++k) {
        b.records[k].x = b.records[k].x + dx;
        b.records[k].y = b.records[k].y + dy;
    }
}

// Turns x and y of the records in place and leaves their value alone. RotateAbout changes the two
// locals, which are then written back.
void TurnPlacementBuffer(TRecordBuffer& b, const TVectorRecord& centre, f64 angle) {
    if (angle == 0) return;
    for (i32 k = 0; k < b.count; ++k) {
        f32 x = b.records[k].x, y = b.records[k].y;
        RotateAbout(x, y, centre, angle);
        b.records[k].x = x;
        b.records[k].y = y;
    }
}

void FreeObjectMeshes(TRecordBuffer& a, TRecordBuffer& b, TRecordBuffer& c, TRecordBuffer& d) {
    for (TRecordBuffer* m : {&a, &b, &c, &d}) FreeRecordBuffer(*m);
}

void ShowStlResult(TDentalStlResult r, const std::string& file) {
    LogCommand(3504, std::string("STL ") + DentalStlResultName(r) + ": " + file);
    ShowInfo(MessageText(DentalStlResultMessage(r), -39));
}

// The object's four meshes for the move or copy; -1 when no open object
// was picked.
i32 PickObjectMeshes(bool milledRefused, TRecordBuffer& crown, TRecordBuffer& connectors, TRecordBuffer& margin,
                     TRecordBuffer& outline) {
    DropSelectionOutline();
    // A negative index ends the pick before a mesh is read, so the callers can return at once
    // without freeing the buffers.
    const i32 index = PickOpenObject(milledRefused);
    if (index < 0) return -1;
    ReadObjectParts(DentalProjectTable->objects[std::size_t(index)], crown, connectors, margin, outline);
    return index;
}

}  // namespace

// The working copy is not rebuilt from the outline on each pass: it is shifted and turned by the
// differences only. angle, lastX and lastY therefore have to match what the copy already holds
// whenever it changes.
void MoveTurnOutline(const TRecordBuffer& outline, u8& result, u8 drawStored, f32 turnStepDeg, f32 allowance,
                     TVectorRecord& orientation, TVectorRecord& position) {
    result = 0;
    if (outline.count < 2) return;
    TRecordBuffer b;
    PlacementRecords(outline, allowance, b);
    const f64 step = f64(turnStepDeg) * kPlacementDegree;
    f64 angle = orientation.value;
    // The copy is shifted first and then turned about the position, which equals a turn about the
    // outline's own zero point. A point at (10, 0) with position (50, 20) goes to (60, 20), and a
    // half turn takes it to (40, 20).
    const TVectorRecord centre = MakeRecord(0, position.x, position.y);
    ShiftPlacementBuffer(b, position.x, position.y);
    TurnPlacementBuffer(b, centre, angle);

    // The cursor starts on the object's position, so the way it travels is the way the object
    // travels and the outline does not jump at the first mouse move.
    CursorRec.x = position.x;
    CursorRec.y = position.y;
    const f32 startX = position.x, startY = position.y;
    f32 lastX = startX, lastY = startY;
    const u8 cursorBefore = CursorMode;
    HideMouseCursor();
    CursorMode = kPlacementCursorMode;
    if (drawStored) DrawPlacementBuffer(b, kRopCopy, kPlacementStoredColour);
    // The first XOR drawing; the loop relies on it, since each change begins by drawing the same
    // records again to remove them.
    DrawPlacementBuffer(b, kRopXor, kPlacementXorColour);
    const std::string prompt = MessageText(kMsgPlacementPoint, -kMessageTextLength) + "  (" +
                               MessageText(kMsgPlacementTurn, -kMessageTextLength) +
                               " <F3>:+Wi <F4>:-Wi <F5>:+Wi/5 <F6>:-Wi/5)";
    ShowPrompt(prompt.substr(0, std::size_t(std::max(0, ScreenWidth / 8))));
    // A click or key left over from starting the command would otherwise end the view or turn the
    // outline on the first pass.
    WaitMouseRelease();
    ClearKeyBuffer();
    ButtonCode = 0;
    ShortStr text;
    for (;;) {
        EditInputLine(text);
        f64 turn = 0;
        // F5 reaches the view as button 8: a turn, not the end.
        if (ButtonCode == 8) {
            ButtonCode = 0;
            turn = step / 5;
        } else if (ExtendedKeyFlag && PendingKey == kScanF3) {
            turn = step;
        } else if (ExtendedKeyFlag && PendingKey == kScanF4) {
            turn = -step;
        } else if (ExtendedKeyFlag && PendingKey == kScanF5) {
            turn = step / 5;
        } else if (ExtendedKeyFlag && PendingKey == kPlacementScanF6) {
            turn = -step / 5;
        }
        // The key is used up here, so the next pass does not turn the outline again for the same
        // press.
        if (turn != 0) PendingKey = 0;
        // Button code 2 accepts and 4 cancels; the code is left standing because the part after
        // the loop tells the two apart by it.
        if (ButtonCode == 2 || ButtonCode == 4) break;
        if (ButtonCode != 0) ButtonCode = 0;
        const f32 cx = CursorRec.x, cy = CursorRec.y;
        if (turn == 0 && cx == lastX && cy == lastY) continue;
        // Removes the outline at its old place. This has to come before the shift, since XOR
        // erases only where the very same records are drawn again.
        DrawPlacementBuffer(b, kRopXor, kPlacementXorColour);
        // The shift comes before the turn because the turn is about the cursor, and the outline's
        // zero point lies there only after the shift.
        ShiftPlacementBuffer(b, cx - lastX, cy - lastY);
        if (turn != 0) {
            // The sum runs on over a full turn without being brought back, and only the new turn
            // is applied to the copy, which already carries the earlier ones.
            angle += turn;
            TurnPlacementBuffer(b, MakeRecord(0, cx, cy), turn);
        }
        DrawPlacementBuffer(b, kRopXor, kPlacementXorColour);
        lastX = cx;
        lastY = cy;
    }
    DrawPlacementBuffer(b, kRopXor, kPlacementXorColour);
    f32 currentX = lastX, currentY = lastY;
    if (ButtonCode == 2) {
        result = kPlacementAccepted;
        TParsedPoints typed{};
        i16 count = 0;
        ParseCoordinates(text.View(), typed, 0, count);
        // Only a complete pair replaces the mouse position; with any other count the outline stays
        // where the cursor was last seen.
        if (count == 2) {
            currentX = typed.p[0].x;
            currentY = typed.p[0].y;
        }
        ShiftPlacementBuffer(b, currentX - lastX, currentY - lastY);
    } else {
        result = kPlacementCancelled;
    }
    // On a cancel the position follows the cursor too, while the orientation keeps its value, so a
    // caller has to look at result before using either.
    position.x = position.x + (currentX - startX);
    position.y = position.y + (currentY - startY);
    if (result != kPlacementCancelled) orientation.value = f32(angle);
    DrawPlacementBuffer(b, kRopCopy, kPlacementDoneColour);
    ClearPromptArea();
    CursorMode = cursorBefore;
    FreeRecordBuffer(b);
}

void ImportDentalStl(TDentalJobParams& job, TRecordBuffer& blankOutline, TRecordBuffer& innerOutline) {
    (void)blankOutline;
    (void)innerOutline;
    // Nothing has been changed yet when no file is chosen or the file is empty, so only the tool
    // bar is drawn again.
    std::string file;
    SelectFile(DentalFolderOfRecord(kDentalStlFolderRecord), ".STL", TFileKind(0), TFileDialogMode(0), file);
    if (file.empty() || FileSizeOf(file) <= 0) {
        DrawToolBar();
        return;
    }
    KeepDentalFolder(kDentalStlFolderRecord, file);
    DropSelectionOutline();
    DentalRedraw(false);
    TRecordBuffer crown, connectors, margin, outline;
    const TDentalStlResult r = LoadObjectMeshes(job, file, std::string(), std::string(), crown, connectors, margin);
    if (r != TDentalStlResult::Read) {
        ShowStlResult(r, file);
        FreeObjectMeshes(crown, connectors, margin, outline);
        DrawToolBar();
        return;
    }
    CheckModelHeight(job, job.RMORG);
    TVectorRecord orientation = MakeRecord(kImportOrientationKind, 0, 0, 0);
    TVectorRecord position = MakeRecord(kImportPositionKind, 0, 0, 0);
    // Cleared beforehand so that an error found after the outline is traced belongs to the tracing
    // and not to an earlier step.
    CamError = 0;
    CrownOutlineFromMesh(job, orientation, crown, outline);
    if (CamError != 0 || outline.count < 2) {
        CamError = 0;
        LogCommand(3504, "STL outline empty: " + file);
        ShowInfo(MessageText(kMsgStlNoOutline, -39));
        FreeObjectMeshes(crown, connectors, margin, outline);
        DrawToolBar();
        return;
    }
    // Size class and turn step come from the open project; without a table the default class and
    // the job's own step serve.
    const i32 sizeCode = DentalProjectTable ? DentalProjectTable->sizeClass : kProjectSizeClass;
    DrawMeshPreview(crown, connectors, outline, u16(sizeCode));
    const f32 turnStep = DentalProjectTable ? DentalProjectTable->turnStep : job.TURNSTEP;
    u8 result = 0;
    MoveTurnOutline(outline, result, 1, turnStep, job.PLACEVAL, orientation, position);
    // The table is saved only after AddProjectObject has appended the meshes, so the file does not
    // come to name records that were not written.
    if (result == kPlacementAccepted &&
        AddProjectObject(crown, connectors, margin, outline, file, std::string(), std::string(), position,
                         orientation))
        SaveProjectTable();
    FreeObjectMeshes(crown, connectors, margin, outline);
    DrawToolBar();
}

void MoveDentalObjectCommand() {
    TRecordBuffer crown, connectors, margin, outline;
    const i32 index = PickObjectMeshes(true, crown, connectors, margin, outline);
    if (index < 0) return;
    TDentalObject& o = DentalProjectTable->objects[std::size_t(index)];
    // The crown seen from above joins the outline while it moves.
    TRecordBuffer seen;
    const TVectorRecord zero = MakeRecord(kImportOrientationKind, 0, 0, 0);
    // Seen with a zero orientation, because MoveTurnOutline applies the object's present angle to
    // the outline and to these records alike.
    MeshOutline(DentalLoop.job, zero, crown, seen);
    CamError = 0;
    TRecordBuffer shown;
    AllocRecordBufferN(shown, outline.count + seen.count + 1);
    // The count starts again at zero and grows with each copied record. If the buffer could not be
    // had it stays zero, the view returns result 0, and the object is left as it was.
    shown.count = 0;
    for (i32 k = 0; shown.records && k < outline.count; ++k) shown.records[shown.count++] = outline.records[k];
    for (i32 k = 0; shown.records && k < seen.count; ++k) shown.records[shown.count++] = seen.records[k];
    // The view works on copies, so the table's object stays untouched until the result is known.
    TVectorRecord orientation = o.orientation, position = o.position;
    u8 result = 0;
    MoveTurnOutline(shown, result, 0, DentalProjectTable->turnStep, DentalLoop.job.PLACEVAL, orientation, position);
    if (result == kPlacementAccepted) {
        const f32 turnedBefore = o.orientation.value, turnedAfter = orientation.value;
        o.position = position;
        o.orientation = orientation;
        SaveProjectTable();
        // A changed angle makes the object's render cache out of date; a plain move keeps it.
        if (turnedBefore != turnedAfter) DeleteRenderCache(o.number);
    }
    FreeObjectMeshes(crown, connectors, margin, outline);
    FreeRecordBuffer(seen);
    FreeRecordBuffer(shown);
    DentalRedraw(false);
}

void CopyDentalObjectCommand() {
    TRecordBuffer crown, connectors, margin, outline;
    const i32 index = PickObjectMeshes(false, crown, connectors, margin, outline);
    if (index < 0) return;
    // A copy and not a reference: AddProjectObject appends to the same list, which may move its
    // elements in memory.
    const TDentalObject o = DentalProjectTable->objects[std::size_t(index)];
    TVectorRecord orientation = o.orientation, position = o.position;
    u8 result = 0;
    MoveTurnOutline(outline, result, 1, DentalProjectTable->turnStep, DentalLoop.job.PLACEVAL, orientation,
                    position);
    if (result == kPlacementAccepted &&
        AddProjectObject(crown, connectors, margin, outline, o.crownName.Str(), o.connectorName.Str(),
                         o.marginName.Str(), position, orientation))
        SaveProjectTable();
    FreeObjectMeshes(crown, connectors, margin, outline);
    DentalRedraw(false);
}

}  // namespace quor
