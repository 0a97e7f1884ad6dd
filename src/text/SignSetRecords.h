// The stored layouts of automatic sign sets: the sign-set parameter record
// (parameter record 68), the line cell of a single sign and the column cell
// of a table sign. The cells are stored as such in sign-set files.
#pragma once

#include <cstddef>
#include <type_traits>

#include "platform/Pascal.h"

namespace quor {

constexpr int kSignSetParamsRecord = 68;
constexpr int kSignSetFolderRecord = 73;

#pragma pack(push, 1)
struct TSignSetParams {
    f32 width, height;                   // the sign
    f32 left, bottom, right, top;        // margins of the sign, mm
    ShortString<40> font;                // .QZE file name
    i32 lineCount;                       // single sign: lines
    f32 textShare;                       // percent of the usable height taken by text
    char alignment;                      // 'L', 'Z' or 'R'
    i32 firstLine, lastLine;             // text-list range of the sign
    i32 columns, rows;                   // table sign
    f32 headerHeight, headerGap;         // header height 0: no header
    f32 footerGap, footerHeight;         // footer height 0: no footer
    f32 plateWidth, plateHeight;
    f32 plateLeft, plateBottom, plateRight, plateTop;
    f32 plateDx, plateDy;                // distances between the signs on a plate
    i16 borderKind, borderLayer;
    i32 signCount;
    i32 plateFirstLine, plateLastLine;
    i16 numberedList;                    // text list with line numbers: 1 yes
    i16 fitMode;                         // 1..3
    i16 fitScope;                        // 1..2
    i16 fillOrder;                       // 1..3
};

struct TSignLineCell {
    f32 weight;       // share of the text height relative to the other lines
    f32 height;       // text height
    u8 heightFixed;   // 1: entered by the user
    f32 gap;          // half above, half below the text
    u8 gapFixed;
};

struct TSignColumnCell {
    f32 width;
    u8 widthFixed;
    f32 gap;          // to the next column; the last column's is 0
    u8 gapFixed;
    char alignment;   // 'L', 'Z' or 'R'
};
#pragma pack(pop)

static_assert(sizeof(TSignSetParams) == 162);
static_assert(offsetof(TSignSetParams, font) == 24);
static_assert(offsetof(TSignSetParams, lineCount) == 65);
static_assert(offsetof(TSignSetParams, alignment) == 73);
static_assert(offsetof(TSignSetParams, columns) == 82);
static_assert(offsetof(TSignSetParams, headerHeight) == 90);
static_assert(offsetof(TSignSetParams, footerHeight) == 102);
static_assert(offsetof(TSignSetParams, plateWidth) == 106);
static_assert(offsetof(TSignSetParams, borderKind) == 138);
static_assert(offsetof(TSignSetParams, signCount) == 142);
static_assert(offsetof(TSignSetParams, numberedList) == 154);
static_assert(offsetof(TSignSetParams, fillOrder) == 160);
static_assert(sizeof(TSignLineCell) == 14);
static_assert(sizeof(TSignColumnCell) == 11);
static_assert(std::is_trivially_copyable_v<TSignSetParams>);

}  // namespace quor
