// Small shared helpers of the short-string world: code page conversion
// between the DOS page of the text files and the Windows page of the display,
// short strings, numbers, file names, date and time texts, system queries
// and the clipboard.
#pragma once

#include <string>
#include <string_view>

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

void InitPlatformHelpers();

}  // namespace quor
