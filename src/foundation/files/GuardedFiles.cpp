/*
 * Runs each platform file operation and turns its pending I/O result into a CamError code and log
 * lines. The usual path is the sys call, then GuardedFilesFailed, which reads and clears the
 * result through CheckIOResult. Success does not reset CamError, so a caller can run several
 * operations and test it once at the end, provided it was cleared before. Seek, Truncate, Eof and
 * the printer functions leave their result pending. LogCommand works on the sys layer directly and
 * hands the pending result back, so logging does not disturb the operation being logged.
 */
#include "foundation/files/GuardedFiles.h"

#include <cstdio>
#include <ctime>

#include "foundation/base/PlatformHelpers.h"
#include "foundation/base/ProgramDirs.h"
#include "platform/Cp1252.h"
#include "platform/FileReplace.h"

namespace quor {

namespace {

TextAtHook gIoTextHook = nullptr;
bool gInLog = false;  // LogCommand is running: its own failures are not logged again

// Cuts the name to 184 characters, which leaves room for the label in a log line.
std::string GuardedFilesQuoted(std::string_view name) {
    return "\"" + std::string(name.substr(0, 184)) + "\"";
}

// The common tail of every wrapper: a positive I/O result sets the wrapper's
// code and logs its label. True when the operation failed.
bool GuardedFilesFailed(TIoErrorCode code, std::string_view label) {
    i32 r = CheckIOResult();
    // Only the low 16 bits count, read as signed: a negative result has been logged by
    // CheckIOResult but leaves CamError alone.
    if (i16(r) <= 0) return false;
    CamError = code;
    LogCommand(0, "\"" + std::string(label));
    return true;
}

std::string GuardedFilesNum(i64 v) { return std::to_string(v); }

// Sizes above 2147483647 are held at that value instead of wrapping to a negative number.
i32 ToI32(i64 v) { return v > 0x7FFFFFFF ? 0x7FFFFFFF : i32(v); }

}  // namespace

void SetIoResultTextHook(TextAtHook hook) { gIoTextHook = hook; }
TextAtHook GetIoResultTextHook() { return gIoTextHook; }

// Reading clears the result, so a second call returns 0; keep the returned value if it is needed
// again.
i32 CheckIOResult() {
    i32 r = IOResult();
    if (r != 0) {
        if (gIoTextHook) gIoTextHook(8, 20, 12, "IOResult:" + GuardedFilesNum(r));
        LogCommand(0, "IOResult " + GuardedFilesNum(r));
    }
    return r;
}

void Assign(TFile& f, std::string_view name) {
    if (name.empty()) {
        CamError = kErrReadLn;
        LogCommand(0, "Assign(\"leer\")");
        // A reused file variable must not go on naming its last file: a
        // following Rewrite would empty that file.
        if (!f.IsOpen()) f.name.clear();
        return;
    }
    sys::Assign(f, name);
    GuardedFilesFailed(kErrAssignClose, " -> Assign() " + std::string(name));
}

void Close(TFile& f) {
    sys::Close(f);
    GuardedFilesFailed(kErrAssignClose, " -> Close()");
}

// FileMode is global and read by the sys call, so it is set just for this one open and then put to
// 2, the default, not to its former value.
void Reset(TFile& f, i32 recordSize, u8 mode) {
    FileMode = mode;
    sys::Reset(f, recordSize);
    FileMode = 2;
    GuardedFilesFailed(kErrReset, " -> Reset() " + GuardedFilesQuoted(f.name));
}

void Rewrite(TFile& f, i32 recordSize) {
    sys::Rewrite(f, recordSize);
    GuardedFilesFailed(kErrRewrite, " -> Rewrite()");
}

void RewriteOver(TFile& f, i32 recordSize) {
    sys::Overwrite(f, recordSize);
    GuardedFilesFailed(kErrRewrite, " -> Rewrite()");
}

// Opens read-only. True means the file is open.
bool ResetTX(TTextFile& f) {
    FileMode = 0;
    sys::ResetText(f);
    FileMode = 2;
    return !GuardedFilesFailed(kErrResetTX, " -> ResetTX()");
}

void RewriteT(TTextFile& f) {
    sys::RewriteText(f);
    GuardedFilesFailed(kErrRewriteT, " -> RewriteT()");
}

void Erase(TFile& f) {
    sys::Erase(f);
    GuardedFilesFailed(kErrErase, " -> Erase()");
}

void ReName(TFile& f, std::string_view newName) {
    sys::Rename(f, newName);
    GuardedFilesFailed(kErrRename, " -> ReName(" + std::string(newName) + ")");
}

// Between the erase and the rename newName does not exist; use ReplaceFile where that gap matters.
// If the erase fails, the rename is still tried.
void ReNameFile(std::string_view oldName, std::string_view newName) {
    // Erase an existing target first, unless it is the source itself under
    // another spelling (names resolve without case), or there is no source
    // to take its place (the target would be lost for nothing).
    std::string oldOs, newOs;
    bool same = sys::ToOsPath(oldName, false, oldOs) == 0 && sys::ToOsPath(newName, false, newOs) == 0 &&
                oldOs == newOs;
    if (!same && sys::FileExists(oldName) && sys::FileExists(newName)) {
        TFile target;
        Assign(target, newName);
        Erase(target);
    }
    TFile f;
    sys::Assign(f, oldName);
    sys::Rename(f, newName);
    GuardedFilesFailed(kErrRename, " -> ReNameFile(" + std::string(oldName) + "," + std::string(newName) + ")");
}

void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory) {
    sys::ReplaceFile(from, to, flushDirectory);
    GuardedFilesFailed(kErrRename, " -> ReplaceFile(" + std::string(from) + "," + std::string(to) + ")");
}

