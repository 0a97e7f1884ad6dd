#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/VectorRecords.h"
#include "support/Fixture.h"
#include "support/Recorders.h"
#include "VectorBufferFixture.h"

using namespace quor;

namespace {

class VectorFiles : public quor::test::VectorBufferTest {
protected:
    void Write13(const std::string& name, const std::vector<TVectorRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 13));
    }
    void Write9(const std::string& name, const std::vector<TQ2RRecord>& recs) {
        WriteAll(RunPath(name), std::string(reinterpret_cast<const char*>(recs.data()), recs.size() * 9));
    }
};

void ExpectExtent(const TExtent3D& e, f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1) {
    EXPECT_EQ(e.min.kind, 1);
    EXPECT_EQ(e.max.kind, 5);
    EXPECT_FLOAT_EQ(e.min.x, x0);
    EXPECT_FLOAT_EQ(e.min.y, y0);
    EXPECT_FLOAT_EQ(e.min.value, z0);
    EXPECT_FLOAT_EQ(e.max.x, x1);
    EXPECT_FLOAT_EQ(e.max.y, y1);
    EXPECT_FLOAT_EQ(e.max.value, z1);
}

}  // namespace

TEST(Extents, EmptyValues) {
    TExtent3D e3;
    InitExtent3D(e3);
    ExpectExtent(e3, 100000, 100000, 0, -100000, -100000, 0);
    TExtent2D e2;
    InitExtent2D(e2);
    EXPECT_EQ(e2.min.kind, 1);
    EXPECT_EQ(e2.max.kind, 5);
    EXPECT_FLOAT_EQ(e2.min.x, 100000);
    EXPECT_FLOAT_EQ(e2.max.y, -100000);
    TVectorRecord r = MakeRecord(10, 1, 2, 3);
    WidenPointRecord(r, TQ2RRecord{11, 4, 5});
    EXPECT_EQ(r.kind, 11);
    EXPECT_FLOAT_EQ(r.x, 4);
    EXPECT_FLOAT_EQ(r.value, 0);
    ClearRecord(r);
    const u8 zero[13] = {};
    EXPECT_EQ(std::memcmp(&r, zero, 13), 0);
}

