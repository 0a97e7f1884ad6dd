#include "nc/NcContext.h"

namespace quor {

i32 NcFirstBlockNumber(TDinIsoDialect d) {
    switch (d) {
        case 22: case 47: case 69: case 70: case 71: case 73: case 93: case 105: case 114:
            return 0;
        default:
            return 1;
    }
}

i32 NcBlockNumberMaxOf(TDinIsoDialect d) {
    switch (d) {
        case 1: return 65535;
        case 9: case 106: return 999999;
        case 30: case 37: case 40: case 83: return 999999999;
        case 67: return 8999;
        case 87: return 9999;
        default: return 99999;
    }
}

void InitNcNumbering(TNcExportContext& ctx) {
    ctx.BlockNumber = NcFirstBlockNumber(ctx.Dialect);
    ctx.BlockNumberMax = NcBlockNumberMaxOf(ctx.Dialect);
    ctx.NumberingFlags[0] = true;
    ctx.NumberingFlags[1] = false;
    i16 mode = ctx.DinIsoSettings.NumberingMode;
    if (ctx.Dialect == 44) mode = 0;
    else if (mode == 0 && (ctx.Dialect == 11 || ctx.Dialect == 12 || ctx.Dialect == 14)) mode = 1;
    ctx.DinIsoSettings.NumberingMode = mode;
}

}  // namespace quor
