/*
 * Runs a modal window at the right edge of the screen in which seven profile values are edited row
 * by row while a drawing of the curve follows each change. One state record holds layout, values
 * and file name; it is a local of the running dialog, and two pointers lend it to the window's
 * redraw function and to the stepper's callback. The main loop turns clicks into actions and
 * otherwise keeps the current row's input field open. Accepting settles the path and writes the
 * file where needed; cancelling leaves the caller's name alone.
 */
#include "relief_tools/GuideProfileDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/RealText.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewCursor.h"
#include "platform/Backend.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ProfileMenu.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefGuardedIo.h"
#include "relief/ReliefToolKit.h"
#include "relief/ReliefToolMenus.h"
#include "shell/HelpWindow.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// Click areas: 0 cancel, 1 OK, 2 save as, 3 open, 4 help, 5..11 the rows.
enum : i32 { kGpdCancel, kGpdOk, kGpdSaveAs, kGpdOpen, kGpdHelp, kGpdFirstRow, kGpdAreas = kGpdFirstRow + 7 };
// In the order of the first five click areas, since drawing uses one index for the icon and its
// rectangle.
const char* const kGpdIcons[5] = {"Abbruch", "OK", "SpeichUnter", "OEFFNEN", "KHilfe"};

struct TGpdState {
    TScreenWindow window;
    TButtonRec preview{};
    std::array<TButtonRec, kGpdAreas> areas{};
    i16 valueColumn = 0, firstRow = 0;
    TGuideProfileValues values;
    std::string name;
};
// Points at a local of GuideProfileDialog, so it is set before the window opens and cleared after
// it closes; a redraw outside that span finds null and draws nothing.
TGpdState* GpdActive = nullptr;

// Depends only on the screen size and the view's top, so a fresh state gets the same rectangles as
// the running dialog; GuideProfileDialogArea relies on this.
void GpdLayOut(TGpdState& s) {
    TScreenWindow& w = s.window;
    w.left = i16(ScreenWidth - kGuideProfileWidth);
    w.right = ScreenWidth;
    w.top = i16(ViewTop + 15);
    w.bottom = i16(w.top + kGuideProfileHeight);
    w.rows = i16(kGuideProfileHeight / 16 + 1);
    // Rounded down to a whole 16-pixel cell, because values are placed by cells but labels and
    // click areas by pixels: a window top of 47 gives row 2 + 13 = 15, which starts at pixel 240.
    s.firstRow = i16(w.top / 16 + 13);
    s.valueColumn = i16(w.right / 8 - 9);
    s.preview = ButtonRec(1, w.left + 8, w.top + 48, w.right - 8, w.top + 194);
    for (i32 k = kGpdCancel; k <= kGpdHelp; ++k) {
        // Counts leftwards from the right edge: cancel spans right - 26 to right - 4, OK right -
        // 48 to right - 26.
        const i32 x = w.right - 26 - 22 * k;
        s.areas[std::size_t(k)] = ButtonRec(1, x, w.top + 4, x + 22, w.top + 26);
    }
    for (i32 i = 0; i < 7; ++i)
        s.areas[std::size_t(kGpdFirstRow + i)] =
            ButtonRec(1, w.left + 8, (s.firstRow + i) * 16, w.right - 8, (s.firstRow + i) * 16 + 15);
}

// The labels are seven consecutive texts, 29610 to 29616; the stepper's short names follow at once
// from 29617.
void GpdDrawValues(const TGpdState& s) {
    for (i32 i = 0; i < 7; ++i) {
        SetDrawColor(274);
        TextOutDos(s.window.left + 16, (s.firstRow + i) * 16 + 4, MessageText(i16(kMsgGuideProfileLabel1 + i), -29));
        CellText(s.valueColumn, i16(s.firstRow + i), FormatReal(8, 3, s.values[std::size_t(i)]), kWhite, kBlack, false);
    }
}

