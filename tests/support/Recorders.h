// Recorders for the hooks the foundation calls upward: message boxes and the
// I/O result text. Installing one keeps the previous hook and puts it back.
#pragma once

#include <string>
#include <vector>

#include "foundation/files/GuardedFiles.h"
#include "foundation/files/MessageTexts.h"

namespace quor::test {

struct RecordedBox {
    std::string caption, text;
    u16 flags;
};

class BoxRecorder {
public:
    explicit BoxRecorder(i32 answer = kIdOk);
    ~BoxRecorder();
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;
    const std::vector<RecordedBox>& Boxes() const;
    std::vector<std::string> Texts() const;
    void SetAnswer(i32 answer);
    void Clear();

private:
    TMessageBoxHooks old_;
};

}  // namespace quor::test
