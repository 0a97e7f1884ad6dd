/*
 * Builds the notices for cut and damaged files and gives each one twice: a fixed English line to
 * the session log, then a box with texts from the message table. The log line is written first, so
 * it is there before the box is shown.
 */
#include "foundation/files/FileNotices.h"

#include <algorithm>
#include <string>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

namespace {

std::string FileCutWhere(i64 lastRead, TCutAt unit) {
    return std::string(unit == TCutAt::Line ? "line " : "byte ") + std::to_string(std::max<i64>(lastRead, 0));
}

}  // namespace

// Only builds the four lines; showing and logging are left to the callers, which choose the last
// line through kept.
std::string FileCutNoticeText(std::string_view fileName, i64 lastRead, TCutAt unit, bool kept) {
    return MessageText(kMsgFileCut, -39) + "\r\n" + std::string(fileName) + "\r\n" +
           MessageText(unit == TCutAt::Line ? kMsgFileCutLine : kMsgFileCutByte, -39) + " " +
           std::to_string(std::max<i64>(lastRead, 0)) + "\r\n" +
           MessageText(kept ? kMsgFileCutKept : kMsgFileNothingTaken, -39);
}

void ShowFileCutNotice(std::string_view fileName, i64 lastRead, TCutAt unit) {
    LogTimestamped("Cut file read in part (" + FileCutWhere(lastRead, unit) + "): " + std::string(fileName));
    ShowInfo(FileCutNoticeText(fileName, lastRead, unit, true));
}

void ShowFileCutRefusal(std::string_view fileName, i64 lastRead, TCutAt unit) {
    LogTimestamped("Cut file refused (" + FileCutWhere(lastRead, unit) + "): " + std::string(fileName));
    ShowInfo(FileCutNoticeText(fileName, lastRead, unit, false));
}

void ShowFileDamagedNotice(std::string_view fileName) {
    LogTimestamped("Damaged file refused: " + std::string(fileName));
    ShowInfo(MessageText(kMsgFileDamaged, -39) + "\r\n" + std::string(fileName));
}

}  // namespace quor
