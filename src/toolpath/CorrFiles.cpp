/*
 * Moves fixed-size records between the radius correction and its storage, which is either a byte
 * vector or a work file, and passes drawing, progress and Esc on to the surrounding program.
 * WorkFile does the file work: each open closes what was open before, and the family chosen at
 * construction decides which wrappers run and which error variable a failure lands in. The file
 * sink and the file overflow store are built on it, while the memory versions touch no file. The
 * input loader stands apart and opens its file read-only.
 */
#include "toolpath/CorrFiles.h"

#include <cstring>

#include "foundation/base/CamState.h"
#include "foundation/base/KernelSignals.h"
#include "foundation/files/GuardedFiles.h"

namespace quor {

i16 CorrIoState = 0;

namespace {

// The hooks start out null, and each forwarding function below tests its hook first, so the
// correction can draw without knowing whether a view exists.
CorrDrawModeHook gDrawModeHook = nullptr;
CorrPenHook gMoveToHook = nullptr;
CorrPenHook gLineToHook = nullptr;
CorrPointMarkHook gPointMarkHook = nullptr;
CorrDashedPenHook gDashedPenHook = nullptr;

}  // namespace

i32 MemorySink::Write(const void* records, i32 count) {
    if (count <= 0) return 0;
    const u8* p = static_cast<const u8*>(records);
    // The caller's buffer must hold count times recordSize_ bytes; nothing here can check that.
    bytes.insert(bytes.end(), p, p + std::size_t(count) * std::size_t(recordSize_));
    return count;
}

i32 MemoryOverflowStore::Read(i64 record) {
    if (record < 0 || record >= i64(values.size())) return 0;
    return values[std::size_t(record)];
}

bool MemoryOverflowStore::Write(i64 record, i32 value) {
    if (record < 0) return false;
    // Writing past the end fills the gap with zeros: record 5 in a store of two values makes it
    // six long, with records 2 to 4 reading 0.
    if (record >= i64(values.size())) values.resize(std::size_t(record) + 1, 0);
    values[std::size_t(record)] = value;
    return true;
}

// A later success does not clear CorrIoState here, so a guarded failure stays visible until
// Discard or InitCorrFiles resets it.
void WorkFile::Fail(i32 code) {
    if (family_ == CorrIoFamily::Checked) CamError = code;
    else CorrIoState = i16(code);
}

bool WorkFile::Rewrite() { return OpenForWriting(false); }

bool WorkFile::RewriteOver() { return OpenForWriting(true); }

bool WorkFile::OpenForWriting(bool over) {
    Close();
    if (family_ == CorrIoFamily::Checked) {
        // The wrappers report only through CamError, so it is zeroed to see this open's own
        // result. Success puts the earlier value back; failure leaves the new code standing.
        i32 before = CamError;
        CamError = 0;
        Assign(f_, name_);
        if (CamError == 0) {
            if (over) quor::RewriteOver(f_, recordSize_);
            else quor::Rewrite(f_, recordSize_);
        }
        bool ok = CamError == 0;
        if (ok) CamError = before;
        cutAtClose_ = ok && over;
        return ok;
    }
    // Reading IOResult clears it, so an error left by earlier file work is not taken for a failure
    // of this open.
    IOResult();
    sys::Assign(f_, name_);
    if (over) sys::Overwrite(f_, recordSize_);
    else sys::Rewrite(f_, recordSize_);
    if (IOResult() != 0) { Fail(1008); return false; }
    cutAtClose_ = over;
    return true;
}

bool WorkFile::Reset() {
    Close();
    IOResult();
    // FileMode is global and applies to the next Reset. It is set to read and write for this one
    // open, then restored for other users.
    u8 mode = FileMode;
    FileMode = 2;
    sys::Assign(f_, name_);
    sys::Reset(f_, recordSize_);
    FileMode = mode;
    if (IOResult() != 0) { Fail(1001); return false; }
    return true;
}

i32 WorkFile::BlockWrite(const void* records, i32 count) {
    if (count <= 0) return 0;
    if (family_ == CorrIoFamily::Checked) {
        i32 done = 0;
        BlockWrL(f_, records, count, done);
        return done;
    }
    IOResult();
    i64 done = 0;
    sys::BlockWrite(f_, records, count, &done);
    if (IOResult() != 0) { Fail(1011); return 0; }
    return i32(done);
}

i32 WorkFile::BlockRead(void* records, i32 count) {
    if (count <= 0) return 0;
    IOResult();
    i64 done = 0;
    sys::BlockRead(f_, records, count, &done);
    if (IOResult() != 0) { Fail(1011); return 0; }
    return i32(done);
}

bool WorkFile::Seek(i64 record) {
    if (!f_.IsOpen()) return false;
    IOResult();
    sys::Seek(f_, record);
    return IOResult() == 0;
}

i64 WorkFile::Size() {
    if (!f_.IsOpen()) return 0;
    IOResult();
    i64 n = sys::FileSize(f_);
    return IOResult() == 0 ? n : 0;
}

bool WorkFile::Close() {
    if (!f_.IsOpen()) return true;
    // A file opened by RewriteOver ends where its writing ended (the writes
    // run from its start without seeking). A failed cut stays pending and
    // fails the close.
    const bool cut = cutAtClose_;
    // Cleared before the close is tried, so a later open by Rewrite or Reset never inherits the
    // cut.
    cutAtClose_ = false;
    if (family_ == CorrIoFamily::Checked) {
        i32 before = CamError;
        CamError = 0;
        if (cut) quor::Truncate(f_);
        quor::Close(f_);
        bool ok = CamError == 0;
        if (ok) CamError = before;
        return ok;
    }
    IOResult();
    if (cut) sys::Truncate(f_);
    sys::Close(f_);
    if (IOResult() != 0) { Fail(1004); return false; }
    return true;
}

bool WorkFile::Erase() {
    Close();
    // The name is assigned afresh after the close, as Erase works on a closed file known by name.
    IOResult();
    sys::Assign(f_, name_);
    sys::Erase(f_);
    if (IOResult() != 0) { Fail(1005); return false; }
    return true;
}

i32 FileOverflowStore::Read(i64 record) {
    i32 v = 0;
    // A failed read and a stored 0 look the same to the caller.
    if (!file_.Seek(record) || file_.BlockRead(&v, 1) != 1) return 0;
    return v;
}

bool FileOverflowStore::Write(i64 record, i32 value) {
    if (!file_.Seek(record)) return false;
    return file_.BlockWrite(&value, 1) == 1;
}

void FileOverflowStore::Discard() {
    if (file_.IsOpen()) file_.Close();
    file_.Erase();
    // Wipes the guarded state, so a failed erase, or any failure before it, is not reported after
    // the store is gone.
    CorrIoState = 0;
}

std::vector<TVectorRecord> LoadCorrectionInput(const std::string& name) {
    std::vector<TVectorRecord> recs;
    TFile f;
    IOResult();
    u8 mode = FileMode;
    FileMode = 0;
    sys::Assign(f, name);
    sys::Reset(f, i32(sizeof(TVectorRecord)));
    FileMode = mode;
    if (IOResult() != 0) return recs;
    i64 n = sys::FileSize(f);
    if (n > 0 && IOResult() == 0) {
        recs.resize(std::size_t(n));
        i64 done = 0;
        sys::BlockRead(f, recs.data(), n, &done);
        // A partial contour is dropped whole, so callers see either all records or none.
        if (IOResult() != 0 || done != n) recs.clear();
    }
    sys::Close(f);
    IOResult();
    return recs;
}

void SetCorrectionDrawModeHook(CorrDrawModeHook hook) { gDrawModeHook = hook; }
void SetCorrectionPenHooks(CorrPenHook moveTo, CorrPenHook lineTo) {
    gMoveToHook = moveTo;
    gLineToHook = lineTo;
}

bool CorrEscPressed() {
    if (!KernelEscPressed()) return false;
    CamError = 1;
    return true;
}
void CorrProgressBeginPart(i32 total) { KernelProgressBeginPart(total); }
void CorrProgressShow(i32 position) { KernelProgressShow(position); }
void CorrSetDrawMode(i32 mode, i32 colour) { if (gDrawModeHook) gDrawModeHook(mode, colour); }
void CorrMoveTo(f64 x, f64 y) { if (gMoveToHook) gMoveToHook(x, y); }
void CorrLineTo(f64 x, f64 y) { if (gLineToHook) gLineToHook(x, y); }
void SetCorrectionMarkHooks(CorrPointMarkHook mark, CorrDashedPenHook pen) {
    gPointMarkHook = mark;
    gDashedPenHook = pen;
}
void CorrPointMark(i32 type, f64 x, f64 y) { if (gPointMarkHook) gPointMarkHook(type, x, y); }
void CorrDashedPen(bool dashed) { if (gDashedPenHook) gDashedPenHook(dashed); }

void InitCorrFiles() {
    CorrIoState = 0;
}

}  // namespace quor
