// The program as a process: a scripted headless run on an empty working
// directory, the start without a display, and the real window under Xvfb
// ended by the quit signal.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "fonts/TextStore.h"
#include "foundation/settings/ParamStore.h"
#include "support/ChildProcess.h"
#include "support/Fixture.h"
#include "support/TextStoreFiles.h"

namespace quor {
namespace {

namespace fs = std::filesystem;

class ProgramProcess : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        program_ = std::string(QUOR_RUN_DIR) + "/quor";
        if (!Exists(program_)) GTEST_SKIP() << "the program is not built";
    }
    // Runs a shell command line; returns the exit code of the program.
    static int Shell(const std::string& cmd) {
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    std::string program_;
};

TEST_F(ProgramProcess, ScriptEndIsTheQuitMessageWithCode255) {
    const std::string work = RunDir() + "work";
    fs::create_directories(work);
    // A complete installation: no start-up box waits for an answer.
    for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
        WriteAll(work + "/" + f, std::string(64, 'x'));
    WriteAll(RunPath("script.txt"), "wait 3000\nmove 500 500\n");
    const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ + "' --headless --workdir '" +
                         work + "' --script '" + RunPath("script.txt") + "' 2> '" + RunPath("err.txt") + "'");
    EXPECT_EQ(rc, 255) << ReadAll(RunPath("err.txt"));
    EXPECT_NE(ReadAll(RunPath("err.txt")).find("the input script ended"), std::string::npos);
    // The run-time data was copied in, the session set up and saved.
    EXPECT_TRUE(Exists(work + "/QUOR.TX0"));
    EXPECT_TRUE(Exists(work + "/QUOR.TXT"));
    EXPECT_FALSE(Exists(work + "/quor"));
    EXPECT_TRUE(fs::is_directory(work + "/PROJECT"));
    EXPECT_TRUE(Exists(work + "/Layer0.TMP"));
    EXPECT_NE(ReadAll(work + "/MENUREC.TXT").find("#0000 : Start Ver.:"), std::string::npos);
    EXPECT_EQ(ReadAll(work + "/QUOR.PAR").size(), std::size_t(kParamBlockSize));
    // An empty store needs no repair: no data-error box.
    EXPECT_EQ(ReadAll(work + "/MENUREC.TXT").find("Textdatenfehler"), std::string::npos);
    EXPECT_NE(ReadAll(work + "/MENUREC.TXT").find("#9806 : SPar Ne=10.000"), std::string::npos);
}

// The program itself loads, repairs and logs the text store at start and
// draws its lines (with no palette module in the program yet they are drawn
// in colour code 0, so the picture is only written here).
TEST_F(ProgramProcess, StartRepairsAndLogsTheTextStore) {
    const std::string work = RunDir() + "work";
    fs::create_directories(work);
    for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
        WriteAll(work + "/" + f, std::string(64, 'x'));
    WriteAll(work + "/HS01.TMP", test::StoreNeedingRepair());
    WriteAll(RunPath("script.txt"), "answer ok\nwait 3000\nmove 500 500\npng " + RunPath("view.png") + "\n");
    const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ + "' --headless --workdir '" +
                         work + "' --script '" + RunPath("script.txt") + "' 2> '" + RunPath("err.txt") + "'");
    EXPECT_EQ(rc, 255) << ReadAll(RunPath("err.txt"));
    const std::string log = ReadAll(work + "/MENUREC.TXT");
    EXPECT_NE(log.find("#0000 : Layerdatenfehler= 0 Textdatenfehler= 2"), std::string::npos) << log;
    EXPECT_NE(log.find("#9805 : SPar Gr=150.000"), std::string::npos) << log;
    EXPECT_NE(log.find("#9806 : SPar Ne=5000.000"), std::string::npos) << log;
    const std::string store = ReadAll(work + "/HS01.TMP");
    ASSERT_GE(store.size(), std::size_t(kTextHeaderSize));
    TTextBlockHeader h;
    std::memcpy(&h, store.data(), sizeof h);
    EXPECT_EQ(+h.lineCount, kMaxTextLines);
    EXPECT_EQ(+h.Ne, 10.0f);
    EXPECT_TRUE(Exists(RunPath("view.png")));
    EXPECT_EQ(ReadAll(RunPath("err.txt")).find("CamInputServices.textLineToVectors"), std::string::npos);
}

