/*
 * Reads the command line into a TProgramOptions and prepares the directory the session runs in.
 * PrepareRunDirectory makes the directory, tries a write, and then walks the shipped data:
 * IsShippedRunData picks the names at the top level, CopyMissing descends into folders, and
 * CopyWhole brings over each single file. A failed copy returns false with a text in error and
 * ends the walk. UnholdableCharacter stands apart and checks a path against the Windows-1252
 * character set.
 */
#include "shell/ProgramOptions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/Cp1252.h"
#include "platform/FileReplace.h"
#include "platform/Pascal.h"
#include <string_view>

namespace fs = std::filesystem;

namespace quor {

std::string ProgramUsage() { return "usage: quor [--workdir DIR] [--headless] [--script FILE] [document]"; }

bool ParseProgramOptions(int argc, const char* const* argv, const char* envWorkDir, TProgramOptions& out,
                         std::string& error) {
    out = TProgramOptions();
    // Taken before the arguments are read, so that --workdir can replace it.
    if (envWorkDir && *envWorkDir) out.workDir = envWorkDir;
    for (int k = 1; k < argc; ++k) {
        const std::string_view a = argv[k];
        if (a == "--workdir" || a == "--script") {
            if (k + 1 >= argc || std::string_view(argv[k + 1]).empty()) {
                error = std::string(a) + " needs a value";
                return false;
            }
            (a == "--workdir" ? out.workDir : out.script) = argv[++k];
        } else if (a == "--headless") {
            out.headless = true;
        } else if (a.size() > 2 && a.substr(0, 2) == "--") {
            error = "unknown option " + std::string(a);
            return false;
        } else if (out.document.empty()) {
            // A lone "--" and words with a single dash end up here too, as the option test needs
            // more than two characters starting with "--".
            out.document = std::string(a);
        }
        // Further arguments are ignored, as the program only opens the first.
    }
    // Done after the loop, so the place of --script among the arguments does not matter.
    if (!out.script.empty()) out.headless = true;
    return true;
}

namespace {

bool MatchesNoCase(std::string_view name, std::string_view pattern) {
    // '*' matches any run of characters; the rest compares without case.
    std::size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remembers the star and first lets it match nothing. On a later mismatch the star
            // takes one more character and the rest is tried again: for QUOR7_DE.TXT and
            // "QUOR7_*.TXT" it takes D, then E, until ".TXT" fits.
            star = p++;
            mark = n;
        } else if (p < pattern.size() && up(pattern[p]) == up(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // The name is used up here; it matches when nothing but stars was left of the pattern.
    return p == pattern.size();
}

// Whether a file can be made in dir (a real try: permissions alone do not
// tell for root or for read-only file systems).
bool DirectoryWritable(const std::string& dir) {
    const std::string probe = dir + "/.quor-write-test-" + std::to_string(getpid());
    // O_EXCL refuses a file that already exists, so the unlink below removes only a file made
    // here.
    const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Copies a file under a temporary name and renames it when every byte
// arrived: a copy cut short (a full disk) never stands under the data
// file's name. False with a reason; the partial copy is removed.
bool CopyWhole(const fs::path& from, const fs::path& to, std::string& error) {
    const std::string part = sys::BesideName(to.string());
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = "cannot read " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    const int out = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        error = "cannot write " + part + ": " + std::strerror(errno);
        ::close(in);
        return false;
    }
    std::vector<char> buf(1 << 16);
    i64 copied = 0;
    int failure = 0;
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failure = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && failure == 0;) {
            const ssize_t w = ::write(out, buf.data() + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of zero bytes counts as a full disk; without this the loop would not end.
            if (w <= 0) failure = w < 0 ? errno : ENOSPC;
            else done += w;
        }
        if (failure) break;
        copied += n;
    }
    ::close(in);
    // Some file systems report a write error only at close, so its result counts as well.
    if (::close(out) != 0 && failure == 0) failure = errno;
    std::error_code ec;
    // The source's size is taken after the copy, so a file that ends early or has grown meanwhile
    // is not accepted as complete.
    const i64 size = i64(fs::file_size(from, ec));
    const int placed = sys::PlaceBesideAt(to.string(), failure == 0 && !ec && copied == size);
    if (placed == 0) return true;
    if (failure == 0 && placed > 0) failure = placed;
    error = "cannot copy " + from.filename().string() + " into " + to.parent_path().string() + " (" +
            std::to_string(copied) + " of " + std::to_string(size) + " bytes: " +
            std::strerror(failure ? failure : EIO) + "); the incomplete copy is removed";
    return false;
}

// Copies a file, or a folder with everything in it, that the target lacks.
bool CopyMissing(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target counts as present
    // and is left alone.
    if (fs::exists(fs::symlink_status(to, ec))) {
        // Two folders are merged; in every other case what the target holds stays.
        if (!fs::is_directory(from, ec) || !fs::is_directory(to, ec)) return true;
    } else if (fs::is_directory(from, ec)) {
        fs::create_directory(to, ec);
        if (ec) {
            error = "cannot make " + to.string() + ": " + ec.message();
            return false;
        }
    } else {
        return CopyWhole(from, to, error);
    }
    std::error_code listError;
    for (const fs::directory_entry& e : fs::directory_iterator(from, listError))
        if (!CopyMissing(e.path(), to / e.path().filename(), error)) return false;
    return true;
}

}  // namespace

namespace {

std::string Utf8Of(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        // For U+0142 the two bytes are 0xC5 and 0x82: 0x142 >> 6 is 5, and the low six bits are 2.
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

}  // namespace

std::string UnholdableCharacter(std::string_view utf8Path) {
    for (char32_t c : Utf8Decode(utf8Path)) {
        u8 b;
        // U+FFFD is what a decoder puts in place of malformed bytes, so it is reported too. A path
        // with U+0142 gives that letter followed by "(U+0142)".
        if (c == 0xFFFD || !UnicodeToCp1252(c, b)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
            return Utf8Of(c) + " (" + code + ")";
        }
    }
    return std::string();
}

bool IsShippedRunData(std::string_view name) {
    // Texts and language sets, menus, help, fonts, pictures, icons, sounds:
    // what the build lays out beside the program. A session's settings, log,
    // lock and work files are none of them.
    static constexpr std::string_view kShipped[] = {
        "*.TX0",  "QUOR.TXT", "QUOR7_*.TXT", "Q4HELP*.TXT", "*.QZE",  "*.ACK",
        "*.ZEI",  "TKSBiPrg.DAT", "TKSBild.DAT", "icons", "help", "QMedia",
    };
    for (std::string_view p : kShipped)
        if (MatchesNoCase(name, p)) return true;
    return false;
}

bool PrepareRunDirectory(const std::string& dataDir, const std::string& runDir, const std::string& exeName,
                         std::string& error) {
    std::error_code ec;
    fs::create_directories(runDir, ec);
    if (!fs::is_directory(runDir, ec)) {
        error = "the working directory " + runDir + " cannot be made";
        return false;
    }
    if (!DirectoryWritable(runDir)) {
        error = "the working directory " + runDir +
                " cannot be written; start the program in a directory of your own: quor --workdir DIR";
        return false;
    }
    // When both names lead to the same directory, the data is already in place.
    if (fs::equivalent(dataDir, runDir, ec)) return true;
    std::error_code listError;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir, listError)) {
        const std::string name = e.path().filename().string();
        // The filter applies to the top level only; inside a shipped folder CopyMissing does not
        // look at the names.
        if (name == exeName || !IsShippedRunData(name)) continue;
        if (!CopyMissing(e.path(), fs::path(runDir) / name, error)) return false;
    }
    // A directory that cannot be opened gives an empty walk, so the loop ends without copying and
    // the cause is told here.
    if (listError) {
        error = "cannot read the run-time data in " + dataDir + ": " + listError.message();
        return false;
    }
    return true;
}

}  // namespace quor
