/*
 * Packs the pictures of a folder into one archive file, lists its directory and extracts single
 * pictures by name. An archive is a header, a directory of fixed-size entries and the picture
 * bytes; offsets count from the start of those bytes. Packing adds a closing entry without a name
 * whose offset is the end of the data, so a picture ends where the next entry begins. Both readers
 * go through ReadDirectoryOf, which checks the directory before a picture is listed.
 */
#include "foundation/files/PictureArchive.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/FileNames.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

// Header and entries are written and read as raw structs, so their memory layout is the file
// format.
constexpr i32 kHeaderSize = i32(sizeof(TPictureArchive));
constexpr i32 kEntrySize = i32(sizeof(TPictureArchiveEntry));
constexpr i32 kCopyBlock = 65535;
constexpr const char* kMagic = "Tekvol";

// Reads exactly count bytes; false on a short read (the wrapper logs it).
bool ReadExactly(TFile& f, void* buffer, i32 count) {
    i32 done = 0;
    if (count > 0) BlockRdL(f, buffer, count, done);
    return done == count;
}

bool WriteExactly(TFile& f, const void* buffer, i32 count) {
    i32 done = 0;
    if (count > 0) BlockWrL(f, buffer, count, done);
    return done == count;
}

// The directory of an open archive, checked against its size.
bool ReadDirectoryOf(TFile& f, std::vector<TArchivePicture>& pictures, i32& dataStart) {
    pictures.clear();
    dataStart = 0;
    const i64 size = FileSize(f);
    if (size < kHeaderSize) return false;
    TPictureArchive header;
    if (!ReadExactly(f, &header, kHeaderSize)) return false;
    if (header.magic.len != 6 || header.magic.View() != kMagic) return false;
    const i32 n = header.count;
    // Worked out in 64 bits so a large count cannot overflow; it also bounds the allocation below
    // by the file's size.
    if (n < 1 || kHeaderSize + i64(kEntrySize) * n > size) return false;
    std::vector<TPictureArchiveEntry> entries(static_cast<std::size_t>(n));
    if (!ReadExactly(f, entries.data(), kEntrySize * n)) return false;
    dataStart = kHeaderSize + kEntrySize * n;
    const i64 dataSize = size - dataStart;
    i32 previous = 0;
    for (const TPictureArchiveEntry& e : entries) {
        const i32 offset = e.offset;
        // Offsets must not fall and must stay within the data, so no picture gets a negative
        // length; starting previous at 0 rejects negative offsets too.
        if (e.name.len > 39 || offset < previous || offset > dataSize) return false;
        previous = offset;
    }
    // Without a closing entry (an archive of 1000 pictures) the data's end
    // closes the last picture.
    const bool closed = entries.back().name.len == 0;
    const i32 pictureCount = closed ? n - 1 : n;
    for (i32 k = 0; k < pictureCount; ++k) {
        const TPictureArchiveEntry& e = entries[std::size_t(k)];
        // Offsets 0, 500 and a closing 800 give two pictures, 0..500 and 500..800, with end
        // exclusive.
        const i32 end = k + 1 < n ? entries[std::size_t(k) + 1].offset : i32(dataSize);
        pictures.push_back(TArchivePicture{e.name.Str(), e.offset, end});
    }
    return true;
}

void DropFile(TFile& f) {
    if (f.IsOpen()) Close(f);
    if (sys::FileExists(f.name)) Erase(f);
}

// Appends one file's bytes to the archive; false when it could not be read
// whole or the data would pass the largest offset.
bool AppendFile(TFile& out, const std::string& name, i64& dataSize, std::vector<u8>& buffer) {
    TFile in;
    Assign(in, name);
    Reset(in, 1, 0);
    if (!in.IsOpen()) return false;
    const i64 size = FileSize(in);
    // Offsets are i32, so the data may not pass 2147483647 bytes; dataSize advances only after the
    // whole file is copied. The caller's buffer has to hold kCopyBlock bytes.
    bool ok = dataSize + size <= std::numeric_limits<i32>::max();
    for (i64 left = size; ok && left > 0;) {
        const i32 chunk = i32(std::min<i64>(left, kCopyBlock));
        ok = ReadExactly(in, buffer.data(), chunk) && WriteExactly(out, buffer.data(), chunk);
        left -= chunk;
    }
    Close(in);
    if (ok) dataSize += size;
    return ok;
}

}  // namespace

std::string ArchiveNameKey(std::string_view name) {
    std::string key(name);
    UpperCaseUml(key);
    return key;
}

