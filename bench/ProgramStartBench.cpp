// The program's start as a user waits for it: the program itself started
// as its own process (the run directory's executable, a prepared working
// directory), timed from the start of the process to
// - its first frame on a virtual display (Xvfb started once for the
//   benchmark; the program's "first frame" line of QUOR_START_TIMES, less
//   the start pause it reports, which waits for the user);
// - the first line of a headless script: the same line on the headless
//   backend, where the main loop takes its first input (the script's quit
//   waits 3 s of virtual time, past the start pause);
// - the end of that headless start and quit (the exit procedure and its
//   verified parameter save included).
// Medians of the iterations; max_rss_mb the largest resident size a run
// reached. The first start in an empty working directory (the run-time data
// copied in) is not timed: every iteration starts in the same prepared one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScratchDir.h"

namespace {

// One run of the program: milliseconds from its start to the first frame
// (the start pause left out) and to its end; -1 where it never came.
struct ProgramStartRun {
    double firstFrameMs = -1;
    double endMs = -1;
    double pauseMs = 0;
    long maxRssKb = 0;
    int code = -1;
};

std::string ProgramStartProgram() { return std::string(QUOR_BENCH_RUN_DIR) + "/quor"; }

double ProgramStartMsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Starts the program with args and the environment entries env (NAME=value)
// added; stops it with SIGTERM once its first frame is reported when asked.
// With a window the start pause is real time and is left out of the first
// frame's time; headless it passes on the virtual clock.
ProgramStartRun ProgramStartOnce(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                 bool stopAtFirstFrame, bool realPause = false) {
    ProgramStartRun run;
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return run;
    std::vector<std::string> all{ProgramStartProgram()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        dup2(pipeFd[1], 2);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    if (pid < 0) {
        close(pipeFd[0]);
        return run;
    }
    std::string err;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(pipeFd[0], buf, sizeof buf);
        if (n <= 0) break;
        err.append(buf, std::size_t(n));
        const std::size_t at = err.find("quor: first frame at");
        if (run.firstFrameMs < 0 && at != std::string::npos && err.find('\n', at) != std::string::npos) {
            run.firstFrameMs = ProgramStartMsSince(t0);
            unsigned pause = 0;
            const std::size_t p = err.find("start pause ", at);
            if (p != std::string::npos && std::sscanf(err.c_str() + p, "start pause %u", &pause) == 1)
                run.pauseMs = pause;
            if (realPause) run.firstFrameMs -= run.pauseMs;
            if (stopAtFirstFrame) kill(pid, SIGTERM);
        }
    }
    close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.endMs = ProgramStartMsSince(t0);
    run.maxRssKb = usage.ru_maxrss;
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

double ProgramStartMedian(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A working directory the program has started in once (its run-time data
// copied in, its settings and work files made), and a script file.
struct ProgramStartDir {
    quor::bench::ScratchDir scratch;
    std::string dir, script;
    bool ready = false;
    explicit ProgramStartDir(const char* scriptText) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd) == nullptr) return;
        dir = std::string(cwd) + "/work";
        script = std::string(cwd) + "/start.script";
        if (FILE* f = std::fopen(script.c_str(), "w")) {
            std::fputs(scriptText, f);
            std::fclose(f);
        }
        const ProgramStartRun first =
            ProgramStartOnce({"--workdir", dir, "--headless", "--script", script}, {"SDL_AUDIODRIVER=dummy"}, false);
        ready = first.code == 255;
    }
};

void ProgramStartCounters(benchmark::State& state, const std::vector<double>& frame, const std::vector<double>& end,
                          long rssKb) {
    state.counters["first_frame_ms"] = ProgramStartMedian(frame);
    state.counters["end_ms"] = ProgramStartMedian(end);
    state.counters["max_rss_mb"] = double(rssKb) / 1024.0;
}

// Headless: the script's first line and the whole start and quit.
void BM_ProgramStartHeadless(benchmark::State& state) {
    ProgramStartDir work("wait 3000\nquit\n");
    if (!work.ready) {
        state.SkipWithError("the program did not start and end headless (is the run directory built?)");
        return;
    }
    std::vector<double> frame, end;
    long rss = 0;
    for (auto _ : state) {
        const ProgramStartRun r = ProgramStartOnce({"--workdir", work.dir, "--headless", "--script", work.script},
                                                   {"SDL_AUDIODRIVER=dummy", "QUOR_START_TIMES=1"}, false);
        if (r.code != 255 || r.firstFrameMs < 0) {
            state.SkipWithError("the headless run did not end with the quit message");
            return;
        }
        frame.push_back(r.firstFrameMs);
        end.push_back(r.endMs);
        rss = std::max(rss, r.maxRssKb);
        state.SetIterationTime(r.endMs / 1000.0);
    }
    ProgramStartCounters(state, frame, end, rss);
}

// A virtual display of our own: Xvfb on the first free display number.
struct ProgramStartDisplay {
    pid_t pid = -1;
    std::string display;
    ProgramStartDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            const std::string fd = std::to_string(fds[1]);
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, 1);
                dup2(devNull, 2);
            }
            close(fds[0]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[64];
        ssize_t n = pid > 0 ? read(fds[0], buf, sizeof buf - 1) : 0;
        close(fds[0]);
        if (n > 0) {
            buf[n] = 0;
            display = std::string(":") + std::to_string(std::atoi(buf));
        }
    }
    ~ProgramStartDisplay() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Under Xvfb: the first frame in the window; the program is then told to
// quit (SIGTERM, as the desktop's logout does).
void BM_ProgramStartFirstFrameXvfb(benchmark::State& state) {
    ProgramStartDir work("wait 3000\nquit\n");
    ProgramStartDisplay x;
    if (!work.ready || x.display.empty()) {
        state.SkipWithError("no run directory or no Xvfb");
        return;
    }
    std::vector<double> frame, end;
    long rss = 0;
    for (auto _ : state) {
        const ProgramStartRun r =
            ProgramStartOnce({"--workdir", work.dir},
                             {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "QUOR_START_TIMES=1"},
                             true, true);
        if (r.firstFrameMs < 0) {
            state.SkipWithError("no first frame");
            return;
        }
        frame.push_back(r.firstFrameMs);
        end.push_back(r.endMs);
        rss = std::max(rss, r.maxRssKb);
        state.SetIterationTime(r.firstFrameMs / 1000.0);
    }
    ProgramStartCounters(state, frame, end, rss);
}

}  // namespace

BENCHMARK(BM_ProgramStartHeadless)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramStartFirstFrameXvfb)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
