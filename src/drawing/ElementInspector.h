// The element inspector (command 5): the records of a vector file listed one
// per row in the right-hand column, walked through by keys while the current
// record is traced in the view, with a point editor for draw, move and point
// records. The row text, the browse stepping and the point editor's line
// reading are plain routines that run without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The text of one list row: a two-character kind label, x and y, and the
// value column of the record's kind.
std::string InspectorRowText(const TVectorRecord& r);

// The text the point editor starts with for a record of kind 10, 11 or 12
// (empty for any other kind).
std::string PointEditText(const TVectorRecord& r);

// The direction readout for record `at` (empty when the record and its
// successor are not both draw records).
std::string DirectionReadout(const std::vector<TVectorRecord>& recs, i32 at);

// The browse position: the current record, the screen row it is listed on
// and the record listed on the first list row.
struct TInspectorBrowse {
    static constexpr i32 kFirstRow = 8;
    i32 count = 0;   // records in the file
    i32 rows = 1;    // list rows of a page
    i32 index = -1;  // current record, -1 before the first step
    i32 row = kFirstRow - 1;
    i32 top = 0;     // record on the first list row

    i32 LastRow() const { return kFirstRow + rows - 1; }
    // One record forward; false at the last record. `newPage` is set when
    // the step left the page and a new one starts at the current record.
    bool Forward(bool& newPage);
    // One record back; false at record 0 or before the first step.
    bool Back(bool& newPage);
    // The current record becomes the top row of a new page.
    void StartPage();
};

// Which file the inspector shows for a given name: the given file when it
// holds records, else the selection when present and not empty, else the
// current layer with at least 2 records. Empty when none qualifies; the
// colour is the one the file is drawn in.
std::string InspectedFile(const std::string& given, i16& colour);

}  // namespace quor
