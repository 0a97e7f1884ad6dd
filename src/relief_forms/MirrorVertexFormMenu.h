// The mirror-vertex surface tool on the common relief tool pattern
// (command 1770, special forms item 4, op -982): the area is selected, then
// the vertex curve picked; side menu (32 pixels below the view's top, title
// 3106) 1 the radius, 2 the flat share, 3 the profile shape, 4 the search
// mode, 5 the base height, 6 the column step, 7 a linear course of the
// curve's factors, 8 the combine mode, 9 the preview, 10 apply. The
// computation is MirrorVertexForm.h.
#pragma once

#include <string>

#include "platform/Pascal.h"
#include "relief_forms/MirrorVertexForm.h"
#include "relief_tools/ReliefToolPatternMenu.h"

namespace quor {

constexpr int kMirrorEntryRadius = 1, kMirrorEntryFlat = 2, kMirrorEntryShape = 3, kMirrorEntrySearch = 4,
              kMirrorEntryBase = 5, kMirrorEntryStep = 6, kMirrorEntryCourse = 7, kMirrorEntryMode = 8,
              kMirrorEntryPreview = 9, kMirrorEntryApply = 10;
constexpr i16 kMsgMirrorTitle = 3106, kMsgMirrorRadius = 18103, kMsgMirrorFlat = 703, kMsgMirrorSearch = 1030,
              kMsgMirrorBase = 1969, kMsgMirrorStep = 1974, kMsgMirrorCourse = 2133, kMsgMirrorPickCurve = 18101;

// The values in the pattern's order: numbers radius, flat, base, gradient
// type, search mode, column step.
enum : std::size_t { kMirRadius, kMirFlat, kMirBase, kMirType, kMirSearch, kMirStep, kMirNumbers };
TMirrorVertex MirrorVertexOf(const TReliefToolValues& v);
TReliefToolValues MirrorValuesOf(const TMirrorVertex& m);

const TReliefToolDescriptor& MirrorVertexDescriptor();
// flag 1 a new object from the contour pool, 0 a re-edit of the object in
// VekAR1.TMP (its vertex curve split off first).
void ReliefToolMirrorVertex(u8 flag);
void NewMirrorVertex();
void ReapplyMirrorVertexObject(i32 n);
void ReadSURFA3Object(i32 n, TReliefToolValues& v);
// The curve of VekAR3.TMP appended behind the join mark, then the line.
bool WriteSURFA3Object(const std::string& selection, const TReliefToolValues& v);

// The vertex curve picked from the contour pool into VekAR3.TMP (the
// selection VekAR1.TMP is used on the way): the first record, then points
// of factor 1. False when nothing was picked.
bool PickVertexCurve();
// The vertex curve's file from picked records: the first record as it is,
// then the first again and the second as points of factor 1 (unless the
// second is a point already: then both as they are), then every further
// record as a point of factor 1 unless it is one.
std::vector<TVectorRecord> VertexCurveRecords(const std::vector<TVectorRecord>& picked);
// After a re-edit with a linear course: the object's records in the object
// layer replaced whole.
bool StoreMirrorBack(const std::string& selection);

}  // namespace quor
