// The relief layer insert: layer 2's relief (a cylinder contour) inserted
// into layer 1 (another one) with ADD gives the sum of both layers' reliefs
// and leaves layer 1 current, no parked file and the flag clear; the
// default source layers; an insert object met while its layer is being
// inserted shows the nesting message and the rest of that layer is still
// merged; a stored layer of another grid is rebuilt, not merged; a layer
// number out of range from a damaged line merges nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/MessageTexts.h"
#include "relief/NewReliefDialog.h"
#include "relief/ReliefGrid.h"
#include "relief_forms/LayerInsertMenu.h"
#include "relief_forms/CylinderContourForm.h"
#include "relief_forms/ReliefFormTestSupport.h"
#include "toolpath/ReliefObjectProps.h"

namespace quor {
namespace {

using test::Rec;

class LayerInsert : public test::FormToolTest {
protected:
    void SetUp() override {
        test::FormToolTest::SetUp();
        layers_ = LayerCount;
        layer_ = ReliefObjectLayer;
        LayerCount = 10;
        RegisterReliefObjectType(ptKozyli, {.tool = nullptr, .reEdit = nullptr,
                                            .reapply = ReapplyCylinderContourObject});
        RegisterReliefObjectType(ptEinfueg, {.tool = nullptr, .reEdit = nullptr,
                                             .reapply = ReapplyLayerInsertObject});
        std::vector<TVectorRecord> arc;
        for (int k = 0; k <= 20; ++k) {
            const f32 d = 3.0f * f32(k) / 20;
            arc.push_back(Rec(10, d, std::sqrt(9.0f - d * d)));
        }
        WriteAll(RunPath("arc.TMP"), test::RecordBytes(arc));
        TMessageBoxHooks h = GetMessageBoxHooks();
        hooks_ = h;
        h.show = [](std::string_view, std::string_view text, u16) -> i32 {
            Shown().push_back(std::string(text));
            return kIdOk;
        };
        SetMessageBoxHooks(h);
        Shown().clear();
    }
    void TearDown() override {
        SetMessageBoxHooks(hooks_);
        ReliefObjectLayer = layer_;
        LayerCount = layers_;
        test::FormToolTest::TearDown();
    }
    static std::vector<std::string>& Shown() {
        static std::vector<std::string> s;
        return s;
    }
    // An object of the current layer from a contour and its line's writer.
    template <typename Write>
    void AddObject(const std::vector<TVectorRecord>& contour, Write write) {
        WriteAll(RunPath("VekAR1.TMP"), test::RecordBytes(contour));
        write();
        TransferVectorFile(kObjectSelectionFile, ReliefObjectLayerFile, 0, -1);
    }
    void AddCylinder(f32 x1, f32 y1, f32 x2, f32 y2) {
        const std::string profile = RunPath("arc.TMP");
        AddObject(test::Square(1, 1, 17), [&] {
            WriteKozyliProps(kObjectSelectionFile, profile, 0, x1, y1, x2, y2, cmAdd);
        });
    }
    std::vector<i16> LayerRelief(u16 layer) {
        SwitchCurrentLayer(layer, false);
        RebuildReliefFromObjects(1);
        return test::ReliefHeights(Relief());
    }
    u8 layers_ = 0;
    u16 layer_ = 0;
    TMessageBoxHooks hooks_;
};

TEST_F(LayerInsert, DefaultSourceLayers) {
    EXPECT_EQ(DefaultSourceLayer(0), 1);
    EXPECT_EQ(DefaultSourceLayer(3), 2);
}

TEST_F(LayerInsert, LayerTwoInsertedIntoLayerOneGivesTheSumOfBoth) {
    SwitchCurrentLayer(2, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddCylinder(4, 9, 14, 9);
    SwitchCurrentLayer(1, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddCylinder(9, 3, 9, 15);
    const std::vector<i16> two = LayerRelief(2), one = LayerRelief(1);
    const std::string before = Relief();
    const i32 n = NextPropertyNumber();
    Shown().clear();
    InsertReliefLayer(2, cmAdd, false, n);
    EXPECT_TRUE(Shown().empty()) << (Shown().empty() ? "" : Shown()[0]);
    const std::vector<i16> got = test::ReliefHeights(Relief());
    ASSERT_EQ(got.size(), one.size());
    int both = 0;
    for (std::size_t k = 0; k < got.size(); ++k) {
        ASSERT_EQ(got[k], one[k] + two[k]) << k;
        both += one[k] > 0 && two[k] > 0 ? 1 : 0;
    }
    EXPECT_GT(both, 4);
    EXPECT_EQ(ReliefObjectLayer, 1);
    EXPECT_FALSE(Exists(RunPath("RelLay1.TMR")));
    EXPECT_FALSE(LayerInsertInProgress);
    EXPECT_TRUE(Exists(Cache(n)));
    // Merging it again from the stored layer with COPY gives layer 2.
    WriteAll(RunPath("RELAR0.TMR"), before);
    ASSERT_TRUE(StoredLayerMatches(n));
    ReapplyObjectLayer(n, cmCopy);
    EXPECT_EQ(test::ReliefHeights(Relief()), two);
}

TEST_F(LayerInsert, ANestedInsertIsRefusedAndTheRestOfTheLayerMerged) {
    SwitchCurrentLayer(2, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddCylinder(4, 9, 14, 9);
    // An insert object of layer 3 on layer 2, its stored layer missing.
    AddObject(LayoutRectangle(), [] { WriteEinfugProps(kObjectSelectionFile, 3, cmAdd); });
    SwitchCurrentLayer(1, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    const std::vector<i16> flat(1600, 0);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), flat));
    const i32 n = NextPropertyNumber();
    Shown().clear();
    InsertReliefLayer(2, cmAdd, false, n);
    ASSERT_FALSE(Shown().empty());
    for (const std::string& m : Shown()) SCOPED_TRACE(m);
    EXPECT_NE(Shown()[0].find("Layer#3 > Layer#2"), std::string::npos) << Shown()[0];
    EXPECT_NE(Shown()[0].find(LayerInsertNestedText()), std::string::npos);
    const std::vector<i16> got = test::ReliefHeights(Relief());
    int raised = 0;
    for (i16 v : got) raised += v > 0 ? 1 : 0;
    EXPECT_GT(raised, 20);
    EXPECT_FALSE(LayerInsertInProgress);
}

TEST_F(LayerInsert, AStaleStoredLayerIsRebuiltAndABadLayerNumberMergesNothing) {
    SwitchCurrentLayer(2, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddCylinder(4, 9, 14, 9);
    const std::vector<i16> two = LayerRelief(2);
    SwitchCurrentLayer(1, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddObject(LayoutRectangle(), [] { WriteEinfugProps(kObjectSelectionFile, 2, cmAdd); });
    // A stored layer of another grid (the relief resized since).
    test::ReliefSpec other = test::FormReliefSpec();
    other.rows = 20;
    WriteAll(Cache(2), test::ReliefFileBytes(other, std::vector<i16>(800, 5)));
    EXPECT_FALSE(StoredLayerMatches(2));
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), two);
    // A damaged line's layer number: message 58, nothing merged.
    const std::string before = Relief();
    Shown().clear();
    InsertReliefLayer(999, cmAdd, false, 7);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], MessageText(kMsgLayerInsertUnusable, -79));
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(ReliefObjectLayer, 1);
    EXPECT_FALSE(Exists(Cache(7)));
    // A parking place that cannot be taken (a folder of that name): the
    // working relief stays, a message, nothing merged, the flag clear.
    std::filesystem::create_directories(RunPath("RelLay1.TMR") + "/x");
    Shown().clear();
    InsertReliefLayer(2, cmAdd, false, 8);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Relief(), before);
    EXPECT_EQ(ReliefObjectLayer, 1);
    EXPECT_FALSE(LayerInsertInProgress);
}

