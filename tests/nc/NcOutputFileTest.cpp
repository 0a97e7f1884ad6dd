#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "nc/NcOutput.h"
#include "NcTestSupport.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::MakeNcContext;

class NcOutputFile : public test::RunDirTest {
protected:
    std::unique_ptr<TNcExportContext> Open(TDinIsoDialect dialect, int mode) {
        auto ctx = MakeNcContext(dialect, mode);
        Assign(ctx->NcFile, "PROG.NC");
        Rewrite(ctx->NcFile, 1);
        EXPECT_EQ(CamError, 0);
        return ctx;
    }
    // The writer's end: flush what waits, close.
    static void Finish(TNcExportContext& ctx) {
        if (ctx.OutBufferUsed > 0) FlushNcBuffer(ctx);
        Close(ctx.NcFile);
    }
};

TEST_F(NcOutputFile, ProgramArrivesWholeThroughManyFlushes) {
    auto ctx = Open(0, 1);
    std::string want;
    for (int i = 1; i <= 2000; ++i) {
        const std::string text = "G1 X" + std::to_string(i) + " Y-" + std::to_string(i % 97);
        WriteNcLine(text, *ctx);
        want += "N" + std::to_string(i) + " " + text + "\r\n";
        ASSERT_LT(ctx->OutBufferUsed, kNcBufferSize);
    }
    Finish(*ctx);
    EXPECT_FALSE(ctx->WriteFailed);
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("PROG.NC")), want);
    EXPECT_EQ(ctx->BytesWritten, i32(want.size()));
}

TEST_F(NcOutputFile, AppendReachingExactly5000FlushesFirst) {
    auto ctx = Open(0, 0);
    const std::string chunk(10, 'a');
    for (int i = 0; i < 499; ++i) AppendNcText(chunk, *ctx);
    EXPECT_EQ(ctx->OutBufferUsed, 4990);
    EXPECT_EQ(ReadAll(RunPath("PROG.NC")).size(), 0u);
    AppendNcText("123456789", *ctx);  // 4999: still waits
    EXPECT_EQ(ctx->OutBufferUsed, 4999);
    AppendNcText("b", *ctx);          // would make 5000
    EXPECT_EQ(ctx->OutBufferUsed, 1);
    EXPECT_EQ(ReadAll(RunPath("PROG.NC")).size(), 4999u);
    Finish(*ctx);
    EXPECT_EQ(ReadAll(RunPath("PROG.NC")).size(), 5000u);
}

// A full disk on one flush: later good flushes must not hide the loss.
TEST_F(NcOutputFile, FullDiskStaysReported) {
    auto ctx = Open(0, 1);
    faults::FailOperation("PROG.NC", 2, ENOSPC, faults::Op::Write);
    for (int i = 0; i < 1000 && ctx->BytesWritten < 20000; ++i) WriteNcLine("G1 X1 Y2 Z-0.5", *ctx);
    EXPECT_TRUE(ctx->WriteFailed);
    EXPECT_EQ(CamError, kErrBlock);
    CamError = 0;
    // Further flushes succeed, yet the program stays marked incomplete.
    WriteNcLine("M30", *ctx);
    Finish(*ctx);
    EXPECT_TRUE(ctx->WriteFailed);
    EXPECT_LT(i64(ReadAll(RunPath("PROG.NC")).size()), i64(ctx->BytesWritten));
}

TEST_F(NcOutputFile, FlushWithoutAnOpenFileFails) {
    auto ctx = MakeNcContext(0, 0);
    WriteNcLine("G0", *ctx);
    FlushNcBuffer(*ctx);
    EXPECT_TRUE(ctx->WriteFailed);
    EXPECT_EQ(ctx->OutBufferUsed, 0);
    EXPECT_EQ(CamError, kErrBlock);
}

}  // namespace
}  // namespace quor
