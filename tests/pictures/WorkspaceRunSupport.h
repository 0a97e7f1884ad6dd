// Shared by the program runs of the picture workspaces (raster photo,
// stamp): the message boxes noted while the run answers them as before,
// the export folders in the run directory, taps on the entries of a
// workspace's own menu list, the programs a run wrote and what rs274 reads
// of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/base/ProgramDirs.h"
#include "foundation/files/MessageTexts.h"
#include "foundation/screen/ScreenAreas.h"
#include "foundation/settings/ParamStore.h"
#include "nc/NcFileNames.h"
#include "shell/MenuFile.h"
#include "support/MenuScript.h"

namespace quor::test {

struct TWorkspaceRunBoxes {
    std::vector<std::string> texts;
    TMessageBoxHooks original{};
};
inline TWorkspaceRunBoxes WorkspaceRunBoxes;

inline i32 NoteWorkspaceRunBox(std::string_view caption, std::string_view text, u16 flags) {
    WorkspaceRunBoxes.texts.emplace_back(text);
    return WorkspaceRunBoxes.original.show(caption, text, flags);
}

// Once the program runs: the boxes noted, the path and NC folders in the
// work directory.
inline void NoteWorkspaceRunBoxes() {
    if (GetMessageBoxHooks().show != NoteWorkspaceRunBox) WorkspaceRunBoxes.original = GetMessageBoxHooks();
    TMessageBoxHooks hooks = WorkspaceRunBoxes.original;
    hooks.show = NoteWorkspaceRunBox;
    SetMessageBoxHooks(hooks);
    ShortString<255> folder(WorkDir);
    WriteParamRecord(10, &folder, 256);
    WriteParamRecord(kNcFolderRecord, &folder, 256);
}

inline void ForgetWorkspaceRunBoxes() {
    if (WorkspaceRunBoxes.original.show) SetMessageBoxHooks(WorkspaceRunBoxes.original);
    WorkspaceRunBoxes = TWorkspaceRunBoxes{};
}

inline std::string WorkspaceRunBoxTexts() {
    std::string b;
    for (const std::string& t : WorkspaceRunBoxes.texts) b += t + "\n";
    return b;
}

// The tap on the entry of code in the list of menu set set; x and y
// receive where it was.
inline std::string WorkspaceEntry(i16 set, TCommandCode code, i32* x = nullptr, i32* y = nullptr) {
    const auto lines = ReadMenuRecord(set);
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (TCommandCode(lines[k].Number()) == code) {
            const i32 ex = (MenuListRect.left + MenuListRect.right) / 2, ey = MenuListRect.top + 17 * i32(k + 1) + 8;
            if (x) *x = ex;
            if (y) *y = ey;
            return Tap(ex, ey) + "wait 300\n";
        }
    ADD_FAILURE() << "no entry " << code << " in set " << set;
    return "";
}

// A click near the left end of a menu list entry.
inline std::string WorkspaceListClick(const TButtonRec& e) {
    const i32 x = e.left + 12, y = (e.top + e.bottom) / 2;
    return "move " + ScriptAt(x, y) + "\nwait 50\ndown left " + ScriptAt(x, y) + "\nwait 50\nup left " + ScriptAt(x, y) +
           "\nwait 300\n";
}

// The path of the file of the run directory named stem (pictures left
// out); empty when there is none.
inline std::string WorkspaceRunProgramPath(const std::string& dir, const std::string& stem) {
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir))
        if (f.is_regular_file() && f.path().stem() == stem && f.path().extension() != ".bmp") return f.path().string();
    return std::string();
}

// The program without its "%" lines, as rs274 takes it.
inline std::string ProgramForRs274(const std::string& program) {
    std::string out;
    std::istringstream lines(program);
    for (std::string line; std::getline(lines, line);)
        if (line.empty() || line[0] != '%') out += line + "\n";
    return out;
}

}  // namespace quor::test
