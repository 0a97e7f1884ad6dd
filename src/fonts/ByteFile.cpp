/*
 * Reads and writes byte ranges of files by name; each call opens and closes the file itself, so no
 * handle or position lasts between calls. Size decides what exists, and ReadAt and WriteAt ask it
 * before they open anything.
 */
#include "fonts/ByteFile.h"

#include <sys/stat.h>

#include <string>

#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor::bytefile {

i64 Size(std::string_view name) {
    std::string os;
    struct stat st;
    // A directory or other special file gives -1 too, so Exists is false for it.
    if (sys::ToOsPath(name, false, os) != 0 || stat(os.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return i64(st.st_size);
}

bool Exists(std::string_view name) { return Size(name) >= 0; }

int ReadAt(std::string_view name, i64 offset, void* dst, int n) {
    i64 size = Size(name);
    if (size < 0) return -1;
    if (n <= 0 || offset < 0 || offset >= size) return 0;  // nothing there: no read, no error
    TFile f;
    Assign(f, name);
    Reset(f, 1, 0);
    if (!f.IsOpen()) return -1;
    i32 done = 0;
    Seek(f, i32(offset));
    BlockRdL(f, dst, n, done);
    Close(f);
    return done;
}

bool WriteAt(std::string_view name, i64 offset, const void* src, int n) {
    if (!Exists(name) || offset < 0) return false;
    TFile f;
    Assign(f, name);
    Reset(f, 1, 2);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    Seek(f, i32(offset));
    if (n > 0) BlockWrL(f, src, n, done);
    Close(f);
    // An n of 0 or less writes nothing and succeeds; a short write gives false.
    return done == (n > 0 ? n : 0);
}

bool Create(std::string_view name, const void* data, int n) {
    TFile f;
    Assign(f, name);
    Rewrite(f, 1);
    if (!f.IsOpen()) return false;
    i32 done = 0;
    if (n > 0) BlockWrL(f, data, n, done);
    Close(f);
    return done == (n > 0 ? n : 0);
}

}  // namespace quor::bytefile
