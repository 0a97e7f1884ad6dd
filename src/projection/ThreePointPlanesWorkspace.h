// The planes per drawing layer (command 9932 of the projection workspace):
// every layer gets a plane through three points with their depths; the
// planes are kept in the settings record, saved and loaded as .PSP files
// and edited as text; the driver projects the chosen drawing layers, each
// onto its own plane, into VekAR1.TMP and sorts the path blocks by tool
// station into the P-layer files.
#pragma once

#include "platform/Pascal.h"
#include "projection/ProjectionSettings.h"

namespace quor {

constexpr i16 kMsgPlanesLoadQuestion = 83, kMsgPlanesPointPrompt = 2480, kMsgPlanesToolHeaders = 1114,
              kMsgPlanesToolValues = 1115, kMsgPlanesLayerCaption = 1511;
constexpr const char* kPlaneTextFile = "HS05.TMP";
constexpr int kPlaneOpenFolderRecord = 50, kPlaneSaveFolderRecord = 11;

// The driver (8709, 8718). False when it did not run to its end.
bool ProjectLayerPlanes(TProjectionSettings& s);
// 8707: the plane text written, edited in the text editor, read back.
void EditPlanesAsText(TProjectionSettings& s);
void ThreePointPlanesModule(TProjectionSettings& s);

}  // namespace quor
