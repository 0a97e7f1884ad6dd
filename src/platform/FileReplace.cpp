/*
 * Puts finished files in place by renaming them and flushes data and folders where asked. The
 * functions that take system names convert them with ToOsPath and report through the I/O result,
 * while PlaceBesideAt takes an operating-system path and returns an errno. ReplaceOsFile does the
 * rename for all of them. A save writes the file named by BesideName, closes it and then calls one
 * of the two placing functions; ClearBesideFiles sweeps up what interrupted saves left.
 */
#include "platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace quor::sys {

namespace {

void SetErrnoResult(int err) { SetIOResult(IoResultOfErrno(err)); }

void SyncDirOf(const std::string& osPath) {
    const std::size_t slash = osPath.find_last_of('/');
    // The slash is kept in the folder name, so that a file directly under the root gives "/" and
    // not an empty path. A failed open or flush is not reported, as the rename or link has already
    // been done by then.
    const std::string dir = slash == std::string::npos ? "." : osPath.substr(0, slash + 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Flushes a closed file's data to the disk: 0 or the errno (a file system
// that cannot flush, EINVAL, is no failure).
int SyncClosedFile(const std::string& osPath) {
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int err = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return err;
}

// The rename of a whole file over another: 0 or the errno of the failed
// step. durable flushes the file's data before and the folder after.
int ReplaceOsFile(const std::string& from, const std::string& to, bool durableData, bool durableFolder) {
    // The data must reach the disk before the rename: otherwise a power cut could leave the new
    // name on a file whose contents were not yet written.
    if (durableData)
        if (const int err = SyncClosedFile(from)) return err;
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    if (durableFolder) SyncDirOf(to);
    return 0;
}

}  // namespace

void SyncFile(TFile& f) {
    if (f.fd < 0) {
        SetIOResult(kIoNotOpen);
        return;
    }
    if (::fsync(f.fd) != 0) SetErrnoResult(errno);
}

void LinkFile(std::string_view existing, std::string_view newName) {
    std::string from, to;
    if (i32 r = ToOsPath(existing, false, from)) {
        SetIOResult(r);
        return;
    }
    if (i32 r = ToOsPath(newName, true, to)) {
        SetIOResult(r);
        return;
    }
    // link does not replace anything: when the new name already exists it fails with EEXIST, and
    // that result is left pending.
    if (::link(from.c_str(), to.c_str()) != 0) {
        SetErrnoResult(errno);
        return;
    }
    SyncDirOf(to);
}

void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory) {
    if (int e = faults::InjectedErrno(faults::Op::Rename, from)) {
        SetErrnoResult(e);
        return;
    }
    std::string src, dst;
    if (i32 r = ToOsPath(from, false, src)) {
        SetIOResult(r);
        return;
    }
    if (i32 r = ToOsPath(to, true, dst)) {
        SetIOResult(r);
        return;
    }
    // Only the folder is flushed here. A caller that needs the data itself on the disk has to
    // flush the source beforehand, for example with SyncFile.
    if (const int err = ReplaceOsFile(src, dst, false, flushDirectory)) SetErrnoResult(err);
}

std::string BesideName(std::string_view name) { return std::string(name) + ".part"; }

bool PlaceBeside(std::string_view name, bool whole, bool durable) {
    const std::string beside = BesideName(name);
    i32 failure = 0;
    if (whole) {
        std::string src, dst;
        // The first step that fails ends the chain and sets the failure; the rename comes last, so
        // until then name is untouched.
        if (const int e = faults::InjectedErrno(faults::Op::Rename, beside)) failure = IoResultOfErrno(e);
        else if (const i32 r = ToOsPath(beside, false, src)) failure = r;
        else if (const i32 r2 = ToOsPath(name, true, dst)) failure = r2;
        else if (const int err = ReplaceOsFile(src, dst, durable, durable)) failure = IoResultOfErrno(err);
        if (failure == 0) return true;
    }
    // What the beside-file's removal leaves pending is not the save's
    // failure.
    const i32 pending = IOResult();
    if (FileExists(beside)) {
        TFile f;
        Assign(f, beside);
        Erase(f);
        IOResult();
    }
    // The failure of a placing step goes first; without one, the error that was pending from the
    // writing is put back.
    SetIOResult(failure != 0 ? failure : pending);
    return false;
}

int PlaceBesideAt(const std::string& osPath, bool whole, bool durable) {
    const std::string beside = BesideName(osPath);
    // No errno is negative, so -1 tells a save that was given up from a failed step.
    const int err = whole ? ReplaceOsFile(beside, osPath, durable, durable) : -1;
    if (err == 0) return 0;
    ::unlink(beside.c_str());
    return err;
}

int ClearBesideFiles(std::string_view folder, const std::function<bool(std::string_view name)>& own) {
    const std::string ending = BesideName("");
    std::vector<std::string> left;
    TSearchRec rec;
    // Names are collected first and erased after the search is closed, so that the folder does not
    // change while it is being read.
    for (i32 r = FindFirst(std::string(folder) + "*" + ending, faAnyFile, rec); r == 0; r = FindNext(rec)) {
        // This is a view into the search record and holds only until the next FindNext; the
        // accepted name is therefore copied into the list.
        const std::string_view n = rec.Name;
        // The search takes the ending without case; the program writes it
        // in small letters only.
        if (n.size() <= ending.size() || n.substr(n.size() - ending.size()) != ending) continue;
        if (rec.Attr & (faDirectory | faVolumeID)) continue;
        if (own(n.substr(0, n.size() - ending.size()))) left.push_back(std::string(folder) + rec.Name);
    }
    FindClose(rec);
    // Taken out here because the result of every erase is checked below; it is put back at the
    // end, so a file that cannot be erased only lowers the count.
    const i32 pending = IOResult();
    int removed = 0;
    for (const std::string& name : left) {
        if (IsSymbolicLink(name)) continue;
        TFile f;
        Assign(f, name);
        Erase(f);
        if (IOResult() == 0) ++removed;
    }
    SetIOResult(pending);
    return removed;
}

}  // namespace quor::sys
