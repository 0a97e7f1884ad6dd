#include "nc/NcContext.h"

#include "nc/DialectTraits.h"

namespace quor {

i32 NcFirstBlockNumber(TDinIsoDialect d) { return NcDialectTraits(d).FirstBlockNumber; }

i32 NcBlockNumberMaxOf(TDinIsoDialect d) { return NcDialectTraits(d).BlockNumberMax; }

void InitNcNumbering(TNcExportContext& ctx) {
    const TNcDialectTraits& tr = NcDialectTraits(ctx.Dialect);
    ctx.BlockNumber = tr.FirstBlockNumber;
    ctx.BlockNumberMax = tr.BlockNumberMax;
    ctx.NumberingFlags[0] = true;
    ctx.NumberingFlags[1] = false;
    i16 mode = ctx.DinIsoSettings.NumberingMode;
    if (tr.Numbering == TNcNumberingRule::AlwaysOff) mode = 0;
    else if (mode == 0 && tr.Numbering == TNcNumberingRule::NeverOff) mode = 1;
    ctx.DinIsoSettings.NumberingMode = mode;
}

}  // namespace quor
