// The ten tool rows of the automatic correction built from the correction
// settings and a tool table, the checks that decide whether the correction
// dialog's OK is accepted, and the width limit value of the methods 'C' and
// 'D'.
#pragma once

#include <array>

#include "platform/Pascal.h"
#include "toolpath/CorrectionSettings.h"
#include "toolpath/CorrectionToolRecord.h"
#include "toolpath/ToolTable.h"

namespace quor {

using TCorrectionRows = std::array<TCorrectionToolRow, kCorrectionRows>;

// What the check of the rows found, in the order it looks.
enum class TRowsFinding : u8 {
    Accepted,
    NoFirstTool,   // text 510
    WidthOrder,    // the question 511 was answered no
    CornerRow,     // an 'E' row without a twice as wide next tool, or 'E' last: text 1553
    LastRowA,      // 'A' on the last row needs the method 'K': text 1554
    TipOffset,     // the tip offset was limited to the first tool's tip width: texts 3126, 3127
};

struct TRowsCheck {
    TRowsFinding finding = TRowsFinding::Accepted;
    bool widthLimited = false;  // a row's width was cut to the shaft (text 3128)
};

// The effective width of a slot's tool as the rows take it (FrS with ground
// mode 'G', else the width at depth); 0 for an empty or unusable slot.
f32 CorrectionSlotWidth(const TToolTable& tools, int slot, char groundMode);

// The ten rows of the settings over the table.
TCorrectionRows BuildCorrectionRows(const TCorrectionSettings& s, const TToolTable& tools, bool* widthLimited);

// The width limit value after a row or method change: for 'C' and 'D' kept
// within w .. 100 w, w the effective width of the last row with a tool.
void RefreshWidthLimit(TCorrectionSettings& s, const TToolTable& tools);

// Builds the rows and looks for one finding. askWidthOrder is asked when
// the widths do not grow (true: take the rows as they are). A tip offset
// below minus the first tool's tip width is set to that value and replaces
// any earlier finding.
TRowsCheck ValidateCorrectionRows(TCorrectionSettings& s, const TToolTable& tools, TCorrectionRows& rows,
                                  bool (*askWidthOrder)());

}  // namespace quor
