// Every relief form tool through the steps of the common frame, one row a
// tool: cancelling after three previews leaves the relief byte for byte as
// it was and stores nothing; applying stores one object (one tagged start,
// its line, its layer); a re-edit replaces only its own line and drops only
// its own layer; the rebuild gives the relief of a fresh apply, from the
// stored layer and computed anew; an inactive object is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "relief/ReliefGrid.h"
#include "relief_forms/RelEllip.h"
#include "relief_forms/RelEllipMenu.h"
#include "relief_forms/RelKoZylMenu.h"
#include "relief_forms/RelLinGrMenu.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

struct FormHarnessRow {
    const char* name;
    void (*registerTool)();
    void (*tool)(u8 flag);
    // The contours the user gives the tool (in the contour pool); none for
    // a form placed by its point.
    std::vector<TVectorRecord> pool;
    int previewEntry, applyEntry;
    // Keys that set the values of a new object before it is applied, and
    // keys that change a value in a re-edit.
    std::string setUp, change;
    // Object n's line rewritten with the inactive bit (its contours in
    // VekAR1.TMP).
    void (*makeInactive)(i32 n);
};

std::string Keys(const std::vector<int>& entries, const std::string& between = "") {
    std::string s;
    for (int e : entries) {
        s += "move 10 600\nwait 50\n";
        for (int k = 0; k < e; ++k) s += "key Down\nwait 20\n";
        s += "key Enter\nwait 200\n" + between;
    }
    return s;
}

// The ellipse: Z typed as 5 (a cap on R = Q = 10), Q typed as 12 in a
// re-edit.
std::string EllipseTyped(int entry, const char* value) {
    return Keys({entry}) + "wait 100\ntext " + value + "\nkey Enter\nwait 200\n";
}

void EllipseInactive(i32 n) {
    f32 h = 0, q = 0, r = 0;
    TCombineMode mode = 0;
    ReadEllipsProps(n, h, q, r, mode);
    WriteEllipsProps(kObjectSelectionFile, TCombineMode(mode | kCombineInactive), r, q, h);
}

void DiscInactive(i32 n) {
    TReliefToolValues v;
    test::DiscRead(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    test::DiscWrite(kObjectSelectionFile, v);
}

// The cylinder contour: an axis typed as two points.
std::string CylinderAxisTyped(const char* start, const char* end) {
    return Keys({kCylinderEntryDrawAxis}) + "wait 100\ntext " + start + "\nkey Enter\nwait 200\ntext " + end +
           "\nkey Enter\nwait 200\n";
}

void CylinderInactive(i32 n) {
    TReliefToolValues v;
    ReadKOZYLIObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteKOZYLIObject(kObjectSelectionFile, v);
}

void LineGradientInactive(i32 n) {
    TReliefToolValues v;
    ReadLINVERObject(n, v);
    v.mode = TCombineMode(v.mode | kCombineInactive);
    WriteLINVERObject(kObjectSelectionFile, v);
}

std::vector<FormHarnessRow> FormHarnessRows() {
    std::vector<TVectorRecord> two = test::Square(2, 2, 5);
    for (const TVectorRecord& r : test::Square(10, 10, 6)) two.push_back(r);
    return {
        {"Ellipse",
         [] {
             RegisterReliefObjectType(ptEllips, {.tool = EllipseFormTool, .reEdit = EditEllipseForm,
                                                 .reapply = ReapplyEllipseObject});
         },
         EllipseFormTool, {}, kEllipseEntryPreview, kEllipseEntryApply, EllipseTyped(kEllipseEntryZ, "5"),
         EllipseTyped(kEllipseEntryQ, "12"), EllipseInactive},
        {"SpanDisc",
         [] {
             RegisterReliefObjectType(ptKozyli,
                                      {.tool = test::SpanDiscTool, .reEdit = nullptr, .reapply = test::SpanDiscReapply});
         },
         test::SpanDiscTool, two, test::kDiscPreview, test::kDiscApply, Keys({test::kDiscHeight}),
         Keys({test::kDiscHeight}), DiscInactive},
        {"CylinderContour",
         [] {
             RegisterReliefObjectType(ptKozyli, {.tool = ReliefToolCylinderContour, .reEdit = nullptr,
                                                 .reapply = ReapplyCylinderContourObject});
         },
         ReliefToolCylinderContour, two, kCylinderEntryPreview, kCylinderEntryApply, CylinderAxisTyped("3 4", "15 14"),
         CylinderAxisTyped("4 4", "14 16"), CylinderInactive},
        {"LineGradient",
         [] {
             RegisterReliefObjectType(ptLinver, {.tool = ReliefToolLineGradient, .reEdit = nullptr,
                                                 .reapply = ReapplyLineGradientObject});
         },
         ReliefToolLineGradient, {test::Rec(11, 3, 10), test::Rec(10, 17, 10)}, kLineGradientEntryPreview,
         kLineGradientEntryApply, "", Keys({kLineGradientEntryMode, 2}), LineGradientInactive},
    };
}

class FormHarness : public test::FormToolTest, public ::testing::WithParamInterface<FormHarnessRow> {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        GetParam().registerTool();
    }
    void Run(u8 flag, const std::string& script) {
        Script(script);
        GetParam().tool(flag);
        test::Drain(Backend());
    }
    void ApplyNew() {
        if (!GetParam().pool.empty()) WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().pool));
        Run(1, GetParam().setUp + Keys({GetParam().applyEntry}));
    }
    std::vector<i16> Heights() { return test::ReliefHeights(Relief()); }
};

