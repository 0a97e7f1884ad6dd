#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Fixture.h"

namespace {

// Tests that start afresh case by case call SetUp again: each start takes
// the run directory before it along, so that a passing test leaves no
// directory behind (in a memory-backed folder they add up run after run).
class RunDirRestart : public quor::test::RunDirTest {};

TEST_F(RunDirRestart, EachFreshStartTakesTheDirectoryBeforeAlong) {
    namespace fs = std::filesystem;
    const std::string first = RunDir();
    WriteAll(RunPath("case.txt"), "first case");
    SetUp();
    const std::string second = RunDir();
    EXPECT_NE(second, first);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(fs::is_directory(second));
    EXPECT_FALSE(fs::exists(second + "case.txt"));
    EXPECT_EQ(fs::current_path().string() + "/", second);
}

}  // namespace
