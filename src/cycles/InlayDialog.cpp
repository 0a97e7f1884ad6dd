/*
 * Runs the two inlay forms, which share parameter record 32. The shoulder inlay has its own window
 * of thirteen rows: Open draws it, and Run edits one row after another until a field or a button
 * ends the loop. The clearing inlay copies the record into a field array for ParamDialog and
 * copies the values back afterwards. In both, acceptance first writes the record, then fetches the
 * tools from their slots and checks them, so a refusal at that point still keeps the entries.
 */
#include "cycles/InlayDialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "cycles/ContourMilling.h"
#include "cycles/ContourMillingDialog.h"
#include "cycles/Inlays.h"
#include "foundation/base/ScreenColours.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/CharCells.h"
#include "foundation/screen/MainWindow.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenImages.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/ViewCursor.h"
#include "toolpath/LayerChooserDialog.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/ButtonBox.h"
#include "ui/Frames.h"
#include "ui/NumberFields.h"
#include "ui/ParamDialog.h"
#include "ui/Pictures.h"
#include "ui/ScreenWindows.h"

namespace quor {

namespace {

// Rows and columns count character cells of 16 by 8 pixels. The distance from the first row
// selects the label in DrawRow and the case in Value and Edit, so a new row has to be added in all
// three places.
constexpr i16 kInlayFirstRow = 10, kInlayLastRow = 22, kInlayValueColumn = 31;
constexpr i16 kMsgInlaySideRaised = 22800, kMsgInlaySideRecessed = 22801;
constexpr i16 kMsgInlayClimb = 1472, kMsgInlayConventional = 1473;
constexpr i16 kMsgInlayAllowance = 1478, kMsgInlayDirection = 1481, kMsgInlayRounding = 1482;
constexpr i16 kMsgInlayStore = 2314, kMsgInlayRefused = 58;
constexpr u8 kInlayToolMask = 31;

// The width of eight fills the value field completely, so a shorter number overwrites the longer
// one before it: 2.5 becomes three blanks and "2.500".
std::string InlayFixed3(f32 v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.3f", f64(v));
    return buf;
}

std::string InlayWhole(int v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8d", v);
    return buf;
}

TButtonRec InlayBoxRect(const TProfileBox& b) {
    return TButtonRec{1, i16(b.left), i16(b.top), i16(b.right), i16(b.bottom)};
}

// Strips trailing blanks and right-aligns the text to eight characters, so that it lines up with
// the numbers. The size test comes before the subtraction because 8 - size is unsigned and would
// wrap for a longer text.
std::string InlayEntry(i16 n) {
    std::string t = MessageText(n, 8);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return std::string(t.size() < 8 ? 8 - t.size() : 0, ' ') + t;
}

// The shoulder inlay's window over a copy of record 32.
struct TShoulderWindow {
    TScreenWindow w{};
    TButtonRec ok{}, cancel{};
    TProfileBox boxA{}, boxB{};
    // References to the caller's objects: every edit changes them at once, even if the window is
    // cancelled later. Cancelling only keeps record 32 from being written.
    TCamCycleParams& p;
    TToolRecord& a;
    TToolRecord& b;

    TShoulderWindow(TCamCycleParams& params, TToolRecord& toolA, TToolRecord& toolB)
        : p(params), a(toolA), b(toolB) {}

    // Decides the greying of the four rows of the second part and nothing else; those rows can
    // still be edited, otherwise the part could not be switched on.
    bool SecondPartOn() const { return p.inlayShoulder != 0.0f && p.inlayDepth != 0.0f; }

