// The object commands' parts without a session: the two icon menus against
// the op table, a menu item starting its op's tool as a new object, the
// untagging of a dissolve, and the delete that stops when the layer's backup
// cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "drawing/SelectionState.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "relief/ReliefBackups.h"
#include "relief_tools/ReliefObjectCommands.h"
#include "relief_tools/ReliefObjectMenus.h"
#include "relief_tools/ReliefObjectTestSupport.h"
#include "support/Headless.h"
#include "support/Recorders.h"

namespace quor {
namespace {

TEST(ReliefToolMenus, ItemsFollowTheOpTablesMenuColumn) {
    const struct {
        std::span<const TReliefMenuItem> items;
        char menu;
        std::size_t count;
    } menus[] = {{ReliefPatternMenuItems(), 'P', 11}, {ReliefSpecialFormsMenuItems(), 'S', 15}};
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        ASSERT_EQ(m.items.size(), m.count);
        for (std::size_t k = 0; k < m.items.size(); ++k) {
            const TReliefOpRow* row = ReliefOpRowOf(m.items[k].op);
            ASSERT_NE(row, nullptr) << k;
            EXPECT_EQ(row->menu, m.menu) << k;
            EXPECT_EQ(row->menuItem, i8(k + 1)) << k;
            EXPECT_FALSE(std::string(m.items[k].icon).empty());
        }
        // Every op of the table with this menu has its item.
        std::size_t inTable = 0;
        for (const TReliefOpRow& row : ReliefOpRows()) inTable += row.menu == m.menu;
        EXPECT_EQ(inTable, m.count);
    }
}

int gOcStarted = 0, gOcStartFlag = -1;
void OcRecordStart(u8 flag) {
    ++gOcStarted;
    gOcStartFlag = flag;
}

class ReliefToolMenuStart : public test::HeadlessTest {};

TEST_F(ReliefToolMenuStart, AnItemStartsItsOpsToolAsANewObject) {
    ClearReliefObjectTypes();
    gOcStarted = 0;
    RegisterReliefObjectType(-957, {.tool = OcRecordStart, .reEdit = nullptr, .reapply = nullptr});
    StartReliefToolFromMenu(-957, 1736);
    EXPECT_EQ(gOcStarted, 1);
    EXPECT_EQ(gOcStartFlag, 1);
    // An op without its tool starts nothing.
    StartReliefToolFromMenu(-984, 1736);
    EXPECT_EQ(gOcStarted, 1);
    ClearReliefObjectTypes();
}

TEST(ReliefObjectDissolve, PenUpDrawsBecomeMovesAndEveryTagGoes) {
    std::vector<TVectorRecord> r = {test::Rec(11, 0, 0, -1003), test::Rec(10, 1, 0),
                                    test::Rec(10, 5, 0, -10000), test::Rec(10, 6, 0, -10000.5f),
                                    test::Rec(10, 7, 0, -9999), test::Rec(11, 9, 9, -1004), test::Rec(10, 9, 8, 2.5f)};
    UnlinkRecords(r.data(), i32(r.size()));
    const u8 kinds[] = {11, 10, 11, 11, 10, 11, 10};
    const f32 z[] = {0, 0, 0, 0, 0, 0, 2.5f};
    for (std::size_t k = 0; k < r.size(); ++k) {
        const u8 kind = r[k].kind;
        const f32 value = r[k].value;
        EXPECT_EQ(kind, kinds[k]) << k;
        EXPECT_EQ(value, z[k]) << k;
    }
}

class ReliefObjectDelete : public test::HeadlessTest {};

// The backup the cancel would restore cannot be written: nothing is picked,
// the layer stays and text 8 says so.
TEST_F(ReliefObjectDelete, StopsBeforeThePickWhenTheLayerBackupFails) {
    const std::string objects = ReliefObjectLayerFile;
    ReliefObjectLayerFile = LayerTmpName(3);
    const std::string layer = test::RecordBytes(test::Square(2, 2, 6, -1001));
    WriteAll(RunPath("Layer3.TMP"), layer);
    std::filesystem::create_directory(RunPath("Layer3.BAK"));
    test::BoxRecorder boxes;
    DeleteReliefObject();
    EXPECT_EQ(ReadAll(RunPath("Layer3.TMP")), layer);
    EXPECT_FALSE(SelectionPresent);
    ASSERT_FALSE(boxes.Texts().empty());
    EXPECT_EQ(boxes.Texts().back(), MessageText(kMsgReliefWriteFailed, -39));
    ReliefObjectLayerFile = objects;
}

}  // namespace
}  // namespace quor
