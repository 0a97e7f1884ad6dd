#include "toolpath/LevelDepthPasses.h"

#include <cmath>
#include <vector>

#include "clearing/ZLevelSlicing.h"
#include "foundation/base/CamState.h"
#include "relief/ReliefSlices.h"
#include "toolpath/CamErrors.h"
#include "toolpath/CamFiles.h"

namespace quor {

bool AppendDepthPasses(const std::string& contourFile, const std::string& pathFile, f32 offsetPerLevel, f32 levelZ,
                       f32 lowerZ) {
    if (offsetPerLevel > 0.01f && std::isfinite(offsetPerLevel)) {
        AddLevelRamps(contourFile, pathFile, offsetPerLevel, levelZ, lowerZ);
        return CamError <= 0;
    }
    const std::vector<TVectorRecord> recs = ReadWholeFile(contourFile);
    if (recs.empty()) return true;
    if (WriteContourRecords(pathFile, recs, true)) return true;
    if (CamError == 0) CamError = ceIoFirst + 1;
    return false;
}

}  // namespace quor