bool IsArchivePictureName(std::string_view fileName) {
    std::string ext;
    FileNamePart(fileName, 'E', ext);
    ext = ArchiveNameKey(ext);
    return ext == ".GIF" || ext == ".JPG" || ext == ".BMP";
}

bool ReadArchiveDirectory(std::string_view archive, std::vector<TArchivePicture>& pictures, i32& dataStart) {
    pictures.clear();
    dataStart = 0;
    TFile f;
    Assign(f, archive);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return false;
    const bool ok = ReadDirectoryOf(f, pictures, dataStart);
    Close(f);
    return ok;
}

bool ExtractArchivePicture(std::string_view archive, std::string_view name, std::string_view output) {
    const std::string key = ArchiveNameKey(name);
    std::vector<TArchivePicture> pictures;
    i32 dataStart = 0;
    TFile in;
    Assign(in, archive);
    Reset(in, 1, 0);
    const TArchivePicture* found = nullptr;
    if (in.IsOpen() && ReadDirectoryOf(in, pictures, dataStart) && !key.empty())
        for (const TArchivePicture& p : pictures)
            if (ArchiveNameKey(p.name) == key) {
                // The first of equal names wins. The pointer refers into pictures, which must stay
                // unchanged until the copy ends.
                found = &p;
                break;
            }
    TFile out;
    Assign(out, output);
    Rewrite(out, 1);
    bool ok = found && out.IsOpen();
    if (ok) {
        Seek(in, dataStart + found->start);
        std::vector<u8> buffer(kCopyBlock);
        for (i32 left = found->end - found->start; ok && left > 0;) {
            const i32 chunk = std::min(left, kCopyBlock);
            ok = ReadExactly(in, buffer.data(), chunk) && WriteExactly(out, buffer.data(), chunk);
            left -= chunk;
        }
    }
    if (out.IsOpen()) Close(out);
    if (in.IsOpen()) Close(in);
    return ok;
}

// Returns the number of pictures packed, 0 when the folder has none (nothing is written then), or
// -1 on failure.
i32 PackPictureFolder(std::string_view folder, std::string_view archive) {
    std::vector<std::string> names;
    TFindEntry search;
    for (i32 r = FindFirstEntry(std::string(folder) + "*.*", faArchive | faSysFile, search);
         r == 0 && i32(names.size()) < kArchiveMaxPictures; r = FindNextEntry(search))
        if (IsArchivePictureName(search.rec.Name)) names.push_back(search.rec.Name);
    FindCloseEntry(search);
    if (names.empty()) return 0;

    // Header and directory first (offsets filled in after the data), then the
    // pictures, under a private name.
    const i32 n = i32(names.size()) + 1;
    std::vector<TPictureArchiveEntry> entries(static_cast<std::size_t>(n));
    // Stored under the upper-case key but opened later by the name as found; the last entry keeps
    // its empty name and closes the directory.
    for (std::size_t k = 0; k < names.size(); ++k) entries[k].name = ArchiveNameKey(names[k]);
    TPictureArchive header;
    header.magic = kMagic;
    header.count = n;
    TFile out;
    Assign(out, sys::BesideName(archive));
    Rewrite(out, 1);
    bool ok = out.IsOpen() && WriteExactly(out, &header, kHeaderSize) &&
              WriteExactly(out, entries.data(), kEntrySize * n);
    std::vector<u8> buffer(kCopyBlock);
    i64 dataSize = 0;
    for (std::size_t k = 0; ok && k < names.size(); ++k) {
        // Taken before AppendFile moves dataSize on to the next picture's start.
        entries[k].offset = i32(dataSize);
        ok = AppendFile(out, std::string(folder) + names[k], dataSize, buffer);
    }
    if (ok) {
        entries.back().offset = i32(dataSize);
        // Overwrites the provisional directory, whose size has not changed, with the real offsets.
        Seek(out, kHeaderSize);
        ok = CheckIOResult() == 0 && WriteExactly(out, entries.data(), kEntrySize * n);
    }
    // Only the private file is removed, so an existing archive stays as it was.
    if (!ok) {
        DropFile(out);
        return -1;
    }
    Close(out);
    // The archive's name is taken only by a complete, closed file.
    if (!sys::PlaceBeside(archive, true)) {
        CheckIOResult();
        // Set after CheckIOResult so that the rename code is the one left in CamError.
        CamError = kErrRename;
        return -1;
    }
    return i32(names.size());
}

}  // namespace quor
