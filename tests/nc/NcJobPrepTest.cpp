// The job preparations: the job turned by 90 degrees (with what it draws),
// the cylinder blocks of dialect 55, and a job that cannot be prepared
// left as it was with CamError set.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "nc/NcJobPrep.h"
#include "nc/NcOutput.h"
#include "NcJobFixture.h"
#include "platform/PascalFile.h"
#include "platform/Raster.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using Records = std::vector<TVectorRecord>;

struct TDrawn {
    std::string calls;  // one letter per call: B background, Z zoom, M mode, C colour, m move, l line
    TExtent2D box{};
    i16 rop = 0, colour = 0;
    std::vector<std::pair<float, float>> points;
};
TDrawn Drawn;

class NcJobPrep : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        Drawn = TDrawn{};
        NcWriterServices.drawViewBackground = [] { Drawn.calls += 'B'; };
        NcWriterServices.zoomToBox = [](const TExtent2D& b) {
            Drawn.calls += 'Z';
            Drawn.box = b;
        };
        NcWriterServices.setDrawMode = [](i16 rop, i16 colour) {
            Drawn.calls += 'M';
            Drawn.rop = rop;
            Drawn.colour = colour;
        };
        NcWriterServices.setDrawColour = [](i16 colour) {
            Drawn.calls += 'C';
            Drawn.colour = colour;
        };
        NcWriterServices.viewMoveTo = [](f32 x, f32 y) {
            Drawn.calls += 'm';
            Drawn.points.emplace_back(x, y);
        };
        NcWriterServices.viewLineTo = [](f32 x, f32 y) {
            Drawn.calls += 'l';
            Drawn.points.emplace_back(x, y);
        };
    }
    void Put(const std::string& name, const Records& r) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(r.data()), r.size() * sizeof(TVectorRecord)));
    }
    Records Get(const std::string& name) {
        const std::string bytes = ReadAll(RunPath(name));
        Records r(bytes.size() / sizeof(TVectorRecord));
        std::memcpy(r.data(), bytes.data(), r.size() * sizeof(TVectorRecord));
        return r;
    }
    static std::string Kinds(const Records& r) {
        std::string s;
        for (const TVectorRecord& x : r) s += std::to_string(int(x.kind)) + " ";
        return s;
    }
};

// A 0..10 x 0..20 rectangle: the points turn to x -20..0, y 0..10; the
// extent records and the colour record stay as they were.
TEST_F(NcJobPrep, TurnedSquare) {
    const Records job = {MakeRecord(1, 0, 0),         MakeRecord(5, 10, 20),       MakeRecord(151, 0, 0, 4),
                         MakeRecord(11, 0, 0),        MakeRecord(10, 10, 0, 0.5f), MakeRecord(12, 10, 20, 0.7f),
                         MakeRecord(10, 0, 20, 0.5f), MakeRecord(27, 0, 0),        MakeRecord(9, 3, 4, 5)};
    Put("JOB.TMP", job);
    TurnJobFile90("JOB.TMP", kNcTurnedJobFile);
    EXPECT_EQ(CamError, 0);
    const Records out = Get(std::string(kNcTurnedJobFile));
    ASSERT_EQ(out.size(), job.size());
    for (std::size_t i = 0; i < job.size(); ++i) {
        const TVectorRecord a = job[i], b = out[i];
        EXPECT_EQ(b.kind, a.kind) << i;
        EXPECT_FLOAT_EQ(b.value, a.value) << i;
        const bool point = a.kind == 10 || a.kind == 11 || a.kind == 12 || a.kind == 27;
        EXPECT_FLOAT_EQ(b.x, point ? -a.y : a.x) << i;
        EXPECT_FLOAT_EQ(b.y, point ? a.x : a.y) << i;
        if (point) {
            EXPECT_GE(float(b.x), -20.0f);
            EXPECT_LE(float(b.x), 0.0f);
            EXPECT_GE(float(b.y), 0.0f);
            EXPECT_LE(float(b.y), 10.0f);
        }
    }
    // Cleared, zoomed to the turned extent, copy mode in colour 274; the
    // colour record sets the pen; moves for contour starts, lines for the rest.
    EXPECT_EQ(Drawn.calls, "BZMCmlllm");
    EXPECT_FLOAT_EQ(Drawn.box.min.x, -20.0f);
    EXPECT_FLOAT_EQ(Drawn.box.min.y, 0.0f);
    EXPECT_FLOAT_EQ(Drawn.box.max.x, 0.0f);
    EXPECT_FLOAT_EQ(Drawn.box.max.y, 10.0f);
    EXPECT_EQ(Drawn.rop, i16(gfx::kRopCopyPen));
    ASSERT_EQ(Drawn.points.size(), 5u);
    EXPECT_FLOAT_EQ(Drawn.points[2].first, -20.0f);
    EXPECT_FLOAT_EQ(Drawn.points[2].second, 10.0f);
}

