// The menu file QUOR.TXT: 42-byte lines (caption, icon-panel flag, hot key,
// command number, CR LF), 26 lines to a record, record n at byte n * 1092.
// Record 0 is the menu bar of the drawing workspace, record 44 that of the
// relief workspace; every other record n is menu set n.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/Pascal.h"
#include "platform/PascalFile.h"
#include "shell/CommandTable.h"

namespace quor {

constexpr i32 kMenuLineSize = 42;
constexpr i32 kMenuLineChars = 40;
constexpr i32 kMenuRecordLines = 26;
constexpr i32 kMenuRecordSize = kMenuLineSize * kMenuRecordLines;  // 1092
constexpr i16 kDrawingMenuBar = 0;
constexpr i16 kReliefMenuBar = 44;

// Opened at start with record size 1 and kept open for the session.
extern TFile MenuFile;

// Assigns ProgramDir + "QUOR.TXT" and opens it read-only.
void OpenMenuFile();
void CloseMenuFile();

// One line as the menus see it: always 40 characters.
struct TMenuLine {
    std::string text;  // 40 characters

    // Characters 1..count without trailing blanks.
    std::string Caption(int count = 18) const;
    // Character at 1-based position.
    char At(int pos) const { return text[std::size_t(pos - 1)]; }
    char PanelFlag() const { return At(29); }
    // Upper-cased hot-key letter (blank for none).
    char HotKey() const;
    // Decimal value of characters 37-40; ok is false when they do not
    // convert (the value is then 0).
    i32 Number(bool* ok = nullptr) const;
};

// Parses a line from its bytes; fewer than 40 bytes give 40 blanks.
TMenuLine MenuLineOf(std::string_view bytes);
// Seeks to the start of record n.
void SeekMenuRecord(i16 n);
// Reads 42 bytes at the current position (line rule above).
TMenuLine ReadMenuLine();
// Reads the 26 lines of record n.
std::array<TMenuLine, kMenuRecordLines> ReadMenuRecord(i16 n);

// Characters 1-19 of the first line in the file whose number is n, as they
// stand; empty when no line has that number.
std::string MenuTextByNumber(i16 n);
// The session-log text of a chosen command (trailing blanks removed).
std::string ChosenCommandLogText(TCommandCode code);
// Writes the session-log line of CurrentCommand (not for 0 and 7926).
void LogChosenCommand();
// LogCommand(code, DateText + TimeText + " " + text).
void LogCommandWithTime(i16 code, std::string_view text);

void InitMenuFile();

}  // namespace quor
