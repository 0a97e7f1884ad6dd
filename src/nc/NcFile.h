// The NC file of one export: an untyped file of record size 1.
#pragma once

#include "platform/Pascal.h"

namespace quor {

struct TNcFile {
    int fd = -1;
};

// Writes count bytes; gives the number written (0 on an error).
u32 NcFileWrite(TNcFile& f, const void* data, u32 count);

}  // namespace quor
