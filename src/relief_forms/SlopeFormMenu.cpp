/*
 * Runs the slope tool of the relief menus: three or four points with heights define a sloped layer
 * that is combined with the working relief. The side menu, the stored object line and the layer
 * computation share one flat number list of fourteen values, which the small helpers at the top
 * turn into points and back. kSlpTool hands the callbacks to the common relief tool pattern:
 * values come from SlpDefaults or SlpRead, SlpBegin places the points and draws the markers, the
 * menu entries edit them, and SlpWrite and SlpCompute store and compute the result. Points are
 * absolute while the tool works with them; conversion to and from relative positions happens in
 * SlpRead and SlpWrite alone.
 */
#include "relief_forms/SlopeFormMenu.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProjectNames.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefGrid.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyStore.h"

namespace quor {

namespace {


// The values of the tool: the points' x, y, z in order, the form (1 three
// points) and the position letter (1 'r').
constexpr std::size_t kSlpForm = 12, kSlpRelative = 13, kSlpNumbers = 14;
constexpr i16 kSlpMarkerColour = 12, kSlpInputColour = 13;
// Screen rows for the height input, indexed by point number in SlpEditZ.
constexpr i16 kSlpHeightRows[4] = {5, 8, 12, 16};
constexpr i16 kSlpSnapMode = -2;

// The form a new object of the running command starts with.
u8 SlpNewForm = 1;

// An index past the end reads as 0, so a list that is too short counts as four-point and absolute
// instead of being read out of bounds.
f32 SlpNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }
bool SlpThree(const TReliefToolValues& v) { return SlpNumber(v, kSlpForm) != 0; }

TVectorRecord SlpPoint(const TReliefToolValues& v, std::size_t n) {
    return MakeRecord(10, SlpNumber(v, 3 * n), SlpNumber(v, 3 * n + 1), SlpNumber(v, 3 * n + 2));
}
// Needs a list already sized to kSlpNumbers, since it writes without a bounds check. The height in
// slot 3n + 2 stays as it is.
void SlpSetPoint(TReliefToolValues& v, std::size_t n, f32 x, f32 y) {
    v.numbers[3 * n] = x;
    v.numbers[3 * n + 1] = y;
}

// The form and position slots come out as 0, so a caller that wants the three-point form must set
// it afterwards, as ComputeSlope3 does.
void SlpValuesOf(const TSlopePoints& p, TReliefToolValues& v) {
    v.numbers.assign(kSlpNumbers, 0.0f);
    for (std::size_t n = 0; n < 4; ++n) {
        v.numbers[3 * n] = p[n].x;
        v.numbers[3 * n + 1] = p[n].y;
        v.numbers[3 * n + 2] = p[n].value;
    }
}

TSlopePoints SlpPoints(const TReliefToolValues& v) {
    TSlopePoints p{};
    for (std::size_t n = 0; n < 4; ++n) p[n] = SlpPoint(v, n);
    return p;
}

// The extent of the tool's contours and its centre.
TExtent2D SlpExtent() {
    TExtent2D e{};
    FileExtentBusy(kObjectSelectionFile, true, e);
    return e;
}
void SlpCentre(f32& cx, f32& cy) {
    const TExtent2D e = SlpExtent();
    cx = f32((f64(e.min.x) + e.max.x) / 2);
    cy = f32((f64(e.min.y) + e.max.y) / 2);
}

// The negated comparison makes a NaN height count as unset too; a plain "less than" would let it
// through.
bool SlpUnset(f32 z) { return !(z >= kSlopeUnsetBelow); }


void SlpDrawMarkers(const TReliefToolValues& v) {
    const std::size_t n = SlpThree(v) ? 3 : 4;
    for (std::size_t k = 0; k < n; ++k) {
        const TVectorRecord p = SlpPoint(v, k);
        DrawNumberedMarker(TQ2RRecord{10, p.x, p.y}, kSlpMarkerColour, i16(k), p.value);
    }
}
// Goes through four markers whatever the form, so the result does not depend on whether the form
// value has been switched yet.
void SlpEraseMarkers() {
    for (i16 k = 3; k >= 0; --k) DrawMarker(k);
}

// ---- Side menu ---------------------------------------------------------------------

std::size_t SlpPointOfEntry(i32 entry) { return std::size_t(entry / 2); }

std::string SlpShowXY(const TReliefToolValues& v, std::size_t n) {
    const std::string head = "P" + std::to_string(n + 1) + ":";
    if (n == 3 && SlpThree(v)) return head;
    const TVectorRecord p = SlpPoint(v, n);
    return head + FormatReal(0, 2, p.x) + "/" + FormatReal(0, 2, p.y);
}
// An unset height shows as "?", and P4 in the three-point form shows just its caption. SlpShowXY
// treats P4 the same way.
std::string SlpShowZ(const TReliefToolValues& v, std::size_t n) {
    const std::string head = "Z" + std::to_string(n + 1) + ":";
    if (n == 3 && SlpThree(v)) return head;
    const f32 z = SlpPoint(v, n).value;
    return head + (SlpUnset(z) ? std::string("?") : FormatReal(0, 3, z));
}
std::string SlpShowP1(const TReliefToolValues& v) { return SlpShowXY(v, 0); }
std::string SlpShowP2(const TReliefToolValues& v) { return SlpShowXY(v, 1); }
std::string SlpShowP3(const TReliefToolValues& v) { return SlpShowXY(v, 2); }
std::string SlpShowP4(const TReliefToolValues& v) { return SlpShowXY(v, 3); }
std::string SlpShowZ1(const TReliefToolValues& v) { return SlpShowZ(v, 0); }
std::string SlpShowZ2(const TReliefToolValues& v) { return SlpShowZ(v, 1); }
std::string SlpShowZ3(const TReliefToolValues& v) { return SlpShowZ(v, 2); }
std::string SlpShowZ4(const TReliefToolValues& v) { return SlpShowZ(v, 3); }
std::string SlpShowLetter(const TReliefToolValues& v) {
    return MessageText(kMsgSlopeMove, -29) + ":" + (SlpNumber(v, kSlpRelative) != 0 ? "r" : "a");
}
std::string SlpShowForm(const TReliefToolValues& v) {
    return MessageText(kMsgSlopeTitle, -29) + (SlpThree(v) ? ": 3Pt." : ": 4Pt.");
}
i16 SlpFourState(const TReliefToolValues& v) { return SlpThree(v) ? kEntryGreyed : kEntryPlain; }
std::string SlpIconXY4(const TReliefToolValues& v) { return SlpThree(v) ? "" : "1_VTRPEINXY32"; }
std::string SlpIconZ4(const TReliefToolValues& v) { return SlpThree(v) ? "" : "1_VTRPEINZ32"; }

// The entry number gives the point: positions and heights alternate, so entries 4 and 5 both
// belong to point 2, shown as P3 and Z3. P4 is refused in the three-point form, matching the
// greyed state from SlpFourState.
void SlpEditXY(TReliefToolValues& v, i32 entry) {
    const std::size_t n = SlpPointOfEntry(entry);
    if (n == 3 && SlpThree(v)) return;
    TVectorRecord p = SlpPoint(v, n);
    EditMarkerPoint(p, u8(n), kSlpSnapMode);
    // x and y alone are copied back, so moving a point keeps its height, an unset one included.
    SlpSetPoint(v, n, p.x, p.y);
}

void SlpEditZ(TReliefToolValues& v, i32 entry) {
    const std::size_t n = SlpPointOfEntry(entry);
    if (n == 3 && SlpThree(v)) return;
    const f32 limit = DefaultReliefToolHeight();
    // A reference into the list, so the input below changes the tool's value directly. p is a copy
    // taken beforehand and supplies the unchanged position for both redraws.
    f32& z = v.numbers[3 * n + 2];
    const TVectorRecord p = SlpPoint(v, n);
    DrawMarker(i16(n));
    DrawNumberedMarker(TQ2RRecord{10, p.x, p.y}, kSlpInputColour, i16(n), p.value);
    // An unset height is replaced by 0 so that the input starts from a real height rather than
    // from the unset marker value.
    if (SlpUnset(z)) z = 0;
    InputReliefValueRange(kSlpHeightRows[n], MessageText(kMsgSlopeHeight, -39), z, -limit, limit);
    DrawMarker(i16(n));
    DrawNumberedMarker(TQ2RRecord{10, p.x, p.y}, kSlpMarkerColour, i16(n), z);
}

void SlpToggleLetter(TReliefToolValues& v, i32) {
    v.numbers[kSlpRelative] = SlpNumber(v, kSlpRelative) != 0 ? 0.0f : 1.0f;
}

// The markers are removed first and redrawn for the new form at the end, because the number of
// markers drawn depends on the form. Switching to three points leaves P4's numbers in the list, so
// switching back finds them again.
void SlpToggleForm(TReliefToolValues& v, i32) {
    SlpEraseMarkers();
    if (SlpThree(v)) {
        v.numbers[kSlpForm] = 0;
        // P4 at 0/0 is taken as not placed yet and goes to the lower right corner of the extent,
        // the one corner SlpBegin leaves free in the three-point form.
        if (SlpNumber(v, 9) == 0 && SlpNumber(v, 10) == 0) {
            const TExtent2D e = SlpExtent();
            SlpSetPoint(v, 3, e.max.x, e.min.y);
        }
    } else {
        v.numbers[kSlpForm] = 1;
    }
    SlpDrawMarkers(v);
}

// The order is binding: the first eight entries must stay as position and height pairs of P1 to
// P4, since SlpPointOfEntry halves the entry index to find the point.
const TReliefParamEntry kSlpEntries[] = {
    {.caption = 0, .icon = "1_VTRPEINXY32", .shown = SlpShowP1, .edit = SlpEditXY},
    {.caption = 0, .icon = "1_VTRPEINZ32", .shown = SlpShowZ1, .edit = SlpEditZ},
    {.caption = 0, .icon = "1_VTRPEINXY32", .shown = SlpShowP2, .edit = SlpEditXY},
    {.caption = 0, .icon = "1_VTRPEINZ32", .shown = SlpShowZ2, .edit = SlpEditZ},
    {.caption = 0, .icon = "1_VTRPEINXY32", .shown = SlpShowP3, .edit = SlpEditXY},
    {.caption = 0, .icon = "1_VTRPEINZ32", .shown = SlpShowZ3, .edit = SlpEditZ},
    {.caption = 0, .icon = "1_VTRPEINXY32", .shown = SlpShowP4, .edit = SlpEditXY, .stateOf = SlpFourState,
     .iconOf = SlpIconXY4},
    {.caption = 0, .icon = "1_VTRPEINZ32", .shown = SlpShowZ4, .edit = SlpEditZ, .stateOf = SlpFourState,
     .iconOf = SlpIconZ4},
    {.caption = 0, .icon = "1_SCHIEBEXY32", .shown = SlpShowLetter, .edit = SlpToggleLetter},
    {.caption = 0, .icon = "1_VTRSCHRAEG32", .shown = SlpShowForm, .edit = SlpToggleForm},
};

std::string SlpTitle(const TReliefToolValues& v) {
    return MessageText(kMsgSlopeTitle, -39) + (SlpThree(v) ? " 3Pt." : " 4Pt.");
}

void SlpDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kSlpNumbers, 0.0f);
    v.numbers[kSlpForm] = f32(SlpNewForm);
    v.numbers[kSlpRelative] = 1;
}

