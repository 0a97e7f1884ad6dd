#include "toolpath/PathOutput.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/FileChannels.h"

namespace quor {

i32 OpenAppendChannel(std::string_view fileName) {
    i32 channel = 0;
    OpenChannel(fileName, 1, channel, 2);
    if (channel != 0) SeekChannelEnd(channel);
    return channel;
}

bool WriteRecordsToChannel(i32 channel, const TVectorRecord* records, i32 n) {
    if (channel == 0) return n <= 0;
    const bool ownBuffer = VectorBuf13 == nullptr;
    if (ownBuffer) VectorBuffers(1, true);
    bool ok = true;
    for (i32 done = 0; done < n && ok;) {
        const i32 block = std::min(n - done, kChannelBlock);
        std::memcpy(VectorBuf13, records + done, std::size_t(block) * sizeof(TVectorRecord));
        i32 written = 0;
        WriteChannel(channel, block, written);
        ok = written == block;
        done += block;
    }
    if (ownBuffer) VectorBuffers(1, false);
    return ok;
}

bool AppendRecordsToFile(std::string_view fileName, const TVectorRecord* records, i32 n) {
    const i32 channel = OpenAppendChannel(fileName);
    if (channel == 0) return false;
    const bool ok = WriteRecordsToChannel(channel, records, n);
    CloseChannel(channel);
    return ok;
}

bool PathOutput::Flush() {
    if (!buffer_.empty()) {
        if (!failed_ && !WriteRecordsToChannel(channel_, buffer_.data(), i32(buffer_.size()))) failed_ = true;
        buffer_.clear();
    }
    return !failed_;
}

}  // namespace quor