    // Row 10 gives case 1 and row 22 the default case, the yes/no choice.
    std::string Value(i16 row) const {
        switch (row - kInlayFirstRow + 1) {
        case 1: return InlayWhole(p.toolSlot);
        case 2: return InlayWhole(p.targetLayer);
        case 3: return InlayFixed3(p.allowance);
        case 4: return InlayWhole(p.inlayTool);
        case 5: return InlayWhole(p.inlayLayer);
        case 6: return InlayFixed3(p.inlayShoulder);
        case 7: return InlayFixed3(p.inlayDepth);
        case 8: return InlayEntry(p.orientation == 2 ? kMsgInlaySideRecessed : kMsgInlaySideRaised);
        case 9: return InlayEntry(p.sideCode == 2 ? kMsgInlayConventional : kMsgInlayClimb);
        case 10: return InlayFixed3(p.roundingAngle);
        case 11: return InlayFixed3(p.finishPercent);
        // Variant 2 shows the text of box A and variant 1 that of box B; Edit offers the two in
        // the same assignment.
        case 12: return InlayEntry(p.inlayVariant == 2 ? kMsgInlayBoxA : kMsgInlayBoxB);
        default: return YesNoText(p.storeWithTool);
        }
    }
    void DrawRow(i16 row) {
        static constexpr i16 kLabels[13] = {kMsgInlayToolA,     kMsgInlayLayerA,   kMsgInlayAllowance,
                                            kMsgInlayToolB,     kMsgInlayLayerB,   kMsgInlayShoulder,
                                            kMsgInlaySecondDepth, kMsgInlaySide,   kMsgInlayDirection,
                                            kMsgInlayRounding,  kMsgInlayFinish,   kMsgInlayVariant,
                                            kMsgInlayStore};
        const int k = row - kInlayFirstRow;
        std::string label = MessageText(kLabels[k], 29);
        // Padded or cut to 29 characters, the label fills columns 1 to 29 and wipes out what was
        // there, leaving column 30 free before the value.
        label.resize(std::size_t(kInlayValueColumn - 2), ' ');
        const bool grey = k >= 3 && k <= 6 && !SecondPartOn();
        CellText(1, row, label, kFace, grey ? kGrey : kBlack, false);
        i16 valueText = grey ? kGrey : kBlack;
        // A layer number appears in the colour of its layer. For the second layer this replaces
        // the grey chosen above, so that number keeps its colour even while its row is greyed.
        if (k == 1) valueText = LayerColor(p.targetLayer);
        if (k == 4) valueText = LayerColor(p.inlayLayer);
        CellText(kInlayValueColumn, row, Value(row), kWhite, valueText, false);
    }
    void DrawTools() {
        // A negative slot is raised to 0 before the conversion, since -1 as u16 would turn into
        // 65535.
        DrawToolOfSlot(u16(std::max<int>(0, p.toolSlot)), boxA, a);
        DrawToolOfSlot(u16(std::max<int>(0, p.inlayTool)), boxB, b);
    }
    void Open() {
        w.left = 0;
        w.top = 48;
        w.right = 576;
        w.bottom = 377;
        w.rows = RowsForHeight(w.bottom - w.top + 1);
        HideMouseCursor();
        // The screen dimmed behind the window.
        DimBackground(80);
        OpenScreenWindow(w);
        DrawDialogFrame(w, MessageText(kMsgInlayTitle, 20) + MessageTextIndented(kMsgSettings, 29), true, cancel, ok);
        DrawSunkenFrame(w.left + 4, w.top + 26, w.left + 320, w.bottom - 4);
        FillGradientRect(w.left + 6, w.top + 28, w.left + 318, w.bottom - 6);
        DrawEtchedHLine(w.left + 8, w.top + 28 + 78, w.left + 316);
        DrawPictureByName("_INLAY2WZ", w.left + 8, w.top + 28, 200, 74, -1);
        boxA = {328, w.top + 66, 446, w.bottom - 20};
        boxB = {450, w.top + 66, w.right - 4, w.bottom - 20};
        // Captions are placed in cells, the boxes in pixels: a box top of 114 gives (114 - 16) /
        // 16 = row 6, which covers pixels 96 to 111 and so ends just above the box.
        CellTextPlain(boxA.left / 8, (boxA.top - 16) / 16, MessageText(kMsgInlayBoxA, 8), kFace, kBlack);
        CellTextPlain(boxB.left / 8, (boxB.top - 16) / 16, MessageText(kMsgInlayBoxB, 8), kFace, kBlack);
        DrawTools();
        for (i16 r = kInlayFirstRow; r <= kInlayLastRow; ++r) DrawRow(r);
    }
    // Brings the shoulder back under the limit of tool B, with a sound as notice. With a tip width
    // of 1.5 a shoulder of 4 is cut to 2.999; a limit below zero gives 0.
    void CutShoulder() {
        const f32 limit = ShoulderWidthLimit(b.FrS);
        if (p.inlayShoulder > limit) {
            p.inlayShoulder = std::max(0.0f, limit);
            ErrorSound();
        }
    }
    // Results 6 and 7 step the slot down and up and stop at 0 and 199. Result 9 opens the tool
    // table and is then reset to 0, which keeps Run on the same row.
    void EditSlot(i16& slot, i16 row, TFieldResult& res) {
        const i16 before = slot;
        InputIntField(slot, 199, 0, 8, kInlayValueColumn, row, res);
        if (res == 6 && slot > 0) --slot;
        if (res == 7 && slot < 199) ++slot;
        if (res == 9) {
            EditToolTable(slot, 199, 0);
            res = 0;
        }
        if (slot != before) DrawTools();
    }
    // false when the layer picker was cancelled.
    bool EditLayer(i16& layer, i16 row, TFieldResult& res) {
        InputIntField(layer, i16(LayerCount), 0, 8, kInlayValueColumn, row, res);
        if (res == 6 && layer > 0) --layer;
        if (res == 7 && layer < LayerCount) ++layer;
        if (res == 9) {
            // Edit turns this false into 3, on which Run closes the whole window as cancelled.
            if (!PickLayer(layer)) return false;
            res = 0;
        }
        return true;
    }
    // The choice field works with letters, so 1 and 2 travel as '1' and '2' and are turned back at
    // the end. A value other than 2 counts as 1, and results 6 and 7 pick the first and the second
    // entry directly.
    void EditPair(i16& value, i16 row, i16 first, i16 second, TFieldResult& res) {
        char letter = value == 2 ? '2' : '1';
        TChoiceOptions options{};
        options[0] = {'1', InlayEntry(first)};
        options[1] = {'2', InlayEntry(second)};
        EditChoiceField(letter, options, kInlayValueColumn, row, res);
        if (res == 6) letter = '1';
        if (res == 7) letter = '2';
        value = letter == '2' ? 2 : 1;
    }
    // One field; the key or click result (3 also when a layer pick was cancelled).
    TFieldResult Edit(i16 row) {
        TFieldResult res = 0;
        const f32 tipA = a.FrS;
        switch (row - kInlayFirstRow + 1) {
        case 1: EditSlot(p.toolSlot, row, res); break;
        case 2: if (!EditLayer(p.targetLayer, row, res)) res = 3; break;
        // The limits are given as maximum, then minimum. The lower one follows tool A: with a tip
        // width of 1.5 the allowance goes down to -1.5, although the kernel still refuses a sum of
        // both that does not exceed 0.001.
        case 3: InputRealField3(p.allowance, kInlayValueColumn, row, 99.999f, -tipA, res); break;
        // The shoulder limit depends on tool B, so the shoulder is tested again after each visit
        // to this field.
        case 4: EditSlot(p.inlayTool, row, res); CutShoulder(); break;
        case 5: if (!EditLayer(p.inlayLayer, row, res)) res = 3; break;
        case 6: InputRealField3(p.inlayShoulder, kInlayValueColumn, row, ShoulderWidthLimit(b.FrS), 0, res); break;
        // The field accepts a depth equal to that of tool A; ShoulderInlayDialog refuses it after
        // acceptance if the shoulder is on too.
        case 7: InputRealField3(p.inlayDepth, kInlayValueColumn, row, a.FEt, 0, res); break;
        case 8: EditPair(p.orientation, row, kMsgInlaySideRaised, kMsgInlaySideRecessed, res); break;
        case 9: EditPair(p.sideCode, row, kMsgInlayClimb, kMsgInlayConventional, res); break;
        case 10: InputRealField3(p.roundingAngle, kInlayValueColumn, row, 30, 5, res); break;
        case 11: InputRealField3(p.finishPercent, kInlayValueColumn, row, 100, 0, res); break;
        case 12: {
            // EditPair needs an i16 reference and the variant is a u8, hence the detour through a
            // local value.
            i16 v = p.inlayVariant == 2 ? 2 : 1;
            EditPair(v, row, kMsgInlayBoxB, kMsgInlayBoxA, res);
            p.inlayVariant = u8(v);
            break;
        }
        default: {
            TChoiceOptions options{};
            options[0] = {'J', YesNoText('J')};
            options[1] = {'N', YesNoText('N')};
            EditChoiceField(p.storeWithTool, options, kInlayValueColumn, row, res);
            if (res == 6 || res == 9) YesNoFromResult(p.storeWithTool, res, i16(kInlayValueColumn * 8), row);
            if (res == 7) p.storeWithTool = 'J';
            break;
        }
        }
        // All rows are redrawn because one entry can change others: a shoulder or depth of 0 greys
        // four rows, and a new tool B can cut the shoulder.
        for (i16 r = kInlayFirstRow; r <= kInlayLastRow; ++r) DrawRow(r);
        return res;
    }
    // Returns 3 or 8, the results that leave the loop. A result without a branch below, such as 0,
    // edits the same row again.
    u8 Run() {
        Open();
        i16 row = kInlayFirstRow;
        u8 result = 0;
        while (result == 0) {
            // Noted before the field runs: only a button that was up here and is down afterwards
            // counts as a new click. With a button already down, result 2 just moves one row on,
            // as 5 does.
            const bool clicked = ButtonCode != 0;
            const TFieldResult res = Edit(row);
            if (res == 3 || res == 8) {
                result = res;
            } else if (res == 2 && ButtonCode == 2 && !clicked) {
                // The profile boxes lie to the right of the rows and are tested first; a click in
                // one opens the tool table for its slot and then returns to the first row.
                const bool onA = MouseInRect(InlayBoxRect(boxA)), onB = MouseInRect(InlayBoxRect(boxB));
                if (onA || onB) {
                    const bool toolA = onA;
                    WaitMouseRelease();
                    EditToolTable(toolA ? p.toolSlot : p.inlayTool, 199, 0);
                    CutShoulder();
                    DrawTools();
                    row = kInlayFirstRow;
                    continue;
                }
                // Preset with the current row, so a click that hits neither a row nor a button
                // leaves the input where it was.
                i16 picked = row, r = 0;
                HitTestDialog(w.left, 16 * kInlayFirstRow, 320, 16 * (kInlayLastRow + 1), kInlayFirstRow,
                              kInlayLastRow, ok, cancel, picked, r);
                WaitMouseRelease();
                if (r == 3 || r == 8) result = u8(r);
                else row = picked;
            } else if (res == 2 || res == 5) {
                // The rows do not wrap around: the last row stays current here, and the first one
                // does when moving up.
                if (row < kInlayLastRow) ++row;
            } else if (res == 4) {
                if (row > kInlayFirstRow) --row;
            }
        }
        // Undoes Open in reverse order: the window goes first, then the dimming behind it.
        CloseScreenWindow(w);
        RestoreBackground();
        return result;
    }
};

}  // namespace

// Stays 0.001 below twice the tip width: 1.5 gives 2.999.
f32 ShoulderWidthLimit(f32 tipWidthB) { return 2.0f * tipWidthB - 0.001f; }

u8 ShownInlayVariant(u8 stored) { return stored == 1 || stored == 2 ? stored : 1; }

void ShoulderInlayDialog(TCamCycleParams& params, TToolRecord& toolA, TToolRecord& toolB, u8& result) {
    ReadParamRecord(32, &params, i32(sizeof params));
    params.inlayVariant = ShownInlayVariant(params.inlayVariant);
    // The clearing form writes the same record and allows up to 180, so an angle of 90 entered
    // there opens here as 30. The two choices below likewise fall back to 1 unless they are 2.
    params.roundingAngle = std::clamp(params.roundingAngle, 5.0f, 30.0f);
    params.orientation = params.orientation == 2 ? 2 : 1;
    params.sideCode = params.sideCode == 2 ? 2 : 1;
    GetTool(toolA, std::clamp<int>(params.toolSlot, 0, 199));
    GetTool(toolB, std::clamp<int>(params.inlayTool, 0, 199));
    TShoulderWindow window(params, toolA, toolB);
    result = window.Run();
    if (result != kMillingAccepted) {
        result = kMillingCancelled;
        return;
    }
    // Written before the tool check and the depth check, so the user finds the entries again after
    // a refusal.
    WriteParamRecord(32, &params, i32(sizeof params));
    // Fetched again because the slots may have been changed in the window. The clamp keeps a slot
    // number from the record within the 200 table places.
    GetTool(toolA, std::clamp<int>(params.toolSlot, 0, 199));
    GetTool(toolB, std::clamp<int>(params.inlayTool, 0, 199));
    if (!CheckToolWithMessage(toolA, kInlayToolMask)) {
        result = kMillingCancelled;
        return;
    }
    // Applies only when the second part is switched on. With a depth of 5 for tool A, a second
    // depth of 5 is refused and 4.9 passes.
    if (params.inlayShoulder > 0.0f && params.inlayDepth > 0.0f && !(params.inlayDepth < toolA.FEt)) {
        ShowInfo(MessageText(kMsgInlayRefused, 39) + "\r\n" + MessageText(kMsgInlayDepthNote1, 39) + " " +
                 MessageText(kMsgInlayDepthNote2, 39));
        result = kMillingCancelled;
    }
}

void ClearingInlayDialog(TCamCycleParams& params, TToolRecord& tool, u8& result) {
    // The complete record is read, since the shoulder inlay shares it: its second tool, layer and
    // depth do not appear in this form and have to be written back as they were.
    ReadParamRecord(32, &params, i32(sizeof params));
    std::array<TParamField, kParamOutputRecord> f{};
    auto picture = [&](TParamField& field, const std::string& name, i16 w, i16 h) {
        field.PictureName = name;
        field.PictureWidth = w;
        field.PictureHeight = h;
    };
    // Creates the popup list of a field and fills it from index 0, while the value range of these
    // fields starts at 1; the texts must therefore stand in the order of the values.
    auto list = [&](TParamField& field, std::initializer_list<i16> texts) {
        NewPopupList(field.List);
        std::size_t k = 0;
        for (i16 t : texts) field.List->Entries[k++] = InlayEntry(t);
    };
    SetParamField(f[0], MessageText(2155, 39), params.toolSlot, 'W', 0, 199, 8, 0);
    f[0].ToolFlags = 1;
    picture(f[0], "CAM_Werkzeug.GIF", 200, 120);
    SetParamField(f[1], MessageText(kMsgTargetLayer, 29), params.targetLayer, 'L', 0, f32(LayerCount), 8, 0);
    picture(f[1], "CAM_LayerauswKl.GIF", 203, 120);
    SetParamField(f[2], MessageText(kMsgInlayAllowance, 39), params.allowance, 'S', -99.999f, 99.999f, 8, 3);
    picture(f[2], "CAM_KontOffs.GIF", 159, 142);
    // The kernel adds a finishing offset only above 0.99, so zero, a negative value or a very
    // small one means a single contour pass.
    SetParamField(f[3], MessageText(kMsgInlayFinishPercent, 39), params.finishPercent, 'S', -99.999f, 99.999f, 8, 3);
    picture(f[3], "CAM_Schlichtoffset_103x95.GIF", 103, 95);
    SetParamField(f[4], MessageText(1480, 39), params.orientation, 'A', 1, 2, 8, 0);
    list(f[4], {kMsgInlaySideRaised, kMsgInlaySideRecessed});
    picture(f[4], "CAM_erh-vert_200x92.GIF", 200, 92);
    SetParamField(f[5], MessageText(kMsgInlayDirection, 39), params.sideCode, 'A', 1, 2, 8, 0);
    list(f[5], {kMsgInlayClimb, kMsgInlayConventional});
    picture(f[5], "CAM_MitlGegenl_200x93.GIF", 200, 93);
    SetParamField(f[6], MessageText(kMsgInlayRounding, 39), params.roundingAngle, 'S', 5, 180, 8, 3);
    picture(f[6], "CAM_AbrundWink.GIF", 200, 141);
    // The field holds a number, so 'J' goes in as 1 and any other letter as 0; after the form 1
    // becomes 'J' again and the rest 'N'.
    SetParamField(f[7], MessageText(2092, 39), params.deleteSource == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    picture(f[7], "CAM_OrgLoesch.GIF", 158, 142);
    SetParamField(f[8], MessageText(kMsgInlayStore, 39), params.storeWithTool == 'J' ? 1.0f : 0.0f, 'B', 0, 1, 5, 0);
    picture(f[8], "CAM_SpeichMitWZ.GIF", 200, 107);
    // The kernel clears the area for the values 1 to 3; with 4 it leaves just the contour paths.
    SetParamField(f[9], MessageText(2896, 39), params.areaClearing, 'A', 1, 4, 8, 0);
    list(f[9], {529, 2897, 530, 531});
    picture(f[9], "CAM_Abraeumverf1.GIF", 200, 142);
    // The upper limit keeps the line spacing above zero: at 90 the kernel still gets 0.2 times the
    // tool's FrS.
    SetParamField(f[10], MessageText(2898, 39), params.overlap, 'S', 0, 90, 8, 3);
    // The name is split after the escape because a hexadecimal escape takes in every hex digit
    // that follows, and the "be" of the next letters would become part of it.
    picture(f[10], std::string("CAM_\xDC") + "berlapp" + ".GIF", 200, 141);
    SetParamField(f[11], MessageText(141, 39), params.lineAngle, 'S', -180, 180, 8, 3);
    picture(f[11], "CAM_SchraffWink.GIF", 200, 142);
    const std::string title = MessageText(kMsgClearingInlayTitle, 29) + MessageTextIndented(kMsgSettings, 29);
    result = 0;
    ParamDialog(title, f, 12, 5, 0, result);
    if (result != kMillingAccepted) {
        result = kMillingCancelled;
        return;
    }
    // The fields hold floats, so whole numbers are rounded: a plain conversion would make 2 out of
    // 2.9999.
    auto whole = [](f32 v) { return i16(std::lround(v)); };
    params.toolSlot = whole(f[0].Value);
    params.targetLayer = whole(f[1].Value);
    params.allowance = f[2].Value;
    params.finishPercent = f[3].Value;
    params.orientation = whole(f[4].Value);
    params.sideCode = whole(f[5].Value);
    params.roundingAngle = f[6].Value;
    params.deleteSource = f[7].Value == 1.0f ? 'J' : 'N';
    params.storeWithTool = f[8].Value == 1.0f ? 'J' : 'N';
    params.areaClearing = whole(f[9].Value);
    params.overlap = f[10].Value;
    params.lineAngle = f[11].Value;
    WriteParamRecord(32, &params, i32(sizeof params));
    GetTool(tool, std::clamp<int>(params.toolSlot, 0, 199));
    if (!CheckToolWithMessage(tool, kInlayToolMask)) result = kMillingCancelled;
}

}  // namespace quor
