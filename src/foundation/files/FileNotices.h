// Notices about files of the outside world that every reader gives the same
// way. A file that ends before its end mark (a cut copy, a transfer broken
// off): the reader keeps what it read and says so in a box that names the
// file and the last line (or byte) read, and in the session log.
#pragma once

#include <string_view>

#include "platform/Pascal.h"

namespace quor {

constexpr i16 kMsgFileCut = 27640, kMsgFileCutLine = 27641, kMsgFileCutByte = 27642, kMsgFileCutKept = 27643;
enum class TCutAt : u8 { Line, Byte };
void ShowFileCutNotice(std::string_view fileName, i64 lastRead, TCutAt unit);

}  // namespace quor
