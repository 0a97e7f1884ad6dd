// The objects of the CAM-sort work file: gathering a part file (or a part
// assembled from several) as a new object, placing an object by mouse,
// turn keys or typed coordinates, and finding the object under a point.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "shell/CamSortData.h"

namespace quor {

// The point of an object that placement moves to the chosen point.
enum class TReferenceMode : i16 { Cursor = 0, ExtentMinimum = 1, ExtentCentre = 2, ReferenceRecord = 3 };

constexpr const char* kCamSortAssemblyFile = "VekAR2.TMP";
constexpr i32 kCamSortDragLimit = 200000;
constexpr i16 kMsgAssembleTitle = 3701, kMsgAssembleAddFile = 3702, kMsgAssembleAddFolder = 3703,
              kMsgAssembleDone = 3704, kMsgAssembleInfo = 3705, kMsgPickObject = 3715;
// Placement results.
constexpr i16 kPlaceNothing = 0, kPlaceDone = 2, kPlaceCancelled = 3;

// Horizontal ray test of a point against a frame of five records (the
// first repeated as the last). A y on a corner's y is tried 0.0001 lower,
// at most 11 times; still on a corner: outside. Edges count as inside.
bool PointInFrame(f32 x, f32 y, const std::array<TVectorRecord, 5>& frame);

// The first object (in file order) whose frame holds the point; false when
// none. found.start is the header index, found.start + 7 the first record.
bool FindObjectAtPoint(const std::string& file, f32 x, f32 y, TCamSortObject& found);

// A part file read for gathering: its records with the kind-154 marks
// cleared, the path headers completed and the plunge values carried; the
// extent of its points (z range holding 0). False with a reason when the
// file cannot be read, holds no records or holds values that are no number.
struct TGatheredPart {
    std::vector<TVectorRecord> records;
    TVectorRecord minimum{}, maximum{};
    std::string reason;
};
bool ReadGatheredPart(const std::string& file, TGatheredPart& part);

// Appends an object header (kinds 97, 96, 98, 95-93, 99) to the file;
// record2 receives the count record. The record index after the header, or
// -1 when the file could not be written.
i32 AppendObjectHeader(const std::string& file, const std::string& name, const TVectorRecord& minimum,
                       const TVectorRecord& maximum, TVectorRecord& record2, i32 count,
                       const TVectorRecord& reference);

// Deletes count records of the CAM-sort work file from index on.
bool RemoveObjectRecords(i32 headerIndex, i32 count);

// The reference point of an object by the reference mode (cursor: the
// point given, z 0); its kind becomes 99.
TVectorRecord ObjectReferencePoint(TReferenceMode mode, const TVectorRecord& minimum, const TVectorRecord& maximum,
                                   const TVectorRecord& reference, f32 cursorX, f32 cursorY);

// The placement applied to an object's block (seven header records and its
// records): points moved from the reference to the target, turned by angle
// about the moved extent centre, the header's extent, angle and reference
// updated.
void ApplyObjectPlacement(std::vector<TVectorRecord>& block, const TVectorRecord& reference, f32 targetX,
                          f32 targetY, double angle);

// Interactive placement of the object whose header starts at headerIndex
// in the work file; result kPlace*. moving: an object already placed.
i16 PlaceObject(i32 headerIndex, bool moving, f32 turnStepDegrees, i32 limit, u16 shownCode,
                TReferenceMode mode);

// Appends the part as a new object and places it; removes it again when
// the placement is cancelled. Never writes the part file.
i16 AddPartAsObject(const std::string& partFile, TReferenceMode mode, u16 shownCode, f32 turnStepDegrees,
                    i32 limit);

// Waits for a click on an object: result kPlaceDone with the point, or
// kPlaceCancelled. The caller looks up the object at the point.
i16 PickObject(const std::string& file, TVectorRecord& point);

// 3402 and 3403.
void GatherPartCommand();
void AssemblePartCommand();

}  // namespace quor
