/*
 * Turns the selected contours into machining passes through a menu of cycles. The menu and the run
 * both classify the selection first, so an entry that does not fit is greyed and entries 1 to 4
 * are checked again before their dialog. RunPropertyCycle then takes the tool, refuses impossible
 * sizes, saves the undo level and lets a builder append passes to kCyclePassFile, which
 * FinishPropRun copies into the target layer. The steps share fixed work files, and the offsetting
 * builders overwrite kSelectionFile itself. StartPropRun therefore has to come before a builder,
 * and a failed builder is undone as a whole.
 */
#include "cycles/PropertyCycleCommands.h"

#include "cycles/PropertyCycles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cycles/ContourDirection.h"
#include "cycles/DrillCommands.h"
#include "cycles/DrillHoles.h"
#include "cycles/LayerPathBlocks.h"
#include "cycles/PictureDialog.h"
#include "drawing/Selection.h"
#include "drawing/SelectionCommands.h"
#include "drawing/SelectionState.h"
#include "drawing/Spirals.h"
#include "drawing/UndoStore.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/base/MathConstants.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/geometry/Geometry2D.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "shell/DialogFields.h"
#include "shell/ReadCommand.h"
#include "shell/ShellServices.h"
#include "toolpath/CamFiles.h"
#include "toolpath/CirclePaths.h"
#include "toolpath/CorrectionInterface.h"
#include "toolpath/Hatching.h"
#include "toolpath/HoleCycles.h"
#include "toolpath/MachiningPasses.h"
#include "toolpath/PathEnds.h"
#include "toolpath/PathOutput.h"
#include "toolpath/PropertyContours.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"

