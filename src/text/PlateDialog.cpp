/*
 * An edit loop works on a local copy of the sign-set parameters: each pass draws the plate, builds
 * a menu with the current values and lets the chosen entry change one of them. The copy is written
 * back only by the generate entry, which first saves an undo state and then writes the plate's
 * lines. Any result outside the menu's entries leaves the loop and drops the copy. The kind of
 * signs is different: it lives in AutoSignState and changes at once. The preview also sets
 * LayoutLimits to the plate on each pass.
 */
#include "text/PlateDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/RedrawCommands.h"
#include "drawing/UndoStore.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "text/SignPlate.h"
#include "text/SignSetFileMenu.h"
#include "text/SignSets.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

// These colours hold red in the low byte: 0x00FFE6E6 is red E6, green E6 and blue FF.
constexpr i32 kPlateGreenRgb = 0x00D2FFD2;  // RGB 210, 255, 210
constexpr i32 kPlateBlueRgb = 0x00FFE6E6;   // RGB 230, 230, 255
constexpr i16 kPlateOutlineCode = 3, kPlateBorderCode = 11;
constexpr i16 kPlateEntryOn = 129, kPlateEntryOff = 131;

std::string PlateFixed(f64 v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

// The corners are sorted after the conversion, because the lower world corner need not be the
// upper left one on the screen. Callers can rely on l <= r and t <= b.
void PlateScreenRect(f32 x1, f32 y1, f32 x2, f32 y2, i32& l, i32& t, i32& r, i32& b) {
    i32 ax, ay, bx, by;
    WorldToScreenPlain(x1, y1, ax, ay);
    WorldToScreenPlain(x2, y2, bx, by);
    l = std::min(ax, bx);
    r = std::max(ax, bx);
    t = std::min(ay, by);
    b = std::max(ay, by);
}

TExtent2D PlateExtent(f32 width, f32 height) {
    TExtent2D e{};
    e.min = TQ2RRecord{1, 0, 0};
    e.max = TQ2RRecord{5, width, height};
    return e;
}

const char* const kPlateBorderKeywords[5] = {"RandKein", "RandRahmen", "RandEcke", "RandPunkt", "RandRahmen"};

}  // namespace

// The limits and the zoom come first, since all later coordinates are converted with the view they
// set. The painting order matters too: the plate lies under the signs, and the border lines come
// last so that no fill covers them.
void PreviewPlate(const TSignSetParams& p) {
    HideMouseCursor();
    LayoutLimits = PlateExtent(p.plateWidth, p.plateHeight);
    ZoomToBox(LayoutLimits);
    DrawViewBackground();
    i32 l, t, r, b;
    PlateScreenRect(0, 0, p.plateWidth, p.plateHeight, l, t, r, b);
    GdiFillRect(l, t, r, b, kPlateGreenRgb);
    DrawWorkAreaOutline(false);
    const std::vector<TPlateSignPlace> places = PlateSignPlaces(p);
    int number = 0;
    for (const TPlateSignPlace& s : places) {
        PlateScreenRect(s.x, s.y, s.x + p.width, s.y + p.height, l, t, r, b);
        GdiFillRect(l, t, r, b, kPlateBlueRgb);
        SetDrawMode(kRopCopy, kPlateOutlineCode);
        GdiFrameRect(l, t, r, b);
        ++number;
        // Signs up to 9 pixels high get no label. The number has already been counted, so the
        // labels that are drawn still match the fill order. With b = 130 the text is placed at
        // 111.
        if (b - t > 9) {
            SetBkOpaque(false);
            TextOutSmall(l + 2, b - 9 - 10, SignLineLabel(number));
        }
    }
    const std::vector<TVectorRecord> border = PlateBorderRecords(p, places);
    // Cutting lines appear in the colour of the layer they will be written to; the other borders
    // use one fixed code.
    SetDrawMode(kRopCopy, p.borderKind == kSignBorderCut ? i16(LayerColor(p.borderLayer)) : kPlateBorderCode);
    i32 px = 0, py = 0;
    for (const TVectorRecord& rec : border) {
        i32 sx, sy;
        WorldToScreenPlain(rec.x, rec.y, sx, sy);
        // A record of kind 10 draws a line from the point before it; other kinds only move there.
        // The point is therefore carried on for each record, drawn or not.
        if (rec.kind == 10) GdiLine(px, py, sx, sy);
        px = sx;
        py = sy;
    }
}