// A stored line: the form by P4; relative points moved to the centre of the
// contours in VekAR1.TMP.
void SlpRead(i32 n, TReliefToolValues& v) {
    TSlopePoints p{};
    TCombineMode mode = cmAdd;
    char letter = 'a';
    ReadSchragProps(n, p, mode, letter);
    // The defaults come first because they size the list to fourteen values; the indexed writes
    // below rely on that and then replace the default form and position.
    SlpDefaults(v);
    v.mode = mode;
    const bool three = SlopeIsThreePoint(p);
    v.numbers[kSlpForm] = three ? 1.0f : 0.0f;
    v.numbers[kSlpRelative] = letter == 'r' ? 1.0f : 0.0f;
    f32 cx = 0, cy = 0;
    if (letter == 'r') SlpCentre(cx, cy);
    for (std::size_t k = 0; k < 4; ++k) {
        // With the centre at 20/10, a stored relative point -5/3 becomes 15/13. P4 is not moved in
        // the three-point form, so a P4 stored as 0/0 stays there and SlpToggleForm can still
        // recognise it as not placed.
        const bool moved = letter == 'r' && (k < 3 || !three);
        v.numbers[3 * k] = f32(p[k].x) + (moved ? cx : 0.0f);
        v.numbers[3 * k + 1] = f32(p[k].y) + (moved ? cy : 0.0f);
        v.numbers[3 * k + 2] = p[k].value;
    }
}

