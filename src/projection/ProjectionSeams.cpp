/*
 * Holds the one table of projection modules and maps the body command codes 9932 to 9943 to its
 * entries, read at each call so that later wiring is seen; another code gives null.
 */
#include "projection/ProjectionSeams.h"

namespace quor {

TProjectionServices ProjectionServices;

TProjectionCommand ProjectionBodyCommand(TCommandCode code) {
    TProjectionServices& p = ProjectionServices;
    switch (code) {
    case 9932: return p.threePointPlanes;
    case 9933: return p.inclinedPlane;
    case 9934: return p.cylinderBody;
    case 9935: return p.saddleBody;
    case 9936: return p.ellipseBody;
    case 9937: return p.lyingConeBody;
    case 9938: return p.polylineBody;
    case 9939: return p.polyRadiusBody;
    case 9940: return p.twoProfileBody;
    case 9941: return p.supportPointBody;
    case 9942: return p.polyringBody;
    case 9943: return p.reliefBody;
    default: return nullptr;
    }
}

}  // namespace quor
