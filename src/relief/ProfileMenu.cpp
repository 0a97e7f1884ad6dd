/*
 * Runs the profile menu: its entries open a window for making a profile, load a profile file as
 * the selection, export the selection as a profile, or move contours between the selection and the
 * frame file. The editor turns the chosen form's values into records in kProfileEditorFile,
 * previews them and saves them under a name the user picks. Its state hangs on ActiveProfileEditor
 * while it runs, and its values last between runs in parameter record kProfileDialogRecord. Loaded
 * files pass through ProfileFileToWork, which brings both record sizes to the wide layout, and
 * then through an ascending-x check that reports but changes nothing. Export reads the selection
 * file, asks before each repair and writes through the same work file.
 */
#include "relief/ProfileMenu.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "drawing/ProjectFiles.h"
#include "drawing/RedrawCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/SelectionTransform.h"
#include "drawing/VectorCopies.h"
#include "cycles/ContourDirection.h"
#include "cycles/HelpLineRecord.h"
#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/CurveFlattening.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/Icons.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Backend.h"
#include "platform/PascalFile.h"
#include "relief/HeightProfiles.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathJoining.h"
#include "toolpath/PointCleanup.h"
#include "ui/ArcDialog.h"
#include "ui/FilePreviews.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"
#include "ui/ParamDialog.h"
#include "ui/PromptStrip.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr TFileKind kPliFileKind = 5;
constexpr i16 kPmMarkColour = 13, kPmFrameColour = 12;
constexpr f32 kPmMax = 9999.99f;
constexpr i32 kPmEditorWidth = 144;
constexpr i32 kPmButtons = 9;  // 0 title strip, 1 cancel, 2..8 the forms
// Indexed by form number, which is the button number less 2, so the order must match the form
// numbers tested in PmRunForm and PmFormDialog.
const char* const kPmFormIcons[7] = {"PolyDiagonal", "PolyRadius", "PolyRadiusE", "PolyRadiusSW",
                                     "PolyParabel",  "PolyBezier", "PolyDraw"};

// The extension with its dot, in capitals, or an empty string when the name has no dot. The u8
// cast keeps the argument of toupper from being negative for characters above 127.
std::string PmUpperExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    std::string e = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : e) c = char(std::toupper(u8(c)));
    return e;
}

// Both tests compare exact capitals, so they need the result of PmUpperExtension. Wide files hold
// TVectorRecord, narrow ones TQ2RRecord.
bool PmWideProfile(const std::string& e) { return e == ".TM1" || e == ".TMP"; }
bool PmNarrowProfile(const std::string& e) { return e == ".PLI" || e == ".Q2R"; }

// False for NaN and for infinities. Parameters go by value, so fields of packed records can be
// passed directly.
bool PmFinite(f32 x, f32 y) { return std::isfinite(x) && std::isfinite(y); }

std::string PmProjectFolder() { return ProgramDir + "PROJECT\\"; }

// The editor's state while it runs.
struct TProfileEditor {
    TProfileDialogRecord record{};
    TScreenWindow window;
    std::array<TButtonRec, kPmButtons> buttons{};
    // Picks what the last button does: 0 prepares free-hand drawing, 1 chooses a project file, 2
    // hides the button and shortens the window.
    u8 mode = 0;
};
// Global because the paint callback takes no arguments. The pointer owns the editor, and null
// means that none is running.
TProfileEditor* ActiveProfileEditor = nullptr;

// k must be 2 to 8, since k - 2 indexes the icon table. In mode 1 the last button shows the disk
// icon, as it then opens a file.
void PmDrawFormButton(const TProfileEditor& e, i32 k, bool pressed) {
    const char* icon = k == 8 && e.mode == 1 ? "PolyDisk" : kPmFormIcons[k - 2];
    DrawIconButtonCentred(icon, e.buttons[std::size_t(k)], 0, pressed);
}

// Handed to OpenScreenWindowCB as the repaint callback and also called directly after opening and
// dragging. It takes all positions from the stored window and buttons, so PmPlaceButtons has to
// run before it when the window has moved.
void PmPaintEditor() {
    if (!ActiveProfileEditor) return;
    TProfileEditor& e = *ActiveProfileEditor;
    const TScreenWindow& w = e.window;
    HideMouseCursor();
    DrawStyledButton(w.left, w.top, w.right, 19, " ", w.bottom);
    DrawGlossCaption(w.left, w.top, w.right - 28, MessageText(kMsgPmEditorTitle, -39), w.top + 22);
    DrawIconButtonCentred("Abbruch", e.buttons[1], 0, false);
    for (i32 k = 2; k < kPmButtons; ++k)
        if (e.buttons[std::size_t(k)].visible) PmDrawFormButton(e, k, false);
}

void PmPlaceButtons(TProfileEditor& e);