bool PlaceBeside(std::string_view name, bool whole, bool durable) {
    if (sys::PlaceBeside(name, whole, durable)) return true;
    // Only a whole file that could not be placed is reported here; for a file that is not whole
    // the caller already knows the cause.
    if (whole) GuardedFilesFailed(kErrRename, " -> ReplaceFile(" + sys::BesideName(name) + "," + std::string(name) + ")");
    return false;
}

bool WriteBeside(std::string_view name, const std::function<bool(TFile&)>& write, bool place) {
    const i32 before = CamError;
    // Cleared so that an older error is not taken for a failure of this save; the old value
    // returns only on success.
    CamError = 0;
    TFile out;
    Assign(out, sys::BesideName(name));
    Rewrite(out, 1);
    bool whole = out.IsOpen() && CamError <= 0;
    if (whole) whole = write(out) && CamError <= 0;
    // Closed before it is put in place, because a failure on closing also means that the file is
    // not whole.
    if (out.IsOpen()) Close(out);
    whole = whole && CamError <= 0;
    // A whole file the caller puts in place itself stays beside the name.
    const bool done = (whole && !place) || PlaceBeside(name, whole);
    if (!done) {
        // write may answer false without any wrapper having failed; the caller still gets an error
        // code, 1011.
        if (CamError <= 0) CamError = kErrBlock;
        return false;
    }
    CamError = before;
    return true;
}

// Gives 0 on failure, which is also a valid position; only CamError tells the two apart.
i32 FilePos(TFile& f) {
    i64 p = sys::FilePos(f);
    if (GuardedFilesFailed(kErrFilePos, " -> FilePos()")) return 0;
    return ToI32(p);
}

i32 FileSize(TFile& f) {
    i64 n = sys::FileSize(f);
    if (GuardedFilesFailed(kErrFilePos, " -> FileSize()")) return 0;
    return ToI32(n);
}

void SetFAttr(std::string_view name, u8 attributes) {
    sys::SetFAttr(name, attributes);
    GuardedFilesFailed(kErrSetFAttr, " -> SetFAttr()");
}

// The count is 16 bits wide, so the number read fits done. After a failure done is 0, even if some
// records arrived.
void BlockRead(TFile& f, void* buffer, u16 count, u16& done) {
    i64 n = 0;
    sys::BlockRead(f, buffer, count, &n);
    done = u16(n);
    if (GuardedFilesFailed(kErrBlock, " -> BlockRead()")) done = 0;
}

void BlockRdL(TFile& f, void* buffer, i32 count, i32& done) {
    i64 n = 0;
    sys::BlockRead(f, buffer, count, &n);
    // With 40 records left, asking for 100 gives 40 and the next call fails. A result already
    // pending is kept, so the real cause is the one reported.
    if (count > 0 && n == 0 && PendingIOResult() == 0) SetIOResult(kIoReadPastEnd);
    done = i32(n);
    if (GuardedFilesFailed(kErrBlock, " -> BlockRdL() " + GuardedFilesQuoted(f.name))) done = 0;
}

void BlockWrite(TFile& f, const void* buffer, u16 count, u16& done) {
    i64 n = 0;
    sys::BlockWrite(f, buffer, count, &n);
    done = u16(n);
    if (GuardedFilesFailed(kErrBlock, " -> BlockWrite()")) done = 0;
}

void BlockWrL(TFile& f, const void* buffer, i32 count, i32& done) {
    i64 n = 0;
    sys::BlockWrite(f, buffer, count, &n);
    done = i32(n);
    if (GuardedFilesFailed(kErrBlock, " -> BlockWrL()")) done = 0;
}

