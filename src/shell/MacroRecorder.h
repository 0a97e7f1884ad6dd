// The expert menu on the session log: named start and end marks, cutting
// the lines between the last start mark and the end mark out into
// "ExpMenuRec.TXT", plain time marks, and showing the log.
#pragma once

#include <string>
#include <vector>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMacroRecorderCommand = 6902;
constexpr u16 kLogStartMark = 6900, kLogEndMark = 6901;
constexpr const char* kRecordExportFile = "ExpMenuRec.TXT";
constexpr i16 kMsgSessionLogEntry = 1008;
constexpr i16 kMsgRecorderTitle = 9010, kMsgStartRecord = 9011, kMsgEndRecord = 9012, kMsgTimeMark = 9013,
              kMsgRecordName = 9014, kMsgNoRecord = 9015;

void MacroRecorderMenu();
// Edits name in a small window; a cancel puts the old name back.
void AskRecordName(ShortStr& name);
void StartRecord();
void EndRecord();
void WriteTimeMark();
void ShowSessionLog();

// The lines of the last start mark up to the end mark (or the end of the
// log when the end mark is missing), marks included, all of them.
std::vector<std::string> RecordedLines(const std::string& logFile);

}  // namespace quor
