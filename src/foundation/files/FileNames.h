// File names and folders in system form (backslashes, no drive): tests for
// files and folders, name parts, folder listings and the program's folders.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

bool FileExistsStr(std::string_view name);
bool DirExists(std::string_view name);
void MakeDir(std::string_view name);
void ForceDirs(std::string_view name);
i32 FileAgeOf(std::string_view name);  // packed DOS date and time, -1 when missing
std::string FileDateText(std::string_view name);  // "dd.mm.yyyy hh:nn:ss"
std::string FullPathName(std::string_view name);
std::string FileNameNoExt(std::string_view path);
void SplitFileName(std::string_view path, std::string& folder, int folderMax, std::string& name, int nameMax,
                   std::string& extension, int extensionMax);
void FileNamePart(std::string_view path, char letter, std::string& out);
std::string FileDirOf(std::string_view path);
struct TFindEntry {
    sys::TSearchRec rec;
    bool active = false;
};
i32 FindFirstEntry(std::string_view pattern, u8 attributes, TFindEntry& search);
i32 FindNextEntry(TFindEntry& search);
void FindCloseEntry(TFindEntry& search);
void ChangeDir(std::string_view path);
std::string ProgramFilesFolder();
std::string WindowsFolder();
void ExecutablePath(std::string& s, int maxLength);

}  // namespace quor
