// The job preview of the CAM-sort workspace: the built job (or one
// object's paths) as lines, milling tracks, the milling simulation or the
// volume view, before output.
#pragma once

#include <string>

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"

namespace quor {

struct TMenuList;

constexpr i16 kMsgJobPreviewTitle = 2118, kMsgJobPreviewLines = 3706, kMsgJobPreviewSimulation = 3707;
constexpr i16 kJobPreviewEntries = 8;

// What the preview takes from other subsystems (the projection's 3D path
// view, the printing), filled by their wiring; an entry left unfilled
// answers with the not-available line.
struct TJobPreviewServices {
    // The paths in 3D: mode 8 the plain view, 9 the zoomed one.
    QUOR_SEAM(JobPreviewServices, view3DPaths, void (*)(const std::string& file, u8 mode));
    QUOR_SEAM(JobPreviewServices, printDrawing, void (*)());
};
extern TJobPreviewServices JobPreviewServices;

// The preview menu's list: at the right edge, 16 pixels below the top strip.
void BuildJobPreviewMenu(TMenuList& m);

// The preview menu on a job file; a file of at most 26 bytes gets error 42.
void JobPreviewMenu(const std::string& jobFile);

// 3412: the job of the work file built (each block drawn) and previewed.
void CamSortJobPreviewCommand();

}  // namespace quor
