/*
 * Runs the interactive side of the line equalisation on the common relief tool pattern. The guide,
 * height, profile type and column step travel as one flat array of numbers, which the menu entries
 * edit and which is turned back into a guide and bounded settings when a layer is computed or an
 * object is written. The guide stays on screen from begin to end of the tool and is drawn in XOR,
 * so it must be erased with the same values it was drawn with before those values change.
 */
#include "relief_forms/LineEqualiseFormMenu.h"

#include <cmath>
#include <string>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ReliefDisplay.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefToolPatternMenu.h"
#include "toolpath/PropertyStore.h"
#include "ui/PointInput.h"

namespace quor {

namespace {


// The values: the guide's points, whether G1 was given, zt, the profile
// type and the column step.
constexpr std::size_t kLeqX1 = 0, kLeqY1 = 1, kLeqX2 = 2, kLeqY2 = 3, kLeqGiven = 4, kLeqLevel = 5, kLeqProfile = 6,
                      kLeqStep = 7, kLeqNumbers = 8;
constexpr i16 kLeqGuideColour = 85, kLeqMarkerColour = 12, kLeqLevelRow = 6;
constexpr const char* kLeqProfileIcons[3] = {"RelLLin", "RelLParab", "RelLCUBIC"};

f32 LeqNumber(const TReliefToolValues& v, std::size_t k) { return k < v.numbers.size() ? v.numbers[k] : 0.0f; }


// Rebuilds the guide from the flat numbers. Kind 10 marks a point that counts and kind 0 one that
// does not: (0, 0) and (3, 4) with the given flag set are 5 apart, so both get kind 10 and form a
// line; without the flag both stay 0.
TGuidePoints LeqGuide(const TReliefToolValues& v) {
    const u8 given = LeqNumber(v, kLeqGiven) != 0 ? 10 : 0;
    TGuidePoints g{TQ2RRecord{given, LeqNumber(v, kLeqX1), LeqNumber(v, kLeqY1)},
                   TQ2RRecord{0, LeqNumber(v, kLeqX2), LeqNumber(v, kLeqY2)}};
    // The second point counts when it lies apart from the first.
    if (given && std::hypot(f64(g[1].x) - g[0].x, f64(g[1].y) - g[0].y) >= 0.001) g[1].kind = 10;
    return g;
}

// ---- The guide on screen -------------------------------------------------------------

TQ2RRecord LeqRubberFrom{};

// In XOR mode a second call with the same ends restores the pixels, which is how the guide and the
// rubber band are removed. The copy mode is set back at the end so that later drawing is not
// inverted.
void LeqXorLine(f32 x1, f32 y1, f32 x2, f32 y2) {
    i32 a = 0, b = 0, c = 0, d = 0;
    WorldToScreen32(x1, y1, a, b);
    WorldToScreen32(x2, y2, c, d);
    SetRop(kRopXor);
    SetDrawColor(kLeqGuideColour);
    GdiLine(a, b, c, d);
    SetRop(kRopCopy);
}

// Draws (and, drawn again, erases) the guide: a line, or the single point.
void LeqXorGuide(const TGuidePoints& g) {
    if (g[0].kind == 0) return;
    if (g[1].kind != 0) {
        LeqXorLine(g[0].x, g[0].y, g[1].x, g[1].y);
        return;
    }
    // With only the first point valid the guide is a cross mark, drawn in XOR like the line so
    // that it can be erased the same way.
    i32 sx = 0, sy = 0;
    WorldToScreen32(g[0].x, g[0].y, sx, sy);
    SetRop(kRopXor);
    DrawCrossMark(i16(sx), i16(sy), kLeqGuideColour);
    SetRop(kRopCopy);
}

// Markers go down first and the XOR figure on top; LeqEraseGuide works in the opposite order.
void LeqDrawGuide(const TGuidePoints& g) {
    if (g[0].kind != 0) DrawNumberedMarker(g[0], kLeqMarkerColour, 0, 0.0f);
    if (g[1].kind != 0) DrawNumberedMarker(g[1], kLeqMarkerColour, 1, 0.0f);
    LeqXorGuide(g);
}
// Must get the guide that is on screen now. With other points the XOR would leave the old figure
// and add a second one.
void LeqEraseGuide(const TGuidePoints& g) {
    LeqXorGuide(g);
    DrawMarker(1);
    DrawMarker(0);
}

// The tracking callback receives only the cursor position, so the fixed end comes from
// LeqRubberFrom, which LeqInputGuide sets before tracking starts.
void LeqRubber(f32 x, f32 y) { LeqXorLine(LeqRubberFrom.x, LeqRubberFrom.y, x, y); }

// ---- Side menu -----------------------------------------------------------------------

void LeqInputGuide(TReliefToolValues& v, i32) {
    // The old guide is copied and erased before the input, and redrawn from the copy if no first
    // point is given; the numbers are then unchanged.
    const TGuidePoints old = LeqGuide(v);
    LeqEraseGuide(old);
    TPointInput first{};
    InputPoint(MessageText(kMsgLineEqualFirst, -39), first);
    if (first.kind != 10) {
        LeqDrawGuide(old);
        return;
    }
    LeqRubberFrom = first;
    TPointInput second{};
    InputPointTracked(MessageText(kMsgLineEqualSecond, -39), second, LeqRubber);
    // The right button makes the guide the single point.
    if (second.kind != 10) second = first;
    v.numbers[kLeqX1] = first.x;
    v.numbers[kLeqY1] = first.y;
    v.numbers[kLeqX2] = second.x;
    v.numbers[kLeqY2] = second.y;
    // The flag is stored apart from the coordinates because (0, 0) is also a valid guide point and
    // cannot stand for no guide.
    v.numbers[kLeqGiven] = 1;
    LeqDrawGuide(LeqGuide(v));
}

// The height does not enter the guide, so one copy serves both the erasing and the redrawing after
// the input.
void LeqEditLevel(TReliefToolValues& v, i32) {
    InputReliefValue(MessageText(kMsgLineEqualLevel, -39), v.numbers[kLeqLevel], kLeqLevelRow, false);
    const TGuidePoints g = LeqGuide(v);
    LeqEraseGuide(g);
    LeqDrawGuide(g);
}
// Steps 0, 1, 2 and back to 0. The stored value is brought into range first, so the cycle also
// recovers from a value outside it.
void LeqCycleProfile(TReliefToolValues& v, i32) {
    v.numbers[kLeqProfile] = f32((LineEqualProfileOf(LeqNumber(v, kLeqProfile)) + 1) % 3);
}
// Steps 1 to 5 and back to 1: 2 % 5 + 1 is 3, and 5 % 5 + 1 is 1.
void LeqCycleStep(TReliefToolValues& v, i32) {
    v.numbers[kLeqStep] = f32(LineEqualStepOf(LeqNumber(v, kLeqStep)) % kLineEqualStepMax + 1);
}

std::string LeqShowLevel(const TReliefToolValues& v) {
    return MessageText(kMsgLineEqualLevel, -29) + ":" + FormatReal(0, 3, LeqNumber(v, kLeqLevel));
}
// The three profile texts have consecutive numbers, so type 2 shows text 2570 + 2 = 2572.
std::string LeqShowProfile(const TReliefToolValues& v) {
    return MessageText(i16(kMsgLineEqualLinear + LineEqualProfileOf(LeqNumber(v, kLeqProfile))), -29).substr(0, 29);
}
std::string LeqShowStep(const TReliefToolValues& v) {
    return MessageText(kMsgLineEqualStep, -29) + ":" + std::to_string(LineEqualStepOf(LeqNumber(v, kLeqStep)));
}

// The index relies on LineEqualProfileOf giving 0..2, the size of the icon table.
std::string LeqProfileIcon(const TReliefToolValues& v) {
    return kLeqProfileIcons[std::size_t(LineEqualProfileOf(LeqNumber(v, kLeqProfile)))];
}

const TReliefParamEntry kLeqEntries[] = {
    {.caption = kMsgLineEqualGuide, .icon = "Linie", .edit = LeqInputGuide},
    {.caption = 0, .icon = "RelLLevel", .shown = LeqShowLevel, .edit = LeqEditLevel},
    {.caption = 0, .icon = "RelLLin", .shown = LeqShowProfile, .edit = LeqCycleProfile, .iconOf = LeqProfileIcon},
    {.caption = 0, .icon = "1_VTRINTERPOL32", .shown = LeqShowStep, .edit = LeqCycleStep},
};

// Zeroing all numbers also clears the given flag, so a new object starts without a guide, with
// height 1, the linear profile and step 2.
void LeqDefaults(TReliefToolValues& v) {
    v.mode = cmAdd;
    v.numbers.assign(kLeqNumbers, 0.0f);
    v.numbers[kLeqLevel] = 1.0f;
    v.numbers[kLeqProfile] = kLineEqualLinear;
    v.numbers[kLeqStep] = 2;
}

// LeqDefaults runs before the object's values are copied in: it sizes the array that the
// assignments index, and it would overwrite the mode if it came later.
void LeqRead(i32 n, TReliefToolValues& v) {
    TGuidePoints g{};
    TCombineMode mode = cmAdd;
    u8 step = 1;
    i16 profile = 0;
    f32 level = 1;
    ReadLineEqualisationObject(n, mode, g, step, profile, level);
    LeqDefaults(v);
    v.mode = mode;
    v.numbers[kLeqX1] = g[0].x;
    v.numbers[kLeqY1] = g[0].y;
    v.numbers[kLeqX2] = g[1].x;
    v.numbers[kLeqY2] = g[1].y;
    v.numbers[kLeqGiven] = g[0].kind != 0 ? 1.0f : 0.0f;
    v.numbers[kLeqLevel] = level;
    v.numbers[kLeqProfile] = profile;
    v.numbers[kLeqStep] = step;
}

// Step and profile pass through the same bounding as in LeqCompute, so the stored object describes
// the layer that was computed.
bool LeqWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteLinieaProps(selection, v.mode, LineEqualStepOf(LeqNumber(v, kLeqStep)),
                            LineEqualProfileOf(LeqNumber(v, kLeqProfile)), LeqNumber(v, kLeqLevel), LeqGuide(v));
}

void LeqCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    FillLineEqualisationLayer(layer, rowIndex, LeqGuide(v), LineEqualStepOf(LeqNumber(v, kLeqStep)),
                              LineEqualProfileOf(LeqNumber(v, kLeqProfile)), LeqNumber(v, kLeqLevel));
}

