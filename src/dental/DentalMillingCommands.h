// The pieces of the dental milling job that every stage shares: the usable
// blank box and its fit test, the tool name a stage layer carries, the step
// line shown and logged, and a mesh turned and moved into its place in the
// blank.
#pragma once

#include <string>
#include <string_view>

#include "dental/DentalJobRecord.h"
#include "dental/DentalProject.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Message texts of the stage steps.
constexpr i16 kMsgStageRoughingRelief = 3611;
constexpr i16 kMsgStageRoughingEnvelope = 3612;
constexpr i16 kMsgStageRoughingLevels = 3613;
constexpr i16 kMsgStageRoughingArea = 3614;
constexpr i16 kMsgStageFinishingRelief = 3615;
constexpr i16 kMsgStageFinishingEnvelope = 3616;
constexpr i16 kMsgStageFineRelief = 3617;
constexpr i16 kMsgStageFineEnvelope = 3618;

// The usable blank box RMMAT (the blank less RANDXY in x and y, the whole
// thickness centred on z 0, kind byte of its min 1) and the fit test of the
// placed extent with h = toolWidth + margin: CamError -1003 when
// min x - h < RMMAT min x, min y - h < RMMAT min y, min z < RMMAT min z,
// h + max x > RMMAT max x, h + max y > RMMAT max y or max z > MATZ / 2.
// Returns whether it fits.
bool SetBlankBox(TDentalJobParams& job, const TExtent3D& placed, f32 toolWidth, f32 margin);
// The first 15 characters of the tool name and the angle in 4 characters
// without decimals (" 180", "   0" after the name).
std::string StageToolName(std::string_view name, f32 angleDeg);
// The stage's angle as the step lines write it: no decimals, then the
// degree sign (byte 0xB0).
std::string StageAngleText(f32 angleDeg);
// A step line: the message text, then between, then StageAngleText.
std::string StageStepLine(i16 message, std::string_view between, f32 angleDeg);
// Shows the text on the status line and appends it to the work log.
void LogStageStep(std::string_view text);
// Turns every record of the mesh in place about the origin (the z angle in
// the XY plane, then the y angle in the YZ plane, then the x angle in the
// XZ plane; a zero angle skipped), moves x and y by the offset (z stays)
// and gives the extent of the records turned and moved (the empty extent
// of InitExtent3D for an empty mesh).
void PlaceMesh(TRecordBuffer& mesh, TExtent3D& extent, f32 angleX, f32 angleY, f32 angleZ, f32 offsetX,
               f32 offsetY);

// Message texts of the output.
constexpr i16 kMsgStageOutput = 3620;
// The stage layers: roughing 0 and 180 degrees, finishing 0 and 180
// degrees, fine finishing 180 degrees.
constexpr i16 kStageLayerFirst = 8, kStageLayerLast = 12;
constexpr i32 kStageLayerSlots = kStageLayerLast - kStageLayerFirst + 1;

// Whether the object's outline, turned by its XY angle and moved to its
// place, lies inside the usable rectangle of blank blankSlot (1..6; the
// size MBLANX/MBLANY of the slot less RANDXY) and, for an elliptic blank
// (BLFORM1 2), crosses no part of the blank contour offset inwards by
// RANDXY. False sets CamError -1003; a slot outside 1..6 is refused the
// same way without reading the tables.
bool BlankFitCheck(const TDentalJobParams& job, i16 blankSlot, const TDentalObject& object,
                   const TRecordBuffer& outline);

// The record counts of the stage layers before an object's job, to cut
// them back to when the job fails.
struct TStageLayerMarks {
    i64 counts[kStageLayerSlots] = {};
};
TStageLayerMarks MarkStageLayers();
// Cuts every stage layer file back to its marked records (and its entry of
// LayerRecordCounts with it).
void CutStageLayersBack(const TStageLayerMarks& marks);

// Empties the job's work files, every layer of the drawing and the relief
// object backups. When a layer holds records the drawing's save question
// comes first: Cancel (or a wanted save that did not complete) empties
// nothing and gives false.
bool ClearDentalWorkFiles();
// One object, all stages: the meshes placed (turned and moved in place),
// the triangle work files, the crown outline, the cutting length question
// and the five stages while CamError stays 0; the work files erased after.
void RunDentalObjectJob(TDentalJobParams& job, TRecordBuffer& crown, TRecordBuffer& connectors, i16 blankNumber,
                        const TDentalObject& object, TRecordBuffer& margin);
void RoughingStage(TDentalJobParams& job, i16 layer, f32 angleDeg);
void FinishingStage(TDentalJobParams& job, i16 layer, f32 angleDeg);
// Only when Kante.TMP holds a triangle (40 bytes or more).
void FineFinishingStage(TDentalJobParams& job, i16 layer, f32 angleDeg);

// The output after a job: the blank drawn, the step logged and the stage
// tools named when CamError is 0; a negative CamError reported after.
void OutputDentalJob(const TDentalJobParams& job);
// The layer counts refreshed and the names of tool slots 8..12 set.
void NameStageLayers();
// The name of stage slot n (8..12): the side's degrees with the degree
// byte 0xB0, then the stage word.
std::string StageSlotName(i16 slot);

// Command 3513: one picked object not yet milled.
void MillDentalObject(TDentalJobParams& job);
// Command 3514: every object not yet milled, in list order, into the same
// layers; the first failing object stops the loop.
void MillAllDentalObjects(TDentalJobParams& job);

}  // namespace quor
