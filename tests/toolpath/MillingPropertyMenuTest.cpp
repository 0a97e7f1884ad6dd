// Which entries the milling-property menu offers for a selection, and which
// one it shows as the current setting.
#include <gtest/gtest.h>

#include "support/Fixture.h"
#include "toolpath/MillingPropertyMenu.h"

namespace quor {
namespace {

using MillingPropertyMenuTest = test::RunDirTest;

TEST_F(MillingPropertyMenuTest, EntriesOfTheSelection) {
    auto block = [](const char* line) {
        TPropertyLines b;
        b[0] = line;
        return b;
    };
    struct Case {
        const char* what;
        TContourKinds kinds;
        TPropertyLines block;
        std::array<i16, kMillingMenuEntries> states;
    } cases[] = {
        {"closed, no property", {kContourClosed, 0}, {}, {2, 2, 2, 2, 2, 2, 2, 2, 1, 1}},
        {"closed, breakout inside", {kContourClosed, -1}, {}, {1, 2, 2, 2, 2, 2, 2, 2, 2, 1}},
        {"closed, breakout outside", {kContourClosed, -2}, {}, {2, 1, 2, 2, 2, 2, 2, 2, 2, 1}},
        {"closed, pocket", {kContourClosed, 9}, block("TASCHE "), {2, 2, 1, 2, 2, 2, 2, 2, 2, 1}},
        {"open, support points", {kContourOpen, -4}, {}, {3, 3, 3, 1, 2, 2, 2, 2, 2, 1}},
        {"points, spiral variant 4", {kContourPoint, 3}, block("SPIRBO 2.5 0.5 4"), {3, 3, 3, 3, 2, 1, 2, 2, 2, 1}},
        {"points, spiral variant 2", {kContourPoint, 3}, block("SPIRBO 2.5 0.5 2"), {3, 3, 3, 3, 2, 2, 1, 2, 2, 1}},
        {"points, drill", {kContourPoint, 3}, block("BOHRUN    1.500"), {3, 3, 3, 3, 1, 2, 2, 2, 2, 1}},
        {"closed and points, countersink", {kContourClosed | kContourPoint, 3}, block("SENKUN    1.000"),
         {2, 2, 2, 2, 2, 2, 2, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        TMillingPropertyMenu menu;
        BuildMillingPropertyMenu(menu, c.kinds, c.block);
        for (int k = 0; k < kMillingMenuEntries; ++k)
            EXPECT_EQ(menu.list.States[std::size_t(k)], c.states[std::size_t(k)]) << c.what << ", entry " << k + 1;
        EXPECT_FALSE(menu.list.Captions[std::size_t(kMillingMenuEntries - 1)].Empty()) << c.what;
        EXPECT_TRUE(menu.list.Captions[std::size_t(kMillingMenuEntries)].Empty()) << c.what;
    }
}

}  // namespace
}  // namespace quor
