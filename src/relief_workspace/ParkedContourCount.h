// What the parked selection holds, as the relief workspace's entry panel
// shows it: its point records and its closed and open contours.
#pragma once

#include <span>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

struct TParkedContourCount {
    i64 pointRecords = 0;  // records of kinds 10, 11 and 12
    i64 closed = 0;
    i64 open = 0;
};

// The count carried from one block of records to the next.
struct TContourCounter {
    TParkedContourCount count;
    TVectorRecord start{}, last{};
    bool hasStart = false, hasLast = false;
    // Kind 10 or 12 is the contour's last point; kind 11 closes the contour
    // before it (closed when its start and last point are the same point,
    // a coordinate that is no number never is) and starts the next one.
    void Add(std::span<const TVectorRecord> records);
    // The last contour, classified the same way.
    TParkedContourCount Finish() const;
};

// Reads the file in blocks of 5000 whole 13-byte records (bytes after the
// last whole record are left out). A missing file counts nothing.
TParkedContourCount CountParkedContours(std::string_view file);

}  // namespace quor
