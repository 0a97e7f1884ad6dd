// Programs a test starts as processes: the program's own exit code through
// a wrapper script (helpers such as xvfb-run and timeout return codes of
// their own), and waits for what such a process writes, bounded generously
// so that a slow machine only takes longer.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace quor::test {

// The words that start a program under the wrapper: append the program and
// its arguments. The program's exit code goes to codeFile (written whole,
// once the program has ended), its process id to pidFile before it starts.
inline std::string ExitCodeWrapper(const std::string& codeFile, const std::string& pidFile) {
    return "sh '" + std::string(QUOR_SOURCE_DIR) + "/tests/support/exit_code.sh' '" + codeFile + "' '" + pidFile + "' ";
}

// The exit code the wrapper wrote; -1 when there is none (the program has
// not ended, or the wrapper itself was ended before it could write it).
inline int RecordedExitCode(const std::string& codeFile) {
    std::ifstream in(codeFile);
    int code = -1;
    if (!(in >> code)) return -1;
    return code;
}

// Polls until done() holds or limit has passed; whether it holds.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A document handler (xdg-open) put first on PATH for the life of the
// object: it writes the arguments it was given, one a line, to opened.txt
// in dir (ending in a slash). Opened() waits for the handler's whole line,
// since it runs on its own.
class FakeDocumentHandler {
public:
    explicit FakeDocumentHandler(const std::string& dir) : dir_(dir) {
        std::filesystem::create_directories(dir + "bin");
        std::ofstream(dir + "bin/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir << "opened.txt\"\n";
        std::filesystem::permissions(dir + "bin/xdg-open", std::filesystem::perms::owner_all);
        oldPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (dir + "bin:" + oldPath_).c_str(), 1);
    }
    ~FakeDocumentHandler() { setenv("PATH", oldPath_.c_str(), 1); }
    FakeDocumentHandler(const FakeDocumentHandler&) = delete;
    FakeDocumentHandler& operator=(const FakeDocumentHandler&) = delete;
    std::string Opened() const {
        const auto text = [this] {
            std::ifstream in(dir_ + "opened.txt");
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        WaitUntil([&] { return text().find('\n') != std::string::npos; }, std::chrono::seconds(60));
        return text();
    }

private:
    std::string dir_, oldPath_;
};

}  // namespace quor::test
