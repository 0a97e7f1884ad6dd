/*
 * Saves a fixed screen region as a BMP under the lowest free number, making the folder first and
 * giving up early without a backend, a free name or a usable path.
 */
#include "foundation/screen/ScreenCapture.h"

#include <cstdio>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/PictureRasters.h"
#include "platform/Backend.h"
#include "platform/ImageFiles.h"
#include "platform/Raster.h"

namespace quor {

std::string NextCaptureName() {
    const std::string folder = WorkDir + kCaptureFolder;
    for (i32 n = 1; n <= kCaptureNumberLast; ++n) {
        char digits[12];  // any i32: the compiler cannot see the loop's bound in every build
        std::snprintf(digits, sizeof digits, "%05d", n);
        const std::string candidate = folder + digits + ".BMP";
        if (!FileExistsStr(candidate)) return candidate;
    }
    return std::string();
}

bool SaveScreenCapture() {
    Backend* b = ActiveBackend();
    if (b == nullptr) return false;
    ForceDirs(WorkDir + kCaptureFolder);
    const std::string name = NextCaptureName();
    if (name.empty()) return false;
    const std::string os = OsPathOf(name, true);
    if (os.empty()) return false;
    Image region;
    gfx::CopyOutInto(region, b->Screen(), kCaptureLeft, kCaptureTop, kCaptureWidth, kCaptureHeight);
    return SaveBmp(os, region);
}

}  // namespace quor
