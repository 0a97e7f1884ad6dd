/*
 * Plugs the spiral pattern into the generic relief tool runner through one descriptor of callbacks
 * and menu entries. Between callbacks the state lives in a TReliefToolValues: a flat list of f32
 * numbers indexed by the constants below, plus one text for the profile name. The entries change
 * that list in place, while computing and writing convert it afresh with SpiralParamsOf;
 * SpiralValuesOf goes the other way after the defaults or a stored object are read. The centre
 * contour reaches the selection file only when the tool ends with a positive result.
 */
#include "relief_tools/SpiralPatternMenu.h"

#include <array>
#include <cmath>

#include "foundation/base/RealText.h"
#include "foundation/files/MessageTexts.h"
#include "relief/PointMarkerDisplay.h"
#include "relief/ProfileFileDialog.h"
#include "relief/ReliefDisplay.h"
#include "relief/ReliefToolKit.h"
#include "relief_tools/ReliefObjectTable.h"
#include "relief_tools/ReliefRebuildCommands.h"
#include "relief_tools/WeaveToolMenu.h"
#include "toolpath/PropertyContours.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

// Positions in the number list. SpiralValuesOf fills the list by position, so its initialiser must
// follow this order exactly; a new value needs a place in both and in SpiralParamsOf.
enum : i32 {
    kSpmCentreX, kSpmCentreY, kSpmStartRadius, kSpmEndRadius, kSpmPitch, kSpmStartAngle, kSpmAngleStep,
    kSpmStartZ, kSpmEndZ, kSpmCircles, kSpmBase, kSpmCount
};

constexpr i16 kMsgSpmTitle = 3368, kMsgSpmProfile = 1951, kMsgSpmCentre = 1980, kMsgSpmParams = 1410,
              kMsgSpmBase = 1969, kMsgSpmDialog = 215;
constexpr i16 kSpmMarkerColour = 12;

// A list that is too short reads as 0 instead of failing; the defaults of TSpiralPatternParams do
// not come back this way.
f32 SpmGet(const TReliefToolValues& v, i32 k) {
    return std::size_t(k) < v.numbers.size() ? v.numbers[std::size_t(k)] : 0.0f;
}
// Writing first grows the list to its full length with zeros. After that no further call resizes
// it, so a reference handed to a dialog stays valid.
f32& SpmNum(TReliefToolValues& v, i32 k) {
    if (v.numbers.size() < std::size_t(kSpmCount)) v.numbers.resize(std::size_t(kSpmCount), 0.0f);
    return v.numbers[std::size_t(k)];
}
std::string SpmText(i16 n) { return MessageText(n, -39); }
// The circle letter travels as its character code in an f32: 'N' is stored as 78 and rounds back
// to 'N'. A missing number gives code 0, which is none of the four letters and ends in the default
// branch of the caption.
TSpiralCircles SpmCircles(const TReliefToolValues& v) { return TSpiralCircles(i32(std::lround(SpmGet(v, kSpmCircles)))); }

void SpmDrawCentre(const TReliefToolValues& v) {
    DrawNumberedMarker(TQ2RRecord{10, SpmGet(v, kSpmCentreX), SpmGet(v, kSpmCentreY)}, kSpmMarkerColour, 0, 0.0f);
}

void SpmDefaults(TReliefToolValues& v) { SpiralValuesOf(SpiralDefaults(), v); }
void SpmRead(i32 n, TReliefToolValues& v) {
    TSpiralPatternParams p;
    ReadRSCHNEObject(n, p);
    SpiralValuesOf(p, v);
}
bool SpmWrite(const std::string& selection, const TReliefToolValues& v) {
    return WriteRSCHNEObject(selection, SpiralParamsOf(v));
}
void SpmCompute(const TReliefToolValues& v, TReliefRaster& layer, i32& rowIndex) {
    RunSpiralPattern(SpiralParamsOf(v), layer, rowIndex);
}
// Changes the stored name in place, so the compute callback then loads the resolved profile. It
// returns true even when there is no text.
bool SpmPrepareReapply(TReliefToolValues& v) {
    if (!v.texts.empty()) ResolveSpiralProfile(v.texts[0]);
    return true;
}
bool SpmBegin(TReliefToolValues& v, u8) {
    SpmDrawCentre(v);
    return true;
}
bool SpmReady(const TReliefToolValues& v) { return CheckSpiralProfileChosen(SpiralParamsOf(v)); }
// The markers go whatever the result, since SpmBegin drew one; with a result of 0 or less the
// files then stay as they are.
void SpmEnd(TReliefToolValues& v, u8 flag, i16 result) {
    DrawMarker(0);
    FreeMarkerList();
    if (result <= 0) return;
    const TVectorRecord centre = MakeRecord(10, SpmGet(v, kSpmCentreX), SpmGet(v, kSpmCentreY));
    // On a re-edit (flag 0) the first record's z is the object's tag and must survive the rewrite,
    // because the replacement below finds the object by it.
    WriteSpiralCentreContour(centre, flag == 0);
    if (flag != 0) return;
    // A re-edit stores the moved centre at the object's tag.
    std::vector<TVectorRecord> records;
    // Only a negative z counts as a tag. The 0 of an untagged centre names no object, so the
    // object file is then left alone.
    if (ReadRecordFile(kObjectSelectionFile, records) && !records.empty() && records.front().value < 0)
        ReplaceTaggedRecords(ReliefObjectsFile(), kObjectSelectionFile, records.front().value);
}

