// A context ready for writing in one dialect: default settings, the
// numbering start values, the output buffer empty.
#pragma once

#include <memory>
#include <string>

#include "nc/NcContext.h"

namespace quor::test {

inline std::unique_ptr<TNcExportContext> MakeNcContext(TDinIsoDialect dialect, int numberingMode = 0) {
    auto ctx = std::make_unique<TNcExportContext>();
    BuildDinIsoDefaults(ctx->DinIsoSettings, "\\");
    ctx->DinIsoSettings.NumberingMode = i16(numberingMode);
    ctx->Dialect = dialect;
    InitNcNumbering(*ctx);
    return ctx;
}

// The bytes still waiting in the output buffer.
inline std::string Buffered(const TNcExportContext& ctx) {
    return std::string(ctx.OutBuffer, ctx.OutBufferUsed);
}

}  // namespace quor::test
