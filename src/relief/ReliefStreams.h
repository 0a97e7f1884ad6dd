// Buffered byte streams over the plain file runtime for the relief
// converters (packed files, foreign height grids, line programs): a reader
// that hands out bytes and little-endian values and says when the data end,
// and a writer that creates its output beside the target (sys::BesideName)
// and puts it in the target's place only when everything arrived. Neither
// logs, shows a box or sets CamError: the converters decide what a failure
// means.
#pragma once

#include <string>
#include <memory>
#include <string_view>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

class TReliefInStream {
public:
    // Opens the file read-only; Ok() tells whether it opened.
    explicit TReliefInStream(std::string_view name, i32 bufferBytes = 1 << 16);
    ~TReliefInStream();
    TReliefInStream(const TReliefInStream&) = delete;
    TReliefInStream& operator=(const TReliefInStream&) = delete;

    bool Ok() const { return open_; }
    i64 Size() const { return size_; }
    // Bytes not yet handed out.
    i64 Remaining() const { return size_ - consumed_; }
    // Each returns false (and leaves the value) when the data end first or a
    // read failed.
    bool Byte(u8& b);
    bool Bytes(void* to, i64 n);
    bool I16(i16& v) { return Bytes(&v, 2); }
    bool U16(u16& v) { return Bytes(&v, 2); }
    bool F32(f32& v) { return Bytes(&v, 4); }
    bool Skip(i64 n);
    // Puts the last byte taken back (one byte at most).
    void Unget();

private:
    bool Fill();
    TFile file_;
    bool open_ = false;
    std::unique_ptr<u8[]> buffer_;
    i32 capacity_ = 0;
    i64 size_ = 0, consumed_ = 0;
    i32 at_ = 0, held_ = 0;
};

class TReliefOutStream {
public:
    // Creates the file beside target (sys::BesideName); Ok() tells whether
    // it was created.
    explicit TReliefOutStream(std::string_view target, i32 bufferBytes = 1 << 16);
    // A stream neither committed nor dropped is dropped.
    ~TReliefOutStream();
    TReliefOutStream(const TReliefOutStream&) = delete;
    TReliefOutStream& operator=(const TReliefOutStream&) = delete;

    bool Ok() const { return ok_; }
    void Put(const void* from, i64 n);
    void PutByte(u8 b) { Put(&b, 1); }
    void PutText(std::string_view s) { Put(s.data(), i64(s.size())); }
    template <typename T>
    void PutValue(T v) {
        Put(&v, i64(sizeof v));
    }
    // Overwrites bytes already written (the header written again at the end).
    void PutAt(i64 offset, const void* from, i64 n);
    i64 Written() const { return written_; }
    // Flushes and closes the scratch file and keeps it (ScratchName) for a
    // check before the caller moves it in (work files: not flushed to the
    // disk). False when anything failed.
    bool Finish();
    // Flushes, closes and replaces the target in one step (sys::PlaceBeside).
    // False (and the target as it was) when anything failed on the way.
    bool Commit();
    // Closes and removes the partial file; the target stays as it was.
    void Drop();
    const std::string& ScratchName() const { return scratch_; }

private:
    bool Flush();
    bool Close();
    TFile file_;
    std::string target_, scratch_;
    bool ok_ = false, done_ = false;
    std::unique_ptr<u8[]> buffer_;
    i32 capacity_ = 0;
    i32 held_ = 0;
    i64 written_ = 0;
};

}  // namespace quor
