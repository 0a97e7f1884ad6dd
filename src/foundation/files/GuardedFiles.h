// The guarded file wrappers and the session log. Every wrapper reads and
// clears the pending I/O result after its operation; a failure sets CamError
// to the wrapper's code, shows the I/O result in the top strip and leaves two
// lines in MENUREC.TXT ("IOResult n", then the wrapper's label). Nothing raises.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/base/CamState.h"
#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// CamError values the wrappers set.
using TIoErrorCode = i32;
constexpr TIoErrorCode kErrReset = 1001;
constexpr TIoErrorCode kErrRewriteT = 1002;
constexpr TIoErrorCode kErrResetTX = 1003;
constexpr TIoErrorCode kErrAssignClose = 1004;
constexpr TIoErrorCode kErrErase = 1005;
constexpr TIoErrorCode kErrRename = 1006;
constexpr TIoErrorCode kErrReadLn = 1007;
constexpr TIoErrorCode kErrRewrite = 1008;
constexpr TIoErrorCode kErrSetFAttr = 1009;
constexpr TIoErrorCode kErrFilePos = 1010;
constexpr TIoErrorCode kErrBlock = 1011;

// The screen output of CheckIOResult ("IOResult:n" at pixel (8, 20), colour
// code 12, copy mode). The drawing layer installs it; without it nothing is
// drawn. InitModules does not clear it.
using TextAtHook = void (*)(i32 x, i32 y, i32 colorCode, std::string_view text);
void SetIoResultTextHook(TextAtHook hook);
TextAtHook GetIoResultTextHook();

// Reads and clears the pending I/O result; a non-zero result is shown and
// logged ("IOResult " + n under number 0). Returns it.
i32 CheckIOResult();

void Assign(TFile& f, std::string_view name);
void Close(TFile& f);
void Reset(TFile& f, i32 recordSize, u8 mode);
void Rewrite(TFile& f, i32 recordSize);
// Rewrite that keeps the file's length until the writer truncates it at its
// end (sys::Overwrite); a failure is reported as Rewrite's.
void RewriteOver(TFile& f, i32 recordSize);
bool ResetTX(TTextFile& f);
void RewriteT(TTextFile& f);
void Erase(TFile& f);
void ReName(TFile& f, std::string_view newName);
void ReNameFile(std::string_view oldName, std::string_view newName);
// Puts from in the place of to in one step (an existing to is replaced, never
// missing in between); a failure sets CamError 1006 and leaves both.
void ReplaceFile(std::string_view from, std::string_view to, bool flushDirectory = true);
// The end of a save beside name (sys::PlaceBeside): a failure to put a whole
// beside-file in place sets CamError 1006 and logs as ReplaceFile does.
bool PlaceBeside(std::string_view name, bool whole, bool durable = true);
// A file written whole beside name and put in its place: write fills the
// beside-file (opened with record size 1) and answers whether all of it
// went in. True when name holds the new file, CamError as it was before;
// otherwise name keeps what it held, the beside-file is gone and CamError
// holds the failing wrapper's code (1011 where none failed). place false
// leaves a whole beside-file to the caller's PlaceBeside (files that change
// together).
bool WriteBeside(std::string_view name, const std::function<bool(TFile&)>& write, bool place = true);
i32 FilePos(TFile& f);
i32 FileSize(TFile& f);
void SetFAttr(std::string_view name, u8 attributes);
void BlockRead(TFile& f, void* buffer, u16 count, u16& done);
// The 32-bit forms: a read that delivers nothing of a positive count fails.
void BlockRdL(TFile& f, void* buffer, i32 count, i32& done);
void BlockWrite(TFile& f, const void* buffer, u16 count, u16& done);
void BlockWrL(TFile& f, const void* buffer, i32 count, i32& done);
void ReadLn(TTextFile& f, std::string& s, int maxLength = 255);
void ReadLn(TTextFile& f, ShortStr& s, int maxLength = 255);
void ReadLnL(TTextFile& f, std::string& s);
void ReadLnU(TTextFile& f, std::u16string& s);
void ReadLineLF(TTextFile& f, std::string& s, int maxLength = 255);
void ReadLineCR(TTextFile& f, std::string& s, int maxLength = 255);
void ReadLineByMode(TTextFile& f, i16 mode, std::string& s, int maxLength = 255);
// The line ending of a text file from its first 255 bytes, as ReadLineByMode
// takes it: 1 when only CR occurs there, 2 when only LF occurs, else 0 (CR
// LF; also for a file that cannot be read or holds neither).
i16 DetectLineEnding(std::string_view fileName);
// Unguarded positioning; a failure stays pending for the next wrapper.
void Seek(TFile& f, i32 record);
void Truncate(TFile& f);
bool Eof(TFile& f);

// Sets creation, access and write time from a text in the system's date and
// time format ("dd.mm.yyyy hh:nn:ss", the seconds optional).
void SetFileDateTime(std::string_view name, std::string_view dateTimeText);

// The session log WorkDir + "MENUREC.TXT".
void LogCommand(u16 n, std::string_view text);
void MarkCommandAborted(i16 n);
void LogTimestamped(std::string_view text);
// The log line of number n and text, CR LF included (at most 255 characters).
std::string LogLine(u16 n, std::string_view text);

// Printer text output: the text goes to the spool file WorkDir + "PRINTER.TXT".
bool OpenPrinterText(TTextFile& f);
void PutCharFlush(TTextFile& f, char ch);
void PutStrFlush(TTextFile& f, std::string_view s);
void ClosePrinterText(TTextFile& f);

void InitGuardedFiles();

}  // namespace quor
