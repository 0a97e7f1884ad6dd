#include "platform/Process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Cp1252.h"
#include "platform/PascalFile.h"

extern char** environ;

namespace quor {

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> out;
    std::string cur;
    bool inArg = false, quoted = false;
    for (char ch : line) {
        if (ch == '"') {
            quoted = !quoted;
            inArg = true;
        } else if (!quoted && (ch == ' ' || ch == '\t')) {
            if (inArg) out.push_back(cur);
            cur.clear();
            inArg = false;
        } else {
            cur.push_back(ch);
            inArg = true;
        }
    }
    if (inArg) out.push_back(cur);
    return out;
}

i32 StartProcess(const std::vector<std::string>& argv, std::string* error) {
    return StartProcessIn(argv, std::string(), error);
}

i32 StartProcessIn(const std::vector<std::string>& argv, const std::string& workDir, std::string* error) {
    ReapProcesses();
    if (argv.empty() || argv[0].empty()) {
        if (error) *error = "no program given";
        return 0;
    }
    std::vector<std::string> args;
    for (const std::string& a : argv) args.push_back(Cp1252ToUtf8(a));
    // A program given with a path is a system path: drive letter dropped,
    // names resolved without regard to case. A bare name is looked up on PATH.
    const std::string& prog = argv[0];
    std::string os;
    bool hasPath = prog.find_first_of("\\/") != std::string::npos || (prog.size() >= 2 && prog[1] == ':');
    if (hasPath && sys::ToOsPath(prog, false, os) == 0) args[0] = os;
    else
        for (char& c : args[0])
            if (c == '\\') c = '/';
    std::vector<char*> ptrs;
    for (std::string& a : args) ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string dir;
    if (!workDir.empty()) {
        std::string folder = workDir;
        while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
        if (sys::ToOsPath(folder, false, dir) != 0) dir = Cp1252ToUtf8(folder);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }
    int rc = posix_spawnp(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (error) *error = args[0] + ": " + std::strerror(rc);
        return 0;
    }
    return i32(pid);
}

namespace {

i32 CodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

bool WaitProcess(i32 pid, i32& exitCode) {
    exitCode = -1;
    if (pid <= 0) return false;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid_t(pid), &status, 0);
        if (r == pid_t(pid)) break;
        if (r < 0 && errno == EINTR) continue;
        return false;
    }
    exitCode = CodeOf(status);
    return true;
}

bool ProcessEnded(i32 pid, i32& exitCode) {
    exitCode = -1;
    if (pid <= 0) return true;
    int status = 0;
    pid_t r = waitpid(pid_t(pid), &status, WNOHANG);
    if (r == 0) return false;
    if (r == pid_t(pid)) exitCode = CodeOf(status);
    return true;
}

void ReapProcesses() {
    int status;
    while (waitpid(-1, &status, WNOHANG) > 0) {
    }
}

}  // namespace quor
