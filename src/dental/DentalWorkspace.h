// The dental workspace: entered from the main loop, it runs its own command
// loop over the dental project until Back (9900), and gives the drawing
// workspace back as it was, the working relief included. Commands of other
// subsystems register into its table; a code without a handler answers
// with the shell's not-available line.
#pragma once

#include "dental/DentalJobRecord.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "shell/MainLoop.h"

namespace quor {

constexpr i16 kDentalMenuSet = 19;
constexpr i16 kDentalEdition = 25;
constexpr i16 kDentalPalettePreset = 1009;
constexpr TCommandCode kDentalLeave = 9900;
// The blank in the view (0x00BBGGRR: red 255, green 204, blue 206).
constexpr i32 kDentalBlankOutlineFill = 13552639;
// Where the working relief of the other workspaces waits while the module runs.
constexpr const char* kDentalKeptRelief = "QDRelief.KEP";

// Message texts of the workspace.
constexpr i16 kMsgNoProject = 42;
constexpr i16 kMsgLanguage = 1716;
constexpr i16 kMsgSettingsTitle = 3543;
constexpr i16 kMsgLoadJobEntry = 3544;
constexpr i16 kMsgJobParamsEntry = 3545;
constexpr i16 kMsgSaveProject = 3649;
constexpr i16 kMsgNewBlankQuestion = 3650;
constexpr i16 kMsgDeleteObject = 3651;
constexpr i16 kMsgPickDentalObject = 3655;
constexpr i16 kMsgModelTooHigh = 3660;
constexpr i16 kMsgObjectMilled = 3735;
constexpr i16 kMsgReopenObject = 3739;
constexpr i16 kMsgObjectNotMilled = 3740;
constexpr i16 kMsgNotAProject = 13411;
// The question before a job file is loaded: these lines, one a line.
constexpr i16 kLoadJobQuestion[] = {13401, 3726, 3727, 3728, 3729, 15};
// The restart offer after a parameter change.
constexpr i16 kRestartQuestion[] = {13407, 13409, 0, 13410};

// What the loop holds while it runs.
struct TDentalLoopState {
    TDentalJobParams job{};            // the working copy of record 75
    i32 selected = -1;                 // index of the selected object
    bool selectionShown = false;       // its outline is loaded and drawn
    TRecordBuffer selectionOutline;
    TVectorRecord selectionPosition{}, selectionOrientation{};
    TRecordBuffer blankOutline, innerOutline;
    TExtent2D modelExtent{};
};
extern TDentalLoopState DentalLoop;

// A byte of a parameter record (0 beyond its size) and its change.
u8 DentalRecordByte(i32 record, i32 at);
void SetDentalRecordByte(i32 record, i32 at, u8 value);

// The workspace's table.
void RegisterDentalCommand(TCommandCode code, TCommandHandler handler);
void ClearDentalCommands();
// The handler of a code: registered, or CommandNotAvailable.
TCommandHandler DentalHandlerOf(TCommandCode code);

// The handler of main-loop command 3498.
void EnterDentalModule();
// Runs until the command is 9900 (or the program quits).
void DentalMainLoop();

// The view of the workspace: the blank, its usable area, the objects and
// the selection; atModelExtent zooms to the blank first.
void DentalRedraw(bool atModelExtent);
// The blank outline and its inner outline from the job.
void BuildBlankOutlines();
// The selection's highlighted outline dropped (the index stays).
void DropSelectionOutline();

// The index of the object the user clicks into, -1 for none.
void PickProjectObject(i32& index);
// Picks an object a command may change: -1 (after the message) for no
// project, none found or a milled object when milledRefused.
i32 PickOpenObject(bool milledRefused);

// The model fits the blank's thickness; otherwise the warning and false.
bool CheckModelHeight(const TDentalJobParams& job, const TExtent3D& extent);
// The settings menu (command 3510).
void DentalSettingsMenu();
// Asks the restart question; yes leaves the module.
void OfferRestart();
// The new blank; questions only when a project exists.
void NewBlankCommand();

}  // namespace quor