// DrawGuideProfileDialog: the whole window.
void DrawGuideProfileDialog() {
    if (!GpdActive) return;
    const TGpdState& s = *GpdActive;
    const TScreenWindow& w = s.window;
    HideMouseCursor();
    DrawStyledButton(w.left, w.top, w.right, 12, MessageText(kMsgGuideProfileTitle, -39), w.bottom);
    for (i32 k = kGpdCancel; k <= kGpdHelp; ++k) DrawIconButtonCentred(kGpdIcons[k], s.areas[std::size_t(k)], 260, false);
    DrawSunkenFrame(w.left + 4, w.top + 27, w.right - 4, w.bottom - 4);
    std::string caption = " ";
    FitTextFromLeft(ProfileCaptionName(s.name), w.right - w.left - 12, caption);
    DrawGlossCaption(w.left + 4, w.top + 196, w.right - 4, caption, w.top + 206);
    GpdDrawValues(s);
    DrawGuideProfilePreview(s.preview, s.values);
}

// The result -1, a click beside the areas, makes the main loop go on with the current row.
i32 GpdAreaAt(const TGpdState& s, i16 x, i16 y) {
    for (i32 k = 0; k < kGpdAreas; ++k)
        if (PointInRect(s.areas[std::size_t(k)], x, y)) return k;
    return -1;
}

// Set only while the stepper runs: its callback receives just a number, so state and row reach it
// through these two.
TGpdState* GpdStepperState = nullptr;
i32 GpdStepperRow = 0;

// Writes the trial value straight into the edited values, so EditGuideProfileField has to put the
// old one back on cancel.
void GpdStepperPreview(f32 value) {
    if (!GpdStepperState) return;
    GpdStepperState->values[std::size_t(GpdStepperRow)] = value;
    GpdDrawValues(*GpdStepperState);
    DrawGuideProfilePreview(GpdStepperState->preview, GpdStepperState->values);
}

// EditGuideProfileField: the row's input field (its stepper on request);
// returns the field's result.
TFieldResult EditGuideProfileField(TGpdState& s, i32 row) {
    const TGuideProfileLimit l = GuideProfileLimit(std::size_t(row));
    f32& value = s.values[std::size_t(row)];
    TFieldResult result = 0;
    InputRealField(value, s.valueColumn, i16(s.firstRow + row), l.max, l.min, 3, result);
    if (result == 9) {
        // value refers to the number that the preview callback overwrites, so it is kept here; the
        // stepper itself works on the copy in stepped.
        const f32 before = value;
        f32 stepped = value;
        u8 code = 0;
        GpdStepperState = &s;
        GpdStepperRow = row;
        StepperInput(MessageText(i16(kMsgGuideProfileShort1 + row), -39), i16(ScreenWidth / 8), i16(14 + row), 1,
                     stepped, l.min, l.max, l.step, 3, code, GpdStepperPreview);
        GpdStepperState = nullptr;
        // Code 3 is the stepper's cancel: the old value returns and the result becomes 0, so the
        // main loop neither ends nor changes the row. Other codes pass on as if the field had
        // returned them.
        value = code == 3 ? before : std::clamp(stepped, l.min, l.max);
        result = code == 3 ? 0 : code;
    }
    ClampGuideProfileValues(s.values, GuideProfileDefaults());
    GpdDrawValues(s);
    DrawGuideProfilePreview(s.preview, s.values);
    return result;
}

}  // namespace

