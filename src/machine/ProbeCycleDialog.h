// The probing cycles' dialog: one frame shared by the rectangle edge cycle,
// its three-edge variant and the outside and inside circle cycles. The
// frame shows the start position of the selected direction or point, the
// probing travel, the tip diameter (or the Y offset), the centre found and a
// status row; its buttons teach the start, probe the selected direction and
// accept the centre. A touch is taken automatically by the ZRK controller
// (ZrkProbingRun) or by jogging (MachinePositionInput).
//
// Only a real contact or a confirmed jog counts as a touch; a failed or
// cancelled attempt leaves its direction unprobed, clears the centre it
// feeds and says why in the status row. The computations are in
// machine/ProbeCycles.
#pragma once

#include <string>

#include "foundation/screen/ScreenAreas.h"
#include "machine/MachineSetupRecord.h"
#include "machine/ProbeCycles.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"
#include "ui/ScreenWindows.h"
#include "ui/TextFieldEditor.h"

namespace quor {

struct TMachineWindow;

// Texts of the probing dialogs.
enum : i16 {
    kMsgProbeContinue = 15,
    kMsgProbeAbortQuestion = 29,
    kMsgProbeCentreX = 1126,
    kMsgProbeCentreY = 1127,
    kMsgProbeStartButton = 1706,
    kMsgProbeMenuRectangle = 3033,
    kMsgProbeMenuCircle = 3034,
    kMsgProbeStartHint = 3036,
    kMsgProbeGaveX = 3037,
    kMsgProbeGaveY = 3038,
    kMsgProbeGaveXY = 3039,
    kMsgProbeNothingFirst = 3040,
    kMsgProbeNothingSecond = 3041,
    kMsgProbeAutoFirst = 3046,  // 3046-3048: automatic probing not possible
    kMsgProbeLettersQuestion = 3049,
    kMsgProbeLabelFirst = 3050,  // 3050-3055: start X, Y, Z, direction, travel, tip diameter
    kMsgProbeDirectionFirst = 3056,  // 3056-3059: +X, +Y, -X, -Y
    kMsgProbePointFirst = 3060,      // 3060-3062: points 1-3
    kMsgProbeSelected = 3063,
    kMsgProbeTeachCaption = 3064,
    kMsgProbeProbing = 3065,
    kMsgProbeRectangleTitle = 3066,
    kMsgProbeCircleTitle = 3067,
    kMsgProbeInsideTitle = 3077,
    kMsgProbeSpecialTitle = 3078,
    kMsgProbeEdgeOffset = 3079,
    kMsgProbeButton = 27180,
    kMsgProbeAcceptButton = 27181,
    kMsgProbeRadius = 27182,
    kMsgProbeRefused = 27183,
    kMsgProbeDeclined = 27184,
    kMsgProbeJogCancelled = 27185,
    kMsgProbeDegenerate = 27186,
};

// Field results of the dialog.
constexpr TFieldResult kProbeResultEsc = 3, kProbeResultDone = 8;

// The dialog's place and cell origin on the current screen.
struct TProbeDialogFrame {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 labelColumn = 0, valueColumn = 0, firstRow = 0;
    i32 pictureX = 0, pictureY = 0;
};
TProbeDialogFrame ProbeDialogFrame();
// Opens the window with its frame (title, OK and close), the three push
// buttons and the row labels' cells; returns its layout.
TProbeDialogFrame OpenProbeCycleDialog(const std::string& title, TScreenWindow& window);

// The dialog's button records: 1 frame OK, 2 frame close, 3-10 the value
// boxes of rows 0-7, 11-13 the start, probe and accept buttons, 14-17 the
// selector squares of directions 1-4 (16 records for the three-direction
// cycles).
constexpr int kProbeRecordFrameOk = 1, kProbeRecordFrameClose = 2, kProbeRecordStart = 11, kProbeRecordProbe = 12,
              kProbeRecordAccept = 13, kProbeRecordFirstSquare = 14, kProbeRecordsMax = 17;
int ProbeRecordCount(TProbeCycleKind kind);
TButtonRec ProbeDialogRecord(const TProbeDialogFrame& f, TProbeCycleKind kind, int record);

// One value (8 wide, 3 decimals) in row `row` of the value column.
void ShowProbeValue(const TProbeDialogFrame& f, int row, f32 value, i16 colour);
// A text padded to 39 characters from the label column.
void ShowProbeStatus(const TProbeDialogFrame& f, const std::string& text, int row);
void DrawSelectorSquare(const TButtonRec& square, bool selected);
// The record (1..count) under a left click, 0 for none.
int ProbeDialogClick(const TButtonRec* items, int count, i32 x, i32 y);
// Message 29: 3 on yes, 0 on no.
TFieldResult ConfirmProbeAbort();
// Hands back what is measured (texts 3037-3039) with result 8, or nothing
// (3040/3041) with result 3.
TFieldResult AcceptProbeResult(f32 centreX, f32 centreY, f32& outX, f32& outY);
// Type 2 with AutoProbing 'J'; otherwise information 3046-3048 and false.
bool AutoProbingActive(const TMachineSetup& setup);
// One automatic probing move; sequence 0 single, 2 first, 3 middle, 1 last
// of a series. True only after a contact, whose X and Y are then in the
// outputs (they hold the start otherwise); `why` tells a failure. Values
// out of their limits are refused before anything moves.
bool AutoProbeStep(i16 sequence, TMachineSetup& setup, f32& xOut, f32& yOut, f32 travel, f32 angle, f32 startZ,
                   f32 startY, f32 startX, TProbeFailure& why);
// One position taken by jogging (X, Y, Z movable, no park question); the
// values change only when the user confirmed; CamError 1 otherwise.
void ManualProbeByJog(f32& x, f32& y, f32& z, const std::string& caption, TMachineSetup& setup);

// What a failure says in the status row.
std::string ProbeFailureText(TProbeFailure why);

// The four cycles: they edit the start positions and settings in `setup`;
// the outputs are NotMeasured unless accepted.
void RectangleEdgeProbe(TMachineSetup& setup, f32& centreX, f32& centreY);
void RectangleEdgeProbeSpecial(TMachineSetup& setup, f32& centreX, f32& centreY);
void CircleOutsideProbe(TMachineSetup& setup, f32& centreX, f32& centreY);
void CircleInsideProbe(TMachineSetup& setup, f32& centreX, f32& centreY);
// The dialog of any of them, ending with the working state it had (tests).
TProbeCycleState ProbeCycleFrame(TProbeCycleKind kind, TMachineSetup& setup, f32& centreX, f32& centreY);

// The fixture menu's first button until the clamping-device table takes
// it: a list of the four cycles; a handed-back centre becomes X and Y of
// the current clamping entry and the setup is written to record 22.
void ProbeCycleChooser(TMachineWindow& window, i16 argument);
constexpr int kProbeChooserEntries = 4;
// The chooser's list for a mouse at (x, y): opened 32 pixels higher.
TMenuList ProbeChooserList(i16 mouseX, i16 mouseY);

}  // namespace quor
