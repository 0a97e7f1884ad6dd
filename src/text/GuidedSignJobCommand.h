// "Type plate": one list menu that leads through a complete sign job -
// background picture, layout limits, layer and tool, help lines, the text,
// milling tracks, output and help - highlighting the steps of the stage the
// job is in. Every step runs the system's own command and comes back.
#pragma once

#include <array>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefDisplay.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kGuidedJobCommand = 1318;
constexpr int kGuidedJobEntries = 9;
// Entry states: the steps of the current stage, help and end, the rest.
constexpr i16 kGuidedStepNow = 113, kGuidedStepAlways = 114, kGuidedStepLater = 115;
constexpr int kReliefDisplayRecordNo = kReliefDisplayRecord;  // the display mode at kReliefDisplayModeByte

// Stage 0 preparation (background, limits, tool), 1 text, 2 output. Kept
// between runs of the command; the end entry sets it to 0.
extern u8 GuidedJobStage;

// The stage and the done bits of one run (bit 1 background or limits,
// bit 2 tool); both set move the job to stage 1.
struct TGuidedJobProgress {
    u8 stage = 0;
    u16 done = 0;
};
// What choosing an entry does to the progress before its command runs
// (the stage the step belongs to) and after it (done bits, the move on).
// loaded: the background step loaded a picture.
void GuidedJobBeforeStep(TGuidedJobProgress& p, int entry);
void GuidedJobAfterStep(TGuidedJobProgress& p, int entry, bool loaded);
std::array<i16, kGuidedJobEntries> GuidedJobEntryStates(u8 stage);
TMenuList GuidedJobMenuList(u8 stage);

// The command.
void GuidedSignJob();
// Step 1: true when a picture was loaded (it then becomes the background).
bool LoadBackgroundForJob();
// The extent of the background picture's grid as layout limits (the
// kinds of the limits kept); false for a missing or damaged grid or an
// extent of 1 mm or less in either direction.
bool BackgroundExtentForLimits(TExtent2D& limits);
// Offers the extent of the background picture's relief header as layout
// limits; nothing for a missing or damaged header or an extent of 1 mm or
// less in either direction. True when the limits were taken.
bool TakeBackgroundAsLimits();

}  // namespace quor