// Jobs of 5000 and 5001 records go through the block loop whole.
TEST_F(NcJobPrep, TurnedJobAcrossBlockBoundaries) {
    for (int n : {5000, 5001, 12345}) {
        Records job;
        job.push_back(MakeRecord(1, 0, 0));
        job.push_back(MakeRecord(5, 1, float(n)));
        job.push_back(MakeRecord(11, 0, 0));
        while (int(job.size()) < n) job.push_back(MakeRecord(10, float(job.size() % 2), float(job.size())));
        Put("JOB.TMP", job);
        TurnJobFile90("JOB.TMP", "TURNED.TMP");
        const Records out = Get("TURNED.TMP");
        ASSERT_EQ(out.size(), job.size()) << n;
        EXPECT_FLOAT_EQ(out.back().x, -job.back().y);
        EXPECT_EQ(CamError, 0);
    }
}

TEST_F(NcJobPrep, CylinderBlocksOfTwoContours) {
    Records job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0, 0.5f, 2, 18000, 1,
                         {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0, 0.5f), MakeRecord(12, 10, 10, 0.5f)});
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0, 0.5f, 2, 18000, 1,
                         {MakeRecord(11, 20, 40), MakeRecord(11, 99, 99),  // a lone start: dropped
                          MakeRecord(27, 20, 40), MakeRecord(10, 30, 54.24f)});
    Put("JOB.TMP", job);
    // 30 mm diameter: 3.8197 degrees per millimetre.
    SplitJobIntoCylinderBlocks("JOB.TMP", 3.8197f);
    EXPECT_EQ(CamError, 0);
    const Records out = Get("JOB.TMP");
    const std::string header = "1 5 6 7 150 151 152 153 154 155 156 157 ";
    EXPECT_EQ(Kinds(out), header + "132 134 11 10 12 130 9 " + header + "132 134 27 10 130 9 ");

    // The turn and the position of each block: the centre of its points.
    const TVectorRecord turn1 = out[12], start1 = out[13], turn2 = out[31], start2 = out[32];
    EXPECT_FLOAT_EQ(turn1.x, 5.0f * 3.8197f);
    EXPECT_FLOAT_EQ(turn1.y, 5.0f);
    EXPECT_FLOAT_EQ(start1.x, 5.0f);
    EXPECT_FLOAT_EQ(start1.y, 5.0f);
    EXPECT_NEAR(turn2.x, 180.0f, 0.05f);  // centred at y = 47.12
    EXPECT_FLOAT_EQ(turn2.y, 47.12f);
    EXPECT_FLOAT_EQ(start2.x, 25.0f);
    EXPECT_FLOAT_EQ(turn2.value, 0.0f);
    const TVectorRecord end = out[17];
    EXPECT_EQ(end.x + end.y + end.value, 0.0f);
    // The path and header records are copied unchanged.
    EXPECT_EQ(std::memcmp(&out[0], &job[0], 12 * sizeof(TVectorRecord)), 0);
    EXPECT_EQ(std::memcmp(&out[14], &job[12], 3 * sizeof(TVectorRecord)), 0);
    EXPECT_FALSE(Exists(RunPath("JOB.CYL")));
    EXPECT_FALSE(Exists(RunPath("JOB.BAK")));
}

