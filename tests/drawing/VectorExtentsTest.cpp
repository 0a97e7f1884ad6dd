// Extents of vector files and buffers by record kind, stored extents, the
// union of extents, whole-file and record-range copies, and the growth of
// the layer count.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drawing/DrawingFixture.h"
#include "drawing/LayerCount.h"
#include "drawing/VectorCopies.h"
#include "drawing/VectorExtents.h"
#include "foundation/base/CamState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/GuardedFiles.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/settings/ParamStore.h"
#include "support/Fixture.h"

namespace quor {
namespace {

using test::Pack;
using test::Records;
using test::Unpack;

class VectorExtentsTest : public test::RunDirTest {
protected:
    void Put(const std::string& name, const Records& r) { WriteAll(RunPath(name), Pack(r)); }
    Records Get(const std::string& name) { return Unpack(ReadAll(RunPath(name))); }
};

bool SameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

TEST_F(VectorExtentsTest, ExtentByRecordKind) {
    struct Case {
        const char* what;
        Records records;
        f32 minX, minY, minZ, maxX, maxY, maxZ;
    };
    const Case cases[] = {
        {"lines and moves", {MakeRecord(11, 1, 2, 7), MakeRecord(10, -3, 5, 9)}, -3, 2, 0, 1, 5, 0},
        {"3D points widen z", {MakeRecord(12, 1, 1, -2), MakeRecord(12, 2, 3, 4)}, 1, 1, -2, 2, 3, 4},
        {"spline points", {MakeRecord(17, 0, 0), MakeRecord(18, 5, -5)}, 0, -5, 0, 5, 0, 0},
        {"path depth 2.5", {MakeRecord(156, 9, 2.5f), MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)}, 1, 1, 0, 2, 2, 2.5f},
        {"ignored kinds", {MakeRecord(13, 50, 1, 1), MakeRecord(27, 60, 60), MakeRecord(9, -9, -9), MakeRecord(10, 1, 1)},
         1, 1, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("A.TMP", c.records);
        TExtent3D e;
        FileExtentByMode("A.TMP", false, e);
        EXPECT_EQ(e.min.kind, 1);
        EXPECT_EQ(e.max.kind, 5);
        EXPECT_FLOAT_EQ(+e.min.x, c.minX);
        EXPECT_FLOAT_EQ(+e.min.y, c.minY);
        EXPECT_FLOAT_EQ(+e.min.value, c.minZ);
        EXPECT_FLOAT_EQ(+e.max.x, c.maxX);
        EXPECT_FLOAT_EQ(+e.max.y, c.maxY);
        EXPECT_FLOAT_EQ(+e.max.value, c.maxZ);
        TRecordBuffer b;
        b.records = const_cast<TVectorRecord*>(c.records.data());
        b.count = i32(c.records.size());
        TExtent3D m;
        MemoryExtent3D(b, m);
        EXPECT_TRUE(SameBytes(&m, &e, sizeof e));
    }
}

TEST_F(VectorExtentsTest, EmptyFileAndKinds2D) {
    Put("E.TMP", {});
    TExtent3D e;
    std::memset(&e, 0x55, sizeof e);
    FileExtentByMode("E.TMP", false, e);
    const TExtent3D zero{};
    EXPECT_TRUE(SameBytes(&e, &zero, sizeof e));
    FileExtentByMode("MISSING.TMP", true, e);
    EXPECT_TRUE(SameBytes(&e, &zero, sizeof e));

    TExtent2D e2, empty;
    InitExtent2D(empty);
    FileExtent2D("E.TMP", e2);
    EXPECT_TRUE(SameBytes(&e2, &empty, sizeof e2));

    // FileExtent2D takes 27 and 12 and leaves 17, 18 and 156 out.
    Put("K.TMP", {MakeRecord(27, -4, 0), MakeRecord(12, 3, 8, 5), MakeRecord(18, 90, 90), MakeRecord(156, 0, 50)});
    FileExtent2D("K.TMP", e2);
    EXPECT_FLOAT_EQ(+e2.min.x, -4);
    EXPECT_FLOAT_EQ(+e2.min.y, 0);
    EXPECT_FLOAT_EQ(+e2.max.x, 3);
    EXPECT_FLOAT_EQ(+e2.max.y, 8);
}

TEST_F(VectorExtentsTest, StoredExtentUnlessRecomputed) {
    const Records file = {MakeRecord(1, -50, -50, -1), MakeRecord(5, 50, 50, 3), MakeRecord(11, 1, 2),
                          MakeRecord(12, 4, 6, -0.5f)};
    Put("P.TMP", file);
    TExtent3D e;
    FileExtent3D("P.TMP", false, e);
    EXPECT_TRUE(SameBytes(&e.min, &file[0], 13));
    EXPECT_TRUE(SameBytes(&e.max, &file[1], 13));
    FileExtent3D("P.TMP", true, e);  // computed after the stored pair
    EXPECT_FLOAT_EQ(+e.min.x, 1);
    EXPECT_FLOAT_EQ(+e.max.x, 4);
    EXPECT_FLOAT_EQ(+e.max.y, 6);
    EXPECT_FLOAT_EQ(+e.min.value, -0.5f);
    EXPECT_FLOAT_EQ(+e.max.value, 0);
    TExtent2D e2;
    FileExtentBusy("P.TMP", false, e2);
    EXPECT_FLOAT_EQ(+e2.min.x, -50);
    EXPECT_FLOAT_EQ(+e2.max.y, 50);
    FileExtentFull("P.TMP", e);  // the stored records are ignored kinds
    EXPECT_FLOAT_EQ(+e.min.x, 1);
}

TEST_F(VectorExtentsTest, ExtentsLeaveTheSharedBufferAlone) {
    VectorBuffers(1, true);
    TVectorRecord* held = VectorBuf13;
    held[0] = MakeRecord(42, 1, 2, 3);
    Put("S.TMP", {MakeRecord(11, 1, 1), MakeRecord(10, 2, 2)});
    TExtent2D e2;
    TExtent3D e3;
    FileExtentBusy("S.TMP", true, e2);
    FileExtent3D("S.TMP", true, e3);
    EXPECT_TRUE(CopyVectorFile("S.TMP", "T.TMP"));
    EXPECT_EQ(VectorBuf13, held);
    EXPECT_EQ(VectorBuf13[0].kind, 42);
    VectorBuffers(1, false);
}

TEST_F(VectorExtentsTest, UnionOfExtents) {
    TExtent2D a{{7, 0, 5}, {5, 10, 10}}, b{{1, -1, 6}, {9, 8, 20}}, out{{0, 0, 0}, {33, 0, 0}};
    UnionExtent2D(a, b, out);
    EXPECT_EQ(out.min.kind, 7);
    EXPECT_EQ(out.max.kind, 33);  // left untouched
    EXPECT_FLOAT_EQ(+out.min.x, -1);
    EXPECT_FLOAT_EQ(+out.min.y, 5);
    EXPECT_FLOAT_EQ(+out.max.x, 10);
    EXPECT_FLOAT_EQ(+out.max.y, 20);
    UnionExtent2D(a, b, a);  // in place
    EXPECT_FLOAT_EQ(+a.min.x, -1);
    EXPECT_FLOAT_EQ(+a.max.y, 20);

    TExtent3D p, q;
    InitExtent3D(p);
    InitExtent3D(q);
    q.min = MakeRecord(1, 2, 3, -4);
    q.max = MakeRecord(5, 6, 7, 8);
    UnionExtent3D(p, q, q);
    EXPECT_FLOAT_EQ(+q.min.x, 2);
    EXPECT_FLOAT_EQ(+q.min.value, -4);
    EXPECT_FLOAT_EQ(+q.max.value, 8);
    UnionExtent3D(p, p, p);
    EXPECT_FLOAT_EQ(+p.min.value, 0);  // the empty extent's z range holds 0
}

TEST_F(VectorExtentsTest, CopiesWholeAndAppended) {
    Records big;
    for (int i = 0; i < 12001; ++i) big.push_back(MakeRecord(u8(10 + i % 3), f32(i), f32(-i), f32(i % 7)));
    Put("A.TMP", big);
    EXPECT_TRUE(CopyVectorFile("A.TMP", "B.TMP"));
    EXPECT_EQ(ReadAll(RunPath("B.TMP")), Pack(big));
    Put("C.TMP", {MakeRecord(11, 1, 1)});
    EXPECT_TRUE(CopyOrAppendFile("A.TMP", "C.TMP", true));
    EXPECT_EQ(ReadAll(RunPath("C.TMP")), Pack(Records{MakeRecord(11, 1, 1)}) + Pack(big));
    EXPECT_TRUE(CopyOrAppendFile("A.TMP", "C.TMP", false));
    EXPECT_EQ(ReadAll(RunPath("C.TMP")), Pack(big));
    EXPECT_TRUE(CopyOrAppendFile("A.TMP", "NEW.TMP", true));  // append to a missing file creates it
    EXPECT_EQ(ReadAll(RunPath("NEW.TMP")), Pack(big));

    // A missing source fails and leaves the destination as it was.
    CamError = 0;
    EXPECT_FALSE(CopyVectorFile("NONE.TMP", "B.TMP"));
    EXPECT_NE(CamError, 0);
    EXPECT_EQ(ReadAll(RunPath("B.TMP")), Pack(big));
    CamError = 0;
    EXPECT_FALSE(CopyOrAppendFile("NONE.TMP", "C.TMP", true));
    EXPECT_EQ(ReadAll(RunPath("C.TMP")), Pack(big));
    CamError = 0;
}

TEST_F(VectorExtentsTest, RecordRange) {
    Records src;
    for (int i = 0; i < 7000; ++i) src.push_back(MakeRecord(10, f32(i), 0));
    Put("S.TMP", src);
    Put("D.TMP", {MakeRecord(9, 0, 0)});
    TFile s, d;
    Assign(s, "S.TMP");
    Reset(s, 13, 0);
    Assign(d, "D.TMP");
    Reset(d, 13, 2);
    Seek(d, 1);
    EXPECT_TRUE(CopyRecordRange(s, d, 2, 11, 6003));
    EXPECT_TRUE(CopyRecordRange(s, d, 6998, 0, 9000));  // cut to the file
    EXPECT_TRUE(CopyRecordRange(s, d, 9, 0, 8));         // nothing
    Close(s);
    Close(d);
    const Records out = Get("D.TMP");
    ASSERT_EQ(out.size(), 1u + 6002u + 2u);
    EXPECT_EQ(out[1].kind, 11);
    EXPECT_FLOAT_EQ(+out[1].x, 2);
    EXPECT_EQ(out[2].kind, 10);
    EXPECT_FLOAT_EQ(+out[6002].x, 6003);
    EXPECT_FLOAT_EQ(+out[6004].x, 6999);
}

TEST_F(VectorExtentsTest, ExtendLayerCountCreatesLayersAndStoresTheCount) {
    NewParamBlock();
    LayerCount = 15;
    WriteAll(RunPath("Layer16.TMP"), Pack(Records{MakeRecord(11, 1, 1)}));  // left over from an earlier run
    ExtendLayerCount(10);  // smaller: nothing
    EXPECT_EQ(LayerCount, 15);
    ExtendLayerCount(18);
    EXPECT_EQ(LayerCount, 17);
    for (int k = 16; k <= 17; ++k) {
        EXPECT_TRUE(Exists(RunPath("Layer" + std::to_string(k) + ".TMP")));
        EXPECT_EQ(ReadAll(RunPath("Layer" + std::to_string(k) + ".TMP")), "");
    }
    EXPECT_FALSE(Exists(RunPath("Layer18.TMP")));
    i16 stored = 0;
    u8 head[126];
    ReadParamRecord(3, head, 126);
    std::memcpy(&stored, head + 60, 2);
    EXPECT_EQ(stored, 18);
    ExtendLayerCount(200);  // 51 layers at most
    EXPECT_EQ(LayerCount, 50);
}

}  // namespace
}  // namespace quor
