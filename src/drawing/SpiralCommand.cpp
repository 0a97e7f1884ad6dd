/*
 * Asks for the settings of a spiral and writes it into the current layer. The settings come from a
 * parameter record, are fitted to the layout limits and edited on a copy, and are stored only when
 * the dialog is confirmed. The dialog edits one row after another, and the result code of each
 * field decides whether it moves, ends or is cancelled. Before the layer is touched, the estimated
 * file size is compared with the free disk space.
 */
#include "drawing/SpiralCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "drawing/Spirals.h"
#include "drawing/UndoStore.h"
#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "ui/ButtonBox.h"
#include "ui/NumberFields.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

constexpr i16 kSpiralFirstRow = 2, kSpiralLastRow = 8, kSpiralEstimateRow = 9, kSpiralValueColumn = 40;
constexpr i16 kSpiralEstimateColour = 13;
// Indexed by the row minus kSpiralFirstRow, so the seven labels have to match rows 2 to 8 and the
// cases of Field.
constexpr u16 kSpiralLabels[7] = {206, 207, 208, 209, 210, 212, 216};
constexpr f32 kSpiralFieldMax = 9999.999f;
// A step of 0.499 or less in either direction is refused, so 0.5 and -0.5 are accepted.
constexpr f32 kSpiralStepShown = 0.499f;

std::string SpiralText(u16 n) { return MessageText(i16(n), -kMessageTextLength); }

std::string SpiralNumber(f64 v, const char* format) {
    char buf[40];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string SpiralYesNo(u8 letter) {
    return MessageText(letter == 'N' ? kMsgNo : kMsgYes, 5);
}

// Each finished field is written into the referenced settings at once, also when the dialog is
// cancelled later, so the caller passes a copy that outlives the window.
struct TSpiralWindow {
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    TSpiralSettings& s;

    explicit TSpiralWindow(TSpiralSettings& settings) : s(settings) {}

    // Row 8 has no number behind it: the null tells DrawRow to show the full-circle choice.
    // startAngle has no row and keeps its loaded value.
    f32* Field(i16 row) {
        switch (row) {
            case 2: return &s.centreX;
            case 3: return &s.centreY;
            case 4: return &s.startRadius;
            case 5: return &s.endRadius;
            case 6: return &s.pitch;
            case 7: return &s.angleStep;
            default: return nullptr;
        }
    }
    void DrawRow(i16 row) {
        std::string label = SpiralText(kSpiralLabels[row - kSpiralFirstRow]);
        // Padded or cut to 38 cells, so a label ends before the value column at 40.
        label.resize(std::size_t(kSpiralValueColumn - 2), ' ');
        CellText(1, row, label, kFace, kBlack, false);
        const f32* v = Field(row);
        CellText(kSpiralValueColumn, row, v ? SpiralNumber(*v, "%8.3f") : "   " + SpiralYesNo(s.fullCircle), kWhite,
                 kBlack, false);
    }
    void DrawEstimate() {
        const i64 n = SpiralPointEstimate(s);
        const std::string line = SpiralText(kMsgSpiralPoints) + SpiralNumber(f64(n), "%8.0f") + " " +
                                 SpiralText(kMsgSpiralSize) + SpiralNumber(SpiralSizeMb(n), "%8.3f");
        CellText(1, kSpiralEstimateRow, line, kFace, kSpiralEstimateColour, false);
    }
    TFieldResult Edit(i16 row) {
        TFieldResult res = 0;
        if (row == kSpiralLastRow) {
            // J and Y both mean yes, and the answer is folded back to J, so the settings hold only
            // J or N after an edit.
            TChoiceOptions options{};
            options[0] = {'J', "   " + SpiralYesNo('J')};
            options[1] = {'Y', "   " + SpiralYesNo('J')};
            options[2] = {'N', "   " + SpiralYesNo('N')};
            char letter = char(s.fullCircle == 'N' ? 'N' : 'J');
            EditChoiceField(letter, options, kSpiralValueColumn, row, res);
            s.fullCircle = u8(letter == 'N' ? 'N' : 'J');
        } else {
            // The field is edited in a local value, so a cancel leaves the setting alone. The
            // pitch starts at 0.01 and cannot be entered as 0; the angle step runs from -10 to 10,
            // and the other numbers start at 0.
            f32 v = *Field(row);
            const f32 lo = row == 6 ? 0.01f : (row == 7 ? -10.0f : 0.0f);
            const f32 hi = row == 7 ? 10.0f : kSpiralFieldMax;
            InputRealField3(v, kSpiralValueColumn, row, hi, lo, res);
            // The angle step is asked again while it is too small to turn.
            while (row == 7 && res != 3 && std::fabs(v) <= kSpiralStepShown)
                InputRealField3(v, kSpiralValueColumn, row, hi, lo, res);
            if (res != 3) *Field(row) = v;
        }
        DrawRow(row);
        DrawEstimate();
        return res;
    }
    // 8 confirmed, 3 cancelled.
    i16 Run() {
        HideMouseCursor();
        OpenDefaultWindow(w);
        DrawDialogFrame(w, SpiralText(kMsgSpiralWindowTitle), true, cancel, ok);
        for (i16 r = kSpiralFirstRow; r <= kSpiralLastRow; ++r) DrawRow(r);
        DrawEstimate();
        i16 row = kSpiralFirstRow, result = 0;
        while (result == 0) {
            // Remembers a button code already set before the edit. Only a click made during the
            // edit is tested against rows and buttons; with an old one, result 2 just moves on.
            const bool clicked = ButtonCode != 0;
            const TFieldResult res = Edit(row);
            if (res == 3 || res == 8) {
                result = res;
            } else if (res == 2 && ButtonCode == 2 && !clicked) {
                i16 picked = row, r = 0;
                // Rows are 16 pixels high, so rows 2 to 8 cover y from 32 to 144. A button gives r
                // 3 or 8; otherwise the picked row is edited next.
                HitTestDialog(w.left, 16 * kSpiralFirstRow, w.right, 16 * (kSpiralLastRow + 1), kSpiralFirstRow,
                              kSpiralLastRow, ok, cancel, picked, r);
                // Without the wait the same press could still be seen by the next field.
                WaitMouseRelease();
                if (r == 3 || r == 8) result = r;
                else row = picked;
            } else if (res == 2 || res == 5) {
                if (row < kSpiralLastRow) ++row;
                else result = 8;  // the dialog ends after the last row
            } else if (res == 4) {
                // On the first row there is nothing above, so the same field is edited again.
                if (row > kSpiralFirstRow) --row;
            }
        }
        CloseScreenWindow(w);
        return result;
    }
};

}  // namespace

