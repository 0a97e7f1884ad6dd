// One level's byte stream: blocks made as far as data are written, the
// stored size as the high-water mark, and the errors that stay until the
// level is freed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/UndoLevel.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

namespace quor {
namespace {

class UndoLevelTest : public test::RunDirTest {
protected:
    test::BoxRecorder boxes_;
};

TEST_F(UndoLevelTest, StreamAcrossBlocks) {
    TUndoLevel level;
    std::string data(70000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 31 % 251);
    EXPECT_EQ(UndoLevelWrite(level, data.data(), i32(data.size())), 70000);
    EXPECT_EQ(level.size, 70000);
    EXPECT_EQ(level.blocks.size(), 3u);
    // Overwriting inside keeps the size; reads stop at it.
    UndoLevelSeek(level, 10);
    EXPECT_EQ(UndoLevelWrite(level, "xyz", 3), 3);
    EXPECT_EQ(level.size, 70000);
    data.replace(10, 3, "xyz");
    UndoLevelSeek(level, 0);
    std::string back(80000, '\0');
    EXPECT_EQ(UndoLevelRead(level, back.data(), 80000), 70000);
    EXPECT_EQ(back.substr(0, 70000), data);
    EXPECT_EQ(UndoLevelRead(level, back.data(), 1), 0);

    TUndoLevel moved;
    MoveUndoLevel(level, moved);
    EXPECT_TRUE(UndoLevelEmpty(level));
    EXPECT_EQ(moved.size, 70000);
    FreeUndoLevel(moved);
    EXPECT_TRUE(UndoLevelEmpty(moved));

    // A freed level's blocks serve the next writes; what those do not cover
    // reads as zeros, not as the old bytes.
    TUndoLevel next;
    UndoLevelSeek(next, 10);
    EXPECT_EQ(UndoLevelWrite(next, "ab", 2), 2);
    UndoLevelSeek(next, 40000);
    UndoLevelSeek(next, 0);
    EXPECT_EQ(UndoLevelRead(next, back.data(), 20), 20);
    EXPECT_EQ(back.substr(0, 20), std::string(10, '\0') + "ab" + std::string(8, '\0'));
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(UndoLevelTest, ErrorsStayUntilTheLevelIsFreed) {
    struct Case {
        const char* name;
        void (*run)(TUndoLevel& level, TUndoLevel& other);
        i16 error;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"a write past the last block",
         [](TUndoLevel& l, TUndoLevel&) {
             UndoLevelSeek(l, i32(kUndoMaxBytes) - 4);
             EXPECT_EQ(UndoLevelWrite(l, "12345678", 8), 0);
         },
         kUndoNoBlock, "RAM file: no memory to write"},
        {"a read in a block never written",
         [](TUndoLevel& l, TUndoLevel&) {
             UndoLevelSeek(l, 100000);
             EXPECT_EQ(UndoLevelWrite(l, "ab", 2), 2);
             UndoLevelSeek(l, 0);
             char c[4];
             EXPECT_EQ(UndoLevelRead(l, c, 4), 0);
         },
         kUndoLogicError, "RAM file: internal error"},
        {"a move onto a level that is not empty",
         [](TUndoLevel& l, TUndoLevel& other) {
             EXPECT_EQ(UndoLevelWrite(other, "ab", 2), 2);
             EXPECT_EQ(UndoLevelWrite(l, "cd", 2), 2);
             MoveUndoLevel(l, other);
             EXPECT_EQ(other.error, kUndoLogicError);
         },
         kUndoLogicError, "RAM file: internal error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Clear();
        TUndoLevel level, other;
        c.run(level, other);
        EXPECT_EQ(level.error, c.error);
        ASSERT_EQ(boxes_.Texts(), std::vector<std::string>{c.text});
        // Every later operation shows it again and moves nothing.
        char b[2];
        EXPECT_EQ(UndoLevelWrite(level, "zz", 2), 0);
        UndoLevelSeek(level, 0);
        EXPECT_EQ(UndoLevelRead(level, b, 2), 0);
        EXPECT_EQ(boxes_.Boxes().size(), 4u);
        FreeUndoLevel(level);
        EXPECT_EQ(level.error, 0);
        EXPECT_EQ(UndoLevelWrite(level, "zz", 2), 2);
    }
}

}  // namespace
}  // namespace quor
