// Crossings and coincident points of a path: the search over cells, the
// check that stores the marks in record 37 and reports them, and the plain
// test the pocket routines ask.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "toolpath/CrossingMarksRecord.h"

namespace quor {

// The search stops after this many marks.
constexpr i32 kMaxCrossingSearchMarks = 20000;

struct TCrossingSearch {
    std::vector<f32> x, y;  // the marks in the order found
    i32 crossings = 0;
    i32 coincident = 0;
    bool cutShort = false;  // the buffer ran full, Esc, or stop at first
};

// Searches the records (loaded copy; merged points change their kind).
// show draws each mark (point mark 1, colour code 13) and shows progress
// over the cells.
void SearchPathCrossings(std::vector<TVectorRecord>& recs, bool stopAtFirst, bool show, TCrossingSearch& result);

// Checks a file: the first 500 marks go to record 37, redraw shows them,
// the counts are reported. True when marks were found, when the search was
// cut short, or for an empty file.
bool CheckPathCrossings(const std::string& name, bool stopAtFirst, bool redraw, bool progress);

// True when the file's path crosses itself or has coincident points.
bool PathHasCrossings(const std::string& name, bool progress);

}  // namespace quor
