// Runs the whole program in the headless backend as main does: a fresh run
// directory with a complete installation, a script of input that ends with
// the quit message, and the session log to read afterwards.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "app/Modules.h"
#include "foundation/settings/ParamStore.h"
#include "platform/HeadlessBackend.h"
#include "platform/PascalFile.h"
#include "shell/ProgramStart.h"
#include "shell/ShellServices.h"
#include "support/Fixture.h"

namespace quor::test {

class ProgramRunTest : public RunDirTest {
public:
    // The backend of the running program (null outside Run).
    static HeadlessBackend* Running() { return running_; }

protected:
    void SetUp() override {
        RunDirTest::SetUp();
        // A complete installation: no start-up box waits for an answer.
        for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
            if (!Exists(RunPath(f))) WriteAll(RunPath(f), std::string(64, 'x'));
        saved_ = ShellServices;
    }
    void TearDown() override {
        SetActiveBackend(nullptr);
        ShellServices = saved_;
        faults::ClearFaults();
        RunDirTest::TearDown();
    }

    // Runs the program as main does; returns its exit code. The script ends
    // with the quit message, as a scripted program run does; the watchdog
    // fails a run that waits for input it never gets.
    int Run(const std::string& script, void (*beforeStart)() = nullptr, bool endWithQuit = true) {
        HeadlessBackend backend;
        std::string err;
        EXPECT_TRUE(backend.AddScript(script + (endWithQuit ? "quit\n" : ""), &err)) << err;
        running_ = &backend;
        InitModules();
        if (beforeStart) beforeStart();
        SetActiveBackend(&backend);
        ProgramFolder = sys::GetCurrentDir() + "\\";
        int code = -1;
        try {
            MainProcedure();
            Halt(kExitNormal);
        } catch (const ProgramHalted& h) {
            code = h.code;
        }
        lastTitle_ = backend.Title();
        lastScreen_ = backend.Screen();
        lastBeeps_ = backend.Beeps();
        SetActiveBackend(nullptr);
        running_ = nullptr;
        return code;
    }

    std::vector<std::string> LogLines() {
        std::vector<std::string> out;
        std::istringstream in(ReadAll(RunPath("MENUREC.TXT")));
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }

    bool LogHas(const std::string& prefix, const std::string& part = std::string()) {
        for (const std::string& l : LogLines())
            if (l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos) return true;
        return false;
    }

    // A parameter file with the display mode and the left strip chosen.
    void WriteParams(u8 displayMode, u8 leftStrip) {
        std::string par = ReadAll(GoldenPath("QUOR.PAR.default"));
        ASSERT_EQ(par.size(), std::size_t(kParamBlockSize));
        par[std::size_t(ParamRecordOffset(3) + 63)] = char(displayMode);
        par[std::size_t(ParamRecordOffset(3) + 86)] = char(leftStrip);
        WriteAll(RunPath("QUOR.PAR"), par);
    }

    TShellServices saved_;
    std::string lastTitle_;
    Image lastScreen_;
    std::vector<i32> lastBeeps_;
    static inline HeadlessBackend* running_ = nullptr;
};

}  // namespace quor::test
