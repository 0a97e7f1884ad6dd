#include "platform/FileReplace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quor::sys {

namespace {

void SetErrnoResult(int err) { SetIOResult(IoResultOfErrno(err)); }

void SyncDirOf(const std::string& osPath) {
    const std::size_t slash = osPath.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : osPath.substr(0, slash + 1);
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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
    if (::link(from.c_str(), to.c_str()) != 0) {
        SetErrnoResult(errno);
        return;
    }
    SyncDirOf(to);
}

void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory) {
    std::string src, dst;
    if (i32 r = ToOsPath(from, false, src)) {
        SetIOResult(r);
        return;
    }
    if (i32 r = ToOsPath(to, true, dst)) {
        SetIOResult(r);
        return;
    }
    if (::rename(src.c_str(), dst.c_str()) != 0) {
        SetErrnoResult(errno);
        return;
    }
    if (flushDirectory) SyncDirOf(dst);
}

}  // namespace quor::sys
