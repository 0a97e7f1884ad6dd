/*
 * Runs the modal profile dialog: the user changes five numbers, sees the shape redrawn after each
 * edit, and leaves with OK, cancel, or an opened or drawn profile. ChooseProfileFile is the outer
 * entry: it picks a name, loads the values remembered for the kind, calls ProfileFileDialog and
 * stores the values again only after OK. The dialog's state is one heap object behind
 * ActiveProfileDialog, which the paint callback reads, so it has to exist before the window opens.
 * LayOutProfileDialog must run before painting or hit testing, because both use its rectangles.
 */
#include "relief/ProfileFileDialog.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/DisplayText.h"
#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ProfileMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "shell/HelpWindow.h"
#include "ui/FileSelection.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/OwnButtons.h"
#include "ui/Steppers.h"

namespace quor {

// Held globally because PdPaint is handed to the window as a callback without arguments;
// ProfileFileDialog creates the object and deletes it on its way out.
ProfileDialogState* ActiveProfileDialog = nullptr;

namespace {

constexpr TFileKind kPdPliKind = 5;
// Stored as the shape code of the dialog record once a file was opened; a nonzero code is what
// lets PdEditorProfilePresent accept the record's file name.
constexpr u8 kPdOpenedFlag = 6;
constexpr i32 kPdWidth = 328;
// Indexed by button number, so slot 0 stays empty for the title strip, which has no icon.
const char* const kPdIcons[6] = {"", "Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};

bool PdHasFolder(const std::string& name) { return name.find_first_of("\\/") != std::string::npos; }


// Rows count in 16-pixel character cells of the screen, not from the window's top, so that labels
// placed by pixel and numbers placed by CellText share a line: with first row 18, value 2 lies at
// 288 + 32 = 320.
i32 PdValueRowY(const ProfileDialogState& s, i32 i) { return s.firstValueRow * 16 + 16 * i; }

void PdDrawValues(const ProfileDialogState& s) {
    const TScreenWindow& w = s.window;
    for (i32 i = 0; i < 5; ++i) {
        SetDrawColor(274);
        TextOutDos(w.left + 16, PdValueRowY(s, i) + 4, MessageText(i16(kMsgProfileValueLabel1 + i), -29));
        CellText(s.valueColumn, s.firstValueRow + i, FormatReal(8, 3, s.values[std::size_t(i)]), kWhite, kBlack, false);
    }
}


// The window body goes first because the icons, frame, caption, values and preview are drawn over
// it. Without an open dialog there is nothing to paint.
void PdPaint() {
    if (!ActiveProfileDialog) return;
    const ProfileDialogState& s = *ActiveProfileDialog;
    const TScreenWindow& w = s.window;
    HideMouseCursor();
    DrawStyledButton(w.left, w.top, w.right, 12, MessageText(kMsgProfileDialogTitle, -39), w.bottom);
    for (i32 k = kPdCancel; k <= kPdHelp; ++k) DrawIconButtonCentred(kPdIcons[k], s.buttons[std::size_t(k)], 260, false);
    DrawSunkenFrame(w.left + 4, w.top + 27, w.right - 4, w.bottom - 4);
    std::string caption = " ";
    FitTextFromLeft(ProfileCaptionName(s.name), w.right - w.left - 12, caption);
    DrawGlossCaption(w.left + 4, w.top + 26, w.right - 4, caption, w.top + 47);
    PdDrawValues(s);
    DrawTextButton(MessageText(kMsgProfileEditorButton, -39), s.buttons[kPdEditor], 260, 274, false);
    DrawProfileShapePreview(s);
}

// The first visible rectangle holding the point wins, in button order; -1 means that no button was
// hit.
i32 PdButtonAt(const ProfileDialogState& s, i16 x, i16 y) {
    for (i32 k = 0; k < kProfileDialogButtons; ++k)
        if (s.buttons[std::size_t(k)].visible && PointInRect(s.buttons[std::size_t(k)], x, y)) return k;
    return -1;
}

// Writes the profile of the dialog to its name (kind 3 by the file's record
// size, with its own header). A write that failed is said; the file that
// was there stays.
void PdWrite(const ProfileDialogState& s, bool withHeader) {
    // The error state is cleared first so that an older error isn't reported as a failure of this
    // write, and the caller's state is put back afterwards.
    const i16 state = ReliefIoState;
    ReliefIoState = 0;
    if (s.kind == 3) WriteProfileFileByMode(s.values, 3, withHeader, s.name);
    else WriteProfileFile(s.values, s.kind, withHeader, s.name);
    if (ReliefIoState != 0) ShowErrorNumber(u16(kMsgWriteError));
    ReliefIoState = state;
}

// The record must have a nonzero code and the editor's file at least two records, since one point
// makes no line. The name is changed only on success.
bool PdEditorProfilePresent(std::string& name) {
    TProfileDialogRecord record{};
    ReadParamRecord(kProfileDialogRecord, &record, kProfileDialogBytes);
    if (record.shape.code == 0 || !ReliefFileExists(kProfileEditorFile) || FileRecordCount(kProfileEditorFile) < 2)
        return false;
    name = record.shape.fileName.Str();
    return true;
}

// The stepper's callback receives just a number, so the dialog and the value index it belongs to
// are passed through these two variables while the stepper runs.
ProfileDialogState* PdStepperDialog = nullptr;
i32 PdStepperField = 0;

void PdStepperPreview(f32 value) {
    if (!PdStepperDialog) return;
    PdStepperDialog->values[std::size_t(PdStepperField)] = value;
    PdDrawValues(*PdStepperDialog);
    DrawProfileShapePreview(*PdStepperDialog);
}

// Edits the current field; returns the field result (2 Enter, 3 Esc, 4 Up,
// 5 Down/Tab, other values as the editor gave them).
TFieldResult PdEditField(ProfileDialogState& s, i32 field) {
    const i32 v = field - kPdFirstValue;
    const TProfileValueLimit l = ProfileValueLimit(s.kind, v);
    f32& value = s.values[std::size_t(v)];
    TFieldResult result = 0;
    InputRealField3(value, s.valueColumn, i16(s.firstValueRow + v), l.max, l.min, result);
    // Result 9 from the number field opens the stepper for the same value.
    if (result == 9) {
        // The preview callback writes straight into the field that value refers to, so the old
        // number must be kept to undo a cancelled stepper (code 3).
        const f32 before = value;
        f32 stepped = value;
        u8 code = 0;
        PdStepperDialog = &s;
        PdStepperField = v;
        // The first three captions are consecutive texts, 2165 to 2167; the last two have numbers
        // of their own, 568 and 569.
        const i16 caption = v < 3 ? i16(kMsgProfileStepper1 + v) : v == 3 ? kMsgProfileStepper4 : kMsgProfileStepper5;
        StepperInput(MessageText(caption, -39), i16(ScreenWidth / 8), i16(14 + v), 1, stepped, l.min, l.max, l.step, 3,
                     code, PdStepperPreview);
        PdStepperDialog = nullptr;
        value = code == 3 ? before : std::clamp(stepped, l.min, l.max);
        result = code == 3 ? 0 : code;
    }
    // An infinity or NaN is replaced by the kind's default before it can reach the drawing.
    if (!std::isfinite(value)) value = DefaultProfileValues(s.kind)[std::size_t(v)];
    PdDrawValues(s);
    DrawProfileShapePreview(s);
    return result;
}

}  // namespace

// The name must be longer than the folder, so the folder's own path is not cut to nothing. The
// comparison is exact, including upper and lower case.
std::string ProfileCaptionName(const std::string& name) {
    const std::string folder = ReliefProjectFolder();
    if (name.size() > folder.size() && name.compare(0, folder.size(), folder) == 0)
        return DisplayPath(name.substr(folder.size()));
    return DisplayPath(name);
}

void DrawProfileMark(i32 type, i32 x, i32 y) {
    if (type == 8) {
        GdiFrameRect(x - 2, y - 2, x + 2, y + 2);
    } else {
        GdiLine(x - 3, y, x + 3, y);
        GdiLine(x, y - 3, x, y + 3);
    }
}

// Builds the shape once just to measure it; DrawProfileShapePreview builds it again to draw. Every
// early return leaves ok false, and the preview then stays an empty box.
TProfilePreviewFit ProfilePreviewFitOf(const TButtonRec& box, const TProfileValues& values, u8 kind) {
    TProfilePreviewFit f;
    std::vector<TVectorRecord> recs;
    TVectorRecord p0{}, p1{}, p2{}, p3{};
    i32 count = 0;
    f32 handle = 0;
    i16 result = 3;
    TProfileValues v = values;
    ClampProfileValues(v, kind);
    BuildBezierProfile(i16(kind & 1), p0, p1, v[0], v[1], v[2], v[3], v[4], p2, p3, recs, count, handle, result);
    if (result != 2 || count < 1) return f;
    recs.resize(std::size_t(count));
    // The line drawn from the last point, half of handle long, belongs to the picture, so its end
    // is measured too.
    recs.push_back(MakeRecord(10, recs.back().x + handle / 2, recs.back().y));
    f64 minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const TVectorRecord& r : recs) {
        minX = std::min(minX, f64(r.x)), maxX = std::max(maxX, f64(r.x));
        minY = std::min(minY, f64(r.y)), maxY = std::max(maxY, f64(r.y));
    }
    // Keeps the height 0 in view even when the whole shape lies above it.
    if (minY > 0) minY = 0;
    const f64 ew = maxX - minX, eh = maxY - minY;
    // Written as a negated comparison so that a NaN extent is turned away as well.
    if (!(ew >= 0.01) || !(eh >= 0.01)) return f;
    f.left = box.left + 6;
    f.top = box.top + 8;
    f.right = box.right - 6;
    f.bottom = box.bottom - 6;
    const f64 vw = f.right - f.left, vh = f.bottom - f.top;
    if (!(vw > 0) || !(vh > 5)) return f;
    // One scale serves both axes, so the shape isn't distorted; the tighter direction decides. In
    // a 300 x 132 area, a shape 1 wide and 2 high gives 127 / max(2, 0.44) = 63.5 pixels per unit,
    // while one 10 wide and 2 high gives 127 / max(2, 4.4), about 28.9.
    f.scale = (vh - 5) / std::max(eh, ew * vh / vw);
    const i32 border = ViewMargin / 2;
    f.left += border;
    f.bottom -= border;
    f.minX = minX;
    f.minY = minY;
    f.ok = true;
    return f;
}

// Derives everything from top alone, so after a drag one call puts all rectangles right again and
// the window returns to the right edge. With 21 rows, bottom is top + 335.
void LayOutProfileDialog(ProfileDialogState& s, i16 top) {
    TScreenWindow& w = s.window;
    w.left = i16(ScreenWidth - kPdWidth);
    w.right = ScreenWidth;
    w.top = top;
    w.rows = kProfileDialogRows;
    w.bottom = i16(top + 16 * kProfileDialogRows - 1);
    // The division snaps the value rows to the cell grid: top 95 gives 5 + 13 = 18, the row at
    // pixel 288. The distance to the window's top therefore varies by up to 15 pixels.
    s.firstValueRow = i16(w.top / 16 + 13);
    s.valueColumn = i16(w.right / 8 - 9);
    s.preview = ButtonRec(1, w.left + 8, w.top + 48, w.right - 8, w.top + 194);
    s.buttons[kPdTitle] = ButtonRec(1, w.left, w.top, w.right - 115, w.top + 22);
    for (i32 k = kPdCancel; k <= kPdHelp; ++k) {
        // Icons run from right to left, 22 pixels apart: cancel starts at right - 26 and help at
        // right - 114, just beside the title strip, which ends at right - 115.
        const i32 x = w.right - 26 - 22 * (k - 1);
        s.buttons[std::size_t(k)] = ButtonRec(1, x, w.top + 4, x + 22, w.top + 26);
    }
    for (i32 i = 0; i < 5; ++i)
        s.buttons[std::size_t(kPdFirstValue + i)] =
            ButtonRec(1, w.left + 16, PdValueRowY(s, i), w.right - 8, PdValueRowY(s, i) + 15);
    s.buttons[kPdEditor] =
        ButtonRec(1, w.left + 12, s.firstValueRow * 16 + 88, w.right - 12, s.firstValueRow * 16 + 116);
}

void DrawProfileShapePreview(const ProfileDialogState& s) {
    const TButtonRec& box = s.preview;
    GdiFillRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, ColorCodeToRgb(261));
    const TProfilePreviewFit f = ProfilePreviewFitOf(box, s.values, s.kind);
    if (!f.ok) return;
    std::vector<TVectorRecord> recs;
    TVectorRecord p0{}, p1{}, p2{}, p3{};
    i32 count = 0;
    f32 handle = 0;
    i16 result = 3;
    TProfileValues v = s.values;
    ClampProfileValues(v, s.kind);
    BuildBezierProfile(i16(s.kind & 1), p0, p1, v[0], v[1], v[2], v[3], v[4], p2, p3, recs, count, handle, result);
    // A fit with ok set came from this same call with the same inputs, which gave at least one
    // record; recs[0] and recs.back() below rely on that.
    recs.resize(std::size_t(count));
    const auto X = [&](f64 x) { return i32(std::lround(f.left + (x - f.minX) * f.scale)); };
    const auto Y = [&](f64 y) { return i32(std::lround(f.bottom - (y - f.minY) * f.scale)); };
    // The handle points p1 and p2 were not measured for the fit and may fall outside the box, so
    // drawing is clipped to its inside.
    ClipToRect(i16(box.left + 1), i16(box.top + 1), i16(box.right - 1), i16(box.bottom - 1));
    SetRop(kRopCopy);
    SetDrawColor(13);
    GdiLine(X(p0.x), Y(p0.y), X(p1.x), Y(p1.y));
    DrawProfileMark(8, X(p1.x), Y(p1.y));
    GdiLine(X(p3.x), Y(p3.y), X(p2.x), Y(p2.y));
    DrawProfileMark(8, X(p2.x), Y(p2.y));
    SetDrawColor(1);
    DrawProfileMark(2, X(p3.x), Y(p3.y));
    GdiMoveTo(X(recs[0].x), Y(recs[0].y));
    for (std::size_t k = 1; k < recs.size(); ++k) GdiLineTo(X(recs[k].x), Y(recs[k].y));
    SetDrawColor(7);
    const TVectorRecord& last = recs.back();
    GdiLine(X(last.x), Y(last.y), X(last.x + handle / 2), Y(last.y));
    SetDrawColor(13);
    std::string label = FormatReal(0, 3, v[2]) + "mm x " + FormatReal(0, 3, v[0]) + "mm";
    // Two ordinary sizes fit, as in "2.000mm x 1.000mm" with 17 characters; two sizes of 1000
    // would need 23 and are cut.
    if (label.size() > 20) label.resize(20);
    TextOutSmall(f.right - TextWidthSmall(label) - 2, f.top + 2, label);
    ResetViewPort();
}

