/*
 * Turns the records of path files into coloured strokes for the tilted 3D view, or into a plan
 * coloured by depth when both view angles are zero. View3DPathsOf lists the files, takes the
 * angles from the dialog or the fixed values and hands over to View3DDrawRange, which forms the
 * common box, starts the pen, settles the level and draws file by file. The settings record
 * carries angles, mode and level between these steps, and the asked flag, shared by the rounds of
 * one call, stops a second level question. Once IsoBegin has run, IsoFinish has to follow on each
 * way out, a cancelled level or Esc included.
 */
#include "projection/PathView3DDisplay.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "commands/SelectionCopies.h"
#include "drawing/IsoViewCommands.h"
#include "drawing/Selection.h"
#include "drawing/SelectionState.h"
#include "drawing/TurnViewDialog.h"
#include "foundation/base/CamState.h"
#include "foundation/base/RealText.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerColors.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/DrawLayer.h"
#include "foundation/view/View.h"
#include "foundation/view/ViewFurniture.h"
#include "platform/PascalFile.h"
#include "projection/ProjectionServices.h"
#include "projection/ProjectionSettings.h"
#include "toolpath/ToolTable.h"
#include "ui/NumberFields.h"
#include "ui/Palettes.h"
#include "ui/PointInput.h"
#include "ui/ParamDialog.h"

