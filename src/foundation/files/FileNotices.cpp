#include "foundation/files/FileNotices.h"

#include <algorithm>
#include <string>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor {

void ShowFileCutNotice(std::string_view fileName, i64 lastRead, TCutAt unit) {
    const std::string where = std::to_string(std::max<i64>(lastRead, 0));
    LogTimestamped("Cut file read in part (" + std::string(unit == TCutAt::Line ? "line " : "byte ") + where +
                   "): " + std::string(fileName));
    ShowInfo(MessageText(kMsgFileCut, -39) + "\r\n" + std::string(fileName) + "\r\n" +
             MessageText(unit == TCutAt::Line ? kMsgFileCutLine : kMsgFileCutByte, -39) + " " + where + "\r\n" +
             MessageText(kMsgFileCutKept, -39));
}

}  // namespace quor
