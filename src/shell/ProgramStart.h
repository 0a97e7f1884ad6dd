// The program's life: the main procedure, the initialisation with its steps
// in their order, the write-access test of the run directory, the session
// work files, the start warnings, the installation check, the exit
// procedure with the verified parameter save and the quit command.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// ProgramInit flags.
constexpr u8 kInitNoPause = 0x01;
constexpr u8 kInitNoStartMenus = 0x02;
constexpr u8 kInitNoDrawingData = 0x08;
constexpr u8 kInitWorkspaceToolBar = 0x10;

// Exit codes of the program.
constexpr int kExitNormal = 0;
constexpr int kExitQuitMessage = 255;
constexpr int kExitWriteTestFailed = 3;

// 1 while the main loop's first redraw and menu load run.
extern u8 StartupInProgress;
// The tick count when the main procedure began and the time the start
// pause took (the start-up measurement leaves the pause out).
extern u32 ProgramStartTick;
extern u32 StartupPauseMs;
// With QUOR_START_TIMES=1 in the environment: the time to the first
// complete frame on stderr.
void ReportFirstFrame();
// The run directory as the program sees its own folder (system form with
// trailing backslash); FindProgramDir makes it current. Empty: the
// executable's directory.
extern std::string ProgramFolder;
// The document named on the command line (empty: none).
extern std::string CommandLineDocument;
// A relief the exit procedure puts back as the working relief before it
// erases the scratch reliefs (empty: none); a command that keeps the only
// full copy of the relief aside names it while it runs.
extern std::string ExitPutBackRelief;

// Start-warning bits.
constexpr u8 kWarnProgramFiles = 1;
constexpr u8 kWarnWriteTest = 2;
constexpr u8 kWarnParamError = 4;

void MainProcedure();
void FindProgramDir();
void SetProgramDirs();
void ProgramInit(u8 flags, i16 show);
// True when the test FAILED; the program then ends with exit code 3.
bool WriteAccessTest();
// The exit procedure as the exit chain runs it (the halt's code stands).
void ExitCleanup();
// The exit procedure called directly: it ends the program with code.
[[noreturn]] void ExitCleanupAndHalt(int code);
void ConfirmQuit();
void RecoveryMenu();
void ClearWorkFiles();
void ResetParamFile();
void CheckDataFiles();
// One line of the installation check: name, description and state.
std::string CheckDataFileLine(const std::string& name, const std::string& description, bool present);
// The files the installation check looks for, with their descriptions.
struct TDataFileCheck {
    const char* name;
    const char* description;
};
const std::vector<TDataFileCheck>& DataFileChecks();
void CreateSessionWorkFiles();
void ClearReadOnlyInFolder(const std::string& folder);
// Removes the beside-files that saves killed in their midst left
// (sys::ClearBesideFiles) in the folders that hold the program's own files:
// all of them in the project folder and the dental folder; in the run
// directory, which may be a folder of the user's (--workdir), only those of
// the work files (*.TM?) and of the shipped run-time data.
void ClearKilledSaves();
void EnsureProjectFolder();
void ReportDataErrors();
// The text of the start-warning box; empty for bits 0.
std::string StartWarningText(u8 bits);
void ShowStartWarnings(u8 bits);
// Names every font file the screen faces need that is not installed, with
// its Debian package, on stderr and in the session log.
void ReportMissingFonts();
void StartupPause();
bool InstalledUnderProgramFiles(const std::string& exePath, const std::string& programFiles);
std::string TopFolderOfPath(const std::string& path);
void LoadStartMenus(u8 flags);

// The program entry: options, run directory, backend, then the main
// procedure. Returns the exit code (the exit procedure has run).
int RunProgram(int argc, char** argv);

void InitProgramStart();

}  // namespace quor
