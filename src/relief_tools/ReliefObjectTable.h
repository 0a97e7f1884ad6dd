// Relief-tool objects: every relief tool leaves its input contours in the
// relief's object layer, tagged with an object number n (the move record's
// z = -(n + 1000)), and one property line in block n of EIGENSCH.TMP that
// holds the tool's type code and parameters. Its last computed height layer
// is kept as RO<n>.TMR so that a rebuild can merge it instead of computing
// the tool again.
//
// This module holds the op-code table (-995 .. -957) as data, the slots the
// tool modules register into it (the tool entry, a separate re-edit entry,
// the re-apply routine), and the reading of the object list from a layer
// file. docs/relief-objects.md tells a tool module what to register.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/CombineMode.h"

namespace quor {

constexpr i16 kFirstReliefOp = -995, kLastReliefOp = -957;
constexpr i32 kReliefOpCount = kLastReliefOp - kFirstReliefOp + 1;  // 39
// The selection file: the input contours of a running tool, the object a
// rebuild re-applies or a re-edit opens.
constexpr const char* kObjectSelectionFile = "VekAR1.TMP";
// The contour pool: the drawing's selection parked while the relief
// workspace runs; tools take their input from it and give it back there.
constexpr const char* kContourPoolFile = "VekArZw.TMP";
// The first bytes of a layer file that can hold an object: two records.
constexpr i64 kObjectLayerMinBytes = 26;

// Which contours an object's tool or transform accepts, tested on the flags
// of ScanContourKinds: closed only, points only, open only, anything,
// anything not empty, nothing.
enum class TKindsTest : u8 { Closed, Point, Open, Any, Some, No };
bool KindsFit(TKindsTest test, i32 flags);

// One row of the op-code table.
struct TReliefOpRow {
    i16 op;
    i16 caption;               // message number of the type's name; 0 for the two ops without one ("n.u.")
    TKindsTest reEdit;         // tested by OpenReliefToolByOp
    TKindsTest transform;      // tested by ObjectKindsFitType
    i16 commands[2];           // relief-loop commands that start the tool (0 none)
    char menu;                 // 'P' the pattern menu, 'S' the special-forms menu, 0 none
    i8 menuItem;               // its item there
    i8 modeField;              // the field of the property line that holds the combine mode
};
std::span<const TReliefOpRow> ReliefOpRows();
// The row of an op, or null for an op outside -995 .. -957.
const TReliefOpRow* ReliefOpRowOf(i16 op);

// The caption of an op padded with blanks to 20 characters ("n.u." for
// -973 and -958 and for an op outside the table).
std::string ReliefObjectCaption(i16 op);

// ---- The slots the tool modules fill ------------------------------------------

// Entry of a tool: flag 1 makes a new object from the contour pool, flag 0
// re-edits the object whose contours are in VekAR1.TMP.
using TReliefToolEntry = void (*)(u8 flag);
// The separate re-edit entry of a tool that has one (ops -990, -989, -983).
using TReliefReEditEntry = void (*)();
// Re-applies object n (its contours in VekAR1.TMP) from its stored
// parameters: skips an inactive object, merges the cached layer when there
// is one, else computes the layer and caches it.
using TReliefReapply = void (*)(i32 objectNumber);

struct TReliefToolSlots {
    TReliefToolEntry tool = nullptr;
    TReliefReEditEntry reEdit = nullptr;
    TReliefReapply reapply = nullptr;
};
// Fills the slots of an op (replacing an earlier registration); an op
// outside the table is ignored.
void RegisterReliefObjectType(i16 op, const TReliefToolSlots& slots);
void ClearReliefObjectTypes();
// The slots of an op; all null for an op without a built tool.
TReliefToolSlots ReliefToolSlotsOf(i16 op);

// ---- Objects in a layer file -------------------------------------------------------

// The number of object contours (move records tagged with a valid object
// number) of a layer file; whole records only.
i32 CountObjectContours(const std::string& layerFile);
// The next object at or after record pos: the records of its contours (the
// tagged move record, its draw and point records, further contours with the
// same tag), n its number; n = 0 when there is none. pos advances over every
// record consumed; the move record that ends the object stays for the next
// call. Move records whose tag is no valid object number count as untagged.
void ReadObjectRecords(const std::string& layerFile, i32& pos, i32& n, std::vector<TVectorRecord>& records);

// The combine mode stored in object n's line of the op's type (the tool's
// default when the line is missing).
TCombineMode StoredCombineMode(i32 objectNumber, i16 op);

// Whether the cached layer RO<n>.TMR can be merged into the working
// relief: an intact relief file with the working relief's rows, columns and
// steps.
bool CachedLayerFits(i32 objectNumber);

// kinds, n := ScanContourKinds over VekAR1.TMP in mode 1; true when the
// kinds fit the transform column of object n's type (false for an object
// without a relief type).
bool ObjectKindsFitType(i32& n);

}  // namespace quor
