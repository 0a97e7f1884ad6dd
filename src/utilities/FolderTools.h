// File tools on the user's own folders: the table of contents of a folder
// of saved mails (.eml), the list of a folder's file names, the scrambling
// of files in place (the same operation restores them), the counting and
// walking of a folder tree (symbolic links are never followed), and the
// restoring of video suffixes. Names are system form.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

constexpr const char* kMailListFile = "_Inhalt.TXT";
constexpr const char* kFolderListFile = "zInhalt.TXT";
constexpr int kScrambleBlockRecords = 64000;

struct TMailHeaders {
    std::string from, date, subject;
};
// From, Date and Subject of a saved mail (empty when missing or unreadable).
TMailHeaders ReadMailHeaders(const std::string& folder, const std::string& fileName);
// YYMMDD + " " + time of a Date text ("5 Jan 2009 17:03:11 +0100 (CET)").
std::string MailDateKey(const std::string& date);
// Date key, sender column, subject column and file name, tab-separated.
std::string MailListLine(const TMailHeaders& h, const std::string& fileName);

// The plain and system files of a folder matching the pattern, in the
// order the folder lists them (no folders, no hidden files).
std::vector<std::string> FolderFileNames(const std::string& folder, const std::string& pattern);
// A list the user keeps: the writer's lines go into a file beside path
// (path + ".part") that takes path's place by a rename once it is whole.
// write answers false when one of its writes failed (a pending I/O result
// left by it counts too). A failed write or rename leaves the file that was
// there untouched, drops the new one and shows the write error; false then.
bool WriteListBeside(const std::string& path, const std::function<bool(TFile&)>& write);
// Writes the lines into a file, one a line, as WriteListBeside does.
bool WriteNameList(const std::string& path, const std::vector<std::string>& lines);

// XORs every whole 4-byte word of the file with the fixed key; false when
// it cannot be opened, read or written.
bool ScrambleFile(const std::string& path);

struct TTreeCount {
    i64 folders = 0, files = 0;
};
// The folders (the top one included) and files of a tree, links skipped.
TTreeCount CountFolderTree(const std::string& folder);
// Scrambles every file of a tree: "Thumbs.db" deleted, read-only files made
// writable, hidden files and symbolic links skipped; shown(name) before each
// file.
void ScrambleFolderTree(const std::string& folder, const std::function<void(const std::string&)>& shown);

// ".WST" -> ".wmv", ".AST" -> ".avi" in the folder; a file whose new name
// another file holds keeps its name and is listed.
std::vector<std::string> RestoreVideoSuffixesIn(const std::string& folder);
// Renames within a folder unless another file holds the new name; false
// (and nothing changed) then.
bool RenameUnlessTaken(const std::string& folder, const std::string& oldName, const std::string& newName);

}  // namespace quor
