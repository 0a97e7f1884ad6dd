// The relief's objects as an ordered list: the tagged move records of the
// relief object layer in file order (the first object has index 0, shown as
// 1). An object is addressed by the record position of its tagged move
// record; its contour runs from there up to the next move record. A move
// record counts as an object only when its z is a valid object tag (below
// -1000 and linking a property block), the same rule the rebuild uses.
//
// The changes of the order are made on the layer file as a whole: the new
// file is written beside the layer file and takes its place only when it
// was written whole, so a failed write leaves the layer as it was (and
// false is returned).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The objects shown around the current one: 10 above, the current, 10 below.
constexpr i32 kObjectWindowHalf = 10, kObjectWindowRows = 2 * kObjectWindowHalf + 1;
// The kind of an entry without an object (above the first, below the last).
constexpr u8 kNoObjectEntry = 0;

// " 0" when |x| < 0.001, else a blank and x with three decimals.
std::string FormatObjectValue(f32 x);

// Whether a record starts an object: a move record with a valid tag.
bool IsObjectStart(const TVectorRecord& r);
// The number of objects of a layer file.
i32 CountObjectStarts(const std::string& layerFile);

struct TObjectWindow {
    std::array<TVectorRecord, kObjectWindowRows> entries{};  // kind kNoObjectEntry for none
    i32 index = 0;      // the current object's list index, within 0 .. count - 1
    i32 position = -1;  // its record position; -1 when the layer has no object
    i32 count = 0;      // the number of objects
};
// The 21-object window around the list index; an index outside the list is
// taken as the nearest end.
TObjectWindow LoadObjectWindow(const std::string& layerFile, i32 index);
// The list index of the object at the record position (-1 for none).
i32 ObjectIndexAt(const std::string& layerFile, i32 position);

// The records of the contour that starts at the position: up to, not
// including, the next move record. Empty when the position holds no move
// record.
std::vector<TVectorRecord> ContourAt(const std::vector<TVectorRecord>& records, i32 position);

// Copies the contour at the position into the selection file VekAR1.TMP
// (replacing it); false when there is none.
bool CopyLayerObjectToSelection(const std::string& layerFile, i32 position);
// Takes the contour at the position out of the layer file.
bool RemoveLayerObject(const std::string& layerFile, i32 position);
// Puts the records of the selection file in front of contour number n (from
// 1; every record in front of that contour's move record stays where it is);
// after the last contour when n is beyond the count.
bool InsertSelectionAtObject(const std::string& layerFile, i32 n);
// The object at the position to the front (front 1) or the end (front 0)
// of the layer file.
bool MoveObjectToFrontOrEnd(const std::string& layerFile, i32 position, u8 front);
// The object at the position changes places with the contour in front of it
// (after 0) or after it (after 1); false when there is none.
bool SwapObjectWithNeighbour(const std::string& layerFile, i32 position, u8 after);
// The object taken out and put in front of contour number n (from 1), as
// the number entry of the order menu does.
bool MoveObjectToNumber(const std::string& layerFile, i32 position, i32 n);

// The record position of the move record that starts the contour of the
// segment nearest to (x, y); -1 when the file has no segment.
i32 NearestObjectContour(const std::string& layerFile, f32 x, f32 y);

// The layer file written again as its records before the position, the
// contour records with the first one's z set to the tag, and the rest.
bool InsertContourWithTag(const std::string& layerFile, i32 position, const std::vector<TVectorRecord>& contour,
                          f32 tag);

enum class TReplaceContours : u8 { Done, NotAnObject, NoContour, WriteFailed };
// The object at the position gets the new contour (pen-up moves already
// turned into pen-up draws): the old contour leaves the layer file, the new
// one takes its place with the object's tag, and the object's cached layer
// is erased so that the next rebuild computes it from the new contour. A
// position that holds no object changes nothing.
TReplaceContours ReplaceObjectContourRecords(const std::string& layerFile, i32 position,
                                             const std::vector<TVectorRecord>& contour);

}  // namespace quor
