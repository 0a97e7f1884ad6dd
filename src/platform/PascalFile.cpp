/*
 * Gives Pascal-style file variables, directory searches and system queries on top of Linux calls.
 * A name in Windows-1252 with either separator goes through ToOsPath, which finds the real
 * spelling on disk; OpenWith then opens it and registers its identity, which Erase and Rename
 * check. Failures are not thrown: file operations leave a code in a per-thread I/O result, which
 * the caller collects with IOResult, and success does not clear an older code. Many operations
 * first ask Injected whether a planned fault should replace the system call. Text files are read
 * through a buffer in the file variable, record files straight from the descriptor.
 */
#include "platform/PascalFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/Cp1252.h"

namespace quor {

// Reset opens read-only for 0, write-only for 1 and read-write for any other value. The other
// opening routines here do not look at it.
u8 FileMode = 2;

namespace {

// The code of the last failure on this thread. A later failure overwrites it; only IOResult,
// SetIOResult and InitFileRuntime put it back to 0.
thread_local i32 tInOutRes = 0;

// Files the program holds open, by identity, so that erase and rename of an
// open file are refused, as the system expects of its file layer.
// Never destroyed: file variables with static storage close (and unregister)
// during exit, after this unit's own statics may be gone.
std::mutex* const gOpenMutex = new std::mutex;
// Keyed by device and inode, with the number of open file variables as the value: a file opened
// twice counts 2 and stays protected until both are closed.
std::map<std::pair<u64, u64>, int>* const gOpenFiles = new std::map<std::pair<u64, u64>, int>;

// One planned failure: the k-th matching operation and those after it fail with err until times is
// used up. The name is the last path component in upper case, so a rule applies in whatever
// directory the file lies.
struct FaultRule {
    std::string name;  // folded
    int k;
    int err;
    faults::Op op;
    int times;
    int seen;
};
std::mutex gFaultMutex;
std::vector<FaultRule> gFaults;
// Negative means no substitute, and the real figure is asked from the system; 0 is a valid
// substitute for a full disk.
i64 gFakeDiskFree = -1;
i64 gFakeFreeMemory = -1;

// The descriptor that carries the instance lock, -1 when none is held. Closing it gives the lock
// up.
int gLockFd = -1;

void SetRes(i32 code) { tInOutRes = code; }
void SetErrno(int err) { tInOutRes = IoResultOfErrno(err); }

// The colon counts as a separator too, so "C:A.TXT" gives "A.TXT". A name ending in a separator
// gives an empty string.
std::string LastComponent(std::string_view name) {
    std::size_t p = name.find_last_of("\\/:");
    return std::string(p == std::string_view::npos ? name : name.substr(p + 1));
}

// errno of an injected fault for this operation on this name, else 0.
int Injected(faults::Op op, std::string_view name) {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    if (gFaults.empty()) return 0;
    std::string last = Cp1252UpperStr(LastComponent(name));
    for (FaultRule& r : gFaults) {
        if (r.times <= 0) continue;
        if (r.op != faults::Op::Any && r.op != op) continue;
        if (r.name != last) continue;
        // Calls are counted before the test. With k = 3 and times = 2 the first two calls pass,
        // the third and fourth fail, and later ones pass because times has reached 0. The first
        // rule that fires ends the search, so rules behind it do not count that call.
        ++r.seen;
        if (r.seen >= r.k) {
            --r.times;
            return r.err;
        }
    }
    return 0;
}

void Register(TFile& f) {
    struct stat st;
    if (fstat(f.fd, &st) != 0) return;
    // The identity is kept in f so that Unregister finds the same key later without asking the
    // system again.
    f.dev = u64(st.st_dev);
    f.ino = u64(st.st_ino);
    std::lock_guard<std::mutex> lock(*gOpenMutex);
    ++(*gOpenFiles)[{f.dev, f.ino}];
}

void Unregister(TFile& f) {
    std::lock_guard<std::mutex> lock(*gOpenMutex);
    auto it = gOpenFiles->find({f.dev, f.ino});
    if (it != gOpenFiles->end() && --it->second <= 0) gOpenFiles->erase(it);
}

bool HeldOpen(const struct stat& st) {
    std::lock_guard<std::mutex> lock(*gOpenMutex);
    return gOpenFiles->count({u64(st.st_dev), u64(st.st_ino)}) != 0;
}

// Leaves the I/O result alone, and also the name and record size, so the variable can be opened
// again. Unread text in the buffer is dropped.
void CloseFd(TFile& f) {
    if (f.fd >= 0) {
        Unregister(f);
        ::close(f.fd);
    }
    f.fd = -1;
    f.state = TFileState::Closed;
    f.rbuf.clear();
    f.rpos = 0;
}

bool HasWildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }

// An empty dir stands for the current directory and yields a relative path, without a leading
// slash that would turn it into one from the root.
std::string JoinOs(const std::string& dir, const std::string& comp) {
    if (dir.empty()) return comp;
    if (dir.back() == '/') return dir + comp;
    return dir + "/" + comp;
}

// The names of a directory searched for a name spelt otherwise than on
// disk, or for a missing one (a file about to be made): without them every
// such search read the whole directory. A listing is used again only while
// the directory's identity and modification time are what they were, and
// only when that time lay well before the listing was read: the file system
// stamps times in steps of a few milliseconds, so a change made in the same
// step as the one before would leave the time as it was.
struct TDirListing {
    u64 dev = 0, ino = 0;
    i64 mtimeSec = 0, mtimeNsec = 0;
    std::vector<std::pair<std::string, std::string>> names;  // Windows-1252 form, name on disk
};
// In nanoseconds: 100 ms, well above the step in which the file system stamps times.
constexpr i64 kListingSettledNs = 100000000;
std::mutex gListingMutex;
std::map<std::string, TDirListing> gListings;

// The smallest of the names whose Windows-1252 form equals comp but for
// the letter case.
std::string SmallestVariant(const std::vector<std::pair<std::string, std::string>>& names, const std::string& comp) {
    std::string best;
    for (const auto& [ansi, n] : names) {
        // A name in UTF-8 is never shorter than in Windows-1252: shorter
        // ones are passed over.
        if (n.size() < comp.size()) continue;
        // Taking the smallest in byte order makes the choice independent of the order in which the
        // directory is read: of "readme.txt" and "README.TXT" the latter wins, since capitals sort
        // first.
        if (Cp1252EqualNoCase(ansi, comp) && (best.empty() || n < best)) best = n;
    }
    return best;
}

// Finds comp (Windows-1252) in the Linux directory dir: the exact spelling
// first, else the smallest of the case variants. Empty when absent.
std::string FindInDir(const std::string& dir, const std::string& comp) {
    std::string utf = Cp1252ToUtf8(comp);
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as present.
    if (lstat(JoinOs(dir, utf).c_str(), &st) == 0) return utf;
    const char* path = dir.empty() ? "." : dir.c_str();
    struct stat ds;
    if (stat(path, &ds) != 0) return std::string();
    {
        std::lock_guard<std::mutex> lock(gListingMutex);
        auto it = gListings.find(dir);
        if (it != gListings.end() && it->second.dev == u64(ds.st_dev) && it->second.ino == u64(ds.st_ino) &&
            it->second.mtimeSec == i64(ds.st_mtim.tv_sec) && it->second.mtimeNsec == i64(ds.st_mtim.tv_nsec))
            return SmallestVariant(it->second.names, comp);
    }
    timespec now{};
    // The clock is read before the directory is, so the age below is measured to the start of the
    // reading. A change during the reading gives the directory a newer time than the one noted in
    // the listing, which then no longer matches.
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* d = opendir(path);
    if (!d) return std::string();
    TDirListing listing;
    listing.dev = u64(ds.st_dev);
    listing.ino = u64(ds.st_ino);
    listing.mtimeSec = i64(ds.st_mtim.tv_sec);
    listing.mtimeNsec = i64(ds.st_mtim.tv_nsec);
    while (dirent* e = readdir(d)) {
        const std::string_view n(e->d_name);
        listing.names.emplace_back(Utf8ToCp1252(n), std::string(n));
    }
    closedir(d);
    std::string best = SmallestVariant(listing.names, comp);
    const i64 age = (i64(now.tv_sec) - listing.mtimeSec) * 1000000000 + (i64(now.tv_nsec) - listing.mtimeNsec);
    // A directory changed 50 ms ago has an age of 50000000, which is below the limit: its listing
    // answers this call and is then thrown away. A time in the future gives a negative age and is
    // not kept either.
    if (age > kListingSettledNs) {
        std::lock_guard<std::mutex> lock(gListingMutex);
        gListings[dir] = std::move(listing);
    }
    return best;
}

bool IsDir(const std::string& p) {
    struct stat st;
    return stat(p.empty() ? "." : p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Folds the many errno values into the few codes Pascal callers test for. Anything not listed
// becomes kIoDenied, so a new errno is never taken for success.
i32 IoResultOfErrno(int err) {
    switch (err) {
        case 0: return 0;
        case ENOENT: return kIoNotFound;
        case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kIoPathNotFound;
        case EMFILE: case ENFILE: return kIoTooManyOpen;
        case EBUSY: case ETXTBSY: return kIoInUse;
        case ENOSPC: case EDQUOT: case EFBIG: return kIoDiskFull;
        case EBADF: return kIoNotOpen;
        default: return kIoDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ...
    }
}

// Reading the code clears it, so a caller that needs it twice must keep it; PendingIOResult looks
// without clearing.
i32 IOResult() {
    i32 r = tInOutRes;
    tInOutRes = 0;
    return r;
}
i32 PendingIOResult() { return tInOutRes; }
void SetIOResult(i32 code) { tInOutRes = code; }

TFile::~TFile() {
    if (fd >= 0) CloseFd(*this);
}

namespace sys {

// Returns 0 with the path in osPath, or an I/O code with osPath empty; it does not set the I/O
// result itself, so callers choose whether to report. "C:\WORK\a.txt" loses its drive, is split
// into WORK and a.txt, and each part is looked up in the directory found so far, which may end as
// "/Work/A.TXT".
i32 ToOsPath(std::string_view name, bool forCreate, std::string& osPath) {
    osPath.clear();
    if (name.empty()) return kIoNotFound;
    std::string s(name);
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(u8(s[0]))) {
        s = s.substr(2);
        // There is a single root, so the drive letter carries no meaning, and a path relative to a
        // drive is taken from the root: "C:DATA" becomes "\DATA" and "C:" alone becomes "\".
        if (s.empty() || (s[0] != '\\' && s[0] != '/')) s = "\\" + s;
    }
    bool absolute = s[0] == '\\' || s[0] == '/';
    std::vector<std::string> comps;
    std::string cur;
    for (char ch : s) {
        if (ch == '\\' || ch == '/') {
            comps.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    comps.push_back(cur);
    // A folder named with its closing separator ("PROJECT\\") is still the
    // last component: the one that may be created.
    while (comps.size() > 1 && comps.back().empty()) comps.pop_back();
    // Where the path stands on disk as spelt, the search below would take
    // every component as it is: one look at the whole path does.
    {
        std::string exact = absolute ? "/" : "";
        bool plain = true;
        for (const std::string& c : comps) {
            // Empty parts come from the leading separator or from doubled ones and add nothing to
            // the path.
            if (c.empty()) continue;
            // A wildcard leaves the choice of error code to the loop below, which knows whether it
            // stands in the last part.
            if (HasWildcard(c)) {
                plain = false;
                break;
            }
            exact = JoinOs(exact, c == "." || c == ".." ? c : Cp1252ToUtf8(c));
        }
        struct stat st;
        if (plain && !exact.empty() && lstat(exact.c_str(), &st) == 0) {
            osPath = exact;
            return 0;
        }
    }
    std::string path = absolute ? "/" : "";
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const std::string& c = comps[i];
        bool last = i + 1 == comps.size();
        if (c.empty()) continue;
        if (HasWildcard(c)) return last ? kIoNotFound : kIoPathNotFound;
        if (c == "." || c == "..") {
            path = JoinOs(path, c);
            continue;
        }
        std::string found = FindInDir(path, c);
        if (!last) {
            // A missing folder on the way is a path error even when creating: only the last
            // component may be new. IsDir follows links, so a link to a folder can be passed
            // through.
            if (found.empty() || !IsDir(JoinOs(path, found))) return kIoPathNotFound;
            path = JoinOs(path, found);
        } else if (!found.empty()) {
            path = JoinOs(path, found);
        } else {
            if (!forCreate) return kIoNotFound;
            // For a new file the caller's own spelling is used, converted to UTF-8.
            path = JoinOs(path, Cp1252ToUtf8(c));
        }
    }
    if (path.empty()) path = ".";
    osPath = path;
    return 0;
}

std::string FromOsPath(std::string_view osPath) {
    std::string s = Utf8ToCp1252(osPath);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

void Assign(TFile& f, std::string_view name) {
    // Giving a new name to an open variable closes its file first. The name is only stored here;
    // it is resolved anew by each operation that needs a path.
    if (f.IsOpen()) CloseFd(f);
    f.name = std::string(name);
    f.text = false;
}

namespace {

// Opens f by flags; false with the I/O result set on failure.
bool OpenWith(TFile& f, int flags, bool create, TFileState state, bool text, i32 recSize) {
    // The old file is closed before anything can fail, so after a failed open the variable is
    // closed and not still on its former file.
    if (f.IsOpen()) CloseFd(f);
    if (int e = Injected(faults::Op::Open, f.name)) {
        SetErrno(e);
        return false;
    }
    std::string os;
    if (i32 r = ToOsPath(f.name, create, os)) {
        SetRes(r);
        return false;
    }
    int fd = ::open(os.c_str(), flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetErrno(errno);
        return false;
    }
    struct stat st;
    // Linux lets a directory be opened for reading, so this has to be checked after the open; the
    // write modes already fail inside open.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetRes(kIoDenied);
        return false;
    }
    f.fd = fd;
    f.state = state;
    f.text = text;
    // Positions and sizes are divided by the record size, so it must never be below 1.
    f.recSize = recSize < 1 ? 1 : recSize;
    f.rbuf.clear();
    f.rpos = 0;
    Register(f);
    return true;
}

// Refuses the wrong direction before any system call is made. The InOut state passes both ways;
// Reset with FileMode 1 gives a file that cannot be read, and with 0 one that cannot be written.
bool CheckOpen(TFile& f, bool forRead) {
    if (!f.IsOpen()) {
        SetRes(kIoNotOpen);
        return false;
    }
    if (forRead && f.state == TFileState::Output) {
        SetRes(kIoDenied);
        return false;
    }
    if (!forRead && f.state == TFileState::Input) {
        SetRes(kIoDenied);
        return false;
    }
    return true;
}

// Refills the read-ahead of a text file; false at the end.
bool Fill(TFile& f) {
    // The bytes from rpos to the end of rbuf are read but not yet handed out. A new block may only
    // be fetched when none are left, since it replaces the buffer.
    if (f.rpos < f.rbuf.size()) return true;
    f.rbuf.assign(4096, '\0');
    f.rpos = 0;
    ssize_t n;
    do n = ::read(f.fd, f.rbuf.data(), f.rbuf.size());
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        SetErrno(errno);
        // A read error looks like the end of the file to the caller, which keeps reading loops
        // from running forever; the I/O result tells the two apart.
        n = 0;
    }
    f.rbuf.resize(std::size_t(n));
    return n > 0;
}

// The system may take fewer bytes than offered, so the rest is offered again. On failure, written
// still tells how many bytes went out before it, from which BlockWrite computes its record count.
bool WriteAllBytes(TFile& f, const char* p, std::size_t n, std::size_t& written) {
    written = 0;
    while (written < n) {
        ssize_t w = ::write(f.fd, p + written, n - written);
        if (w < 0) {
            if (errno == EINTR) continue;
            SetErrno(errno);
            return false;
        }
        if (w == 0) {
            SetRes(kIoDiskFull);
            return false;
        }
        written += std::size_t(w);
    }
    return true;
}

}  // namespace

// Does not create a missing file and keeps the contents of an existing one. With the default
// FileMode of 2 a file without write permission fails to open; a caller that only reads sets
// FileMode to 0 first.
void Reset(TFile& f, i32 recSize) {
    int flags = FileMode == 0 ? O_RDONLY : FileMode == 1 ? O_WRONLY : O_RDWR;
    TFileState st = FileMode == 0 ? TFileState::Input : FileMode == 1 ? TFileState::Output : TFileState::InOut;
    OpenWith(f, flags, false, st, false, recSize);
}

void Rewrite(TFile& f, i32 recSize) {
    OpenWith(f, O_RDWR | O_CREAT | O_TRUNC, true, TFileState::InOut, false, recSize);
}

// Differs from Rewrite only in the missing O_TRUNC: old contents stay and are written over from
// the start, and a longer old file keeps its tail unless Truncate is called.
void Overwrite(TFile& f, i32 recSize) {
    OpenWith(f, O_RDWR | O_CREAT, true, TFileState::InOut, false, recSize);
}

void ResetText(TFile& f) { OpenWith(f, O_RDONLY, false, TFileState::Input, true, 1); }
void RewriteText(TFile& f) { OpenWith(f, O_WRONLY | O_CREAT | O_TRUNC, true, TFileState::Output, true, 1); }
// The file must exist already. O_APPEND puts each write at the current end, even if another
// process has made the file longer meanwhile.
void AppendText(TFile& f) { OpenWith(f, O_WRONLY | O_APPEND, false, TFileState::Output, true, 1); }

void Close(TFile& f) {
    if (!f.IsOpen()) {
        SetRes(kIoNotOpen);
        return;
    }
    int e = Injected(faults::Op::Close, f.name);
    // The file is closed even when a fault is planned, so a failing Close never leaves the
    // variable open.
    CloseFd(f);
    if (e) SetErrno(e);
}

// count and done are in records, not bytes; buf must have room for count times the record size
// given at opening.
void BlockRead(TFile& f, void* buf, i64 count, i64* done) {
    if (done) *done = 0;
    if (!CheckOpen(f, true)) return;
    if (count <= 0) return;
    if (int e = Injected(faults::Op::Read, f.name)) {
        SetErrno(e);
        return;
    }
    std::size_t want = std::size_t(count) * std::size_t(f.recSize);
    std::size_t got = 0;
    char* p = static_cast<char*>(buf);
    while (got < want) {
        ssize_t n = ::read(f.fd, p + got, want - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetErrno(errno);
            return;
        }
        if (n == 0) break;
        got += std::size_t(n);
    }
    std::size_t part = got % std::size_t(f.recSize);
    // With records of 128 bytes and 300 bytes left, asking for 4 records reads 300; the 44 bytes
    // past the second record are given back, so the position stands at 256 and 2 records are
    // reported.
    if (part) ::lseek(f.fd, -off_t(part), SEEK_CUR);  // stay on a record boundary
    i64 recs = i64(got / std::size_t(f.recSize));
    // A caller that passes done must check it, as a short read is then no error. Without done the
    // shortfall is reported through the I/O result.
    if (done) *done = recs;
    else if (recs < count) SetRes(kIoReadPastEnd);
}

void BlockWrite(TFile& f, const void* buf, i64 count, i64* done) {
    if (done) *done = 0;
    if (!CheckOpen(f, false)) return;
    if (count <= 0) return;
    if (int e = Injected(faults::Op::Write, f.name)) {
        SetErrno(e);
        return;
    }
    std::size_t written = 0;
    WriteAllBytes(f, static_cast<const char*>(buf), std::size_t(count) * std::size_t(f.recSize), written);
    // Filled in after a failure as well; a record written only in part is not counted.
    if (done) *done = i64(written / std::size_t(f.recSize));
}

void Seek(TFile& f, i64 record) {
    // Text files are refused, here and in FilePos and FileSize. For a text file being read, the
    // descriptor stands behind the whole buffered block, not at the next character to be handed
    // out.
    if (!f.IsOpen() || f.text) {
        SetRes(kIoNotOpen);
        return;
    }
    if (int e = Injected(faults::Op::Seek, f.name)) {
        SetErrno(e);
        return;
    }
    if (record < 0) {
        SetRes(kIoDenied);
        return;
    }
    // Record 0 is the first. Going past the end is allowed and does not change the size until
    // something is written there.
    if (::lseek(f.fd, off_t(record) * f.recSize, SEEK_SET) < 0) SetErrno(errno);
}

i64 FilePos(TFile& f) {
    if (!f.IsOpen() || f.text) {
        SetRes(kIoNotOpen);
        return 0;
    }
    if (int e = Injected(faults::Op::Size, f.name)) {
        SetErrno(e);
        return 0;
    }
    off_t p = ::lseek(f.fd, 0, SEEK_CUR);
    if (p < 0) {
        SetErrno(errno);
        return 0;
    }
    return i64(p) / f.recSize;
}

i64 FileSize(TFile& f) {
    if (!f.IsOpen() || f.text) {
        SetRes(kIoNotOpen);
        return 0;
    }
    if (int e = Injected(faults::Op::Size, f.name)) {
        SetErrno(e);
        return 0;
    }
    struct stat st;
    if (fstat(f.fd, &st) != 0) {
        SetErrno(errno);
        return 0;
    }
    // An incomplete record at the end is not counted: 300 bytes in records of 128 give 2.
    return i64(st.st_size) / f.recSize;
}

void Truncate(TFile& f) {
    if (!CheckOpen(f, false)) return;
    if (int e = Injected(faults::Op::Truncate, f.name)) {
        SetErrno(e);
        return;
    }
    // The file is cut at the current position, so callers Seek first to the first record that is
    // to go.
    off_t p = ::lseek(f.fd, 0, SEEK_CUR);
    if (p < 0 || ::ftruncate(f.fd, p) != 0) SetErrno(errno);
}

bool Eof(TFile& f) {
    if (!f.IsOpen()) {
        SetRes(kIoNotOpen);
        return true;
    }
    if (f.text) {
        if (f.state != TFileState::Input) return true;
        // Finding the end of a text file means trying to read on, so this call may fill the buffer
        // and may set the I/O result. Nothing is consumed by it.
        return !Fill(f);
    }
    struct stat st;
    if (fstat(f.fd, &st) != 0) return true;
    return ::lseek(f.fd, 0, SEEK_CUR) >= st.st_size;
}

// An empty line and the end of the file both give an empty s, so loops must ask Eof before each
// call. A last line without a line end is still returned.
void ReadLine(TFile& f, std::string& s) {
    s.clear();
    if (!CheckOpen(f, true)) return;
    if (int e = Injected(faults::Op::Read, f.name)) {
        SetErrno(e);
        return;
    }
    while (Fill(f)) {
        char c = f.rbuf[f.rpos++];
        if (c == '\n') break;
        s += c;
    }
    // Accepts both line ends: the LF is dropped in the loop and one CR before it here.
    if (!s.empty() && s.back() == '\r') s.pop_back();
}

char ReadChar(TFile& f) {
    // 26 is returned for the end, for an error and for a byte 26 in the file alike; Eof and
    // IOResult tell them apart.
    if (!CheckOpen(f, true)) return 26;
    if (int e = Injected(faults::Op::Read, f.name)) {
        SetErrno(e);
        return 26;
    }
    if (!Fill(f)) return 26;
    return f.rbuf[f.rpos++];
}

void Write(TFile& f, std::string_view s) {
    if (!CheckOpen(f, false)) return;
    if (int e = Injected(faults::Op::Write, f.name)) {
        SetErrno(e);
        return;
    }
    std::size_t w;
    WriteAllBytes(f, s.data(), s.size(), w);
}

void WriteLn(TFile& f, std::string_view s) {
    std::string line(s);
    // Text and line end go out through a single Write, so a planned write fault counts each line
    // once.
    line += "\r\n";
    Write(f, line);
}

void Erase(TFile& f) {
    if (int e = Injected(faults::Op::Erase, f.name)) {
        SetErrno(e);
        return;
    }
    std::string os;
    if (i32 r = ToOsPath(f.name, false, os)) {
        SetRes(r);
        return;
    }
    struct stat st;
    // lstat judges the entry itself: for a symbolic link the link is removed, not the file it
    // points to.
    if (lstat(os.c_str(), &st) != 0) {
        SetErrno(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        SetRes(kIoDenied);
        return;
    }
    if (HeldOpen(st)) {
        SetRes(kIoInUse);
        return;
    }
    if (::unlink(os.c_str()) != 0) SetErrno(errno);
}

void Rename(TFile& f, std::string_view newName) {
    if (int e = Injected(faults::Op::Rename, f.name)) {
        SetErrno(e);
        return;
    }
    std::string from, to;
    if (i32 r = ToOsPath(f.name, false, from)) {
        SetRes(r);
        return;
    }
    // Resolved as for creation, so the new name need not exist but its folder must.
    if (i32 r = ToOsPath(newName, true, to)) {
        SetRes(r);
        return;
    }
    struct stat sf, st;
    if (lstat(from.c_str(), &sf) != 0) {
        SetErrno(errno);
        return;
    }
    if (HeldOpen(sf)) {
        SetRes(kIoInUse);
        return;
    }
    if (lstat(to.c_str(), &st) == 0) {
        // Renaming data.txt to DATA.TXT resolves both names to the entry data.txt, so the same
        // identity shows up twice. That is no conflict; a different identity means another file
        // would be overwritten, which rename would do silently.
        if (st.st_dev != sf.st_dev || st.st_ino != sf.st_ino) {
            SetRes(kIoDenied);  // the target exists
            return;
        }
        // Only the case differs: take the new spelling.
        std::string dir = to.substr(0, to.find_last_of('/') + 1);
        std::size_t slash = newName.find_last_of("\\/");
        slash = slash == std::string_view::npos ? 0 : slash + 1;
        // Without this the target would be the old spelling found on disk, and the rename would
        // change nothing.
        to = dir + Cp1252ToUtf8(newName.substr(slash));
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        SetErrno(errno);
        return;
    }
    f.name = std::string(newName);
}

void SetFAttr(std::string_view name, u8 attr) {
    std::string os;
    if (i32 r = ToOsPath(name, false, os)) {
        SetRes(r);
        return;
    }
    struct stat st;
    if (stat(os.c_str(), &st) != 0) {
        SetErrno(errno);
        return;
    }
    mode_t m = st.st_mode & 07777;
    // Read-only takes the write permission from everybody, while clearing it gives it back to the
    // owner only: 0664 becomes 0444 and then 0644. The other attribute bits are ignored.
    m = (attr & faReadOnly) ? (m & ~mode_t(0222)) : (m | S_IWUSR);
    if (::chmod(os.c_str(), m) != 0) SetErrno(errno);
}

bool SetFileTimes(std::string_view name, std::time_t t) {
    std::string os;
    if (i32 r = ToOsPath(name, false, os)) {
        SetRes(r);
        return false;
    }
    struct timespec ts[2];
    ts[0].tv_sec = t;
    ts[0].tv_nsec = 0;
    // The first entry is the access time and the second the modification time; both get t, in
    // whole seconds.
    ts[1] = ts[0];
    if (utimensat(AT_FDCWD, os.c_str(), ts, 0) != 0) {
        SetErrno(errno);
        return false;
    }
    return true;
}

// A question, not an operation: the I/O result stays untouched. Links are followed, so one without
// a target does not exist here, though IsSymbolicLink still sees it.
bool FileExists(std::string_view name) {
    std::string os;
    if (ToOsPath(name, false, os)) return false;
    struct stat st;
    return stat(os.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsSymbolicLink(std::string_view name) {
    std::string os;
    if (ToOsPath(name, false, os)) return false;
    struct stat st;
    return lstat(os.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DirectoryExists(std::string_view name) {
    std::string os;
    if (ToOsPath(name, false, os)) return false;
    return IsDir(os);
}

bool CreateDir(std::string_view name) {
    std::string os;
    if (i32 r = ToOsPath(name, true, os)) {
        SetRes(r);
        return false;
    }
    // Makes one level only. An existing directory fails with EEXIST, which callers see as
    // kIoDenied.
    if (::mkdir(os.c_str(), 0777) != 0) {
        SetErrno(errno);
        return false;
    }
    return true;
}

bool RemoveDir(std::string_view name) {
    std::string os;
    if (i32 r = ToOsPath(name, false, os)) {
        SetRes(r);
        return false;
    }
    if (::rmdir(os.c_str()) != 0) {
        SetErrno(errno);
        return false;
    }
    return true;
}

bool ChangeDir(std::string_view name) {
    std::string os;
    if (i32 r = ToOsPath(name, false, os)) {
        // Here the last component is a folder as well, so its absence is reported as a missing
        // path and not as a missing file.
        SetRes(r == kIoNotFound ? kIoPathNotFound : r);
        return false;
    }
    if (::chdir(os.c_str()) != 0) {
        SetErrno(errno);
        return false;
    }
    return true;
}

std::string GetCurrentDir() {
    std::vector<char> buf(4096);
    if (!::getcwd(buf.data(), buf.size())) return std::string("\\");
    return FromOsPath(buf.data());
}

bool WildMatch(std::string_view pattern, std::string_view name) {
    // A final ".*" also matches names without a period: "*.*" finds "README", because the pattern
    // is tried again as "*".
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos && WildMatch(pattern.substr(0, pattern.size() - 2), name))
        return true;
    // A pattern without wildcards names one file: the name itself, or
    // "name." for a name without extension.
    if (pattern.find_first_of("*?") == std::string_view::npos)
        return Cp1252EqualNoCase(pattern, name) || (!pattern.empty() && pattern.back() == '.' &&
                                                    Cp1252EqualNoCase(pattern.substr(0, pattern.size() - 1), name));
    const std::size_t P = pattern.size(), N = name.size();
    // memo[i][j]: 0 unknown, 1 false, 2 true; filled from the ends backwards.
    std::vector<u8> memo((P + 1) * (N + 1), 0);
    auto at = [&](std::size_t i, std::size_t j) -> u8& { return memo[i * (N + 1) + j]; };
    // Each cell says whether the pattern from ii on matches the name from jj on. It needs only
    // cells with a larger ii or jj, so both loops run downwards. The table keeps the work at
    // pattern length times name length, however many stars there are.
    for (std::size_t ii = P + 1; ii-- > 0;) {
        for (std::size_t jj = N + 1; jj-- > 0;) {
            bool r;
            if (ii == P) {
                r = jj == N;
            } else {
                char c = pattern[ii];
                if (c == '*') {
                    // The star either ends here or takes one more character and stays in force.
                    r = at(ii + 1, jj) == 2 || (jj < N && at(ii, jj + 1) == 2);
                } else if (c == '?') {
                    r = (jj < N && at(ii + 1, jj + 1) == 2) ||
                        ((jj == N || name[jj] == '.') && at(ii + 1, jj) == 2);
                } else if (c == '.' && ii + 1 == P && jj == N) {
                    r = true;  // "name." matches a name without extension
                } else {
                    r = jj < N && Cp1252UpCase(u8(c)) == Cp1252UpCase(u8(name[jj])) && at(ii + 1, jj + 1) == 2;
                }
            }
            at(ii, jj) = r ? 2 : 1;
        }
    }
    return at(0, 0) == 2;
}

// Reads the whole directory at once into rec, so files made or erased during the walk do not
// disturb it. The code is returned directly and the I/O result is not set. Wildcards are allowed
// in the last component only, since ToOsPath refuses them in the folder part.
i32 FindFirst(std::string_view pattern, u8 attr, TSearchRec& rec) {
    rec.entries.clear();
    rec.next = 0;
    std::size_t cut = pattern.find_last_of("\\/");
    std::string dirPart = cut == std::string_view::npos ? std::string() : std::string(pattern.substr(0, cut + 1));
    std::string pat(cut == std::string_view::npos ? pattern : pattern.substr(cut + 1));
    if (dirPart.size() == 2 && dirPart[1] == ':') dirPart.clear();
    std::string os = ".";
    if (!dirPart.empty()) {
        if (ToOsPath(dirPart, false, os)) return kIoPathNotFound;
        if (!IsDir(os)) return kIoPathNotFound;
    }
    if (pat.empty()) return kIoNotFound;
    DIR* d = opendir(os.c_str());
    if (!d) return IoResultOfErrno(errno);
    bool root = os == "/";
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        std::string sysName = Utf8ToCp1252(n);
        if (root && (n == "." || n == "..")) continue;
        if (!WildMatch(pat, sysName)) continue;
        struct stat st;
        // Attributes, size and time are those of a link's target. Entries that cannot be examined,
        // such as links without a target, are left out.
        if (stat(JoinOs(os, n).c_str(), &st) != 0) continue;
        u8 a = 0;
        if (S_ISDIR(st.st_mode)) a |= faDirectory;
        else a |= faArchive;
        if (n.size() > 1 && n[0] == '.' && n != "..") a |= faHidden;
        if (!(st.st_mode & 0222)) a |= faReadOnly;
        // Hidden entries and folders appear only when attr asks for them, and a hidden folder
        // needs both bits. Read-only and archive never exclude an entry.
        if ((a & (faHidden | faDirectory)) & ~attr) continue;
        TSearchRec::Entry en;
        en.Name = sysName;
        en.Size = i64(st.st_size);
        en.Attr = a;
        en.Time = st.st_mtime;
        rec.entries.push_back(std::move(en));
    }
    closedir(d);
    std::sort(rec.entries.begin(), rec.entries.end(), [](const TSearchRec::Entry& a, const TSearchRec::Entry& b) {
        // readdir gives no useful order, so entries are sorted without regard to case; names that
        // differ only in case are ordered by their bytes, which keeps the result the same each
        // time.
        std::string fa = Cp1252UpperStr(a.Name), fb = Cp1252UpperStr(b.Name);
        return fa != fb ? fa < fb : a.Name < b.Name;
    });
    if (rec.entries.empty()) return kIoNotFound;
    // Loads the first entry into the fields of rec, so callers use rec at once and call FindNext
    // only for the second.
    return FindNext(rec) == 0 ? 0 : kIoNotFound;
}

i32 FindNext(TSearchRec& rec) {
    // 18 marks the end of the list; the fields of rec then still hold the last entry.
    if (rec.next >= rec.entries.size()) return 18;
    const TSearchRec::Entry& e = rec.entries[rec.next++];
    rec.Name = e.Name;
    rec.Size = e.Size;
    rec.Attr = e.Attr;
    rec.Time = e.Time;
    return 0;
}

void FindClose(TSearchRec& rec) {
    rec.entries.clear();
    rec.entries.shrink_to_fit();
    rec.next = 0;
}

i64 DiskFree() {
    if (gFakeDiskFree >= 0) return gFakeDiskFree;
    struct statvfs v;
    if (statvfs(".", &v) != 0) return 0;
    // f_bavail leaves out the blocks reserved for the superuser, so this is what an ordinary
    // process can really fill.
    return i64(v.f_bavail) * i64(v.f_frsize);
}

i64 DiskFreeAt(std::string_view name) {
    if (gFakeDiskFree >= 0) return gFakeDiskFree;
    std::size_t p = name.find_last_of("\\/");
    // The separator stays on, so for "\A.TXT" the folder is "\" and not an empty name, which
    // ToOsPath would reject.
    std::string dir = p == std::string_view::npos ? std::string(".") : std::string(name.substr(0, p + 1));
    std::string os;
    if (ToOsPath(dir, false, os) != 0) return DiskFree();
    struct statvfs v;
    if (statvfs(os.c_str(), &v) != 0) return DiskFree();
    return i64(v.f_bavail) * i64(v.f_frsize);
}

i64 DiskTotal() {
    struct statvfs v;
    if (statvfs(".", &v) != 0) return 0;
    return i64(v.f_blocks) * i64(v.f_frsize);
}

i64 FreeMemory() {
    if (gFakeFreeMemory >= 0) return gFakeFreeMemory;
    if (FILE* fp = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        long long kb = -1;
        while (std::fgets(line, sizeof line, fp))
            if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) break;
        std::fclose(fp);
        // MemAvailable includes cache the kernel can give back. The sysinfo figure used when it is
        // absent counts only unused memory and is usually much lower.
        if (kb >= 0) return i64(kb) * 1024;
    }
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    return i64(si.freeram) * i64(si.mem_unit);
}

}  // namespace sys

namespace faults {

void FailOperation(std::string_view name, int k, int err, Op op, int times) {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    gFaults.push_back(FaultRule{Cp1252UpperStr(LastComponent(name)), k < 1 ? 1 : k, err, op, times, 0});
}
void SetFakeDiskFree(i64 bytes) { gFakeDiskFree = bytes; }
void SetFakeFreeMemory(i64 bytes) { gFakeFreeMemory = bytes; }
int InjectedErrno(Op op, std::string_view name) { return Injected(op, name); }

// Also takes back the substitutes for disk space and memory, so one call returns every query to
// the real system.
void ClearFaults() {
    std::lock_guard<std::mutex> lock(gFaultMutex);
    gFaults.clear();
    gFakeDiskFree = -1;
    gFakeFreeMemory = -1;
}

}  // namespace faults

bool AcquireInstanceLock(std::string_view dirSystemForm, std::string& whyNot) {
    std::string os;
    if (sys::ToOsPath(dirSystemForm, false, os) || !IsDir(os)) {
        whyNot = "The run directory does not exist.";
        return false;
    }
    std::string path = JoinOs(os, "QUOR.LCK");
    // Tests stand in for a lock file of another user with an injected fault.
    int fd = -1;
    // A planned fault only sets errno and leaves fd at -1, so it takes the same way as a real
    // failure: EACCES leads to the read-only attempt below, other errors to the message.
    if (const int injected = Injected(faults::Op::Open, "QUOR.LCK")) errno = injected;
    else fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A lock file left by another user may not be writable for us; the lock
    // itself needs only an open file, which reading gives.
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        whyNot = "The lock file QUOR.LCK of the run directory cannot be opened (" + std::string(std::strerror(errno)) +
                 "); remove it or start in another directory.";
        return false;
    }
    // Fails at once instead of waiting. The kernel drops the lock when the process ends, so a lock
    // file left behind by a crash does not block the next start. A second call for the same
    // directory within this process is refused too, unless ReleaseInstanceLock came first.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        whyNot = "Another copy of the program works in this directory.";
        return false;
    }
    // An earlier lock is given up only after the new one is held, so a failed attempt keeps the
    // old one.
    if (gLockFd >= 0) ::close(gLockFd);
    gLockFd = fd;
    return true;
}

void ReleaseInstanceLock() {
    // The file itself stays on disk; its presence alone means nothing, only the lock on it does.
    if (gLockFd >= 0) ::close(gLockFd);
    gLockFd = -1;
}

// Resets the I/O result of the calling thread only. Open files and the instance lock are left as
// they are.
void InitFileRuntime() {
    FileMode = 2;
    tInOutRes = 0;
    faults::ClearFaults();
}

}  // namespace quor