void DrawGuideProfilePreview(const TButtonRec& box, const TGuideProfileValues& values) {
    GdiFillRect(box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, ColorCodeToRgb(261));
    std::vector<TQ2RRecord> profile;
    if (!BuildGuideProfile(values, profile)) return;
    std::array<TQ2RRecord, 4> cl{}, cr{};
    std::vector<TQ2RRecord> half;
    // The halves are built again only for their control points, which BuildGuideProfile does not
    // hand out; the records in half are not used.
    ProfileHalfCurve(0, 3, values[kGpHL], values[kGpEWL], values[kGpHS], values[kGpSWL], half, &cl);
    ProfileHalfCurve(2, 3, values[kGpHR], values[kGpEWR], values[kGpHS], values[kGpSWR], half, &cr);
    // The right half starts with its apex at x 0, so its control points move to the apex of the
    // whole profile.
    for (TQ2RRecord& r : cr) r.x = r.x + 3.0f;
    f64 minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    for (const TQ2RRecord& r : profile) {
        minX = std::min(minX, f64(r.x)), maxX = std::max(maxX, f64(r.x));
        minY = std::min(minY, f64(r.y)), maxY = std::max(maxY, f64(r.y));
    }
    minY = std::min(minY, 0.0);
    const f64 ew = maxX - minX, eh = maxY - minY;
    // A flat or empty extent would make the divisions below blow up; the negated comparisons also
    // stop values that are not numbers.
    if (!(ew >= 0.01) || !(eh >= 0.01)) return;
    const i32 left = box.left + 6, right = box.right - 6, top = box.top + 8, bottom = box.bottom - 6;
    // One scale for both directions keeps the angles true. The dialog's box leaves 444 by 132
    // pixels, so a profile 6 wide and 2 high gets min(74, 66) = 66 pixels per unit.
    const f64 scale = std::min((right - left) / ew, (bottom - top) / eh);
    const auto X = [&](f64 x) { return i32(std::lround(left + (x - minX) * scale)); };
    const auto Y = [&](f64 y) { return i32(std::lround(bottom - (y - minY) * scale)); };
    // The scale comes from the profile's points alone, so a control point can lie outside the box;
    // the clip cuts it off until ResetViewPort.
    ClipToRect(i16(box.left + 1), i16(box.top + 1), i16(box.right - 1), i16(box.bottom - 1));
    SetRop(kRopCopy);
    SetDrawColor(7);
    GdiLine(X(3), Y(minY), X(3), Y(maxY));
    SetDrawColor(13);
    for (const auto* c : {&cl, &cr}) {
        GdiLine(X((*c)[0].x), Y((*c)[0].y), X((*c)[1].x), Y((*c)[1].y));
        DrawProfileMark(8, X((*c)[1].x), Y((*c)[1].y));
        GdiLine(X((*c)[3].x), Y((*c)[3].y), X((*c)[2].x), Y((*c)[2].y));
        DrawProfileMark(8, X((*c)[2].x), Y((*c)[2].y));
    }
    SetDrawColor(1);
    DrawProfileMark(2, X(profile.front().x), Y(profile.front().y));
    DrawProfileMark(2, X(profile.back().x), Y(profile.back().y));
    GdiMoveTo(X(profile[0].x), Y(profile[0].y));
    for (std::size_t k = 1; k < profile.size(); ++k) GdiLineTo(X(profile[k].x), Y(profile[k].y));
    ResetViewPort();
}

TButtonRec GuideProfileDialogArea(i32 area) {
    TGpdState s;
    GpdLayOut(s);
    return s.areas[std::size_t(std::clamp(area, 0, kGpdAreas - 1))];
}

void SaveGuideProfileAs(const TGuideProfileValues& values) {
    std::string chosen;
    ChooseProjectSaveName(chosen);
    if (!chosen.empty()) WriteGuideProfileFile(values, chosen);
}

std::string OpenGuideProfile() {
    std::string chosen;
    ChooseProjectProfile(kProfileEditorFile, chosen, 255);
    // The records are counted in the editor's working copy, not in the chosen file.
    if (chosen.empty() || !ReliefFileExists(kProfileEditorFile) || FileRecordCount(kProfileEditorFile) < 2) return {};
    return chosen;
}

