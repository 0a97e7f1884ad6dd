// The profile and frame menu (command 699) and the polyline profile editor.
// The editor is an icon window with one button per parametric profile form
// (slope, two arc forms, circle segment, parabola, Bezier curve) and one for
// a drawn or stored profile; a form asks its values, builds the profile,
// shows it and saves it as a ".PLI" in the project folder. The menu also
// loads a profile into the selection, exports the selection as a profile
// (with repairs) and turns the selection into the work frame RAHMEN.TMP and
// back.
#pragma once

#include <cstddef>
#include <string>

#include "platform/Pascal.h"
#include "drawing/ClosedAreas.h"
#include "relief/HeightProfiles.h"
#include "relief/ReliefToolKit.h"
#include "ui/MenuLists.h"
#include "ui/OwnButtons.h"

namespace quor {

constexpr i16 kProfileMenuCommand = 699;
constexpr i16 kProfileDialogRecord = 45;
constexpr i32 kProfileDialogBytes = 420;
constexpr i16 kHelpLinesCopyRecord = 44, kProfileExportFolderRecord = 12;


constexpr i16 kMsgProfileDescending = 300, kMsgPmPreviewTitle = 702, kMsgPmSlopeStartFlatRaised = 1610,
              kMsgPmDrawAreaTitle = 1613, kMsgPmDrawAreaWidth = 1614, kMsgProfileHeight = 1615,
              kMsgPmFrameCrossing = 1616, kMsgPmFrameOpen = 1617, kMsgProfileMenuTitle = 1618,
              kMsgProfileMenuEditor = 1619, kMsgProfileMenuImport = 1620, kMsgProfileMenuExport = 1621,
              kMsgProfileMenuFrameBack = 1622, kMsgProfileMenuFrame = 1623, kMsgPmMoveToZero2 = 1674,
              kMsgPmMoveToZero1 = 1813, kMsgPmEditorTitle = 1936, kMsgPmStartFlat = 1937, kMsgPmAngle = 1938,
              kMsgPmEndX = 1939, kMsgPmControlX = 1940, kMsgPmControlY = 1941, kMsgPmControl2X = 1942,
              kMsgPmControl2Y = 1943, kMsgPmMirror = 1944, kMsgPmSlopeTitle = 1945, kMsgPmArcTitle = 1946,
              kMsgPmParabolaTitle = 1947, kMsgPmBezierTitle = 1948, kMsgPmSeveralContours = 3924,
              kMsgPmReverseQuestion1 = 4250, kMsgPmReverseQuestion2 = 4251, kMsgPmRemoveSteps = 4252,
              kMsgPmWrongProfileTarget = 28710;

#pragma pack(push, 1)
// Parameter record 45: the profile dialog state.
struct TProfileDialogRecord {
    TProfileShape shape;            // bytes 0..331
    f32 fileDialogValues[3][5];     // bytes 332..391: profile kinds 0, 3 and 1
    u8 others[28];                  // bytes 392..419: not touched here
};
#pragma pack(pop)
static_assert(sizeof(TProfileDialogRecord) == kProfileDialogBytes);
static_assert(offsetof(TProfileDialogRecord, shape) == 0);
static_assert(offsetof(TProfileShape, extent) == 0);
static_assert(offsetof(TProfileShape, height) == 18);
static_assert(offsetof(TProfileShape, startFlat) == 22);
static_assert(offsetof(TProfileShape, angle) == 26);
static_assert(offsetof(TProfileShape, endFlat) == 30);
static_assert(offsetof(TProfileShape, endX) == 34);
static_assert(offsetof(TProfileShape, quadX) == 38);
static_assert(offsetof(TProfileShape, quadY) == 42);
static_assert(offsetof(TProfileShape, cubic1X) == 46);
static_assert(offsetof(TProfileShape, cubic1Y) == 50);
static_assert(offsetof(TProfileShape, cubic2X) == 54);
static_assert(offsetof(TProfileShape, cubic2Y) == 58);
static_assert(offsetof(TProfileShape, radius) == 62);
static_assert(offsetof(TProfileShape, depth) == 66);
static_assert(offsetof(TProfileShape, heightFactor) == 70);
static_assert(offsetof(TProfileShape, mirror) == 74);
static_assert(offsetof(TProfileShape, fileName) == 75);
static_assert(offsetof(TProfileShape, code) == 331);
static_assert(offsetof(TProfileDialogRecord, fileDialogValues) == 332);
static_assert(offsetof(TProfileDialogRecord, others) == 392);

// The record as stored, with every value of the editor that is no number
// set to its default and every other one kept within its dialog's limits.
void ReadProfileDialogRecord(TProfileDialogRecord& record);
void SanitiseProfileDialogRecord(TProfileDialogRecord& record);
// A control point kept within 0..e in x and 0..h in y.
void ClampControlPoint(f32& x, f32& y, f32 endX, f32 height);

void InitProfileMenu();
// The menu of command 699 at the mouse; entry 4 disabled (state 3) while
// RAHMEN.TMP holds no record.
void FillProfileMenu(TMenuList& menu);
// Command 699.
void ProfileMenuCommand();
// Button b of the editor window in a mode: 0 the title strip, 1 cancel,
// 2..8 the forms (8 the free-hand or stored-profile button).
TButtonRec ProfileEditorButtonRect(u8 mode, i32 button);
// Mode 0 offers the free-hand button, 1 the stored-profile button, 2 neither.
void PolylineProfileEditor(u8 mode);
// A profile file converted into a 13-byte work file (extension ".TMP");
// header records dropped. False when the target's extension is wrong (the
// target is then emptied and a message shown) or the source unusable. A
// source that ends inside a record keeps its whole records and is told as
// every profile reader tells it (TellProfileRecordCut).
bool ProfileFileToWork(const std::string& source, const std::string& target);
// False (the offending point marked, message 300) when a record after the
// first steps back in x by 0.001 or more or is no line record.
bool CheckProfileAscending(const std::string& fileName);
// The offending record of CheckProfileAscending without showing anything:
// -1 when the profile ascends (or holds no record).
i32 FirstDescendingRecord(const std::string& fileName);
void ChooseProjectProfile(const std::string& target, std::string& chosen, i32 maximumLength);
void LoadProjectProfile(const std::string& target);
void ExportSelectionAsProfile(const std::string& fileName);
bool SelectionIsClosed();
void SelectionToFrame();

}  // namespace quor
