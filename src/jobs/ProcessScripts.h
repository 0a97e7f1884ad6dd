// Process scripts (.TMA): one command per line in the script language of
// the engraving systems (German keywords), and the binary process files
// (.ABL) whose up to 100 numbered processes become one script each. The
// records of a process file, the packed numbers, the script file names and
// the reading of a script line's keyword, numbers, words and text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

// ---- process files (.ABL) ----

constexpr int kAblProcesses = 100;
constexpr int kAblDirectory = 25;       // entry k at 25 + 6 k
constexpr int kAblDirectoryEntry = 6;
constexpr int kAblEndOffset = 625;      // end offset of process 99
constexpr int kAblRecordArea = 627;     // all offsets count from here
// The largest byte an offset of 16 bits can address: a larger file holds
// bytes no process can reach and is refused.
constexpr i64 kAblLargestFile = kAblRecordArea + 65535;
constexpr int kAblTextSplit = 39;       // characters of one "TEXT&" line

// Packed number N(w, h) of a record: the 16-bit whole part at w, w + 1 and
// the hundredths byte at h (100 and more: negative). The record must hold
// the positions.
f64 AblNumber(const u8* record, int w, int h);
// The 16-bit whole part and hundredths byte of a value (the inverse).
void AblPack(f64 value, u16& whole, u8& hundredths);

// The line(s) of one record (its whole length in record[0]); continuation
// lines of long texts come first. index is the record's number within its
// process (opcode 4 reads the frame at records 0 and 1), convert the
// character conversion of texts. False when the record is shorter than
// what its opcode reads: nothing is added then.
bool DecodeAblRecord(const u8* record, int length, int index, bool convert, std::vector<std::string>& lines);

// "Ablauf<k>.TMA" in the work directory; k kept within 0..99.
std::string ScriptFileName(int k);

// The lines of process k of a file's bytes, its first line the
// "ANMERKUNG Ablauf: " line; empty when the process holds no records. A
// record that cannot be followed (length 0, past the process or the bytes
// read, shorter than its opcode reads) ends the process with a note line.
std::vector<std::string> ProcessScriptLines(const std::vector<u8>& bytes, int k, bool convert);

// Erases Ablauf0.TMA .. Ablauf99.TMA of the work directory.
void DeleteScriptFiles();
// Writes the scripts of every process of the bytes (the old ones erased
// first); the number of scripts written.
int WriteProcessScripts(const std::vector<u8>& bytes, bool convert);
// Writes one line and CR LF at the end of a script (nothing for an empty
// line); false when the file could not be written.
bool AppendScriptLine(const std::string& file, std::string_view line);

// ---- script lines (.TMA) ----

constexpr int kScriptLineMax = 255;
constexpr int kScriptKeywordMax = 10;

// One line being read: the keyword split off and the reading position
// behind it.
struct TScriptLineReader {
    std::string line;     // without the comment
    std::string keyword;  // at most 10 characters, a..z upper-cased
    std::size_t pos = 0;  // next character of the arguments
};

// Cuts the comment, splits the keyword off.
TScriptLineReader ReadScriptLine(std::string_view raw);
// The next number (0 when missing or bad).
f64 ScriptNumber(TScriptLineReader& r);
// The next word (up to a blank, tab or CR).
std::string ScriptWord(TScriptLineReader& r);
// The first character of the next word, upper-cased (blank when none).
char ScriptLetter(TScriptLineReader& r);
// The text after the line's first colon.
std::string ScriptText(const TScriptLineReader& r);

}  // namespace quor
