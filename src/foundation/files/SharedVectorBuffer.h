// The shared vector buffer lent for one scope.
#pragma once

#include "foundation/files/FileChannels.h"

namespace quor {

// Lends the shared vector buffer for a scope when nobody holds one: a buffer
// of its own is put in place and taken back (and freed) at the end. A buffer
// a caller already holds is used as it is.
class SharedVectorBufferScope {
public:
    SharedVectorBufferScope() : saved_(VectorBuf13) {
        if (saved_ == nullptr) {
            own_ = new TVectorRecord[kSharedBufferRecords]();
            VectorBuf13 = own_;
        }
    }
    ~SharedVectorBufferScope() {
        VectorBuf13 = saved_;
        delete[] own_;
    }
    SharedVectorBufferScope(const SharedVectorBufferScope&) = delete;
    SharedVectorBufferScope& operator=(const SharedVectorBufferScope&) = delete;

private:
    TVectorRecord* saved_;
    TVectorRecord* own_ = nullptr;
};

}  // namespace quor
