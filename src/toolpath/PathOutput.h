// Appending path records to a 13-byte vector file through a file channel:
// the buffered writer the pass builder, the circle generators and the hole
// cycles share.
#pragma once

#include <string_view>
#include <vector>

#include "foundation/files/VectorRecords.h"
#include "platform/Pascal.h"

namespace quor {

// Opens an existing vector file for reading and writing at its end; 0 when
// it cannot be opened.
i32 OpenAppendChannel(std::string_view fileName);
// Writes n records at the channel's position through the shared 13-byte
// buffer (its own one when none is held); false when a write came up short.
bool WriteRecordsToChannel(i32 channel, const TVectorRecord* records, i32 n);
// Appends n records to a vector file; false when it cannot be opened or a
// write came up short.
bool AppendRecordsToFile(std::string_view fileName, const TVectorRecord* records, i32 n);

// Records collected and written out in blocks of 1000.
class PathOutput {
public:
    explicit PathOutput(i32 channel) : channel_(channel) {}
    void Put(const TVectorRecord& r) {
        buffer_.push_back(r);
        if (buffer_.size() >= kBlock) Flush();
    }
    // Writes what waits; false once any write came up short.
    bool Flush();
    bool Failed() const { return failed_; }

private:
    static constexpr std::size_t kBlock = 1000;
    i32 channel_;
    bool failed_ = false;
    std::vector<TVectorRecord> buffer_;
};

}  // namespace quor
