// Sections: shared helpers; optimise paths; join pieces; the path check and
// its menu; cutting one object at another.
#include "toolpath/PathCleanCommands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "cycles/ContourDirection.h"
#include "drawing/DataCheckDialog.h"
#include "drawing/Picking.h"
#include "drawing/RecordScans.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/UndoStore.h"
#include "exchange/FileExchangeServices.h"
#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/settings/ParamStore.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewDraw.h"
#include "platform/Raster.h"
#include "shell/MainLoop.h"
#include "toolpath/CamInput.h"
#include "toolpath/CrossingGrid.h"
#include "toolpath/PathCrossings.h"
#include "toolpath/PathJoining.h"
#include "toolpath/PathOptimiser.h"
#include "toolpath/PathOptimiseSettings.h"
#include "ui/MenuLists.h"
#include "ui/ParamDialog.h"
#include "ui/PointInput.h"
#include "ui/PromptStrip.h"

namespace quor {

TPathCleanServices PathCleanServices;

namespace {

constexpr u8 kAllChecks = kCheckPathRecords | kCheck3DRecords | kCheckPropertyLinks;
constexpr i16 kOwnSelectionColour = 12;
constexpr i16 kPathCleanMarkColour = 13;
constexpr u8 kDialogCancel = 3;
constexpr i16 kMsgNothingToCheck = 42;
constexpr i16 kMsgOptimiseTitle = 634;
constexpr i16 kMsgSpeck = 636;
constexpr i16 kMsgMinCount = 637;
constexpr i16 kMsgClose = 638;
constexpr i16 kMsgDpi = 639;
constexpr i16 kMsgJoinTitle = 285;
constexpr i16 kMsgJoinDistance = 199;
constexpr i16 kMsgCheckTitle = 1642;
constexpr i16 kMsgCheckRepair = 2031;
constexpr i16 kMsgDataCheck = 1093;
constexpr i16 kMsgMarkCrossings = 1643;
constexpr i16 kMsgClearMarks = 1644;
constexpr i16 kMsgTexts1 = 1645;
constexpr i16 kMsgTexts2 = 1646;
constexpr i16 kMsgTexts3 = 1647;
constexpr i16 kMsgPathCleanDirectionTitle = 1060;
constexpr i16 kMsgKeepDirection = 1549;
constexpr i16 kMsgReverse = 1550;
constexpr i16 kMsgPickFirst = 2796;
constexpr i16 kMsgPickSecond = 2798;
constexpr i16 kMsgUnusable = 58;
constexpr i16 kMsgTooFewPoints = 2797;
constexpr i16 kDataCheckCommand = 8802;

std::string PathCleanText(i16 n) { return MessageText(n, -39); }

bool IsSelection(const std::string& work) { return work == kSelectionFile; }

std::vector<TVectorRecord> PathCleanLoadFile(const std::string& name) {
    std::vector<TVectorRecord> recs;
    ReadWholeFile(name, recs);
    return recs;
}

void PathCleanDrawRecords(const std::vector<TVectorRecord>& recs, i16 colour) {
    SetDrawMode(gfx::kRopCopyPen, colour);
    for (const TVectorRecord& r : recs) {
        if (r.kind == 11) ViewMoveTo(r.x, r.y);
        else if (r.kind == 10 || r.kind == 12) ViewLineTo(r.x, r.y);
    }
}

TParamField PathCleanRealField(i16 label, f32 value, f32 min, f32 max, u8 width, u8 decimals) {
    TParamField f;
    f.Label = PathCleanText(label);
    f.Kind = 'R';
    f.Value = value;
    f.Min = min;
    f.Max = max;
    f.Width = width;
    f.Decimals = decimals;
    return f;
}

}  // namespace

// --- optimise paths ---------------------------------------------------------------

void OptimisePathsCommand() {
    // Works on the selection or the layer, as CommandWorkFile decides: check the data, save undo,
    // ask for settings, then turn the resolution into tolerances for one or several optimiser
    // passes.
    std::string work;
    CommandWorkFile(work);
    if (work.empty()) return;
    const bool sel = IsSelection(work);
    const i16 layerColour = CurrentLayerColor();
    if (!ConfirmDataCleanup(work, sel ? kOwnSelectionColour : layerColour, kAllChecks)) return;
    // Saved ahead of the pen-up conversion, which runs before the dialogue, so after a cancel the
    // state before the conversion can still be restored.
    SaveUndoState(sel ? kUndoSelection : kUndoCurrentLayer);
    ConvertPenUpMoves(work, 0);
    TPathOptimiseSettings s{};
    ReadParamRecord(kPathOptimiseRecord, &s, sizeof s);
    std::array<TParamField, kParamOutputRecord> f{};
    f[0] = PathCleanRealField(kMsgSpeck, s.minSpeckSize, 0.0005f, 1.0f, 8, 4);
    f[1] = PathCleanRealField(kMsgMinCount, s.minRecordCount, 1.0f, 100.0f, 8, 3);
    f[2].Label = PathCleanText(kMsgClose);
    f[2].Kind = 'B';
    f[2].Value = s.closeContours != 0 ? 1.0f : 0.0f;
    f[3] = PathCleanRealField(kMsgDpi, s.resolutionDpi, 100.0f, 500000.0f, 8, 0);
    if (ParamDialogPlain(PathCleanText(kMsgOptimiseTitle), f, 4) == kDialogCancel) return;
    s.minSpeckSize = f[0].Value;
    s.minRecordCount = f[1].Value;
    s.closeContours = f[2].Value != 0.0f ? 1 : 0;
    s.resolutionDpi = f[3].Value;
    WriteParamRecord(kPathOptimiseRecord, &s, sizeof s);

    // One dot in mm; the lower limit of 1 keeps the division from zero. At 1000 dpi the step is
    // 0.0254, boxTol 0.02667 and areaTol 0.000677: the factor 1.05 puts them just above one dot
    // and one dot squared.
    const f64 step = 25.4 / std::max(1.0f, s.resolutionDpi);
    TOptimiseArgs a;
    a.minCount = i16(std::lround(s.minRecordCount));
    a.close = s.closeContours;
    a.minSize = s.minSpeckSize;
    a.areaTol = f32(1.05 * step * step);
    a.boxTol = f32(1.05 * step);
    a.colour = kOwnSelectionColour;
    // Above 50000 dpi the tolerances get close to the 0.0001 grid: at 100000 dpi boxTol is
    // 0.000267. A finer grid and a halved chord tolerance are used, and a single pass ends the
    // command without merging the selection, reversing or removing duplicates.
    if (s.resolutionDpi > 50000.0f) {
        a.grid = 0.000001f;
        a.chordTol = a.boxTol / 2.0f;
        OptimisePathFile(work, a);
        return;
    }
    a.grid = 0.0001f;
    a.chordTol = a.boxTol;
    if (!sel) {
        MergeSelectionInto(work);
        if (KernelEscKeyTaken()) return;
        // The layer gets an extra pass on its reversed contours and is then reversed back, so the
        // final pass starts from the original directions. Files with arc records get the forward
        // pass alone.
        if (!HasArcRecords(work)) {
            ReverseContours(work, kPathCleanMarkColour);
            TOptimiseArgs back = a;
            back.colour = layerColour;
            OptimisePathFile(work, back);
            // The directions are restored before Esc is looked at, so stopping after the reversed
            // pass does not skip this.
            ReverseContours(work, layerColour);
            if (KernelEscKeyTaken()) return;
        }
    }
    OptimisePathFile(work, a);
    if (KernelEscKeyTaken()) return;
    PathCleanServices.removeDuplicateContours(work);
}

// --- join pieces ---------------------------------------------------------------

void JoinPiecesCommand() {
    std::string work;
    CommandWorkFile(work);
    if (work.empty()) return;
    const bool sel = IsSelection(work);
    if (!sel && !PrepareCurrentLayer(kAllChecks)) return;
    f32 distance = 0.0f;
    ReadParamRecord(0, &distance, sizeof distance);
    std::array<TParamField, kParamOutputRecord> f{};
    // The stored distance is pressed into the field's range, as record 0 may hold a value outside
    // it.
    f[0] = PathCleanRealField(kMsgJoinDistance, std::clamp(distance, 0.0f, 100.0f), 0.0f, 100.0f, 8, 3);
    if (ParamDialogPlain(PathCleanText(kMsgJoinTitle), f, 1) == kDialogCancel) return;
    distance = f[0].Value;
    // Record 0 holds far more; only its first four bytes change.
    std::vector<u8> rec0(std::size_t(ParamRecordSize(0)));
    ReadParamRecord(0, rec0.data(), i32(rec0.size()));
    std::memcpy(rec0.data(), &distance, sizeof distance);
    WriteParamRecord(0, rec0.data(), i32(rec0.size()));
    // Saved after the dialogue and right before the change, so a cancel adds no undo step.
    SaveUndoState(sel ? kUndoSelection : kUndoCurrentLayer);
    JoinPathPieces(work, 0, 1, distance);
    CountCurrentLayerRecords();
}

// --- the path check ---------------------------------------------------------------

void PathCheckCommand() {
    // Works on the layer with the selection merged in or, when the layer has texts, on what
    // LayerWithTextsToFile puts into the selection file. The order is optimise, join, reverse if
    // chosen, optimise again, check crossings.
    const std::string layer = CurrentLayerFile();
    MergeSelectionInto(layer);
    if (!ConfirmDataCleanup(layer, CurrentLayerColor(), kAllChecks)) return;
    const i16 texts = CountTextLines(CurrentLayer);
    if (CountVectorRecords(layer) == 0 && CountVectorRecords(kSelectionFile) == 0 && texts == 0) {
        ShowErrorNumber(kMsgNothingToCheck);
        return;
    }
    std::string work = layer;
    if (texts > 0) {
        ShowInfo(PathCleanText(kMsgTexts1) + "\r\n" + PathCleanText(kMsgTexts2) + "\r\n" + PathCleanText(kMsgTexts3));
        work = kSelectionFile;
    }
    TMenuList list;
    InitMenuList(list);
    list.Title = PathCleanText(kMsgPathCleanDirectionTitle);
    list.Captions[0] = PathCleanText(kMsgKeepDirection);
    list.Captions[1] = PathCleanText(kMsgReverse);
    // Keeping the direction is preselected. A result of 0 leaves before undo is saved and before
    // the paths are optimised.
    list.Result = 1;
    RunMenuList(list);
    if (list.Result == 0) return;
    const bool reverse = list.Result == 2;
    SaveUndoState(kUndoCurrentLayer | kUndoTextStore);
    CamInputServices.drawViewBackground();
    if (texts > 0) LayerWithTextsToFile(work, CurrentLayer);
    // Tested again, as the first test also let texts or a filled selection through, which does not
    // mean that the work file holds records.
    if (CountVectorRecords(work) == 0) {
        ShowErrorNumber(kMsgNothingToCheck);
        return;
    }
    const f32 speck2 = 0.000508f * 0.000508f;
    ClearPromptArea();
    OptimisePathFile(work, 2, 0, 0.001f, 0.001f, speck2, 0.001f, 0.0005334f, kOwnSelectionColour);
    ClearPromptArea();
    // Joining between the two passes lets the second one work on the joined contours.
    JoinPathPieces(work, 0, 1, 0.0f);
    ClearPromptArea();
    // Reversal waits for the joining, so joined contours are turned and not their loose pieces.
    if (reverse) ReverseContours(work, kOwnSelectionColour);
    OptimisePathFile(work, 2, 1, 0.001f, 0.01f, speck2, 0.001f, 0.0005334f, CurrentLayerColor());
    ClearPromptArea();
    CheckPathCrossings(work, false, true, false);
    CountCurrentLayerRecords();
}

void PathCheckMenuCommand() {
    TMenuList list;
    InitMenuList(list);
    list.Title = PathCleanText(kMsgCheckTitle);
    // Entry k answers with Result k + 1, so these texts, the icons and the cases of the switch
    // must change together.
    const i16 texts[4] = {kMsgCheckRepair, kMsgDataCheck, kMsgMarkCrossings, kMsgClearMarks};
    const char* icons[4] = {"BAHNCHEC", "BAHNCHEC", "MarkSchnittp", "MarkSpClr"};
    for (int k = 0; k < 4; ++k) {
        list.Captions[std::size_t(k)] = PathCleanText(texts[k]);
        list.Keywords[std::size_t(k)] = icons[k];
    }
    RunMenuList(list);
    switch (list.Result) {
        case 1:
            PathCheckCommand();
            break;
        case 2:
            // The data check of the drawing core, through the command table.
            if (TCommandHandler h = CommandHandlerOf(kDataCheckCommand)) {
                // Set before the call, so the handler finds its own command number there. Without
                // a registered handler the choice does nothing.
                CurrentCommand = kDataCheckCommand;
                h();
            }
            break;
        case 3: {
            std::string work;
            CommandWorkFile(work);
            if (!work.empty()) CheckPathCrossings(work, false, true, false);
            break;
        }
        case 4:
            ClearCrossingMarks();
            CamInputServices.redrawScreen(2);
            break;
        default:
            break;
    }
}

// --- cutting one object at another -------------------------------------------------

namespace {

struct TPathCleanHit {
    f64 t;
    f64 x, y;
};

}  // namespace

std::vector<TVectorRecord> CutObjectAt(const std::vector<TVectorRecord>& first,
                                       const std::vector<TVectorRecord>& second, std::vector<TQ2RRecord>* marks) {
    // Collects the crossings of all segment pairs, then copies the object and inserts a line to
    // and a move at each crossing: (0,0)-(10,0) crossed at x = 4 becomes move (0,0), line (4,0),
    // move (4,0), line (10,0). first must be one contour, as its neighbouring records are taken as
    // segments whatever their kinds.
    std::vector<TVectorRecord> out;
    if (first.empty()) return out;
    std::vector<TPathCleanHit> hits;
    std::vector<std::vector<TPathCleanHit>> perSegment(first.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i + 1 < first.size(); ++i) {
        const TVectorRecord& a = first[i];
        const TVectorRecord& b = first[i + 1];
        for (std::size_t j = 0; j + 1 < second.size(); ++j) {
            const TVectorRecord& c = second[j];
            const TVectorRecord& d = second[j + 1];
            if (d.kind == 11) continue;
            f64 t, u;
            if (!SegmentParameters(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, t, u)) continue;
            // t is strictly inside, because a cut at an existing end point would leave a piece
            // without length. The ends of the second object's segments do count.
            if (!(t > 0.0 && t < 1.0 && u >= 0.0 && u <= 1.0)) continue;
            perSegment[i].push_back({t, a.x + t * (f64(b.x) - a.x), a.y + t * (f64(b.y) - a.y)});
        }
        total += perSegment[i].size();
    }
    // Two records for each crossing besides the object's own.
    out.reserve(first.size() + 2 * total);
    for (std::size_t i = 0; i < first.size(); ++i) {
        out.push_back(first[i]);
        std::vector<TPathCleanHit>& h = perSegment[i];
        // Hits arrive in the order of the second object's segments, but the cuts must follow the
        // first object's direction of travel.
        std::stable_sort(h.begin(), h.end(), [](const TPathCleanHit& p, const TPathCleanHit& q) { return p.t < q.t; });
        for (const TPathCleanHit& x : h) {
            out.push_back(MakeRecord(10, f32(x.x), f32(x.y), 0.0f));
            out.push_back(MakeRecord(11, f32(x.x), f32(x.y), 0.0f));
            if (marks) marks->push_back(TQ2RRecord{1, f32(x.x), f32(x.y)});
        }
    }
    return out;
}

namespace {

// The nearest hit of the ray from p beyond q with a segment of the object,
// measured from p.
bool RayHit(const TVectorRecord& p, const TVectorRecord& q, const std::vector<TVectorRecord>& obj, f64& hx, f64& hy) {
    f64 best = 1e300;
    bool any = false;
    for (std::size_t j = 0; j + 1 < obj.size(); ++j) {
        const TVectorRecord& c = obj[j];
        const TVectorRecord& d = obj[j + 1];
        if (d.kind == 11) continue;
        f64 t, u;
        if (!SegmentParameters(p.x, p.y, q.x, q.y, c.x, c.y, d.x, d.y, t, u)) continue;
        // t counts from p in lengths of p-q, so t = 1 is q itself and larger values lie beyond it.
        // With p (0,0), q (10,0) and a crossing at x = 15, t is 1.5. Without a hit hx and hy stay
        // untouched.
        if (!(t > 1.0 && u >= 0.0 && u <= 1.0)) continue;
        if (t < best) {
            best = t;
            hx = p.x + t * (f64(q.x) - p.x);
            hy = p.y + t * (f64(q.y) - p.y);
            any = true;
        }
    }
    return any;
}

}  // namespace

bool ExtendToObject(std::vector<TVectorRecord>& r, const std::vector<TVectorRecord>& second, bool end, bool start) {
    const std::size_t n = r.size();
    if (n < 2) return false;
    f64 x = 0, y = 0;
    // The last two records give the outward direction. If CutObjectAt cut the last segment, the
    // earlier one is the move at the crossing, on the same line, so the direction holds. A hit
    // moves the end and returns, leaving the start alone even if it could be extended too.
    if (end && RayHit(r[n - 2], r[n - 1], second, x, y)) {
        r[n - 1] = MakeRecord(10, f32(x), f32(y), r[n - 1].value);
        return true;
    }
    if (start && RayHit(r[1], r[0], second, x, y)) {
        r[0] = MakeRecord(11, f32(x), f32(y), r[0].value);
        return true;
    }
    return false;
}

namespace {

// The index of the segment of the object nearest the point.
std::size_t NearestSegment(const std::vector<TVectorRecord>& obj, f64 px, f64 py) {
    std::size_t best = 0;
    f64 bestD = 1e300;
    for (std::size_t i = 0; i + 1 < obj.size(); ++i) {
        const f64 ax = obj[i].x, ay = obj[i].y, dx = obj[i + 1].x - ax, dy = obj[i + 1].y - ay;
        const f64 l2 = dx * dx + dy * dy;
        // The foot is held within the segment, so past an end the end point counts; a zero-length
        // segment is measured from its start. On equal distances the earlier segment wins.
        const f64 t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0.0;
        const f64 d = std::hypot(ax + t * dx - px, ay + t * dy - py);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// Takes the contour at the point out of (or copies it from) the layer;
// empty when there is none there.
std::vector<TVectorRecord> PickCleanObject(const TQ2RRecord& at, bool remove) {
    // The selection file serves as the hand-over: emptied, filled by SelectContourAt, read into
    // memory and emptied again, so its earlier contents are lost. With remove set the contour then
    // exists in the returned list alone, and the caller must write it or its replacement back.
    WriteRecordsAside(kSelectionFile, 13, nullptr, 0, false);
    bool found = false;
    SelectContourAt(CurrentLayerFile(), at, u8(kPickDraw | (remove ? kPickRemove : 0)), found);
    std::vector<TVectorRecord> obj;
    if (found) obj = PathCleanLoadFile(kSelectionFile);
    WriteRecordsAside(kSelectionFile, 13, nullptr, 0, false);
    SelectionPresent = 0;
    return obj;
}

void PathCleanPutBack(const std::vector<TVectorRecord>& obj) {
    // Appended, so the object comes back at the end of the layer file and not at its old place.
    WriteRecordsAside(CurrentLayerFile(), 13, obj.data(), i64(obj.size()), true);
    PathCleanDrawRecords(obj, CurrentLayerColor());
    CountCurrentLayerRecords();
}

void TooFewPoints() { ShowInfo(PathCleanText(kMsgUnusable) + "\r\n" + PathCleanText(kMsgTooFewPoints)); }

}  // namespace

void CutObjectCommand() {
    // Cuts the first picked object at the second and may stretch an end out to it. Once the first
    // object has been picked it is out of the layer, so each way out after that either puts it
    // back or writes the result.
    if (!PrepareCurrentLayer(kAllChecks)) return;
    // Saved before the first pick, because picking already removes the object from the layer.
    SaveUndoState(kUndoCurrentLayer);
    TPointInput p1{};
    InputPoint(PathCleanText(kMsgPickFirst), p1);
    if (p1.kind != 10) return;
    const std::vector<TVectorRecord> first = PickCleanObject(p1, true);
    if (first.empty()) return;
    if (first.size() < 2) {
        TooFewPoints();
        PathCleanPutBack(first);
        return;
    }
    TPointInput p2{};
    InputPoint(PathCleanText(kMsgPickSecond), p2);
    std::vector<TVectorRecord> second;
    // Copied and not removed, so the second object stays in the layer. The first one is already
    // gone from there and cannot be picked as its own cutter.
    if (p2.kind == 10) second = PickCleanObject(p2, false);
    if (second.size() < 2) {
        if (!second.empty()) TooFewPoints();
        PathCleanPutBack(first);
        return;
    }
    std::vector<TQ2RRecord> marks;
    std::vector<TVectorRecord> result = CutObjectAt(first, second, &marks);
    SetDrawMode(gfx::kRopCopyPen, kPathCleanMarkColour);
    for (const TQ2RRecord& m : marks) DrawPointMark(1, m.x, m.y);
    // A single segment may grow at either end, with its last point tried first.
    if (first.size() == 2) {
        ExtendToObject(result, second, true, true);
    } else {
        const TVectorRecord& s = first.front();
        const TVectorRecord& e = first.back();
        // Open means the ends differ by at least 0.001 in x or y; a closed contour has no end to
        // stretch.
        const bool open = std::fabs(f64(s.x) - e.x) >= 0.001 || std::fabs(f64(s.y) - e.y) >= 0.001;
        if (open) {
            // The pick decides which end grows. The uncut object is measured, so cuts do not shift
            // the numbering: with four records the segments are 0 to 2, and 2 + 2 = 4 means the
            // last. A pick nearest an inner segment stretches nothing.
            const std::size_t seg = NearestSegment(first, p1.x, p1.y);
            if (seg + 2 == first.size()) ExtendToObject(result, second, true, false);
            else if (seg == 0) ExtendToObject(result, second, false, true);
        }
    }
    // The result takes the place of the removed object. The second object is just redrawn below,
    // as it is still in the file.
    WriteRecordsAside(CurrentLayerFile(), 13, result.data(), i64(result.size()), true);
    PathCleanDrawRecords(result, CurrentLayerColor());
    PathCleanDrawRecords(second, CurrentLayerColor());
    CountCurrentLayerRecords();
}

}  // namespace quor