void ChooseProjectSaveName(std::string& name) {
    name.clear();
    EnsureFolderExists(ReliefProjectFolder());
    SelectFile(ReliefProjectFolder(), ".PLI", kPdPliKind, 1, name);
}

// Polls mouse and fields until result leaves 0. Each pass either handles a click or lets the
// current value field take input, so the field stays active between clicks.
i16 ProfileFileDialog(std::string& name, TProfileValues& values, u8 kind) {
    HideMouseCursor();
    delete ActiveProfileDialog;
    ActiveProfileDialog = new ProfileDialogState{};
    ProfileDialogState& s = *ActiveProfileDialog;
    LayOutProfileDialog(s, i16(ViewTop + 15));
    s.values = values;
    ClampProfileValues(s.values, kind);
    s.kind = kind;
    s.name = name;
    bool ok = true, justOpened = false;
    OpenScreenWindowCB(PdPaint, s.window);
    // When the named file exists, its header takes precedence over the values passed in. For a
    // name without a file ok stays true, so a later save as carries a header.
    ReadProfileHeader(s.values, kind, ok, s.name);
    PdPaint();
    WaitMouseRelease();
    i16 result = 0;
    // No field is active until a value row is clicked; editCurrent returns at once for -1.
    i32 field = -1;
    auto editCurrent = [&] {
        if (field < kPdFirstValue || field > kPdFirstValue + 4) return;
        const TFieldResult r = PdEditField(s, field);
        if (r == 2) {
            // A field left with Enter moves on to the next, but not while button state 2 is held:
            // that click is left for the loop, which finds out what it hit. The last field does
            // not wrap round.
            if (MouseButtons() != 2 && field < kPdFirstValue + 4) ++field;
        } else if (r == 3) {
            result = 3;
        } else if (r == 4) {
            if (field > kPdFirstValue) --field;
        } else if (r == 5) {
            if (field < kPdFirstValue + 4) ++field;
        }
    };
    while (result == 0) {
        // Without a backend no input can arrive, so the dialog ends as cancelled instead of
        // looping for ever.
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        TrackViewCursorPlain();
        const u8 buttons = MouseButtons();
        if (buttons == 2) {
            i16 mx = 0, my = 0;
            ReadMouse(mx, my);
            const i32 b = PdButtonAt(s, mx, my);
            if (b < 0) {
                editCurrent();
            } else if (b == kPdTitle) {
                DragScreenWindow(s.window);
                // Only the dragged top is kept; the rest of the window is computed anew.
                LayOutProfileDialog(s, s.window.top);
                PdPaint();
            } else if (b == kPdCancel) {
                WaitMouseRelease();
                result = 3;
            } else if (b == kPdOk) {
                WaitMouseRelease();
                result = 2;
            } else if (b == kPdSaveAs) {
                WaitMouseRelease();
                std::string chosen;
                ChooseProjectSaveName(chosen);
                if (!chosen.empty()) {
                    s.name = chosen;
                    // Writes at once and leaves the dialog open. A later cancel does not take the
                    // file back.
                    PdWrite(s, ok);
                }
                PdPaint();
            } else if (b == kPdOpen) {
                WaitMouseRelease();
                std::string chosen;
                ChooseProjectProfile(kProfileEditorFile, chosen, 255);
                // The choice counts only when the editor's file holds two records or more;
                // otherwise the name is dropped and the dialog goes on with its old profile.
                if (!chosen.empty() && ReliefFileExists(kProfileEditorFile) && FileRecordCount(kProfileEditorFile) >= 2) {
                    TProfileDialogRecord record{};
                    ReadParamRecord(kProfileDialogRecord, &record, kProfileDialogBytes);
                    // Recorded here because ChooseProfileFile takes the name from this record when
                    // the result is 1.
                    record.shape.fileName = chosen;
                    record.shape.code = kPdOpenedFlag;
                    WriteParamRecord(kProfileDialogRecord, &record, kProfileDialogBytes);
                } else {
                    chosen.clear();
                }
                if (!chosen.empty()) {
                    s.name = chosen;
                    // Set beforehand because ReadProfileHeader leaves ok alone when it can't read
                    // the file.
                    ok = true;
                    ReadProfileHeader(s.values, kind, ok, s.name);
                    if (ok) {
                        result = 2;
                        justOpened = true;
                    } else {
                        // The header was refused, so the file is used by name only: with result 1
                        // the five values are not stored as the kind's remembered ones.
                        result = 1;
                    }
                }
                PdPaint();
            } else if (b == kPdHelp) {
                WaitMouseRelease();
                ShowHelpResetRequest(kProfileDialogHelp);
            } else if (b >= kPdFirstValue && b <= kPdFirstValue + 4) {
                field = b;
                editCurrent();
            } else if (b == kPdEditor) {
                DrawTextButton(MessageText(kMsgProfileEditorButton, -39), s.buttons[kPdEditor], 260, 274, true);
                WaitMouseRelease();
                PolylineProfileEditor(2);
                std::string drawn;
                if (PdEditorProfilePresent(drawn)) {
                    s.name = drawn;
                    result = 1;
                }
                DrawTextButton(MessageText(kMsgProfileEditorButton, -39), s.buttons[kPdEditor], 260, 274, false);
            }
        } else if (buttons == 4) {
            result = 3;
            editCurrent();
        } else {
            editCurrent();
        }
    }
    if (result == 2) {
        // ResolveProjectFile has the first try at a bare name; if its answer still has no folder,
        // the project folder is put in front.
        if (!PdHasFolder(s.name) && !s.name.empty()) {
            std::string resolved = s.name;
            ResolveProjectFile(resolved, 255);
            s.name = PdHasFolder(resolved) ? resolved : ReliefProjectFolder() + s.name;
        }
        // A file opened a moment ago is left as it is, not replaced by a shape rebuilt from the
        // five values.
        if (!(justOpened && ReliefFileExists(s.name))) PdWrite(s, true);
    }
    CloseScreenWindowCB(s.window);
    // Copied out before the delete, since s refers to the object that is about to go.
    values = s.values;
    name = s.name;
    delete ActiveProfileDialog;
    ActiveProfileDialog = nullptr;
    return result;
}

void ChooseProfileFile(std::string& name, i32 maxLength, const TScreenWindow& panel, u8 kind) {
    if (kind == 0 || kind == 1) NewProjectProfileName(name, maxLength, kind);
    else if (kind == 3) NewProjectProfileName(name, maxLength, 1);
    else return;
    TProfileValues values = ReadKindProfileValues(kind);
    const i16 result = ProfileFileDialog(name, values, kind);
    // A negative maxLength counts as 0, since converted to an unsigned size it would become huge
    // and cut nothing.
    if (name.size() > std::size_t(std::max(maxLength, 0))) name.resize(std::size_t(std::max(maxLength, 0)));
    const bool withPanel = panel.right > panel.left;
    if (result == 1) {
        std::string drawn;
        if (PdEditorProfilePresent(drawn)) name = drawn.substr(0, std::size_t(std::max(maxLength, 0)));
        if (withPanel) DrawProfilePreview(name, panel);
    } else if (result == 2) {
        WriteKindProfileValues(kind, values);
        if (withPanel) DrawProfilePreview(name, panel);
    }
}

}  // namespace quor
