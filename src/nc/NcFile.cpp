#include "nc/NcFile.h"

#include <unistd.h>

namespace quor {

u32 NcFileWrite(TNcFile& f, const void* data, u32 count) {
    if (f.fd < 0) return 0;
    ssize_t n = ::write(f.fd, data, count);
    return n < 0 ? 0 : u32(n);
}

}  // namespace quor