i16 GuideProfileDialog(std::string& name) {
    HideMouseCursor();
    TGpdState s;
    GpdLayOut(s);
    s.name = name;
    // The defaults go in first because reading replaces only the values that the header holds.
    s.values = GuideProfileDefaults();
    ReadGuideProfileHeader(s.values, s.name);
    TGuideProfileValues reference = s.values;
    GpdActive = &s;
    OpenScreenWindowCB(DrawGuideProfileDialog, s.window);
    DrawGuideProfileDialog();
    WaitMouseRelease();
    i16 result = 0;
    bool opened = false;
    i32 row = 0;
    // Results 2 and 5 go a row down and 4 a row up, stopping at the last and first row; 3 cancels
    // the dialog. If button 2 is down after result 2, the row stays, because the next pass of the
    // loop finds out what was clicked.
    auto editRow = [&] {
        const TFieldResult r = EditGuideProfileField(s, row);
        if (r == 2) {
            if (MouseButtons() != 2 && row < 6) ++row;
        } else if (r == 5) {
            if (row < 6) ++row;
        } else if (r == 4) {
            if (row > 0) --row;
        } else if (r == 3) {
            result = 3;
        }
    };
    while (result == 0) {
        // Without a backend no input could end the loop, so the dialog counts as cancelled.
        if (!ActiveBackend()) {
            result = 3;
            break;
        }
        TrackViewCursorPlain();
        const u8 buttons = MouseButtons();
        if (buttons == 2) {
            i16 mx = 0, my = 0;
            ReadMouse(mx, my);
            const i32 a = GpdAreaAt(s, mx, my);
            if (a == kGpdCancel) {
                WaitMouseRelease();
                result = 3;
            } else if (a == kGpdOk) {
                WaitMouseRelease();
                result = 2;
            } else if (a == kGpdSaveAs) {
                WaitMouseRelease();
                // Writes a copy only: the dialog's name and reference stay, so a later OK still
                // goes to its own file.
                SaveGuideProfileAs(s.values);
                DrawGuideProfileDialog();
            } else if (a == kGpdOpen) {
                WaitMouseRelease();
                const std::string chosen = OpenGuideProfile();
                if (!chosen.empty()) {
                    s.name = chosen;
                    // The values are not reset first, so a chosen file without a header leaves
                    // them as they were; opened then keeps them from being written over that file.
                    ReadGuideProfileHeader(s.values, s.name);
                    reference = s.values;
                    opened = true;
                    result = 2;
                }
                DrawGuideProfileDialog();
            } else if (a == kGpdHelp) {
                WaitMouseRelease();
                ShowHelpResetRequest(kGuideProfileHelp);
            } else {
                if (a >= kGpdFirstRow) row = a - kGpdFirstRow;
                editRow();
            }
        } else if (buttons == 4) {
            result = 3;
        } else {
            editRow();
        }
    }
    if (result == 2) {
        DrawGuideProfilePreview(s.preview, s.values);
        if (!s.name.empty() && s.name.find_first_of("\\/") == std::string::npos) ResolveProjectFile(s.name, 255);
        if (s.name.find_first_of("\\/") == std::string::npos) s.name = ReliefProjectFolder() + s.name;
        // Unchanged values are still written when the file is missing, as for a new name accepted
        // with the defaults.
        if (!opened && (s.values != reference || !FileExistsWild(s.name))) WriteGuideProfileFile(s.values, s.name);
        name = s.name;
    }
    CloseScreenWindowCB(s.window);
    GpdActive = nullptr;
    return result;
}

// Stops before the dialog when no free name is left. The dialog's result is not looked at, so the
// panel is drawn after a cancel too.
void EditGuideProfile(std::string& profileFile, const TScreenWindow& panel) {
    if (!NewGuideProfileName(profileFile)) return;
    GuideProfileDialog(profileFile);
    if (panel.right > panel.left) DrawProfilePreview(profileFile, panel);
}

}  // namespace quor
