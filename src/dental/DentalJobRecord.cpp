/*
 * Copies the job struct to and from its parameter record as raw bytes and picks the model's scale
 * factors.
 */
#include "dental/DentalJobRecord.h"

#include "foundation/settings/ParamStore.h"

namespace quor {

// Every MATSKAR other than 1, not just 2, selects the stored factor.
f32 ScaleFactorX(const TDentalJobParams& job) { return job.MATSKAR == 1 ? 1.0f : job.MATSKAX; }
f32 ScaleFactorY(const TDentalJobParams& job) { return job.MATSKAR == 1 ? 1.0f : job.MATSKAY; }
f32 ScaleFactorZ(const TDentalJobParams& job) { return job.MATSKAR == 1 ? 1.0f : job.MATSKAZ; }

void ReadDentalJobRecord(TDentalJobParams& job) { ReadParamRecord(kDentalJobParamRecord, &job, kDentalJobSize); }

void WriteDentalJobRecord(const TDentalJobParams& job) {
    WriteParamRecord(kDentalJobParamRecord, &job, kDentalJobSize);
}

}  // namespace quor