namespace quor {

namespace {

// Colour of the offset contour when it replaces the selection; entry 2 replaces it without
// drawing.
constexpr i16 kPropCycleOffsetColour = 12;
constexpr i16 kMsgPropCycleTitle = 1431, kMsgPropCycleLine1 = 2203, kMsgPropCycleLine2 = 2204;
constexpr i16 kMsgPropHoleDiameter = 1424, kMsgPropPitch = 1427, kMsgPropCounterbore = 1428;
constexpr i16 kMsgPropSinkDiameter = 1429, kMsgPropSinkAngle = 1430;
constexpr u16 kMsgPropToolWider = 1425, kMsgPropSinkTooSmall = 1558;
constexpr i16 kMsgPropNoDepth = 1505, kMsgPropDepthTaken = 978, kMsgPropNoStation = 508, kMsgPropGiveStation = 837;

// The caption is a message number, the keyword goes unchanged into the menu list.
struct TPropCycleEntry {
    i16 caption;
    const char* keyword;
};
// Entry e sits at index e - 1. The conditions, dialog pictures and builders test the same entry
// numbers, so reordering the rows means changing those tests too. Entries 6 to 9 share one keyword
// and are told apart by number alone.
constexpr std::array<TPropCycleEntry, 11> kPropCycleEntries = {{
    {1406, "AusbrIn"},    {1407, "AusbrAu"},    {1408, "Tasche"},     {1958, "STUETZPNKT"},
    {1397, "Bohrung"},    {1432, "Spiralbohr"}, {4075, "Spiralbohr"}, {4167, "Spiralbohr"},
    {1399, "Spiralbohr"}, {1403, "Senkung"},    {1456, "Parameter"},
}};

// Cuts the message to the given length and strips trailing blanks, so padded texts can be joined
// or used as captions. A message of blanks gives an empty string.
std::string PropMsg(i16 n, int length = 20) {
    std::string s = MsgCut(n, length);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The countersink and helix fields of record 35 the drilling settings do
// not carry.
struct TPropCycleSizes {
    // The trailing numbers are byte offsets in the record and must match the copies below. Bytes
    // 12 to 15 belong to none of these fields.
    f32 counterbore = 0.0f;   // 0
    f32 sinkDiameter = 0.0f;  // 4
    f32 sinkAngle = 90.0f;    // 8
    f32 pitch = 1.0f;         // 16
};
// The record's bytes replace the defaults of the struct; the pitch alone is checked afterwards.
TPropCycleSizes ReadPropCycleSizes() {
    std::array<u8, kCycleSettingsSize> b{};
    ReadParamRecord(kCycleSettingsRecord, b.data(), kCycleSettingsSize);
    TPropCycleSizes s;
    std::memcpy(&s.counterbore, b.data() + 0, 4);
    std::memcpy(&s.sinkDiameter, b.data() + 4, 4);
    std::memcpy(&s.sinkAngle, b.data() + 8, 4);
    std::memcpy(&s.pitch, b.data() + 16, 4);
    // A pitch that is not finite or lies below 0.01, the dialog's lower limit, becomes 1: a stored
    // 0.005 is read as 1.0, while 0.01 stays.
    if (!std::isfinite(s.pitch) || s.pitch < 0.01f) s.pitch = 1.0f;
    return s;
}
// Reads the record again before changing it, so the bytes outside these four fields survive. The
// dialog saves the drilling settings first, and this fresh read keeps them.
void WritePropCycleSizes(const TPropCycleSizes& s) {
    std::array<u8, kCycleSettingsSize> b{};
    ReadParamRecord(kCycleSettingsRecord, b.data(), kCycleSettingsSize);
    std::memcpy(b.data() + 0, &s.counterbore, 4);
    std::memcpy(b.data() + 4, &s.sinkDiameter, 4);
    std::memcpy(b.data() + 8, &s.sinkAngle, 4);
    std::memcpy(b.data() + 16, &s.pitch, 4);
    WriteParamRecord(kCycleSettingsRecord, b.data(), kCycleSettingsSize);
}

// Selection classification: kind flags and the suitable single contour.
struct TPropSelection {
    // Bit flags of the contour kinds found; several can be set at once.
    i32 kinds = 0;
    // Result of the single contour check: 0 is treated as several contours, 1 and 2 as one.
    i32 single = 0;
    bool suitable = false;
};
TPropSelection ClassifyPropSelection() {
    TPropSelection s;
    s.kinds = ScanContourKinds(kSelectionFile, 0).flags;
    s.single = SingleContourCheck(kSelectionFile);
    // The kinds are compared for equality, not tested by bit, so a mixture such as closed plus
    // open is never suitable.
    s.suitable = (s.single == 1 && (s.kinds == kContourClosed || s.kinds == kContourOpen)) ||
                 (s.single == 2 && (s.kinds == kContourPoint || s.kinds == kContourOpen));
    return s;
}

// For entries 1 to 3 the two tests together leave one case: a single contour, closed, with no
// other kind present. Entry 4 also takes several contours, open or closed, and entries 5 to 10
// need the point flag.
bool PropEntryCondition(int entry, const TPropSelection& s) {
    if (entry <= 3) return s.suitable && (s.kinds & kContourClosed) != 0;
    if (entry == 4) return (s.kinds & (kContourClosed | kContourOpen)) != 0;
    if (entry <= 10) return (s.kinds & kContourPoint) != 0;
    return true;
}

// The tool of the run and the values taken from it.
struct TPropTool {
    // A working copy of the tool record. TakePropTool corrects its depth and step, so functions
    // given the whole record see the same values as depth and step below.
    TToolRecord tool{};
    f32 depth = 0.0f;  // A
    f32 step = 0.0f;   // B
};

// Step 2 of the common frame: false when the tool has no station.
bool TakePropTool(i16 slot, TPropTool& t) {
    GetTool(t.tool, slot);
    // A depth below 0.001 is reported and raised to 0.001, and the run goes on; a missing station
    // ends it.
    if (t.tool.FEt < 0.001f) {
        ShowInfo(PropMsg(kMsgPropNoDepth, 255) + "\r\n" + PropMsg(kMsgPropDepthTaken, 255));
        t.tool.FEt = 0.001f;
    }
    // This refusal comes before the undo level is saved, so the caller can simply return.
    if (t.tool.WSt == 0) {
        ShowInfo(PropMsg(kMsgPropNoStation, 255) + "\r\n" + PropMsg(kMsgPropGiveStation, 255));
        return false;
    }
    t.depth = t.tool.FEt;
    // A step below 0.01 means the full depth in one pass: depth 6 with step 0 gives step 6, with
    // step 2 it stays 2.
    t.step = t.tool.Smx < 0.01f ? t.depth : t.tool.Smx;
    t.tool.Smx = t.step;
    return true;
}

// Step 3: the undo level, an empty pass file and the selection kept in
// the drawing.
void StartPropRun() {
    // The undo level must come first, since the following lines already change the current layer
    // and AbandonPropRun relies on it.
    SaveUndoState(kUndoSelection | kUndoAllLayers);
    CreateEmptyFile(kCyclePassFile);
    // Puts the contours into the current layer now, because the offsets may replace the selection
    // file and FinishPropRun clears it.
    TransferVectorFile(kSelectionFile, LayerTmpName(CurrentLayer), kTransferDraw, CurrentLayerColor());
    CountAllLayerRecords();
}

// A refusal after step 3: the layers and the selection as they were.
void AbandonPropRun() { RestoreUndoState(0); }

// Step 5: the passes as one path block in the target layer.
void FinishPropRun(i16 layer, i16 slot) {
    TPathHeader header{};
    i32 start = 0, end = 0;
    OpenLayerPathBlock(layer, slot, start, end, header);
    // A negative start means no block was opened, so the passes are not copied.
    if (start >= 0) TransferVectorFile(kCyclePassFile, LayerTmpName(layer), kTransferDraw, LayerColor(layer));
    CloseLayerPathBlock(layer, start, end, header);
    // Clearing loses no geometry: StartPropRun has already copied the contours into the drawing.
    ClearSelection();
    CountAllLayerRecords();
}

// Roughing passes end at roughDepth, the boundary at the tool's full depth; without an allowance
// the caller passes the same depth for both. The tab fields keep their defaults until the caller
// fills them.
TPassParams PropPasses(const TPropTool& t, f32 roughDepth, f32 plunge, f32 lead, u8 mode, u8 f1, u8 f2) {
    TPassParams p;
    p.startDepth = 0.0f;
    p.passEndDepth = roughDepth;
    p.boundaryDepth = t.depth;
    p.depthStep = t.step;
    p.rampAngle = plunge;
    p.leadSize = lead;
    p.mode = mode;
    p.stayDown = f1;
    p.leadSide = f2;
    return p;
}

// Entries 1-3. False when an offset failed (nothing is cut then).
bool BuildCutOutPasses(int entry, const TDrillSettings& s, const TPropTool& t) {
    f32 p = t.tool.FrS;
    // The finishing allowance in percent of the tool radius, kept below 100 so that some roughing
    // depth remains.
    const f32 share = std::clamp(t.tool.Sof, 0.0f, 99.0f);
    if (p > 0.0f) {
        const bool outside = entry == 2;
        const bool first = FirstContourOrientation(kSelectionFile);
        // Direction and offset side change together, so the tool stays on the same side of the
        // contour and only its travel is reversed. With entry 2 and a first orientation of true,
        // choice 1 reverses the contour and turns radius 3 into -3; another choice leaves both as
        // they are.
        if (s.choice36 == 1) {
            if (first == outside) ReverseContours(kSelectionFile, -1);
            p = -p;
        } else if (first != outside) {
            ReverseContours(kSelectionFile, -1);
        }
        // A failed offset returns before passes are written, and the caller restores the
        // selection.
        if (!OffsetClosedContour(kSelectionFile, p)) return false;
        // From here on the selection file holds the path of the tool centre, not the drawn
        // contour; the steps below build on that.
        TransferVectorFile(kCycleOffsetFile, kSelectionFile, kTransferReplace | (entry != 2 ? kTransferDraw : 0),
                           kPropCycleOffsetColour);
    }
    // Becomes the stay-down flag. A pocket gets it only if its contours all turn the same way,
    // judged after the offset has replaced them.
    const u8 g = entry == 3 ? u8(ContoursTurnOneWay(kSelectionFile)) : u8(1);
    // Hatch distance for the pocket: 1.4 tool radii is less than the tool's diameter, so
    // neighbouring lines overlap. Radius 3 gives 4.2 against a diameter of 6.
    const f32 h = 1.4f * t.tool.FrS;
    const f32 lead = std::fabs(p);
    // Fills the tab values for entries 1 and 2; a pocket gets none. The tool centre has to travel
    // one radius further on each side of a tab, so the width grows by the diameter: width 5 with
    // radius 3 becomes 11.
    auto leads = [&](TPassParams& pp) {
        if (entry == 3) return;
        pp.tabCount = s.value45;
        pp.tabAngle = s.angle47 + 90.0f;
        pp.tabWidth = s.value51 + 2.0f * lead;
        pp.tabHeight = s.value55;
    };
    // With an allowance, the roughing path is offset a second time from the tool path and stops
    // short of full depth, while the selection file supplies the finishing boundary. Radius 3,
    // share 10 and depth 20 give a further offset of 0.3, roughing to 18 and the boundary at 20.
    if (share > 0.0f && p != 0.0f) {
        // Keeps the sign of p, so the second offset goes to the same side as the first.
        const f32 d = p * share / 100.0f;
        if (!OffsetClosedContour(kSelectionFile, d)) return false;
        // The hatch goes into the roughing file alone; the boundary file must stay a bare contour.
        if (entry == 3) AddHatchFill(kCycleOffsetFile, CurrentLayerColor(), h);
        const u8 mode = entry == 2 ? 'l' : 'L';
        TPassParams pp = PropPasses(t, (1.0f - share / 100.0f) * t.depth, s.plungeAngle, std::fabs(d), mode,
                                    entry == 3 ? g : u8(1), entry == 2 ? u8(0) : u8(1));
        leads(pp);
        BuildMachiningPasses(kCycleOffsetFile, kSelectionFile, kCyclePassFile, pp);
    } else {
        // Without an allowance one file serves for everything, so the hatch joins the contour in
        // the selection file and the boundary name stays empty.
        if (entry == 3) AddHatchFill(kSelectionFile, CurrentLayerColor(), h);
        TPassParams pp = PropPasses(t, t.depth, s.plungeAngle, 0.0f, 'E', entry == 3 ? g : u8(1),
                                    entry == 2 ? u8(0) : u8(1));
        leads(pp);
        BuildMachiningPasses(kSelectionFile, "", kCyclePassFile, pp);
    }
    // Works on the finished pass file, so it must follow the pass building. Entry 1 hands over the
    // tool radius as distance, entry 2 hands over 0.
    if (entry != 3) ReduceFeedAtPathEnd(kCyclePassFile, entry == 1 ? lead : 0.0f, t.tool.VXY, t.depth, t.tool.Off);
    return true;
}

// Entry 4.
void BuildAlongPasses(const TPropSelection& sel, const TDrillSettings& s, const TPropTool& t) {
    // Taken once from the first and last records of the file, then used for every contour in it.
    const u8 closed = u8(FileIsClosedPath(kSelectionFile));
    const TPassParams pp = PropPasses(t, t.depth, s.plungeAngle, 0.0f, 'K', closed, 1);
    if (sel.single != 0) {
        BuildMachiningPasses(kSelectionFile, "", kCyclePassFile, pp);
        return;
    }
    i32 pos = 0, count = 0;
    // The position turns negative after the last contour, which ends the loop. A contour of one
    // record has no line to cut and is skipped.
    while (pos >= 0) {
        CopyNextContour(kSelectionFile, kCycleContourFile, pos, count);
        if (count > 1) BuildMachiningPasses(kCycleContourFile, "", kCyclePassFile, pp);
    }
}

// The hole centres: the one centre, or every contour's.
std::vector<TVectorRecord> PropHoleCentres(const TPropSelection& sel, const TVectorRecord& single) {
    // The single centre was already found by the caller and may carry a circle radius; the centres
    // gathered below are plain points.
    if (sel.single != 0) return {single};
    std::vector<TVectorRecord> out;
    i32 pos = 0;
    while (pos >= 0) {
        TVectorRecord c{};
        NextContourCentre(kSelectionFile, pos, c);
        // Kind 0 means that nothing was read, as with an empty file, and must not become a hole.
        if (c.kind != 0) out.push_back(c);
    }
    return out;
}

// Entry 5 after the dialog.
void BuildHolePasses(const std::vector<TVectorRecord>& centres, const TDrillSettings& s, const TPropTool& t,
                     i16 layerColour) {
    const f32 frs = t.tool.FrS;
    const f32 r = s.holeDiameter / 2.0f;
    // Radius of the tool centre's circle: a 10 mm hole and tool radius 3 give 2. A tool wider than
    // the hole is reported, and the radius 0 then leads to plain drilling at the centre.
    f32 rc = r - frs;
    if (rc < -0.001f) {
        ShowInfo(PropMsg(i16(kMsgPropToolWider), 255));
        rc = 0.0f;
    }
    const f32 share = std::clamp(t.tool.Sof, 0.0f, 99.0f);
    // The roughing circle leaves the allowance on the wall: 2 less 10 percent of radius 3 is 1.7.
    // It stops at 0 when the allowance is larger than the room.
    const f32 rr = std::max(0.0f, rc - frs * share / 100.0f);
    for (const TVectorRecord& c : centres) {
        // Every hole starts in an emptied work file, so the feed reduction below sees the end of
        // this hole and not the passes of earlier ones.
        CreateEmptyFile(kCycleContourFile);
        // Up to 0.01 there is no useful circle to mill, so the hole is pecked.
        if (rc <= 0.01f) {
            TPeckParams pk;
            pk.type = u8(std::clamp<i16>(s.drillType, 1, 3));
            pk.x = c.x;
            pk.y = c.y;
            pk.finalDepth = t.depth;
            pk.depthStep = t.step;
            pk.retract = t.tool.BrZ;
            PeckDrillingForTool(kCycleContourFile, t.tool, pk, s.firstFeedPercent);
        } else {
            TPocketParams pp;
            pp.x = c.x;
            pp.y = c.y;
            pp.passRadius = rr;
            pp.boundaryRadius = rc;
            // Roughing stops short by the same percentage as in the cut-out cycles: share 10 at
            // depth 20 ends at 18, the boundary goes to 20.
            pp.passEndDepth = (1.0f - share / 100.0f) * t.depth;
            pp.boundaryDepth = t.depth;
            pp.depthStep = t.step;
            pp.rampAngle = s.plungeAngle;
            pp.retract = t.tool.BrZ;
            pp.firstFeedPercent = s.firstFeedPercent;
            pp.peckType = u8(std::clamp<i16>(s.drillType, 1, 3));
            MillCircularPocket(kCycleContourFile, 'L', layerColour, t.tool, pp);
            ReduceFeedAtPathEnd(kCycleContourFile, frs, t.tool.VXY, t.depth, t.tool.Off);
        }
        TransferVectorFile(kCycleContourFile, kCyclePassFile, 0, -1);
    }
}

}  // namespace

namespace {

// The picture dialog of a cycle: true when confirmed.
bool PropCycleDialog(const std::string& title, const char* picture, i16 width, TDrillSettings& s, int fields,
                     std::array<std::pair<i16, f32*>, 4> values, std::array<std::pair<f32, f32>, 4> ranges) {
    std::array<std::string, 4> labels;
    std::array<f32, 4> dummy{};
    for (int k = 0; k < 4; ++k) {
        // The dialog call dereferences all four value pointers, so unused ones, which may be null,
        // are pointed at dummies. The array is passed by value, so the caller's pairs do not
        // change.
        if (k < fields) labels[std::size_t(k)] = MsgCut(values[std::size_t(k)].first, 29);
        else values[std::size_t(k)].second = &dummy[std::size_t(k)];
    }
    // 3 stands for cancelled and is set beforehand, so a dialog that leaves the result alone
    // counts as cancelled.
    u8 result = 3;
    // The ranges are held as lower and upper limit, but the dialog takes the upper one first.
    RunPictureDialog(title, picture, width, 63, s.tool, s.layer, labels[0], *values[0].second, ranges[0].second,
                     ranges[0].first, labels[1], *values[1].second, ranges[1].second, ranges[1].first, labels[2],
                     *values[2].second, ranges[2].second, ranges[2].first, labels[3], *values[3].second,
                     ranges[3].second, ranges[3].first, u8(fields), result);
    if (result == 3) return false;
    if (s.layer > LayerCount) s.layer = LayerCount;
    // Saved on confirmation only; callers that also store the countersink sizes do so afterwards,
    // on top of this.
    WriteDrillSettings(s);
    return true;
}

bool PropCheckEntry(int entry, const TPropSelection& sel) {
    if (PropEntryCondition(entry, sel)) return true;
    ShowInfo(PropMsg(i16(kMsgNoSuitableContours), 255));
    return false;
}

}  // namespace

// The entry must lie in 1 to 11, since it indexes the table as entry - 1. Up to StartPropRun a
// refusal may simply return; after it the run has to end in AbandonPropRun or FinishPropRun.
void RunPropertyCycle(int entry) {
    if (entry == 11) {
        DrillParamDialog();
        return;
    }
    const TPropSelection sel = ClassifyPropSelection();
    if (entry <= 4 && !PropCheckEntry(entry, sel)) return;
    TDrillSettings s = ReadDrillSettings();
    TPropCycleSizes z = ReadPropCycleSizes();
    TVectorRecord centre = MakeRecord(0, 0, 0, 0);
    if (entry >= 5 && sel.single != 0) {
        HoleCentreOfSelection(kSelectionFile, centre);
        if (centre.kind == 0) return;
        // A circle's record carries its radius, so a selected circle of radius 10 proposes a sink
        // diameter of 20. A point keeps the stored diameter.
        if (centre.kind == 12) z.sinkDiameter = 2.0f * centre.value;
    }
    const std::string title = PropMsg(entry == 6 ? 1426 : entry == 7 ? 4169 : entry == 8 ? 4168
                                      : kPropCycleEntries[std::size_t(entry - 1)].caption,
                                      entry >= 6 && entry <= 8 ? 29 : 24);
    const std::pair<f32, f32> noRange{0.0f, 0.0f};
    bool go = false;
    if (entry <= 3) {
        static constexpr std::array<const char*, 3> kPics = {"AusbruchBild", "_UmfraesungBild", "TascheBild"};
        go = PropCycleDialog(title, kPics[std::size_t(entry - 1)], 192, s, 0, {}, {noRange, noRange, noRange, noRange});
    } else if (entry == 4) {
        go = PropCycleDialog(title, "StreckeBild", 192, s, 0, {}, {noRange, noRange, noRange, noRange});
    } else if (entry == 5) {
        go = PropCycleDialog(title, "BohrungBild", 192, s, 1, {{{kMsgPropHoleDiameter, &s.holeDiameter}}},
                             {{{0.0f, 999.999f}, noRange, noRange, noRange}});
        // The measured diameter is stored whether or not the dialog was confirmed.
        if (centre.kind == 12) WritePropCycleSizes(z);
    } else if (entry <= 9) {
        go = PropCycleDialog(title, entry >= 7 && entry <= 8 ? "_GEWINDEVORRUECK" : "SpBohrBild",
                             entry >= 7 && entry <= 8 ? 220 : 192, s, 2,
                             {{{kMsgPropHoleDiameter, &s.holeDiameter}, {kMsgPropPitch, &z.pitch}}},
                             {{{0.0f, 999.999f}, {0.01f, 999.999f}, noRange, noRange}});
        if (go) WritePropCycleSizes(z);
    } else {
        // Repeats the dialog until it is cancelled or the sink is at least as wide as the hole:
        // sink 8 over hole 10 shows the error and asks again.
        for (;;) {
            // On each round a selected circle sets the sink diameter anew, replacing what was
            // typed before.
            if (centre.kind == 12) z.sinkDiameter = 2.0f * centre.value;
            go = PropCycleDialog(title, "SenkungBild", 192, s, 4,
                                 {{{kMsgPropCounterbore, &z.counterbore}, {kMsgPropSinkDiameter, &z.sinkDiameter},
                                   {kMsgPropSinkAngle, &z.sinkAngle}, {kMsgPropHoleDiameter, &s.holeDiameter}}},
                                 {{{0.0f, 999.999f}, {0.1f, 999.999f}, {0.0f, 180.0f}, {0.1f, 999.999f}}});
            if (!go) break;
            WritePropCycleSizes(z);
            if (z.sinkDiameter >= s.holeDiameter) break;
            ShowErrorNumber(kMsgPropSinkTooSmall);
        }
    }
    if (!go) return;
    TPropTool t;
    if (!TakePropTool(s.tool, t)) return;
    const f32 frs = t.tool.FrS;
    const i16 layerColour = i16(LayerColor(s.layer));
    // Sizes refused before anything changes.
    f32 rc = s.holeDiameter / 2.0f - frs;
    // A helix needs a circle to run on, so a tool as wide as the hole is refused here: hole 6 with
    // radius 3 leaves 0. Entry 5 drills in that case, and entry 10 accepts equality.
    if (entry >= 6 && entry <= 9 && rc <= 0.001f) {
        ShowErrorNumber(kMsgPropToolWider);
        return;
    }
    if (entry == 10 && frs > s.holeDiameter / 2.0f) {
        ShowErrorNumber(kMsgPropToolWider);
        return;
    }
    const std::vector<TVectorRecord> centres = entry >= 5 ? PropHoleCentres(sel, centre) : std::vector<TVectorRecord>{};
    StartPropRun();
    bool ok = true;
    if (entry <= 3) {
        ok = BuildCutOutPasses(entry, s, t);
    } else if (entry == 4) {
        BuildAlongPasses(sel, s, t);
    } else if (entry == 5) {
        BuildHolePasses(centres, s, t, layerColour);
    } else if (entry <= 9) {
        ok = AppendHelicalBores(entry, centres, rc, z.pitch, t.depth);
    } else {
        for (const TVectorRecord& c : centres) {
            TSteppedHoleParams sp;
            sp.x = c.x;
            sp.y = c.y;
            sp.counterboreDepth = z.counterbore;
            // Radii are those of the tool centre: sink diameter 20 with tool radius 3 gives 7.
            sp.counterboreRadius = z.sinkDiameter / 2.0f - frs;
            // The dialog asks for the full cone angle, the hole wants half of it in radians: 90
            // degrees becomes about 0.785.
            sp.coneAngle = f32(z.sinkAngle / 2.0f * kDegToRad);
            sp.holeRadius = s.holeDiameter / 2.0f - frs;
            sp.fullDepth = t.depth;
            sp.toolRadius = frs;
            sp.allowance = t.tool.Sof;
            sp.depthStep = t.step;
            sp.rampAngle = s.plungeAngle;
            sp.retract = t.tool.BrZ;
            sp.firstFeedPercent = s.firstFeedPercent;
            // One failed hole gives up the whole run; the undo also removes the contours
            // StartPropRun drew.
            if (!WriteSteppedHole(kCyclePassFile, layerColour, t.tool, sp)) {
                ok = false;
                break;
            }
        }
    }
    if (!ok) {
        AbandonPropRun();
        ShellServices.redrawScreen(2);
        return;
    }
    FinishPropRun(s.layer, s.tool);
    ShellServices.redrawScreen(2);
}

void BuildPropertyCycleMenu(TMenuList& list, std::array<ShortString<39>, 11>& lines) {
    const TPropSelection sel = ClassifyPropSelection();
    InitMenuList(list);
    list.X = CursorPosX;
    list.Y = i16(CursorPosY - 32);
    list.Title = PropMsg(kMsgPropCycleTitle, 49);
    list.PictureName = "FraesEigenschaft";
    list.PictureWidth = 60;
    list.PictureHeight = 60;
    lines = {};
    lines[0] = PropMsg(kMsgPropCycleLine1, 39);
    lines[1] = PropMsg(kMsgPropCycleLine2, 39);
    // The list keeps a pointer into the caller's array, so the array must live until the menu has
    // been run.
    list.TextLines = lines.data();
    for (int e = 1; e <= kPropertyCycleEntries; ++e) {
        const TPropCycleEntry& k = kPropCycleEntries[std::size_t(e - 1)];
        const int len = (k.caption == 1397 || k.caption == 1399 || k.caption == 1403) ? 24 : 20;
        list.Captions[std::size_t(e - 1)] = PropMsg(k.caption, len);
        list.Keywords[std::size_t(e - 1)] = k.keyword;
        // State 1 marks an entry that fits. Entries 1 to 4 and 5 to 10 use different values when
        // they do not.
        const i16 otherwise = e <= 4 ? 3 : 2;
        list.States[std::size_t(e - 1)] = e == 11 || PropEntryCondition(e, sel) ? 1 : otherwise;
    }
    list.Result = 1;
}

void MachiningPropertyCycles() {
    if (!EnsureSelection()) return;
    TMenuList list;
    std::array<ShortString<39>, 11> lines{};
    BuildPropertyCycleMenu(list, lines);
    RunMenuList(list);
    if (list.Result == 0) {
        // Esc (and N) leave CamError 1; a right click asks for a new selection.
        if (CamError == 1) CamError = 0;
        else RequestSelectCommand();
        return;
    }
    // Keeps results outside the table away from RunPropertyCycle, which does not check its entry.
    if (list.Result >= 1 && list.Result <= kPropertyCycleEntries) RunPropertyCycle(list.Result);
}

}  // namespace quor
