// The own file list dialog (the library): the files of one folder whose
// extensions match a pattern list, as pages of twelve thumbnails, paged by
// buttons or the wheel and chosen by a click. Also the sorted folder
// listing and the small window that lists the PROJECT folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/screen/ScreenAreas.h"
#include "platform/Pascal.h"

namespace quor {

constexpr int kMaxListedFiles = 9999;
constexpr int kExtensionSlots = 8;
constexpr i16 kMsgLibraryCaption = 2044, kMsgScreenTooSmall1 = 3722, kMsgScreenTooSmall2 = 3723;

// Upper-case extensions with their "." ("*.sld;*.tm1" gives ".SLD", ".TM1");
// only the first eight count.
using TExtensionSlots = std::array<std::string, kExtensionSlots>;

void InitFileListDialog();

TExtensionSlots ParsePatternExtensions(std::string_view patterns);
// The names (whole, as found) of the folder's files whose upper-cased
// extension fills a slot, sorted; at most 9999.
std::vector<std::string> ListFolderFiles(const std::string& folder, const TExtensionSlots& slots);
// Stable, by the upper-cased name with umlauts and accents folded.
void SortFileNames(std::vector<std::string>& names);
// The comparison key of SortFileNames.
std::string FileNameSortKey(std::string_view name);

// The dialog on a folder ending in "\": true and name = folder + the chosen
// file, else false and an empty name. A result longer than maxLength is
// refused with a message.
bool FileListDialog(const std::string& folder, const std::string& patterns, std::string& name, int maxLength);

// The twelve cells of a dialog window whose top-left corner is (left, top):
// row r, column c at index 4 (r - 1) + c - 1.
std::array<TButtonRec, 12> FileListCells(i32 left, i32 top);

void ShowProjectFolderList();
void CloseProjectFolderList();

}  // namespace quor
