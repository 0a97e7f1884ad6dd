// Photo files: names built from the date and time of the picture with a
// camera tag and a name addition, the date text of a dated photo name, and
// the fingerprints that find copies of reference pictures in a search tree.
#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kDuplicateListFile = "List.txt";
constexpr const char* kDuplicateReferenceSetting = "DuplicateReferenceFolder";
constexpr const char* kDuplicateSearchSetting = "DuplicateSearchFolder";

// A file time as "DD.MM.YYYY HH:MM:SS" (local time).
std::string PhotoFileTimeText(std::time_t t);
// The new name of a file under the renaming rules; the name itself when it
// keeps it. timeText empty: the file time could not be read.
std::string NewPhotoName(const std::string& name, const std::string& timeText, char tag, const std::string& addition);
// name without extension + "_" (unless it ends in one) + addition + extension.
std::string AppendedPhotoName(const std::string& name, const std::string& addition);

// The files of a folder (not entered: subfolders), "Thumbs.db" deleted,
// read-only files made writable, hidden files skipped: each renamed by the
// rule unless another file holds its new name. shown(path) before each;
// the names not renamed come back.
std::vector<std::string> RenamePhotos(const std::string& folder, char tag, const std::string& addition,
                                      const std::function<void(const std::string&)>& shown);
std::vector<std::string> AppendPhotoNames(const std::string& folder, const std::string& addition,
                                          const std::function<void(const std::string&)>& shown);

// "DD.MM.20YY HH:MM:00" of a name that begins with YYMMDD_HHMM; empty for
// any other name.
std::string PhotoDateText(const std::string& photoName);

// The file size (32 bits) and the 16 bytes at 4 * (floor(size / 4) - 16),
// those at 0 zero-padded for a file under 64 bytes.
using TFingerprint = std::array<u8, 20>;
TFingerprint FileFingerprint(const std::string& path, i64 size);

// Writes the paths of the search tree's files whose fingerprint equals one
// of the reference tree's into List.txt of the reference folder. False
// when the reference tree holds no file (nothing written). folderShown
// (path, files examined so far) and hitShown(name) report the walk.
struct TDuplicateWatch {
    std::function<void(const std::string&, i64)> folderShown;
    std::function<void(const std::string&)> hitShown;
};
bool FindDuplicatesIn(const std::string& referenceFolder, const std::string& searchFolder,
                      const TDuplicateWatch& watch, i64& hits);

}  // namespace quor
