// Picture archives: many pictures in one file, each under its name. The
// program's dialog pictures come from TKSBiPrg.DAT, the user's own pictures
// from TKSBild.DAT.
//
// Layout (little-endian, packed): the short string "Tekvol" (7 bytes), the
// i32 entry count N, N directory entries of 44 bytes (the name as a
// string[39], upper case; the i32 start of its bytes relative to the data),
// then the pictures' bytes one after the other from byte 11 + 44 N. The
// last entry has an empty name and the size of the data (the closing entry),
// so a picture ends where the next entry starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr const char* kProgramPictureArchive = "TKSBiPrg.DAT";
constexpr const char* kUserPictureArchive = "TKSBild.DAT";

#pragma pack(push, 1)
// The start of an archive file; the directory and the data follow.
struct TPictureArchive {
    ShortString<6> magic;  // "Tekvol"
    i32 count = 0;         // the pictures and the closing entry
};
struct TPictureArchiveEntry {
    ShortString<39> name;
    i32 offset = 0;
};
#pragma pack(pop)
static_assert(sizeof(TPictureArchive) == 11 && offsetof(TPictureArchive, count) == 7);
static_assert(sizeof(TPictureArchiveEntry) == 44 && offsetof(TPictureArchiveEntry, offset) == 40);
static_assert(std::is_trivially_copyable_v<TPictureArchive> && std::is_trivially_copyable_v<TPictureArchiveEntry>);

// At most this many pictures go into an archive, so that its closing entry
// always follows them.
constexpr i32 kArchiveMaxPictures = 999;

// One picture of an archive's directory: its bytes are [start, end) of the data.
struct TArchivePicture {
    std::string name;
    i32 start = 0, end = 0;
};

// The key under which a name is stored and found: upper case, the umlauts
// included, so writer and lookup fold alike.
std::string ArchiveNameKey(std::string_view name);
// Whether a file name has a picture extension the archives take (.GIF,
// .JPG, .BMP in any case).
bool IsArchivePictureName(std::string_view fileName);

// The checked directory of an archive: false unless the magic is right, the
// count fits the file and the offsets never decrease and stay inside the
// data. Without a closing entry the data's end is the last picture's end.
// dataStart receives 11 + 44 N.
bool ReadArchiveDirectory(std::string_view archive, std::vector<TArchivePicture>& pictures, i32& dataStart);

// Copies the named picture's bytes into the output file; false when the
// archive has no such picture or cannot be read (the output file is then
// created empty).
bool ExtractArchivePicture(std::string_view archive, std::string_view name, std::string_view output);

// Packs the pictures of a folder (system form, with its trailing backslash)
// in the order of the folder search, at most kArchiveMaxPictures, into the
// archive file. The archive is written under a private name first and
// replaces an existing one only when it is complete. Returns the number of
// pictures packed: 0 when the folder holds none (nothing is written), -1 when
// a file operation failed (the old archive is left as it was).
i32 PackPictureFolder(std::string_view folder, std::string_view archive);

}  // namespace quor
