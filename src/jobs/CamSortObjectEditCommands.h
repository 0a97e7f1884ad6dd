// The commands of the CAM-sort workspace that work on one object of the
// work file: move, copy, delete, rows and grids of copies, the part
// replaced, the object's place in the order, the tools of its path blocks,
// its paths previewed alone, and the object navigator that offers these on
// a current object. The record work is done by window-free routines.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "jobs/CamSortObjectCommands.h"
#include "platform/Pascal.h"
#include "shell/CamSortData.h"

namespace quor {

struct TMenuList;

constexpr i16 kMsgObjectDeleteQuestion = 3717, kMsgObjectReplaceQuestion = 3718,
              kMsgNavigatorDeleteQuestion = 3710;
constexpr i16 kMsgRowArrayTitle = 579, kMsgRowArrayRow = 1722, kMsgRowArrayGrid = 574;
constexpr i16 kMsgObjectOrderTitle = 1443, kMsgObjectOrderNumber = 2117, kMsgObjectOrderFirst = 1491, kMsgObjectOrderLast = 1492,
              kMsgObjectOrderEarlier = 1500, kMsgObjectOrderLater = 1501, kMsgObjectOrderDone = 787, kMsgObjectOrderAsk = 845;
constexpr i16 kMsgNavigatorTitle = 2119, kMsgNavigatorCurrent = 2368, kMsgNavigatorMove = 778,
              kMsgNavigatorCopy = 1307, kMsgNavigatorDelete = 2014, kMsgNavigatorOrder = 2120,
              kMsgNavigatorTools = 1683, kMsgObjectNoPaths = 508, kMsgObjectTooManyTools = 3725;
constexpr i16 kMsgObjectNoSpace = 59;
// Tools of one object's path blocks the tool dialog can take.
constexpr int kObjectToolsMax = 200;
// Free disk space a series of copies leaves untouched.
constexpr i64 kObjectCopyReserve = 409600;

// The block of the object whose header starts at headerIndex (seven header
// records and its records); false when the header or its count does not fit
// the records.
bool ObjectBlockAt(const std::vector<TVectorRecord>& recs, i32 headerIndex, std::vector<TVectorRecord>& block);

// The offsets of the copies of a row (grid false: k = 1..columns-1 at
// (k dx, k dy)) or a grid (row 0 from column 1, then back and forth), the
// object itself standing for the first place.
std::vector<std::pair<f64, f64>> ObjectCopyOffsets(bool grid, f64 dx, f64 dy, i32 columns, i32 rows);
// The copies (each its seven header records and its records, 13 bytes a
// record) fit into the free bytes less the reserve.
bool ObjectCopiesFit(i64 records, i64 copies, i64 freeBytes);
// A copy of an object block moved by (dx, dy): the points of kinds 1, 5,
// 10, 11, 12 and 27, the extent pair and the reference record.
std::vector<TVectorRecord> ShiftedObjectBlock(const std::vector<TVectorRecord>& block, f32 dx, f32 dy);

// The object block a replacing part makes: its records and extent moved by
// the old reference point's x and y, then turned by the kept angle about
// the extent centre, so that the kept frame fits them; the old record 2
// (count set) and reference record; the name of the new part.
std::vector<TVectorRecord> ReplacedObjectBlock(const TGatheredPart& part, const std::string& name,
                                               const std::vector<TVectorRecord>& oldHeader);

// Moves table entry from to place to (0-based); false when either lies
// outside the table or they are equal.
bool MoveTableEntry(std::vector<TCamSortObject>& table, int from, int to);
// The work file rewritten with its objects in table order (through
// "CAMSortDat.BAK" moved over it). The table must name every record of the
// file exactly once; otherwise false and the file is left as it was. The
// entries' start indexes are updated.
bool RewriteInTableOrder(const std::string& file, std::vector<TCamSortObject>& table);

// The order menu on the current object of the table: true when the order
// changed and the file was rewritten.
bool EditObjectOrder(std::vector<TCamSortObject>& table, int& current);

// The menus: the kind of copies (a row or a grid) at the cursor, the order
// menu and the navigator at the right edge below the view's top.
void BuildRowArrayMenu(TMenuList& m);
void BuildObjectOrderMenu(TMenuList& m, bool changed);
void BuildObjectNavigatorMenu(TMenuList& m);

// The commands 3404-3411 and 3421.
void MoveObjectCommand();
void CopyObjectCommand();
void DeleteObjectCommand();
void RowArrayObjectCommand();
void ReplacePartCommand();
void RenumberObjectCommand();
void ObjectToolsCommand();
void ObjectPreviewCommand();
void ObjectNavigator();

}  // namespace quor