// Half the shorter side of the layout is the largest circle that fits around its centre: 600 by
// 400 gives 200. Limits that are reversed, empty or not finite give 0.
f32 SpiralRadiusLimit() {
    const f32 w = LayoutLimits.max.x - LayoutLimits.min.x, h = LayoutLimits.max.y - LayoutLimits.min.y;
    const f32 m = std::min(w, h) / 2.0f;
    return std::isfinite(m) && m > 0.0f ? m : 0.0f;
}

TSpiralSettings LoadSpiralSettings() {
    u8 rec[kSpiralSettingsAt + sizeof(TSpiralSettings)] = {};
    ReadParamRecord(kSpiralRecord, rec, sizeof rec);
    TSpiralSettings s{};
    std::memcpy(&s, rec + kSpiralSettingsAt, sizeof s);
    // The centre always comes from the current layout; a stored centre is not taken over.
    s.centreX = (LayoutLimits.min.x + LayoutLimits.max.x) / 2.0f;
    s.centreY = (LayoutLimits.min.y + LayoutLimits.max.y) / 2.0f;
    const f32 m = SpiralRadiusLimit();
    // Written as a negated comparison so that NaN is caught too. With a limit of 200, a stored
    // start radius of 250 becomes 0 and an end radius of 250 becomes 200.
    if (!(s.startRadius > 0.0f) || s.startRadius > m) s.startRadius = 0.0f;
    if (!(s.endRadius > 0.0f) || s.endRadius > m) s.endRadius = m;
    if (!std::isfinite(s.pitch)) s.pitch = 1.0f;
    if (!std::isfinite(s.startAngle)) s.startAngle = 0.0f;
    if (!std::isfinite(s.angleStep)) s.angleStep = 1.0f;
    return s;
}

void StoreSpiralSettings(const TSpiralSettings& s) {
    u8 rec[kSpiralSettingsAt + sizeof(TSpiralSettings)] = {};
    // The record is read first, so that the bytes in front of the settings are written back
    // unchanged.
    ReadParamRecord(kSpiralRecord, rec, sizeof rec);
    std::memcpy(rec + kSpiralSettingsAt, &s, sizeof s);
    WriteParamRecord(kSpiralRecord, rec, sizeof rec);
}

bool SpiralDialog(TSpiralSettings& s) {
    TSpiralSettings edited = s;
    TSpiralWindow window(edited);
    if (window.Run() != 8) return false;
    s = edited;
    return true;
}

void SpiralCommand() {
    TSpiralSettings s = LoadSpiralSettings();
    if (!SpiralDialog(s)) return;
    // Stored before the disk check, so the entries are offered again even if the spiral does not
    // fit.
    StoreSpiralSettings(s);
    // Each point is reckoned at 13 bytes, so a million points need 13,000,000. The product is
    // formed in floating point, where a large estimate cannot overflow an integer.
    const f64 bytes = 13.0 * f64(SpiralPointEstimate(s));
    if (bytes >= f64(DiskFreeBytes(0))) {
        ShowErrorNumber(kMsgSpiralDiskFull);
        return;
    }
    const std::string layer = CurrentLayerFile();
    // The layer file is there before the undo level is taken and the spiral written.
    CreateFileIfMissing(layer);
    SaveUndoState(kUndoCurrentLayer);
    WriteSpiral(s, layer, 0.0f);
    CountCurrentLayerRecords();
}

}  // namespace quor
