#include "toolpath/CamFiles.h"

#include <cstring>

#include "foundation/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

namespace {

// Opens an existing file read-only with a record size; false when missing.
bool OpenForReading(TFile& f, const std::string& name, i32 recordSize) {
    if (!sys::FileExists(name)) return false;
    const i32 before = CamError;
    CamError = 0;
    Assign(f, name);
    if (CamError == 0) Reset(f, recordSize, 0);
    const bool ok = CamError == 0;
    if (ok) CamError = before;
    return ok;
}

}  // namespace

int ReadFirstRecords(const std::string& name, TVectorRecord* recs, int max) {
    TFile f;
    if (max <= 0 || !OpenForReading(f, name, 13)) return 0;
    i32 done = 0;
    const i32 size = FileSize(f);
    const i32 want = size < max ? size : max;
    if (want > 0) BlockRdL(f, recs, want, done);
    Close(f);
    return done;
}

std::vector<u8> ReadWholeBytes(const std::string& name) {
    TFile f;
    if (!OpenForReading(f, name, 1)) return {};
    std::vector<u8> bytes(std::size_t(FileSize(f)));
    i32 done = 0;
    if (!bytes.empty()) BlockRdL(f, bytes.data(), i32(bytes.size()), done);
    Close(f);
    bytes.resize(std::size_t(done));
    return bytes;
}

std::vector<TVectorRecord> ReadWholeFile(const std::string& name) {
    TFile f;
    if (!OpenForReading(f, name, 13)) return {};
    std::vector<TVectorRecord> recs(std::size_t(FileSize(f)));
    i32 done = 0;
    if (!recs.empty()) BlockRdL(f, recs.data(), i32(recs.size()), done);
    Close(f);
    // A short read leaves nothing rather than part of the file.
    if (std::size_t(done) != recs.size()) recs.clear();
    return recs;
}

}  // namespace quor