// The reverse of SlpRead: for relative points the centre of the current contours is subtracted, so
// 15/13 with the centre at 20/10 is stored as -5/3. The points therefore follow the contours when
// these are moved later.
bool SlpWrite(const std::string& selection, const TReliefToolValues& v) {
    TSlopePoints p = SlpPoints(v);
    const bool three = SlpThree(v), relative = SlpNumber(v, kSlpRelative) != 0;
    if (relative) {
        f32 cx = 0, cy = 0;
        SlpCentre(cx, cy);
        for (std::size_t k = 0; k < (three ? 3u : 4u); ++k) {
            p[k].x = f32(p[k].x - cx);
            p[k].y = f32(p[k].y - cy);
        }
    }
    // P4 is stored as an empty record in the three-point form, whatever the list still holds for
    // it, because reading derives the form from P4.
    if (three) p[3] = TVectorRecord{};
    return WriteSchragProps(selection, p, v.mode, relative ? 'r' : 'a');
}

// Unset heights are resolved on a copy of the points, so v keeps them unset and a later
// computation takes them from the relief again.
void SlpCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    TSlopePoints p = SlpPoints(v);
    if (SlpThree(v)) {
        p[3] = MakeRecord(10, 0.0f, 0.0f, 0.0f);
        FillSlope3Layer(SlopeWithHeights(p, 3), layer, rowIndex);
    } else {
        FillSlope4Layer(SlopeWithHeights(p, 4), layer, rowIndex);
    }
}