// Draws the guide that LeqEnd erases; the editors in between leave the guide of the current
// numbers on screen.
bool LeqBegin(TReliefToolValues& v, u8) {
    LeqDrawGuide(LeqGuide(v));
    return true;
}
// The guide is erased while its markers are still listed; the marker list is freed only
// afterwards.
void LeqEnd(TReliefToolValues& v, u8, i16) {
    LeqEraseGuide(LeqGuide(v));
    FreeMarkerList();
}

const TReliefToolDescriptor kLeqTool = {
    .op = ptLiniea,
    .command = kLineEqualiseCommand,
    .title = kMsgLineEqualTitle,
    .applyIcon = "1_LINIENAUSGL32",
    .requiredKinds = kContourClosed,
    .menuRowOffset = 32,
    .entries = kLeqEntries,
    .defaults = LeqDefaults,
    .read = LeqRead,
    .write = LeqWrite,
    .computeLayer = LeqCompute,
    .begin = LeqBegin,
    .end = LeqEnd,
};

}  // namespace

void ReliefToolLineEqualise(u8 isNew) { RunReliefTool(kLeqTool, isNew); }
void NewLineEqualisation() { ReliefToolLineEqualise(1); }
void ReapplyLineEqualisationObject(i32 n) { ReapplyReliefTool(kLeqTool, n); }

}  // namespace quor
