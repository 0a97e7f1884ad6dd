#include "exchange/FileExchangeServices.h"

#include <algorithm>
#include <vector>

#include "platform/FileReplace.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

constexpr i32 kCopyBlockBytes = 65535;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool SameFileName(std::string_view a, std::string_view b) {
    std::string pa, pb;
    if (sys::ToOsPath(a, true, pa) != 0 || sys::ToOsPath(b, true, pb) != 0) return false;
    return SameIgnoringCase(pa, pb);
}

void CopyFileBlocks(const std::string& source, const std::string& dest, bool append) {
    if (!append && SameFileName(source, dest)) return;
    WorkFile in(source, 1, CorrIoFamily::Guarded);
    if (!in.Reset()) return;
    // The size is taken first, so a copy appended to its own source ends.
    i64 remaining = in.Size();
    WorkFile out(dest, 1, CorrIoFamily::Guarded);
    const bool opened = append && sys::FileExists(dest) ? out.Reset() && out.Seek(out.Size()) : out.Rewrite();
    if (!opened) {
        if (CorrIoState == 0) CorrIoState = 1001;
        return;
    }
    std::vector<u8> block(kCopyBlockBytes);
    while (remaining > 0) {
        const i32 want = i32(std::min<i64>(remaining, kCopyBlockBytes));
        const i32 got = in.BlockRead(block.data(), want);
        if (got <= 0) {
            if (CorrIoState == 0) CorrIoState = 1011;
            break;
        }
        if (out.BlockWrite(block.data(), got) != got) {
            if (CorrIoState == 0) CorrIoState = 1011;
            break;
        }
        remaining -= got;
    }
    in.Close();
    out.Close();
}

AsideFile::AsideFile(std::string target, i32 recordSize)
    : target_(std::move(target)), file_(target_ + "$", recordSize, CorrIoFamily::Guarded) {}

AsideFile::~AsideFile() {
    if (open_) Discard();
}

bool AsideFile::Open() {
    failed_ = !file_.Rewrite();
    open_ = true;
    return !failed_;
}

void AsideFile::Write(const void* records, i32 count) {
    if (failed_ || count <= 0) return;
    if (file_.BlockWrite(records, count) != count) {
        failed_ = true;
        if (CorrIoState == 0) CorrIoState = 1011;
    }
}

bool AsideFile::Commit() {
    if (!open_) return false;
    if (!failed_ && !file_.Close()) failed_ = true;
    if (failed_) {
        Discard();
        return false;
    }
    open_ = false;
    IOResult();
    sys::ReplaceFile(file_.Name(), target_, false);
    if (IOResult() != 0) {
        CorrIoState = kIoRenameFailed;
        Discard();
        return false;
    }
    return true;
}

void AsideFile::Discard() {
    open_ = false;
    EraseQuietly(file_);
}

void EraseQuietly(WorkFile& f) {
    const i16 state = CorrIoState;
    f.Erase();
    CorrIoState = state;
}

}  // namespace quor
