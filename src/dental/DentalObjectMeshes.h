// The meshes of a new dental object: its STL files read, centred on the
// crown's extent and scaled by the job, and the records the placement view
// moves.
#pragma once

#include <string>

#include "dental/DentalJobRecord.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The work file each STL file is read into before it is loaded.
constexpr const char* kDentalStlWorkFile = "VekAR2.TMP";
// The folder of the STL import (parameter record).
constexpr i32 kDentalStlFolderRecord = 50;
// Records of the placement view's buffer: the outline and its allowance.
constexpr i32 kPlacementRecordsMax = 199999;
// Texts: the failed STL reads (one per result).
constexpr i16 kMsgStlNotOpened = 19100, kMsgStlDamaged = 19101, kMsgStlEmpty = 19102, kMsgStlFlat = 19103,
              kMsgStlNoOutline = 19104;

// What reading one STL file gave.
enum class TDentalStlResult : u8 {
    Read,
    NotOpened,  // missing or unreadable file
    Damaged,    // a read or write broke off, or a part of a triangle
    Empty,      // no triangle with finite corners
    Flat,       // every corner in one plane or on one line
};
const char* DentalStlResultName(TDentalStlResult r);
// The message text of a failed result (0 for Read).
i16 DentalStlResultMessage(TDentalStlResult r);

// One STL file into a new buffer through the work file, with the extent as
// read; anything but Read leaves the buffer empty.
TDentalStlResult ReadDentalStl(const std::string& file, TRecordBuffer& mesh, TExtent3D& extent);
// Whether every point of the records lies in one plane (or on one line).
bool MeshIsFlat(const TVectorRecord* records, i32 count);

// The three files of an object (an empty name gives an empty buffer): the
// crown's extent as read becomes job.RMORG, and every mesh of 2 records or
// more is moved by minus the middle of that extent and scaled by the job's
// factors. The result is the crown's; a failed crown leaves all three
// buffers empty and the job unchanged.
TDentalStlResult LoadObjectMeshes(TDentalJobParams& job, const std::string& crownFile,
                                  const std::string& connectorFile, const std::string& marginFile,
                                  TRecordBuffer& crown, TRecordBuffer& connectors, TRecordBuffer& margin);

// The records the view moves: the outline, then (allowance > 0) the
// outline offset by the allowance; each cut to the buffer's size.
void PlacementRecords(const TRecordBuffer& outline, f32 allowance, TRecordBuffer& records);

}  // namespace quor
