#include "support/ProgramRun.h"

#include <cstring>
#include <sstream>

#include "app/Modules.h"
#include "foundation/settings/ParamStore.h"
#include "platform/PascalFile.h"
#include "shell/HelpInfoMenu.h"
#include "shell/IconPanel.h"
#include "shell/ProgramStart.h"

namespace quor::test {

HeadlessBackend* RunningBackend = nullptr;

namespace {

// The storage of the last run's screen, handed from test to test: a
// screen-sized picture is fresh memory otherwise, a page fault on every
// first write, in every test that runs the program.
std::vector<u32> ProgramRunScreenStore;

}  // namespace

void ProgramRun::SetUp() {
    RunDirTest::SetUp();
    // A complete installation: no start-up box waits for an answer.
    for (const char* f : {"TKSBiPrg.DAT", "TEST.QZE", "Q4Help.TXT", "TKSBild.DAT"})
        if (!Exists(RunPath(f))) WriteAll(RunPath(f), std::string(64, 'x'));
    saved_ = ShellServices;
}

void ProgramRun::TearDown() {
    SetActiveBackend(nullptr);
    ShellServices = saved_;
    // The program's start gives the icon panel its hooks and the wiring does
    // not take them back: a later test would otherwise switch menu lists
    // through them when it builds the panel.
    SetIconPanelHooks(TIconPanelHooks());
    faults::ClearFaults();
    if (lastScreen_.px.capacity() > ProgramRunScreenStore.capacity()) ProgramRunScreenStore = std::move(lastScreen_.px);
    RunDirTest::TearDown();
}

int ProgramRun::Run(const std::string& script, void (*beforeStart)(), bool endWithQuit) {
    HeadlessBackend backend;
    // However the run ends (a watchdog's exception too), nothing points at
    // its backend afterwards.
    struct TRunEnd {
        ~TRunEnd() {
            SetActiveBackend(nullptr);
            RunningBackend = nullptr;
        }
    } runEnd;
    std::string err;
    EXPECT_TRUE(backend.AddScript(script + (endWithQuit ? "quit\n" : ""), &err)) << err;
    RunningBackend = &backend;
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
    const Image& screen = backend.Screen();
    if (lastScreen_.px.capacity() < screen.px.size()) lastScreen_.px = std::move(ProgramRunScreenStore);
    lastScreen_.w = screen.w;
    lastScreen_.h = screen.h;
    lastScreen_.px.resize(screen.px.size());
    if (!screen.px.empty()) std::memcpy(lastScreen_.px.data(), screen.px.data(), screen.px.size() * sizeof(u32));
    lastScreen_.version = screen.version;
    lastBeeps_ = backend.Beeps();
    return code;
}

std::vector<std::string> ProgramRun::LogLines() {
    std::vector<std::string> out;
    std::istringstream in(ReadAll(RunPath("MENUREC.TXT")));
    std::string l;
    while (std::getline(in, l)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l);
    }
    return out;
}

bool ProgramRun::LogHas(const std::string& prefix, const std::string& part) {
    for (const std::string& l : LogLines())
        if (l.rfind(prefix, 0) == 0 && l.find(part) != std::string::npos) return true;
    return false;
}

void ProgramRun::WriteParams(u8 displayMode, u8 leftStrip, bool startWindow) {
    std::string par = ReadAll(GoldenPath("QUOR.PAR.default"));
    ASSERT_EQ(par.size(), std::size_t(kParamBlockSize));
    par[std::size_t(ParamRecordOffset(3) + 63)] = char(displayMode);
    par[std::size_t(ParamRecordOffset(3) + 86)] = char(leftStrip);
    char& start = par[std::size_t(ParamRecordOffset(0) + kStartWindowByte)];
    start = startWindow ? char(start | kStartWindowBit) : char(start & ~kStartWindowBit);
    WriteAll(RunPath("QUOR.PAR"), par);
}

}  // namespace quor::test
