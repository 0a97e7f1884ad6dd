// LHA archives of a folder: our writer makes stored archives (level-2
// headers, method -lh0-, data CRC-16 and a header-CRC extension, names as
// the system keeps them, Windows-1252); the reader takes any -lh0- .. -lh7-
// archive through liblhasa. An archive is outside input: every member is
// read and checked (plain file name, regular file, known method, length and
// CRC) before anything is written.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// Results of the archiver besides 0 (success) and the I/O results.
constexpr i32 kArcNoFiles = 32790;     // the folder holds no file to pack
constexpr i32 kArcDamaged = 32793;     // not an archive, or cut short
constexpr i32 kArcBadCrc = 32794;      // a member's data fails its CRC or length
constexpr i32 kArcUnsafeName = 32795;  // a member name that is not a plain file name
constexpr i32 kArcNotAFile = 32796;    // a directory, link or device entry
constexpr i32 kArcBadMethod = 32797;   // a method other than -lh0- .. -lh7-

// CRC-16 of the archives (polynomial 0xA001, reflected, start 0).
u16 LhaCrc16(const u8* data, std::size_t n, u16 crc = 0);

// A name that stays inside the target folder: not empty, not "." or "..",
// no separator, drive colon or control character.
bool PlainMemberName(const std::string& name);

struct TArchiveMember {
    std::string name;  // as stored (bytes)
    std::vector<u8> data;
    u32 time = 0;  // modification time, Unix seconds
};

// The stored archive of the plain files of folder (system form, trailing
// backslash), the archive's own name left out, written to archive. 0 or an
// I/O result (kArcNoFiles for an empty folder, which writes nothing).
i32 WriteStoredArchive(const std::string& folder, const std::string& archive);
// The stored archive bytes of the members, in their order.
std::vector<u8> StoredArchiveBytes(const std::vector<TArchiveMember>& members);

// Reads every member of the archive bytes. 0 and the members, or one of the
// kArc results with the offending member's name in badName.
i32 ReadArchiveMembers(const std::vector<u8>& bytes, std::vector<TArchiveMember>& members, std::string& badName);

}  // namespace quor
