// The program's own command-line options, read before the document
// argument: --workdir DIR (or QUOR_WORKDIR), --headless, --script FILE.
#pragma once

#include <string>
#include <string_view>

namespace quor {

struct TProgramOptions {
    std::string workDir;   // operating-system path; empty: the executable's directory
    bool headless = false;
    std::string script;    // input script of a headless run
    std::string document;  // the document to open, as given
};

// False with a one-line reason for a bad command line. envWorkDir is the
// value of QUOR_WORKDIR (null when unset); --workdir wins over it.
bool ParseProgramOptions(int argc, const char* const* argv, const char* envWorkDir, TProgramOptions& out,
                         std::string& error);
// The usage line.
std::string ProgramUsage();
// The first character of a path that the system's file names (Windows-1252)
// cannot hold, as UTF-8; empty when every character fits.
std::string UnholdableCharacter(std::string_view utf8Path);
// Whether a file or folder of the program's directory is shipped run-time
// data (texts, menus, help, fonts, pictures, icons, sounds).
bool IsShippedRunData(std::string_view name);
// Makes runDir exist and copies into it every shipped run-time data file
// (and folder) of dataDir that it lacks; never the executable nor a
// session's settings, log, lock or work files. Existing files are never
// overwritten. False with a reason.
bool PrepareRunDirectory(const std::string& dataDir, const std::string& runDir, const std::string& exeName,
                         std::string& error);

}  // namespace quor
