/*
 * Names, checks and erases the pairs of cache files that hold the object previews. The functions
 * for a single object get both names from RenderCacheName, while the full cleanup finds its files
 * by searching the folder for the prefixes.
 */
#include "dental/DentalRenderCaches.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

namespace {

constexpr u8 kArchiveAttribute = 0x20;

}  // namespace

void RenderCacheName(const std::string& prefix, i32 number, std::string& name) {
    char digits[16];
    // Widened before the sign is dropped, so even the lowest i32 has a magnitude; -7 and 7 both
    // give "0007" and share one file.
    const i64 n = std::llabs(i64(number));
    std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(n));
    name = ProgramDir + prefix + digits + ".TMP";
}

void DeleteRenderCaches() {
    CheckIOResult();
    // Names are gathered first and erased after the search is closed, so the folder does not
    // change under a running search.
    std::vector<std::string> names;
    TFindEntry search;
    for (i32 r = FindFirstEntry(ProgramDir + "*.TMP", kArchiveAttribute, search); r == 0; r = FindNextEntry(search)) {
        const std::string& n = search.rec.Name;
        if (n.find(kRenderReliefPrefix) != std::string::npos || n.find(kRenderContourPrefix) != std::string::npos)
            names.push_back(ProgramDir + n);
    }
    FindCloseEntry(search);
    for (const std::string& n : names) EraseIfExists(n);
}

void DeleteRenderCache(i32 number) {
    std::string name;
    RenderCacheName(kRenderReliefPrefix, number, name);
    EraseIfExists(name);
    RenderCacheName(kRenderContourPrefix, number, name);
    EraseIfExists(name);
}

bool RenderCacheMissing(i32 number) {
    std::string relief, contour;
    RenderCacheName(kRenderReliefPrefix, number, relief);
    RenderCacheName(kRenderContourPrefix, number, contour);
    // Only the sizes are tested, and one short file makes the whole pair count as missing.
    return FileSizeOf(contour) < 40 || FileSizeOf(relief) < 129;
}

}  // namespace quor
