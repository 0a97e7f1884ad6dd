// The exported NC programs read back by LinuxCNC's rs274: the interpreter
// run on a program in a run directory, and the program a scripted run
// exported, found by its name, read by it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace quor::test {

// Runs rs274 on the program in the run directory dir (ending in a slash)
// with the tool table and, when vars is not empty, that parameter file;
// true when it ran without an error. calls gets its canonical calls.
inline bool InterpretWithRs274(const std::string& dir, const std::string& program, const std::string& tools,
                               std::string& calls, const std::string& vars = {}) {
    auto put = [](const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    auto get = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    put(dir + "prog.ngc", program);
    put(dir + "tools.tbl", tools);
    if (!vars.empty()) put(dir + "params.var", vars);
    std::remove((dir + "calls.txt").c_str());
    const std::string varOption = vars.empty() ? std::string() : " -v '" + dir + "params.var'";
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' rs274 -g" + varOption + " -t '" + dir + "tools.tbl' '" + dir +
                            "prog.ngc' '" + dir + "calls.txt' > '" + dir + "rs274.log' 2>&1";
    const int rc = std::system(cmd.c_str());
    calls = get(dir + "calls.txt");
    return rc == 0 && get(dir + "rs274.log").find("rror") == std::string::npos;
}

// The text of the file named stem (any extension) below dir, the last the
// walk finds; empty when there is none.
inline std::string ExportedProgram(const std::string& dir, const std::string& stem) {
    std::string program;
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
        if (f.is_regular_file() && f.path().stem() == stem) {
            std::ifstream in(f.path(), std::ios::binary);
            program.assign(std::istreambuf_iterator<char>(in), {});
        }
    return program;
}

// The program a run exported as stem below its run directory dir, read by
// rs274 with the tool table tools; calls gets the canonical calls and,
// when given, program the program's text. Fails the test when no such
// program was written (context tells the run's story) or rs274 reports an
// error (its log and the program's start shown): call it inside
// ASSERT_NO_FATAL_FAILURE.
inline void ReadExportWithRs274(const std::string& dir, const std::string& stem, const std::string& tools,
                                std::string& calls, const std::string& context = std::string(),
                                std::string* program = nullptr) {
    const std::string text = ExportedProgram(dir, stem);
    if (program) *program = text;
    ASSERT_FALSE(text.empty()) << "no program " << stem << "\n" << context;
    const bool read = InterpretWithRs274(dir, text, tools, calls);
    std::ifstream log(dir + "rs274.log", std::ios::binary);
    ASSERT_TRUE(read) << std::string(std::istreambuf_iterator<char>(log), {}) << text.substr(0, 2000);
}

}  // namespace quor::test
