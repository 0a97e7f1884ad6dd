#include "drawing/LhaArchive.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <lhasa.h>
}

#include "platform/Cp1252.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr std::size_t kLhaFixedHeader = 26;  // level-2 header up to the first extension size

void PutU16(std::vector<u8>& b, std::size_t at, u16 v) {
    b[at] = u8(v & 0xFF);
    b[at + 1] = u8(v >> 8);
}

void PutU32(std::vector<u8>& b, std::size_t at, u32 v) {
    for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = u8(v >> (8 * k));
}

// One level-2 header with the header-CRC and file-name extensions.
std::vector<u8> StoredMemberHeader(const TArchiveMember& m) {
    const std::size_t crcExt = 5, nameExt = 3 + m.name.size();
    std::size_t size = kLhaFixedHeader + crcExt + nameExt;
    // A size whose low byte is 0 would read as the end mark: one pad byte.
    const bool pad = (size & 0xFF) == 0;
    if (pad) ++size;
    std::vector<u8> h(size, 0);
    PutU16(h, 0, u16(size));
    std::memcpy(&h[2], "-lh0-", 5);
    PutU32(h, 7, u32(m.data.size()));
    PutU32(h, 11, u32(m.data.size()));
    PutU32(h, 15, m.time);
    h[19] = 0x20;
    h[20] = 2;
    PutU16(h, 21, LhaCrc16(m.data.data(), m.data.size()));
    h[23] = 'W';
    PutU16(h, 24, u16(crcExt));
    std::size_t at = kLhaFixedHeader;
    h[at] = 0x00;  // header CRC, filled in below
    PutU16(h, at + 3, u16(nameExt));
    at += crcExt;
    h[at] = 0x01;
    std::memcpy(&h[at + 1], m.name.data(), m.name.size());
    PutU16(h, at + 1 + m.name.size(), 0);
    PutU16(h, kLhaFixedHeader + 1, LhaCrc16(h.data(), h.size()));
    return h;
}

bool ReadOsFile(const std::string& name, std::vector<u8>& out) {
    TFile f;
    sys::Assign(f, name);
    const u8 mode = FileMode;
    FileMode = 0;
    sys::Reset(f, 1);
    FileMode = mode;
    if (IOResult() != 0) return false;
    out.assign(std::size_t(std::max<i64>(sys::FileSize(f), 0)), 0);
    i64 done = 0;
    if (!out.empty()) sys::BlockRead(f, out.data(), i64(out.size()), &done);
    sys::Close(f);
    return IOResult() == 0 && done == i64(out.size());
}

// liblhasa reads the archive from memory.
struct TMemoryStream {
    const std::vector<u8>* bytes;
    std::size_t at;
};

int MemoryStreamRead(void* handle, void* buf, std::size_t len) {
    auto* s = static_cast<TMemoryStream*>(handle);
    const std::size_t n = std::min(len, s->bytes->size() - s->at);
    if (n > 0) std::memcpy(buf, s->bytes->data() + s->at, n);
    s->at += n;
    return int(n);
}

const LHAInputStreamType kMemoryStreamType = {MemoryStreamRead, nullptr, nullptr};

bool KnownMethod(const char* method) {
    return std::strlen(method) == 5 && std::strncmp(method, "-lh", 3) == 0 && method[3] >= '0' && method[3] <= '7' &&
           method[4] == '-';
}

// A directory, link or device entry.
bool SpecialEntry(const LHAFileHeader* h) {
    if (h->symlink_target != nullptr || std::strcmp(h->compress_method, LHA_COMPRESS_TYPE_DIR) == 0) return true;
    if (LHA_FILE_HAVE_EXTRA(h, LHA_FILE_UNIX_PERMS)) {
        const unsigned kind = h->unix_perms & 0170000u;
        return kind != 0 && kind != 0100000u;
    }
    return false;
}

u32 RawU(const u8* p, int width) {
    u32 v = 0;
    for (int k = width - 1; k >= 0; --k) v = (v << 8) | p[k];
    return v;
}

// The name and directory bytes as the header holds them (liblhasa hands
// out names it has already changed: separators replaced, case folded).
// False when the header cannot be taken apart.
bool RawMemberName(const LHAFileHeader* h, std::string& name, std::string& dir) {
    const u8* raw = h->raw_data;
    const std::size_t n = h->raw_data_len;
    name.clear();
    dir.clear();
    if (raw == nullptr || n < 22) return false;
    std::size_t at = 0;
    int width = 2;
    switch (h->header_level) {
    case 0:
    case 1: {
        const std::size_t len = raw[21];
        if (22 + len > n) return false;
        name.assign(reinterpret_cast<const char*>(raw) + 22, len);
        if (h->header_level == 0) return true;
        at = std::size_t(raw[0]) + 2 - 2;  // the first extension size ends the base header
        break;
    }
    case 2: at = 24; break;
    case 3:
        at = 28;
        width = 4;
        break;
    default: return false;
    }
    if (at + std::size_t(width) > n) return false;
    std::size_t size = RawU(raw + at, width);
    at += std::size_t(width);
    while (size != 0) {
        if (size < std::size_t(1 + width) || at + size > n) return false;
        const std::string data(reinterpret_cast<const char*>(raw) + at + 1, size - 1 - std::size_t(width));
        if (raw[at] == 0x01) name = data;
        else if (raw[at] == 0x02) dir = data;
        const std::size_t next = RawU(raw + at + size - std::size_t(width), width);
        at += size;
        size = next;
    }
    return true;
}

