// Two edits of a finished path: a slower feed over its last stretch, so
// that the tool does not break out at full feed, and its last stretch put to
// a given depth. Both walk the point records only (kinds 10, 11, 12, 27).
#pragma once

#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// The slow stretch of record 35: end feed in percent (above 99 off) and the
// stretch length in mm (below 0.01 off).
struct TPathEndFeed {
    f32 percent = 100.0f;
    f32 length = 0.0f;
};

TPathEndFeed PathEndFeedSettings();

// Whether the path is large enough for the slow end: measured along and
// across its longest segment, the minimum size is not larger than both.
bool PathPassesSizeTest(const TRecordBuffer& b, f32 minimumSize);

// Reads record 35 and applies the slow end to the vector file; the file is
// replaced only when a feed record was inserted, after a complete write.
void ReduceFeedAtPathEnd(std::string_view fileName, f32 minimumSize, f32 normalFeed, f32 feedY, f32 feedValue);
// Inserts a kind-156 record with the reduced feed where the last `length`
// mm begin (a new point there when no record lies there) and one back to
// the normal feed after the path's last point. True when it changed the
// buffer.
bool ReduceFeedInBuffer(TRecordBuffer& b, const TPathEndFeed& settings, f32 minimumSize, f32 normalFeed, f32 feedY,
                        f32 feedValue);
// Puts the last `length` mm of the path, never reaching before its last
// move-to, to kind-12 points at the depth. When the tail already holds a
// kind-12 point the flag is set, the point marked and the buffer kept.
void SetPathTailDepth(TRecordBuffer& b, bool& hadDepth, f32 depth, f32 length);

}  // namespace quor
