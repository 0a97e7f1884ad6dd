// Little-endian writes into a zeroed settings record at byte offsets. The
// defaults of the parameter store are built this way, so that they do not
// depend on the structs the owning subsystems define over the same bytes.
// Record 14 is the exception: it is filled through TDinIsoSettings, so that
// its layout and its dialect table stand in one place.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

class RecordBytes {
public:
    explicit RecordBytes(int size) : bytes_(std::size_t(size), 0) {}

    void Byte(int off, u8 v) { Put(off, &v, 1); }
    void Char(int off, char c) { Byte(off, u8(c)); }
    void I16(int off, i16 v) { Put(off, &v, 2); }
    void U16(int off, u16 v) { Put(off, &v, 2); }
    void I32(int off, i32 v) { Put(off, &v, 4); }
    void F32(int off, f32 v) { Put(off, &v, 4); }
    // A short string: length byte, then the characters (capacity is the
    // caller's; the text is cut at 255 characters).
    void Str(int off, std::string_view s) {
        if (s.size() > 255) s = s.substr(0, 255);
        Byte(off, u8(s.size()));
        Put(off + 1, s.data(), int(s.size()));
    }
    void Raw(int off, const void* p, int n) { Put(off, p, n); }
    void Fill(int off, int n, u8 v) {
        for (int i = 0; i < n; ++i) Byte(off + i, v);
    }

    u8* Data() { return bytes_.data(); }
    const u8* Data() const { return bytes_.data(); }
    int Size() const { return int(bytes_.size()); }

private:
    void Put(int off, const void* p, int n) {
        // An offset outside the record is a mistake in a defaults table; it
        // must never write past the buffer.
        if (off < 0 || n < 0 || std::size_t(off) + std::size_t(n) > bytes_.size())
            std::abort();
        if (n > 0) std::memcpy(bytes_.data() + off, p, std::size_t(n));
    }

    std::vector<u8> bytes_;
};

}  // namespace quor
