// Probe and mill on a measured surface (machine window command 3228, ZRK
// controller only): the probe measures the surface under the job, the job's
// paths are projected onto it (ProbeAndProjectJob) and the projection is
// milled or drawn. The menu also sets up the probing, teaches the clamping
// zero with the probe as tool, sets an immersion offset, mills the last
// projection again after a tool change and saves it as a drawing. The last
// projection is kept in MaschPro.TMP (ProjectionStore).
#pragma once

#include <string>

#include "machine/MachineJob.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ProjectionStore.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

struct TMachineWindow;

// Texts of the menu.
enum : i16 {
    kMsgProbeMillContinue = 15,
    kMsgProbeMillSaveUnder = 606,
    kMsgProbeMillTitle = 27370,
    kMsgProbeMillHelpFirst = 27371,  // 27371-27373
    kMsgProbeMillEntryFirst = 27374,  // 27374-27381: the eight entries
    kMsgImmersionCaption = 27382,
    kMsgProbeMillZrkOnly = 27383,
    kMsgProbeLengthMissing = 27384,
    kMsgNoProjectionData = 27385,
    kMsgDigitiseFirst = 27386,
    kMsgChangeAndMeasure = 27387,
    kMsgProjectionPrefix = 27388,
    kMsgProjectionDamaged = 27389,
    kMsgProjectionTooShort = 27390,
    kMsgProjectionPartial = 27391,
    kMsgProjectionBadPosition = 27392,
    kMsgProjectionCopyFailed = 27393,
    kMsgImmersionRefused = 27394,
    kMsgProjectionNotStored = 27395,
    kMsgProbeMillDescription = 27396,  // the description's file name
    kMsgProjectionDrawingFailed = 27397,
};

// Entries of the menu; 8 opens the description.
constexpr int kProbeMillEntries = 8;
constexpr const char* kProbeMillPicture = "_TASTENFRAES.BMP";
constexpr i16 kProbeMillPictureWidth = 140, kProbeMillPictureHeight = 100;
// The station the probe is put in while it serves as the tool.
constexpr i16 kProbeStation = 99;
// Parameter record of the drawing folder.
constexpr int kProjectionFolderRecord = 11;

// The menu's list at the mouse position (opened 32 pixels higher).
TMenuList ProbeAndMillMenuList(i16 mouseX, i16 mouseY);

// The menu on the window's setup and job; the job's file is the original
// again when it ends (the job prepared from it), MachineErrorState 0.
void ProbeAndMillMenu(TMachineSetup& setup, TMachineJob& job);
// The machine window's action for 3228.
void ProbeAndMillAction(TMachineWindow& window, i16 argument);

// The probe becomes the tool of station 99 with the probe length of
// record 16; false (with a message) when no length is entered.
bool UseProbeAsTool(TMachineSetup& setup);
// The clamping table with the probe as tool and tool lengths not measured
// (mode 3) while it is open; SavedEntryZ follows the current entry.
void ProbeAndMillClamping(TMachineSetup& setup, TProbeAndMillState& state);
// Probes the surface under the original job and runs the projection:
// mode 1 mills it, mode 3 draws it (the job run's kinds). The clamping
// entry's Z is raised by the offsets only during the run.
void ProbeAndMill(TMachineSetup& setup, TMachineJob& job, TProbeAndMillState& state, i16 mode);
// Mills the current projection again, after an optional tool change; the
// job is prepared from the projection first.
void RepeatProjectedMilling(TMachineSetup& setup, TMachineJob& job, TProbeAndMillState& state);
// Asks whether to go on with the stored projection (its note shown); false
// with a notice when there is none.
bool ConfirmProjectionData();
// Saves the stored projection as a drawing document under a chosen name.
void ProjectionToDrawing(const std::string& noteText);

}  // namespace quor
