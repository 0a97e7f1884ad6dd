#include "toolpath/CorrFiles.h"

#include <cerrno>
#include <cstring>

#include "foundation/CamState.h"

namespace quor {

i16 CorrIoState = 0;

namespace {

CorrEscHook gEscHook = nullptr;
CorrProgressHook gBeginPartHook = nullptr;
CorrProgressHook gShowHook = nullptr;
CorrDrawModeHook gDrawModeHook = nullptr;

}  // namespace

i32 MemorySink::Write(const void* records, i32 count) {
    if (count <= 0) return 0;
    const u8* p = static_cast<const u8*>(records);
    bytes.insert(bytes.end(), p, p + std::size_t(count) * std::size_t(recordSize_));
    return count;
}

i32 MemoryOverflowStore::Read(i64 record) {
    if (record < 0 || record >= i64(values.size())) return 0;
    return values[std::size_t(record)];
}

bool MemoryOverflowStore::Write(i64 record, i32 value) {
    if (record < 0) return false;
    if (record >= i64(values.size())) values.resize(std::size_t(record) + 1, 0);
    values[std::size_t(record)] = value;
    return true;
}

void WorkFile::Fail(i32 code) {
    if (family_ == CorrIoFamily::Checked) CamError = code;
    else CorrIoState = i16(code);
}

bool WorkFile::Rewrite() {
    Close();
    f_ = std::fopen(name_.c_str(), "w+b");
    if (!f_) { Fail(1008); return false; }
    return true;
}

bool WorkFile::Reset() {
    Close();
    f_ = std::fopen(name_.c_str(), "r+b");
    if (!f_) { Fail(1001); return false; }
    return true;
}

i32 WorkFile::BlockWrite(const void* records, i32 count) {
    if (!f_) { Fail(1011); return 0; }
    if (count <= 0) return 0;
    std::size_t done = std::fwrite(records, std::size_t(recordSize_), std::size_t(count), f_);
    if (done != std::size_t(count) || std::fflush(f_) != 0) { Fail(1011); return 0; }
    return count;
}

i32 WorkFile::BlockRead(void* records, i32 count) {
    if (!f_) { Fail(1011); return 0; }
    if (count <= 0) return 0;
    std::size_t done = std::fread(records, std::size_t(recordSize_), std::size_t(count), f_);
    if (std::ferror(f_)) { Fail(1011); return 0; }
    return i32(done);
}

bool WorkFile::Seek(i64 record) {
    if (!f_) return false;
    return std::fseek(f_, long(record * recordSize_), SEEK_SET) == 0;
}

bool WorkFile::Close() {
    if (!f_) return true;
    int rc = std::fclose(f_);
    f_ = nullptr;
    if (rc != 0) { Fail(1004); return false; }
    return true;
}

bool WorkFile::Erase() {
    Close();
    if (std::remove(name_.c_str()) != 0) { Fail(1005); return false; }
    return true;
}

i32 FileOverflowStore::Read(i64 record) {
    i32 v = 0;
    if (!file_.Seek(record) || file_.BlockRead(&v, 1) != 1) return 0;
    return v;
}

bool FileOverflowStore::Write(i64 record, i32 value) {
    if (!file_.Seek(record)) return false;
    return file_.BlockWrite(&value, 1) == 1;
}

void FileOverflowStore::Discard() {
    if (file_.IsOpen()) file_.Close();
    std::remove(file_.Name().c_str());
}

std::vector<TVectorRecord> LoadCorrectionInput(const std::string& name) {
    std::vector<TVectorRecord> recs;
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return recs;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            recs.resize(std::size_t(size) / sizeof(TVectorRecord));
            if (std::fread(recs.data(), sizeof(TVectorRecord), recs.size(), f) != recs.size()) recs.clear();
        }
    }
    std::fclose(f);
    return recs;
}

void SetCorrectionEscHook(CorrEscHook hook) { gEscHook = hook; }
void SetCorrectionProgressHooks(CorrProgressHook beginPart, CorrProgressHook show) {
    gBeginPartHook = beginPart;
    gShowHook = show;
}
void SetCorrectionDrawModeHook(CorrDrawModeHook hook) { gDrawModeHook = hook; }

bool CorrEscPressed() {
    if (!gEscHook || !gEscHook()) return false;
    CamError = 1;
    return true;
}
void CorrProgressBeginPart(i32 total) { if (gBeginPartHook) gBeginPartHook(total); }
void CorrProgressShow(i32 position) { if (gShowHook) gShowHook(position); }
void CorrSetDrawMode(i32 mode, i32 colour) { if (gDrawModeHook) gDrawModeHook(mode, colour); }

void InitCorrFiles() {
    CorrIoState = 0;
    gEscHook = nullptr;
    gBeginPartHook = nullptr;
    gShowHook = nullptr;
    gDrawModeHook = nullptr;
}

}  // namespace quor
