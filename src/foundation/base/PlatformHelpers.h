// Small shared helpers of the short-string world: code page conversion
// between the DOS page of the text files and the Windows page of the display,
// short strings, numbers, date and time texts and system queries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"

namespace quor {

// ---- Code page -------------------------------------------------------------
// When set, texts are converted from the DOS page to ANSI before display.
extern u8 DosTextMode;
u8 AnsiCharToDos(u8 ch);
u8 DosCharToAnsi(u8 ch);          // unchanged unless DosTextMode is set
void DosStrToAnsi(std::string& s);  // in place, only when DosTextMode is set
void DosStrToAnsi(ShortStr& s);
// Both directions without regard to DosTextMode (generators, tests).
u8 DosToAnsiAlways(u8 ch);

// ---- Time -------------------------------------------------------------------
void GetTimeHms(u16& hour, u16& minute, u16& second, u16& hundredths);
void GetHundredths(u16& hundredths);
void GetDateParts(u16& year, u16& month, u16& day, u16& dayOfWeek);
// "hh:mm:ss h " (11 characters) and "dd.mm.yy  " (10 characters).
std::string TimeText();
std::string DateText();
std::string FormatTimeText(int hour, int minute, int second);
std::string FormatDateText(int day, int month, int year);
// A fixed clock (tests, golden files): while set, every date and time read
// above gives it, at 0 hundredths.
void SetFixedClock(int year, int month, int day, int hour, int minute, int second);
void ClearFixedClock();

// ---- C strings ---------------------------------------------------------------
std::string ToCStringDos(std::string_view s);  // DosStrToAnsi applied
std::string ToCString(std::string_view s);
ShortStr CStringToShort(const char* p);

// ---- Short strings (1-based positions) ------------------------------------------
void SetStrLength(ShortStr& s, int n);
std::string CopyStr(std::string_view s, int index, int count);
std::string CopyLongStr(std::string_view s, int index, int count);
std::string Blanks(int n);
std::string PadRight(std::string_view s, int n);
std::string PadLeft(std::string_view s, int n);
std::string TrimLeftStr(std::string_view s);
// Width of a text in the small font; the drawing layer installs it (without
// it every character counts 8 pixels).
using TextWidthHook = i32 (*)(std::string_view text);
void SetSmallTextWidthHook(TextWidthHook hook);
TextWidthHook GetSmallTextWidthHook();
void CutToPixelWidth(std::string& s, i32 width);
void CutToPixelWidthLeft(std::string& s, i32 width);
void UpperCaseUml(std::string& s);
int LastPosOfChar(char ch, std::string_view s);

// ---- Numbers ------------------------------------------------------------------
// errorPos: 0 on success, else the 1-based position of the first bad character.
i32 ValInt(std::string_view s, i32& errorPos);
i64 ValInt64(std::string_view s, i32& errorPos);
double ValFloat(std::string_view s, i32& errorPos);
// Strict left-to-right evaluation of an input field ("2+3*4" gives 20).
extern f32 CylinderDiameter;
f32 EvalNumberExpr(std::string_view s, i32& errorCode);
i64 MulLong(i32 a, i32 b);
u32 ShadeRgb(u32 rgb, i32 delta);

// ---- System -------------------------------------------------------------------
i64 DiskSize(u8 drive);
i64 DiskFreeBytes(u8 drive);
// Free bytes of the file system a file of this name would be written to.
i64 DiskFreeBytesAt(std::string_view name);
i64 DiskFreeOfLetter(u8 letter);
i32 FreePhysMemory();
std::string UserName();
std::string ComputerName();

void InitPlatformHelpers();

}  // namespace quor