void SlpClosed(const TReliefToolValues&) { ReportSlopeRefusal(); }

// A new object's points: the corners of the contours' extent (P4 only in
// the four-point form); then the markers.
bool SlpBegin(TReliefToolValues& v, u8 flag) {
    // Re-editing keeps the points that were read. For a new object the order is P1 upper left, P2
    // upper right, P3 lower left and P4 lower right; the heights are not touched.
    if (flag != 0) {
        const TExtent2D e = SlpExtent();
        SlpSetPoint(v, 0, e.min.x, e.max.y);
        SlpSetPoint(v, 1, e.max.x, e.max.y);
        SlpSetPoint(v, 2, e.min.x, e.min.y);
        if (!SlpThree(v)) SlpSetPoint(v, 3, e.max.x, e.min.y);
    }
    SlpDrawMarkers(v);
    return true;
}

void SlpEnd(TReliefToolValues&, u8, i16) {
    // The markers are taken off the screen before their list is freed.
    SlpEraseMarkers();
    FreeMarkerList();
}

// One descriptor serves both forms; the difference lies in the form value, which the title, the
// entries and the computation check on each call.
const TReliefToolDescriptor kSlpTool = {
    .op = ptSchraeg,
    .command = kSlope3Command,
    .title = kMsgSlopeTitle,
    .applyIcon = "1_VTRSCHRAEG32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 32,
    .entries = kSlpEntries,
    .combineExtras = 128,
    .defaults = SlpDefaults,
    .read = SlpRead,
    .write = SlpWrite,
    .computeLayer = SlpCompute,
    .begin = SlpBegin,
    .end = SlpEnd,
    .titleOf = SlpTitle,
    .closed = SlpClosed,
};

}  // namespace

// Works on its own copy and returns it. Points from count onwards keep an unset height, which is
// how P4 is left out for three points; a count above the array size is harmless to the loop.
TSlopePoints SlopeWithHeights(TSlopePoints points, std::size_t count) {
    for (std::size_t n = 0; n < count && n < points.size(); ++n) {
        if (!SlpUnset(points[n].value)) continue;
        f32 z = 0;
        ReliefHeightAt(z, points[n].x, points[n].y);
        points[n].value = z;
    }
    return points;
}

// The form is forced to 1, so SlpCompute replaces P4 with zeros whatever the caller passed. The
// mode travels as its own argument, not in v.
void ComputeSlope3(const TSlopePoints& points, TCombineMode mode, char, bool) {
    TReliefToolValues v;
    SlpValuesOf(points, v);
    v.numbers[kSlpForm] = 1;
    ComputeReliefToolLayer(kSlpTool, v, mode, 0);
}

void ComputeSlope4(const TSlopePoints& points, TCombineMode mode, char, bool) {
    TReliefToolValues v;
    SlpValuesOf(points, v);
    v.numbers[kSlpForm] = 0;
    ComputeReliefToolLayer(kSlpTool, v, mode, 0);
}

void ReliefToolSlope(u8 isNew, u8 form) {
    // Must be set before the tool runs, because SlpDefaults reads it. On a re-edit SlpRead
    // overwrites that form with the one derived from the stored P4.
    SlpNewForm = form != 0 ? 1 : 0;
    RunReliefTool(kSlpTool, isNew);
}

void SlopeFormTool(u8 flag) { ReliefToolSlope(flag, 1); }
void NewSlope3() { ReliefToolSlope(1, 1); }
void NewSlope4() { ReliefToolSlope(1, 0); }

void ReapplySlopeObject(i32 n) { ReapplyReliefTool(kSlpTool, n); }

}  // namespace quor
