#include "support/Recorders.h"

namespace quor::test {

namespace {
std::vector<RecordedBox> gBoxes;
i32 gAnswer = kIdOk;
}  // namespace

BoxRecorder::BoxRecorder(i32 answer) {
    old_ = GetMessageBoxHooks();
    gBoxes.clear();
    gAnswer = answer;
    TMessageBoxHooks h;
    h.show = [](std::string_view c, std::string_view t, u16 f) {
        gBoxes.push_back({std::string(c), std::string(t), f});
        return gAnswer;
    };
    SetMessageBoxHooks(h);
}

BoxRecorder::~BoxRecorder() {
    SetMessageBoxHooks(old_);
    gBoxes.clear();
}

const std::vector<RecordedBox>& BoxRecorder::Boxes() const { return gBoxes; }

std::vector<std::string> BoxRecorder::Texts() const {
    std::vector<std::string> out;
    for (const RecordedBox& b : gBoxes) out.push_back(b.text);
    return out;
}

void BoxRecorder::SetAnswer(i32 answer) { gAnswer = answer; }
void BoxRecorder::Clear() { gBoxes.clear(); }

}  // namespace quor::test
