// The thin storage layer under the radius correction: where its result
// streams go (work files or memory), the overflow store of the cell grid,
// the loading of the input vector file and the hooks for progress and Esc.
// The core only talks to these interfaces, so it runs on in-memory contours
// as well as on the work files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// A stream of fixed-size records the correction writes.
class CorrSink {
public:
    virtual ~CorrSink() = default;
    // Creates or truncates the stream; false (error code set) on failure.
    virtual bool Open() = 0;
    // Writes count records; returns how many were written.
    virtual i32 Write(const void* records, i32 count) = 0;
    virtual void Close() = 0;
};

// Random-access store of 32-bit integers: the overflow part of the cell lists.
class CorrOverflowStore {
public:
    virtual ~CorrOverflowStore() = default;
    virtual bool Create() = 0;
    // Makes what was written readable (a file is closed and opened again).
    virtual bool Reopen() = 0;
    virtual i32 Read(i64 record) = 0;
    virtual bool Write(i64 record, i32 value) = 0;
    // Closes and removes the store.
    virtual void Discard() = 0;
};

// A sink that collects the records in memory.
class MemorySink : public CorrSink {
public:
    explicit MemorySink(i32 recordSize) : recordSize_(recordSize) {}
    bool Open() override { bytes.clear(); opened = true; return true; }
    i32 Write(const void* records, i32 count) override;
    void Close() override {}
    std::vector<u8> bytes;
    bool opened = false;

private:
    i32 recordSize_;
};

class MemoryOverflowStore : public CorrOverflowStore {
public:
    bool Create() override { values.clear(); return true; }
    bool Reopen() override { return true; }
    i32 Read(i64 record) override;
    bool Write(i64 record, i32 value) override;
    void Discard() override { values.clear(); values.shrink_to_fit(); }
    std::vector<i32> values;
};

// Which wrapper family reports a failed work-file operation: the checked
// wrappers set CamError, the guarded ones CorrIoState.
enum class CorrIoFamily : u8 { Checked, Guarded };

// The state of the guarded work-file operations: 0 ok, 1001 reset,
// 1004 close, 1008 rewrite, 1011 block read or write failed.
extern i16 CorrIoState;

// A binary work file in the current directory with a fixed record size, on
// the file runtime: the checked family goes through the logging wrappers,
// the guarded family through the plain runtime calls.
class WorkFile {
public:
    WorkFile(std::string name, i32 recordSize, CorrIoFamily family)
        : name_(std::move(name)), recordSize_(recordSize), family_(family) {}
    ~WorkFile() { Close(); }
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    bool Rewrite();
    // Rewrite for a file written once from start to end: the old content
    // stays until Close cuts the file where the writing ended, so a file
    // written anew at about its old size keeps its pages (a truncated file
    // gives them up, and the file system starts writing it out at once).
    bool RewriteOver();
    bool Reset();
    i32 BlockWrite(const void* records, i32 count);
    i32 BlockRead(void* records, i32 count);
    bool Seek(i64 record);
    // Size in records; 0 when it cannot be taken.
    i64 Size();
    bool Close();
    bool Erase();
    bool IsOpen() const { return f_.IsOpen(); }
    const std::string& Name() const { return name_; }

private:
    void Fail(i32 code);
    bool OpenForWriting(bool over);
    std::string name_;
    i32 recordSize_;
    CorrIoFamily family_;
    TFile f_;
    bool cutAtClose_ = false;  // opened by RewriteOver
};

class FileSink : public CorrSink {
public:
    FileSink(std::string name, i32 recordSize, CorrIoFamily family) : file_(std::move(name), recordSize, family) {}
    bool Open() override { return file_.RewriteOver(); }
    i32 Write(const void* records, i32 count) override { return file_.BlockWrite(records, count); }
    void Close() override { file_.Close(); }

private:
    WorkFile file_;
};

class FileOverflowStore : public CorrOverflowStore {
public:
    explicit FileOverflowStore(std::string name) : file_(std::move(name), 4, CorrIoFamily::Guarded) {}
    bool Create() override { return file_.Rewrite(); }
    bool Reopen() override { return file_.Close() && file_.Reset(); }
    i32 Read(i64 record) override;
    bool Write(i64 record, i32 value) override;
    void Discard() override;

private:
    WorkFile file_;
};

// Loads a whole 13-byte vector file; on a failed or short read the result
// is empty.
std::vector<TVectorRecord> LoadCorrectionInput(const std::string& name);

// Esc and progress go through the kernel signals. The drawing of results
// goes through hooks of the surrounding program; without them (no window)
// nothing is drawn.
using CorrDrawModeHook = void (*)(i32 mode, i32 colour);
using CorrPenHook = void (*)(f64 x, f64 y);
void SetCorrectionDrawModeHook(CorrDrawModeHook hook);
// Pen moves of the view in world coordinates (move to, line to).
void SetCorrectionPenHooks(CorrPenHook moveTo, CorrPenHook lineTo);
// Polls Esc; a confirmed abort sets CamError 1.
bool CorrEscPressed();
void CorrProgressBeginPart(i32 total);
void CorrProgressShow(i32 position);
void CorrSetDrawMode(i32 mode, i32 colour);
void CorrMoveTo(f64 x, f64 y);
void CorrLineTo(f64 x, f64 y);
// A point mark of the view (mark type 0-15) and a dashed or solid pen;
// nothing without a window.
using CorrPointMarkHook = void (*)(i32 type, f64 x, f64 y);
using CorrDashedPenHook = void (*)(bool dashed);
void SetCorrectionMarkHooks(CorrPointMarkHook mark, CorrDashedPenHook pen);
void CorrPointMark(i32 type, f64 x, f64 y);
void CorrDashedPen(bool dashed);

// Raster operation "copy" of the drawing mode.
constexpr i32 kDrawModeCopy = 13;

void InitCorrFiles();

}  // namespace quor
