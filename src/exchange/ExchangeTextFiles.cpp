/*
 * Loads a whole file into a string, setting CamError where it refuses the size or the read fails.
 */
#include "exchange/ExchangeTextFiles.h"

#include <vector>

#include "exchange/FileExchangeServices.h"
#include "foundation/base/CamState.h"
#include "foundation/files/GuardedFiles.h"
#include "platform/PascalFile.h"

namespace quor {

bool ReadExchangeTextFile(const std::string& fileName, std::string& text) {
    text.clear();
    TTextFile probe;
    Assign(probe, fileName);
    if (!ResetTX(probe)) return false;
    Close(probe);
    std::vector<u8> bytes;
    // The size is tested first, so a file above the limit is refused before its bytes are read.
    if (i64(FileSizeByName(fileName)) > kExchangeTextMaxBytes || !ReadWholeFile(fileName, 1, bytes)) {
        CamError = kErrResetTX;
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace quor
