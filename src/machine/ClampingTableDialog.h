// The clamping-device table: up to 20 named fixture zero points
// (TClampingEntry in record 22), browsed and edited in a window, and the
// probing menu that measures the shown entry with the probe (teaching by
// jogging, the rectangle and circle cycles, a vertical Z-level touch).
//
// The table edits the caller's setup in place: leaving with OK or a click
// outside the window writes record 22, Esc or a confirmed abort restores
// the copy taken at the start, including whatever the probing menu
// measured. The entry logic (stepping, field order) is kept apart from the
// window so it runs without one.
#pragma once

#include <string>

#include "machine/MachineSetupRecord.h"
#include "machine/ProbeCycles.h"
#include "platform/Pascal.h"
#include "ui/MenuLists.h"

namespace quor {

struct TMachineWindow;

// Texts of the table and the probing menu.
enum : i16 {
    kMsgClampingX = 947,
    kMsgClampingY = 948,
    kMsgClampingZ = 949,
    kMsgClampingFlagA = 950,
    kMsgClampingFlagB = 951,
    kMsgClampingTitle = 952,
    kMsgClampingEntryNo = 992,
    kMsgClampingTeachCaption = 1597,
    kMsgProbingHelpFirst = 3026,  // 3026-3030: the menu's five help lines
    kMsgProbingMenuTitle = 3031,
    kMsgProbingTeach = 3032,
    kMsgProbingZLevel = 3035,
    kMsgProbingAutoOn = 3044,
    kMsgProbingAutoOff = 3045,
    kMsgZLevelTitle = 3068,
    kMsgZLevelManualFirst = 3071,  // 3071-3073 with 27261 before them
    kMsgUnsetStartFirst = 3074,    // 3074-3076: take the entry as start?
    kMsgZLevelProbeLength = 3085,
    kMsgZLevelManualHead = 27261,
    kMsgClampingBadStation = 27262,
};

// ---- Entry logic ------------------------------------------------------------

// Where an entry step lands (1..20) and whether it hit a limit (the error
// sound): -5 from 1..6 gives 1 and +5 from 15..20 gives 20, both sounding;
// -1 at 1 and +1 at 20 stay and sound.
struct TClampingStep {
    int entry = 1;
    bool sound = false;
};
TClampingStep StepClampingEntry(int entry, int delta);

// Field results of the table's loop.
constexpr u8 kClampingResultEsc = 3, kClampingResultOk = 8, kClampingResultProbe = 9, kClampingResultOutside = 20;
constexpr int kClampingFirstField = 7, kClampingLastField = 13;

// The table's field after a field result: 2 and 5 the next field (up to
// 13), 4 the previous (down to 7); anything else keeps it.
int NextClampingField(int field, u8 result);

// Name of an entry as shown: the stored name (its length read clamped to 37)
// padded to 39 characters.
std::string ClampingNameCell(const TClampingEntry& e);

// ---- Window and commands ------------------------------------------------------

// The window's place on the current screen.
struct TClampingFrame {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 labelColumn = 0, valueColumn = 0, firstRow = 0;
};
TClampingFrame ClampingFrame();
// The four arrow buttons (k 0..3: -1, -5, +5, +1) and the value box of a
// row (0..6) as they are hit-tested.
struct TClampingRect {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    bool Has(i32 x, i32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
TClampingRect ClampingArrowRect(const TClampingFrame& f, int k);
TClampingRect ClampingValueRect(const TClampingFrame& f, int row);
TClampingRect ClampingOkRect(const TClampingFrame& f);
TClampingRect ClampingCloseRect(const TClampingFrame& f);

// Edits the entries of `setup`; returns the loop's end result (3 restored,
// otherwise written to record 22). The window's job hands the probe check
// its tools; none is needed.
u8 ClampingDeviceTable(TMachineSetup& setup);
// The fixture menu's first button.
void ClampingTableAction(TMachineWindow& window, i16 argument);

// The probing menu's list for a mouse at (x, y): opened 32 pixels higher;
// entry 7 is the automatic-probing switch (state 49 on, 33 off).
TMenuList ProbingMenuList(const TMachineSetup& setup, i16 mouseX, i16 mouseY);
// The probing menu for entry `entry` (1..20); may set `tableResult` to 3.
void ProbingMenu(TMachineSetup& setup, int entry, u8& tableResult);

// The menu commands; each changes only the entry (and the cycles' starts).
// TeachClampingPosition gives false with tableResult 3 when the probe check
// left a machine error.
bool TeachClampingPosition(TMachineSetup& setup, int entry, u8& tableResult);
void ProbeCycleForEntry(TMachineSetup& setup, TProbeCycleKind kind, int entry);
void ZLevelProbeForEntry(TMachineSetup& setup, int entry);

// Whether the cycle's start positions hold one left unset (X and Y both
// exactly 0), and setting all of them to (x, y) with Z and angles kept.
bool CycleHasUnsetStart(const TMachineSetup& setup, TProbeCycleKind kind);
void SetCycleStarts(TMachineSetup& setup, TProbeCycleKind kind, f32 x, f32 y);

// A vertical touch at (start X, start Y) from the start height; zOut is
// the touch depth plus the probe length (> 0) only after a real contact,
// 0 otherwise. `startHeight` is what the dialog offers first.
void ZLevelProbe(TMachineSetup& setup, f32& zOut, f32 startX, f32 startY, f32 startHeight = 0.0f);

}  // namespace quor