// The message is built after the check, so it shows the number p holds by then, with the columns
// and rows of the grid. A false result from the check ends without a message.
void LimitPlateCount(TSignSetParams& p) {
    TPlateGrid grid;
    if (!PlateCountFits(p, grid)) return;
    const std::string text = MessageText(kMsgPlateCountLowered, -39) + "\n" + std::to_string(p.signCount) + " " +
                             MessageText(kMsgPlateCountSigns, -39) + "\n" + MessageText(kMsgPlateColumns, -39) +
                             " = " + std::to_string(grid.columns) + "\n" + MessageText(kMsgPlateRows, -39) + " = " +
                             std::to_string(grid.rows);
    ShowInfo(text);
}

void PickPlateBorderKind(TSignSetParams& p) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(CursorPosY - 16);
    m.Title = MessageText(kMsgBorderTitle, -29);
    const i16 captions[5] = {1172, 1173, 1174, 1175, kMsgBorderCut};
    for (int k = 0; k < 5; ++k) {
        m.Captions[std::size_t(k)] = MessageText(captions[k], -29);
        m.Keywords[std::size_t(k)] = kPlateBorderKeywords[k];
        // Entry k + 1 stands for border kind k, and state 130 marks the present one. A result
        // outside 1 to 5 keeps the kind.
        m.States[std::size_t(k)] = k == p.borderKind ? 130 : kPlateEntryOn;
    }
    RunMenuList(m);
    if (m.Result >= 1 && m.Result <= 5) p.borderKind = i16(m.Result - 1);
}

namespace {

// The entry numbers are those the switch in PlateDialog acts on, so both must be changed together.
// Entry k fills slot k - 1.
TMenuList PlateMenuList(const TSignSetParams& p, i16 plateKind) {
    TMenuList m;
    InitMenuList(m);
    m.X = ScreenWidth;
    m.Y = i16(ViewTop + 16);
    m.Title = MessageText(kMsgPlateTitle, -29);
    auto entry = [&](int k, i16 caption, const std::string& value, const char* keyword, i16 state) {
        m.Captions[std::size_t(k - 1)] = MessageText(caption, -29) + value;
        m.Keywords[std::size_t(k - 1)] = keyword;
        m.States[std::size_t(k - 1)] = state;
    };
    const bool table = plateKind == kPlateTableSigns;
    entry(1, table ? 3855 : 3856, "", table ? "_SCHILDKOLONNEN" : "Schild", kPlateEntryOn);
    entry(2, 3857, PlateFixed(p.plateWidth, 3), "_DATENRAHMENX", kPlateEntryOn);
    entry(3, 3858, PlateFixed(p.plateHeight, 3), "_DATENRAHMENY", kPlateEntryOn);
    entry(4, 3859, PlateFixed(p.plateLeft, 3), "_ARBEITSRANDX", kPlateEntryOn);
    entry(5, 3860, PlateFixed(p.plateBottom, 3), "_ARBEITSRANDY", kPlateEntryOn);
    entry(6, 3861, PlateFixed(p.plateRight, 3), "_ARBRANDX1", kPlateEntryOn);
    entry(7, 3862, PlateFixed(p.plateTop, 3), "_ARBRANDY1", kPlateEntryOn);
    entry(8, 3863, PlateFixed(p.plateDx, 3), "_SCHILDABSX", kPlateEntryOn);
    entry(9, 3864, PlateFixed(p.plateDy, 3), "_SCHILDABSY", kPlateEntryOn);
    // Keeps the index inside the five captions if the stored kind is out of range; p itself is not
    // changed.
    const i16 kind = std::clamp<i16>(i16(p.borderKind), 0, 4);
    const i16 borderCaptions[5] = {1172, 1173, 1174, 1175, kMsgBorderCut};
    entry(10, 3865, MessageText(borderCaptions[kind], -20), "RandRahmen", kPlateEntryOn);
    entry(11, 3866, std::to_string(p.borderLayer), "LayerNummer", kind == 0 ? kPlateEntryOff : kPlateEntryOn);
    entry(12, 3867, std::to_string(p.signCount), "_RANDOMNR", kPlateEntryOn);
    entry(13, 2040, "", "OK", kPlateEntryOn);
    return m;
}

void PlateStep(i16 caption, int row, f32& value, f32 lo, f32 hi, f32 step) {
    u8 result = 0;
    StepperDialog(MessageText(caption, -29), i16(row), value, lo, hi, step, result);
}

void GeneratePlate(const TSignSetParams& p) {
    const i16 kind = AutoSignState->plateSignKind;
    if (p.borderKind == kSignBorderNone) {
        SaveUndoState(kUndoTextStore);
    } else {
        const u8 layer = CurrentLayer;
        // The undo state and the emptied file are meant for the border's layer, so it becomes the
        // current one for these steps. With border layer 3 and current layer 7, layer 3 is saved
        // and emptied, then 7 is current again.
        CurrentLayer = u8(std::clamp<int>(int(p.borderLayer), 0, LayerCount));
        SaveUndoState(kUndoCurrentLayer | kUndoTextStore);
        // Must come after the undo state is saved, which would otherwise hold the emptied layer.
        CreateEmptyFile(LayerTmpName(CurrentLayer));
        CurrentLayer = layer;
    }
    WriteSignSetParams(p);
    TPlateOutcome outcome;
    WritePlateLines(kind, p, p.borderKind != kSignBorderNone, outcome);
    // Counts only once the border lines have been written, as the layer's number of records is not
    // final before.
    if (p.borderKind != kSignBorderNone) CountLayerRecordsOf(p.borderLayer);
    RedrawScreen(2);
}

}  // namespace

