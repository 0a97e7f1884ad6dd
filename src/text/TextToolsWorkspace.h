// The text tools: a sub-workspace of the text workspace that works on many
// lines of the text store at once. The user marks lines (click, rubber band,
// all) and deletes, mirrors, moves, aligns, re-formats, re-fonts, centres or
// converts the marked ones. The frame table and the mark list live only
// while the sub-workspace runs; every operation walks the marks in the order
// they were made.
#pragma once

#include <string>
#include <vector>

#include "fonts/TextPicking.h"
#include "fonts/TextStore.h"
#include "foundation/base/CommandState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

constexpr i16 kTextToolsMenuSet = 21;
// A rubber band wider or higher than this (in pixels) marks by box, a
// smaller one counts as a click; a click takes the nearest line closer
// than the pick distance.
constexpr int kTextToolsBoxPixels = 6;
constexpr int kTextToolsPickPixels = 20;

struct TTextToolsState {
    std::vector<TTextFrameEntry> table;  // entry k - 1 belongs to line k
    std::vector<i16> marks;              // marked lines in marking order
    bool noText = true;
    bool active = false;  // the table is allocated
};
extern TTextToolsState TextTools;

// Change flags of ApplyTextTemplate (one per copied field).
enum : u16 {
    kTplFont = 1 << 0,
    kTplCase = 1 << 1,
    kTplHeight = 1 << 2,
    kTplWidthMode = 1 << 3,
    kTplWidthFactor = 1 << 4,
    kTplLineWidth = 1 << 5,
    kTplSlant = 1 << 6,
    kTplSpacing = 1 << 7,
    kTplAlignment = 1 << 8,
    kTplRadius = 1 << 9,
    kTplAngle = 1 << 10,
    kTplDirection = 1 << 11,
    kTplLineGap = 1 << 12
};

// The fonts-by-height settings (parameter record 4 bytes 130-176).
struct TFontsByHeight {
    f32 threshold1 = 4.999f, threshold2 = 10.999f;
    std::string font1 = "G1500010.QZE", font2 = "G1500010.QZE", font3 = "G1500010.QZE";
};
TFontsByHeight LoadFontsByHeight();
void StoreFontsByHeight(const TFontsByHeight& s);
// 1, 2 or 3: the font a line of that height gets.
int FontClassForHeight(f32 height, f32 threshold1, f32 threshold2);

// Table, marks and drawing.
void LoadTextFrames();
void FreeTextFrames();
void MarkTextLine(int n);
void MarkAllTextLines();
void UnmarkAllTextLines();
void DrawTextMarks();
// Whether a rubber band of dx by dy mm at that view scale (pixels per mm)
// marks by box rather than as a click.
bool RubberBandIsBox(f32 dx, f32 dy, f32 scale);
// Every valid line whose position lies in the box (bounds included).
void MarkTextLinesInBox(const TExtent2D& box);
// The valid unmarked line nearest to the point, closer than maxDistance;
// 0 when none (then nothing is marked).
int MarkNearestTextLine(f32 x, f32 y, f32 maxDistance);

// Operations on the marked lines; each saves an undo level of the store.
void DeleteMarkedTextLines();
void MirrorMarkedTextLines();
// The marked entries (frames and reference points) moved by the offset.
void MoveMarkedEntries(f32 dx, f32 dy);
void StoreMarkedPositions();
// Every marked line gets the value as its x (xAxis) or y.
void SetMarkedCoordinate(bool xAxis, f32 value);
// The flagged fields of the template copied into every marked line, the
// height then multiplied by the factor; a changed line gap stacks each line
// below the one before. False when nothing was to change.
bool ApplyTextTemplate(const TTextLine& tpl, u16 flags, f32 factor);
void ApplyFontsByHeight(const TFontsByHeight& s);
// Marked lines on other layers moved to the layer; the number moved.
int MoveMarkedToLayer(u16 layer);
// Lays every marked line out as vectors into its own layer (targetLayer < 0)
// or the target layer, appending to or creating the layer file; with
// deleteTexts the lines are emptied. The number of lines converted; stops
// at the first failed write with CamError set.
int ConvertMarkedLines(int targetLayer, bool deleteTexts);
// Whether converting keeping the texts would place vectors beside their
// texts: always for their own layer, else when a marked line lies on the
// target layer.
bool ConvertWouldDuplicate(int targetLayer);
// The offset that centres the marked lines' laid-out extent on the point.
bool MarkedTextsCentreOffset(f32 cx, f32 cy, f32& dx, f32& dy);
// Moves the marked lines by the offset; a single line is placed at the
// centre in the axes that move and aligned to the middle there.
void CentreMarkedLines(f32 cx, f32 cy, f32 dx, f32 dy);
// Compacts the store when any line is not valid; true when it did.
bool CompactIfDeleted();

// Interactive commands (menu set 21).
void SelectTextLinesByMouse();
void MarkMenu();
void MoveMarkedTextLines(u8 mode);  // 0 free, 1 horizontal, 2 vertical
void AlignMarkedTextLines(bool xAxis);
void ChangeMarkedTextLines(TCommandCode code);
void ConvertMarkedTextsToVectors();
bool ConvertOptionsMenu(bool& deleteTexts, int& targetLayer);
bool CheckConvertDuplicates(int targetLayer);
void AssignFontsByHeight();
void CentreMarkedTextsOnObject();
// 0 both, 1 x only, 2 y only; -1 when closed.
int CentreAxisMenu();
void MoveMarkedTextsToCurrentLayer();
// Height and line gap asked together; false when cancelled.
bool LineGapDialog(f32& height, f32& lineGap);

// The sub-workspace (the text workspace's 9921): runs until 9900 or 9998.
void TextToolsWorkspace(int lineNumber);
// The text workspace's 9921: its line stored, an undo level of the store,
// the sub-workspace, then back to the text workspace unless it was left.
void EnterTextTools();
// Handler for the text workspace's table.
void TextToolsCommand();

}  // namespace quor
