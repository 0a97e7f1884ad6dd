// The part export (.TM1) with its option dialog, and the questions of the
// export preparation: whether layer markers are dropped, and the part form
// of path files.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr int kPartOptionsRecord = 71;
constexpr int kDropMarkersRecord = 21, kDropMarkersByte = 543;
constexpr i16 kMsgPartOptions = 3301, kMsgPartOptionA = 3302, kMsgPartOptionB = 3303;
constexpr i16 kMsgMarkersTitle = 2025, kMsgDropMarkers = 2026;

// Export 3106: asks for a .TM1 name and writes the source there.
void SavePartFile(const std::string& source);
// Command 7809: the selection saved as a .TM1 part. The part's headers are
// patched on a copy, so the selection stays as it is.
void SaveSelectionAsPart();
// Asks whether layer markers are dropped (the answer is kept) and drops
// them on yes.
void DropLayerMarkers(const std::string& file);
// Rewrites a path file with points in part form; a file without points
// and path headers is offered the layer-marker removal.
void PathsToPartForm(const std::string& file, bool optionA, f32 optionB);

}  // namespace quor
