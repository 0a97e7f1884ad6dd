#include "drawing/JobStartCommands.h"

#include <array>
#include <memory>

#include "drawing/JobStart.h"
#include "drawing/RedrawCommands.h"
#include "foundation/files/FileChannels.h"
#include "foundation/files/LayerFiles.h"
#include "foundation/files/MessageTexts.h"
#include "toolpath/CamFiles.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {
constexpr u16 kMsgNoData = 42;
constexpr u16 kMsgKeepToolTitle = 2442;
}  // namespace

void KeepOneToolBlock(const std::string& jobFile) {
    auto table = std::make_unique<TToolTable>();
    std::array<i32, kToolSlots> positions{};
    int count = 0;
    i32 ch = 0;
    if (FileSizeOf(jobFile) >= 13) OpenChannel(jobFile, 1, ch, 0);
    if (ch != 0) {
        ReadPathFileTools(table->slots, positions.data(), count, ch);
        CloseChannel(ch);
    }
    if (count <= 0) {
        ShowError(MessageText(kMsgNoData, -39));
        return;
    }
    i16 index = 0;
    if (!ChooseToolFrom(MessageText(kMsgKeepToolTitle, -39), *table, index, count - 1, 0)) return;
    if (index < 0 || index >= count) return;
    const std::vector<TVectorRecord> kept = JobToolBlock(ReadWholeFile(jobFile), positions[std::size_t(index)]);
    if (kept.empty() || !ReplaceJobFile(jobFile, kept)) return;
    Redraw(jobFile, 1);
}

}  // namespace quor
