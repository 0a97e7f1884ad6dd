/*
 * Buffered reading and writing of relief files that leaves the caller's pending I/O result as it
 * was. The in stream takes the file size once at opening and hands out bytes from a buffer that
 * Fill renews. The out stream collects bytes in a scratch file beside the target, so the target
 * stays intact while writing goes on. Close ends the writing; after it, Commit puts the scratch
 * file in place, while Finish leaves that to the caller. An out stream that is destroyed without
 * either removes its scratch file.
 */
#include "relief/ReliefStreams.h"

#include <algorithm>
#include <cstring>

#include "platform/FileReplace.h"

namespace quor {

namespace {

// Runs f with the pending I/O result of the caller kept aside, so the
// converters neither see nor leave a result of their own.
template <typename F>
i32 RstreamQuiet(F&& f) {
    // Asking for the result also clears it, so f starts clean; the second call below takes what f
    // left behind.
    const i32 pending = IOResult();
    f();
    const i32 result = IOResult();
    if (pending != 0) SetIOResult(pending);
    return result;
}

}  // namespace

TReliefInStream::TReliefInStream(std::string_view name, i32 bufferBytes) {
    if (name.empty() || !sys::FileExists(name)) return;
    // FileMode is global and decides how Reset opens the file. It is set to 0 for reading only and
    // restored directly afterwards, even when Reset fails.
    const u8 mode = FileMode;
    const i32 failed = RstreamQuiet([&] {
        sys::Assign(file_, name);
        FileMode = 0;
        sys::Reset(file_, 1);
        FileMode = mode;
    });
    if (failed != 0) return;
    i64 size = 0;
    if (RstreamQuiet([&] { size = sys::FileSize(file_); }) != 0) return;
    size_ = size;
    // The buffer is never larger than the file, and at least one byte for an empty one.
    capacity_ = i32(std::clamp<i64>(size, 1, std::max(bufferBytes, 1)));
    buffer_.reset(new u8[std::size_t(capacity_)]);
    open_ = true;
}

TReliefInStream::~TReliefInStream() {
    if (file_.IsOpen()) RstreamQuiet([&] { sys::Close(file_); });
}

bool TReliefInStream::Fill() {
    if (!open_) return false;
    // Call this only with the buffer used up: bytes still held would be lost. At that point
    // consumed_ equals the position in the file, so size_ - consumed_ is what is left to read.
    at_ = 0;
    held_ = 0;
    const i64 want = std::min<i64>(i64(capacity_), size_ - consumed_);
    if (want <= 0) return false;
    i64 done = 0;
    if (RstreamQuiet([&] { sys::BlockRead(file_, buffer_.get(), want, &done); }) != 0 || done <= 0) {
        open_ = false;  // a failing read ends the data
        return false;
    }
    held_ = i32(done);
    return true;
}

bool TReliefInStream::Byte(u8& b) {
    if (at_ >= held_ && !Fill()) return false;
    b = buffer_[std::size_t(at_)];
    ++at_;
    ++consumed_;
    return true;
}

bool TReliefInStream::Bytes(void* to, i64 n) {
    // A request beyond the end is refused before anything is copied, and the position stays. A
    // read that fails later can leave part of the data delivered.
    if (n > Remaining()) return false;
    auto* out = static_cast<u8*>(to);
    while (n > 0) {
        if (at_ >= held_ && !Fill()) return false;
        const i64 k = std::min<i64>(n, held_ - at_);
        std::memcpy(out, buffer_.get() + at_, std::size_t(k));
        out += k;
        at_ += i32(k);
        consumed_ += k;
        n -= k;
    }
    return true;
}

bool TReliefInStream::Skip(i64 n) {
    if (n > Remaining()) return false;
    while (n > 0) {
        // Skipping reads through the buffer and does not seek, which keeps consumed_ in step with
        // the file position that Fill depends on.
        if (at_ >= held_ && !Fill()) return false;
        const i64 k = std::min<i64>(n, held_ - at_);
        at_ += i32(k);
        consumed_ += k;
        n -= k;
    }
    return true;
}

void TReliefInStream::Unget() {
    // Steps back only within the present buffer. One step after a successful Byte always works; at
    // the start of the buffer nothing happens.
    if (at_ > 0) {
        --at_;
        --consumed_;
    }
}

TReliefOutStream::TReliefOutStream(std::string_view target, i32 bufferBytes)
    : target_(target), scratch_(sys::BesideName(target)), buffer_(new u8[std::size_t(bufferBytes)]), capacity_(bufferBytes) {
    if (target.empty()) return;
    ok_ = RstreamQuiet([&] {
              sys::Assign(file_, scratch_);
              sys::Rewrite(file_, 1);
          }) == 0;
}

TReliefOutStream::~TReliefOutStream() {
    // After Close the scratch file is either erased or left for the caller, so it must not be
    // dropped here.
    if (!done_) Drop();
}

bool TReliefOutStream::Flush() {
    if (!ok_ || held_ == 0) return ok_;
    i64 done = 0;
    // A short write counts as a failure like an error does. ok_ then stays false, and later Put
    // calls do nothing.
    if (RstreamQuiet([&] { sys::BlockWrite(file_, buffer_.get(), held_, &done); }) != 0 || done != held_) ok_ = false;
    held_ = 0;
    return ok_;
}

void TReliefOutStream::Put(const void* from, i64 n) {
    if (!ok_) return;
    const auto* in = static_cast<const u8*>(from);
    written_ += n;
    while (n > 0) {
        if (held_ == capacity_ && !Flush()) return;
        const i64 k = std::min<i64>(n, i64(capacity_) - held_);
        std::memcpy(buffer_.get() + held_, in, std::size_t(k));
        held_ += i32(k);
        in += k;
        n -= k;
    }
}

void TReliefOutStream::PutAt(i64 offset, const void* from, i64 n) {
    // The buffered bytes have to reach the file first, or the later flush would land in the wrong
    // order. Afterwards the position returns to written_, the end of the data. n is not added to
    // written_, so this is for overwriting bytes already put, such as a header.
    if (!Flush()) return;
    i64 done = 0;
    const i32 failed = RstreamQuiet([&] {
        sys::Seek(file_, offset);
        sys::BlockWrite(file_, from, n, &done);
        sys::Seek(file_, written_);
    });
    if (failed != 0 || done != n) ok_ = false;
}

bool TReliefOutStream::Finish() { return Close(); }

bool TReliefOutStream::Close() {
    if (done_) return false;
    // Set before the work, so that a second Close or Commit returns false and the destructor
    // leaves the file alone.
    done_ = true;
    bool whole = Flush();
    if (file_.IsOpen() && RstreamQuiet([&] { sys::Close(file_); }) != 0) whole = false;
    // An incomplete scratch file is erased, so a caller who gets true from Finish has a whole file
    // beside the target.
    if (!whole) RstreamQuiet([&] { sys::Erase(file_); });
    ok_ = false;
    return whole;
}

bool TReliefOutStream::Commit() {
    if (done_) return false;
    const bool whole = Close();
    bool placed = false;
    return RstreamQuiet([&] { placed = sys::PlaceBeside(target_, whole); }) == 0 && placed;
}

void TReliefOutStream::Drop() {
    done_ = true;
    ok_ = false;
    // Close and erase run separately, so the erase is tried with a clear I/O result even when the
    // close failed.
    RstreamQuiet([&] {
        if (file_.IsOpen()) sys::Close(file_);
    });
    RstreamQuiet([&] {
        if (sys::FileExists(scratch_)) sys::Erase(file_);
    });
}

}  // namespace quor
