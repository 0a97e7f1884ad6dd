/*
 * Turns the correction settings into ten tool rows and judges whether they can be used together.
 * Each row takes its tool from the table by slot and its width from MakeCorrectionToolRow, and the
 * order and strategy checks then read these rows instead of the table. Validation builds the rows
 * first, looks at the first tool, the width order or the strategies, and treats the tip offset
 * last. The tip offset and the width limit are corrected in the caller's settings.
 */
#include "toolpath/CorrectionRows.h"

namespace quor {

f32 CorrectionSlotWidth(const TToolTable& tools, int slot, char groundMode) {
    if (slot < 0 || slot >= kToolSlots) return 0;
    bool limited = false;
    return MakeCorrectionToolRow(tools.slots[slot], slot, '3', groundMode, limited).effectiveWidth;
}

TCorrectionRows BuildCorrectionRows(const TCorrectionSettings& s, const TToolTable& tools, bool* widthLimited) {
    TCorrectionRows rows;
    bool any = false;
    for (int r = 0; r < kCorrectionRows; ++r) {
        const TCorrectionRowSetting& row = s.rows[r];
        bool limited = false;
        if (row.slot >= 0 && row.slot < kToolSlots)
            rows[std::size_t(r)] = MakeCorrectionToolRow(tools.slots[row.slot], row.slot, row.strategy, s.groundMode,
                                                         limited);
        else rows[std::size_t(r)] = EmptyCorrectionToolRow();
        // MakeCorrectionToolRow sets limited anew for its row, so the flags are gathered here.
        any = any || limited;
    }
    if (widthLimited) *widthLimited = any;
    return rows;
}

void RefreshWidthLimit(TCorrectionSettings& s, const TToolTable& tools) {
    if (s.method != 'C' && s.method != 'D') return;
    // Later rows overwrite w, so the last row with a slot decides. With w = 0.5 a limit of 0.2
    // becomes 0.5 and one of 80 becomes 50.
    f32 w = 0;
    for (int r = 0; r < kCorrectionRows; ++r)
        if (s.rows[r].slot >= 0) w = CorrectionSlotWidth(tools, s.rows[r].slot, s.groundMode);
    // Written as a negation so that a limit that is not a number is replaced by w too.
    if (!(s.widthLimit >= w)) s.widthLimit = w;
    else if (s.widthLimit > 100 * w) s.widthLimit = 100 * w;
}

namespace {

bool CorrectionRowFilled(const TCorrectionToolRow& r) { return r.slot >= 0; }

// The walk from the top: it stops at the first pair whose width decreases,
// before the first empty row or at the last pair; that pair must grow.
bool CorrectionWidthsGrow(const TCorrectionRows& rows) {
    // Equal widths are passed while a filled row follows: 1, 1, 2 grows, but 1, 2, 2 and 1, 3, 2
    // do not. k ends at 8 at most, which keeps k + 1 inside the ten rows.
    int k = 0;
    while (rows[std::size_t(k + 1)].effectiveWidth >= rows[std::size_t(k)].effectiveWidth && k + 1 < kCorrectionRows - 1 &&
           CorrectionRowFilled(rows[std::size_t(k + 2)]))
        ++k;
    return rows[std::size_t(k + 1)].effectiveWidth > rows[std::size_t(k)].effectiveWidth;
}

TRowsFinding CorrectionStrategyFinding(const TCorrectionSettings& s, const TCorrectionRows& rows) {
    int last = -1;
    for (int r = 0; r < kCorrectionRows; ++r)
        if (CorrectionRowFilled(rows[std::size_t(r)])) last = r;
    for (int r = 0; r < kCorrectionRows; ++r) {
        const TCorrectionToolRow& row = rows[std::size_t(r)];
        if (!CorrectionRowFilled(row) || row.strategy != 'E') continue;
        if (r == last) return TRowsFinding::CornerRow;
        // Empty rows in between are skipped: an 'E' tool with FrS 0.2 needs at least 0.4 in the
        // next filled row.
        for (int n = r + 1; n < kCorrectionRows; ++n)
            if (CorrectionRowFilled(rows[std::size_t(n)])) {
                if (rows[std::size_t(n)].FrS < 2 * row.FrS) return TRowsFinding::CornerRow;
                break;
            }
    }
    if (last >= 0 && rows[std::size_t(last)].strategy == 'A' && s.method != 'K') return TRowsFinding::LastRowA;
    return TRowsFinding::Accepted;
}

}  // namespace

TRowsCheck ValidateCorrectionRows(TCorrectionSettings& s, const TToolTable& tools, TCorrectionRows& rows,
                                  bool (*askWidthOrder)()) {
    TRowsCheck check;
    rows = BuildCorrectionRows(s, tools, &check.widthLimited);
    const bool firstFilled = CorrectionRowFilled(rows[0]);
    if (!firstFilled) {
        check.finding = TRowsFinding::NoFirstTool;
    } else if (CorrectionRowFilled(rows[1]) && !CorrectionWidthsGrow(rows)) {
        // A yes leaves the finding at Accepted, and the strategies are then not examined.
        if (!askWidthOrder()) check.finding = TRowsFinding::WidthOrder;
    } else {
        check.finding = CorrectionStrategyFinding(s, rows);
    }
    if (firstFilled && s.tipOffset < -rows[0].FrS) {
        s.tipOffset = -rows[0].FrS;
        check.finding = TRowsFinding::TipOffset;
    }
    return check;
}

}  // namespace quor