TEST_F(ProgramProcess, WithoutADisplayOneLineSaysHowToRunIt) {
    const int rc = Shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                         "timeout 300 '" + program_ + "' --workdir '" + RunDir() + "work' 2> '" + RunPath("err.txt") + "'");
    const std::string err = ReadAll(RunPath("err.txt"));
    EXPECT_EQ(rc, 1) << err;
    // What helps: the script mode, or a virtual display one can look at.
    EXPECT_NE(err.find("--headless --script"), std::string::npos) << err;
    EXPECT_NE(err.find("VNC viewer"), std::string::npos) << err;
    EXPECT_EQ(err.find("xvfb"), std::string::npos) << "a virtual display nobody can see does not help: " << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

// The real window under Xvfb: each quit signal ends the program as the quit
// message does, at the main loop and while the start-up box about missing
// files waits for its answer; the exit procedure saves the settings. The
// code checked is the program's own, recorded by a wrapper around it:
// xvfb-run ends with codes of its own (5 when it cannot clean up its
// temporary directory) whatever the program returned.
TEST_F(ProgramProcess, WindowUnderXvfbEndsOnEachQuitSignalBoxesIncluded) {
    if (Shell("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    struct Case {
        int signal;
        bool inBox;
    };
    const Case cases[] = {{SIGTERM, false}, {SIGTERM, true}, {SIGHUP, true}, {SIGINT, true}};
    auto trace = [](const Case& c) {
        return std::string(strsignal(c.signal)) + (c.inBox ? " in the box" : " at the main loop");
    };
    auto dirOf = [&](const Case& c) { return RunDir() + "x" + std::to_string(&c - cases + 1) + "/"; };
    // The cases run side by side, each with its own display server: most of
    // a case is waiting (the start pause, the exit). xvfb-run -a takes the
    // next free display number when another start took the one it chose.
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c));
        const std::string dir = dirOf(c);
        const std::string work = dir + "work";
        fs::create_directories(work);
        // A complete installation opens no start-up box; with an empty
        // picture archive the box about missing files waits for its answer.
        fs::create_directories(work + "/PROJECT");
        for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
            WriteAll(work + "/" + f, c.inBox && std::string(f) == "TKSBild.DAT" ? "" : std::string(64, 'x'));
        // QUOR_START_TIMES: the program says when its first frame is shown,
        // just before the box opens or the main loop begins. A run that
        // hangs is killed outright: the quit signal timeout sends by default
        // would end it as the test's own signal does.
        const std::string cmd = "cd '" + dir + "' && (ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" SDL_VIDEODRIVER=x11 "
                                "QUOR_START_TIMES=1 timeout -s KILL 150 xvfb-run -a -s '-screen 0 1024x768x24' " +
                                test::ExitCodeWrapper(dir + "code.txt", dir + "pid.txt") + "'" + program_ +
                                "' --workdir '" + work + "' > out.txt 2>&1; echo $? > xvfb-run.txt) &";
        ASSERT_EQ(Shell(cmd), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c));
        const std::string dir = dirOf(c);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return ReadAll(dir + "out.txt").find("quor: first frame at") != std::string::npos; },
            std::chrono::seconds(120)))
            << ReadAll(dir + "out.txt");
    }
    // A moment for the box or the main loop to wait for input; a signal
    // that comes sooner is taken up there all the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c));
        // The program's own process, by its id.
        const int pid = std::atoi(ReadAll(dirOf(c) + "pid.txt").c_str());
        ASSERT_GT(pid, 1);
        ASSERT_EQ(kill(pid, c.signal), 0);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(trace(c));
        const std::string dir = dirOf(c);
        const std::string work = dir + "work";
        ASSERT_TRUE(test::WaitUntil([&] { return test::RecordedExitCode(dir + "code.txt") != -1; },
                                    std::chrono::seconds(120)))
            << "the program did not end\n" << ReadAll(dir + "out.txt");
        EXPECT_EQ(test::RecordedExitCode(dir + "code.txt"), 255) << ReadAll(dir + "out.txt");
        EXPECT_NE(ReadAll(work + "/MENUREC.TXT").find("#0000 : Ende:"), std::string::npos);
        EXPECT_EQ(ReadAll(work + "/QUOR.PAR").size(), std::size_t(kParamBlockSize));
        // xvfb-run and its display server go before the test ends; their
        // exit code is not the program's.
        test::WaitUntil([&] { return !ReadAll(dir + "xvfb-run.txt").empty(); }, std::chrono::seconds(60));
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

