// Notices about files of the outside world that every reader gives the same
// way. A file that ends before its end mark (a cut copy, a transfer broken
// off): the reader keeps what it read and says so in a box that names the
// file and the last line (or byte) read, and in the session log; a reader
// that can keep nothing of it says that instead. A file whose data its
// format does not allow is named as damaged.
#pragma once

#include <string>
#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgFileCut = 27640, kMsgFileCutLine = 27641, kMsgFileCutByte = 27642, kMsgFileCutKept = 27643;
// "Nothing of it was taken." and "This file is damaged:".
constexpr i16 kMsgFileNothingTaken = 31505, kMsgFileDamaged = 27200;
enum class TCutAt : u8 { Line, Byte };
// The box's text: the notice, the file, the last line or byte read, then
// what was kept (kept) or that nothing was taken.
std::string FileCutNoticeText(std::string_view fileName, i64 lastRead, TCutAt unit, bool kept);
void ShowFileCutNotice(std::string_view fileName, i64 lastRead, TCutAt unit);
// A cut file the reader refused: nothing of it was taken.
void ShowFileCutRefusal(std::string_view fileName, i64 lastRead, TCutAt unit);
// A damaged file the reader refused.
void ShowFileDamagedNotice(std::string_view fileName);

}  // namespace quor
