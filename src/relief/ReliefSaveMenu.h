// The save variants of the relief workspace (command 1752): the whole
// relief, only the area that holds data, an extract chosen as a rectangle
// or an ellipse in the view (also command 1767), and the area under
// contours (also command 1768). Every variant but the first cuts a copy,
// hands it to the relief save command and puts the full working relief
// back, so the working relief is unchanged afterwards.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "relief/ReliefGrid.h"
#include "ui/MenuLists.h"

namespace quor {

constexpr i16 kReliefSaveMenuCommand = 1752, kReliefExtractCommand = 1767, kReliefExtractContourCommand = 1768;
// Texts: the extract dialog and its info line; the message of an empty
// data area. The info line opens with "Relief", the shape entry with
// "Extract"; the box's edges and size have labels of their own (the
// plate dialog's margin texts name other things).
constexpr i16 kMsgExtractTitle = 3336, kMsgExtractRelief = 32030, kMsgExtractArea = 32031, kMsgExtractX0 = 32032,
              kMsgExtractY0 = 32033, kMsgExtractX1 = 32034, kMsgExtractY1 = 32035, kMsgExtractMm = 3332,
              kMsgExtractMmEdges = 3333, kMsgExtractWidth = 32036, kMsgExtractHeight = 32037, kMsgExtractUnit = 3337,
              kMsgExtractSave = 1108, kMsgExtractRectangle = 1278, kMsgExtractEllipse = 1279;
// An all-zero relief: the text of "no data" (42).
constexpr i16 kMsgDataAreaEmpty = 42;
// Parameter record 72: i16 shape (0 rectangle, 1 ellipse), i16 unit (0 mm,
// 1 mm on cell edges, 2 cells).
constexpr i32 kExtractRecord = 72;
struct TExtractSettings {
    i16 shape = 0, unit = 0;
};
static_assert(sizeof(TExtractSettings) == 4);
// Record 72 read; a shape or unit outside its range becomes 0.
TExtractSettings ReadExtractSettings();
void WriteExtractSettings(const TExtractSettings& s);

void ReliefSaveMenuList(TMenuList& list);
void ReliefSaveMenu();

// The bounds of the non-zero cells (unset counts as data): first > last
// when the file holds none; false when the file is missing or damaged
// (ReliefIoState named, the bounds as for an empty relief).
bool FindDataBounds(std::string_view name, i32& firstColumn, i32& lastColumn, i32& topRow, i32& bottomRow);
// The data area saved through the relief save command; the working relief
// stays as it was. An all-zero relief saves nothing and says so.
void SaveDataAreaCommand();

// The extract values: which 1 x0, 2 y0, 3 x1, 4 y1, 5 width, 6 height.
enum TExtractValue : i32 { kExtX0 = 1, kExtY0, kExtX1, kExtY1, kExtWidth, kExtHeight };
// The value as the dialog shows it in the unit.
f64 ExtractShownValue(const TExtent2D& box, const TReliefHeader& h, i32 unit, i32 which);
// The stepper's limits and step for a value in the unit.
void ExtractValueLimits(const TExtent2D& box, const TReliefHeader& h, i32 unit, i32 which, f64& minimum,
                        f64& maximum, f64& step);
// A value entered in the unit applied to the box (a width or height
// symmetric about the centre); shown again it reads v.
void ApplyExtractValue(TExtent2D& box, const TReliefHeader& h, i32 unit, i32 which, f64 v);
// The info line over the dialog: the whole relief's edges in the unit.
std::string ExtractInfoLineText(const TReliefHeader& h, i32 unit);
// The dialog's menu of nine entries at the right screen column.
void ExtractDialogList(TMenuList& list, const TExtent2D& box, const TReliefHeader& h, const TExtractSettings& s);
// The dialog over the picked box: true for save.
bool ExtractDialog(TExtent2D& box, const TReliefHeader& h, TExtractSettings& s);
// One value edited with a stepper; Esc keeps the box.
void EditExtractValue(TExtent2D& box, const TReliefHeader& h, const TExtractSettings& s, i32 which);
// The extract saved (ellipse under contours, rectangle cropped); the full
// relief is put back.
void SaveExtract(const TExtent2D& box, const TExtractSettings& s);
// The ellipse inscribed in the box as closed contour records in
// "VekAR1.TMP"; the selection flag follows. The points of the ellipse.
void BoxEllipsePoints(const TExtent2D& box, std::array<TVectorRecord, 73>& out);
void WriteBoxEllipse(const TExtent2D& box);
// Command 1767 and menu entry 3.
void ExportExtractCommand();
// Command 1768 and menu entry 4.
void ExportUnderContoursCommand();

}  // namespace quor
