// The Pascal-style file runtime: file variables with a name and a record
// size, text files, FileMode, the pending I/O result of each thread, and the
// directory services. Names inside the system are Windows-1252 strings with
// backslashes and no drive letter; they become UTF-8 Linux paths only here,
// resolved case-insensitively. Binary I/O is unbuffered, so two file
// variables on one file see each other's writes.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// I/O results, as the system's code expects them.
constexpr i32 kIoNotFound = 2;
constexpr i32 kIoPathNotFound = 3;
constexpr i32 kIoTooManyOpen = 4;
constexpr i32 kIoDenied = 5;
constexpr i32 kIoInUse = 32;
constexpr i32 kIoReadPastEnd = 100;
constexpr i32 kIoDiskFull = 101;
constexpr i32 kIoNotOpen = 103;

// The I/O result of an errno value (unknown values give 5, access denied).
i32 IoResultOfErrno(int err);

// Open mode of Reset for binary files: 0 read-only, 1 write-only, 2 read/write.
extern u8 FileMode;

// The pending I/O result of the calling thread: IOResult reads and clears it.
i32 IOResult();
i32 PendingIOResult();
void SetIOResult(i32 code);

// File attributes of SetFAttr and the directory search.
constexpr u8 faReadOnly = 0x01;
constexpr u8 faHidden = 0x02;
constexpr u8 faSysFile = 0x04;
constexpr u8 faVolumeID = 0x08;
constexpr u8 faDirectory = 0x10;
constexpr u8 faArchive = 0x20;
constexpr u8 faAnyFile = 0x3F;

enum class TFileState : u8 { Closed, Input, Output, InOut };

// A file variable (typed, untyped or text). It owns its descriptor and closes
// it when destroyed; it cannot be copied.
struct TFile {
    std::string name;  // as given to Assign (system form)
    i32 recSize = 128;
    bool text = false;
    TFileState state = TFileState::Closed;
    int fd = -1;
    u64 dev = 0, ino = 0;  // identity of the open file
    std::string rbuf;      // read-ahead of text files opened for reading
    std::size_t rpos = 0;

    TFile() = default;
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    ~TFile();
    bool IsOpen() const { return state != TFileState::Closed; }
};
using TTextFile = TFile;

// Everything below leaves its failure in the pending I/O result.
namespace sys {

void Assign(TFile& f, std::string_view name);
// Binary files: Reset opens an existing file with FileMode, Rewrite creates or
// truncates (read/write). Both close the file first when it is open.
void Reset(TFile& f, i32 recSize = 128);
void Rewrite(TFile& f, i32 recSize = 128);
// Opens a binary file to be written over from its start, created when
// missing (read/write), without cutting it: the writer ends with Truncate.
// A file written anew at about its old size keeps its pages this way instead
// of giving them up and taking them again.
void Overwrite(TFile& f, i32 recSize = 128);
// Text files: read, create for writing, append.
void ResetText(TFile& f);
void RewriteText(TFile& f);
void AppendText(TFile& f);
void Close(TFile& f);

// Reads up to count records. Without done a short read is error 100; with
// done the records that arrived are counted and the end is no error.
void BlockRead(TFile& f, void* buf, i64 count, i64* done = nullptr);
// Writes count records; a full disk is error 101 (done counts what was written).
void BlockWrite(TFile& f, const void* buf, i64 count, i64* done = nullptr);
void Seek(TFile& f, i64 record);
i64 FilePos(TFile& f);
i64 FileSize(TFile& f);
void Truncate(TFile& f);  // cuts the file at the current position
bool Eof(TFile& f);

// Text files: a line ends with LF or CR LF; lines are written with CR LF.
void ReadLine(TFile& f, std::string& s);
// One character; at the end gives Ctrl+Z (26) without an error.
char ReadChar(TFile& f);
void Write(TFile& f, std::string_view s);
void WriteLn(TFile& f, std::string_view s);

// Erase and Rename refuse (32) while the system holds the file open.
void Erase(TFile& f);
void Rename(TFile& f, std::string_view newName);

void SetFAttr(std::string_view name, u8 attr);
bool SetFileTimes(std::string_view name, std::time_t t);

bool FileExists(std::string_view name);
// Whether the name is a symbolic link itself (the link is not followed).
bool IsSymbolicLink(std::string_view name);
bool DirectoryExists(std::string_view name);
bool CreateDir(std::string_view name);
// Removes an empty directory.
bool RemoveDir(std::string_view name);
bool ChangeDir(std::string_view name);
// The current directory in system form, without a trailing backslash.
std::string GetCurrentDir();

// Directory search with the Windows wildcard rules.
struct TSearchRec {
    std::string Name;  // system form (Windows-1252)
    i64 Size = 0;
    u8 Attr = 0;
    std::time_t Time = 0;
    // the entries found by FindFirst, handed out by FindNext
    struct Entry {
        std::string Name;
        i64 Size;
        u8 Attr;
        std::time_t Time;
    };
    std::vector<Entry> entries;
    std::size_t next = 0;
};
// 0 when an entry was found, else 2 (FindFirst) or 18 (FindNext).
i32 FindFirst(std::string_view pattern, u8 attr, TSearchRec& rec);
i32 FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// Windows rules: '*' any run, '?' one character (or none before a dot or
// the end), "x.*" also matches "x", a trailing '.' matches no extension.
bool WildMatch(std::string_view pattern, std::string_view name);

// Free and total bytes of the file system of the current directory, and
// available physical memory; the fault seam can fake them.
i64 DiskFree();
// Free bytes of the file system that holds the folder of a name (system
// form); the current directory's when the folder cannot be resolved.
i64 DiskFreeAt(std::string_view name);
i64 DiskTotal();
i64 FreeMemory();

// Path conversion at the operating-system boundary.
// System form to an existing (or, with forCreate, a creatable) Linux path;
// 0 or the I/O result of a failed resolution.
i32 ToOsPath(std::string_view name, bool forCreate, std::string& osPath);
std::string FromOsPath(std::string_view osPath);

}  // namespace sys

// Fault injection for tests: fail the k-th operation (counting from 1) on a
// name (its last component, compared without case) with errno.
namespace faults {
enum class Op : u8 { Any, Open, Read, Write, Seek, Size, Close, Erase, Rename, Truncate };
void FailOperation(std::string_view name, int k, int err, Op op = Op::Any, int times = 1);
// For file operations outside this runtime (the replace of FileReplace.h):
// the errno to fail this operation on this name with, else 0.
int InjectedErrno(Op op, std::string_view name);
void SetFakeDiskFree(i64 bytes);      // negative: real value
void SetFakeFreeMemory(i64 bytes);    // negative: real value
void ClearFaults();
}  // namespace faults

// One program per run directory: the lock is held until released or exit.
// False (with a reason) when another program holds it.
bool AcquireInstanceLock(std::string_view dirSystemForm, std::string& whyNot);
void ReleaseInstanceLock();

// Resets FileMode, the I/O result and the fault seam (module init).
void InitFileRuntime();

}  // namespace quor
