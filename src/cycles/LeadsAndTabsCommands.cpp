/*
 * Runs two pick-driven commands that rewrite closed contours of the current layer, one adding arc
 * or ramp approaches, the other holding tabs. Each shows its settings, which travel through the
 * parameter store: the menu or dialog writes them and a read function fetches them again with
 * limits applied. A pick then reloads the layer, finds the nearest contour, takes the tool from
 * its path block or the layer, and has the record kernels build an edited copy. LeadReplaceContour
 * swaps that copy in and saves the layer, after an undo state has been taken. Tabs on all contours
 * skip the picking and rewrite the whole layer at once.
 */
#include "cycles/LeadsAndTabsCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "drawing/ContourEdits.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/RecordScans.h"
#include "drawing/Selection.h"
#include "drawing/UndoStore.h"
#include "foundation/base/RealText.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/MouseCursor.h"
#include "foundation/screen/ScreenState.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/settings/ToolRecord.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "foundation/screen/DrawLayer.h"
#include "platform/FileReplace.h"
#include "shell/DialogFields.h"
#include "toolpath/PathBlocks.h"
#include "toolpath/PathEnds.h"
#include "toolpath/ToolProfilePanel.h"
#include "toolpath/ToolTable.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/ScreenWindows.h"
#include "ui/Steppers.h"