void PmLayOutEditor(TProfileEditor& e) {
    // 60 pixels per form button: seven give 420, six in mode 2 give 360.
    const i32 inner = e.mode == 2 ? 360 : 420;
    TScreenWindow& w = e.window;
    w.left = i16(ScreenWidth - kPmEditorWidth);
    w.right = ScreenWidth;
    // On a screen 1080 high with seven buttons, top is 1080 - 420 - 82 = 578 and bottom 578 + 420
    // + 34 = 1032. On a low screen top stops at 0 and the window may run past the lower edge.
    w.top = i16(std::max<i32>(ScreenHeight - inner - 82, 0));
    w.bottom = i16(w.top + inner + 34);
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    PmPlaceButtons(e);
}

// The buttons at the window's place (again after a drag).
void PmPlaceButtons(TProfileEditor& e) {
    // Button rectangles are absolute screen coordinates derived from the window, so they go stale
    // as soon as it moves. Each form button is 56 high in a step of 60: the first spans top + 30
    // to top + 86, the last top + 390 to top + 446.
    const TScreenWindow& w = e.window;
    e.buttons[0] = ButtonRec(1, w.left, w.top, w.right - 49, w.top + 22);
    e.buttons[1] = ButtonRec(1, w.right - 26, w.top + 4, w.right - 3, w.top + 26);
    for (i32 k = 0; k < 7; ++k)
        e.buttons[std::size_t(k + 2)] =
            ButtonRec(1, w.left + 28, w.top + 30 + 60 * k, w.right - 28, w.top + 86 + 60 * k);
    // Has to follow the loop, which assigns buttons[8] anew on each call.
    if (e.mode == 2) e.buttons[8].visible = 0;
}

// The number of the visible button under the point, or -1. Hidden buttons are passed over, which
// is what disables the last form in mode 2.
i32 PmButtonAt(const TProfileEditor& e, i16 x, i16 y) {
    for (i32 k = 0; k < kPmButtons; ++k)
        if (e.buttons[std::size_t(k)].visible && PointInRect(e.buttons[std::size_t(k)], x, y)) return k;
    return -1;
}

// ---- The forms ----------------------------------------------------------------------

void PmReal(TParamField& f, i16 label, f32 value, f32 min, f32 max) {
    // The value is clamped first, so the dialog opens with a number that its own limits accept.
    SetParamField(f, MessageText(label, -39), std::clamp(value, min, max), 'S', min, max, 8, 3);
}