namespace quor {

namespace {

constexpr f32 kFixedTilt = 60.0f, kFixedTurn = 30.0f;
// Outside 0..3, so the fixed view asks for no level (mode 0 only), draws no travel (1..3) and no
// tool vectors (2).
constexpr u8 kFixedMode = 4;
constexpr i16 kDeepColour = 8;
constexpr i32 kLevelGridLines = 11;
constexpr i32 kEscPollStrokes = 1000;
// The tool vectors: 20 pixels of the view in world length.
constexpr f32 kToolVectorPixels = 20.0f;

u8 View3DFamily(u8 flags) { return flags & kView3DFamilyMask; }

struct TView3DFile {
    std::string name;
    i16 colour = 7;
    // Depth of kind-10 points until a kind-156 record replaces it.
    f32 toolDepth = 0;
};

// The files of the flags' range that exist and hold records.
std::vector<TView3DFile> View3DRangeFiles(u8 flags, const std::string& workFile) {
    // The two single-file families narrow the range to one number. The work file's name does not
    // depend on n, so a longer range would list and draw it repeatedly.
    const u8 family = View3DFamily(flags);
    int first = 0, last = kLastProjectionLayer;
    if (family == kView3DLayers) last = LayerCount;
    if (family == kView3DCurrentLayer || family == kView3DWorkFile) first = last = CurrentLayer;
    std::vector<TView3DFile> files;
    for (int n = first; n <= last; ++n) {
        TView3DFile f;
        f.name = Path3DFileName(n, flags, workFile);
        if (f.name.empty() || !sys::FileExists(f.name) || FileRecordCount(f.name) <= 0) continue;
        f.colour = LayerColor(i16(n));
        TToolRecord tool{};
        GetTool(tool, n);
        f.toolDepth = tool.FEt;
        files.push_back(f);
    }
    return files;
}

// Packed fields: worked on as copies.
void View3DGrow(TExtent3D& box, f32 x, f32 y, f32 z) {
    const f32 lx = box.min.x, ly = box.min.y, lz = box.min.value;
    const f32 hx = box.max.x, hy = box.max.y, hz = box.max.value;
    box.min.x = std::min(lx, x);
    box.min.y = std::min(ly, y);
    box.min.value = std::min(lz, z);
    box.max.x = std::max(hx, x);
    box.max.y = std::max(hy, y);
    box.max.value = std::max(hz, z);
}

// Only kinds whose x and y are a position. Tilt (131), colour (151) and depth (156) records keep
// other quantities in these fields and would falsify the box.
bool View3DHoldsPoint(u8 kind) { return kind == 10 || kind == 11 || kind == 12 || kind == 27; }

// The extent of the files (depths with the tool depth for the current layer).
TExtent3D View3DRangeBox(const std::vector<TView3DFile>& files, u8 flags) {
    TExtent3D box{};
    // The box starts inside out, so the first point sets both its sides.
    box.min = MakeRecord(1, 1e30f, 1e30f, 1e30f);
    box.max = MakeRecord(5, -1e30f, -1e30f, -1e30f);
    for (const TView3DFile& f : files) {
        std::vector<TVectorRecord> recs;
        if (!ReadVectorRecords(f.name, recs)) continue;
        for (const TVectorRecord& r : recs)
            if (View3DHoldsPoint(r.kind)) View3DGrow(box, r.x, r.y, r.kind == 11 ? 0.0f : f32(r.value));
        // Kind-10 points are drawn at the tool depth, not at their own value, so that depth has to
        // be in the box too. Reusing the box's own corner widens only the depth range.
        if (View3DFamily(flags) == kView3DCurrentLayer) View3DGrow(box, box.min.x, box.min.y, f.toolDepth);
    }
    // With no point found, min is still 1e30 and max -1e30; such a box becomes all zero.
    if (box.min.x > box.max.x) box = TExtent3D{};
    return box;
}

}  // namespace

std::string Path3DFileName(int n, u8 flags, const std::string& workFile) {
    switch (View3DFamily(flags)) {
    case kView3DPLayers: return PLayerTmpName(n);
    case kView3DLayers: return LayerTmpName(n);
    case kView3DCurrentLayer: return n == CurrentLayer ? CurrentLayerFile() : std::string();
    case kView3DWorkFile: return workFile;
    default: return WLayerTmpName(n);
    }
}

// For a range of -5 to 10, typed -7 gives -5, 3 stays 3, 10 stays 10, and 12 gives kView3DNoLevel,
// which turns off the grid and the deep colour.
f32 View3DLevelOf(f32 typed, f32 smallest, f32 largest) {
    if (typed < smallest) return smallest;
    if (typed > largest) return kView3DNoLevel;
    return typed;
}

// Walks the records with a current position, depth and colour, and appends to out without clearing
// it. The position is advanced even where a travel stroke is left out, so the next cut starts at
// the right place.
void View3DStrokes(const std::vector<TVectorRecord>& records, u8 mode, f32 toolDepth, i16 layerColour,
                   i16 deepColour, f32 zLevel, f32 vectorLength, std::vector<TView3DStroke>& out) {
    bool travel = mode >= 1 && mode <= 3;
    const i16 travelColour = mode == 1 ? kTravelColour1 : mode == 2 ? kTravelColour2 : kTravelColour3;
    i16 colour = layerColour;
    f32 depth = toolDepth;
    f32 px = 0, py = 0, pz = 0;
    bool firstMove = true, contourPoint = false, firstFast = true, haveVector = false;
    f32 tiltX = 0, tiltY = 0;
    auto line = [&](f32 x, f32 y, f32 z, bool isTravel) {
        i16 c = isTravel ? travelColour : colour;
        // One end above the level is enough to colour the whole stroke; strokes are not split at
        // the level.
        if (!isTravel && (pz > zLevel || z > zLevel)) c = deepColour;
        out.push_back({px, py, pz, x, y, z, c, isTravel});
    };
    auto moveOrTravel = [&](f32 x, f32 y, f32 z) {
        if (travel) line(x, y, z, true);
    };
    auto at = [&](f32 x, f32 y, f32 z) {
        px = x;
        py = y;
        pz = z;
    };
    auto toolVector = [&]() {
        if (!haveVector) return;
        const f32 l = vectorLength;
        // The vector ends at the point and starts vectorLength away along the tilted axis. With
        // both tilts 0, length 2 and the point at z 5, it runs straight from z 3 to z 5.
        out.push_back({px + l * std::sin(tiltX), py + l * std::sin(tiltY), pz - l * std::cos(tiltX) * std::cos(tiltY),
                       px, py, pz, kToolVectorColour, false});
    };
    for (const TVectorRecord& r : records) {
        switch (r.kind) {
        case 10: {
            const f32 z = depth > 0 ? depth : 0.0f;
            // The first line point after a move plunges on the spot before cutting. With a move to
            // (10, 0), depth 3 and a point at (20, 0), travel runs from z 0 to z 3 at x 10, then
            // the cut runs to x 20 at z 3.
            if (!contourPoint && !firstMove) {
                moveOrTravel(px, py, z);
                at(px, py, z);
            }
            line(r.x, r.y, z, false);
            at(r.x, r.y, z);
            contourPoint = true;
            toolVector();
            break;
        }
        case 11:
            // The first move only places the position, otherwise a travel stroke from the origin
            // would appear. Kind 157 brings this state back.
            if (firstMove) {
                at(r.x, r.y, 0);
                firstMove = false;
            } else {
                // After a contour, the tool rises to z 0 where it stands before it travels
                // sideways.
                if (contourPoint) {
                    moveOrTravel(px, py, 0);
                    at(px, py, 0);
                }
                moveOrTravel(r.x, r.y, 0);
                at(r.x, r.y, 0);
            }
            contourPoint = false;
            break;
        case 12:
            // With travel hidden, a depth point right on the move's x and y only sets the depth;
            // drawn, it would show the plunge as a cut.
            if (!travel && r.x == px && r.y == py && !contourPoint) {
                at(r.x, r.y, r.value);
            } else {
                line(r.x, r.y, r.value, false);
                at(r.x, r.y, r.value);
            }
            contourPoint = true;
            toolVector();
            break;
        case 27:
            // As with moves, the first of these records only places the position, but kind 157
            // does not reset this flag.
            if (firstFast) {
                at(r.x, r.y, r.value);
                firstFast = false;
            } else {
                moveOrTravel(r.x, r.y, r.value);
                at(r.x, r.y, r.value);
            }
            break;
        case 131:
            // In mode 2 the first tilt record switches travel off for the remaining records, so
            // tool vectors are shown in its place. Other modes ignore tilts.
            if (mode == 2) {
                tiltX = r.x;
                tiltY = r.y;
                haveVector = true;
                travel = false;
            }
            break;
        case 151: colour = i16(r.x); break;
        case 156: depth = r.y; break;
        case 157: firstMove = true; break;
        default: break;
        }
    }
}

namespace {

// The level asked once per call (display mode 0 only); false: cancelled.
bool View3DAskLevel(TProjectionSettings& s, const TExtent3D& box, bool& asked) {
    if (s.viewMode != 0) return true;
    if (asked) return true;
    const f32 lo = box.min.value, hi = box.max.value;
    // The stored level is offered only if it lies within this box's depths; otherwise the largest
    // depth is.
    f32 level = s.viewZ >= lo && s.viewZ <= hi ? f32(s.viewZ) : hi;
    f32 unused = 0;
    u8 result = 0;
    const std::string title = "Level (" + FormatReal(0, 3, lo) + " .. " + FormatReal(0, 3, hi) + ")mm";
    AskFourReals(title, "Level Z        [mm]:", level, "", unused, "", unused, "", unused, 1, result);
    // Cancelling leaves asked false and the settings unstored, so a later round of the dialog asks
    // again.
    if (result == 3) return false;
    asked = true;
    s.viewZ = View3DLevelOf(level, lo, hi);
    StoreProjectionSettings(s);
    return true;
}

void View3DLevelGrid(TIsoPen& pen, const TExtent3D& box, f32 level) {
    pen.strokeColour = kDeepColour;
    pen.penDown = 1;
    for (i32 k = 0; k < kLevelGridLines; ++k) {
        // Eleven lines make ten equal steps: k 0 lies on the min edge, 5 in the middle, 10 on the
        // max edge.
        const f32 t = f32(k) / f32(kLevelGridLines - 1);
        const f32 x = box.min.x + t * (box.max.x - box.min.x), y = box.min.y + t * (box.max.y - box.min.y);
        IsoMoveTo(pen, x, box.min.y, level);
        IsoPenTo(pen, x, box.max.y, level);
        IsoMoveTo(pen, box.min.x, y, level);
        IsoPenTo(pen, box.max.x, y, level);
    }
}

// Draws the strokes; false when Esc stopped the drawing.
bool View3DDrawStrokes(TIsoPen& pen, const std::vector<TView3DStroke>& strokes) {
    pen.penDown = 1;
    i32 k = 0;
    for (const TView3DStroke& s : strokes) {
        pen.strokeColour = s.colour;
        IsoMoveTo(pen, s.x1, s.y1, s.z1);
        IsoPenTo(pen, s.x2, s.y2, s.z2);
        // Esc is polled at every thousandth stroke only, and the count starts anew for each file,
        // so a file of 999 strokes is drawn without a poll.
        if (++k % kEscPollStrokes == 0 && EscPressed()) return false;
    }
    return true;
}

// Plan coloured by depth: each segment between points a gradient.
void View3DDrawFlat(const std::vector<TView3DFile>& files, const TExtent3D& box) {
    f32 scale = 1;
    // One scale and base from the common box serve all files, so equal depths get equal colours
    // across them.
    HeightColourFactor(1, scale, box.min.value, box.max.value);
    for (const TView3DFile& f : files) {
        std::vector<TVectorRecord> recs;
        if (!ReadVectorRecords(f.name, recs) || recs.size() < 2) continue;
        // Until a kind-156 record comes, line points take the box's largest depth here, not the
        // tool depth.
        f32 depth = box.max.value;
        bool have = false;
        f32 px = 0, py = 0, pz = 0;
        for (const TVectorRecord& r : recs) {
            if (r.kind == 156) depth = r.y;
            // A move starts a new run without a segment, so travel does not appear in the plan.
            if (r.kind == 11) {
                px = r.x;
                py = r.y;
                pz = depth;
                have = true;
                continue;
            }
            if (r.kind != 10 && r.kind != 12) continue;
            const f32 z = r.kind == 10 ? depth : f32(r.value);
            if (have) {
                TIsoGradientSegment seg;
                seg.startX = px;
                seg.startY = py;
                seg.startZ = pz;
                seg.endX = r.x;
                seg.endY = r.y;
                seg.endZ = z;
                seg.base = box.min.value;
                seg.scale = scale;
                IsoGradientLine(seg);
            }
            px = r.x;
            py = r.y;
            pz = z;
            have = true;
        }
        if (EscPressed()) return;
    }
}

void View3DDrawRange(TProjectionSettings& s, const std::vector<TView3DFile>& files, u8 flags, bool& asked) {
    const TExtent3D box = View3DRangeBox(files, flags);
    TIsoPen pen;
    const bool plan = s.viewTilt == 0 && s.viewTurn == 0;
    IsoBegin(box, pen, s.viewTurn, s.viewTilt, 'J', (flags & kView3DZoom) == 0, false);
    if (plan) {
        View3DDrawFlat(files, box);
        IsoFinish(pen);
        return;
    }
    if (!View3DAskLevel(s, box, asked)) {
        // IsoBegin has already run, so the pen is finished even though nothing was drawn.
        IsoFinish(pen);
        return;
    }
    const f32 level = s.viewMode == 0 ? f32(s.viewZ) : kView3DNoLevel;
    const f32 scale = ViewScaleX;
    // Dividing by the scale keeps the vectors equally long on the screen: at scale 4 they are 5
    // world units long. A scale of zero or less falls back to 1.
    const f32 vectorLength = scale > 0 ? kToolVectorPixels / scale : 1.0f;
    if (level < kView3DNoLevel) View3DLevelGrid(pen, box, level);
    for (const TView3DFile& f : files) {
        std::vector<TVectorRecord> recs;
        if (!ReadVectorRecords(f.name, recs)) continue;
        std::vector<TView3DStroke> strokes;
        View3DStrokes(recs, s.viewMode, f.toolDepth, f.colour, kDeepColour, level, vectorLength, strokes);
        // Esc drops the remaining files as well, but the view is still finished and marked as 3D.
        if (!View3DDrawStrokes(pen, strokes)) break;
    }
    IsoFinish(pen);
    // View3DPathsOf reads this state to zoom without the dialog. The plan and a cancelled level
    // return before it is set.
    ViewProjectionState = 2;
}

// With the zoom flag: the user drags a rectangle over the view, which is
// zoomed to it, and the paths are drawn into it (not fitted).
void View3DZoomAndDraw(TProjectionSettings& s, const std::vector<TView3DFile>& files, u8 flags, bool& asked) {
    TExtent2D rect{};
    bool ok = false;
    InputRectangle(rect, ok);
    if (!ok) return;
    // The zoom comes before the drawing because the zoom flag keeps IsoBegin from fitting the view
    // to the box again.
    ZoomToBox(rect);
    DrawViewBackground();
    View3DDrawRange(s, files, flags, asked);
}

}  // namespace

void View3DPathsOf(const std::string& workFile, u8 flags) {
    // The drawing's layers are shown with the selection back in its layer.
    const u8 family = View3DFamily(flags);
    // Merging has to precede the listing below, which leaves out files without records.
    if ((family == kView3DLayers || family == kView3DCurrentLayer) && SelectionPresent != 0) MergeSelection();
    const std::vector<TView3DFile> files = View3DRangeFiles(flags, workFile);
    // The fixed view changes only its local copy of the settings and stores nothing, so the user's
    // angles and mode survive. Without files it returns silently.
    if (flags & kView3DFixed) {
        if (files.empty()) return;
        TProjectionSettings s;
        ReadProjectionSettings(s);
        s.viewTilt = kFixedTilt;
        s.viewTurn = kFixedTurn;
        s.viewMode = kFixedMode;
        bool asked = true;
        View3DDrawRange(s, files, flags, asked);
        return;
    }
    if (files.empty()) {
        ShowErrorNumber(kMsgView3DNoData);
        return;
    }
    TProjectionSettings s;
    ReadProjectionSettings(s);
    bool asked = false;
    // A 3D view already on the screen is zoomed into without the dialog.
    if ((flags & kView3DZoom) != 0 && ViewProjectionState == 2) {
        View3DZoomAndDraw(s, files, flags, asked);
        return;
    }
    f32 turn = s.viewTurn, tilt = s.viewTilt;
    i16 kind = 0;
    u8 result = 0, option = s.viewMode;
    // The live variant returns after every step: the view is drawn anew
    // and the dialog called again until it ends.
    for (;;) {
        TurnViewDialog(turn, tilt, kind, result, option);
        if (result == kTurnViewCancelled) {
            CloseTurnViewDialog();
            return;
        }
        // Read afresh in each round, so that the store below changes angles and mode and writes
        // the other fields back as they now stand.
        ReadProjectionSettings(s);
        ClampTurnAngles(turn, tilt);
        s.viewTurn = turn;
        s.viewTilt = tilt;
        // Capped at 3, so the fixed view's mode 4 is not stored from here.
        s.viewMode = u8(std::min<int>(option, 3));
        StoreProjectionSettings(s);
        DrawViewBackground();
        View3DDrawRange(s, files, flags, asked);
        // Only a changed or live result goes round again; any other ends the dialog after this
        // drawing.
        if (result != kTurnViewChanged && result != kTurnViewGoneLive) break;
    }
    CloseTurnViewDialog();
    if ((flags & kView3DZoom) != 0) View3DZoomAndDraw(s, files, flags, asked);
}

// The export file matters only for the work-file family; the other families form their own names.
void View3DPaths(u8 flags) { View3DPathsOf(kProjectionExportFile, flags); }

}  // namespace quor
