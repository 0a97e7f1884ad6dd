// The generic parameter dialog: one framed window over an array of field
// records, a line per field (label left, boxed value right), an optional
// picture and tool preview above the fields, OK and Abbruch in the title
// strip. Nearly every command asks for its numbers and switches through it.
#pragma once

#include <span>
#include <string>

#include "foundation/base/StandIns.h"
#include "foundation/settings/ToolRecord.h"
#include "platform/Pascal.h"
#include "ui/PopupLists.h"

namespace quor {

// One field. Kinds: 'A' list, 'B' yes/no, 'C' yes/no green for yes, 'c'
// yes/no red for yes, 'D' yes/no that ends the dialog on yes, 'I' integer,
// 'R' real in blue, 'S' real in black, 'L' layer number, 'W' tool number,
// 'T' text, 'F' fixed text; other letters show nothing and are skipped.
struct TParamField {
    ShortString<39> Label;        // "Name [unit]:" or "Name:"
    ShortString<16> Text;         // the text of a T or F field
    f32 Value = 0;
    f32 Max = 9999.999f;
    f32 Min = -9999.999f;
    TPopupList* List = nullptr;   // the list of an A field; the dialog frees it
    char Kind = 0;
    u8 Width = 0;                 // characters of the value
    u8 Decimals = 0;              // of R and S fields; cleared by the dialog (outputs)
    ShortString<39> PictureName;  // shown above the fields while this field has the focus
    i16 PictureWidth = 0, PictureHeight = 0;
    u8 ToolFlags = 0;             // low nibble 1: the previewed tool; high nibble: tool kind for the chooser
};

// Record 20 (index 19) of every array is the output record: Min the field
// that had the focus, Width the changed flag, Decimals the result. Arrays
// shorter than that are refused (result 3, nothing shown).
constexpr int kParamOutputRecord = 20;
inline TParamField& ParamOutput(std::span<TParamField> fields) { return fields[kParamOutputRecord - 1]; }

// A field's label, value, kind, range and format in one call.
inline void SetParamField(TParamField& f, const std::string& label, f32 value, char kind, f32 min, f32 max, u8 width,
                          u8 decimals) {
    f.Label = label;
    f.Value = value;
    f.Kind = kind;
    f.Min = min;
    f.Max = max;
    f.Width = width;
    f.Decimals = decimals;
}

// count: bits 0-6 the number of fields (at most the array's length); 128 or
// more also ends the dialog on a left click outside the window and skips the
// final wait for the release; bit 8 (256) ends it with 10 as soon as field
// 1's value changes. placement 1-9 like a telephone keypad over the graphic
// view (0 also fixes the window). arrowMode -1 no dimming, 0 dimmed, 1 and 2
// dimmed with a down or up arrow button.
// Results: 2 the focus passed the last field; 3 cancelled (the fields are
// restored); 8 OK or F1; 9 F2 or the middle button on a yes/no field; 10
// the arrow button, F3, or the change of field 1 (bit 8); 5 after a D field
// answered yes and left with Tab; others from a click outside (count >= 128).
void ParamDialog(const std::string& title, std::span<TParamField> fields, i32 count, i16 placement, i16 arrowMode,
                 u8& result);

// Where the dialog puts its window and fields for n fields (the title's
// trailing blanks do not count). Cells are 8 x 16 pixels; field i lies in
// cell row firstRow + i - 1, its value box from valueColumn on.
struct TParamDialogLayout {
    i16 left = 0, top = 0, right = 0, bottom = 0;
    i16 rows = 0;  // window rows of 16 pixels
    i16 labelWidth = 0, valueWidth = 0;
    i16 pictureRows = 0;
    i16 toolField = 0;  // the field whose tool is previewed, 0 none
    i16 labelColumn = 0, valueColumn = 0, firstRow = 0;
};
TParamDialogLayout ParamDialogLayout(const std::string& title, std::span<const TParamField> fields, int n,
                                     i16 placement);

// Give every field the picture, clear the tool flags and run the dialog
// dimmed (Ex) or not (NoDim); placement 1 opens centred. Return the result.
u8 ParamDialogEx(const std::string& title, std::span<TParamField> fields, i32 count, const std::string& pictureName,
                 i16 pictureWidth, i16 pictureHeight, i16 placement);
u8 ParamDialogNoDim(const std::string& title, std::span<TParamField> fields, i32 count,
                    const std::string& pictureName, i16 pictureWidth, i16 pictureHeight, i16 placement);
u8 ParamDialogHelp(const std::string& title, std::span<TParamField> fields, i32 count,
                   const std::string& pictureName, i16 pictureWidth, i16 pictureHeight);
u8 ParamDialogPlain(const std::string& title, std::span<TParamField> fields, i32 count);

// Up to four reals as S fields (width 8, 3 decimals, +-9999.999), centred,
// without a picture; the values and the result come back.
void AskFourReals(const std::string& title, const std::string& label1, f32& value1, const std::string& label2,
                  f32& value2, const std::string& label3, f32& value3, const std::string& label4, f32& value4,
                  i32 count, u8& result);

// Services of higher modules. Each starts as its named stand-in and is
// filled by the program's wiring (no init routine touches them).
// The layer chooser: true and the chosen layer when the user chose one.
using PickLayerProc = bool (*)(i16& layer);
extern PickLayerProc PickLayerHook;
// The tool chooser: starts at the tool, leaves the tool it ended on.
using ToolChoiceProc = void (*)(i16& tool, u8 toolKind);
extern ToolChoiceProc ToolChoiceHook;
// The side profile of a tool in a white sunken box of the rectangle.
using ToolPreviewProc = void (*)(i16 left, i16 top, i16 right, i16 bottom, const TToolRecord& tool, u8 labelMode);
extern ToolPreviewProc DrawToolPreviewHook;
// The empty white sunken box, while no tool profile is drawn.
void DrawBlankToolPreview(i16 left, i16 top, i16 right, i16 bottom, const TToolRecord& tool, u8 labelMode);
// A picture by name (picture archives, bitmap files, named bitmaps).
using PictureByNameProc = void (*)(const std::string& name, i32 x, i32 y, i32 width, i32 height, i32 transparent);
extern PictureByNameProc DrawPictureByNameHook;

}  // namespace quor