// Whether the bytes from at on are nothing, or the end mark followed by
// nothing but the end-of-file characters some packers add.
bool LhaTailIsPadding(const std::vector<u8>& bytes, std::size_t at) {
    if (at >= bytes.size()) return true;
    if (bytes[at] != 0) return false;
    for (std::size_t k = at + 1; k < bytes.size(); ++k)
        if (bytes[k] != 0x1A) return false;
    return true;
}

i32 ReadMembersWith(LHAReader* reader, const TMemoryStream& s, std::vector<TArchiveMember>& members,
                    std::string& badName) {
    std::size_t next = 0;  // where the header after the last member starts
    for (;;) {
        LHAFileHeader* h = lha_reader_next_file(reader);
        // liblhasa ends at a header it cannot read as at the end mark: only
        // the mark (or the end of the bytes) there is a proper end.
        // An archive holds at least one member (the packer writes none for
        // an empty folder), and nothing but end-of-file characters follows
        // the mark: members blanked to zeros would otherwise end the set
        // early.
        if (h == nullptr) return !members.empty() && LhaTailIsPadding(*s.bytes, next) ? 0 : kArcDamaged;
        // Each header starts where the member before it ends (the first at
        // byte 0): the reader skips bytes it cannot read as a header to the
        // next one it can, which would drop a member with a damaged header.
        if (h->raw_data_len > s.at || s.at - h->raw_data_len != next) return kArcDamaged;
        next = s.at + h->compressed_length;
        std::string file, dir;
        const bool parsed = RawMemberName(h, file, dir);
        badName = dir + file;
        if (SpecialEntry(h)) return kArcNotAFile;
        if (!parsed || !dir.empty() || !PlainMemberName(file) ||
            (h->path != nullptr && h->path[0] != 0))
            return kArcUnsafeName;
        if (!KnownMethod(h->compress_method)) return kArcBadMethod;
        TArchiveMember m;
        m.name = file;
        m.time = h->timestamp;
        if (h->length > (std::size_t(1) << 31)) return kArcDamaged;
        m.data.resize(h->length);
        std::size_t got = 0;
        while (got < m.data.size()) {
            const std::size_t n = lha_reader_read(reader, m.data.data() + got, m.data.size() - got);
            if (n == 0) break;
            got += n;
        }
        u8 extra = 0;
        if (got != m.data.size() || lha_reader_read(reader, &extra, 1) != 0 ||
            LhaCrc16(m.data.data(), m.data.size()) != h->crc)
            return kArcBadCrc;
        members.push_back(std::move(m));
    }
}

}  // namespace

u16 LhaCrc16(const u8* data, std::size_t n, u16 crc) {
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? u16((crc >> 1) ^ 0xA001) : u16(crc >> 1);
    }
    return crc;
}

bool PlainMemberName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
    for (const char c : name)
        if (u8(c) < 0x20 || c == '/' || c == '\\' || c == ':' || u8(c) == 0xFF) return false;
    return true;
}

std::vector<u8> StoredArchiveBytes(const std::vector<TArchiveMember>& members) {
    std::vector<u8> out;
    for (const TArchiveMember& m : members) {
        const std::vector<u8> h = StoredMemberHeader(m);
        out.insert(out.end(), h.begin(), h.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
    }
    out.push_back(0);
    return out;
}

i32 WriteStoredArchive(const std::string& folder, const std::string& archive) {
    const std::string archiveName = archive.substr(archive.find_last_of('\\') + 1);
    std::vector<TArchiveMember> members;
    sys::TSearchRec sr;
    for (i32 r = sys::FindFirst(folder + "*.*", faAnyFile, sr); r == 0; r = sys::FindNext(sr)) {
        if ((sr.Attr & (faDirectory | faVolumeID)) != 0) continue;
        if (Cp1252UpperStr(sr.Name) == Cp1252UpperStr(archiveName)) continue;
        TArchiveMember m;
        m.name = sr.Name;
        m.time = u32(sr.Time);
        members.push_back(std::move(m));
    }
    sys::FindClose(sr);
    if (members.empty()) return kArcNoFiles;
    for (TArchiveMember& m : members)
        if (!ReadOsFile(folder + m.name, m.data)) return kIoDenied;
    const std::vector<u8> bytes = StoredArchiveBytes(members);
    TFile f;
    sys::Assign(f, archive);
    sys::Rewrite(f, 1);
    if (i32 r = IOResult()) return r;
    i64 done = 0;
    sys::BlockWrite(f, bytes.data(), i64(bytes.size()), &done);
    i32 r = IOResult();
    sys::Close(f);
    if (r == 0) r = IOResult();
    if (r == 0 && done != i64(bytes.size())) r = kIoDiskFull;
    if (r != 0) {
        sys::Erase(f);
        IOResult();
    }
    return r;
}

i32 ReadArchiveMembers(const std::vector<u8>& bytes, std::vector<TArchiveMember>& members, std::string& badName) {
    members.clear();
    badName.clear();
    if (bytes.empty()) return kArcDamaged;
    TMemoryStream s{&bytes, 0};
    LHAInputStream* in = lha_input_stream_new(&kMemoryStreamType, &s);
    if (in == nullptr) return kArcDamaged;
    LHAReader* reader = lha_reader_new(in);
    if (reader) lha_reader_set_dir_policy(reader, LHA_READER_DIR_PLAIN);
    i32 r = reader ? ReadMembersWith(reader, s, members, badName) : kArcDamaged;
    if (reader) lha_reader_free(reader);
    lha_input_stream_free(in);
    if (r == 0) badName.clear();
    else members.clear();
    return r;
}

}  // namespace quor
