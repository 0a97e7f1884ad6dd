/*
 * Moves the probing limits between memory and the parameter store as one block, and repairs an
 * empty or reversed path range.
 */
#include "machine/ProbeLimitsRecord.h"

#include "foundation/settings/ParamStore.h"

namespace quor {

TProbeLimits ReadProbeLimits() {
    TProbeLimits l{};
    ReadParamRecord(kProbeLimitsRecord, &l, i32(sizeof l));
    return l;
}

void WriteProbeLimits(const TProbeLimits& limits) { WriteParamRecord(kProbeLimitsRecord, &limits, i32(sizeof limits)); }

void KeepMaxPathAboveMin(TProbeLimits& limits) {
    // The negated test also catches NaN.
    if (!(limits.MaxPath > limits.MinPath)) limits.MaxPath = limits.MinPath + 0.01f;
}

}  // namespace quor
