// Contour files of 9-byte records: the converters, the bounded copy and the
// contour turned to start at its top, with I/O failures that must leave the
// target as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/VectorRecords.h"
#include "platform/PascalFile.h"
#include "support/Fixture.h"
#include "toolpath/CorrFiles.h"
#include "toolpath/Q2RFiles.h"

namespace quor::test {
namespace {

using Records = std::vector<TVectorRecord>;
using Narrow = std::vector<TQ2RRecord>;

class Q2RFilesTest : public RunDirTest {
protected:
    void TearDown() override {
        faults::ClearFaults();
        RunDirTest::TearDown();
    }
    template <class R>
    void Write(const std::string& name, const std::vector<R>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * sizeof(R)));
    }
    template <class R>
    std::vector<R> Read(const std::string& name) {
        const std::string b = ReadAll(RunPath(name));
        std::vector<R> recs(b.size() / sizeof(R));
        if (!recs.empty()) std::memcpy(recs.data(), b.data(), recs.size() * sizeof(R));
        return recs;
    }
};

TVectorRecord Wide(u8 kind, f32 x, f32 y, f32 value = 0.0f) { return MakeRecord(kind, x, y, value); }

// Every kind passes with its point; the value is lost on the way to 9 bytes
// and comes back as 0.
TEST_F(Q2RFilesTest, ConvertersKeepEveryRecord) {
    const Records src{Wide(1, -1, -2), Wide(5, 3, 4), Wide(11, 0, 0, -1003.0f), Wide(10, 1, 0, 2.5f),
                      Wide(12, 1, 1, 5.0f), Wide(150, 7, 8, 9.0f), Wide(9, 0, 0, 1.0f)};
    Write("A.TMP", src);
    CorrIoState = 0;
    VectorToQ2R("A.TMP", "A.Q2R", false);
    EXPECT_EQ(CorrIoState, 0);
    const Narrow narrow = Read<TQ2RRecord>("A.Q2R");
    ASSERT_EQ(narrow.size(), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(narrow[i].kind, src[i].kind);
        EXPECT_EQ(f32(narrow[i].x), f32(src[i].x));
        EXPECT_EQ(f32(narrow[i].y), f32(src[i].y));
    }
    Q2RToVector("A.Q2R", "B.TMP", false);
    const Records back = Read<TVectorRecord>("B.TMP");
    ASSERT_EQ(back.size(), src.size());
    for (std::size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(std::memcmp(&back[i], &src[i], 9), 0);
        EXPECT_EQ(RecordInt(back[i]), 0);
    }
    // Appending puts the records after the present ones.
    Q2RToVector("A.Q2R", "B.TMP", true);
    EXPECT_EQ(Read<TVectorRecord>("B.TMP").size(), 2 * src.size());
    VectorToQ2R("A.TMP", "A.Q2R", true);
    EXPECT_EQ(Read<TQ2RRecord>("A.Q2R").size(), 2 * src.size());
}

TEST_F(Q2RFilesTest, EmptySources) {
    WriteAll(RunPath("EMPTY.Q2R"), "");
    WriteAll(RunPath("EMPTY.TMP"), "");
    Write("T.TMP", Records{Wide(11, 1, 2), Wide(10, 3, 4)});
    const std::string before = ReadAll(RunPath("T.TMP"));
    Q2RToVector("EMPTY.Q2R", "T.TMP", true);
    EXPECT_EQ(ReadAll(RunPath("T.TMP")), before);
    Q2RToVector("EMPTY.Q2R", "T.TMP", false);
    EXPECT_EQ(ReadAll(RunPath("T.TMP")), "");
    Write("T.Q2R", Narrow{{11, 1, 2}});
    VectorToQ2R("EMPTY.TMP", "T.Q2R", true);
    EXPECT_EQ(Read<TQ2RRecord>("T.Q2R").size(), 1u);
    VectorToQ2R("EMPTY.TMP", "T.Q2R", false);
    EXPECT_EQ(ReadAll(RunPath("T.Q2R")), "");
    EXPECT_EQ(CorrIoState, 0);
}