TEST_F(VectorFiles, ExtentOfAFile) {
    // A usable leading extent is taken as it is.
    Write13("A.TMP", {MakeRecord(1, -1, -2, -3), MakeRecord(5, 10, 20, 30), MakeRecord(10, 500, 500, 500)});
    TExtent3D e;
    VectorFileExtent("A.TMP", e);
    ExpectExtent(e, -1, -2, -3, 10, 20, 30);
    // A y span of 0.05: computed from the point records (kinds 10, 11, 12, 18).
    Write13("B.TMP", {MakeRecord(1, 0, 0), MakeRecord(5, 50, 0.05f), MakeRecord(11, 2, 3, -1),
                      MakeRecord(10, 7, -4, 2), MakeRecord(13, 99, 99, 99), MakeRecord(18, 1, 8, 0.5f)});
    VectorFileExtent("B.TMP", e);
    ExpectExtent(e, 1, -4, -1, 7, 8, 2);
    // One record: all zero.
    Write13("C.TMP", {MakeRecord(10, 5, 5, 5)});
    VectorFileExtent("C.TMP", e);
    ExpectExtent(e, 0, 0, 0, 0, 0, 0);
    // No point records: the empty extent with z 10000 / -10000.
    Write13("D.TMP", {MakeRecord(9, 5, 5, 5), MakeRecord(128, 1, 0, 0)});
    VectorFileExtent("D.TMP", e);
    ExpectExtent(e, 100000, 100000, 10000, -100000, -100000, -10000);
    // A 9-byte file: z 0; kind 12 does not count there.
    Write9("E.Q2R", {TQ2RRecord{11, 1, 1}, TQ2RRecord{12, 90, 90}, TQ2RRecord{10, 3, -2}});
    VectorFileExtent("E.Q2R", e);
    ExpectExtent(e, 1, -2, 0, 3, 1, 0);
    // Many records across blocks.
    std::vector<TVectorRecord> many;
    for (int i = 0; i < 12001; ++i) many.push_back(MakeRecord(10, f32(i), f32(-i), 1));
    Write13("F.TM1", many);
    VectorFileExtent("F.TM1", e);
    ExpectExtent(e, 0, -12000, 1, 12000, 0, 1);
    EXPECT_EQ(CamError, 0);
    // An unknown extension: the empty extent after message 1.
    quor::test::BoxRecorder boxes;
    VectorFileExtent("G.BAK", e);
    ExpectExtent(e, 100000, 100000, 0, -100000, -100000, 0);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST_F(VectorFiles, WriteFileExtentInBothRecordSizes) {
    TExtent3D e;
    e.min = MakeRecord(1, 1, 2, 3);
    e.max = MakeRecord(5, 4, 5, 6);
    Write13("X.TMP", {MakeRecord(0, 0, 0), MakeRecord(0, 0, 0), MakeRecord(10, 9, 9, 9)});
    i32 ch = 0;
    OpenChannel("X.TMP", 1, ch, 2);
    WriteFileExtent(e, 1, ch);
    CloseChannel(ch);
    std::string b = ReadAll(RunPath("X.TMP"));
    ASSERT_EQ(b.size(), 39u);
    EXPECT_EQ(std::memcmp(b.data(), &e, 26), 0);
    OpenChannel("Y.Q2R", 4, ch, 0);
    WriteFileExtent(e, 3, ch);
    CloseChannel(ch);
    TQ2RRecord want[2] = {{1, 1, 2}, {5, 4, 5}};
    std::string y = ReadAll(RunPath("Y.Q2R"));
    ASSERT_EQ(y.size(), 18u);
    EXPECT_EQ(std::memcmp(y.data(), want, 18), 0);
}

TEST_F(VectorFiles, RecordBuffersLoadSaveAppendAndOverwrite) {
    TRecordBuffer b;
    AllocRecordBufferN(b, 3);
    for (int i = 0; i < 3; ++i) b.records[i] = MakeRecord(10, f32(i), 0, 0);
    i32 written = 0;
    SaveVectorFile("S.TMP", b, written);
    EXPECT_EQ(written, 3);
    AppendRecordBuffer("S.TMP", b, written);
    EXPECT_EQ(written, 3);
    EXPECT_EQ(ReadAll(RunPath("S.TMP")).size(), 78u);
    TRecordBuffer empty;
    AppendRecordBuffer("S.TMP", empty, written);
    EXPECT_EQ(ReadAll(RunPath("S.TMP")).size(), 78u);
    TRecordBuffer one;
    AllocRecordBufferN(one, 1);
    one.records[0] = MakeRecord(11, 42, 42, 42);
    WriteRecordBufferAt("S.TMP", 4, one, written);
    EXPECT_EQ(written, 1);
    TRecordBuffer loaded;
    LoadVectorFile("s.tmp", loaded);
    ASSERT_EQ(loaded.count, 6);
    EXPECT_EQ(loaded.capacity, 6);
    EXPECT_EQ(loaded.records[4].kind, 11);
    EXPECT_FLOAT_EQ(loaded.records[5].x, 2);
    i32 got = 0;
    LoadVectorRange("S.TMP", 4, 2, loaded, got);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(loaded.count, 2);
    EXPECT_EQ(loaded.records[0].kind, 11);
    LoadVectorRange("S.TMP", 4, 5, loaded, got);  // short: nothing half-filled stays
    EXPECT_EQ(got, 2);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(loaded.records, nullptr);
    EXPECT_EQ(CamError, 0);
    LoadVectorFile("MISSING.TMP", loaded);
    EXPECT_EQ(loaded.count, 0);
    EXPECT_EQ(CamError, 1001);
    FreeRecordBuffer(b);
    FreeRecordBuffer(one);
    FreeRecordBuffer(loaded);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.capacity, 0);
}
