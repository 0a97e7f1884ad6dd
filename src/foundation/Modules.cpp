#include "foundation/Modules.h"

#include <iterator>

#include "foundation/CamState.h"
#include "fonts/GlyphDecode.h"
#include "fonts/QzeFont.h"
#include "fonts/TextStore.h"
#include "foundation/CurveFlattening.h"
#include "foundation/FileChannels.h"
#include "foundation/GuardedFiles.h"
#include "foundation/MessageTexts.h"
#include "foundation/PlatformHelpers.h"
#include "foundation/PocketCalculator.h"
#include "foundation/ProgramDirs.h"
#include "platform/PascalFile.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/CorrectionPrep.h"
#include "toolpath/RadiusCorrection.h"

namespace quor {

namespace {

void InitCamState() { CamError = 0; }

struct ModuleEntry {
    const char* name;
    void (*init)();
    void (*final)();
};

// Lower layers first; finalisation runs in reverse order.
const ModuleEntry kModules[] = {
    {"PascalFile", InitFileRuntime, nullptr},
    {"CamState", InitCamState, nullptr},
    {"ProgramDirs", InitProgramDirs, nullptr},
    {"PlatformHelpers", InitPlatformHelpers, nullptr},
    {"GuardedFiles", InitGuardedFiles, nullptr},
    {"MessageTexts", InitMessageTexts, FinalMessageTexts},
    {"FileChannels", InitFileChannels, FinalFileChannels},
    {"CorrFiles", InitCorrFiles, nullptr},
    {"CorrectionPrep", InitCorrectionPrep, nullptr},
    {"RadiusCorrection", InitRadiusCorrection, nullptr},
    {"CurveFlattening", InitCurveFlattening, nullptr},
    {"PocketCalculator", InitPocketCalculator, nullptr},
    {"QzeFont", InitFontCache, FreeFontCache},
    {"GlyphDecode", InitGlyphDecode, nullptr},
    {"TextStore", InitTextStore, nullptr},
};

}  // namespace

void InitModules() {
    for (const ModuleEntry& m : kModules)
        if (m.init) m.init();
}

void FinalModules() {
    for (auto it = std::rbegin(kModules); it != std::rend(kModules); ++it)
        if (it->final) it->final();
}

}  // namespace quor
