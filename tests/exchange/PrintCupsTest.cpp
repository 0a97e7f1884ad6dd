// A plot file through a private print server: cupsd started by the test
// with its own configuration in the run directory, listening on a Unix
// socket named through CUPS_SERVER, with one raw queue whose test backend
// writes what arrives into a file. The bytes that arrive equal the file.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "exchange/PrintCommands.h"
#include "exchange/PrintSettings.h"
#include "foundation/settings/ParamDefaults.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PrintQueue.h"
#include "support/ChildProcess.h"
#include "support/Fixture.h"
#include "support/Recorders.h"

extern char** environ;

namespace quor {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCupsDaemon = "/usr/sbin/cupsd";
constexpr const char* kCupsExec = "/usr/lib/cups/daemon";

void WriteText(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << text;
    chmod(path.c_str(), mode);
}

class PrivateCupsd : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        if (!fs::exists(kCupsDaemon) || !fs::exists(std::string(kCupsExec) + "/cups-exec"))
            GTEST_SKIP() << "no cupsd installed";
        NewParamBlock();
        DefaultAllParams();
        dir_ = RunPath("cups");
        for (const char* sub : {"", "/spool", "/tmp", "/cache", "/state", "/bin", "/bin/backend", "/bin/filter", "/out"})
            fs::create_directories(dir_ + sub);
        for (const char* sub : {"", "/bin", "/bin/backend", "/bin/filter"}) chmod((dir_ + sub).c_str(), 0755);
        fs::create_directory_symlink(kCupsExec, dir_ + "/bin/daemon");
        socket_ = dir_ + "/cups.sock";
        out_ = dir_ + "/out/plot.bin";
        WriteText(dir_ + "/cupsd.conf", "Listen " + socket_ +
                                            "\nLogLevel warn\nWebInterface No\nBrowsing No\n<Location />\n"
                                            "  Order allow,deny\n  Allow all\n</Location>\n");
        WriteText(dir_ + "/cups-files.conf", "ServerRoot " + dir_ + "\nServerBin " + dir_ + "/bin\nRequestRoot " + dir_ +
                                                 "/spool\nTempDir " + dir_ + "/tmp\nCacheDir " + dir_ +
                                                 "/cache\nStateDir " + dir_ + "/state\nErrorLog " + dir_ +
                                                 "/error_log\nAccessLog " + dir_ + "/access_log\nPageLog " + dir_ +
                                                 "/page_log\n");
        // The device: a backend that copies the job's bytes to the file its
        // URI names (mode 0700: it runs as the user that runs cupsd).
        WriteText(dir_ + "/bin/backend/qtest",
                  "#!/bin/sh\n[ $# -eq 0 ] && { echo 'direct qtest \"Unknown\" \"Test file\"'; exit 0; }\n"
                  "out=\"${DEVICE_URI#qtest:}\"\n"
                  "if [ -n \"$6\" ]; then cat \"$6\" > \"$out.part\"; else cat > \"$out.part\"; fi && "
                  "mv \"$out.part\" \"$out\"\n",
                  0700);
        WriteText(dir_ + "/printers.conf",
                  "<Printer Roland-Test>\nDeviceURI qtest:" + out_ + "\nState Idle\nAccepting Yes\n</Printer>\n", 0600);
        const std::string conf = dir_ + "/cupsd.conf", files = dir_ + "/cups-files.conf";
        char* argv[] = {const_cast<char*>(kCupsDaemon), const_cast<char*>("-f"), const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()),  const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                        nullptr};
        ASSERT_EQ(posix_spawn(&pid_, kCupsDaemon, nullptr, nullptr, argv, environ), 0);
        ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(socket_); }, std::chrono::seconds(30)))
            << ReadAll(dir_ + "/error_log");
        setenv("CUPS_SERVER", socket_.c_str(), 1);
        cupsSetServer(socket_.c_str());
        unsetenv(sys::kPrintQueueVariable);
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        cupsSetServer(nullptr);
        unsetenv("CUPS_SERVER");
        RunDirTest::TearDown();
    }

    std::string dir_, socket_, out_;
    pid_t pid_ = 0;
};