namespace quor {

namespace {

constexpr i16 kLeadMsgEmpty = 42;
constexpr i16 kLeadMsgPick = 32;
constexpr i16 kLeadMsgToolHead = 508;
constexpr i16 kLeadMsgNoDepth = 978;
constexpr i16 kLeadMsgNoRadius = 1032;
constexpr i16 kLeadMsgNoStation = 1034;
constexpr i16 kLeadMsgTabDepthHead = 1505;
constexpr i16 kLeadMsgTabOpen = 1508;
constexpr i16 kLeadMsgOpen = 1641;
constexpr i16 kLeadMsgTabShort = 2361;
constexpr i16 kLeadMsgTabRefused = 2362;
constexpr i16 kLeadMsgTabTooHigh = 2845;
constexpr i16 kLeadMsgZeroSegment = 2856;
constexpr i16 kLeadMsgMenuTitle = 2849;
constexpr i16 kLeadMsgTabTitle = 2345;
constexpr i16 kLeadMsgTabWidth = 2346;
constexpr i16 kLeadMsgTabHeight = 2347;
constexpr i16 kLeadMsgTabPlacement = 2944;
constexpr i16 kLeadMsgToolCaption = 1782;

// Parameter record 0 and 35 offsets.
constexpr int kLeadRampAngleAt = 67;
constexpr int kLeadArcAngleAt = 71;
constexpr int kLeadFactorAt = 75;
constexpr int kLeadSideAngleAt = 91;
constexpr int kLeadModeAt = 146;
constexpr int kLeadSideAt = 148;
// This is a record number, not an offset; the next two constants are offsets inside that record.
constexpr int kLeadFeedRecord = 35;
constexpr int kLeadFeedPercentAt = 24;
constexpr int kLeadFeedLengthAt = 28;
// These values lie end to end in record 0: four bytes from 137, four from 141, one at 145, and the
// lead mode follows at 146. Storing a wider type at one of them would overwrite its neighbour.
constexpr int kTabWidthAt = 137;
constexpr int kTabHeightAt = 141;
constexpr int kTabPlacementAt = 145;

// Pick tolerance in pixels around a contour.
constexpr f32 kLeadPickPixels = 20.0f;

std::string LeadText(i16 n) { return MessageText(n, -kMessageTextLength); }

f32 LeadClamp(f32 v, f32 lo, f32 hi, f32 fallback) { return (v >= lo && v <= hi) ? v : fallback; }

std::string LeadNumber(f32 v, int decimals) { return FormatReal(0, decimals, v); }

// The contour [first, end) of the records nearest to (x, y) within tol and
// the index (inside the contour) of the record ending the nearest segment.
bool LeadNearestContour(const TLeadRecords& r, f32 x, f32 y, f32 tol, i32& first, i32& end, i32& seg) {
    // Distances are compared as squares, so the tolerance is squared too and no root is needed.
    f64 best = f64(tol) * tol;
    bool found = false;
    const i32 n = i32(r.size());
    i32 start = -1;
    // The loop runs one step past the last record so that a contour reaching the end of the list
    // is still closed off and gets its end index.
    for (i32 k = 0; k <= n; ++k) {
        // A contour opens with a kind-11 record and goes on through kinds 10, 12 and 27; the first
        // record of another kind ends it. Because start is set only by an earlier record, k - 1 is
        // valid below.
        const bool cut = k < n && start >= 0 && (r[std::size_t(k)].kind == 10 || r[std::size_t(k)].kind == 12 ||
                                                 r[std::size_t(k)].kind == 27);
        if (cut) {
            const TVectorRecord& a = r[std::size_t(k - 1)];
            const TVectorRecord& b = r[std::size_t(k)];
            const f64 dx = f64(b.x) - a.x, dy = f64(b.y) - a.y;
            const f64 l2 = dx * dx + dy * dy;
            // t is the position of the foot point along the segment, 0 at a and 1 at b. A
            // zero-length segment takes t = 0, which measures the distance to its one point and
            // avoids dividing by zero.
            f64 t = l2 > 0 ? ((f64(x) - a.x) * dx + (f64(y) - a.y) * dy) / l2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const f64 ex = a.x + t * dx - x, ey = a.y + t * dy - y;
            const f64 d2 = ex * ex + ey * ey;
            // The equality admits a point exactly at the tolerance and lets the later segment win
            // a tie. A pick beyond a corner, equally far from both segments there, therefore
            // selects the one that leaves the corner.
            if (d2 <= best) {
                best = d2;
                first = start;
                // The index counts from the contour's own start: with the contour at record 40 and
                // the nearest segment ending in record 43, seg is 3, the form the record kernels
                // expect for segment i - 1 to i.
                seg = k - start;
                found = true;
            }
            continue;
        }
        // The end is set only when the contour holding the best hit so far finishes. If a later
        // contour comes closer, it replaces first and then sets its own end here.
        if (start >= 0 && found && first == start) end = k;
        // The record that ends one contour may itself be the move-to of the next, so it is tested
        // for a new start in the same step.
        start = (k < n && r[std::size_t(k)].kind == 11) ? k : -1;
    }
    return found;
}

// Replaces the contour [first, end) of the layer records, refreshes block
// counts and writes the layer file; the old contour is erased on screen.
bool LeadReplaceContour(const std::string& layer, TLeadRecords& all, i32 first, i32 end, const TLeadRecords& edited) {
    // This has to come before the erase below, since it reads the old records from the list.
    DrawRecordArray(all.data() + first, end - first, kRopCopy, ViewBackColor);
    all.erase(all.begin() + first, all.begin() + end);
    // Inserting at the same index keeps the records before and after the contour in their order,
    // including a block's header and end record. The caller's end index is out of date afterwards
    // if the edited contour has another length.
    all.insert(all.begin() + first, edited.begin(), edited.end());
    // The counts must be refreshed before saving: replacing 5 records by 9 makes the surrounding
    // block 4 records longer than its header says.
    PatchBlockCounts(all);
    const bool ok = SaveRecordList(layer, all, false);
    DrawRecordArray(edited.data(), i32(edited.size()), kRopCopy, CurrentLayerColor());
    CountCurrentLayerRecords();
    return ok;
}

// The tool for a contour starting at `first`: the header of its path block,
// else the current layer's tool.
TToolRecord LeadToolFor(const TLeadRecords& all, i32 first, bool& inBlock) {
    TToolRecord t{};
    i32 bf = -1, bl = -1;
    inBlock = ExtractPathBlockAt(all.data(), i32(all.size()), first, bf, bl);
    // The header is read only if all its records lie inside the list; otherwise the layer's tool
    // is used while inBlock stays true.
    if (inBlock && bf + kPathHeaderRecords <= i32(all.size())) ToolFromHeaderRecords(all.data() + bf, t);
    else GetTool(t, CurrentLayer);
    return t;
}

}  // namespace

// Each fallback equals the default in TLeadSettings, so a parameter record that was never filled
// gives usable settings. The limits match those of the steppers in ApproachMenu, so a value set
// there reads back unchanged.
TLeadSettings ReadLeadSettings() {
    TLeadSettings s;
    s.rampAngle = LeadClamp(ParamGet<f32>(0, kLeadRampAngleAt), 5, 85, 30);
    s.arcAngle = LeadClamp(ParamGet<f32>(0, kLeadArcAngleAt), 10, 90, 90);
    s.radiusFactor = LeadClamp(ParamGet<f32>(0, kLeadFactorAt), 0.5f, 5, 2);
    s.sideAngle = LeadClamp(ParamGet<f32>(0, kLeadSideAngleAt), 1, 10, 1);
    const u16 mode = ParamGet<u16>(0, kLeadModeAt);
    const u16 side = ParamGet<u16>(0, kLeadSideAt);
    s.mode = (mode >= 1 && mode <= 4) ? mode : u16(1);
    s.side = side == 2 ? u16(2) : u16(1);
    return s;
}

void WriteLeadSettings(const TLeadSettings& s) {
    ParamPut<f32>(0, kLeadRampAngleAt, s.rampAngle);
    ParamPut<f32>(0, kLeadArcAngleAt, s.arcAngle);
    ParamPut<f32>(0, kLeadFactorAt, s.radiusFactor);
    ParamPut<f32>(0, kLeadSideAngleAt, s.sideAngle);
    ParamPut<u16>(0, kLeadModeAt, s.mode);
    ParamPut<u16>(0, kLeadSideAt, s.side);
}

// The entry positions are a contract with ApproachMenu, whose switch acts on the same numbers 1 to
// 13; moving an entry means changing both. States follow the settings: with mode 2 and side 2,
// entries 2 and 6 get the chosen states 33 and 65, while entry 5 gets 66.
void BuildApproachMenu(const TLeadSettings& s, f32 percent, f32 length, i16 x, i16 y, TMenuList& m) {
    InitMenuList(m);
    m.X = x;
    m.Y = y;
    m.Title = MessageText(kLeadMsgMenuTitle, 20);
    const bool arc = s.mode <= 2;
    // The same 0.01 limit decides in WriteFeedResetRecord whether the end feed is active, so the
    // menu shows what will happen to the path.
    const bool feedOn = length >= 0.01f;
    // Entries are numbered from 1 but stored from 0, and captions are cut to 49 characters.
    const auto put = [&](int k, const std::string& caption, const char* key, i16 state) {
        m.Captions[std::size_t(k - 1)] = caption.substr(0, 49);
        m.Keywords[std::size_t(k - 1)] = key;
        m.States[std::size_t(k - 1)] = state;
    };
    put(1, LeadText(2850), "_ANFTANGEIN", s.mode == 1 ? 33 : 34);
    put(2, LeadText(2851), "_ANFTANGEINAUS", s.mode == 2 ? 33 : 34);
    put(3, LeadText(2852), "_ANF3DKONTUR", s.mode == 3 ? 33 : 34);
    put(4, LeadText(2853), "_ANF3DTANG", s.mode == 4 ? 33 : 34);
    put(5, LeadText(1303) + " " + LeadText(2561), "_ANFVONRECHTS", s.mode == 3 ? 67 : (s.side == 1 ? 65 : 66));
    put(6, LeadText(1303) + " " + LeadText(2560), "_ANFVONLINKS", s.mode == 3 ? 67 : (s.side == 2 ? 65 : 66));
    put(7, LeadText(3484) + ":" + LeadNumber(s.arcAngle, 3) + "\xB0", "BogRAWEW", arc ? 17 : 19);
    put(8, LeadText(3485) + ":" + LeadNumber(s.radiusFactor, 3) + "x", "ProjER", arc ? 17 : 19);
    put(9, LeadText(2854) + ":" + LeadNumber(s.rampAngle, 3) + "\xB0", "SpanEintWi", arc ? 19 : 17);
    put(10, LeadText(2855) + ":" + LeadNumber(s.sideAngle, 3) + "\xB0", "_ANFTANGWI", s.mode == 4 ? 17 : 19);
    put(11, LeadText(2881) + ":" + LeadNumber(percent, 0) + "%", "_VorschubMind", feedOn ? 49 : 51);
    put(12, LeadText(2882) + ":" + LeadNumber(length, 3) + "mm", "_AusfahrStre", feedOn ? 49 : 51);
    put(13, LeadText(2040), "OK", 81);
}

// All changes are made to local copies and the menu is rebuilt from them after each choice, at the
// position where it first opened. Only entry 13 stores them, so leaving with result 0 drops the
// changes.
bool ApproachMenu() {
    TLeadSettings s = ReadLeadSettings();
    f32 percent = LeadClamp(ParamGet<f32>(kLeadFeedRecord, kLeadFeedPercentAt), 1, 100, 100);
    f32 length = LeadClamp(ParamGet<f32>(kLeadFeedRecord, kLeadFeedLengthAt), 0, 9999, 0);
    const i16 x = CursorPosX, y = i16(CursorPosY - 32);
    for (;;) {
        TMenuList m;
        BuildApproachMenu(s, percent, length, x, y, m);
        const bool arc = s.mode <= 2;
        RunMenuList(m);
        u8 res = 0;
        switch (m.Result) {
        case 0:
            return false;
        case 1: case 2: case 3: case 4:
            s.mode = u16(m.Result);
            break;
        case 5:
            // Mode 3 has no side, so its two side entries leave the setting alone; it is still
            // there when another mode is chosen.
            if (s.mode != 3) s.side = 1;
            break;
        case 6:
            if (s.mode != 3) s.side = 2;
            break;
        case 7:
            if (arc) StepperDialog(LeadText(48), 0, s.arcAngle, 10, 90, 5, res);
            break;
        case 8:
            if (arc) StepperDialog(LeadText(958), 0, s.radiusFactor, 0.5f, 5, 0.5f, res);
            break;
        case 9:
            if (!arc) StepperDialog(LeadText(48), 0, s.rampAngle, 5, 85, 5, res);
            break;
        case 10:
            if (s.mode == 4) StepperDialog(LeadText(48), 0, s.sideAngle, 1, 10, 1, res);
            break;
        case 11:
            StepperDialog(LeadText(2883), 0, percent, 1, 100, 1, res);
            break;
        case 12:
            StepperDialog(LeadText(1958), 0, length, 0, 9999, 1, res);
            break;
        case 13:
            WriteLeadSettings(s);
            ParamPut<f32>(kLeadFeedRecord, kLeadFeedPercentAt, percent);
            ParamPut<f32>(kLeadFeedRecord, kLeadFeedLengthAt, length);
            return true;
        default:
            break;
        }
    }
}

// Only the first reason found is shown. The radius matters just for modes 1 and 2, where the arc
// radius is a multiple of FrS; ramps are built from the depth FEt and skip that test.
bool CheckApproachTool(const TToolRecord& tool, u16 mode) {
    i16 reason = 0;
    if (mode <= 2 && tool.FrS < 0.1f) reason = kLeadMsgNoRadius;
    else if (tool.FEt < 0.01f) reason = kLeadMsgNoDepth;
    else if (tool.WSt == 0) reason = kLeadMsgNoStation;
    if (reason == 0) return true;
    ShowInfo(LeadText(kLeadMsgToolHead) + "\r\n" + LeadText(reason));
    return false;
}

bool CheckPickedContour(const TLeadRecords& contour, i32 i, f32 px, f32 py, f32& fx, f32& fy) {
    // The size test stands first because front and back are undefined on an empty list. Start and
    // end may differ by up to 0.001 and still count as closed.
    if (contour.size() < 3 ||
        std::hypot(f64(contour.front().x) - contour.back().x, f64(contour.front().y) - contour.back().y) > 0.001) {
        ShowInfo(LeadText(kLeadMsgOpen));
        return false;
    }
    if (!LeadFootPoint(contour, i, px, py, fx, fy)) {
        ShowInfo(LeadText(kLeadMsgZeroSegment));
        return false;
    }
    return true;
}

void ApproachMovesCommand() {
    const std::string layer = CurrentLayerFile();
    MergeSelectionInto(layer);
    TLeadRecords all;
    LoadRecordList(layer, all);
    if (all.empty()) {
        ShowErrorNumber(kLeadMsgEmpty);
        return;
    }
    const bool pathLayer = HasSpecialRecords(layer);
    if (!ApproachMenu()) return;
    // The menu returns only whether it was confirmed, so the settings are read back from the
    // parameter record it has just written.
    const TLeadSettings s = ReadLeadSettings();
    // While picking on a plain layer with an arc approach, points snap within
    // the arc radius; the user's snap radius comes back when the command ends.
    struct LeadSnapRestore {
        // The value is taken when the object is created, which must be before SnapSquare changes
        // below. The destructor then restores it on every way out, including the early return for
        // an unsuitable tool.
        i16 saved = StartupSettings.SnapSquare;
        ~LeadSnapRestore() { StartupSettings.SnapSquare = saved; }
    } snapRestore;
    if (!pathLayer) {
        TToolRecord tool{};
        // On a plain layer one tool serves all contours, so it is checked once and a failure ends
        // the command. In path blocks the tool depends on the pick and is looked up in the loop.
        GetTool(tool, CurrentLayer);
        if (!CheckApproachTool(tool, s.mode)) return;
        if (s.mode <= 2) {
            // The arc radius in pixels: factor 2, FrS 3 and a scale of 10 pixels per unit give 60.
            // It is limited before the cast because a strong zoom could exceed the i16 range.
            const f64 px = std::round(f64(s.radiusFactor) * f64(tool.FrS) * f64(ViewScaleX));
            StartupSettings.SnapSquare = i16(std::clamp(px, 0.0, 32767.0));
        }
    }
    // One undo state covers all picks of the command. It is taken just before the first change, so
    // a command that changes nothing leaves no undo step.
    bool saved = false;
    for (;;) {
        TPointInput at{};
        InputPoint(LeadText(kLeadMsgPick), at);
        if (at.kind != 10) break;
        // The list is loaded afresh for each pick, so the indexes found below fit the file as the
        // previous pick left it.
        if (!LoadRecordList(layer, all)) break;
        i32 first = -1, end = i32(all.size()), seg = 0;
        // The tolerance is converted to drawing units, 20 pixels at 4 pixels per unit being 5
        // units, so the reach on screen stays the same at any zoom. A miss just asks for the next
        // point.
        if (!LeadNearestContour(all, at.x, at.y, kLeadPickPixels / ViewScaleX, first, end, seg)) continue;
        const TLeadRecords contour(all.begin() + first, all.begin() + end);
        bool inBlock = false;
        const TToolRecord tool = LeadToolFor(all, first, inBlock);
        if (inBlock) CheckApproachTool(tool, s.mode);  // shown; the contour is processed either way
        f32 fx = 0, fy = 0;
        if (!CheckPickedContour(contour, seg, at.x, at.y, fx, fy)) continue;
        const TLeadRecords edited = s.mode <= 2 ? WriteArcApproach(contour, seg, fx, fy, s, tool)
                                                : WriteRampApproach(contour, seg, fx, fy, s, tool);
        if (edited.empty()) continue;
        if (!saved) saved = SaveUndoState(kUndoCurrentLayer);
        RewritePathBlockRest(layer, all, first, end, edited);
    }
}

// The tool is passed along as the feed tool because the reduced feed must end before a lead-out
// arc. The kernel handles this while building, so no feed record is added here.
TLeadRecords WriteArcApproach(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                              const TToolRecord& tool) {
    return ArcApproachRecords(contour, i, fx, fy, s, tool.FrS, &tool);
}

TLeadRecords WriteRampApproach(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TLeadSettings& s,
                               const TToolRecord& tool) {
    TLeadRecords out = RampApproachRecords(contour, i, fx, fy, s, tool.FEt);
    // The reduced end feed is set back after the contour's last point.
    if (!out.empty()) ReduceFeedAtContourEnd(out, tool);
    return out;
}

bool WriteLeadArc(f32 cx, f32 cy, f32 fx, f32 fy, f32 sweepSign, f32 arcAngleDeg, bool leadIn, u8 kind, f32 value,
                  TLeadRecords& out) {
    return LeadArcRecords(cx, cy, fx, fy, sweepSign, arcAngleDeg, leadIn, kind, value, out);
}

bool WriteFeedResetRecord(TLeadRecords& records, const TToolRecord& tool) {
    const TPathEndFeed f = PathEndFeedSettings();
    // The conditions are written as negations so that a NaN counts as inactive. A percentage above
    // 99 is no real reduction, so 100 adds no record.
    if (!(f.length >= 0.01f) || !(f.percent <= 99.0f) || !(tool.VXY >= 0.01f)) return false;
    TVectorRecord r{};
    r.kind = kKindToolFeed;
    r.x = tool.VXY;
    r.y = tool.FEt;
    r.value = tool.Off;
    records.push_back(r);
    return true;
}

// The indexes first and end must belong to the list as it stands now; load and search again before
// another call.
bool RewritePathBlockRest(const std::string& layer, TLeadRecords& all, i32 first, i32 end,
                          const TLeadRecords& edited) {
    return LeadReplaceContour(layer, all, first, end, edited);
}

bool CopyPathBlockRest(const std::string& layer, TLeadRecords& all, i32 first, i32 end, const TLeadRecords& edited) {
    return LeadReplaceContour(layer, all, first, end, edited);
}

void WriteBlockEndRecord(TLeadRecords& records) {
    TVectorRecord r{};
    r.kind = kKindBlockEnd;
    records.push_back(r);
}

TLeadRecords TabAtPickedPoint(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, f32 toolDepth, f32 depth,
                              f32 length, bool& refused) {
    return TabAtFootRecords(contour, i, fx, fy, toolDepth, depth, length, refused);
}

TLeadRecords TabAtContourEnd(const TLeadRecords& contour, f32 depth, f32 length, bool& refused) {
    TLeadRecords edited = contour;
    // Only the copy is changed. Kind-10 values are cleared, while kind-12 points keep their depth,
    // so a stretch that already holds such points can still be refused.
    for (TVectorRecord& r : edited)
        if (r.kind == 10) r.value = 0.0f;
    InsertHoldingTab(edited, refused, depth, length);
    return edited;
}

bool WriteTabOffsetLoop(const TLeadRecords& contour, i32 i, f32 fx, f32 fy, const TToolRecord& tool, f32 height,
                        f32 length, TLeadRecords& loop) {
    TLeadRecords stretch;
    // The stretch serves only for the drawing below; the caller receives just the loop and joins
    // it to the contour.
    if (!TabOffsetLoopRecords(contour, i, fx, fy, length, TabOffsetDistance(tool, height), stretch, loop)) return false;
    // The tab's stretch shown in the tab colour.
    DrawRecordArray(stretch.data(), i32(stretch.size()), kRopCopy, 12);
    return true;
}

TTabSettings ReadTabSettings(bool plainLayer) {
    TTabSettings s;
    s.width = LeadClamp(ParamGet<f32>(0, kTabWidthAt), 0.001f, 1000, 1);
    s.height = LeadClamp(ParamGet<f32>(0, kTabHeightAt), 0.001f, 1000, 0.2f);
    u8 p = ParamGet<u8>(0, kTabPlacementAt);
    // Placement 4 is accepted only for plain layers; a value stored there reads as 1 on a path
    // layer.
    if (p < 1 || p > 4 || (p == 4 && !plainLayer)) p = 1;
    s.placement = p;
    return s;
}

bool HoldingTabDialog(bool plainLayer) {
    TTabSettings s = ReadTabSettings(plainLayer);
    TToolRecord tool{};
    GetTool(tool, CurrentLayer);
    // The lower bound of 0.001 keeps the field's range valid when the tool has no depth. The unary
    // plus gives std::max a copy instead of a reference to the record's member, which a packed
    // record would not allow.
    const f32 maxHeight = plainLayer ? std::max(0.001f, +tool.FEt) : 1000.0f;
    DialogFields f;
    const int fw = f.Real(kLeadMsgTabWidth, s.width, 0.001f, 1000);
    // A stored height above the limit is cut for display: 8 with a tool depth of 5 opens as 5.
    const int fh = f.Real(kLeadMsgTabHeight, std::min(s.height, maxHeight), 0.001f, maxHeight);
    const int fp = plainLayer ? f.List(kLeadMsgTabPlacement, s.placement,
                                       {MsgCut(2945, 20), MsgCut(2946, 20), MsgCut(2947, 20), MsgCut(2948, 20)})
                              : f.List(kLeadMsgTabPlacement, s.placement,
                                       {MsgCut(2945, 20), MsgCut(2946, 20), MsgCut(2947, 20)});
    // On plain layers the tool's profile stays beside the dialog so the tab
    // height can be judged against the cutting depth.
    TScreenWindow profile{};
    if (plainLayer) {
        profile.rows = 14;
        OpenScreenWindowAt(profile, 180, LeadText(kLeadMsgToolCaption));
        DrawToolProfile(i32(profile.left + 4), i32(profile.top + 28), i32(profile.right - 4), 2, tool,
                        i32(profile.bottom - 4));
    }
    const i32 answer = ParamDialogHelp(LeadText(kLeadMsgTabTitle), f.All(), f.Count(),
                                       plainLayer ? "_HaltestegeP" : "_HaltestegeP2D", 80, 240);
    // The window is closed before the answer is looked at, so a cancelled dialog does not leave it
    // open.
    if (plainLayer) CloseScreenWindow(profile);
    if (answer == 3) return false;
    ParamPut<f32>(0, kTabWidthAt, f.Value(fw));
    ParamPut<f32>(0, kTabHeightAt, f.Value(fh));
    // The upper limit follows the list offered above, and the clamp comes before the cast so that
    // the number fits one byte.
    ParamPut<u8>(0, kTabPlacementAt, u8(std::clamp<i32>(f.IntValue(fp), 1, plainLayer ? 4 : 3)));
    return true;
}

// Tests the limits that PrepareTabValues applies, but tells the user which one failed. The depth
// must exceed the tab height by 0.1: a height of 0.2 is refused at FEt 0.25 and accepted at 0.5.
bool CheckTabTool(const TToolRecord& tool, f32 height) {
    if (tool.FrS < 0.01f) {
        ShowInfo(LeadText(kLeadMsgToolHead) + "\r\n" + LeadText(kLeadMsgNoRadius));
        return false;
    }
    if (tool.FEt < 0.01f || tool.FEt < height + 0.1f) {
        ShowInfo(LeadText(kLeadMsgTabDepthHead) + "\r\n" + LeadText(kLeadMsgNoDepth) + "\r\n" +
                 LeadText(kLeadMsgTabTooHigh));
        return false;
    }
    if (tool.WSt == 0) {
        ShowInfo(LeadText(kLeadMsgToolHead) + "\r\n" + LeadText(kLeadMsgNoStation));
        return false;
    }
    return true;
}

bool CheckTabContour(const TLeadRecords& contour, f32 length) {
    std::string msg;
    // The contour must be longer than five tab lengths: a width of 1 with FrS 3 gives a tab of 7,
    // so it needs more than 35. Both faults are collected so that one message names them together.
    if (!(TabContourLength(contour) > 5.0 * f64(length))) msg = LeadText(kLeadMsgTabShort);
    const bool closed = contour.size() >= 2 && std::hypot(f64(contour.front().x) - contour.back().x,
                                                          f64(contour.front().y) - contour.back().y) <= 0.001;
    if (!closed) msg += (msg.empty() ? "" : "\r\n") + LeadText(kLeadMsgTabOpen);
    if (msg.empty()) return true;
    ShowInfo(msg);
    return false;
}

// Takes no undo state itself; the caller must save one first.
bool TabsOnAllContours(const TTabSettings& s, bool pathLayer) {
    const std::string layer = CurrentLayerFile();
    TLeadRecords all;
    if (!LoadRecordList(layer, all)) return false;
    TToolRecord tool{};
    GetTool(tool, CurrentLayer);
    TTabRun run;
    TLeadRecords out = TabsOnAllRecords(all, tool, s.width, s.height, run);
    PatchBlockCounts(out);
    (void)pathLayer;
    if (run.badTools > 0) CheckTabTool(TToolRecord{}, s.height);
    // One message stands for the whole run; refused contours do not keep the tabs of the others
    // from being written.
    if (run.refused > 0) ShowInfo(LeadText(kLeadMsgTabRefused));
    // The whole file is written beside the layer and then put in its place,
    // so a failed write leaves the layer as it was. The names are the
    // system's own (drive and backslash form): only the file wrappers
    // resolve them.
    const i32 savedError = CamError;
    // Cleared so that an error from this write is not mixed with an earlier one. The old value
    // returns only on success; after a failure CamError keeps what the write left.
    CamError = 0;
    // The save is an argument, so it runs first and PlaceBeside receives its result.
    if (!PlaceBeside(layer, SaveRecordList(sys::BesideName(layer), out, false))) return false;
    CamError = savedError;
    CountCurrentLayerRecords();
    return true;
}

void HoldingTabsCommand() {
    const std::string layer = CurrentLayerFile();
    MergeSelectionInto(layer);
    TLeadRecords all;
    LoadRecordList(layer, all);
    if (all.empty()) {
        ShowErrorNumber(kLeadMsgEmpty);
        return;
    }
    // The contours' links to machining properties go before any tab; a
    // user who keeps them ends the command with the layer untouched.
    if (!ClearPropertyLinks(layer, i16(CurrentLayerColor()))) return;
    const bool pathLayer = HasSpecialRecords(layer);
    const bool plain = !pathLayer;
    // A plain layer in view kind 19 gets the shorter dialog without placement 4. That dialog
    // stores at most 3, so reading the settings back as plain below cannot bring up 4.
    if (!HoldingTabDialog(plain && ViewKind != 19)) return;
    const TTabSettings s = ReadTabSettings(plain);
    if (plain) {
        TToolRecord tool{};
        GetTool(tool, CurrentLayer);
        if (!CheckTabTool(tool, s.height)) return;
    }
    if (s.placement == 3) {
        // This path rewrites the layer without any pick, so the undo state is taken at once.
        SaveUndoState(kUndoCurrentLayer);
        TabsOnAllContours(s, pathLayer);
        return;
    }
    bool saved = false;
    for (;;) {
        TPointInput at{};
        InputPoint(LeadText(kLeadMsgPick), at);
        if (at.kind != 10) break;
        if (!LoadRecordList(layer, all)) break;
        i32 first = -1, end = i32(all.size()), seg = 0;
        if (!LeadNearestContour(all, at.x, at.y, kLeadPickPixels / ViewScaleX, first, end, seg)) continue;
        const TLeadRecords contour(all.begin() + first, all.begin() + end);
        bool inBlock = false;
        const TToolRecord tool = LeadToolFor(all, first, inBlock);
        if (inBlock && !CheckTabTool(tool, s.height)) continue;  // the block stays as it is
        f32 length = 0, depth = 0;
        // Yields the tab length along the path and the raised depth: width 1 and FrS 3 give 7, FEt
        // 5 and height 0.2 give 4.8.
        if (!PrepareTabValues(tool, s.width, s.height, length, depth)) continue;
        if (!CheckTabContour(contour, length)) continue;
        f32 fx = 0, fy = 0;
        const i32 pickedSeg = std::max(seg, 1);
        // CheckTabContour has already tested that the contour is closed, so only the segment is
        // examined here; one without length sends the user back to picking.
        if (!TabFootPoint(contour[std::size_t(pickedSeg - 1)], contour[std::size_t(pickedSeg)], fx, fy, at.x, at.y))
            continue;
        bool refused = false;
        TLeadRecords edited;
        if (s.placement == 1) {
            edited = TabAtPickedPoint(contour, std::max(seg, 1), fx, fy, tool.FEt, depth, length, refused);
        } else if (s.placement == 2) {
            // The foot point is not used here: the pick only selects the contour, and the tab goes
            // to its existing end.
            edited = TabAtContourEnd(contour, depth, length, refused);
        } else {
            // Placement 4: the contour stays, the narrow outline beside the
            // tab follows it.
            TLeadRecords loop;
            if (!WriteTabOffsetLoop(contour, std::max(seg, 1), fx, fy, tool, s.height, length, loop)) continue;
            edited = contour;
            // The loop is appended to the contour so that both replace the old range together and,
            // in the file, stay where the contour was.
            edited.insert(edited.end(), loop.begin(), loop.end());
        }
        // Tested before the undo state and the replacement, so a refused tab changes neither the
        // list nor the file.
        if (refused) {
            ShowInfo(LeadText(kLeadMsgTabRefused));
            continue;  // written without tab: the contour stays as it was
        }
        if (!saved) saved = SaveUndoState(kUndoCurrentLayer);
        CopyPathBlockRest(layer, all, first, end, edited);
    }
}

}  // namespace quor
