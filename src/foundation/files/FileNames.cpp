/*
 * Works on path text and on the file system through the sys layer, with names in backslash form.
 * The name splitters rest on two helpers that find where the name starts and where its extension's
 * dot stands, so folder, name and extension always join up to the path again. The date functions
 * share one stat lookup that converts the name to a system path first. A folder listing keeps its
 * state in the caller's TFindEntry: FindFirstEntry opens it, FindNextEntry goes on, and
 * FindCloseEntry must end it.
 */
#include "foundation/files/FileNames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "foundation/files/GuardedFiles.h"

namespace quor {

bool FileExistsStr(std::string_view name) { return sys::FileExists(name); }
bool DirExists(std::string_view name) { return sys::DirectoryExists(name); }

// A failure is shown and logged by CheckIOResult, which also clears it; CamError stays as it was.
void MakeDir(std::string_view name) {
    if (!sys::CreateDir(name)) CheckIOResult();
}

// Creates missing parents first by calling itself on the path up to the last separator: "\a\b\"
// loses its tail, then makes "\a", then "\a\b".
void ForceDirs(std::string_view name) {
    std::string path(name);
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    if (path.empty() || sys::DirectoryExists(path)) return;
    std::size_t cut = path.find_last_of("\\/");
    // A cut at 0 means the parent is the root, which ends the recursion.
    if (cut != std::string::npos && cut > 0) ForceDirs(path.substr(0, cut));
    sys::CreateDir(path);
    // Drops the result of the creation, so a failure is silent here and does not reach the next
    // wrapper; callers that need to know test with DirExists.
    IOResult();
}

namespace {
bool StatOf(std::string_view name, struct stat& st) {
    std::string os;
    return sys::ToOsPath(name, false, os) == 0 && stat(os.c_str(), &st) == 0;
}
}  // namespace

// Folders count as missing. From 2044 on the year offset reaches 64 and sets the top bit, so valid
// results are negative too: compare with -1, not with "< 0".
i32 FileAgeOf(std::string_view name) {
    struct stat st;
    if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return -1;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    int y = tm.tm_year + 1900 - 1980;
    // The packed form starts at 1980; earlier years are stored as 1980.
    if (y < 0) y = 0;
    // Year from bit 25, month from 21, day from 16, hour from 11, minute from 5, then seconds
    // halved to fit five bits: 10 and 11 seconds both give 5.
    u32 v = (u32(y) << 25) | (u32(tm.tm_mon + 1) << 21) | (u32(tm.tm_mday) << 16) | (u32(tm.tm_hour) << 11) |
            (u32(tm.tm_min) << 5) | u32(tm.tm_sec / 2);
    return i32(v);
}

std::string FileDateText(std::string_view name) {
    struct stat st;
    if (!StatOf(name, st) || S_ISDIR(st.st_mode)) return std::string();
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    char b[40];
    std::snprintf(b, sizeof b, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return b;
}

// Purely textual: the result need not exist. With current folder "\w", "a\..\b\" becomes "\w\b\";
// an empty name gives the current folder with a closing backslash.
std::string FullPathName(std::string_view name) {
    std::string cur = sys::GetCurrentDir();
    if (name.empty()) return cur.back() == '\\' ? cur : cur + "\\";
    std::string full;
    std::string n(name);
    std::replace(n.begin(), n.end(), '/', '\\');
    std::string drive;
    // The drive is set aside during folding and put back in front; "C:x" is resolved against the
    // current folder.
    if (n.size() >= 2 && n[1] == ':') {
        drive = n.substr(0, 2);
        n = n.substr(2);
    }
    full = (!n.empty() && n[0] == '\\') ? n : cur + "\\" + n;
    // Fold "." and ".." components.
    std::vector<std::string> parts;
    std::string comp;
    bool trailing = full.back() == '\\';
    // Runs one step past the end so that the last component is stored as well. Doubled backslashes
    // give empty components, which are dropped, and ".." at the root has no effect.
    for (std::size_t i = 0; i <= full.size(); ++i) {
        if (i == full.size() || full[i] == '\\') {
            if (comp == "..") {
                if (!parts.empty()) parts.pop_back();
            } else if (!comp.empty() && comp != ".") {
                parts.push_back(comp);
            }
            comp.clear();
        } else {
            comp += full[i];
        }
    }
    std::string out = drive;
    for (const std::string& p : parts) out += "\\" + p;
    if (out == drive || trailing) out += "\\";
    return out;
}

namespace {
// Index after the folder part (the last backslash, slash or colon).
std::size_t NameStart(std::string_view path) {
    std::size_t p = path.find_last_of("\\/:");
    return p == std::string_view::npos ? 0 : p + 1;
}
// Index of the extension's dot within the name, npos when none.
std::size_t ExtStart(std::string_view path) {
    std::size_t ns = NameStart(path);
    std::size_t d = path.find_last_of('.');
    if (d == std::string_view::npos || d < ns) return std::string_view::npos;
    if (d == ns && path.find('.', ns) == d) return std::string_view::npos;  // ".name" keeps its dot
    return d;
}
}  // namespace

std::string FileNameNoExt(std::string_view path) {
    std::size_t ns = NameStart(path), es = ExtStart(path);
    return std::string(es == std::string_view::npos ? path.substr(ns) : path.substr(ns, es - ns));
}

// 'D' keeps its closing separator and 'E' its dot; any other letter, lower case included, leaves
// out unchanged.
void FileNamePart(std::string_view path, char letter, std::string& out) {
    switch (letter) {
        case 'D': out = std::string(path.substr(0, NameStart(path))); break;
        case 'E': {
            std::size_t es = ExtStart(path);
            out = es == std::string_view::npos ? std::string() : std::string(path.substr(es));
            break;
        }
        case 'N': out = FileNameNoExt(path); break;
        default: break;
    }
}

std::string FileDirOf(std::string_view path) {
    std::string out;
    FileNamePart(path, 'D', out);
    return out;
}

void SplitFileName(std::string_view path, std::string& folder, int folderMax, std::string& name, int nameMax,
                   std::string& extension, int extensionMax) {
    // A negative limit means no limit.
    auto cut = [](std::string s, int max) {
        if (max >= 0 && int(s.size()) > max) s.resize(std::size_t(max));
        return s;
    };
    std::string d, e;
    FileNamePart(path, 'D', d);
    FileNamePart(path, 'E', e);
    folder = cut(d, folderMax);
    name = cut(FileNameNoExt(path), nameMax);
    extension = cut(e, extensionMax);
}

i32 FindFirstEntry(std::string_view pattern, u8 attributes, TFindEntry& search) {
    search.active = false;
    i32 r = sys::FindFirst(pattern, attributes, search.rec);
    search.active = r == 0;
    return r;
}

// The end of the listing does not clear active, so the search still has to be closed.
i32 FindNextEntry(TFindEntry& search) {
    if (!search.active) return -1;
    return sys::FindNext(search.rec);
}

void FindCloseEntry(TFindEntry& search) {
    if (!search.active) return;
    sys::FindClose(search.rec);
    search.active = false;
}

void ChangeDir(std::string_view path) { sys::ChangeDir(path); }

// Linux equivalents: installed programs live below /usr, and the folder the
// system's own tools (a text editor) are found in is /usr/bin.
std::string ProgramFilesFolder() { return sys::DirectoryExists("\\usr") ? "\\usr\\" : std::string(); }
std::string WindowsFolder() { return "\\usr\\bin"; }

void ExecutablePath(std::string& s, int maxLength) {
    std::vector<char> buf(4096);
    // readlink writes no terminating zero; the length comes from its return value alone.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    s = n > 0 ? sys::FromOsPath(std::string_view(buf.data(), std::size_t(n))) : std::string();
    if (s.size() > 1024) s.resize(1024);
    if (maxLength >= 0 && int(s.size()) > maxLength) s.resize(std::size_t(maxLength));
}

}  // namespace quor