TEST_F(PrivateCupsd, ARawPlotFileReachesTheDeviceUnchanged) {
    bool listed = false;
    for (const sys::TPrintDestination& d : sys::OpenPrintQueue()->Destinations()) listed = listed || d.name == "Roland-Test";
    EXPECT_TRUE(listed);
    std::string plot = "IN;SP1;PU0,0;PD4000,0,4000,4000;\r\n\x1a";
    for (int k = 0; k < 200000; ++k) plot += char((k * 131) % 256);
    WriteAll(RunPath("PLTHDAT.PRN"), plot);
    WritePrinterName("Roland-Test");
    ASSERT_TRUE(SendFileToPrinterQueue("PLTHDAT.PRN"));
    ASSERT_TRUE(test::WaitUntil([&] { return fs::exists(out_); }, std::chrono::seconds(60)))
        << ReadAll(dir_ + "/error_log");
    EXPECT_EQ(ReadAll(out_), plot);
    // A file that cannot be read to its end: the job is cancelled, not
    // left as a short job.
    fs::create_directories(RunPath("NOTAFILE"));
    EXPECT_FALSE(sys::OpenPrintQueue()->Submit("Roland-Test", RunPath("NOTAFILE"), "cut", sys::TPrintFormat::Raw, 1));
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Roland-Test", 0, CUPS_WHICHJOBS_ALL);
    ASSERT_EQ(n, 2);
    int cut = 0;
    for (int k = 0; k < n; ++k)
        if (std::string(jobs[k].title) == "cut") {
            ++cut;
            EXPECT_EQ(jobs[k].state, IPP_JSTATE_CANCELED);
        }
    cupsFreeJobs(n, jobs);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(ReadAll(out_), plot);
    // A printer the server does not know: the box, and no job.
    test::BoxRecorder boxes;
    WritePrinterName("Nobody");
    EXPECT_FALSE(SendFileToPrinterQueue("PLTHDAT.PRN"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Printer error!"});
}

// No print server answers (none runs, or not where CUPS_SERVER points): the
// printout's box names the cause and what helps, and a plot file's
// "Printer error!" says why, in place of the bare line.
class NoPrintServer : public test::RunDirTest {
protected:
    void SetUp() override {
        RunDirTest::SetUp();
        NewParamBlock();
        ResetParamsToDefaults();
        OpenMessageFile();
        unsetenv(sys::kPrintQueueVariable);
        setenv("CUPS_SERVER", RunPath("no-cupsd.sock").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("CUPS_SERVER");
        RunDirTest::TearDown();
    }
};

TEST_F(NoPrintServer, ThePrintoutSaysWhyAndWhatHelps) {
    const std::unique_ptr<sys::PrintQueue> queue = sys::OpenPrintQueue();
    EXPECT_TRUE(queue->Destinations().empty());
    EXPECT_EQ(queue->Fault(), sys::TPrintFault::NoService);
    const std::string noPrinter =
        "No printer found:\r\nstart the print service (CUPS)\r\nor choose a queue in the print settings";
    test::BoxRecorder boxes;
    EXPECT_FALSE(PrintSetupDialog());
    WriteAll(RunPath("PLTHDAT.PRN"), "IN;PU0,0;PD100,0;\r\n");
    WritePrinterName("Roland EGX-350");
    EXPECT_FALSE(SendFileToPrinterQueue("PLTHDAT.PRN"));
    EXPECT_EQ(queue->Submit("Roland EGX-350", RunPath("PLTHDAT.PRN"), "t", sys::TPrintFormat::Raw, 1), false);
    EXPECT_EQ(queue->Fault(), sys::TPrintFault::NoService);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{noPrinter, "Printer error!\r\n" + noPrinter}));
}

}  // namespace
}  // namespace quor
