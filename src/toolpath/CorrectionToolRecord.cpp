/*
 * Converts a table tool into a correction row, or into an empty row with slot -1 when the slot or
 * the tool cannot be used.
 */
#include "toolpath/CorrectionToolRecord.h"

#include <cstring>

namespace quor {

TCorrectionToolRow EmptyCorrectionToolRow() {
    TCorrectionToolRow r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.slot = -1;
    r.strategy = '3';
    return r;
}

// FEt and at least one of FrK and FrS must be positive.
bool CorrectionToolUsable(const TToolRecord& tool) { return tool.FEt > 0 && (tool.FrK > 0 || tool.FrS > 0); }

TCorrectionToolRow MakeCorrectionToolRow(const TToolRecord& tool, int slot, char strategy, char groundMode,
                                         bool& limited) {
    limited = false;
    if (slot < 0 || slot >= kToolSlots || !CorrectionToolUsable(tool)) return EmptyCorrectionToolRow();
    TCorrectionToolRow r;
    r.slot = i16(slot);
    r.colour = tool.colour;
    r.FEt = tool.FEt;
    r.value46 = tool.Off;
    r.FrS = tool.FrS;
    r.FWi = tool.FWi;
    r.FrK = tool.FrK;
    // With 'G' the tip width counts directly and limited stays false.
    if (groundMode == 'G') {
        r.effectiveWidth = tool.FrS;
    } else {
        // ToolWidthAtDepth reports a limited width through usedMark, so it gets a copy and the
        // table's tool stays unmarked.
        TToolRecord probe = tool;
        r.effectiveWidth = ToolWidthAtDepth(probe);
        limited = probe.usedMark == 1;
    }
    r.strategy = strategy;
    return r;
}

}  // namespace quor
