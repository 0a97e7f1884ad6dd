// The common test fixture: a fresh run directory holding the generated
// run-time data, made current, with the modules initialised and Halt
// throwing ProgramHalted instead of ending the process.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quor::test {

class RunDirTest : public ::testing::Test {
protected:
    RunDirTest();
    void SetUp() override;
    void TearDown() override;

    // The run directory as an operating-system path with a trailing '/'.
    const std::string& RunDir() const { return runDir_; }
    // Path of a file inside the run directory.
    std::string RunPath(const std::string& name) const { return runDir_ + name; }
    // Raw file helpers for checks that must bypass the system's own I/O.
    static std::string ReadAll(const std::string& path);
    static void WriteAll(const std::string& path, const std::string& bytes);
    static bool Exists(const std::string& path);

private:
    std::string runDir_;
    std::string oldCwd_;

    void RemoveRunDir();
};

// Path of a committed fixture or golden file.
std::string FixturePath(const std::string& name);
std::string GoldenPath(const std::string& name);
// Expects got to be the bytes of the golden file name; with
// QUOR_UPDATE_GOLDEN set in the environment it first writes them there.
void ExpectGolden(const std::string& got, const std::string& name);

// Calls fn with the file name and the text of every .cpp and .h file under
// src/, for tests that check what the code spells out.
void ForEachSourceFile(const std::function<void(const std::string& fileName, const std::string& text)>& fn);

}  // namespace quor::test
