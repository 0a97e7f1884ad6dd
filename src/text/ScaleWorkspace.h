// The scale workspace: the loop of menu sets 12 (straight), 13 (circular)
// and 14 (label lines) in which a scale is set up, previewed, placed,
// loaded and saved as a .SKA file and written into the current layer.
#pragma once

#include <string>

#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "text/Scales.h"

namespace quor {

constexpr i16 kScaleMenuStraight = 12, kScaleMenuCircular = 13, kScaleMenuLabels = 14;
constexpr const char* kScalePicture = "M2-Skala.gif";
constexpr i16 kScalePreviewColour = 13;
constexpr i16 kMsgScaleFileBad = 2042, kMsgScaleNoLabels = 78;

// The workspace's state while its loop runs (the buffer is freed on exit).
extern TScale ScaleWork;
extern i16 ScaleReturnMenuSet;
bool ScaleWorkspaceActive();

// Preview in a colour (the view's background erases it).
void DrawScale(i16 colour);
// The labels: laid out on the screen, or with write into the open channel.
void DrawScaleTexts(TScale& scale, i16 colour, bool write, i32 channel);
void RedrawScaleView();
// Ticks and labels into the current layer with one undo level; ends the
// workspace through 9901.
void WriteScaleToDrawing(TScale& scale);

void ScaleWorkspace(u8 kind);
void ShowScaleMenuValues();
void EditScaleValue(TCommandCode code);
// An icon menu at the cursor; the chosen letter, or 0.
char ScaleOptionMenu(TCommandCode code, char current);
void ChooseScaleOption(TCommandCode code);
void ScaleFunctionMenu();
void TickClassCommand(int n);
// The tick-class window (screen pixels 0..416 x 0..159): the fields of a
// copy of class n; true when OK left a changed class in c.
constexpr i16 kTickWindowRight = 416, kTickWindowBottom = 159;
constexpr i32 kTickPreviewBox = 16;
bool EditTickClass(int n, TTickClass& c);
// The shape's outline for the preview beside the shape row: screen pixels
// (y downward) centred in a box of kTickPreviewBox; none for shape 0.
void TickShapePreview(u8 shape, TVectorRecord* out, i32& count);
// The chosen shape, or -1.
int TickShapeMenu(u8 current);
void PlaceScaleWithMouse();
void ScaleFileCommand(TCommandCode code);
// Load of a .SKA file: checked before anything changes; false (message
// 2042, scale, labels and HS07.TMP unchanged) for a damaged file.
bool LoadScaleFile(const std::string& name);
void SwitchScaleKind(u8 kind);
void ScaleTextLoop();
void ScaleTextCommand(TCommandCode code);
void EditScaleLineValue(TCommandCode code);
bool NumberingDialog();
// The numbering window (screen pixels 0..312 x 48..190): start and step of
// count labels; true on OK with the values in start and step.
constexpr i16 kNumberWindowTop = 48, kNumberWindowRight = 312, kNumberWindowBottom = 190;
bool NumberingWindow(i32& start, i32& step, int count);
i64 NumberingLastNumber(i64 start, i64 step, int count);
// The decimal text right-aligned in width (wider when it needs it).
std::string NumberingText(i64 v, int width);
// The command of the dispatcher: menu set 12 and the straight kind.
void ScaleWorkspaceCommand();
void InitScaleWorkspace();

}  // namespace quor