class ProgramStartDirs : public ProgramProcess {};

// A working directory that cannot be written has its own code (3) and says
// so, rather than claiming that another copy runs there.
TEST_F(ProgramStartDirs, ReadOnlyDirectoryEndsWithCodeThreeAndSaysWhy) {
    // Root writes into any directory of a writable file system: there the
    // process directory stands for a read-only one.
    const bool root = geteuid() == 0;
    const std::string work = root ? std::string("/proc/self") : RunDir() + "ro";
    if (!root) {
        std::filesystem::create_directories(work);
        std::filesystem::permissions(work, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ +
                         "' --headless --workdir '" + work + "' 2> '" + RunPath("err.txt") + "'");
    if (!root) std::filesystem::permissions(work, std::filesystem::perms::owner_all);
    const std::string err = ReadAll(RunPath("err.txt"));
    EXPECT_EQ(rc, 3) << err;
    EXPECT_NE(err.find("cannot be written"), std::string::npos) << err;
}

// --workdir copies only the shipped run-time data the directory lacks, never
// a previous session's settings, log, lock or work files; a relative script
// is taken from the directory the program was started in.
TEST_F(ProgramStartDirs, WorkdirTakesOnlyShippedDataAndKeepsAnotherSessionsFiles) {
    const std::string prev = RunDir() + "prev", work = RunDir() + "work";
    std::filesystem::create_directories(prev);
    std::filesystem::create_directories(work);
    // A program directory that holds a previous session besides its data.
    for (const auto& e : std::filesystem::directory_iterator(QUOR_RUN_DIR))
        std::filesystem::copy(e.path(), prev + "/" + e.path().filename().string(),
                              std::filesystem::copy_options::recursive);
    for (const char* f : {"QUOR.PAR", "QUORBak.PAR", "MENUREC.TXT", "QUOR.LCK", "Layer0.TMP", "VekAR1.TMP", "HS01.TMP"})
        WriteAll(prev + "/" + f, std::string("previous session ") + f);
    for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"}) WriteAll(work + "/" + f, std::string(64, 'x'));
    WriteAll(RunPath("script.txt"), "wait 3000\nmove 500 500\n");
    const int rc = Shell("cd '" + RunDir() + "' && ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + prev +
                         "/quor' --workdir '" + work + "' --script script.txt 2> '" + RunPath("err.txt") + "'");
    EXPECT_EQ(rc, 255) << ReadAll(RunPath("err.txt"));
    EXPECT_TRUE(Exists(work + "/QUOR.TX0"));
    EXPECT_TRUE(Exists(work + "/QUOR_DE.TX0"));
    EXPECT_TRUE(Exists(work + "/G1500010.QZE"));
    // The new session's own files, not copies of the previous ones.
    EXPECT_EQ(ReadAll(work + "/QUOR.PAR").size(), std::size_t(kParamBlockSize));
    EXPECT_EQ(ReadAll(work + "/MENUREC.TXT").find("previous session"), std::string::npos);
    EXPECT_EQ(ReadAll(work + "/HS01.TMP").find("previous session"), std::string::npos);
    EXPECT_FALSE(Exists(work + "/QUORBak.PAR"));
    // The previous session's files are untouched.
    for (const char* f : {"QUOR.PAR", "QUORBak.PAR", "MENUREC.TXT", "QUOR.LCK", "Layer0.TMP", "VekAR1.TMP", "HS01.TMP"})
        EXPECT_EQ(ReadAll(prev + "/" + f), std::string("previous session ") + f) << f;
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

class ProgramDisplay : public test::RunDirTest {
protected:
    void SetUp() override {
        test::RunDirTest::SetUp();
        program_ = std::string(QUOR_RUN_DIR) + "/quor";
        if (!Exists(program_)) GTEST_SKIP() << "the program is not built";
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        work_ = RunDir() + "work";
        std::filesystem::create_directories(work_);
        for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
            WriteAll(work_ + "/" + f, std::string(64, 'x'));
    }
    static int Shell(const std::string& cmd) {
        int rc = std::system(cmd.c_str());
        return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    }
    // A display server of its own, its number and process id in files.
    void StartDisplay() {
        ASSERT_EQ(Shell("cd '" + RunDir() + "' && (Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> display.txt "
                        "2> xvfb.log & echo $! > xvfb.pid)"),
                  0);
        // The server writes its number once it takes connections.
        test::WaitUntil([&] { return ReadAll(RunPath("display.txt")).find('\n') != std::string::npos; },
                        std::chrono::seconds(60));
        display_ = ReadAll(RunPath("display.txt"));
        while (!display_.empty() && (display_.back() == '\n' || display_.back() == ' ')) display_.pop_back();
        ASSERT_FALSE(display_.empty()) << ReadAll(RunPath("xvfb.log"));
    }
    // Starts the program on that display; waits until it shows its first
    // frame (QUOR_START_TIMES), past the start-up and just before its main
    // loop.
    void StartProgram(const std::string& env = std::string()) {
        ASSERT_EQ(Shell("cd '" + RunDir() + "' && (DISPLAY=:" + display_ + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy " +
                        env + " QUOR_START_TIMES=1 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 240 '" + program_ +
                        "' --workdir '" + work_ + "' > out.txt 2>&1 & echo $! > quor.pid; wait $!; echo $? > rc.txt) &"),
                  0);
        ASSERT_TRUE(test::WaitUntil(
            [&] { return ReadAll(RunPath("out.txt")).find("quor: first frame at") != std::string::npos; },
            std::chrono::seconds(120)))
            << ReadAll(RunPath("out.txt"));
    }
    // The exit code of the program (timeout passes it on); -1 when it did
    // not end.
    int WaitForEnd() {
        test::WaitUntil([&] { return !ReadAll(RunPath("rc.txt")).empty(); }, std::chrono::seconds(120));
        const std::string rc = ReadAll(RunPath("rc.txt"));
        return rc.empty() ? -1 : std::atoi(rc.c_str());
    }
    void StopDisplay() {
        const int pid = std::atoi(ReadAll(RunPath("xvfb.pid")).c_str());
        if (pid > 1) kill(pid, SIGTERM);
    }
    void TearDown() override {
        if (!display_.empty()) StopDisplay();
        test::RunDirTest::TearDown();
    }
    std::string program_, work_, display_;
};

// The display server goes away under a running program: the exit procedure
// still saves the settings.
TEST_F(ProgramDisplay, LostDisplayStillSavesTheSettings) {
    ASSERT_NO_FATAL_FAILURE(StartDisplay());
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_FALSE(Exists(work_ + "/QUOR.PAR")) << "saved only at the end";
    StopDisplay();
    display_.clear();
    const int rc = WaitForEnd();
    EXPECT_EQ(rc, 255) << ReadAll(RunPath("out.txt"));
    EXPECT_NE(ReadAll(RunPath("out.txt")).find("the display was lost"), std::string::npos) << ReadAll(RunPath("out.txt"));
    EXPECT_EQ(ReadAll(work_ + "/QUOR.PAR").size(), std::size_t(kParamBlockSize));
    EXPECT_NE(ReadAll(work_ + "/MENUREC.TXT").find("#0000 : Ende:"), std::string::npos);
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A data file that cannot be copied whole into the working directory (the
// disk is full: here a file-size limit) is removed and reported; no part
// of it stays under its name, so no later start takes it for the real one.
TEST_F(ProgramStartDirs, ShortCopyOfADataFileIsRemovedAndReported) {
    const std::string work = RunDir() + "full";
    const int rc = Shell("cd '" + RunDir() + "' && bash -c \"trap '' XFSZ; ulimit -f 300; ASAN_OPTIONS=\\\"$ASAN_OPTIONS:detect_leaks=0\\\" exec '" +
                         program_ + "' --headless --workdir '" + work + "'\" 2> '" + RunPath("err.txt") + "'");
    const std::string err = ReadAll(RunPath("err.txt"));
    EXPECT_EQ(rc, 3) << err;
    EXPECT_NE(err.find("the incomplete copy is removed"), std::string::npos) << err;
    for (const auto& e : std::filesystem::recursive_directory_iterator(work)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = std::filesystem::relative(e.path(), work).string();
        EXPECT_EQ(rel.find(".part"), std::string::npos) << rel;
        EXPECT_EQ(e.file_size(), std::filesystem::file_size(std::string(QUOR_RUN_DIR) + "/" + rel)) << rel;
    }
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A working directory whose path holds a character the system's file names
// cannot hold gets its own code (5) and a message naming the character.
TEST_F(ProgramStartDirs, PathWithCharactersTheFileNamesCannotHoldIsNamed) {
    const std::string work = RunDir() + "\xD1\x80\xD0\xB0\xD0\xB1\xD0\xBE\xD1\x82\xD0\xB0";  // Cyrillic
    const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ + "' --headless --workdir '" +
                         work + "' 2> '" + RunPath("err.txt") + "'");
    const std::string err = ReadAll(RunPath("err.txt"));
    EXPECT_EQ(rc, 5) << err;
    EXPECT_NE(err.find("\xD1\x80 (U+0440)"), std::string::npos) << err;
    EXPECT_NE(err.find("start it in another directory"), std::string::npos) << err;
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// A scripted run whose next line answers a box that never opens ends in
// bounded time with its own code and names the wait, instead of spinning.
// The bound is the virtual clock's: a run that does not end by itself is
// stopped by timeout, whose code (124) is not the one expected.
TEST_F(ProgramStartDirs, ScriptAnswerWithoutABoxEndsWithItsOwnCode) {
    const std::string work = RunDir() + "work";
    std::filesystem::create_directories(work);
    for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"}) WriteAll(work + "/" + f, std::string(64, 'x'));
    WriteAll(RunPath("script.txt"), "wait 3000\nanswer yes\n");
    const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ + "' --workdir '" + work +
                         "' --script '" + RunPath("script.txt") + "' 2> '" + RunPath("err.txt") + "'");
    const std::string err = ReadAll(RunPath("err.txt"));
    EXPECT_EQ(rc, 6) << err;
    EXPECT_NE(err.find("\"answer yes\" waits for a message box that does not open"), std::string::npos) << err;
}

}  // namespace
}  // namespace quor

namespace quor {
namespace {

// Scripted runs end by themselves within bounded time: one whose script
// ends while the start-up box about missing files waits, and one whose
// quit comes at the first poll of input, inside the start-up. (A run that
// does not end by itself is stopped by timeout, with code 124.)
TEST_F(ProgramStartDirs, ScriptEndingInABoxOrQuittingAtTheFirstPollEnds) {
    struct Case {
        const char* name;
        const char* script;
    };
    const Case cases[] = {
        {"script ends in the box", "wait 5000\nmove 500 500\n"},
        {"quit at the first poll", "quit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = RunDir() + "w" + std::to_string(&c - cases);
        std::filesystem::create_directories(work + "/PROJECT");
        // An empty picture archive counts as missing: the start-up box about
        // missing files opens after the first redraw.
        WriteAll(work + "/TKSBild.DAT", "");
        WriteAll(RunPath("script.txt"), c.script);
        const int rc = Shell("ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" timeout 300 '" + program_ + "' --workdir '" +
                             work + "' --script '" + RunPath("script.txt") + "' 2> '" + RunPath("err.txt") + "'");
        EXPECT_EQ(rc, 255) << ReadAll(RunPath("err.txt"));
        // A session that began ended through the exit procedure.
        const std::string log = ReadAll(work + "/MENUREC.TXT");
        if (log.find("#0000 : Start Ver.:") == std::string::npos) continue;
        EXPECT_NE(log.find("#0000 : Ende:"), std::string::npos);
        EXPECT_EQ(ReadAll(work + "/QUOR.PAR").size(), std::size_t(kParamBlockSize));
    }
    EXPECT_NE(ReadAll(RunDir() + "w0/MENUREC.TXT").find("#0000 : Ende:"), std::string::npos) << "the box was reached";
}

}  // namespace
}  // namespace quor