// ---- Entries -------------------------------------------------------------------
std::string SpmShowProfile(const TReliefToolValues&) { return SpmText(kMsgSpmProfile); }
// The chooser writes straight into the first text, so that text has to exist before the call.
void SpmEditProfile(TReliefToolValues& v, i32) {
    if (v.texts.empty()) v.texts.emplace_back();
    ChooseProfileFile(v.texts[0], 255, ReliefToolProfilePanel(), 1);
}
std::string SpmShowCentre(const TReliefToolValues&) { return SpmText(kMsgSpmCentre); }
// The marker editor works on one record while the list holds two separate numbers, so the point is
// copied out and both coordinates are copied back.
void SpmEditCentre(TReliefToolValues& v, i32) {
    TVectorRecord centre = MakeRecord(10, SpmGet(v, kSpmCentreX), SpmGet(v, kSpmCentreY));
    EditMarkerPoint(centre, 0, -2);
    SpmNum(v, kSpmCentreX) = centre.x;
    SpmNum(v, kSpmCentreY) = centre.y;
}
std::string SpmShowParams(const TReliefToolValues&) { return SpmText(kMsgSpmParams); }
void SpmEditParams(TReliefToolValues& v, i32) { SpiralParameterDialog(v); }
std::string SpmShowCircles(const TReliefToolValues& v) {
    return SpmText(kMsgSpiralCircles) + ":" + SpiralCirclesCaption(SpmCircles(v));
}
// One click steps through N, J, E, K and back to N; a code outside these also lands on N, which
// repairs a list without the value.
void SpmEditCircles(TReliefToolValues& v, i32) {
    const TSpiralCircles c = SpmCircles(v);
    SpmNum(v, kSpmCircles) = f32(c == 'N' ? 'J' : c == 'J' ? 'E' : c == 'E' ? 'K' : 'N');
}
std::string SpmShowBase(const TReliefToolValues& v) {
    return SpmText(kMsgSpmBase) + ":" + FormatReal(0, 3, SpmGet(v, kSpmBase));
}
void SpmEditBase(TReliefToolValues& v, i32) { InputReliefHeight(12, SpmText(kMsgSpmBase), SpmNum(v, kSpmBase)); }

const TReliefParamEntry kSpmEntries[] = {
    {.caption = 0, .icon = "1_VTRSVERLAUF32", .number = -1, .shown = SpmShowProfile, .edit = SpmEditProfile},
    {.caption = 0, .icon = "1_VTRPEINXY32", .number = -1, .shown = SpmShowCentre, .edit = SpmEditCentre},
    {.caption = 0, .icon = "AbrSpirale", .number = -1, .shown = SpmShowParams, .edit = SpmEditParams},
    {.caption = 0, .icon = "AbrKreise", .number = -1, .shown = SpmShowCircles, .edit = SpmEditCircles},
    {.caption = 0, .icon = "1_VTRGRUNDH32", .number = -1, .shown = SpmShowBase, .edit = SpmEditBase},
};