bool PlateDialog() {
    if (AutoSignState == nullptr || (!AutoSignState->lines && !AutoSignState->columns)) {
        ShowInfo(MessageText(kMsgSignNoTable, -39));
        return false;
    }
    // All edits go into this copy, so leaving the menu needs no rollback of the parameters.
    TSignSetParams p = ReadSignSetParams();
    EnsurePlateKind();
    for (;;) {
        PreviewPlate(p);
        // Built anew on each pass because the captions contain the values themselves.
        TMenuList m = PlateMenuList(p, AutoSignState->plateSignKind);
        RunMenuList(m);
        switch (m.Result) {
        case 1:
            AutoSignState->plateSignKind =
                AutoSignState->plateSignKind == kPlateSingleSigns ? kPlateTableSigns : kPlateSingleSigns;
            EnsurePlateKind();
            break;
        // The lower bound of 1 for width and height keeps the previewed plate from shrinking to
        // nothing; margins and gaps may be 0.
        case 2: PlateStep(3334, 2, p.plateWidth, 1, 10000, 1); break;
        case 3: PlateStep(3335, 3, p.plateHeight, 1, 10000, 1); break;
        case 4: PlateStep(3328, 4, p.plateLeft, 0, 1000, 0.2f); break;
        case 5: PlateStep(3329, 5, p.plateBottom, 0, 1000, 0.2f); break;
        case 6: PlateStep(3330, 6, p.plateRight, 0, 1000, 0.2f); break;
        case 7: PlateStep(3331, 7, p.plateTop, 0, 1000, 0.2f); break;
        case 8: PlateStep(577, 8, p.plateDx, 0, 1000, 0.2f); break;
        case 9: PlateStep(578, 9, p.plateDy, 0, 1000, 0.2f); break;
        case 10: PickPlateBorderKind(p); break;
        case 11: {
            i16 layer = p.borderLayer;
            // Without a border the picker is not opened, in line with the entry's off state. It
            // works on a copy, so a refused pick keeps the layer.
            if (p.borderKind != kSignBorderNone && PickLayerHook(layer)) p.borderLayer = layer;
            break;
        }
        case 12: {
            i32 n = p.signCount;
            u8 result = 0;
            StepperDialogInt(MessageText(1129, -29), 12, n, 1, kPlateMaxSigns, 1, result);
            p.signCount = n;
            // The stepper only caps the number at kPlateMaxSigns; the grid may hold fewer, so the
            // new number is checked against it here.
            LimitPlateCount(p);
            break;
        }
        case 13: GeneratePlate(p); return true;
        default: return false;
        }
    }
}

}  // namespace quor