// A read or write that fails leaves the target byte for byte as it was,
// whether it was to be replaced or appended to.
TEST_F(Q2RFilesTest, FailuresLeaveTheTarget) {
    Write("S.Q2R", Narrow{{11, 0, 0}, {10, 1, 0}, {10, 1, 1}, {10, 0, 0}});
    Write("S.TMP", Records{Wide(11, 0, 0), Wide(10, 5, 0), Wide(10, 0, 0)});
    Write("USER.TMP", Records{Wide(11, 9, 9), Wide(10, 8, 8), Wide(10, 9, 9)});
    Write("USER.Q2R", Narrow{{11, 9, 9}, {10, 8, 8}});
    struct Case {
        const char* name;
        bool toVector;  // Q2RToVector into USER.TMP, else VectorToQ2R into USER.Q2R
        bool append;
        const char* file;
        faults::Op op;
        i16 state;
    };
    const Case cases[] = {
        {"source cannot be opened", true, false, "S.Q2R", faults::Op::Open, 1001},
        {"source read", true, false, "S.Q2R", faults::Op::Read, 1011},
        {"source read, append", true, true, "S.Q2R", faults::Op::Read, 1011},
        {"target written", true, false, "USER.TMP.part", faults::Op::Write, 1011},
        {"target written, append", true, true, "USER.TMP.part", faults::Op::Write, 1011},
        {"target read for the append", true, true, "USER.TMP", faults::Op::Read, 1011},
        {"narrow source read", false, false, "S.TMP", faults::Op::Read, 1011},
        {"narrow target written", false, false, "USER.Q2R.part", faults::Op::Write, 1011},
        {"narrow target created", false, true, "USER.Q2R.part", faults::Op::Open, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = c.toVector ? "USER.TMP" : "USER.Q2R";
        const std::string before = ReadAll(RunPath(target));
        faults::FailOperation(c.file, 1, EIO, c.op);
        CorrIoState = 0;
        if (c.toVector) Q2RToVector("S.Q2R", target, c.append);
        else VectorToQ2R("S.TMP", target, c.append);
        faults::ClearFaults();
        EXPECT_EQ(CorrIoState, c.state);
        EXPECT_EQ(ReadAll(RunPath(target)), before);
        EXPECT_FALSE(Exists(RunPath(target + ".part")));
    }
    // A missing source is reported and creates nothing.
    Q2RToVector("NONE.Q2R", "NEW.TMP", false);
    EXPECT_EQ(CorrIoState, 1001);
    EXPECT_FALSE(Exists(RunPath("NEW.TMP")));
}

// The bounds of the drawn records only; a move-to or a header record does
// not count, and without drawn records the bounds stay empty.
TEST_F(Q2RFilesTest, CopyWithBounds) {
    Write("A.TMP", Records{Wide(150, -50, 80), Wide(11, -20, 30), Wide(10, 2, 3), Wide(12, -1, 7), Wide(10, 4, -6)});
    f32 x0, y0, x1, y1;
    CopyToQ2RWithBounds("A.TMP", "A.Q2R", x0, y0, x1, y1);
    EXPECT_EQ(Read<TQ2RRecord>("A.Q2R").size(), 5u);
    EXPECT_EQ(x0, -1.0f);
    EXPECT_EQ(y0, -6.0f);
    EXPECT_EQ(x1, 4.0f);
    EXPECT_EQ(y1, 7.0f);
    Write("M.TMP", Records{Wide(11, 1, 1), Wide(11, 2, 2)});
    CopyToQ2RWithBounds("M.TMP", "A.Q2R", x0, y0, x1, y1);
    EXPECT_EQ(x0, 10000.0f);
    EXPECT_EQ(y0, 10000.0f);
    EXPECT_EQ(x1, -10000.0f);
    EXPECT_EQ(y1, -10000.0f);
}

TEST_F(Q2RFilesTest, StartContourAtTop) {
    auto points = [&](const std::string& name) {
        std::vector<std::tuple<int, float, float>> out;
        for (const TVectorRecord& r : Read<TVectorRecord>(name)) out.emplace_back(int(r.kind), f32(r.x), f32(r.y));
        return out;
    };
    using P = std::vector<std::tuple<int, float, float>>;
    // The square starts at (10, 10), which also closes it.
    Write("SQ.TMP", Records{Wide(11, 0, 0), Wide(10, 10, 0), Wide(10, 10, 10), Wide(10, 0, 10), Wide(10, 0, 0)});
    CamError = 0;
    StartContourAtTop("SQ.TMP");
    EXPECT_EQ(CamError, 0);
    EXPECT_EQ(points("SQ.TMP"), (P{{11, 10, 10}, {10, 0, 10}, {10, 0, 0}, {10, 10, 0}, {10, 10, 10}}));
    EXPECT_FALSE(Exists(RunPath("SQ.TMP.part")));
    // Already at its highest, rightmost point: not touched.
    const std::string top = ReadAll(RunPath("SQ.TMP"));
    StartContourAtTop("SQ.TMP");
    EXPECT_EQ(ReadAll(RunPath("SQ.TMP")), top);
    // Among equal heights the rightmost wins, later records only when
    // strictly higher or further right; the kind plays no part.
    Write("T.TMP", Records{Wide(11, 0, 0), Wide(10, 2, 5), Wide(12, 4, 5), Wide(10, 4, 5), Wide(10, 0, 0)});
    StartContourAtTop("T.TMP");
    EXPECT_EQ(points("T.TMP"), (P{{11, 4, 5}, {10, 4, 5}, {10, 0, 0}, {10, 2, 5}, {12, 4, 5}}));
    // Across blocks of the channel.
    Records big{Wide(11, 0, 0)};
    for (int i = 1; i < 12000; ++i) big.push_back(Wide(10, f32(i), f32(i == 7000 ? 500 : i % 100)));
    big.push_back(Wide(10, 0, 0));
    Write("BIG.TMP", big);
    StartContourAtTop("BIG.TMP");
    const Records turned = Read<TVectorRecord>("BIG.TMP");
    ASSERT_EQ(turned.size(), big.size());
    EXPECT_EQ(turned[0].kind, 11);
    EXPECT_EQ(f32(turned[0].x), 7000.0f);
    EXPECT_EQ(f32(turned.back().x), 7000.0f);
    EXPECT_EQ(f32(turned[big.size() - 7000].x), 1.0f);
}

// Only a file of one closed contour is turned: turning a file of several
// contours, or an open one, would splice the contours into one.
TEST_F(Q2RFilesTest, PrepareHatchFileTurnsOnlyASingleClosedContour) {
    const Records square{Wide(11, 0, 0), Wide(10, 10, 0), Wide(10, 10, 10), Wide(10, 0, 10), Wide(10, 0, 0)};
    Write("ONE.TMP", square);
    PrepareHatchFile("ONE.TMP");
    EXPECT_EQ(f32(Read<TVectorRecord>("ONE.TMP")[0].x), 10.0f);
    EXPECT_EQ(f32(Read<TVectorRecord>("ONE.TMP")[0].y), 10.0f);

    Records two = square;
    for (const TVectorRecord& r : square) two.push_back(Wide(r.kind, f32(r.x) + 20, f32(r.y) + 20));
    Records open{Wide(11, 0, 0), Wide(10, 10, 0), Wide(10, 10, 10), Wide(10, 0, 10)};
    for (const auto& [name, recs] : {std::pair{"TWO.TMP", two}, std::pair{"OPEN.TMP", open}}) {
        SCOPED_TRACE(name);
        Write(name, recs);
        const std::string before = ReadAll(RunPath(name));
        PrepareHatchFile(name);
        EXPECT_EQ(ReadAll(RunPath(name)), before);
    }
    PrepareHatchFile("MISSING.TMP");  // nothing to read: nothing happens
    EXPECT_FALSE(Exists(RunPath("MISSING.TMP")));
}

// A write that fails keeps the file as it was and leaves nothing beside it;
// a file that cannot be opened stays as it is.
TEST_F(Q2RFilesTest, StartContourAtTopFailures) {
    Records big{Wide(11, 0, 0)};
    for (int i = 1; i < 12000; ++i) big.push_back(Wide(10, f32(i), f32(i % 50)));
    big.push_back(Wide(10, 0, 0));
    Write("BIG.TMP", big);
    const std::string before = ReadAll(RunPath("BIG.TMP"));
    for (int k : {1, 2, 3}) {
        SCOPED_TRACE(k);
        faults::FailOperation("BIG.TMP.part", k, ENOSPC, faults::Op::Write);
        CamError = 0;
        StartContourAtTop("BIG.TMP");
        faults::ClearFaults();
        EXPECT_EQ(CamError, 1011);
        EXPECT_EQ(ReadAll(RunPath("BIG.TMP")), before);
        EXPECT_FALSE(Exists(RunPath("BIG.TMP.part")));
    }
    faults::FailOperation("BIG.TMP", 2, EIO, faults::Op::Read);
    CamError = 0;
    StartContourAtTop("BIG.TMP");
    faults::ClearFaults();
    EXPECT_NE(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("BIG.TMP")), before);
    // A backup of the user's is never touched, by a failure or a turn.
    WriteAll(RunPath("BIG.BAK"), "mine");
    faults::FailOperation("BIG.TMP", 1, EIO, faults::Op::Read);
    StartContourAtTop("BIG.TMP");
    faults::ClearFaults();
    EXPECT_EQ(ReadAll(RunPath("BIG.BAK")), "mine");
    EXPECT_EQ(ReadAll(RunPath("BIG.TMP")), before);
    CamError = 0;
    StartContourAtTop("BIG.TMP");
    EXPECT_EQ(CamError, 0);
    EXPECT_NE(ReadAll(RunPath("BIG.TMP")), before);
    EXPECT_EQ(ReadAll(RunPath("BIG.BAK")), "mine");
}

}  // namespace
}  // namespace quor::test