// A job that cannot be read whole, or whose blocks cannot be written or
// take its name, stays as it was; CamError stops the writer.
TEST_F(NcJobPrep, AJobThatCannotBePreparedStaysAsItWas) {
    Records job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0, 0.5f, 2, 18000, 1,
                         {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0, 0.5f)});
    const struct {
        const char* name;
        faults::Op op;
        int err;
    } cases[] = {
        {"JOB.TMP", faults::Op::Open, ENOENT},  {"JOB.TMP", faults::Op::Read, EIO},
        {"JOB.CYL", faults::Op::Open, EACCES},  {"JOB.CYL", faults::Op::Write, ENOSPC},
        {"JOB.TMP", faults::Op::Rename, EACCES}, {"JOB.CYL", faults::Op::Rename, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " op " + std::to_string(int(c.op)));
        Put("JOB.TMP", job);
        const std::string before = ReadAll(RunPath("JOB.TMP"));
        CamError = 0;
        faults::FailOperation(c.name, 1, c.err, c.op);
        SplitJobIntoCylinderBlocks("JOB.TMP", 1.0f);
        faults::ClearFaults();
        EXPECT_NE(CamError, 0);
        EXPECT_EQ(ReadAll(RunPath("JOB.TMP")), before);
        EXPECT_FALSE(Exists(RunPath("JOB.CYL")));
    }
    // A job file that is not whole records is not read whole either.
    Put("JOB.TMP", job);
    WriteAll(RunPath("JOB.TMP"), ReadAll(RunPath("JOB.TMP")) + "xy");
    const std::string torn = ReadAll(RunPath("JOB.TMP"));
    CamError = 0;
    SplitJobIntoCylinderBlocks("JOB.TMP", 1.0f);
    EXPECT_NE(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("JOB.TMP")), torn);
    CamError = 0;
}

// The writer's preparation by dialect: 46 reads the turned copy; 55 makes
// cylinder blocks only with snippet files and rotary output on.
TEST_F(NcJobPrep, PreparationByDialect) {
    Records job;
    test::AddNcPathBlock(job, "Engraver 30", 0.2f, 0, 0.5f, 2, 18000, 1,
                         {MakeRecord(11, 0, 0), MakeRecord(10, 10, 0, 0.5f)});
    const std::string bytes(reinterpret_cast<const char*>(job.data()), job.size() * sizeof(TVectorRecord));

    auto d46 = test::MakeNcContext(46, 0);
    Put("JOB.TMP", job);
    d46->JobFile = "JOB.TMP";
    PrepareNcJob(*d46);
    EXPECT_EQ(d46->JobFile.Str(), kNcTurnedJobFile);
    EXPECT_EQ(Get(std::string(kNcTurnedJobFile)).size(), job.size());
    EXPECT_EQ(ReadAll(RunPath("JOB.TMP")), bytes);

    const struct {
        TDinIsoDialect d;
        u8 snippets;
        bool rotary;
        bool blocks;
    } cases[] = {{55, 1, true, true}, {55, 0, true, false}, {55, 1, false, false}, {20, 1, true, false}};
    for (const auto& c : cases) {
        Put("JOB.TMP", job);
        auto ctx = test::MakeNcContext(c.d, 0);
        ctx->JobFile = "JOB.TMP";
        ctx->DinIsoSettings.UseSnippetFiles = c.snippets;
        ctx->WrapActive = c.rotary;
        PrepareNcJob(*ctx);
        EXPECT_EQ(ctx->JobFile.Str(), "JOB.TMP");
        EXPECT_EQ(Get("JOB.TMP").size(), job.size() + (c.blocks ? 3u : 0u)) << c.d;
    }
    EXPECT_EQ(CamError, 0);
}

}  // namespace
}  // namespace quor
