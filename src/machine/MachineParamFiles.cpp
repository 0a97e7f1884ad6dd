/*
 * Moves the raw image of a machine setup between memory and disk. Loading reads into a scratch
 * record and copies it to the caller's setup after the size, transfer and field checks have
 * passed; saving gives WriteBeside a callback that writes the block. Both judge a transfer by the
 * shared CamError together with the byte count.
 */
#include "machine/MachineParamFiles.h"

#include <cstring>
#include <vector>

#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "machine/MachineSetupValues.h"
#include "platform/PascalFile.h"

namespace quor {

TParamFileLoad LoadMachineParamFile(const std::string& path, TMachineSetup& setup) {
    const i32 before = CamError;
    CamError = 0;
    TFile f;
    Assign(f, path);
    Reset(f, 1, 0);
    if (!f.IsOpen() || CamError > 0) {
        // An open can fail without a positive code; callers still need one.
        if (CamError <= 0) CamError = kErrReset;
        return TParamFileLoad::FileError;
    }
    const i32 size = FileSize(f);
    TParamFileLoad result = TParamFileLoad::Refused;
    if (size == kMachineParamFileSize) {
        TMachineSetup read{};
        i32 done = 0;
        BlockRdL(f, &read, kMachineParamFileSize, done);
        if (CamError > 0 || done != kMachineParamFileSize) {
            result = TParamFileLoad::FileError;
        } else if (const std::string fault = CheckMachineSetupImage(read); !fault.empty()) {
            LogTimestamped("machine parameter file " + path + " refused: " + fault);
        } else {
            setup = read;
            result = TParamFileLoad::Loaded;
        }
    }
    // Taken before Close, so the code reported is the one left by the read.
    const i32 failure = CamError;
    Close(f);
    if (result == TParamFileLoad::FileError) {
        CamError = failure > 0 ? failure : kErrBlock;
        return result;
    }
    // Loaded and refused files both leave CamError as the caller had it.
    CamError = before;
    return result;
}

bool SaveMachineParamFile(const std::string& path, const TMachineSetup& setup) {
    return WriteBeside(path, [&](TFile& out) {
        i32 done = 0;
        BlockWrL(out, &setup, kMachineParamFileSize, done);
        return CamError <= 0 && done == kMachineParamFileSize;
    });
}

}  // namespace quor