TEST_P(FormHarness, CancelAfterThreePreviewsLeavesTheReliefByteIdenticalAndStoresNothing) {
    std::vector<i16> h(1600);
    for (std::size_t k = 0; k < h.size(); ++k) h[k] = i16(k % 41);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), h));
    const std::string before = Relief();
    if (!GetParam().pool.empty()) WriteAll(RunPath("VekArZw.TMP"), test::RecordBytes(GetParam().pool));
    const int p = GetParam().previewEntry;
    Run(1, GetParam().setUp + Keys({p, p, p}) + "png three-previews.png\n" + RightClick());
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(Store(), "");
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    EXPECT_FALSE(Exists(RunPath("RELAR00.BAK")));
    EXPECT_EQ(ReadAll(RunPath("VekArZw.TMP")), test::RecordBytes(GetParam().pool));
}

TEST_P(FormHarness, ApplyStoresOneObjectWithItsLineAndItsLayer) {
    ApplyNew();
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_FALSE(stored.empty());
    int tagged = 0;
    for (const TVectorRecord& r : stored) tagged += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tagged, 1);
    EXPECT_EQ(f32(stored[0].value), -1001.0f);
    EXPECT_EQ(Store().substr(0, 9), "#000001\r\n");
    EXPECT_EQ(Store().find("#000002"), std::string::npos);
    EXPECT_TRUE(Exists(Cache(1)));
    EXPECT_FALSE(Exists(RunPath("ROSICH.TMR")));
    const std::vector<i16> h = Heights();
    EXPECT_GT(*std::max_element(h.begin(), h.end()), 0);
}

TEST_P(FormHarness, ReEditReplacesOnlyItsLineAndDropsOnlyItsLayer) {
    ApplyNew();
    ApplyNew();
    const std::string store = Store();
    const std::string second = store.substr(store.find("#000002"));
    const std::string cache2 = ReadAll(Cache(2));
    PickObject(1);
    Run(0, GetParam().change + Keys({GetParam().applyEntry}));
    const std::string after = Store();
    ASSERT_NE(after.find("#000002"), std::string::npos);
    EXPECT_NE(after.substr(0, after.find("#000002")), store.substr(0, store.find("#000002")));
    EXPECT_EQ(after.substr(after.find("#000002")), second);
    EXPECT_FALSE(Exists(Cache(1)));
    EXPECT_EQ(ReadAll(Cache(2)), cache2);
    // Still two objects of two tags.
    int tagged = 0;
    for (const TVectorRecord& r : test::RecordsOf(Objects())) tagged += r.kind == 11 ? 1 : 0;
    EXPECT_EQ(tagged, 2);
}

TEST_P(FormHarness, TheRebuildGivesTheReliefOfAFreshApplyCachedOrComputed) {
    ApplyNew();
    const std::string fresh = Relief();
    const std::string cache = ReadAll(Cache(1));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), fresh);
    // Without its layer the object is computed again, and its layer comes
    // back the same.
    EraseIfExists(Cache(1));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(Relief(), fresh);
    // (Its header copies the relief's range of the moment.)
    EXPECT_EQ(test::ReliefHeights(ReadAll(Cache(1))), test::ReliefHeights(cache));
}

TEST_P(FormHarness, AnInactiveObjectIsSkippedByTheRebuild) {
    ApplyNew();
    PickObject(1);
    GetParam().makeInactive(1);
    RebuildReliefFromObjects(1);
    for (i16 v : Heights()) ASSERT_EQ(v, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, FormHarness, ::testing::ValuesIn(FormHarnessRows()),
                         [](const ::testing::TestParamInfo<FormHarnessRow>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace quor