// The line is read whole and cut afterwards, so the excess is lost and the next call starts on the
// next line.
void ReadLn(TTextFile& f, std::string& s, int maxLength) {
    sys::ReadLine(f, s);
    if (maxLength < 0) maxLength = 0;
    if (s.size() > std::size_t(maxLength)) s.resize(std::size_t(maxLength));
    GuardedFilesFailed(kErrReadLn, " -> ReadLn()");
}

void ReadLn(TTextFile& f, ShortStr& s, int maxLength) {
    std::string t;
    // A ShortStr holds at most 255 characters, so larger limits are lowered first.
    ReadLn(f, t, maxLength > 255 ? 255 : maxLength);
    s = t;
}

void ReadLnL(TTextFile& f, std::string& s) {
    sys::ReadLine(f, s);
    GuardedFilesFailed(kErrReadLn, " -> ReadLnL()");
}

void ReadLnU(TTextFile& f, std::u16string& s) {
    std::string t;
    sys::ReadLine(f, t);
    s.clear();
    // The cast to u8 is needed where char is signed: bytes from 128 up would otherwise be
    // negative.
    for (char ch : t) s += char16_t(Cp1252ToUnicode(u8(ch)));
    GuardedFilesFailed(kErrReadLn, " -> ReadLnU()");
}

namespace {

// Reads up to end, dropping skip wherever it occurs. With maxLength 10 a line of 300 characters is
// read to its end and ten are kept; with 255 the loop stops at 255 characters and the next call
// goes on in the same line.
void ReadLineUntil(TTextFile& f, std::string& s, int maxLength, char end, char skip) {
    s.clear();
    // Bounded: a file that keeps failing cannot hold the loop forever.
    int failures = 0;
    for (int guard = 0; guard < 65536 && failures < 255 && s.size() < 255 && !sys::Eof(f); ++guard) {
        char ch = sys::ReadChar(f);
        if (GuardedFilesFailed(kErrReadLn, " -> ReadLnU()")) {
            ++failures;
            continue;
        }
        if (ch == end) break;
        if (ch == skip) continue;
        if (int(s.size()) < maxLength) s += ch;
    }
}

}  // namespace

void ReadLineLF(TTextFile& f, std::string& s, int maxLength) { ReadLineUntil(f, s, maxLength, '\n', '\r'); }
void ReadLineCR(TTextFile& f, std::string& s, int maxLength) { ReadLineUntil(f, s, maxLength, '\r', '\n'); }

void ReadLineByMode(TTextFile& f, i16 mode, std::string& s, int maxLength) {
    if (mode == 1) ReadLineCR(f, s, maxLength);
    else if (mode == 2) ReadLineLF(f, s, maxLength);
    else ReadLn(f, s, maxLength);
}

// Reads the raw bytes outside the wrappers, so a missing file gives 0 without a log line or a
// change to CamError.
i16 DetectLineEnding(std::string_view fileName) {
    std::string osPath;
    if (sys::ToOsPath(fileName, false, osPath) != 0) return 0;
    std::FILE* f = std::fopen(osPath.c_str(), "rb");
    if (!f) return 0;
    char head[255];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    bool cr = false, lf = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (head[i] == '\r') cr = true;
        if (head[i] == '\n') lf = true;
    }
    if (cr && !lf) return 1;
    if (lf && !cr) return 2;
    return 0;
}

void Seek(TFile& f, i32 record) { sys::Seek(f, record); }
void Truncate(TFile& f) { sys::Truncate(f); }
bool Eof(TFile& f) { return sys::Eof(f); }

// The date is required. The time counts only with hour and minute both present; an hour alone
// gives midnight.
void SetFileDateTime(std::string_view name, std::string_view dateTimeText) {
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    std::string t(dateTimeText);
    int n = std::sscanf(t.c_str(), "%d.%d.%d %d:%d:%d", &d, &mo, &y, &h, &mi, &s);
    bool ok = n >= 3 && d >= 1 && d <= 31 && mo >= 1 && mo <= 12 && y >= 0 && y <= 9999 && h >= 0 &&
              h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
    std::time_t when = 0;
    if (ok) {
        // Two-digit years: 79 becomes 2079, 80 becomes 1980.
        if (y < 100) y += y < 80 ? 2000 : 1900;
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = n >= 5 ? h : 0;
        tm.tm_min = n >= 5 ? mi : 0;
        tm.tm_sec = n >= 6 ? s : 0;
        // Lets mktime work out whether daylight saving time applies on that date.
        tm.tm_isdst = -1;
        when = std::mktime(&tm);
        ok = when != std::time_t(-1) && tm.tm_mday == d;  // 31.02. does not exist
    }
    if (!ok) {
        CamError = kErrSetFAttr;  // an I/O code, never "cancelled"
        return;
    }
    // Here CamError takes the plain I/O result, not one of the wrapper codes.
    if (!sys::SetFileTimes(name, when)) CamError = IOResult();
}

