// Inserting a stored relief file (a form) or a picture turned into one into
// the working relief, its computing half: the state of one insert, the
// placement arithmetic of the mouse, typed and dialog steps, the form's
// contour for the rubber band, the placement frame written as the object's
// contour, the stored "RELIEF" line, picture reliefs in the project folder
// and the re-apply of a stored insert. The menus and the rubber band are
// ReliefInsertMenu.h; the raster itself is ReliefRasterInsert.h.
#pragma once

#include <string>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"
#include "relief/ReliefGrid.h"
#include "relief_tools/ReliefRasterInsert.h"

namespace quor {

// Placement modes of DragPlacement: move, free size, proportional size,
// move in x, move in y.
constexpr i32 kPlaceMove = 1, kPlaceFreeSize = 2, kPlaceProportional = 5, kPlaceMoveX = 7, kPlaceMoveY = 8;
// No scale gets smaller than this (the dialog's 1 %).
constexpr f32 kInsertMinScale = 0.01f;
// Forms with more grid points trace their contour from a reduced copy.
constexpr i64 kOutlineTracePoints = 250000;
constexpr const char* kOutlineReducedCopy = "RELAR2.BAK";
constexpr const char* kOutlineSliceFile = "VekAR3.TMP";
// The picture reliefs' names: "PixRel" + four digits + ".QRL".
constexpr i32 kPixRelLast = 9999;

// The state of one insert run.
struct TReliefInsertState {
    std::string formName;                         // as chosen, with its folder
    std::string workName = kReliefWorkCopyFile;   // the work copy
    TVectorRecord p = MakeRecord(0, 0, 0, 0);     // lower-left corner; value the base height
    TVectorRecord s = MakeRecord(0, 1, 1, 1);     // scales x, y, value z
    f32 angle = 0;                                // radians
    TCombineMode mode = cmAdd;
    u8 mirror = 0;                                // 1 z, 2 y, 4 x
    i16 zReference = 2;                           // 1 Z-Min, 2 zero, 3 Z-Max
    u8 endState = 0;                              // 0 running, 2 apply, 3 cancel
    TExtent3D extent{};                           // of the work copy at origin 0
};

// The values of a new insert: P zero, S 1, ADD, no mirror, angle 0.
void ResetInsertPlacement(TReliefInsertState& st);

// One step of FollowPlacement: the point (x, y, third) from the mouse
// (typed 0) or typed with that many numbers, applied to the state as the
// mode says; start is the state at the start of the step (typed moves and
// percentages count from it). Scales stay at 0.01 or more.
void PlacementFromPoint(TReliefInsertState& st, const TReliefInsertState& start, i32 mode, f32 x, f32 y, f32 third,
                        i32 typed);

// The parameter dialog's fields and how they come back.
struct TPlacementDialogValues {
    f32 px = 0, py = 0, pz = 0;
    f32 percent[3] = {100, 100, 100};
    f32 size[3] = {0, 0, 0};
    f32 degrees = 0;
};
TPlacementDialogValues PlacementDialogStart(const TReliefInsertState& st);
// Each axis's scale: |percent / 100|, unless that is within 0.0015 of the
// old scale (the percent left alone), then size / extent.
void ApplyPlacementDialog(TReliefInsertState& st, const TPlacementDialogValues& v);
// P.z from the work copy's header: 1 zero, 2 zmin dz, 3 (zmax - zmin) dz.
void ApplyZReference(TReliefInsertState& st);

// The form's origin at 0 in the work copy's header (when |x0| or |y0| is
// above 0.0001).
void ZeroReliefOrigin(const std::string& name);
// The cut of the relief at height h (mm) traced into the output file; an
// empty file when the cut is empty or refused. The user's scan raster and
// its settings are put aside meanwhile and put back.
void SliceOutlineAtHeight(const std::string& relief, const std::string& output, f32 height);
// The form's contour into VekAR2.TMP: cuts at ten heights (from a reduced
// copy above 250000 points), thinned.
void TraceReliefOutline(const std::string& workName);

// The placement frame (records 1-4 of the outline and a closing line-to)
// written from the start of VekAR1.TMP, the first record's old value (the
// object link; 0 for an empty file) carried over. Returns that link.
f32 WriteFrameToSelection(const TPlacementOutline& outline);
// VekAR1.TMP written into the layer file over the object's move record
// whose value is the link (not 0), else at the end (the caller draws it).
void UpdateLayerFrame(const std::string& layerFile, f32 link);

// The object's line: name, P, S, angle (radians; degrees on the line),
// combine mode and mirror flags for every contour of the file; false when
// refused (a name with a double quote) or not stored.
bool WriteRELIEFObject(const std::string& selection, const TReliefInsertState& st);
// Object n's line into the state (the defaults without a line: empty name,
// P 0, S 1, angle 0, ADD, no mirror); values that are not finite read as
// the defaults, scales below 0.01 as 0.01.
void ReadRELIEFObject(i32 n, TReliefInsertState& st);
// The line of object n with a new name.
bool RewriteRELIEFObject(i32 n, const TReliefInsertState& st);

// The first free "PixRel" + four digits + ".QRL" of the folder; empty past
// PixRel9999.
std::string NextPixRelName(const std::string& folder);
// The longer side of the picture relief becomes 100 mm and its height range
// 1 mm (its header's steps scaled). False when the file is no relief.
bool NormalisePictureRelief(const std::string& name);

// The stored insert of object n applied again; resolve is the step that
// finds a missing form (the missing-file line and a replacement) and may
// change the name; without a name nothing is applied.
void ReapplyRELIEFObjectWith(i32 n, bool (*resolve)(i32 n, TReliefInsertState& st));

}  // namespace quor
