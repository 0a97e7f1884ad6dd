// Job preparation with its dialogs: the scan of machine/MachineJob, the
// message for an empty job, and for a job without path header the question
// whether to give it a default tool, the tool dialog on that tool and the
// header written in front of the job.
#pragma once

#include "machine/MachineJob.h"
#include "platform/Pascal.h"

namespace quor {

enum : i16 {
    kMsgJobEmpty = 42,
    kMsgJobNoHeader = 841,
    kMsgJobNoHeaderQuestion = 1925,
    kMsgJobDefaultToolTitle = 540,
};

// Prepares job (its jobFile set): ScanMachineJob, then error 42 for an empty
// job, or for a job without header (and with something in it) the question;
// on yes the tool dialog on the default tool and, confirmed with a complete
// tool, the header (status 0 only when it was written). Ends when the mouse
// buttons are up.
void PrepareMachineJob(TMachineJob& job, bool withExtent, f32 fixedOff);

}  // namespace quor