// Designated initialisers must keep the order in which the descriptor declares its members, so a
// callback added here goes at its declared place.
const TReliefToolDescriptor kSpmTool = {
    .op = kSpiralOp,
    .command = 1736,
    .title = kMsgSpmTitle,
    .applyIcon = "1_MUSTSPIR32",
    .requiredKinds = kContourPoint,
    .kindsMode = 0,
    .kindsMessage = 0,
    .kindsAsInfo = false,
    .menuRowOffset = 160,
    .entries = kSpmEntries,
    .combineExtras = 0,
    .previewMode = kPreviewWithChosenMode,
    .defaults = SpmDefaults,
    .read = SpmRead,
    .write = SpmWrite,
    .computeLayer = SpmCompute,
    .prepareReapply = SpmPrepareReapply,
    .begin = SpmBegin,
    .ready = SpmReady,
    .end = SpmEnd,
    .previewOnRelief = false,
    .profileText = 0,
    .profileKind = 1,
    .preview = true,
    .titleOf = nullptr,
    .closed = nullptr,
    .noModeEntry = false,
    .confirmApply = nullptr,
    .pointObject = true,
};

}  // namespace

// A missing text becomes an empty profile name, which CheckSpiralProfileChosen refuses. Missing
// numbers overwrite the struct's defaults with 0, the pitch included.
TSpiralPatternParams SpiralParamsOf(const TReliefToolValues& v) {
    TSpiralPatternParams p;
    p.profile = v.texts.empty() ? std::string() : v.texts[0];
    p.centre = MakeRecord(10, SpmGet(v, kSpmCentreX), SpmGet(v, kSpmCentreY));
    p.startRadius = SpmGet(v, kSpmStartRadius);
    p.endRadius = SpmGet(v, kSpmEndRadius);
    p.pitch = SpmGet(v, kSpmPitch);
    p.startAngle = SpmGet(v, kSpmStartAngle);
    p.angleStep = SpmGet(v, kSpmAngleStep);
    p.startZ = SpmGet(v, kSpmStartZ);
    p.endZ = SpmGet(v, kSpmEndZ);
    p.endCircles = SpmCircles(v);
    p.baseHeight = SpmGet(v, kSpmBase);
    p.mode = v.mode;
    return p;
}

// Replaces both lists whole, so nothing of an earlier object remains in them.
void SpiralValuesOf(const TSpiralPatternParams& p, TReliefToolValues& v) {
    v.mode = p.mode;
    v.numbers = {p.centre.x, p.centre.y, p.startRadius, p.endRadius, p.pitch,           p.startAngle,
                 p.angleStep, p.startZ,  p.endZ,        f32(p.endCircles), p.baseHeight};
    v.texts = {p.profile};
}

bool CheckSpiralProfileChosen(const TSpiralPatternParams& p) {
    if (!p.profile.empty()) return true;
    ShowInfo(MessageText(kMsgWeaveNoProfile, -39));
    return false;
}

std::string SpiralCirclesCaption(TSpiralCircles circles) {
    switch (circles) {
    case 'E': return SpmText(3472);
    case 'J': return SpmText(3473);
    case 'K': return SpmText(3474);
    default: return SpmText(101);
    }
}

void SpiralParameterDialog(TReliefToolValues& v) {
    struct TSpmField {
        i32 key;
        i16 text;
        f32 lo, hi;
    };
    // The lower limit of 0.1 keeps the pitch, by which the number of turns is divided, away from
    // 0. The limits apply to this dialog only; values read from an object do not pass through
    // them.
    static constexpr TSpmField kFields[7] = {
        {kSpmStartRadius, 208, 0, 10000}, {kSpmEndRadius, 209, 0, 10000}, {kSpmPitch, 210, 0.1f, 100},
        {kSpmStartAngle, 211, -360, 360}, {kSpmAngleStep, 2372, 0.1f, 30}, {kSpmStartZ, 3470, 0, 100},
        {kSpmEndZ, 3471, 0, 100},
    };
    std::array<TParamField, kParamOutputRecord> f{};
    for (std::size_t k = 0; k < 7; ++k)
        SetParamField(f[k], MessageText(kFields[k].text, -29), SpmGet(v, kFields[k].key), 'S', kFields[k].lo,
                      kFields[k].hi, 8, 3);
    if (ParamDialogEx(SpmText(kMsgSpmDialog), f, 7, "", 0, 0, 1) == 3) return;
    // The same index links a dialog field to its key in both loops, so the table's rows can be
    // reordered freely.
    for (std::size_t k = 0; k < 7; ++k) SpmNum(v, kFields[k].key) = f[k].Value;
}

const TReliefToolDescriptor& SpiralTool() { return kSpmTool; }
// The interactive run and the re-apply share one descriptor, so a change to a callback affects
// both.
void SpiralPatternTool(u8 flag) { RunReliefTool(kSpmTool, flag); }
void ReapplySpiralPattern(i32 n) { ReapplyReliefTool(kSpmTool, n); }

}  // namespace quor