TEST_F(LayerInsert, TheToolInsertsTheLayerBelowAndStoresItsObject) {
    SwitchCurrentLayer(2, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    AddCylinder(4, 9, 14, 9);
    const std::vector<i16> two = LayerRelief(2);
    SwitchCurrentLayer(3, false);
    CreateEmptyFile(ReliefObjectLayerFile);
    WriteAll(RunPath("RELAR0.TMR"), test::ReliefFileBytes(test::FormReliefSpec(), std::vector<i16>(1600, 0)));
    Shown().clear();
    Script(Entry(kLayerInsertEntryApply) + "wait 300\n");
    ReliefToolLayerInsert(1);
    test::Drain(Backend());
    EXPECT_TRUE(Shown().empty()) << (Shown().empty() ? "" : Shown()[0]);
    EXPECT_EQ(test::ReliefHeights(Relief()), two);
    EXPECT_NE(Store().find("\r\nEINF"), std::string::npos) << Store();
    const std::vector<TVectorRecord> stored = test::RecordsOf(Objects());
    ASSERT_EQ(stored.size(), 5u);
    const f32 right = LayoutLimits.max.x;
    EXPECT_EQ(f32(stored[2].x), right);
    // The rebuild merges the stored layer: the same relief.
    const std::string applied = Relief();
    RebuildReliefFromObjects(1);
    EXPECT_EQ(test::ReliefHeights(Relief()), two);
    (void)applied;
}

}  // namespace
}  // namespace quor
