// How relief objects name their files. A file in the project folder
// (WorkDir + "PROJECT\") is stored by its bare name and extension, any other
// by its full path, no file by the placeholder ".PLI" (profiles) or ".QRL"
// (reliefs); a stored name is resolved against the project folder when the
// object is edited again. Beside them the helpers every relief tool shares
// around these names: numbered profile files, a standard profile in place of
// a missing one, removal of a cancelled object's copy, the object tag of the
// selection, joining and cutting of the selection file, and the default
// tool height. The helpers that draw (the profile preview of a tool's panel)
// are in relief/ProjectProfilePanel.
#pragma once

#include <string>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgFileMissing1 = 1704, kMsgFileMissing2 = 1809, kMsgFileNameLabel = 28711,
              kMsgFileNameNotFound = 28712;
// Bytes a usable profile file holds at least; a relief file holds more.
constexpr i64 kUsableProfileBytes = 18, kReliefHeaderBytes = 128;
// Link values of a joined selection file: the first record of the appended
// file, and the other pen-up records.
constexpr f32 kJoinMark = -10001.0f, kPenUpMark = -10000.0f;

void InitProjectNames();

// The project folder with its trailing separator.
std::string ReliefProjectFolder();
// Creates the folder when it is missing; leaves no pending I/O result.
void EnsureFolderExists(const std::string& folder);

void ResolveProjectFile(std::string& name, i32 maxLength);
void ResolveProjectRelief(std::string& name, i32 maxLength);
void ProjectRelativeName(std::string& name, i32 maxLength);
void ProjectRelativeReliefName(std::string& name, i32 maxLength);
// Kind 0 "SPIE", kind 1 (and 3) "LINE" + the first free number of four
// digits + ".PLI" in the project folder; only for an empty name,
// "Standard.TM1" or a name with the extension ".000".
void NewProjectProfileName(std::string& name, i32 maxLength, u8 kind);
void StandardProfileToWork2(i32 shape, f32 size, f32 extension);
// Erases the profile copy this tool run made for a new object that the user
// left with Esc (menu result 0); a file the run did not make stays.
void DeleteProjectCopy(u8 isNew, i16 menuResult, const std::string& name);
// The name of the last copy EnsureProfileFile or NewProjectProfileName made
// and no object took yet (empty: none).
const std::string& PendingProjectCopy();
// The pending copy is none (it could not be made).
void ForgetProjectCopy();
void ClearSelectionTag();
void AppendToSelectionFile(const std::string& target, const std::string& source);
void SplitSelectionFile(const std::string& source, const std::string& target);
void ReportMissingFile(const std::string& fileName);
// The height limit of the relief tools: the smaller of the first two reals
// of the relief settings.
f32 DefaultReliefToolHeight();

}  // namespace quor
