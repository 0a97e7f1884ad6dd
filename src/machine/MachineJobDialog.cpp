#include "machine/MachineJobDialog.h"

#include <algorithm>

#include "foundation/files/MessageTexts.h"
#include "foundation/view/ViewCursor.h"
#include "toolpath/ToolDialog.h"
#include "toolpath/ToolTable.h"

namespace quor {

namespace {

// The default tool in the tool dialog over the job's tools: true when the
// user confirmed it and it is complete.
bool ChooseDefaultJobTool(TMachineJob& job) {
    TToolTable table{};
    const std::size_t shown = std::min<std::size_t>(job.tools.size(), kToolSlots);
    std::copy_n(job.tools.begin(), shown, table.slots);
    i16 index = 0;
    const bool confirmed =
        ChooseToolFrom(MessageText(kMsgJobDefaultToolTitle, -kMessageTextLength), table, index, 0, 0);
    std::copy_n(table.slots, shown, job.tools.begin());
    return confirmed && ToolComplete(job.tools[0]);
}

}  // namespace

void PrepareMachineJob(TMachineJob& job, bool withExtent, f32 fixedOff) {
    ScanMachineJob(job, withExtent, fixedOff);
    const bool nothing = job.extentMin.x >= job.extentMax.x && job.extentMin.y >= job.extentMax.y;
    if (job.status == kMachineJobEmpty || (job.status == kMachineJobNoHeader && nothing)) {
        // A job with nothing to mill gets no default header either.
        ShowErrorNumber(kMsgJobEmpty);
    } else if (job.status == kMachineJobNoHeader) {
        const std::string question = MessageText(kMsgJobNoHeader, -kMessageTextLength) + "\r\n" +
                                     MessageText(kMsgJobNoHeaderQuestion, -kMessageTextLength);
        if (AskQuestion(question)) {
            UseDefaultJobTool(job);
            if (ChooseDefaultJobTool(job)) ApplyDefaultPathHeader(job);
        }
    }
    WaitMouseRelease();
}

}  // namespace quor