void PmMirror(TParamField& f, u8 mirror) {
    SetParamField(f, MessageText(kMsgPmMirror, -39), mirror ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
}

// A control point of the shape (0 quadratic, 1 and 2 the cubic ones) kept
// within 0..e and 0..h; the fields are copied out of the packed record.
void PmClampShapePoint(TProfileShape& s, int which) {
    // Works on local copies because ClampControlPoint takes references, which must not bind to
    // packed fields.
    f32 x = which == 0 ? s.quadX : which == 1 ? s.cubic1X : s.cubic2X;
    f32 y = which == 0 ? s.quadY : which == 1 ? s.cubic1Y : s.cubic2Y;
    ClampControlPoint(x, y, s.endX, s.height);
    if (which == 0) s.quadX = x, s.quadY = y;
    else if (which == 1) s.cubic1X = x, s.cubic1Y = y;
    else s.cubic2X = x, s.cubic2Y = y;
}

// The values of a form dialog; false when cancelled.
bool PmFormDialog(TProfileShape& s, i32 form) {
    // Forms 0 to 2 share one set of fields, 4 is the quadratic curve and the last branch the cubic
    // one; form 3 has its own dialog in PmRunForm. Every set keeps height in field 0, start flat
    // in field 1 and mirror in the last field, and the common read-back below relies on that.
    std::array<TParamField, kParamOutputRecord> f{};
    i32 n = 0;
    i16 title = kMsgPmSlopeTitle;
    if (form <= 2) {
        title = form == 0 ? kMsgPmSlopeTitle : kMsgPmArcTitle;
        PmReal(f[0], kMsgProfileHeight, s.height, 0.01f, kPmMax);
        PmReal(f[1], kMsgPmStartFlat, s.startFlat, 0, kPmMax);
        PmReal(f[2], kMsgPmAngle, s.angle, 0, 89.99f);
        PmMirror(f[3], s.mirror);
        n = 4;
    } else if (form == 4) {
        title = kMsgPmParabolaTitle;
        PmClampShapePoint(s, 0);
        PmReal(f[0], kMsgProfileHeight, s.height, 0.01f, kPmMax);
        PmReal(f[1], kMsgPmStartFlat, s.startFlat, 0, kPmMax);
        PmReal(f[2], kMsgPmEndX, s.endX, 0, kPmMax);
        PmReal(f[3], kMsgPmControlX, s.quadX, 0, kPmMax);
        PmReal(f[4], kMsgPmControlY, s.quadY, 0, kPmMax);
        PmMirror(f[5], s.mirror);
        n = 6;
    } else {
        title = kMsgPmBezierTitle;
        PmClampShapePoint(s, 1);
        PmClampShapePoint(s, 2);
        PmReal(f[0], kMsgProfileHeight, s.height, 0.01f, kPmMax);
        PmReal(f[1], kMsgPmStartFlat, s.startFlat, 0, kPmMax);
        PmReal(f[2], kMsgPmEndX, s.endX, 0, kPmMax);
        PmReal(f[3], kMsgPmControlX, s.cubic1X, 0, kPmMax);
        PmReal(f[4], kMsgPmControlY, s.cubic1Y, 0, kPmMax);
        PmReal(f[5], kMsgPmControl2X, s.cubic2X, 0, kPmMax);
        PmReal(f[6], kMsgPmControl2Y, s.cubic2Y, 0, kPmMax);
        PmMirror(f[7], s.mirror);
        n = 8;
    }
    const u8 result = ParamDialogHelp(MessageText(title, -39), f, n, "", 0, 0);
    // Cancelling drops what was typed, but the control points of a curve form stay clamped as they
    // were before the dialog opened.
    if (result == 3) return false;
    s.height = f[0].Value;
    s.startFlat = f[1].Value;
    s.mirror = f[std::size_t(n - 1)].Value != 0 ? 1 : 0;
    if (form <= 2) {
        s.angle = f[2].Value;
        // Form 0 gives code 1, form 1 code 2 and form 2 code 3, so these shape codes must stay in
        // form order.
        s.code = u8(form + 1);
        // A slope with practically neither start flat nor angle gets a start flat of 0.01, and the
        // user is told. For example, 0.0005 with angle 0 is raised, while 0.001 with angle 0
        // stays.
        if (form == 0 && s.startFlat < 0.001f && s.angle < 0.01f) {
            s.startFlat = 0.01f;
            ShowInfo(MessageText(kMsgPmSlopeStartFlatRaised, -39));
        }
    } else if (form == 4) {
        s.endX = f[2].Value;
        s.quadX = f[3].Value;
        s.quadY = f[4].Value;
        // The fields accept control values up to 9999.99 whatever the end and height are, so the
        // point is clamped again against the new ones: with endX 2 a control x of 5 becomes 2. It
        // must follow the assignment of height and endX.
        PmClampShapePoint(s, 0);
        s.code = kProfileQuadBezier;
    } else {
        s.endX = f[2].Value;
        s.cubic1X = f[3].Value;
        s.cubic1Y = f[4].Value;
        s.cubic2X = f[5].Value;
        s.cubic2Y = f[6].Value;
        // Same reason as for the quadratic point: both limits may just have changed.
        PmClampShapePoint(s, 1);
        PmClampShapePoint(s, 2);
        s.code = kProfileCubicBezier;
    }
    return true;
}

// The profile in VekAR2.TMP shown in the preview window and saved under a
// name the user chooses in the project folder.
void PmPreviewAndSave(TProfileShape& s) {
    // Expects the profile already written to kProfileEditorFile. The preview window stays open
    // behind the file dialog, so the user sees the curve while naming it.
    TScreenWindow w;
    w.left = i16(ScreenWidth - 232);
    w.right = ScreenWidth;
    w.top = 64;
    w.bottom = 207;
    w.rows = RowsForHeight(w.bottom - w.top + 1);
    OpenScreenWindow(w);
    DrawStyledButton(w.left, w.top, w.right, 19, " ", w.bottom);
    DrawGlossCaption(w.left, w.top, w.right, MessageText(kMsgPmPreviewTitle, -39), w.top + 25);
    DrawFileInBox(kProfileEditorFile, ButtonRec(1, w.left + 4, w.top + 28, w.right - 4, w.bottom - 4));
    EnsureFolderExists(PmProjectFolder());
    std::string name;
    SelectFile(PmProjectFolder(), ".PLI", kPliFileKind, 1, name);
    // An empty name means that nothing was chosen: no file is written and the shape code falls
    // back to flat, so the caller does not take the shape as made.
    if (!name.empty()) TransferVectorFile(kProfileEditorFile, name, kTransferReplace | kTransferDropHeader, -1);
    else s.code = kProfileFlat;
    s.fileName = name;
    CloseScreenWindow(w);
}

void PmRunForm(TProfileShape& s, i32 form) {
    if (form == 3) {
        // Locals again, as ArcDialog changes its arguments and the shape is packed. A cancelled
        // dialog leaves the shape as it was.
        f32 r = s.radius, d = s.depth, factor = s.heightFactor;
        if (!ArcDialog(r, d, factor)) return;
        s.radius = r;
        s.depth = d;
        s.heightFactor = factor;
        // The arc dialog does not ask for these, so values left by an earlier form are cleared.
        s.startFlat = 0;
        s.endFlat = 0;
        s.mirror = 0;
        s.code = kProfileCircleSegment;
    } else if (!PmFormDialog(s, form)) {
        return;
    }
    // No form dialog has a field for the end flat, so a stored value must not reach the generator.
    s.endFlat = 0;
    std::vector<TVectorRecord> records(kProfileShapeRecordsMax + 1);
    i32 count = 0;
    // At least one segment is asked for, even when CurveSegmentCount is zero or negative. The
    // generator sets count, and that many records are written.
    GenerateProfileShape(s, records.data(), count, std::max<i32>(CurveSegmentCount, 1));
    WriteRecordFile(kProfileEditorFile, records.data(), count);
    PmPreviewAndSave(s);
}

// Free-hand drawing: the drawing area, the view on it and help lines on its
// borders.
void PmPrepareDrawing(TProfileDialogRecord& rec) {
    // The size of the last drawing area is offered as the default. Cancelling returns before the
    // area or the help lines are touched.
    TExtent2D& area = rec.shape.extent;
    std::array<TParamField, kParamOutputRecord> f{};
    PmReal(f[0], kMsgProfileHeight, area.max.y - area.min.y, 0.1f, kPmMax);
    PmReal(f[1], kMsgPmDrawAreaWidth, area.max.x - area.min.x, 0.1f, kPmMax);
    if (ParamDialogHelp(MessageText(kMsgPmDrawAreaTitle, -39), f, 2, "", 0, 0) == 3) return;
    const f32 height = f[0].Value, width = f[1].Value;
    // The new area starts at the origin, whatever corner the stored one had; just its width and
    // height were asked for.
    area.min.x = 0;
    area.min.y = 0;
    area.max.x = width;
    area.max.y = height;
    // The user's help lines are kept once in record 44; the drawing area's
    // borders become the help lines.
    THelpLineTable lines{}, copy{};
    ReadHelpLineTable(lines);
    ReadParamRecord(kHelpLinesCopyRecord, &copy, kHelpLineRecordBytes);
    // spare serves as the "already saved" flag of the copy. Without it, a second drawing would
    // overwrite the user's own lines with the borders of the first area.
    if (copy.spare == 0) {
        copy = lines;
        copy.spare = 1;
        WriteParamRecord(kHelpLinesCopyRecord, &copy, kHelpLineRecordBytes);
    }
    // Read before the deletion and put back after it, so the user's snap setting carries over to
    // the border lines.
    const u8 snap = lines.snap;
    DeleteAllHelpLines(lines);
    lines.shown = 1;
    lines.snap = snap;
    // True adds a line at an x position, false one at a y position: left and right border, then
    // bottom and top.
    AddHelpLine(lines, true, 0);
    AddHelpLine(lines, true, width);
    AddHelpLine(lines, false, 0);
    AddHelpLine(lines, false, height);
    WriteHelpLineTable(lines);
    // The running setting has to follow the table just written. As shown was set to 1 above, snap
    // alone decides here.
    StartupSettings.HelpLineSnap = lines.shown != 0 && lines.snap != 0;
    // A margin of a tenth on each side keeps the borders visible: an area of 10 by 3 is shown from
    // -1 to 11 and from -0.3 to 3.3.
    TExtent2D view = area;
    view.min.x -= width / 10;
    view.max.x += width / 10;
    view.min.y -= height / 10;
    view.max.y += height / 10;
    RedrawView(kSelectionFile, view, 2);
}

void PmMarkRecord(f32 x, f32 y) {
    SetDrawColor(kPmMarkColour);
    if (PmFinite(x, y)) DrawPointMark(1, x, y);
}

void PmRedraw() { RedrawScreen(2); }

// Extent over the records of kinds 10 to 12; contours counts those of kind 11. Without a matching
// record the extent stays inverted (min 1e30, max -1e30), so callers should pass records that hold
// points.
void PmExtent(const std::vector<TVectorRecord>& recs, f32& minX, f32& minY, f32& maxX, f32& maxY, i32& contours) {
    minX = minY = 1e30f;
    maxX = maxY = -1e30f;
    contours = 0;
    for (const TVectorRecord& r : recs) {
        if (r.kind < 10 || r.kind > 12) continue;
        if (r.kind == 11) ++contours;
        const f32 x = r.x, y = r.y;  // packed fields: by value
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
}

}  // namespace

// The upper limit is applied last and wins if endX or height is below zero. With endX 2, x = -1
// becomes 0 and x = 5 becomes 2.
void ClampControlPoint(f32& x, f32& y, f32 endX, f32 height) {
    x = std::min(std::max(x, 0.0f), endX);
    y = std::min(std::max(y, 0.0f), height);
}

void SanitiseProfileDialogRecord(TProfileDialogRecord& record) {
    // The reals of the record by offset: the record is packed, so they are
    // copied out and back rather than referenced.
    struct TPmLimit {
        // Counted from the start of the dialog record. The offsetof rows are offsets within
        // TProfileShape, so the shape has to remain the first member of the record; the last four
        // rows are plain numbers and must be adjusted by hand if the layout changes.
        std::size_t offset;
        f32 fallback, min, max;
    };
    const TPmLimit limits[] = {
        {offsetof(TProfileShape, height), 1.0f, 0.01f, kPmMax},
        {offsetof(TProfileShape, startFlat), 0.1f, 0, kPmMax},
        {offsetof(TProfileShape, angle), 0, 0, 89.99f},
        {offsetof(TProfileShape, endFlat), 0, 0, kPmMax},
        {offsetof(TProfileShape, endX), 2.0f, 0, kPmMax},
        {offsetof(TProfileShape, quadX), 0.1f, 0, kPmMax},
        {offsetof(TProfileShape, quadY), 0, 0, kPmMax},
        {offsetof(TProfileShape, cubic1X), 1.0f, 0, kPmMax},
        {offsetof(TProfileShape, cubic1Y), 1.0f, 0, kPmMax},
        {offsetof(TProfileShape, cubic2X), 1.2f, 0, kPmMax},
        {offsetof(TProfileShape, cubic2Y), 0, 0, kPmMax},
        {offsetof(TProfileShape, radius), 10.0f, 0, 9999.999f},
        {offsetof(TProfileShape, depth), 8.0f, -9999.999f, 9999.999f},
        {offsetof(TProfileShape, heightFactor), 1.0f, 0, 9999.999f},
        {1, 0, -kPmMax, kPmMax},   // drawing area minimum x
        {5, 0, -kPmMax, kPmMax},   // minimum y
        {10, 10.0f, -kPmMax, kPmMax},  // maximum x
        {14, 3.0f, -kPmMax, kPmMax},   // maximum y
    };
    u8* bytes = reinterpret_cast<u8*>(&record);
    // The fallback is for NaN; other values, infinities included, go to the nearest limit. A
    // height of NaN becomes 1.0, but a height of 0 becomes 0.01. memcpy is used because offsets
    // such as 1 and 5 are not aligned for a float.
    for (const TPmLimit& l : limits) {
        f32 v = 0;
        std::memcpy(&v, bytes + l.offset, 4);
        v = std::isnan(v) ? l.fallback : std::clamp(v, l.min, l.max);
        std::memcpy(bytes + l.offset, &v, 4);
    }
    if (record.shape.mirror > 1) record.shape.mirror = 1;
    // An unknown code would select no valid shape, so it is treated as flat.
    if (record.shape.code > kProfileCircleSegment) record.shape.code = kProfileFlat;
}

// Reading and sanitising belong together: the stored bytes are taken as they are, and the form
// dialogs and the drawing area start from these values.
void ReadProfileDialogRecord(TProfileDialogRecord& record) {
    ReadParamRecord(kProfileDialogRecord, &record, kProfileDialogBytes);
    SanitiseProfileDialogRecord(record);
}

// Lays out a temporary editor, so neither the screen nor a running editor is touched. The
// rectangle is that of a freshly opened window, not of one that was dragged; button is clamped to
// 0 to 8.
TButtonRec ProfileEditorButtonRect(u8 mode, i32 button) {
    TProfileEditor e;
    e.mode = mode;
    PmLayOutEditor(e);
    return e.buttons[std::size_t(std::clamp(button, 0, kPmButtons - 1))];
}

void PolylineProfileEditor(u8 mode) {
    // The new editor must be in place before the window opens, because PmPaintEditor reads it
    // through the global pointer.
    delete ActiveProfileEditor;
    ActiveProfileEditor = new TProfileEditor{};
    TProfileEditor& e = *ActiveProfileEditor;
    e.mode = mode;
    PmLayOutEditor(e);
    // Emptied at the start, so that after a cancel no profile of an earlier run is found in the
    // work file.
    CreateEmptyFile(kProfileEditorFile);
    ReadProfileDialogRecord(e.record);
    // The other values are kept as defaults for the dialogs, but the code starts flat; leaving by
    // cancel therefore stores a flat profile.
    e.record.shape.code = kProfileFlat;
    HideMouseCursor();
    OpenScreenWindowCB(PmPaintEditor, e.window);
    PmPaintEditor();
    for (;;) {
        // Without a backend no mouse input can end the loop, so it is left here and the record is
        // still saved below.
        if (!ActiveBackend()) break;
        TrackViewCursorPlain();
        if (MouseButtons() != 2) continue;
        i16 mx = 0, my = 0;
        ReadMouse(mx, my);
        const i32 b = PmButtonAt(e, mx, my);
        // The title strip moves the window. The buttons are placed again before painting,
        // otherwise clicks would be tested at the old position.
        if (b == 0) {
            DragScreenWindow(e.window);
            PmPlaceButtons(e);
            PmPaintEditor();
            continue;
        }
        if (b < 1) continue;
        // Waits out the press, so that it does not carry on into the dialog opened next.
        WaitMouseRelease();
        if (b == 1) break;
        PmDrawFormButton(e, b, true);
        const i32 form = b - 2;
        // Forms 0 to 5 end the editor after one run, also when their dialog was cancelled; the
        // code then is still flat.
        if (form < 6) {
            PmRunForm(e.record.shape, form);
            break;
        }
        // The view is redrawn or a file dialog opens: the window goes first.
        CloseScreenWindowCB(e.window);
        // Mode 0 leaves the code flat, since the curve is yet to be drawn; what gets stored is the
        // new drawing area.
        if (e.mode == 0) PmPrepareDrawing(e.record);
        else {
            std::string chosen;
            ChooseProjectProfile(kProfileEditorFile, chosen, 255);
            e.record.shape.fileName = chosen;
            e.record.shape.code = kProfileFromFile;
        }
        // This way out saves and frees by itself, as the common end below would close the window a
        // second time.
        WriteParamRecord(kProfileDialogRecord, &e.record, kProfileDialogBytes);
        delete ActiveProfileEditor;
        ActiveProfileEditor = nullptr;
        return;
    }
    WriteParamRecord(kProfileDialogRecord, &e.record, kProfileDialogBytes);
    CloseScreenWindowCB(e.window);
    delete ActiveProfileEditor;
    ActiveProfileEditor = nullptr;
}

void InitProfileMenu() {
    delete ActiveProfileEditor;
    ActiveProfileEditor = nullptr;
}

// Copies a profile into a wide work file without its header records and without points that are
// not finite. Returns true when at least one record was written.
bool ProfileFileToWork(const std::string& source, const std::string& target) {
    if (PmUpperExtension(target) != ".TMP") {
        CreateEmptyFile(target);
        ShowInfo(MessageText(kMsgPmWrongProfileTarget, -39));
        return false;
    }
    const std::string e = PmUpperExtension(source);
    std::vector<TVectorRecord> out;
    if (PmNarrowProfile(e)) {
        std::vector<TQ2RRecord> in;
        ReadPointFile(source, in);
        TellProfileRecordCut(source, i32(sizeof(TQ2RRecord)), i64(in.size()));
        for (const TQ2RRecord& r : in) {
            // In narrow files header kinds are dropped wherever they stand. Kind 16 becomes 10,
            // and the missing third coordinate is set to 0.
            if (IsProfileHeaderKind(r.kind) || !PmFinite(r.x, r.y)) continue;
            out.push_back(MakeRecord(r.kind == 16 ? 10 : r.kind, r.x, r.y, 0.0f));
        }
    } else if (PmWideProfile(e)) {
        std::vector<TVectorRecord> in;
        ReadRecordFile(source, in);
        TellProfileRecordCut(source, i32(sizeof(TVectorRecord)), i64(in.size()));
        // In wide files just the leading run of header kinds is skipped; the records after it keep
        // their kinds.
        std::size_t first = 0;
        while (first < in.size() && IsProfileHeaderKind(in[first].kind)) ++first;
        for (std::size_t k = first; k < in.size(); ++k)
            if (PmFinite(in[k].x, in[k].y)) out.push_back(in[k]);
    }
    // Written even when nothing was read or the source extension is unknown, so the target does
    // not keep an earlier profile.
    WriteRecordFile(target, out.data(), i32(out.size()));
    return !out.empty();
}

// Index of the first record that breaks a left-to-right profile, or -1. The first record is tested
// for finite coordinates but not for its kind; each later one must be of kind 10 or 16.
i32 FirstDescendingRecord(const std::string& fileName) {
    const std::string e = PmUpperExtension(fileName);
    std::vector<TVectorRecord> recs;
    if (PmNarrowProfile(e)) {
        std::vector<TQ2RRecord> in;
        ReadPointFile(fileName, in);
        for (const TQ2RRecord& r : in) recs.push_back(MakeRecord(r.kind, r.x, r.y));
    } else {
        ReadRecordFile(fileName, recs);
    }
    if (!recs.empty() && !PmFinite(recs[0].x, recs[0].y)) return 0;
    for (std::size_t k = 1; k < recs.size(); ++k) {
        const TVectorRecord& r = recs[k];
        // Compared with the record directly before, and steps back below 0.001 pass. For x = 0, 5,
        // 4.9995, 4.998 the third record is accepted (back 0.0005) and the fourth gives index 3
        // (back 0.0015).
        const bool ascending = PmFinite(r.x, r.y) && !(recs[k - 1].x - r.x >= 0.001f);
        if (!ascending || (r.kind != 10 && r.kind != 16)) return i32(k);
    }
    return -1;
}

// Marks the offending point on the screen and shows an error, but leaves the file as it is. The
// file is read a second time to get the point, hence the index checks.
bool CheckProfileAscending(const std::string& fileName) {
    const i32 bad = FirstDescendingRecord(fileName);
    if (bad < 0) return true;
    std::vector<TVectorRecord> recs;
    if (PmNarrowProfile(PmUpperExtension(fileName))) {
        std::vector<TQ2RRecord> in;
        ReadPointFile(fileName, in);
        if (std::size_t(bad) < in.size()) PmMarkRecord(in[std::size_t(bad)].x, in[std::size_t(bad)].y);
    } else {
        ReadRecordFile(fileName, recs);
        if (std::size_t(bad) < recs.size()) PmMarkRecord(recs[std::size_t(bad)].x, recs[std::size_t(bad)].y);
    }
    ShowError(MessageText(kMsgProfileDescending, -39));
    return false;
}

void ChooseProjectProfile(const std::string& target, std::string& chosen, i32 maximumLength) {
    chosen.clear();
    std::string name;
    SelectFile(PmProjectFolder(), ".PLI", kPliFileKind, 0, name);
    if (name.empty()) return;
    // Just the name handed back is shortened; the file itself is opened by its full name.
    chosen = name.substr(0, std::size_t(std::max(maximumLength, 0)));
    // A file too short for one narrow record leaves the target untouched, though chosen already
    // holds its name.
    if (FileSizeOf(name) < i64(sizeof(TQ2RRecord))) return;
    ProfileFileToWork(name, target);
    CheckProfileAscending(target);
}

void LoadProjectProfile(const std::string& target) {
    std::string chosen;
    ChooseProjectProfile(target, chosen, 255);
}

// Each question answered with no ends the export, except the one about moving to zero. Reversing
// and removing steps are written back to fileName at once, so they remain even if the export is
// cancelled later.
void ExportSelectionAsProfile(const std::string& fileName) {
    if (!EnsureCheckedSelection()) return;
    std::vector<TVectorRecord> recs;
    ReadRecordFile(fileName, recs);
    if (recs.empty()) return;
    f32 minX, minY, maxX, maxY;
    i32 contours = 0;
    PmExtent(recs, minX, minY, maxX, maxY, contours);
    if (contours > 1) {
        ShowInfo(MessageText(kMsgPmSeveralContours, -39));
        return;
    }
    // The profile runs from left to right.
    const f32 x0 = recs.front().x, x1 = recs.back().x, tolerance = (maxX - minX) / 10;
    if (!(x0 < x1 && x0 <= minX + tolerance && x1 >= maxX - tolerance)) {
        PmRedraw();
        ShowContourDirections(fileName, false);
        bool yes = false;
        AskTwoLines(MessageText(kMsgPmReverseQuestion1, -39), MessageText(kMsgPmReverseQuestion2, -39), yes);
        if (!yes) return;
        ReverseContoursInPlace(recs);
        WriteRecordFile(fileName, recs.data(), i32(recs.size()));
        PmRedraw();
    }
    // Steps back in x.
    bool marked = false;
    // Marks every step back before asking, so the user sees all places. The limit of 0.0001 is
    // finer than the 0.001 of FirstDescendingRecord.
    for (std::size_t k = 1; k < recs.size(); ++k)
        if (recs[k - 1].x - recs[k].x >= 0.0001f) {
            PmMarkRecord(recs[k].x, recs[k].y);
            marked = true;
        }
    if (marked) {
        bool yes = false;
        AskTwoLines(MessageText(kMsgProfileDescending, -39), MessageText(kMsgPmRemoveSteps, -39), yes);
        if (!yes) return;
        // Compares with the last point kept, not with the direct predecessor. For x = 0, 5, 3, 4,
        // 6 just the 3 is marked, but the 4 goes too, as it still lies behind 5; 0, 5, 6 remain.
        std::vector<TVectorRecord> kept = {recs.front()};
        for (std::size_t k = 1; k < recs.size(); ++k)
            if (!(kept.back().x - recs[k].x >= 0.0001f)) kept.push_back(recs[k]);
        recs.swap(kept);
        WriteRecordFile(fileName, recs.data(), i32(recs.size()));
        PmRedraw();
    }
    // Measured again, because removed points may have formed the edge of the extent.
    PmExtent(recs, minX, minY, maxX, maxY, contours);
    if (std::fabs(minX) > 0.001f || std::fabs(minY) > 0.001f) {
        bool yes = false;
        AskTwoLines(MessageText(kMsgPmMoveToZero1, -39), MessageText(kMsgPmMoveToZero2, -39), yes);
        if (yes)
            for (TVectorRecord& r : recs) {
                // Shifts the records in memory alone; the selection file keeps its place on the
                // drawing.
                r.x -= minX;
                r.y -= minY;
            }
    }
    ShortString<255> folder;
    ReadParamRecord(kProfileExportFolderRecord, &folder, 256);
    std::string name;
    SelectFile(folder.Str(), ".PLI", kPliFileKind, 1, name);
    // Tested before the folder is stored, so a cancelled dialog keeps the remembered one.
    if (name.empty()) return;
    folder = FileDirOf(name);
    WriteParamRecord(kProfileExportFolderRecord, &folder, 256);
    WriteRecordFile(kProfileEditorFile, recs.data(), i32(recs.size()));
    TransferVectorFile(kProfileEditorFile, name, kTransferReplace | kTransferDropHeader, -1);
    PmRedraw();
}

// True when each contour ends on its first point. An empty selection counts as open, and so does
// one with a record of a kind other than 10 or 11.
bool SelectionIsClosed() {
    std::vector<TVectorRecord> recs;
    ReadRecordFile(kSelectionFile, recs);
    if (recs.empty()) return false;
    std::size_t start = 0;
    auto closed = [&](std::size_t end) {  // the contour of records start..end-1
        if (end - start == 1) return true;
        return SameRecordPoint2(recs[start], recs[end - 1]);
    };
    for (std::size_t k = 0; k < recs.size(); ++k) {
        if (recs[k].kind != 10 && recs[k].kind != 11) return false;
        // A record of kind 11 ends the contour before it. The very first record has none before
        // it, hence k > 0.
        if (recs[k].kind == 11 && k > 0) {
            if (!closed(k)) return false;
            start = k;
        }
    }
    // The last contour has no following start record to trigger its test.
    return closed(recs.size());
}

void SelectionToFrame() {
    if (!EnsureCheckedSelection()) return;
    if (!SelectionIsClosed()) ShowInfo(MessageText(kMsgPmFrameOpen, -39));
    else if (CheckPathCrossings(kSelectionFile, true, false, false)) ShowInfo(MessageText(kMsgPmFrameCrossing, -39));
    else {
        // These steps work on the selection file itself, so the selection is altered as well; the
        // frame file receives the finished result. They run after the tests, when the contours are
        // known to be closed and free of reported crossings.
        JoinPathPieces(kSelectionFile, 1, 0, 0.0f);
        ReverseContours(kSelectionFile, kPmFrameColour);
        SnapPointsToGrid(kSelectionFile, 0, 0.001f);
        CopyVectorFile(kSelectionFile, kFrameFile);
    }
    ClearPromptArea();
}

void FillProfileMenu(TMenuList& menu) {
    InitMenuList(menu);
    i16 mx = 0, my = 0;
    ReadMouse(mx, my);
    menu.X = mx;
    menu.Y = i16(my - 32);
    menu.Title = MessageText(kMsgProfileMenuTitle, -39);
    const i16 texts[5] = {kMsgProfileMenuEditor, kMsgProfileMenuImport, kMsgProfileMenuExport,
                          kMsgProfileMenuFrameBack, kMsgProfileMenuFrame};
    const char* icons[5] = {"GRENZEN", "IMPORT", "EXPGRAFI", "IMPORT", "EXPGRAFI"};
    for (i32 k = 0; k < 5; ++k) {
        menu.Captions[std::size_t(k)] = MessageText(texts[k], -39);
        menu.Keywords[std::size_t(k)] = icons[k];
    }
    // The entry that brings the frame back is blocked when the frame file holds no records.
    // ProfileMenuCommand tests the same state value 3.
    if (FileRecordCount(kFrameFile) <= 0) menu.States[3] = 3;
    menu.Result = 1;
}

void ProfileMenuCommand() {
    TMenuList menu;
    FillProfileMenu(menu);
    // Taken before the menu runs, so that the choice is judged by the state FillProfileMenu set.
    const bool frame = menu.States[3] != 3;
    RunMenuList(menu);
    switch (menu.Result) {
    case 1: PolylineProfileEditor(0); break;
    case 2:
        // Has to come before loading, because the profile is written over the selection file.
        MergeSelection();
        LoadProjectProfile(kSelectionFile);
        // A single point is no curve: the selection is reported as present from two records on.
        // This also covers a cancelled file dialog that leaves the file without records.
        if (FileRecordCount(kSelectionFile) > 1) {
            SelectionPresent = 1;
            PmRedraw();
        }
        break;
    case 3: ExportSelectionAsProfile(kSelectionFile); break;
    case 4:
        // Guards against a result of 4 although the entry was blocked, which would replace the
        // selection with an empty frame.
        if (!frame) break;
        MergeSelection();
        TransferVectorFile(kFrameFile, kSelectionFile, kTransferReplace | kTransferDraw, kPmFrameColour);
        SelectionPresent = 1;
        break;
    case 5: SelectionToFrame(); break;
    default: break;
    }
}

}  // namespace quor
