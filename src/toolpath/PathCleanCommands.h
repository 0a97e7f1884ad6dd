// The commands around the path clean-up: optimise paths (8800), join
// pieces (8804), the path check (8803) and its menu (8801), and cutting one
// object at another (86).
#pragma once

#include <string>
#include <vector>

#include "foundation/base/StandIns.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// What these commands use of modules that come later.
struct TPathCleanServices {
    // Removes repeated contours from a work file (drawing core); the count
    // removed, -1 when nothing was done.
    QUOR_SEAM(PathCleanServices, removeDuplicateContours, i32 (*)(const std::string& file));
};
extern TPathCleanServices PathCleanServices;

void OptimisePathsCommand();
void JoinPiecesCommand();
void PathCheckCommand();
void PathCheckMenuCommand();
void CutObjectCommand();

// The cutting of command 86: the first object (a move-to and its points)
// cut at every crossing with a segment of the second, each crossing ending
// a piece with a line-to and starting the next with a move-to; marks gets
// the crossings. The result is sized from the crossings found.
std::vector<TVectorRecord> CutObjectAt(const std::vector<TVectorRecord>& first,
                                       const std::vector<TVectorRecord>& second, std::vector<TQ2RRecord>* marks);
// A single segment extended to the second object: the end (then the
// start) moves to the nearest hit of its line beyond it. False when
// nothing was hit.
bool ExtendToObject(std::vector<TVectorRecord>& result, const std::vector<TVectorRecord>& second, bool end,
                    bool start);

}  // namespace quor
