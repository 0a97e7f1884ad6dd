// The special-functions list (command 646) and its small functions: z shift
// of chosen layers after a 3D preview, axis exchange, printing, the dot
// texture, text file repair, clipping, the depth list, the 2D effects,
// spike removal, the round-engraving diameter, joining over small gaps,
// inner contours to another layer and the radial shift of rays. Kernels in
// drawing/SpecialFunctions.h.
#pragma once

#include <string>

#include "drawing/SpecialFunctions.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr TCommandCode kCmdSpecialFunctions = 646;

constexpr u16 kMsgSpecialTitle = 613, kMsgSpecialShiftZ = 614, kMsgSpecialAxes = 721, kMsgSpecialPrint = 618,
              kMsgSpecialDots = 1662, kMsgSpecialLineEnds = 1663, kMsgSpecialClip = 2350, kMsgSpecialDepths = 2351,
              kMsgSpecialSpikes = 3135, kMsgSpecialDiameter = 222, kMsgSpecialJoin = 3294;
// Captions and texts of this list without a number of their own.
constexpr u16 kMsgSpecialUnicode = 2650, kMsgSpecialEffects = 2651, kMsgSpecialInner = 2652,
              kMsgSpecialRays = 2653, kMsgRayTitle = 2654, kMsgRayLabel = 2655, kMsgInnerSameLayer = 2656;
constexpr u16 kMsgAxisX = 722, kMsgAxisY = 723, kMsgAxisZ = 724, kMsgAxisSign = 725, kMsgAxisLetter = 726;
constexpr u16 kMsgDimTitle = 1808, kMsgDimSize = 1224, kMsgDimUpperRight = 1805, kMsgDimLowerLeft = 1804,
              kMsgShiftLabel = 1806, kMsgShiftTitle = 1807;
constexpr u16 kMsgJoinLabel = 3293, kMsgSpikeLength = 3133, kMsgSpikeMode = 3134;
constexpr u16 kMsgBakChosen = 612, kMsgLineEndsTitle = 788, kMsgLineEndsAsk = 789, kMsgLineEndsInOrder = 790,
              kMsgBackupFails1 = 129, kMsgBackupFails2 = 130, kMsgBackupFails3 = 131;

// Parameter bytes: record 14 bytes 8-11 the round-engraving diameter,
// record 0 bytes 124-127 the ray offset, record 7 bytes 70-75 the spike
// length and mode, record 19 the layers of the z shift, record 50 the
// folder of the text files.
constexpr int kSpecialDiameterRecord = 14, kSpecialDiameterAt = 8, kSpecialRayRecord = 0, kSpecialRayAt = 124, kSpecialSpikeRecord = 7,
              kSpecialSpikeLengthAt = 70, kSpecialSpikeModeAt = 74, kSpecialShiftLayersRecord = 19, kSpecialTextFolderRecord = 50;

void FillSpecialFunctionsMenu(TMenuList& list);
void SpecialFunctionsMenu();

void ExchangeAxes(const std::string& file);
void ShiftLayersZ();
// Draws the chosen layers projected inside the extent's box; aborted when
// an Esc was confirmed.
void Preview3D(const TExtent3D& extent, bool& aborted, const u8* layers);
void ConvertLineEnds();
void StripToAscii();
void RemoveSpikesDialog();
// The current layer file cleaned of spikes shorter than d (with an undo
// level pushed before the selection is merged).
void RemoveSpikes(const std::string& file, bool repeat, f32 d);
void RoundEngravingDiameterDialog();
void JoinNearbyContours(const std::string& file);
void MoveInnerContoursToLayer();
void RadialShiftOfSelection();

}  // namespace quor