// Number 7 with "Save" gives "#0007 : Save"; five-digit numbers stay whole. The text is cut at 253
// so that CR LF brings the line to 255 at most.
std::string LogLine(u16 n, std::string_view text) {
    std::string num = GuardedFilesNum(n);
    if (num.size() < 4) num.insert(0, 4 - num.size(), '0');
    std::string line = "#" + num + " : " + std::string(text);
    if (line.size() > 253) line.resize(253);  // the line end always stays
    return line + "\r\n";
}

// Opens, appends and closes for each line. A line that cannot be written, or that comes while
// another is being logged, goes to stderr without its CR LF.
void LogCommand(u16 n, std::string_view text) {
    std::string line = LogLine(n, text);
    bool ok = false;
    if (!gInLog) {
        gInLog = true;
        // The caller's result is taken out before the log's own file calls and set again at the
        // end, so that neither is mistaken for the other.
        i32 pending = IOResult();
        u8 mode = FileMode;
        TFile f;
        sys::Assign(f, WorkDir + "MENUREC.TXT");
        FileMode = 2;
        sys::Reset(f, 1);
        FileMode = mode;
        i32 r = IOResult();
        if (r == kIoNotFound) {  // the log is created when it is missing
            sys::Rewrite(f, 1);
            r = IOResult();
        }
        if (r == 0) {
            sys::Seek(f, sys::FileSize(f));
            i64 done = 0;
            sys::BlockWrite(f, line.data(), i64(line.size()), &done);
            ok = IOResult() == 0 && done == i64(line.size());
            sys::Close(f);
            IOResult();
        }
        SetIOResult(pending);
        gInLog = false;
    }
    if (!ok) std::fprintf(stderr, "%.*s\n", int(line.size() - 2), line.data());
}

// Looks for the number in the last 80 bytes of the log and adds the mark at the end of the file:
// "#0012 : Save" becomes "#0012 : Save : AbbruchEsc". A number further back is not found and
// nothing changes.
void MarkCommandAborted(i16 n) {
    std::string num = GuardedFilesNum(n);
    if (num.size() < 4) num.insert(0, 4 - num.size(), '0');
    std::string key = "#" + num;
    CamError = 0;
    TFile f;
    Assign(f, "MENUREC.TXT");
    Reset(f, 1, 2);
    // CamError was cleared above, so a non-zero value comes from Assign or Reset and stays set for
    // the caller.
    if (CamError != 0) return;
    i32 start = FileSize(f) - 80;
    if (start < 0) start = 0;
    Seek(f, start);
    char buf[80];
    u16 got = 0;
    BlockRead(f, buf, 80, got);
    std::string t(buf, got);
    int p = PPos(key, t);
    if (p == 0) {
        Close(f);
        return;
    }
    std::string u = t.substr(std::size_t(p - 1));
    // A mark already there is not added twice.
    if (PPos(": AbbruchEsc", u) == 0 && u.size() >= 2) {
        u = u.substr(0, u.size() - 2) + " " + ": AbbruchEsc" + "\r\n";
        // p counts from 1. In a log of 500 bytes start is 420, and a key at p 61 is rewritten from
        // byte 480; the new text is 13 bytes longer, so the file grows.
        Seek(f, start + p - 1);
        i32 done = 0;
        BlockWrL(f, u.data(), i32(u.size()), done);
    }
    Close(f);
}

void LogTimestamped(std::string_view text) {
    LogCommand(0, std::string(text) + " " + DateText() + TimeText());
}

// Appends to the spool file and creates it when missing. The answer is true in each case; a
// failure to open shows only in the pending I/O result.
bool OpenPrinterText(TTextFile& f) {
    sys::Assign(f, WorkDir + "PRINTER.TXT");
    sys::AppendText(f);
    if (PendingIOResult() == kIoNotFound) {
        // Clears the "not found" result before the file is created.
        IOResult();
        sys::RewriteText(f);
    }
    return true;
}

// The character is written as it stands; PutStrFlush converts its text from the DOS character set
// first.
void PutCharFlush(TTextFile& f, char ch) { sys::Write(f, std::string_view(&ch, 1)); }

void PutStrFlush(TTextFile& f, std::string_view s) {
    std::string t(s);
    DosStrToAnsi(t);
    sys::Write(f, t);
}

void ClosePrinterText(TTextFile& f) { sys::Close(f); }

// Sets FileMode to the value that Reset and ResetTX also return to.
void InitGuardedFiles() {
    gInLog = false;
    FileMode = 2;
}

}  // namespace quor
