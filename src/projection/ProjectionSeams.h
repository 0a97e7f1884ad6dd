// What the projection workspace runs from modules that are built apart
// from it: the body modules, unrolling, the multi-axis projection and
// output, the 3D path view, the relief projection, and two relief views.
// Every entry starts as its named stand-in; the program's wiring fills each
// with its module.
#pragma once

#include "foundation/base/StandIns.h"
#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

using TProjectionCommand = void (*)(TProjectionSettings& s);
// The flags of the fixed 3D view of the results.
constexpr u8 kFixedResultView = 0x82;

struct TProjectionServices {
    // The body modules, by command code 9932..9943.
    QUOR_SEAM(ProjectionServices, threePointPlanes, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, inclinedPlane, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, cylinderBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, saddleBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, ellipseBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, lyingConeBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, polylineBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, polyRadiusBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, twoProfileBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, supportPointBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, polyringBody, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, reliefBody, TProjectionCommand);
    // 8729: the multi-axis parameters and, when confirmed, the projection;
    // 8730 the parameters only; 8798 unrolling; 8850 the multi-axis output.
    QUOR_SEAM(ProjectionServices, multiAxisProjection, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, multiAxisParameters, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, unrollingMenu, TProjectionCommand);
    QUOR_SEAM(ProjectionServices, multiAxisOutputMenu, TProjectionCommand);
    // The export of the gathered results (VekAR1.TMP) in the multi-axis mode.
    QUOR_SEAM(ProjectionServices, multiAxisExportMenu, TProjectionCommand);
    // The 3D view of the result files (flags as the path view takes them).
    QUOR_SEAM(ProjectionServices, view3DPaths, void (*)(TProjectionSettings& s, u8 flags));
    // The projection of the sources onto the working relief (mode 0: from
    // the sources); true when it ran.
    QUOR_SEAM(ProjectionServices, projectOntoRelief, bool (*)(TProjectionSettings& s, i16 mode));
    // 1201: the shaded relief with the result paths; 1714: the relief's
    // height under the cursor.
    QUOR_SEAM(ProjectionServices, reliefView3D, void (*)());
    QUOR_SEAM(ProjectionServices, showReliefCursorHeight, void (*)());
};
extern TProjectionServices ProjectionServices;

// The body seam of a body command (null for other codes).
TProjectionCommand ProjectionBodyCommand(TCommandCode code);

}  // namespace quor
